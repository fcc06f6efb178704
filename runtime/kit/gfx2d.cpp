// The 2D kit's frame buffer, transform and drawing primitives, bitmap font and start-up.
#include "runtime/kit/gfx2d.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/kit/image.h"
#include "runtime/kit/tilemap.h"
#include "runtime/kit/ttf.h"
#include "runtime/kit/widget.h"
#include "platform/window.h"
#include "runtime/pack.h"
#include "runtime/rnd.h"

// Draws into one lazily allocated pixel store under file-wide camera, shake, zoom, clip and blend
// settings. Shapes and text break down into single pixels or filled rectangles, and those two
// paths move the coordinates, cut them to the clip and the frame, then write or add the colour. A
// frame normally runs clear, draw, flip, pump; the clear also advances the shake, so the shake's
// length is counted in clears. Settings persist from frame to frame until they are changed.
static int32_t fb_w = 320;
static int32_t fb_h = 240;
static std::vector<uint32_t> fb;
static bool fb_ready = false;

static int32_t cam_x = 0, cam_y = 0;
static int32_t shake_str = 0, shake_frames = 0, shake_x = 0, shake_y = 0;
// 16.16 fixed point: 65536 is 1.0, 32768 is one half.
static int32_t zoom_f = 65536;
static bool zoom_on = false;
static int32_t clip_l = 0, clip_t = 0, clip_r = 320, clip_b = 240;
static int32_t blend_mode = 0;

// 59 glyphs for the characters 32..90, 7 rows each.
static const char font_text[] =
    "00000004444404000000000000000000000HI248C300000000000000"  //   ! " # $ % & '
    "0000000000000004E>E40044O4400000<48000O00000000<<01248@0"  // ( ) * + , - . /
    ">ACEIA>4<4444>>A1248OO2421A>26:BO22O@N11A>68@NAA>O124888"  // 0 1 2 3 4 5 6 7
    ">AA>AA>>AA?12<0<<0<<00000000248@84200O0O008421248>A16404"  // 8 9 : ; < = > ?
    "0000000>AAOAAANAANAAN>A@@@A>LBAAABLO@@N@@OO@@N@@@>A@GAA?"  // @ A B C D E F G
    "AAAOAAA>44444>72222B<ABDHDBA@@@@@@OAKEEAAAAAIECAA>AAAAA>"  // H I J K L M N O
    "NAAN@@@>AAAEB=NAANDBA?@@>11NO444444AAAAAA>AAAAA:4AAAEEE:"  // P Q R S T U V W
    "AA:4:AAAA:4444O1248@O";                                    // X Y Z
static_assert(sizeof(font_text) == 414, "59 glyphs of 7 rows");

// The first call also sets the clip to the whole frame, so a clip set before the store exists is
// replaced by the first drawing call.
static void fb_ensure() {
    if (fb_ready) return;
    fb.assign((size_t)fb_w * (size_t)fb_h, 0);
    clip_l = 0;
    clip_t = 0;
    clip_r = fb_w;
    clip_b = fb_h;
    fb_ready = true;
}

uint32_t* gfx2d_pixels() {
    fb_ensure();
    return fb.data();
}

// The stores are made before the clear and the window comes last, so it opens on a frame that is
// already filled.
void gfx2d_init() {
    fb_ensure();
    gfx2d_map_init();
    gfx2d_images_init();
    ttf_init();
    gfx2d_ui_init();
    gfx2d_cls(0);
    window_open(fb_w, fb_h, 3, "Tavrin Vero");
}

int32_t gfx2d_width() { return fb_w; }
int32_t gfx2d_height() { return fb_h; }

// Offsets from the centre count as signed 16-bit pixels; the shift rounds toward minus infinity.
static int32_t zoom_axis(int32_t v, int32_t centre, int32_t factor) {
    int16_t off = (int16_t)(uint16_t)(uint32_t)(v - centre);
    // With centre 160 and factor 131072 (2.0), v = 170 gives 160 + 10 * 2 = 180.
    return centre + (int32_t)(((int64_t)off * factor) >> 16);
}

// World to frame coordinates: camera and shake are subtracted first, then the result is scaled
// about the frame centre, so the centre of the view stays put while zooming.
static void transform(int32_t* x, int32_t* y) {
    int64_t tx = (int64_t)*x - ((int64_t)cam_x + shake_x);
    int64_t ty = (int64_t)*y - ((int64_t)cam_y + shake_y);
    *x = (int32_t)tx;
    *y = (int32_t)ty;
    if (zoom_on) {
        *x = zoom_axis(*x, fb_w / 2, zoom_f);
        *y = zoom_axis(*y, fb_h / 2, zoom_f);
    }
}

// Channels are summed apart so that a carry cannot spill into the neighbour: 200 + 100 in one
// channel stops at 255.
static inline uint32_t add_sat(uint32_t a, uint32_t b) {
    uint32_t r = ((a >> 16) & 255) + ((b >> 16) & 255);
    uint32_t g = ((a >> 8) & 255) + ((b >> 8) & 255);
    uint32_t bl = (a & 255) + (b & 255);
    if (r > 255) r = 255;
    if (g > 255) g = 255;
    if (bl > 255) bl = 255;
    return (r << 16) | (g << 8) | bl;
}

// No bounds check here: the caller must have made the store and tested x and y against the frame.
static inline void put(int32_t x, int32_t y, uint32_t colour) {
    uint32_t& p = fb[(size_t)y * (size_t)fb_w + (size_t)x];
    p = blend_mode == 1 ? add_sat(p, colour) : colour;
}

void gfx2d_cls(uint32_t colour) {
    fb_ensure();
    gfx2d_shake_tick();
    std::fill(fb.begin(), fb.end(), colour);
}

void gfx2d_pset(int32_t x, int32_t y, uint32_t colour) {
    fb_ensure();
    transform(&x, &y);
    if (x < 0 || y < 0 || x >= fb_w || y >= fb_h) return;
    // The clip may reach beyond the frame, so passing this test alone would not keep the index in
    // range; the frame test above is needed too.
    if (x < clip_l || x >= clip_r || y < clip_t || y >= clip_b) return;
    put(x, y, colour);
}

uint32_t gfx2d_pget(int32_t x, int32_t y) {
    fb_ensure();
    if (x < 0 || y < 0 || x >= fb_w || y >= fb_h) return 0;
    return fb[(size_t)y * (size_t)fb_w + (size_t)x];
}

// Sizes never shrink to nothing: a width of 1 at factor 32768 computes to 0 and becomes 1, so thin
// lines survive zooming out.
static int32_t zoom_size(int32_t s) {
    int64_t v = ((int64_t)s * zoom_f) >> 16;
    if (v < 2) v = 1;
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    return (int32_t)v;
}

void gfx2d_rectfill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    fb_ensure();
    transform(&x, &y);
    if (zoom_on) {
        w = zoom_size(w);
        h = zoom_size(h);
    }
    // The edges are 64-bit so that x + w cannot wrap. Right and bottom are exclusive, and a
    // rectangle wholly outside the clip or frame ends with x0 >= x1 or y0 >= y1 and draws nothing.
    int64_t y0 = y, y1 = (int64_t)y + h, x0 = x, x1 = (int64_t)x + w;
    if (y0 < clip_t) y0 = clip_t;
    if (y0 < 0) y0 = 0;
    if (y1 > clip_b) y1 = clip_b;
    if (y1 > fb_h) y1 = fb_h;
    if (x0 < clip_l) x0 = clip_l;
    if (x0 < 0) x0 = 0;
    if (x1 > clip_r) x1 = clip_r;
    if (x1 > fb_w) x1 = fb_w;
    if (x0 >= x1 || y0 >= y1) return;
    for (int64_t row = y0; row < y1; ++row) {
        uint32_t* p = fb.data() + (size_t)row * (size_t)fb_w;
        if (blend_mode == 1) {
            for (int64_t col = x0; col < x1; ++col) p[col] = add_sat(p[col], colour);
        } else {
            for (int64_t col = x0; col < x1; ++col) p[col] = colour;
        }
    }
}

void gfx2d_rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    gfx2d_rectfill(x, y, w, 1, colour);
    gfx2d_rectfill(x, y + h - 1, w, 1, colour);
    gfx2d_rectfill(x, y, 1, h, colour);
    gfx2d_rectfill(x + w - 1, y, 1, h, colour);
}

// Bresenham's line with both end points drawn. For (0,0) to (2,1), err starts at 2 - 1 = 1; the
// first step moves both axes to (1,1), the second only x to (2,1). Equal end points give one
// pixel.
void gfx2d_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    int64_t dx = x1 > x0 ? (int64_t)x1 - x0 : (int64_t)x0 - x1;
    int64_t dy = y1 > y0 ? (int64_t)y1 - y0 : (int64_t)y0 - y1;
    int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t err = dx - dy;
    int32_t x = x0, y = y0;
    gfx2d_pset(x, y, colour);
    while (x != x1 || y != y1) {
        // Taken once before both tests: the second test must not see the err that the first has
        // just changed.
        int64_t e2 = 2 * err;
        if (e2 >= -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
        gfx2d_pset(x, y, colour);
    }
}

// Midpoint circle: one eighth is walked from (r, 0) until x < y and mirrored eight ways. The sign
// of d tells whether x must step in. With r = 2, d goes -1, 2, 5 and the points are (2,0) and
// (2,1) with their mirrors.
void gfx2d_circle(int32_t cx, int32_t cy, int32_t r, uint32_t colour) {
    if (r < 0) return;
    int32_t x = r, y = 0;
    int64_t d = 1 - (int64_t)r;
    while (x >= y) {
        gfx2d_pset(cx + x, cy + y, colour);
        gfx2d_pset(cx + y, cy + x, colour);
        gfx2d_pset(cx - y, cy + x, colour);
        gfx2d_pset(cx - x, cy + y, colour);
        gfx2d_pset(cx - x, cy - y, colour);
        gfx2d_pset(cx - y, cy - x, colour);
        gfx2d_pset(cx + y, cy - x, colour);
        gfx2d_pset(cx + x, cy - y, colour);
        if (d < 0) {
            d += 2 * (int64_t)y + 3;
        } else {
            d += 2 * ((int64_t)y - x) + 5;
            x -= 1;
        }
        y += 1;
    }
}


// One rectangle of height 1 for each row. With r = 2 the middle row has h = 2 and is 5 wide, while
// the top row has h = 0 and is 1 wide.
void gfx2d_circlefill(int32_t cx, int32_t cy, int32_t r, uint32_t colour) {
    if (r < 0) return;
    int64_t rr = (int64_t)r * r;
    for (int64_t i = -(int64_t)r; i <= r; ++i) {
        int64_t h = (int64_t)isqrt(rr - i * i);
        gfx2d_rectfill((int32_t)(cx - h), (int32_t)(cy + i), (int32_t)(2 * h + 1), 1, colour);
    }
}

void gfx2d_plot4(int32_t cx, int32_t cy, int32_t dx, int32_t dy, uint32_t colour) {
    gfx2d_pset(cx + dx, cy + dy, colour);
    gfx2d_pset(cx - dx, cy + dy, colour);
    gfx2d_pset(cx + dx, cy - dy, colour);
    gfx2d_pset(cx - dx, cy - dy, colour);
}

// Midpoint ellipse in two passes, one quarter mirrored by gfx2d_plot4. The variables px = 2 * b *
// x and py = 2 * a * y follow the point, and their comparison tells where the outline turns from
// flat to steep.
void gfx2d_ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t colour) {
    if (rx <= 0 || ry <= 0) return;
    int64_t a = (int64_t)rx * rx, b = (int64_t)ry * ry;
    int64_t x = 0, y = ry;
    gfx2d_plot4(cx, cy, (int32_t)x, (int32_t)y, colour);
    int64_t px = 0, py = 2 * a * ry;
    int64_t d = b - a * ry + a / 4;
    // Flat part: x moves at each step and y only when d is not negative.
    while (px < py) {
        x += 1;
        px += 2 * b;
        if (d < 0) {
            d += b + px;
        } else {
            y -= 1;
            py -= 2 * a;
            d += b + px - py;
        }
        gfx2d_plot4(cx, cy, (int32_t)x, (int32_t)y, colour);
    }
    if (y <= 0) return;
    // The steep part steps along y instead, so d is worked out afresh for the midpoint between x
    // and x + 1 on the next row.
    d = ((y - 1) * (y - 1) - b) * a + ((2 * x + 1) * (2 * x + 1) * b) / 4;
    do {
        bool step = d <= 0;
        if (step) x += 1;
        gfx2d_plot4(cx, cy, (int32_t)x, (int32_t)(y - 1), colour);
        y -= 1;
        py -= 2 * a;
        if (step) {
            px += 2 * b;
            d += a - py + px;
        } else {
            d += a - py;
        }
    } while (y > 0);
}

void gfx2d_tri(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
    gfx2d_line(x0, y0, x1, y1, colour);
    gfx2d_line(x1, y1, x2, y2, colour);
    gfx2d_line(x2, y2, x0, y0, colour);
}

// Tests each point of the bounding box against the three edges. All values of one sign, zero
// included, mean inside, so either corner order works and the edges belong to the shape. For
// (0,0), (4,0), (0,4) the point (1,1) gives 4, 8 and 4: inside.
void gfx2d_trifill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
    int32_t minx = std::min(x0, std::min(x1, x2)), maxx = std::max(x0, std::max(x1, x2));
    int32_t miny = std::min(y0, std::min(y1, y2)), maxy = std::max(y0, std::max(y1, y2));
    // Edge values at the box's top-left corner, stepped along columns (d/dpx) and rows (d/dpy).
    int64_t e1r = (int64_t)(x0 - (int64_t)minx) * (y1 - (int64_t)y0) + (int64_t)(miny - (int64_t)y0) * (x1 - (int64_t)x0);
    int64_t e2r = (int64_t)(x1 - (int64_t)minx) * (y2 - (int64_t)y1) + (int64_t)(miny - (int64_t)y1) * (x2 - (int64_t)x1);
    int64_t e3r = (int64_t)(y0 - (int64_t)y2) * (x2 - (int64_t)minx) + (int64_t)(miny - (int64_t)y2) * (x0 - (int64_t)x2);
    // Moving one column changes an edge value by minus its height and moving one row by its width,
    // so the loops need only additions.
    int64_t c1 = -((int64_t)y1 - y0), c2 = -((int64_t)y2 - y1), c3 = -((int64_t)y0 - y2);
    int64_t r1 = (int64_t)x1 - x0, r2 = (int64_t)x2 - x1, r3 = (int64_t)x0 - x2;
    for (int64_t py = miny; py <= maxy; ++py) {
        int64_t e1 = e1r, e2 = e2r, e3 = e3r;
        for (int64_t px = minx; px <= maxx; ++px) {
            if ((e1 >= 0 && e2 >= 0 && e3 >= 0) || (e1 <= 0 && e2 <= 0 && e3 <= 0))
                gfx2d_pset((int32_t)px, (int32_t)py, colour);
            e1 += c1;
            e2 += c2;
            e3 += c3;
        }
        e1r += r1;
        e2r += r2;
        e3r += r3;
    }
}

// The background is drawn even when max is not positive; value is held to 0..max. With w = 100,
// value 30 of 40 fills 75 pixels.
void gfx2d_bar(int32_t x, int32_t y, int32_t w, int32_t h, int32_t value, int32_t max, uint32_t fg, uint32_t bg) {
    gfx2d_rectfill(x, y, w, h, bg);
    if (max <= 0) return;
    int32_t v = value > max ? max : value;
    if (v < 0) v = 0;
    int64_t filled = ((int64_t)w * v) / max;
    if (filled > 0) gfx2d_rectfill(x, y, (int32_t)filled, h, fg);
}

uint32_t gfx2d_color_add(uint32_t a, uint32_t b) { return add_sat(a, b); }

void gfx2d_camera(int32_t x, int32_t y) {
    cam_x = x;
    cam_y = y;
}

void gfx2d_camera_follow(int32_t x, int32_t y, int32_t rate) {
    // The remaining distance to the frame centre, as signed 16-bit pixels. With the camera at 0
    // and x = 200 it is 200 - 160 = 40, and a rate of 32768 moves the camera by 20.
    int16_t ox = (int16_t)(uint16_t)(uint32_t)((int64_t)x - cam_x - fb_w / 2);
    int16_t oy = (int16_t)(uint16_t)(uint32_t)((int64_t)y - cam_y - fb_h / 2);
    cam_x += (int32_t)(((int64_t)ox * rate) >> 16);
    cam_y += (int32_t)(((int64_t)oy * rate) >> 16);
}

int32_t gfx2d_zoom(int32_t factor) {
    zoom_f = factor;
    // At exactly 1.0 the scaling is skipped altogether, along with its 16-bit limit on offsets.
    zoom_on = factor != 65536;
    return zoom_on ? 1 : 0;
}

void gfx2d_shake(int32_t strength, int32_t frames) {
    // A weaker shake cannot cut a stronger one short; one of equal strength restarts the frame
    // count.
    if (strength < shake_str) return;
    shake_str = strength;
    shake_frames = frames;
}

void gfx2d_shake_roll(int32_t s) {
    if (s <= 0) {
        shake_x = 0;
        shake_y = 0;
        return;
    }
    // For s = 3 the span is 7, so a non-negative random number maps to -3..3. Random numbers are
    // drawn only for a positive strength.
    int64_t span = 2 * (int64_t)s + 1;
    int64_t r1 = rnd_next(), r2 = rnd_next();
    shake_x = (int32_t)(r1 % span - s);
    shake_y = (int32_t)(r2 % span - s);
}

// A shake of 2 frames rolls on two ticks; the third clears the offset and the strength, after
// which a weaker shake is accepted again.
void gfx2d_shake_tick() {
    if (shake_frames > 0) {
        shake_frames -= 1;
        gfx2d_shake_roll(shake_str);
    } else if (shake_str > 0) {
        shake_str = 0;
        shake_x = 0;
        shake_y = 0;
    }
}

// The rectangle is in frame coordinates: camera, shake and zoom do not move it. The far edges are
// summed in 64 bits and capped so that a huge size cannot wrap.
void gfx2d_clip(int32_t x, int32_t y, int32_t w, int32_t h) {
    clip_l = x;
    clip_t = y;
    clip_r = (int32_t)std::min<int64_t>((int64_t)x + w, 0x7FFFFFFF);
    clip_b = (int32_t)std::min<int64_t>((int64_t)y + h, 0x7FFFFFFF);
}

void gfx2d_clip_reset() {
    clip_l = 0;
    clip_t = 0;
    clip_r = fb_w;
    clip_b = fb_h;
}

void gfx2d_blend(int32_t mode) { blend_mode = mode; }

void gfx2d_char(int32_t x, int32_t y, int32_t code, uint32_t colour, int32_t s) {
    if (code >= 'a' && code <= 'z') code -= 32;
    if (code < 32 || code > 90) return;
    const char* g = font_text + (code - 32) * 7;
    for (int32_t r = 0; r < 7; ++r) {
        int32_t mask = g[r] - '0';
        for (int32_t c = 0; c < 5; ++c)
            if (mask & (16 >> c)) gfx2d_rectfill(x + c * s, y + r * s, s, s, colour);
    }
}

void gfx2d_print(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t s) {
    if (!text) return;
    // The byte is widened as unsigned so that values from 128 up do not turn negative. A character
    // without a glyph, a line break included, still takes up its cell.
    for (int32_t i = 0; text[i]; ++i)
        gfx2d_char((int32_t)(x + (int64_t)i * 6 * s), y, (unsigned char)text[i], colour, s);
}

void gfx2d_print_int(int32_t x, int32_t y, int32_t n, uint32_t colour, int32_t s) {
    char digits[16];
    int32_t len = 0;
    // Negating as unsigned also handles the lowest 32-bit value, whose magnitude does not fit a
    // signed int.
    uint32_t mag = n < 0 ? 0u - (uint32_t)n : (uint32_t)n;
    do {
        digits[len++] = (char)('0' + mag % 10);
        mag /= 10;
    } while (mag);
    char text[16];
    int32_t k = 0;
    if (n < 0) text[k++] = '-';
    while (len) text[k++] = digits[--len];
    text[k] = 0;
    gfx2d_print(x, y, text, colour, s);
}

// The width is for scale 1, with the blank column after the last character included; multiply by
// the scale used for printing.
int32_t gfx2d_print_width(const char* text) { return text ? (int32_t)(6 * strlen(text)) : 0; }

const char* gfx2d_font_table() { return font_text; }

void gfx2d_flip() { window_present_pixels(gfx2d_pixels(), fb_w, fb_h); }
int32_t gfx2d_pump() { return win_pump(); }
int32_t gfx2d_running() { return window_is_open(); }
void gfx2d_quit() { window_close(); }

void gfx2d_save_ppm(const char* path) {
    fb_ensure();
    // Binary mode matters: on Windows, text mode would expand pixel bytes of value 10.
    FILE* f = pack_fopen(path, "wb");
    if (!f) return;
    fprintf(f, "P6\n%d %d\n255\n", fb_w, fb_h);
    std::vector<uint8_t> row((size_t)fb_w * 3);
    for (int32_t y = 0; y < fb_h; ++y) {
        const uint32_t* p = fb.data() + (size_t)y * (size_t)fb_w;
        for (int32_t x = 0; x < fb_w; ++x) {
            row[(size_t)x * 3] = (uint8_t)(p[x] >> 16);
            row[(size_t)x * 3 + 1] = (uint8_t)(p[x] >> 8);
            row[(size_t)x * 3 + 2] = (uint8_t)p[x];
        }
        fwrite(row.data(), 1, row.size(), f);
    }
    fclose(f);
}

// The caller must provide the room and add the final zero; the returned position lets calls be
// chained.
int32_t gfx2d_buf_put_str(char* buf, int32_t pos, const char* text) {
    if (!text) return pos;
    for (int32_t i = 0; text[i]; ++i) buf[pos++] = text[i];
    return pos;
}

int32_t gfx2d_buf_put_int(char* buf, int32_t pos, int32_t n) {
    if (n < 0) return pos;
    char digits[12];
    int32_t len = 0;
    // Digits come out lowest first and are copied back reversed. Testing after the first digit
    // makes 0 write one character; a negative n writes nothing.
    do {
        digits[len++] = (char)('0' + n % 10);
        n /= 10;
    } while (n);
    while (len) buf[pos++] = digits[--len];
    return pos;
}
