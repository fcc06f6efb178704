#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "render3d/gpu/png.h"
#include "runtime/rnd.h"
#include "support/tmpdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The test data folder; TV_TESTDATA_DIR in the environment overrides the build's (for a checkout elsewhere).
std::string testdata_dir() {
    const char* env = getenv("TV_TESTDATA_DIR");
    return env && *env ? env : TV_TESTDATA_DIR;
}

void put32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back((uint8_t)(v >> s));
}

void chunk(Bytes& f, const char* type, const Bytes& data) {
    put32(f, (uint32_t)data.size());
    size_t at = f.size();
    f.insert(f.end(), type, type + 4);
    f.insert(f.end(), data.begin(), data.end());
    put32(f, (uint32_t)crc32(0, f.data() + at, (uInt)(data.size() + 4)));
}

Bytes ihdr(uint32_t w, uint32_t h, int depth, int type) {
    Bytes d;
    put32(d, w);
    put32(d, h);
    for (int v : {depth, type, 0, 0, 0}) d.push_back((uint8_t)v);
    return d;
}

Bytes zpack(const Bytes& raw) {
    uLongf n = compressBound(raw.size());
    Bytes z(n);
    compress2(z.data(), &n, raw.data(), raw.size(), 9);
    z.resize(n);
    return z;
}

// A PNG of the given scanlines (each with its filter byte), its image data split into idat_parts chunks.
Bytes make_png(uint32_t w, uint32_t h, int depth, int type, const Bytes& scanlines, const Bytes& plte = {},
               int idat_parts = 1) {
    Bytes f = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    chunk(f, "IHDR", ihdr(w, h, depth, type));
    if (!plte.empty()) chunk(f, "PLTE", plte);
    Bytes z = zpack(scanlines);
    size_t part = z.size() / idat_parts + 1;
    for (size_t at = 0; at < z.size(); at += part) {
        chunk(f, "IDAT", Bytes(z.begin() + at, z.begin() + std::min(z.size(), at + part)));
        if (idat_parts > 1) chunk(f, "tEXt", Bytes{'k', 0, 'v'});
    }
    chunk(f, "IEND", {});
    return f;
}

// The filters by their definition, one byte at a time: row r of len bytes after prior row p.
void unfilter_reference(uint8_t* r, const uint8_t* p, int len, int bpp, int type) {
    for (int i = 0; i < len; ++i) {
        int a = i >= bpp ? r[i - bpp] : 0, b = p[i], c = i >= bpp ? p[i - bpp] : 0;
        int pred = 0;
        if (type == 1) pred = a;
        if (type == 2) pred = b;
        if (type == 3) pred = (a + b) / 2;
        if (type == 4) {
            int q = a + b - c, pa = abs(q - a), pb = abs(q - b), pc = abs(q - c);
            pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        r[i] = (uint8_t)(r[i] + pred);
    }
}

struct Image {
    Bytes px;
    int w = 0, h = 0, ch = 0, bits = 0;
    bool ok = false;
};

Image decode(const Bytes& f, const char* name = "mem.png") {
    Image im;
    img_w = img_h = img_channels = img_bits = -1;
    uint8_t* p = png_decode(f.data(), (int)f.size(), name);
    if (!p) return im;
    im.ok = true;
    im.w = img_w;
    im.h = img_h;
    im.ch = img_channels;
    im.bits = img_bits;
    size_t n = (size_t)im.w * im.h * im.ch * (im.bits == 16 ? 2 : 1);
    im.px.assign(p, p + n);
    free(p);
    return im;
}

// libpng's raw samples (no transformation), expanded the way the reader expands them.
bool libpng_reference(const std::string& path, Image* out) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    std::vector<png_bytep> rows;
    Bytes raw;
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &info, nullptr);
        fclose(f);
        return false;
    }
    png_init_io(p, f);
    png_read_info(p, info);
    int w = (int)png_get_image_width(p, info), h = (int)png_get_image_height(p, info);
    int depth = png_get_bit_depth(p, info), type = png_get_color_type(p, info);
    size_t rb = png_get_rowbytes(p, info);
    raw.resize(rb * h);
    rows.resize((size_t)h);
    for (int y = 0; y < h; ++y) rows[(size_t)y] = raw.data() + rb * y;
    png_read_image(p, rows.data());
    png_colorp pal = nullptr;
    int npal = 0;
    if (type == PNG_COLOR_TYPE_PALETTE) png_get_PLTE(p, info, &pal, &npal);
    out->w = w;
    out->h = h;
    out->px.clear();
    if (type == PNG_COLOR_TYPE_PALETTE || depth < 8) {
        out->ch = type == PNG_COLOR_TYPE_PALETTE ? 3 : 1;
        out->bits = 8;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int bit = x * depth;
                int s = (raw[rb * y + bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
                if (type == PNG_COLOR_TYPE_PALETTE) {
                    png_color c = s < npal ? pal[s] : png_color{0, 0, 0};
                    out->px.insert(out->px.end(), {c.red, c.green, c.blue});
                } else {
                    out->px.push_back((uint8_t)(s * 255 / ((1 << depth) - 1)));
                }
            }
        }
    } else {
        out->ch = png_get_channels(p, info);
        out->bits = depth;
        out->px = raw;
    }
    png_destroy_read_struct(&p, &info, nullptr);
    fclose(f);
    out->ok = true;
    return true;
}

}  // namespace

TEST(PngRead, SamplesByTypeAndDepth) {
    struct Case {
        const char* name;
        int depth, type, w;
        Bytes row;  // one scanline after its filter byte 0
        Bytes plte;
        int ch, bits;
        Bytes want;
    };
    const Case cases[] = {
        {"grey 1-bit", 1, 0, 10, {0xA5, 0xC0}, {}, 1, 8, {255, 0, 255, 0, 0, 255, 0, 255, 255, 255}},
        {"grey 2-bit", 2, 0, 4, {0x1B}, {}, 1, 8, {0, 85, 170, 255}},
        {"grey 4-bit", 4, 0, 3, {0x1F, 0x70}, {}, 1, 8, {17, 255, 119}},
        {"grey 8-bit", 8, 0, 2, {7, 200}, {}, 1, 8, {7, 200}},
        {"grey 16-bit", 16, 0, 2, {0x12, 0x34, 0xAB, 0xCD}, {}, 1, 16, {0x12, 0x34, 0xAB, 0xCD}},
        {"rgb 16-bit", 16, 2, 1, {1, 2, 3, 4, 5, 6}, {}, 3, 16, {1, 2, 3, 4, 5, 6}},
        {"grey+alpha 8-bit", 8, 4, 2, {9, 8, 7, 6}, {}, 2, 8, {9, 8, 7, 6}},
        {"rgba 8-bit", 8, 6, 1, {1, 2, 3, 4}, {}, 4, 8, {1, 2, 3, 4}},
        {"palette 4-bit", 4, 3, 3, {0x10, 0x20}, {10, 11, 12, 20, 21, 22, 30, 31, 32}, 3, 8,
         {20, 21, 22, 10, 11, 12, 30, 31, 32}},
        {"palette 1-bit", 1, 3, 3, {0x40}, {1, 2, 3, 4, 5, 6}, 3, 8, {1, 2, 3, 4, 5, 6, 1, 2, 3}},
        // An index past the palette's entries reads black.
        {"palette 8-bit short palette", 8, 3, 2, {0, 5}, {9, 9, 9}, 3, 8, {9, 9, 9, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Bytes scan = {0};
        scan.insert(scan.end(), c.row.begin(), c.row.end());
        Image im = decode(make_png((uint32_t)c.w, 1, c.depth, c.type, scan, c.plte));
        ASSERT_TRUE(im.ok) << c.name;
        EXPECT_EQ(im.w, c.w) << c.name;
        EXPECT_EQ(im.h, 1) << c.name;
        EXPECT_EQ(im.ch, c.ch) << c.name;
        EXPECT_EQ(im.bits, c.bits) << c.name;
        EXPECT_EQ(im.px, c.want) << c.name;
    }
}

TEST(PngRead, ReferenceSuiteMatchesLibpng) {
    const std::string dir = testdata_dir() + "/pngsuite";
    int compared = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (e.path().extension() != ".png" || name[0] == 'x') continue;
        Bytes f;
        {
            FILE* fp = fopen(e.path().c_str(), "rb");
            ASSERT_TRUE(fp);
            int ch;
            while ((ch = fgetc(fp)) != EOF) f.push_back((uint8_t)ch);
            fclose(fp);
        }
        if (f.size() < 29 || f[28] != 0) continue;  // interlaced
        Image ref;
        ASSERT_TRUE(libpng_reference(e.path().string(), &ref)) << name;
        img_w = -1;
        uint8_t* px = png_read(e.path().c_str());
        ASSERT_TRUE(px) << name;
        EXPECT_EQ(img_w, ref.w) << name;
        EXPECT_EQ(img_h, ref.h) << name;
        EXPECT_EQ(img_channels, ref.ch) << name;
        EXPECT_EQ(img_bits, ref.bits) << name;
        if (img_w == ref.w && img_h == ref.h && img_channels == ref.ch && img_bits == ref.bits) {
            EXPECT_EQ(memcmp(px, ref.px.data(), ref.px.size()), 0) << name;
        }
        free(px);
        ++compared;
    }
    EXPECT_GE(compared, 120);
}

// Decodes made on the prefetch threads give what a plain read gives, in any order of reading; a path
// read twice, a missing file and one never read are handled as without the prefetch.
TEST(PngRead, PrefetchedReadsMatchPlainReads) {
    struct Read {
        std::vector<uint8_t> px;
        int w = 0, h = 0, ch = 0, bits = 0, len = 0;
        bool ok = false;
    };
    auto read = [](const std::string& path) {
        Read r;
        uint8_t* px = png_read(path.c_str());
        r.ok = px != nullptr;
        if (px) {
            r.px.assign(px, px + (size_t)img_w * img_h * img_channels * (img_bits / 8));
            r.w = img_w, r.h = img_h, r.ch = img_channels, r.bits = img_bits, r.len = img_file_len;
        }
        free(px);
        return r;
    };
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::directory_iterator(testdata_dir() + "/pngsuite")) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() == ".png" && name[0] != 'x' && name.find("n0") != std::string::npos)
            paths.push_back(e.path().string());
    }
    std::sort(paths.begin(), paths.end());
    ASSERT_GE(paths.size(), 12u);
    paths.push_back("/no/such/file.png");
    std::vector<Read> plain;
    for (const std::string& p : paths) plain.push_back(read(p));
    ASSERT_TRUE(plain[0].ok);
    ASSERT_FALSE(plain.back().ok);

    // The last one first, then the rest in order with the first read twice; the second to last is
    // left for the drop.
    testing::internal::CaptureStdout();
    png_prefetch(paths, 3);
    std::vector<size_t> order = {paths.size() - 1};
    for (size_t i = 0; i + 2 < paths.size(); ++i) order.push_back(i);
    order.push_back(0);
    for (size_t i : order) {
        const Read r = read(paths[i]);
        EXPECT_EQ(r.ok, plain[i].ok) << paths[i];
        EXPECT_EQ(r.px, plain[i].px) << paths[i];
        EXPECT_EQ(r.w, plain[i].w) << paths[i];
        EXPECT_EQ(r.h, plain[i].h) << paths[i];
        EXPECT_EQ(r.ch, plain[i].ch) << paths[i];
        EXPECT_EQ(r.bits, plain[i].bits) << paths[i];
        EXPECT_EQ(r.len, plain[i].len) << paths[i];
    }
    png_prefetch_drop();
    testing::internal::GetCapturedStdout();
    const size_t left = paths.size() - 2;
    EXPECT_EQ(read(paths[left]).px, plain[left].px);
}

TEST(PngRead, FailureLines) {
    tvtest::TmpDir dir("png");
    auto write = [&](const std::string& name, const Bytes& b) {
        std::string p = dir / name;
        FILE* f = fopen(p.c_str(), "wb");
        fwrite(b.data(), 1, b.size(), f);
        fclose(f);
        return p;
    };
    Bytes good = make_png(2, 2, 8, 0, {0, 1, 2, 0, 3, 4});
    Bytes method7 = good;
    // First byte of the zlib stream: 0x78 -> 0x77 (method 7). The CRC is never read.
    for (size_t i = 8; i + 8 < method7.size(); ++i)
        if (!memcmp(&method7[i], "IDAT", 4)) method7[i + 4] = 0x77;
    Bytes noihdr = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    chunk(noihdr, "IDAT", zpack({0, 0}));
    Bytes toolong = make_png(2, 1, 8, 0, {0, 1, 2, 0, 3, 4});  // two rows of data for one
    Bytes hugeimg = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    chunk(hugeimg, "IHDR", ihdr(0x7FFFFFFF, 0x7FFFFFFF, 16, 6));
    chunk(hugeimg, "IDAT", zpack({0, 0}));
    // 30000 x 30000 grey fits the int range, but 12 bytes of image data cannot fill 900 MB.
    Bytes bomb = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    chunk(bomb, "IHDR", ihdr(30000, 30000, 8, 0));
    chunk(bomb, "IDAT", zpack({0, 0}));
    struct Case {
        std::string path, line;
        bool ok;
    };
    const Case cases[] = {
        {dir / "missing.png", "png: cannot read " + dir / "missing.png" + "\n", false},
        {write("empty.png", {}), "png: cannot read " + dir / "empty.png" + "\n", false},
        {write("short.png", {0x89, 'P', 'N', 'G'}), "png: not a png: " + dir / "short.png" + "\n", false},
        {write("gif.png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}), "png: not a png: " + dir / "gif.png" + "\n", false},
        {write("method7.png", method7), "png: inflate failed: " + dir / "method7.png" + "\n", false},
        {write("toolong.png", toolong), "png: inflate failed: " + dir / "toolong.png" + "\n", false},
        {write("noihdr.png", noihdr), "", false},
        {write("huge.png", hugeimg), "", false},
        {write("bomb.png", bomb), "png: inflate failed: " + dir / "bomb.png" + "\n", false},
        {write("good.png", good), "", true},
    };
    for (const Case& c : cases) {
        img_w = 77;
        testing::internal::CaptureStdout();
        uint8_t* px = png_read(c.path.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.path;
        EXPECT_EQ(px != nullptr, c.ok) << c.path;
        EXPECT_EQ(img_w, c.ok ? 2 : 77) << c.path;  // the descriptor is left alone on failure
        free(px);
    }
}

TEST(PngRead, ChunkWalk) {
    const Bytes scan = {0, 10, 20, 0, 30, 40, 0, 50, 60};
    const Bytes want = {10, 20, 30, 40, 50, 60};
    // Image data split over several IDAT chunks with text chunks between them.
    Image split = decode(make_png(2, 3, 8, 0, scan, {}, 4));
    EXPECT_EQ(split.px, want);

    // Only 0x89 'P' of the signature is compared; transparency chunks change nothing.
    Bytes odd = make_png(2, 3, 8, 0, scan);
    odd[2] = 'X';
    odd[7] = 0;
    EXPECT_EQ(decode(odd).px, want);
    Bytes trns = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    chunk(trns, "IHDR", ihdr(2, 1, 8, 3));
    chunk(trns, "PLTE", {1, 2, 3, 4, 5, 6});
    chunk(trns, "tRNS", {0, 0});
    chunk(trns, "IDAT", zpack({0, 1, 0}));
    chunk(trns, "IEND", {});
    Image t = decode(trns);
    EXPECT_EQ(t.ch, 3);
    EXPECT_EQ(t.px, (Bytes{4, 5, 6, 1, 2, 3}));

    // A last chunk cut short ends the walk; the data before it still decode.
    Bytes cut = make_png(2, 3, 8, 0, scan);
    cut.resize(cut.size() - 12);  // drop IEND
    chunk(cut, "tEXt", Bytes(40, 'a'));
    cut.resize(cut.size() - 20);
    EXPECT_EQ(decode(cut).px, want);

    // Rows that the image data do not reach read as zero.
    Bytes part = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    chunk(part, "IHDR", ihdr(2, 3, 8, 0));
    chunk(part, "IDAT", zpack({0, 10, 20}));
    chunk(part, "IEND", {});
    EXPECT_EQ(decode(part).px, (Bytes{10, 20, 0, 0, 0, 0}));

    // A short IHDR at the very end of the file is not read past the end.
    Bytes tail = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    chunk(tail, "IDAT", zpack({0, 1}));
    put32(tail, 0);
    tail.insert(tail.end(), {'I', 'H', 'D', 'R'});
    EXPECT_FALSE(decode(tail).ok);
}

TEST(PngRead, Unfilter) {
    struct Case {
        const char* name;
        int type, bpp;
        Bytes prior, row, want;
    };
    const Case cases[] = {
        {"none", 0, 1, {9, 9, 9}, {1, 2, 3}, {1, 2, 3}},
        {"sub", 1, 2, {9, 9, 9, 9}, {1, 2, 3, 4}, {1, 2, 4, 6}},
        {"up wraps", 2, 1, {200, 1, 2}, {100, 2, 3}, {44, 3, 5}},
        {"average", 3, 1, {10, 20, 31}, {1, 2, 3}, {6, 15, 26}},
        {"paeth a-c tie takes the left byte", 4, 1, {2, 3}, {254, 7}, {0, 7}},  // a 0, b 3, c 2
        {"paeth b-c tie takes the byte above", 4, 1, {1, 3}, {255, 7}, {0, 10}},  // a 0, b 3, c 1
        {"paeth head uses the byte above", 4, 3, {7, 8, 9}, {1, 1, 1}, {8, 9, 10}},
        {"type 5 leaves the row", 5, 1, {9, 9}, {1, 2}, {1, 2}},
        {"paeth row shorter than its filter distance", 4, 4, {7, 8}, {1, 1}, {8, 9}},
        {"sub row shorter than its filter distance", 1, 4, {7, 8}, {1, 1}, {1, 1}},
    };
    for (const Case& c : cases) {
        Bytes buf = c.prior;
        buf.insert(buf.end(), c.row.begin(), c.row.end());
        png_unfilter(buf.data(), (int)c.prior.size(), 0, (int)c.row.size(), c.bpp, c.type);
        EXPECT_EQ(Bytes(buf.begin() + (long)c.prior.size(), buf.end()), c.want) << c.name;
    }
    // Random rows of every filter and filter distance, of lengths around the pixel and vector widths,
    // agree with the definition.
    rnd_seed(31);
    for (int bpp : {1, 2, 3, 4, 6, 8, 5}) {
        for (int type = 0; type <= 4; ++type) {
            for (int len : {1, 2, 3, 5, 7, 8, 9, 11, 13, 16, 17, 31, 97, 250}) {
                Bytes buf(2 * (size_t)len);
                // Small steps as well as noise: the filters' choices and wraps both come up.
                int spread = rnd_below(2) ? 256 : 8;
                for (auto& v : buf) v = (uint8_t)rnd_below(spread);
                Bytes ref = buf;
                png_unfilter(buf.data(), len, 0, len, bpp, type);
                unfilter_reference(ref.data() + len, ref.data(), len, bpp, type);
                EXPECT_EQ(buf, ref) << "bpp " << bpp << " type " << type << " len " << len;
            }
        }
    }
}

// Whole images with a random filter on each row, runs of Paeth rows among them, decode to the rows the
// definition gives, for every filter distance the sample layouts make.
TEST(PngRead, RandomlyFilteredImages) {
    struct Layout {
        int depth, type, bpp;
    };
    const Layout layouts[] = {{8, 0, 1}, {8, 4, 2}, {16, 0, 2}, {8, 2, 3}, {8, 6, 4}, {16, 2, 6}, {16, 6, 8}};
    rnd_seed(57);
    for (const Layout& l : layouts) {
        for (uint32_t w : {1u, 2u, 3u, 5u, 6u, 33u, 130u}) {
            const uint32_t h = 9;
            const size_t stride = (size_t)w * l.bpp;
            Bytes scan, want((stride + 1) * h), prior(stride, 0);
            for (uint32_t y = 0; y < h; ++y) {
                int filter = rnd_below(2) ? 4 : rnd_below(5);
                scan.push_back((uint8_t)filter);
                Bytes row(stride);
                for (auto& v : row) v = (uint8_t)rnd_below(256);
                scan.insert(scan.end(), row.begin(), row.end());
                unfilter_reference(row.data(), prior.data(), (int)stride, l.bpp, filter);
                std::copy(row.begin(), row.end(), want.begin() + (long)(y * stride));
                prior = row;
            }
            want.resize(stride * h);
            Image im = decode(make_png(w, h, l.depth, l.type, scan));
            ASSERT_TRUE(im.ok);
            EXPECT_EQ(im.px, want) << "depth " << l.depth << " type " << l.type << " width " << w;
        }
    }
}

// A cut-out texture's background over many passes: the light region grows ring by ring from a ragged
// rim, a lone dot and into a hole, each pass count stopping the growth where it stands, and the corners
// beyond reach keep their dark. The results are those of passes over the whole image, pinned by hash.
TEST(PngRead, MaskDilateGrowsRingsFromRaggedEdges) {
    img_w = 97;
    img_h = 61;
    img_bits = 8;
    struct Case {
        int channels, passes;
        uint64_t hash;
    };
    const Case cases[] = {
        {3, 1, 6527081958115192873ull}, {3, 3, 7416518993511064112ull}, {3, 24, 10773124219621319995ull},
        {4, 1, 3505146286198594969ull}, {4, 3, 5234841921773056990ull}, {4, 24, 5195870881044213285ull},
    };
    for (const Case& c : cases) {
        const int channels = c.channels;
        img_channels = channels;
        Bytes base((size_t)img_w * img_h * channels, 0);
        uint32_t r = 12345;
        for (int y = 0; y < img_h; ++y)
            for (int x = 0; x < img_w; ++x) {
                r = r * 1664525u + 1013904223u;
                const int dx = x - 40, dy = y - 30;
                // A blob of needles with a ragged rim, a lone dot far off, and a dark hole inside the blob.
                const bool hole = dx * dx + dy * dy < 9;
                const bool lit = !hole && (dx * dx + dy * dy < 300 + (int)(r >> 24) || (x == 90 && y == 5));
                uint8_t* p = &base[((size_t)y * img_w + x) * channels];
                if (lit) p[0] = (uint8_t)(60 + (r >> 8) % 190), p[1] = (uint8_t)((r >> 16) % 250), p[2] = 40;
                if (channels == 4) p[3] = lit ? 255 : 0;
            }
        Bytes px = base;
        image_mask_dilate(px.data(), 60, c.passes);
        uint64_t hash = 1469598103934665603ull;
        for (uint8_t b : px) hash = (hash ^ b) * 1099511628211ull;
        EXPECT_EQ(hash, c.hash) << channels << " channels, " << c.passes << " passes";
        EXPECT_EQ(px[0] + px[1] + px[2], 0) << "a corner beyond reach";
        if (channels == 4) {
            for (size_t i = 3; i < px.size(); i += 4) {
                ASSERT_EQ(px[i], base[i]) << "alpha is never changed";
            }
        }
    }
}

TEST(PngRead, MaskDilate) {
    // 3 x 1 RGB: dark, light, dark. One pass fills both dark pixels from their one light neighbour.
    img_w = 3;
    img_h = 1;
    img_channels = 3;
    img_bits = 8;
    Bytes px = {0, 0, 0, 90, 60, 30, 10, 10, 10};
    image_mask_dilate(px.data(), 60, 1);
    EXPECT_EQ(px, (Bytes{90, 60, 30, 90, 60, 30, 90, 60, 30}));

    // 4 x 1 RGBA: each pass grows the light region by one pixel; alpha is never changed.
    img_w = 4;
    img_channels = 4;
    Bytes line = {200, 100, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4};
    image_mask_dilate(line.data(), 60, 1);
    EXPECT_EQ(line, (Bytes{200, 100, 0, 1, 200, 100, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}));
    image_mask_dilate(line.data(), 60, 2);
    EXPECT_EQ(line, (Bytes{200, 100, 0, 1, 200, 100, 0, 2, 200, 100, 0, 3, 200, 100, 0, 4}));

    // Average of the light neighbours at the start of the pass, in integer division.
    img_w = 3;
    img_h = 3;
    img_channels = 3;
    Bytes grid(27, 0);
    auto set = [&](int i, int v) { grid[(size_t)i * 3] = grid[(size_t)i * 3 + 1] = grid[(size_t)i * 3 + 2] = (uint8_t)v; };
    set(1, 100);
    set(3, 201);
    image_mask_dilate(grid.data(), 60, 1);
    EXPECT_EQ(grid[0], 150);           // (100 + 201) / 2
    EXPECT_EQ(grid[4 * 3], 150);       // centre: above 100 and left 201
    EXPECT_EQ(grid[8 * 3], 0);         // no light neighbour at the start of the pass

    // Dark everywhere, two channels or 16 bits: nothing changes.
    Bytes dark(27, 5), keep = dark;
    image_mask_dilate(dark.data(), 60, 5);
    EXPECT_EQ(dark, keep);
    img_channels = 2;
    Bytes two = {0, 0, 200, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes two_keep = two;
    image_mask_dilate(two.data(), 60, 3);
    EXPECT_EQ(two, two_keep);
    img_channels = 3;
    img_bits = 16;
    Bytes wide = {0, 0, 0, 90, 60, 30, 10, 10, 10}, wide_keep = wide;
    img_w = 3;
    img_h = 1;
    image_mask_dilate(wide.data(), 60, 1);
    EXPECT_EQ(wide, wide_keep);
}
