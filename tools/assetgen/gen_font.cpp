// The interface font: DejaVu Sans rasterised by the 2D kit's TrueType code into an atlas of square
// cells (assets/kit/font/font.png, white with coverage in alpha) and its glyph table (font.json).
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/kit/ttf.h"
#include "tools/assetgen/gen_common.h"

static const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Atlas pixels: an em of 50 keeps the pen (0.14 em) and the baseline (0.3 em above the cell's
// bottom) on whole pixels; a cell of 68 holds accented capitals and descenders.
static const int kEm = 50, kCell = 68, kCols = 32, kPadPx = 7, kDropPx = 15;

// Code points of the atlas, ascending: ASCII, Latin-1, Latin Extended-A, the comma-below letters,
// Greek, Cyrillic with the Ukrainian ghe, and the punctuation, currency and arrows of the interface.
static std::vector<int32_t> font_code_list() {
    std::vector<int32_t> c;
    auto range = [&](int32_t a, int32_t b) {
        for (int32_t i = a; i <= b; i++) c.push_back(i);
    };
    range(32, 126);
    range(160, 383);
    range(0x218, 0x21B);
    range(0x384, 0x3CE);
    range(0x400, 0x45F);
    range(0x490, 0x491);
    for (int32_t p : {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x2030,
                      0x2039, 0x203A, 0x20AC, 0x20BA, 0x20BD, 0x2116, 0x2122, 0x2190, 0x2191, 0x2192, 0x2193})
        c.push_back(p);
    return c;
}

static std::string fixed5(double v) {
    char b[32];
    snprintf(b, sizeof b, "%.5f", v);
    return b;
}

int gen_font(const std::string& out) {
    int slot = gfx2d_font_load(kFontFile);
    if (slot < 0) {
        printf("assetgen: cannot read the font %s\n", kFontFile);
        return 0;
    }
    int upem = ttf_units_per_em(slot);
    std::vector<int32_t> codes;
    for (int32_t cp : font_code_list())
        if (cp == 32 || ttf_glyph_index(slot, cp) != 0) codes.push_back(cp);
    const int n = (int)codes.size();
    const int rows = (n + kCols - 1) / kCols;
    const int W = kCols * kCell, H = rows * kCell;
    std::vector<uint8_t> px((size_t)W * H * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;

    std::string adv = "[", list = "[";
    for (int k = 0; k < n; k++) {
        int32_t glyph = ttf_glyph_index(slot, codes[(size_t)k]);
        adv += (k ? "," : "") + fixed5((double)ttf_advance(slot, glyph) / upem);
        list += (k ? "," : "") + std::to_string(codes[(size_t)k]);
        uint8_t* bmp = ttf_rasterize(slot, glyph, kEm);
        if (!bmp) continue;
        int cx = (k % kCols) * kCell, cy = (k / kCols) * kCell;
        int ox = kPadPx + ttf_bmp_left, oy = kCell - kDropPx - ttf_bmp_top;
        for (int y = 0; y < ttf_bmp_h; y++) {
            int py = oy + y;
            if (py < 0 || py >= kCell) continue;
            for (int x = 0; x < ttf_bmp_w; x++) {
                int pxx = ox + x;
                if (pxx < 0 || pxx >= kCell) continue;
                px[((size_t)(cy + py) * W + cx + pxx) * 4 + 3] = bmp[(size_t)y * ttf_bmp_w + x];
            }
        }
        delete[] bmp;
    }
    adv += "]";
    list += "]";

    std::string json = "{\"cols\":" + std::to_string(kCols) + ",\"rows\":" + std::to_string(rows) +
                       ",\"cell\":" + std::to_string(kCell) + ",\"em\":" + std::to_string(kEm) +
                       ",\"pad_x\":" + fixed5((double)kPadPx / kEm) + ",\"base_y\":" + fixed5((double)kDropPx / kEm) +
                       ",\"first\":32,\"adv\":" + adv + ",\"codes\":" + list + "}\n";
    std::string dir = out + "/assets/kit/font";
    std::string json_path = dir + "/font.json", png_path = dir + "/font.png";
    if (!gen_make_parent(json_path)) return 0;
    FILE* f = fopen(json_path.c_str(), "wb");
    if (!f) return 0;
    bool ok = fwrite(json.data(), 1, json.size(), f) == json.size();
    ok = fclose(f) == 0 && ok;
    ok = ok && gen_png_write(png_path, W, H, 4, 8, px.data());
    if (ok) printf("assetgen: font of %d glyphs written under %s\n", n, dir.c_str());
    return ok ? 1 : 0;
}
