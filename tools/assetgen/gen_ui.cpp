// The interface theme's images (assets/kit/ui: the icon atlas and the item sheet with their JSON
// descriptions, the nine-slice panel and button, the glow and the gradient) and the application's
// own pictures (assets/app: the icon and the title backdrop).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetgen/gen_canvas.h"
#include "tools/assetgen/gen_common.h"
#include "tools/assetgen/gen_ui_pics.h"

// Draws the interface's images and writes them as PNG files, with a JSON description for each of
// the two sheets. gen_ui runs the writers in turn and skips the rest once one has failed. A writer
// draws on a Canvas and hands it to png_write; the sheets are built cell by cell, with blit
// copying each finished cell into place. Shapes are placed in the frame last set by gen_frame,
// which is shared state, so the writers that fill shapes set their own frame first. Scattered
// details take their places from hashes of fixed numbers, so each run draws the same scene.
static const int kIconCols = 9, kIconCell = 128;
static const int kItemCols = 8, kItemRows = 9, kItemCell = 128;

static int text_write(const std::string& path, const std::string& text) {
    if (!gen_make_parent(path)) return 0;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 0;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands left of the && so that the file is closed even after a short write. Its result
    // counts too, since buffered bytes may fail to reach the disk only at this point.
    return fclose(f) == 0 && ok;
}

static int png_write(const std::string& path, const Canvas& c, bool white) {
    std::vector<uint8_t> px = c.rgba8(white);
    return gen_make_parent(path) && gen_png_write(path, c.w, c.h, 4, 8, px.data());
}

// Copies a cell canvas into a sheet at (x, y).
static void blit(Canvas& sheet, const Canvas& cell, int x, int y) {
    // Copies four floats per pixel without blending, so the cell replaces what the sheet held. The
    // cell must lie wholly inside the sheet: icon 10 lands at (128, 128), one cell right and one
    // down.
    for (int r = 0; r < cell.h; r++)
        std::copy(cell.px.begin() + (size_t)r * cell.w * 4, cell.px.begin() + (size_t)(r + 1) * cell.w * 4,
                  sheet.px.begin() + ((size_t)(y + r) * sheet.w + x) * 4);
}

static int icons_write(const std::string& dir) {
    const int n = kIconPicCount;
    // The table holds 81 icons and the atlas has 9 x 9 = 81 cells, so it is full: one more icon
    // stops here until kIconCols is raised.
    if (n > kIconCols * kIconCols) {
        printf("assetgen: %d icons do not fit a %d x %d atlas\n", n, kIconCols, kIconCols);
        return 0;
    }
    Canvas sheet(kIconCols * kIconCell, kIconCols * kIconCell);
    std::string index;
    for (int i = 0; i < n; i++) {
        Canvas cell(kIconCell, kIconCell);
        Pic p{cell, true};
        // Pictures are drawn in a 100 x 100 space. The scale is (128 - 8) / 100 = 1.2, so 0 to 100
        // covers pixels 4 to 124 and leaves a margin of 4. The frame must be set before draw runs.
        gen_frame(4.0f, 4.0f, (kIconCell - 8) / 100.0f);
        kIconPics[i].draw(p);
        blit(sheet, cell, (i % kIconCols) * kIconCell, (i / kIconCols) * kIconCell);
        // The names go into the JSON unescaped, so they must not contain quotes or backslashes.
        // The number is the icon's place in kIconPics and also gives its cell.
        index += std::string(i ? "," : "") + "\"" + kIconPics[i].name + "\":" + std::to_string(i);
    }
    std::string json = "{\"cols\":" + std::to_string(kIconCols) + ",\"cell\":" + std::to_string(kIconCell) +
                       ",\"index\":{" + index + "}}\n";
    return text_write(dir + "/icons.json", json) && png_write(dir + "/icons.png", sheet, true);
}

static int items_write(const std::string& dir) {
    Canvas sheet(kItemCols * kItemCell, kItemRows * kItemCell);
    // The 65 here, in the JSON and in the size of kItemPics must change together. The sheet has 8
    // x 9 = 72 cells, so seven stay empty.
    for (int k = 0; k < 65; k++) {
        Canvas cell(kItemCell, kItemCell);
        Pic p{cell, false};
        gen_frame(8.0f, 8.0f, (kItemCell - 16) / 100.0f);
        kItemPics[k](p);
        // The outline follows the finished silhouette, so it comes after the picture and before
        // the copy. The frame above leaves 8 pixels free on each side to give it room.
        cell.outline(0, 0, cell.w, cell.h, 3.0f, col_hex(0x14110e, 0.92f));
        blit(sheet, cell, (k % kItemCols) * kItemCell, (k / kItemCols) * kItemCell);
    }
    // "count": the pictures on the sheet, one per item kind.
    std::string json = "{\"cols\":" + std::to_string(kItemCols) + ",\"rows\":" + std::to_string(kItemRows) +
                       ",\"cell\":" + std::to_string(kItemCell) + ",\"count\":65}\n";
    return text_write(dir + "/items.json", json) && png_write(dir + "/items.png", sheet, false);
}

// A white rounded square filling the texture, for nine-slice drawing.
static int nine_write(const std::string& path, int size, int corner) {
    Canvas c(size, size);
    gen_frame(0, 0, 1);
    // The rectangle is given by its centre and half sizes: for 96 pixels that is centre 48 and
    // half size 48, touching all four edges. With a corner of 20 the straight part of a side is 56
    // pixels.
    float h = (float)size / 2.0f;
    c.fill(sh_rect(h, h, h, h, (float)corner), Col{1, 1, 1, 1});
    return png_write(path, c, true);
}

static int glow_write(const std::string& path) {
    const int n = 128;
    Canvas c(n, n);
    c.each(0, 0, n, n, [&](int x, int y, float* o) {
        float r = std::hypot((float)x + 0.5f - n / 2.0f, (float)y + 0.5f - n / 2.0f) / (n / 2.0f);
        // The test keeps a negative base out of pow, which would give NaN for the power 2.2.
        // Halfway out, r = 0.5 gives about 0.22; the texture's corners lie beyond r = 1 and stay
        // clear.
        float a = r >= 1.0f ? 0.0f : std::pow(1.0f - r, 2.2f);
        o[0] = o[1] = o[2] = o[3] = a;
    });
    return png_write(path, c, true);
}

static int grad_write(const std::string& path) {
    const int w = 256, h = 8;
    Canvas c(w, h);
    c.each(0, 0, w, h, [&](int x, int, float* o) {
        float u = ((float)x + 0.5f) / (float)w;
        // A smooth step turned round: nearly 1 at the left edge, 0.84 at a quarter of the width,
        // 0.5 in the middle and nearly 0 at the right, with no visible start or end.
        float a = 1.0f - u * u * (3.0f - 2.0f * u);
        o[0] = o[1] = o[2] = o[3] = a;
    });
    return png_write(path, c, true);
}

// ---- The valley at dusk: the backdrop and, cropped to a badge, the application icon ----

// A filled band below a silhouette line y(x) given per pixel column.
static Shape below(const std::vector<float>& line) {
    // The shape keeps its own copy of the line, so the caller's vector may go away first. The line
    // needs at least one column, because the lookups clamp to its first and last entries.
    std::vector<float> ln = line;
    float top = *std::min_element(ln.begin(), ln.end());
    return Shape{[ln](float x, float y) {
                     int i = std::clamp((int)x, 0, (int)ln.size() - 1);
                     int j = std::min(i + 1, (int)ln.size() - 1);
                     float slope = ln[(size_t)j] - ln[(size_t)i];
                     // Negative below the line, which is the inside. Dividing by the slope's
                     // length turns the vertical distance into roughly the perpendicular one, so
                     // steep slopes get as soft an edge as flat ones: 10 pixels at slope 0.75
                     // become 8.
                     return (ln[(size_t)i] - y) / std::sqrt(1.0f + slope * slope);
                 },
                 0.0f, top - 2.0f, (float)ln.size(), 1e6f};
}

// A ridge line across w pixels: base y, height amp, feature size scale (pixels), seed.
static std::vector<float> ridge_line(int w, float base, float amp, float scale, uint32_t seed, float sharp) {
    std::vector<double> hv((size_t)w);
    for (int x = 0; x < w; x++) {
        double u = (double)x / scale;
        double v = gen_fbm(u, 0.37, 5, seed) * 0.5 + 0.5;
        double r = gen_ridge(u * 0.7, 1.3, 4, seed + 11);
        hv[(size_t)x] = (1.0 - sharp) * v + sharp * r;
    }
    // Stretched to the full height, with the peaks drawn up and the valleys flattened.
    double lo = *std::min_element(hv.begin(), hv.end()), hi = *std::max_element(hv.begin(), hv.end());
    std::vector<float> ln((size_t)w);
    for (int x = 0; x < w; x++) {
        // Stretches the heights to 0..1, so the line runs from base up to base - amp whatever the
        // noise gave. A flat profile would divide by zero and stays at base instead. The power
        // pushes middle heights down: t = 0.5 rises only 0.31 of amp.
        double t = hi > lo ? (hv[(size_t)x] - lo) / (hi - lo) : 0.0;
        ln[(size_t)x] = base - (float)(amp * std::pow(t, 1.7));
    }
    return ln;
}

static Shape pine(float x, float y, float h) {
    // h is a scale rather than the exact height. With h = 100 and y = 0 the four tiers start at
    // -12, -17, -22 and -27, and the topmost tip is at about -65; the trunk reaches 2 below y.
    float w = h * 0.36f;
    Shape s = sh_rect(x, y - h * 0.06f, w * 0.08f, h * 0.08f);
    for (int i = 0; i < 4; i++) {
        float t = (float)i / 4.0f;
        float ty = y - h * (0.12f + 0.2f * t), top = ty - h * (0.42f - 0.05f * t);
        float ww = w * (1.0f - 0.22f * t);
        s = sh_union(s, sh_poly({x - ww, ty, x, top, x + ww, ty}));
    }
    return s;
}

static uint32_t hash_u(uint32_t a) { return gen_hash_mix(a * 0x9e3779b9u + 0x7f4a7c15u); }
// Keeps 24 bits, which a float holds exactly, so the result is at least 0 and below 1.
static float hash_f(uint32_t a) { return (float)(hash_u(a) & 0xFFFFFF) / 16777216.0f; }

// Draws the scene into c (w x h pixels, frame 1 unit = 1 pixel); horizon is the lake's edge in pixels.
static void valley_draw(Canvas& c, float horizon, float detail) {
    // Painted from back to front: sky, sun, clouds, ranges, forest, lake, shore and camp. The
    // order matters, since later fills cover earlier ones and the lake mirrors what is there when
    // it is drawn. detail scales the numbers of stars, trees and glints.
    const int w = c.w, h = c.h;
    gen_frame(0, 0, 1);
    Col sky_top = col_hex(0x15283d), sky_mid = col_hex(0x5a5a7a), sky_low = col_hex(0xf0a45c);
    c.each(0, 0, w, h, [&](int, int y, float* o) {
        float t = (float)y / horizon;
        Col k = t < 0.6f ? col_mix(sky_top, sky_mid, t / 0.6f) : col_mix(sky_mid, sky_low, std::min(1.0f, (t - 0.6f) / 0.4f));
        o[0] = k.r;
        o[1] = k.g;
        o[2] = k.b;
        o[3] = 1.0f;
    });
    // Stars in the upper sky.
    int stars = (int)(140 * detail);
    for (int i = 0; i < stars; i++) {
        float x = hash_f(i * 3 + 1) * w, y = hash_f(i * 3 + 2) * horizon * 0.42f;
        float r = (0.6f + 1.1f * hash_f(i * 3 + 3)) * std::max(1.0f, h / 1080.0f);
        c.fill(sh_circle(x, y, r), col_hex(0xfff4dc, 0.35f + 0.5f * hash_f(i * 7)));
    }
    float sun_x = w * 0.63f, sun_y = horizon - h * 0.07f, sun_r = h * 0.045f;
    c.fill(sh_circle(sun_x, sun_y, sun_r * 7), paint_radial(col_hex(0xffd28a, 0.55f), sun_x, sun_y,
                                                            col_hex(0xffd28a, 0.0f), sun_r * 7));
    c.fill(sh_circle(sun_x, sun_y, sun_r), col_hex(0xfff0c4));
    // Thin clouds lit from below.
    for (int i = 0; i < 4; i++) {
        float cx = w * (0.1f + 0.26f * (float)i + 0.06f * hash_f(40 + i)), cy = horizon * (0.3f + 0.14f * hash_f(50 + i));
        for (int k = 0; k < 4; k++) {
            float dx = w * 0.05f * (hash_f(70 + 4 * i + k) - 0.5f), dy = h * 0.008f * (float)k;
            c.fill(sh_ellipse(cx + dx, cy + dy, w * (0.04f + 0.05f * hash_f(60 + 4 * i + k)), h * 0.006f),
                   col_hex(k % 2 ? 0xf6b98a : 0xd99a86, 0.22f));
        }
    }
    // Mountain ranges from the far one to the near one.
    struct Range {
        float base, amp, scale, sharp;
        uint32_t seed, colour, snow;
    };
    // base and amp are fractions of the horizon's height, scale is a fraction of the width and
    // snow is a flag. Nearer ranges have lower peaks and darker colours, so the farther ones show
    // above them.
    const Range ranges[4] = {
        {0.80f, 0.40f, 0.22f, 0.75f, 3, 0x6d6f95, 1},
        {0.88f, 0.34f, 0.16f, 0.65f, 17, 0x4c5677, 1},
        {0.95f, 0.24f, 0.11f, 0.45f, 29, 0x2f3f55, 0},
        {1.00f, 0.12f, 0.07f, 0.25f, 41, 0x1f2e38, 0},
    };
    for (const Range& r : ranges) {
        std::vector<float> ln = ridge_line(w, horizon * r.base + horizon * 0.04f, horizon * r.amp, w * r.scale, r.seed,
                                           r.sharp);
        Shape m = below(ln);
        Col col = col_hex(r.colour);
        c.fill(m, paint_linear(col_mix(col, Col{1, 1, 1, 1}, 0.1f), 0, horizon * (r.base - r.amp), col, 0, horizon));
        if (r.snow) {
            // Snow down from the peaks that rise above the snow line, deeper on the higher ones.
            float line = horizon * (r.base - r.amp * 0.5f);
            Shape cap = sh_and(m, Shape{[line, ln](float x, float y) {
                                            int i = std::clamp((int)x, 0, (int)ln.size() - 1);
                                            float top = ln[(size_t)i];
                                            float wob = 4.0f * (float)gen_noise(x / 17.0, 0.5, 77);
                                            // Columns whose ridge is below the snow line count as
                                            // outside; otherwise the wobble alone could paint snow
                                            // there.
                                            if (top >= line) return 1.0f;
                                            return y - (top + (line - top) * 0.45f + wob);
                                        },
                                        0.0f, 0.0f, (float)w, 1e6f});
            c.fill(cap, col_hex(0xe8e4ef, 0.9f));
        }
    }
    // Forest along the far shore.
    int trees = (int)(170 * detail);
    for (int i = 0; i < trees; i++) {
        float x = hash_f(100 + i) * w;
        float th = h * (0.035f + 0.04f * hash_f(200 + i));
        c.fill(pine(x, horizon + h * 0.004f, th), col_hex(0x17261f));
    }
    // The lake with the valley mirrored in it.
    std::vector<float> copy = c.px;
    Col water = col_hex(0x1f3f56);
    c.each(0, (int)horizon, w, h, [&](int x, int y, float* o) {
        float d = (float)y - horizon;
        float ripple = 2.5f * std::sin(d * 0.35f + x * 0.01f) * (0.3f + d / (h - horizon));
        // Walks up the picture 1.15 rows for each row down, which squeezes the reflection: 100
        // pixels below the horizon it shows the row 115 above, moved by the ripple. The clamp
        // keeps the row inside the canvas.
        int sy = std::clamp((int)(horizon - d * 1.15f + ripple), 0, h - 1);
        const float* s = &copy[((size_t)sy * w + x) * 4];
        float t = 0.35f + 0.45f * d / (h - horizon);
        // Indexing from water.r relies on r, g and b lying next to each other in Col, in that
        // order.
        for (int k = 0; k < 3; k++) o[k] = s[k] * (1.0f - t) + (&water.r)[k] * t;
        o[3] = 1.0f;
    });
    // Glints of the sun on the water.
    int glints = (int)(60 * detail);
    for (int i = 0; i < glints; i++) {
        float y = horizon + (h - horizon) * std::pow(hash_f(300 + i), 1.6f);
        float x = sun_x + (hash_f(400 + i) - 0.5f) * w * 0.16f * (1.0f + (y - horizon) / (h - horizon));
        c.fill(sh_rect(x, y, w * 0.012f * (0.5f + hash_f(500 + i)), std::max(1.0f, h * 0.0016f)),
               col_hex(0xffd9a0, 0.45f));
    }
    // The near shore with the camp: dark ground, pines, a tent and its fire.
    std::vector<float> shore((size_t)w);
    for (int x = 0; x < w; x++) {
        float u = (float)x / w;
        // Level at 0.86 of the height as far as u = 0.55, then rising to 0.76 at the right edge,
        // with a little noise added. The max keeps a negative base out of pow.
        shore[(size_t)x] = h * (0.86f - 0.1f * std::pow(std::max(0.0f, u - 0.55f) / 0.45f, 1.4f)) +
                           h * 0.012f * (float)gen_fbm(u * 9.0, 3.3, 4, 91);
    }
    c.fill(below(shore), col_hex(0x101a16));
    for (int i = 0; i < 7; i++) {
        float x = w * (0.86f + 0.14f * hash_f(600 + i)), base = shore[(size_t)std::min((int)x, w - 1)] + h * 0.02f;
        c.fill(pine(x, base, h * (0.2f + 0.12f * hash_f(700 + i))), col_hex(0x0c1511));
    }
    for (int i = 0; i < 4; i++) {
        float x = w * (0.02f + 0.06f * (float)i), base = h * 0.9f;
        c.fill(pine(x, base, h * (0.12f + 0.06f * hash_f(800 + i))), col_hex(0x0c1511));
    }
    // The tent stands on the shore's height at its own column, and the fire beside it uses the
    // same ty. The glow is filled first, so that tent and flames stay clear in front of it.
    float tx = w * 0.74f, ty = shore[(size_t)(int)(w * 0.74f)] + h * 0.006f, ts = h * 0.085f;
    c.fill(sh_circle(w * 0.79f, ty, ts * 1.6f), paint_radial(col_hex(0xffa040, 0.5f), w * 0.79f, ty - ts * 0.2f,
                                                            col_hex(0xffa040, 0.0f), ts * 1.6f));
    c.fill(sh_poly({tx - ts, ty, tx, ty - ts * 0.8f, tx + ts, ty}), col_hex(0xc8642c));
    c.fill(sh_poly({tx, ty - ts * 0.8f, tx + ts, ty, tx + ts * 0.35f, ty}), col_hex(0x9c4a22));
    c.fill(sh_poly({tx, ty - ts * 0.45f, tx - ts * 0.26f, ty, tx + ts * 0.26f, ty}), col_hex(0xffc070));
    float fx = w * 0.79f, fy = ty;
    c.fill(pic_flame(fx, fy, ts * 0.42f), col_hex(0xff8a2a));
    c.fill(pic_flame(fx, fy, ts * 0.22f), col_hex(0xffe07a));
    c.fill(sh_seg(fx - ts * 0.22f, fy, fx + ts * 0.22f, fy - ts * 0.05f, ts * 0.06f), col_hex(0x3a2414));
}

static int backdrop_write(const std::string& path) {
    Canvas c(1920, 1080);
    valley_draw(c, 1080 * 0.62f, 1.0f);
    return png_write(path, c, false);
}

// The application icon: one snow peak over a lake at dusk and a lit tent, on a rounded badge.
static int app_icon_write(const std::string& path) {
    const int n = 256;
    Canvas c(n, n);
    gen_frame(0, 0, n / 100.0f);
    c.fill(sh_rect(50, 50, 50, 50), paint_linear(col_hex(0x1b3150), 50, 0, col_hex(0xf2a65a), 50, 62));
    c.fill(sh_circle(64, 46, 26), paint_radial(col_hex(0xffd28a, 0.6f), 64, 46, col_hex(0xffd28a, 0.0f), 26));
    c.fill(sh_circle(64, 46, 8), col_hex(0xfff0c4));
    for (int i = 0; i < 9; i++) c.fill(sh_circle(8 + 10.5f * (float)i, 8 + 9 * hash_f(900 + i), 0.7f), col_hex(0xfff4dc, 0.8f));
    c.fill(sh_poly({-4, 64, 22, 40, 34, 48, 52, 22, 70, 44, 80, 38, 104, 64}), col_hex(0x4c5677));
    c.fill(sh_poly({43, 34, 52, 22, 61, 33, 56, 31, 52, 35, 48, 31}), col_hex(0xeceaf2));
    c.fill(sh_poly({-4, 66, 14, 54, 30, 62, 44, 56, 62, 64, 84, 54, 104, 66}), col_hex(0x2f3f55));
    c.fill(sh_rect(50, 82, 52, 18), paint_linear(col_hex(0x3a5670), 50, 64, col_hex(0x182c3c), 50, 100));
    for (int i = 0; i < 5; i++) c.fill(sh_rect(60 + 3 * (float)(i % 2), 70 + 5 * (float)i, 10 - 1.5f * (float)i, 0.8f), col_hex(0xffd9a0, 0.55f));
    c.fill(sh_poly({-4, 100, -4, 84, 30, 80, 60, 86, 104, 82, 104, 100}), col_hex(0x101a16));
    c.fill(sh_circle(40, 84, 22), paint_radial(col_hex(0xffa040, 0.45f), 40, 84, col_hex(0xffa040, 0.0f), 22));
    c.fill(sh_poly({18, 86, 34, 58, 50, 86}), col_hex(0xd8703a));
    c.fill(sh_poly({34, 58, 50, 86, 40, 86}), col_hex(0xa54e26));
    c.fill(sh_poly({34, 70, 29, 86, 39, 86}), col_hex(0xffc56e));
    c.fill(pic_flame(58, 87, 12), col_hex(0xff8a2a));
    c.fill(pic_flame(58.5f, 86, 6), col_hex(0xffe07a));
    // The scene above used a frame of 100 units; the badge is given in pixels, so the frame goes
    // back to 1 before its shapes are filled.
    gen_frame(0, 0, 1);
    Shape badge = sh_rect(n / 2.0f, n / 2.0f, n / 2.0f - 6, n / 2.0f - 6, n * 0.2f);
    // Erases what lies outside the badge, which the scene has overrun. The badge spans 6 to 250
    // pixels; the border below follows it 3 pixels further in and is 6 wide, so it ends at the
    // badge's edge.
    c.erase(sh_cut(sh_rect(n / 2.0f, n / 2.0f, n, n), badge));
    c.fill(sh_edge(sh_grow(badge, -3), 6), col_hex(0xf5a832, 0.9f));
    return png_write(path, c, false);
}

// Returns 1 when each image was written and 0 otherwise. Files finished before a failure stay on
// disk.
int gen_ui(const std::string& out) {
    std::string dir = out + "/assets/kit/ui";
    int ok = icons_write(dir);
    ok = ok && items_write(dir);
    ok = ok && nine_write(dir + "/panel.png", 96, 20);
    ok = ok && nine_write(dir + "/button.png", 64, 14);
    ok = ok && glow_write(dir + "/glow.png");
    ok = ok && grad_write(dir + "/grad.png");
    ok = ok && backdrop_write(out + "/assets/app/backdrop.png");
    ok = ok && app_icon_write(out + "/assets/app/icon.png");
    if (ok) printf("assetgen: %d icons, 65 item pictures and the interface images written under %s\n",
                   kIconPicCount, dir.c_str());
    else printf("assetgen: the interface images could not be written under %s\n", dir.c_str());
    return ok;
}
