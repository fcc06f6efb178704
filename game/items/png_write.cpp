/*
 * Builds a complete PNG in one string and saves it. png_file_bytes works out the exact size first,
 * puts each chunk's data in place, and only then has png_chunk_write add the length, type and CRC,
 * because the CRC runs over bytes already in the buffer. The pixels are not compressed: they
 * travel in stored deflate blocks closed by an Adler-32. An empty string is the failure result
 * that png_write turns into false.
 */
#include "game/items/png_write.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/files.h"

static uint32_t crc_table[256];
static int crc_table_filled = 0;

void crc32_table_init() {
    if (crc_table_filled) return;
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Each round shifts one bit out and folds in the reflected polynomial when that bit was 1,
        // so entry n is the effect of byte n alone.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        crc_table[n] = c;
    }
    crc_table_filled = 1;
}

uint32_t crc32_update(const uint8_t* bytes, int64_t start, int64_t count, uint32_t crc) {
    if (count <= 0) return crc;
    crc32_table_init();
    const uint8_t* p = bytes + start;
    for (int64_t i = 0; i < count; ++i) crc = crc_table[(crc ^ p[i]) & 255] ^ (crc >> 8);
    return crc;
}

uint32_t adler32_of(const uint8_t* bytes, int64_t count) {
    // Bytes 1 and 2 give a = 2, b = 2, then a = 4, b = 6, so the result is 0x00060004.
    uint32_t a = 1, b = 0;
    int64_t i = 0;
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits before the reduction.
    while (i < count) {
        const int64_t end = count - i > 5552 ? i + 5552 : count;
        for (; i < end; ++i) {
            a += bytes[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

void png_put_u32(uint8_t* buffer, int64_t pos, uint32_t value) {
    buffer[pos] = (uint8_t)(value >> 24);
    buffer[pos + 1] = (uint8_t)(value >> 16);
    buffer[pos + 2] = (uint8_t)(value >> 8);
    buffer[pos + 3] = (uint8_t)value;
}

int64_t png_put_text(uint8_t* buffer, int64_t index, const std::string& text) {
    if (!text.empty()) memcpy(buffer + index, text.data(), text.size());
    return index + (int64_t)text.size();
}

int64_t png_chunk_write(uint8_t* buffer, int64_t pos, const char* type, uint32_t length) {
    png_put_u32(buffer, pos, length);
    memcpy(buffer + pos + 4, type, 4);
    // The CRC covers the four type letters and the data but not the length field, hence the start
    // at pos + 4.
    const uint32_t crc = crc32_update(buffer, pos + 4, (int64_t)length + 4, 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
    png_put_u32(buffer, pos + 8 + length, crc);
    return pos + (int64_t)length + 12;
}

std::string png_file_bytes(const uint8_t* rgb, int width, int height, const std::string& description) {
    if (width <= 0 || height <= 0 || !rgb) return std::string();
    const int64_t row = 3 * (int64_t)width;
    const int64_t c = (int64_t)description.size();
    const int64_t d = (int64_t)height * (row + 1);
    // Rounds up to whole stored blocks: 65535 raw bytes need one, 65536 need two.
    const int64_t n = (d + 65534) / 65535;
    // Two zlib header bytes, five bytes per block header and four Adler-32 bytes join the raw
    // rows. A 2 x 1 picture has d = 7 and n = 1, so 18.
    const int64_t idat = d + 5 * n + 6;
    // Chunk lengths are 31-bit numbers.
    if (idat > 0x7FFFFFFF || c > 0x7FFFFFFF - 12) return std::string();
    // 87 is the signature (8), IHDR (25), the fixed part of tEXt (24), IEND (12), and 18 fixed
    // bytes for IDAT. The zero fill also supplies the last three IHDR bytes, which are not written
    // below.
    std::string file((size_t)(87 + c + d + 5 * n), '\0');
    uint8_t* b = reinterpret_cast<uint8_t*>(&file[0]);
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    memcpy(b, sig, 8);
    png_put_u32(b, 16, (uint32_t)width);
    png_put_u32(b, 20, (uint32_t)height);
    b[24] = 8;
    b[25] = 2;
    int64_t pos = png_chunk_write(b, 8, "IHDR", 13);
    int64_t at = png_put_text(b, pos + 8, "Description");
    b[at] = 0;
    png_put_text(b, at + 1, description);
    pos = png_chunk_write(b, pos, "tEXt", (uint32_t)(c + 12));

    int64_t q = pos + 8;
    b[q++] = 0x78;
    b[q++] = 0x01;
    // The raw stream: a filter byte 0 before each row.
    std::vector<uint8_t> raw((size_t)d);
    for (int y = 0; y < height; ++y) {
        uint8_t* line = raw.data() + (size_t)y * (size_t)(row + 1);
        line[0] = 0;
        memcpy(line + 1, rgb + (int64_t)y * row, (size_t)row);
    }
    for (int64_t off = 0; off < d;) {
        const int64_t len = d - off < 65535 ? d - off : 65535;
        // The flag 1 marks the last block. The length and its complement follow low byte first,
        // unlike the big-endian chunk fields.
        b[q] = d - off <= 65535 ? 1 : 0;
        b[q + 1] = (uint8_t)(len & 255);
        b[q + 2] = (uint8_t)(len >> 8);
        b[q + 3] = (uint8_t)(~len & 255);
        b[q + 4] = (uint8_t)((~len >> 8) & 255);
        memcpy(b + q + 5, raw.data() + off, (size_t)len);
        q += 5 + len;
        off += len;
    }
    png_put_u32(b, q, adler32_of(raw.data(), d));
    pos = png_chunk_write(b, pos, "IDAT", (uint32_t)idat);
    png_chunk_write(b, pos, "IEND", 0);
    return file;
}

bool png_write(const std::string& path, const uint8_t* rgb, int width, int height, const std::string& description) {
    const std::string bytes = png_file_bytes(rgb, width, height, description);
    if (bytes.empty() || path.empty() || !file_write_atomic(path, bytes)) {
        printf("png: cannot write %s\n", path.c_str());
        fflush(stdout);
        return false;
    }
    return true;
}
