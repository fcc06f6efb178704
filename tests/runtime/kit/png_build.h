// Writes PNG files in memory with libpng for the image tests.
#pragma once
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pngbuild {

// Describes a small PNG and turns it into file bytes in memory, so tests need no stored images. A
// caller fills a Spec and passes it to write, which hands it to libpng; libpng returns the output
// in pieces through sink. The caller must supply h rows, each long enough for w samples at the
// given depth, because libpng reads rows without knowing their length.
struct Spec {
    int w = 1, h = 1;
    int color_type = PNG_COLOR_TYPE_RGBA;
    int depth = 8;
    int filter = PNG_ALL_FILTERS;     // libpng filter mask
    std::vector<uint8_t> palette;     // RGB triples
    std::vector<uint8_t> trns;        // palette alpha values
    std::vector<std::vector<uint8_t>> rows;  // packed samples, as PNG stores them
};

// The io pointer is the output string that write registered; libpng calls this repeatedly, so it
// must append.
inline void sink(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append((const char*)data, n);
}

inline std::string write(const Spec& s) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports errors by jumping back here. The empty string
    // is the failure signal.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, sink, nullptr);
    png_set_IHDR(png, info, (png_uint_32)s.w, (png_uint_32)s.h, s.depth, s.color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, s.filter);
    std::vector<png_color> pal;
    // Takes whole triples; one or two leftover bytes are ignored.
    for (size_t i = 0; i + 2 < s.palette.size(); i += 3) pal.push_back(png_color{s.palette[i], s.palette[i + 1], s.palette[i + 2]});
    if (!pal.empty()) png_set_PLTE(png, info, pal.data(), (int)pal.size());
    if (!s.trns.empty()) png_set_tRNS(png, info, s.trns.data(), (int)s.trns.size(), nullptr);
    png_write_info(png, info);
    for (const std::vector<uint8_t>& r : s.rows) png_write_row(png, r.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGBA image from 0xAARRGGBB pixels.
inline std::string rgba(int w, int h, const std::vector<uint32_t>& px, int filter = PNG_ALL_FILTERS) {
    Spec s;
    s.w = w;
    s.h = h;
    s.filter = filter;
    for (int y = 0; y < h; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < w; ++x) {
            uint32_t p = px[(size_t)(y * w + x)];
            // PNG wants R, G, B, A, so alpha moves from the top byte to the end: 0x06090807 is
            // written as 9, 8, 7, 6.
            row.push_back((uint8_t)(p >> 16));
            row.push_back((uint8_t)(p >> 8));
            row.push_back((uint8_t)p);
            row.push_back((uint8_t)(p >> 24));
        }
        s.rows.push_back(row);
    }
    return write(s);
}

}  // namespace pngbuild
