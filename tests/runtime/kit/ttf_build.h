// Builds small TrueType files in memory for the font tests.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ttfbuild {

// Serialises glyph outlines, character maps and font-wide metrics into big-endian strings and
// joins them into a complete font file held in memory. Callers make glyph records from contours or
// components, put them in a Font with advances and a finished cmap, and pass that to build, which
// lays out the tables and their directory. The result can then be wrapped as a collection. No
// state is shared: the two write helpers append to the string they are given, and the other
// functions return a new one. Nothing is validated, so malformed pieces go through unchanged.
struct Pt {
    int x, y;
    bool on;
};
using Contour = std::vector<Pt>;

// Higher bits are dropped, so callers pass negative values as uint16_t and get two's complement:
// -200 is written as FF 38.
inline void u16(std::string& s, uint32_t v) {
    s += (char)(v >> 8);
    s += (char)v;
}
inline void u32(std::string& s, uint32_t v) {
    u16(s, v >> 16);
    u16(s, v & 0xFFFF);
}

// A simple glyph with 16-bit deltas for every coordinate.
inline std::string simple_glyph(const std::vector<Contour>& contours) {
    std::string g;
    if (contours.empty()) return g;
    int minx = 1 << 30, miny = 1 << 30, maxx = -(1 << 30), maxy = -(1 << 30);
    for (const Contour& c : contours)
        for (const Pt& p : c) {
            minx = std::min(minx, p.x);
            maxx = std::max(maxx, p.x);
            miny = std::min(miny, p.y);
            maxy = std::max(maxy, p.y);
        }
    u16(g, (uint32_t)contours.size());
    u16(g, (uint16_t)minx);
    u16(g, (uint16_t)miny);
    u16(g, (uint16_t)maxx);
    u16(g, (uint16_t)maxy);
    int end = -1;
    for (const Contour& c : contours) {
        // End points are last-point indices counted across all contours, hence the start at -1:
        // contours of 4 and 3 points give 3 and 6.
        end += (int)c.size();
        u16(g, (uint32_t)end);
    }
    u16(g, 0);  // no instructions
    // Only the on-curve bit is set. With the short and repeat bits clear, a reader expects one
    // flag per point and two bytes per delta.
    for (const Contour& c : contours)
        for (const Pt& p : c) g += (char)(p.on ? 1 : 0);
    // Deltas continue across contour boundaries; the running value returns to 0 only between the x
    // and y passes.
    int last = 0;
    for (const Contour& c : contours)
        for (const Pt& p : c) {
            u16(g, (uint16_t)(p.x - last));
            last = p.x;
        }
    last = 0;
    for (const Contour& c : contours)
        for (const Pt& p : c) {
            u16(g, (uint16_t)(p.y - last));
            last = p.y;
        }
    return g;
}

// One component record: glyph, offset in font units, 16-bit arguments, more components flag.
inline std::string component(int glyph, int dx, int dy, bool more, int scale_f2dot14 = 0) {
    std::string g;
    // Bit 1 means 16-bit arguments, 2 that they are offsets, 8 that one scale follows for both
    // axes, 32 that another component follows. A scale of 0x2000 is one half.
    uint32_t flags = 1 | 2 | (more ? 32 : 0) | (scale_f2dot14 ? 8 : 0);
    u16(g, flags);
    u16(g, (uint32_t)glyph);
    u16(g, (uint16_t)dx);
    u16(g, (uint16_t)dy);
    if (scale_f2dot14) u16(g, (uint16_t)scale_f2dot14);
    return g;
}

inline std::string composite_glyph(const std::string& components) {
    std::string g;
    u16(g, 0xFFFF);  // -1 contours
    for (int i = 0; i < 4; ++i) u16(g, 0);
    return g + components;
}

// A format 4 subtable mapping each (code point, glyph) pair through its own one-code segment.
inline std::string cmap_format4(const std::vector<std::pair<int, int>>& map) {
    std::vector<std::pair<int, int>> segs = map;
    // The format needs a closing segment at 0xFFFF. Nothing sorts the pairs, so they must come in
    // ascending code order.
    segs.push_back({0xFFFF, 0});
    std::string s;
    size_t n = segs.size();
    u16(s, 4);
    u16(s, (uint32_t)(16 + 8 * n));
    u16(s, 0);
    u16(s, (uint32_t)(2 * n));
    u16(s, 0);
    u16(s, 0);
    u16(s, 0);
    for (auto& p : segs) u16(s, (uint32_t)p.first);
    u16(s, 0);
    for (auto& p : segs) u16(s, (uint32_t)p.first);
    // Deltas are added modulo 65536: 'A' (65) to glyph 1 stores 0xFFC0, and the sum wraps to 1.
    // The closing segment's 1 wraps 0xFFFF to glyph 0.
    for (auto& p : segs) u16(s, p.first == 0xFFFF ? 1 : (uint16_t)(p.second - p.first));
    for (size_t i = 0; i < n; ++i) u16(s, 0);
    return s;
}

inline std::string cmap_format12(const std::vector<std::pair<int, int>>& map) {
    std::string s;
    u16(s, 12);
    u16(s, 0);
    u32(s, (uint32_t)(16 + 12 * map.size()));
    u32(s, 0);
    u32(s, (uint32_t)map.size());
    for (auto& p : map) {
        u32(s, (uint32_t)p.first);
        u32(s, (uint32_t)p.first);
        u32(s, (uint32_t)p.second);
    }
    return s;
}

struct CmapSub {
    int platform, encoding;
    std::string data;
};

inline std::string cmap_table(const std::vector<CmapSub>& subs) {
    std::string s;
    u16(s, 0);
    u16(s, (uint32_t)subs.size());
    // Offsets count from the start of the cmap table: with two subtables the first lies at 4 + 16
    // = 20.
    uint32_t off = 4 + 8 * (uint32_t)subs.size();
    for (const CmapSub& c : subs) {
        u16(s, (uint32_t)c.platform);
        u16(s, (uint32_t)c.encoding);
        u32(s, off);
        off += (uint32_t)c.data.size();
    }
    for (const CmapSub& c : subs) s += c.data;
    return s;
}

struct Font {
    int upem = 1000;
    int ascender = 800, descender = -200, line_gap = 0;
    std::vector<std::string> glyphs;  // glyf data of each glyph (empty = no outline)
    std::vector<int> advances;        // one per glyph
    bool has_cmap = true;
    std::string cmap;
};

inline std::string build(const Font& f) {
    std::string glyf, loca;
    for (const std::string& g : f.glyphs) {
        // The offset is taken before the glyph is appended, so an empty glyph gets two equal
        // entries. The entry after the loop closes the last glyph.
        u32(loca, (uint32_t)glyf.size());
        glyf += g;
        while (glyf.size() % 4) glyf += '\0';
    }
    u32(loca, (uint32_t)glyf.size());
    std::string head(54, '\0');
    head[18] = (char)(f.upem >> 8);
    head[19] = (char)f.upem;
    head[51] = 1;  // long loca
    std::string maxp;
    u32(maxp, 0x00005000);
    u16(maxp, (uint32_t)f.glyphs.size());
    std::string hhea;
    u32(hhea, 0x00010000);
    u16(hhea, (uint16_t)f.ascender);
    u16(hhea, (uint16_t)f.descender);
    u16(hhea, (uint16_t)f.line_gap);
    while (hhea.size() < 34) hhea += '\0';
    u16(hhea, (uint32_t)f.advances.size());
    std::string hmtx;
    for (int a : f.advances) {
        u16(hmtx, (uint32_t)a);
        u16(hmtx, 0);
    }
    std::vector<std::pair<std::string, std::string>> tables = {
        {"head", head}, {"maxp", maxp}, {"hhea", hhea}, {"loca", loca}, {"glyf", glyf}, {"hmtx", hmtx}};
    if (f.has_cmap) tables.push_back({"cmap", f.cmap});
    std::string out;
    u32(out, 0x00010000);
    u16(out, (uint32_t)tables.size());
    u16(out, 0);
    u16(out, 0);
    u16(out, 0);
    uint32_t off = 12 + 16 * (uint32_t)tables.size();
    std::string body;
    for (auto& t : tables) {
        out += t.first;
        u32(out, 0);
        // Padding is left out of the recorded length but moves the next table. With six tables the
        // first starts at 12 + 96 = 108.
        u32(out, off + (uint32_t)body.size());
        u32(out, (uint32_t)t.second.size());
        body += t.second;
        while (body.size() % 4) body += '\0';
    }
    return out + body;
}

// Wraps a font file as a one-font collection: "ttcf" header, then the font with its table
// offsets moved by the header's 16 bytes.
inline std::string as_collection(const std::string& font) {
    std::string out = "ttcf";
    u32(out, 0x00010000);
    u32(out, 1);
    u32(out, 16);
    std::string f = font;
    auto rd = [&](size_t at) {
        return (uint32_t)(uint8_t)f[at] << 24 | (uint32_t)(uint8_t)f[at + 1] << 16 | (uint32_t)(uint8_t)f[at + 2] << 8 |
               (uint8_t)f[at + 3];
    };
    uint32_t n = (uint32_t)(uint8_t)f[4] << 8 | (uint8_t)f[5];
    for (uint32_t i = 0; i < n; ++i) {
        size_t at = 12 + 16 * i + 8;
        // Table offsets count from the start of the whole file, so one at 108 becomes 124.
        uint32_t v = rd(at) + 16;
        for (int k = 0; k < 4; ++k) f[at + (size_t)k] = (char)(v >> (24 - 8 * k));
    }
    return out + f;
}

}  // namespace ttfbuild
