// The photo PNG writer: 8-bit RGB, unfiltered rows in stored deflate blocks, a tEXt "Description",
// and the CRC-32 and Adler-32 checks it needs.
#pragma once
#include <cstdint>
#include <string>

// Fills the reflected CRC-32 table once.
void crc32_table_init();
// Table-driven CRC over count bytes from start, no inversion at either end; crc unchanged for count <= 0.
uint32_t crc32_update(const uint8_t* bytes, int64_t start, int64_t count, uint32_t crc);
// zlib's Adler-32 of count bytes, starting from a = 1, b = 0.
uint32_t adler32_of(const uint8_t* bytes, int64_t count);

void png_put_u32(uint8_t* buffer, int64_t pos, uint32_t value);
// Copies the text without a terminator; the index after it.
int64_t png_put_text(uint8_t* buffer, int64_t index, const std::string& text);
// The chunk's data stands at pos + 8; writes its length, type and CRC. The position of the next chunk.
int64_t png_chunk_write(uint8_t* buffer, int64_t pos, const char* type, uint32_t length);
// The whole file for rgb (height rows of width x 3 bytes, top row first); empty for a bad size.
std::string png_file_bytes(const uint8_t* rgb, int width, int height, const std::string& description);
// Writes the file through a temporary file; 0 with "png: cannot write <path>" when any step fails.
bool png_write(const std::string& path, const uint8_t* rgb, int width, int height, const std::string& description);
