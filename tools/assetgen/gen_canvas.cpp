// The vector canvas: shapes as signed distances, painted with exact-coverage anti-aliasing.
#include "tools/assetgen/gen_canvas.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/gen_common.h"

// The mapping from design units to pixels, shared by all the shape and gradient constructors. Each
// constructor converts its units when it is called and captures pixel values, so gen_frame must
// run before the shapes it should affect. Changing the frame later does not move shapes that
// already exist.
static float frame_ox = 0.0f, frame_oy = 0.0f, frame_k = 1.0f;

void gen_frame(float ox, float oy, float k) {
    frame_ox = ox;
    frame_oy = oy;
    frame_k = k;
}

// Lengths are scaled only; positions go through fx and fy, which add the origin as well. With
// frame (100, 50, 2), a radius of 10 becomes 20 pixels, while the point (10, 10) lands on (120,
// 70).
float gen_px(float units) { return units * frame_k; }
static float fx(float u) { return frame_ox + u * frame_k; }
static float fy(float v) { return frame_oy + v * frame_k; }

Col col_hex(uint32_t rgb, float a) {
    return Col{(float)((rgb >> 16) & 255) / 255.0f, (float)((rgb >> 8) & 255) / 255.0f, (float)(rgb & 255) / 255.0f,
               a};
}

// Mixes straight, not premultiplied, colours, alpha included. t is not clamped here, so the
// gradient paints clamp it before calling.
Col col_mix(Col a, Col b, float t) {
    return Col{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

static const float kDeg = 3.14159265358979f / 180.0f;

Shape sh_circle(float cx, float cy, float r) {
    float x = fx(cx), y = fy(cy), rr = gen_px(r);
    return Shape{[=](float px, float py) { return std::hypot(px - x, py - y) - rr; }, x - rr, y - rr, x + rr, y + rr};
}

// There is no simple exact distance to an ellipse, so this divides the implicit value by the
// length of its gradient. The estimate is good near the edge, where coverage is decided. With
// radii 10 and 5, the point (12, 0) gives k0 = 1.2 and k1 = 0.12, hence 1.2 * 0.2 / 0.12 = 2
// pixels.
Shape sh_ellipse(float cx, float cy, float rx, float ry, float angle) {
    float x = fx(cx), y = fy(cy), a = gen_px(rx), b = gen_px(ry);
    float c = std::cos(angle * kDeg), s = std::sin(angle * kDeg);
    // The larger radius is used on both axes, so the box holds the ellipse at any angle.
    float m = std::max(a, b);
    return Shape{[=](float px, float py) {
                     float dx = px - x, dy = py - y;
                     float u = dx * c + dy * s, v = -dx * s + dy * c;
                     float k0 = std::hypot(u / a, v / b);
                     float k1 = std::hypot(u / (a * a), v / (b * b));
                     // At the centre both k0 and k1 go to zero and the quotient would be 0 / 0.
                     // The nearest edge is the smaller radius away, and the minus sign marks the
                     // inside.
                     if (k1 < 1e-6f) return -std::min(a, b);
                     return k0 * (k0 - 1.0f) / k1;
                 },
                 x - m, y - m, x + m, y + m};
}

Shape sh_rect(float cx, float cy, float hw, float hh, float radius, float angle) {
    float x = fx(cx), y = fy(cy), w = gen_px(hw), h = gen_px(hh), r = gen_px(radius);
    float c = std::cos(angle * kDeg), s = std::sin(angle * kDeg);
    // Half the diagonal reaches the corners at every rotation, so the box needs no trigonometry.
    float m = std::hypot(w, h);
    return Shape{[=](float px, float py) {
                     float dx = px - x, dy = py - y;
                     // The point is turned into the rectangle's own axes and folded into one
                     // quadrant by fabs. It is then measured against a core shrunk by the corner
                     // radius, which the final - r grows back with round corners. For half sizes
                     // 10 and 6 with radius 2, the point (13, 0) gives u = 5, v = -4 and a
                     // distance of 5 - 2 = 3.
                     float u = std::fabs(dx * c + dy * s) - (w - r), v = std::fabs(-dx * s + dy * c) - (h - r);
                     float ou = std::max(u, 0.0f), ov = std::max(v, 0.0f);
                     // The hypot term counts only outside the core and the min term only inside
                     // it, so one of them is always zero. At the centre of that same rectangle, u
                     // = -8 and v = -4 give -4 - 2 = -6, the distance to the nearer side.
                     return std::hypot(ou, ov) + std::min(std::max(u, v), 0.0f) - r;
                 },
                 x - m, y - m, x + m, y + m};
}

static float seg_dist(float px, float py, float ax, float ay, float bx, float by) {
    float ex = bx - ax, ey = by - ay, wx = px - ax, wy = py - ay;
    float ee = ex * ex + ey * ey;
    // Projects the point onto the segment and clamps to its ends, which is what gives strokes
    // their round caps. A segment of zero length would divide by zero, so it is treated as a
    // single point.
    float t = ee > 0.0f ? std::clamp((wx * ex + wy * ey) / ee, 0.0f, 1.0f) : 0.0f;
    return std::hypot(wx - ex * t, wy - ey * t);
}

Shape sh_seg(float x0, float y0, float x1, float y1, float width) {
    float ax = fx(x0), ay = fy(y0), bx = fx(x1), by = fy(y1), hw = gen_px(width) / 2.0f;
    return Shape{[=](float px, float py) { return seg_dist(px, py, ax, ay, bx, by) - hw; }, std::min(ax, bx) - hw,
                 std::min(ay, by) - hw, std::max(ax, bx) + hw, std::max(ay, by) + hw};
}

// Maps x, y pairs through the frame and collects their bounds in box as x0, y0, x1, y1. The bounds
// start inverted so that the first point replaces them. A value left over without a partner is
// ignored, and the callers' size / 2 drops it too.
static std::vector<float> to_px(const std::vector<float>& xy, float* box) {
    std::vector<float> p(xy.size());
    box[0] = box[1] = 1e30f;
    box[2] = box[3] = -1e30f;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        p[i] = fx(xy[i]);
        p[i + 1] = fy(xy[i + 1]);
        box[0] = std::min(box[0], p[i]);
        box[1] = std::min(box[1], p[i + 1]);
        box[2] = std::max(box[2], p[i]);
        box[3] = std::max(box[3], p[i + 1]);
    }
    return p;
}

Shape sh_poly(const std::vector<float>& xy) {
    float box[4];
    std::vector<float> p = to_px(xy, box);
    size_t n = p.size() / 2;
    return Shape{[p, n](float px, float py) {
                     // Fewer than three points enclose nothing; the huge positive distance makes
                     // the coverage zero everywhere.
                     if (n < 3) return 1e9f;
                     float d = 1e30f, s = 1.0f;
                     // j trails i by one and starts at the last vertex, so the closing edge is
                     // included and the caller need not repeat the first point.
                     for (size_t i = 0, j = n - 1; i < n; j = i, i++) {
                         float vix = p[2 * i], viy = p[2 * i + 1], vjx = p[2 * j], vjy = p[2 * j + 1];
                         float ex = vjx - vix, ey = vjy - viy, wx = px - vix, wy = py - viy;
                         float ee = ex * ex + ey * ey;
                         float t = ee > 0.0f ? std::clamp((wx * ex + wy * ey) / ee, 0.0f, 1.0f) : 0.0f;
                         float bx = wx - ex * t, by = wy - ey * t;
                         // Squared distances are compared and the root is taken once at the end.
                         d = std::min(d, bx * bx + by * by);
                         // Flips the sign each time a ray from the point crosses this edge, so an
                         // odd number of crossings ends negative, that is inside. Using >= on one
                         // end and < on the other counts a vertex shared by two edges once. An
                         // edge of zero length never flips the sign, so repeated points do no
                         // harm.
                         bool c1 = py >= viy, c2 = py < vjy, c3 = ex * wy > ey * wx;
                         if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                     }
                     return s * std::sqrt(d);
                 },
                 box[0], box[1], box[2], box[3]};
}

Shape sh_line(const std::vector<float>& xy, float width) {
    float box[4];
    std::vector<float> p = to_px(xy, box);
    float hw = gen_px(width) / 2.0f;
    size_t n = p.size() / 2;
    return Shape{[p, n, hw](float px, float py) {
                     float d = 1e30f;
                     // A single point has no segment for the loop below, so it is drawn as a dot
                     // of the stroke's width.
                     if (n == 1) d = std::hypot(px - p[0], py - p[1]);
                     for (size_t i = 0; i + 1 < n; i++)
                         d = std::min(d, seg_dist(px, py, p[2 * i], p[2 * i + 1], p[2 * i + 2], p[2 * i + 3]));
                     return d - hw;
                 },
                 box[0] - hw, box[1] - hw, box[2] + hw, box[3] + hw};
}

Shape sh_arc(float cx, float cy, float r, float a0, float a1, float width) {
    std::vector<float> xy;
    // One straight piece for about every 4 degrees, but at least 8. A full circle gets 90 pieces;
    // a sweep of 20 degrees gets 8 pieces of 2.5 degrees. The points stay in design units because
    // sh_line maps them to pixels.
    int n = std::max(8, (int)(std::fabs(a1 - a0) / 4.0f));
    for (int i = 0; i <= n; i++) {
        float a = (a0 + (a1 - a0) * (float)i / (float)n) * kDeg;
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return sh_line(xy, width);
}

Shape sh_star(float cx, float cy, float r_out, float r_in, int points, float angle) {
    std::vector<float> xy;
    for (int i = 0; i < 2 * points; i++) {
        // Subtracting 90 degrees points the first tip upwards, as y grows down the screen. Outer
        // and inner vertices alternate, so 5 points make 10 vertices, 36 degrees apart.
        float a = (angle - 90.0f) * kDeg + (float)i * 3.14159265358979f / (float)points;
        float r = i % 2 ? r_in : r_out;
        xy.push_back(cx + r * std::cos(a));
        xy.push_back(cy + r * std::sin(a));
    }
    return sh_poly(xy);
}

// Appends n + 1 points, both ends included, so n must be at least 1. Curves chained into one
// outline repeat the joint, which the distance code tolerates.
void bez_quad(std::vector<float>& xy, float x0, float y0, float cx, float cy, float x1, float y1, int n) {
    for (int i = 0; i <= n; i++) {
        float t = (float)i / (float)n, u = 1.0f - t;
        xy.push_back(u * u * x0 + 2 * u * t * cx + t * t * x1);
        xy.push_back(u * u * y0 + 2 * u * t * cy + t * t * y1);
    }
}

void bez_cubic(std::vector<float>& xy, float x0, float y0, float c0x, float c0y, float c1x, float c1y, float x1,
               float y1, int n) {
    for (int i = 0; i <= n; i++) {
        float t = (float)i / (float)n, u = 1.0f - t;
        xy.push_back(u * u * u * x0 + 3 * u * u * t * c0x + 3 * u * t * t * c1x + t * t * t * x1);
        xy.push_back(u * u * u * y0 + 3 * u * u * t * c0y + 3 * u * t * t * c1y + t * t * t * y1);
    }
}

// The smaller distance wins, so a point inside either shape is inside the result. The distance
// functions are copied into the new shape, which therefore does not depend on a or b staying
// alive.
Shape sh_union(const Shape& a, const Shape& b) {
    auto da = a.d, db = b.d;
    return Shape{[da, db](float x, float y) { return std::min(da(x, y), db(x, y)); }, std::min(a.x0, b.x0),
                 std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Shape sh_cut(const Shape& a, const Shape& b) {
    auto da = a.d, db = b.d;
    // Negating b turns it inside out, and the maximum keeps what is in a and outside b. Nothing
    // can appear outside a, so its box is enough.
    return Shape{[da, db](float x, float y) { return std::max(da(x, y), -db(x, y)); }, a.x0, a.y0, a.x1, a.y1};
}

Shape sh_and(const Shape& a, const Shape& b) {
    auto da = a.d, db = b.d;
    // The result lies in the overlap of the two boxes. If they do not meet, the box comes out
    // inverted and Canvas::each returns without painting.
    return Shape{[da, db](float x, float y) { return std::max(da(x, y), db(x, y)); }, std::max(a.x0, b.x0),
                 std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Shape sh_grow(const Shape& a, float units) {
    auto da = a.d;
    // Shrinking leaves the box as it was: it is larger than needed but still holds the shape.
    float g = gen_px(units), m = std::max(g, 0.0f);
    return Shape{[da, g](float x, float y) { return da(x, y) - g; }, a.x0 - m, a.y0 - m, a.x1 + m, a.y1 + m};
}

Shape sh_edge(const Shape& a, float width) {
    auto da = a.d;
    float hw = gen_px(width) / 2.0f;
    return Shape{[da, hw](float x, float y) { return std::fabs(da(x, y)) - hw; }, a.x0 - hw, a.y0 - hw, a.x1 + hw,
                 a.y1 + hw};
}

Paint paint_solid(Col c) {
    return [c](float, float) { return c; };
}

Paint paint_linear(Col c0, float x0, float y0, Col c1, float x1, float y1) {
    float ax = fx(x0), ay = fy(y0), ex = fx(x1) - ax, ey = fy(y1) - ay;
    float ee = ex * ex + ey * ey;
    return [=](float x, float y) {
        // Projects the pixel onto the line from the first end to the second and holds the end
        // colours beyond them. If the ends coincide, the whole paint is c0.
        float t = ee > 0.0f ? std::clamp(((x - ax) * ex + (y - ay) * ey) / ee, 0.0f, 1.0f) : 0.0f;
        return col_mix(c0, c1, t);
    };
}

Paint paint_radial(Col c0, float cx, float cy, Col c1, float r) {
    float ax = fx(cx), ay = fy(cy), rr = gen_px(r);
    return [=](float x, float y) {
        float t = rr > 0.0f ? std::clamp(std::hypot(x - ax, y - ay) / rr, 0.0f, 1.0f) : 0.0f;
        return col_mix(c0, c1, t);
    };
}

Canvas::Canvas(int width, int height) : w(width), h(height), px((size_t)width * height * 4, 0.0f) {}

// The rectangle is half-open, with x1 and y1 excluded, and is clipped to the canvas. Above 65536
// pixels, rows are shared among threads and fn runs concurrently in no fixed row order, so it
// should write only to the pixel it is handed. A 256 by 256 area still runs on the calling thread.
void Canvas::each(int x0, int y0, int x1, int y1, const std::function<void(int, int, float*)>& fn) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w);
    y1 = std::min(y1, h);
    if (x0 >= x1 || y0 >= y1) return;
    auto row = [&](int r) {
        int y = y0 + r;
        for (int x = x0; x < x1; x++) fn(x, y, &px[((size_t)y * w + x) * 4]);
    };
    if ((int64_t)(x1 - x0) * (y1 - y0) > 65536) gen_parallel_rows(y1 - y0, row);
    else
        for (int r = 0; r < y1 - y0; r++) row(r);
}

void Canvas::fill(const Shape& s, const Paint& p, float opacity) {
    // The box is padded because coverage reaches half a pixel beyond the edge, and the upper
    // bounds are exclusive.
    each((int)std::floor(s.x0) - 1, (int)std::floor(s.y0) - 1, (int)std::ceil(s.x1) + 2, (int)std::ceil(s.y1) + 2,
         [&](int x, int y, float* o) {
             float cx = (float)x + 0.5f, cy = (float)y + 0.5f;
             // Distance is sampled at the pixel centre. An edge through the centre gives 0.5, one
             // half a pixel or more beyond it gives 1, and a centre 0.25 outside gives 0.25.
             float cov = std::clamp(0.5f - s.d(cx, cy), 0.0f, 1.0f);
             if (cov <= 0.0f) return;
             Col c = p(cx, cy);
             // The paint's colour is straight, so it is multiplied by a here to blend into the
             // premultiplied canvas.
             float a = std::clamp(c.a * cov * opacity, 0.0f, 1.0f);
             o[0] = c.r * a + o[0] * (1.0f - a);
             o[1] = c.g * a + o[1] * (1.0f - a);
             o[2] = c.b * a + o[2] * (1.0f - a);
             o[3] = a + o[3] * (1.0f - a);
         });
}

void Canvas::erase(const Shape& s) {
    each((int)std::floor(s.x0) - 1, (int)std::floor(s.y0) - 1, (int)std::ceil(s.x1) + 2, (int)std::ceil(s.y1) + 2,
         [&](int x, int y, float* o) {
             float cov = std::clamp(0.5f - s.d((float)x + 0.5f, (float)y + 0.5f), 0.0f, 1.0f);
             // All four channels shrink together, which keeps the colour premultiplied.
             for (int i = 0; i < 4; i++) o[i] *= 1.0f - cov;
         });
}

void Canvas::outline(int x0, int y0, int x1, int y1, float radius, Col c) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w);
    y1 = std::min(y1, h);
    if (x0 >= x1 || y0 >= y1) return;
    int rw = x1 - x0, rh = y1 - y0;
    // The alpha is copied first because the loop below raises it in place; reading the canvas
    // directly would let the rim grow from its own pixels. Only drawing inside the clipped
    // rectangle casts a rim.
    std::vector<float> alpha((size_t)rw * rh);
    for (int y = 0; y < rh; y++)
        for (int x = 0; x < rw; x++) alpha[(size_t)y * rw + x] = px[((size_t)(y + y0) * w + x + x0) * 4 + 3];
    int reach = (int)std::ceil(radius) + 1;
    for (int y = 0; y < rh; y++)
        for (int x = 0; x < rw; x++) {
            float grown = 0.0f;
            for (int dy = -reach; dy <= reach; dy++) {
                int yy = y + dy;
                if (yy < 0 || yy >= rh) continue;
                for (int dx = -reach; dx <= reach; dx++) {
                    int xx = x + dx;
                    if (xx < 0 || xx >= rw) continue;
                    // The weight falls from 1 to 0 over one pixel around the radius, for a smooth
                    // outer edge. At radius 2, a neighbour 2 pixels away counts 0.5. The cost per
                    // pixel grows with the square of reach.
                    float k = std::clamp(radius + 0.5f - std::hypot((float)dx, (float)dy), 0.0f, 1.0f);
                    grown = std::max(grown, alpha[(size_t)yy * rw + xx] * k);
                }
            }
            float* o = &px[((size_t)(y + y0) * w + x + x0) * 4];
            // Scaled by what the pixel leaves uncovered, so the rim goes beneath the drawing:
            // opaque pixels do not change and half-covered ones take half of it.
            float under = grown * c.a * (1.0f - o[3]);
            o[0] += c.r * under;
            o[1] += c.g * under;
            o[2] += c.b * under;
            o[3] += under;
        }
}

std::vector<uint8_t> Canvas::rgba8(bool white) const {
    size_t n = (size_t)w * h;
    std::vector<float> col(n * 3, 0.0f);
    std::vector<uint8_t> known(n, 0);
    for (size_t i = 0; i < n; i++) {
        float a = px[i * 4 + 3];
        // Below about half an 8-bit step the alpha rounds to zero, and dividing by it would give
        // an unreliable colour. Such texels count as unknown and may be filled from their
        // neighbours.
        if (a > 0.5f / 255.0f) {
            for (int c = 0; c < 3; c++) col[i * 3 + c] = std::clamp(px[i * 4 + c] / a, 0.0f, 1.0f);
            known[i] = 1;
        }
    }
    if (!white) {
        // Spread the colour into transparent texels, one ring a pass.
        for (int pass = 0; pass < 8; pass++) {
            // Newly filled texels are marked in next, not in known, so they cannot feed others in
            // the same pass. This keeps the spread at one texel a pass, 8 in all, whatever the
            // scan order.
            std::vector<uint8_t> next = known;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    size_t i = (size_t)y * w + x;
                    if (known[i]) continue;
                    float sum[3] = {0, 0, 0};
                    int m = 0;
                    for (int dy = -1; dy <= 1; dy++)
                        for (int dx = -1; dx <= 1; dx++) {
                            int xx = x + dx, yy = y + dy;
                            if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
                            size_t j = (size_t)yy * w + xx;
                            if (!known[j]) continue;
                            for (int c = 0; c < 3; c++) sum[c] += col[j * 3 + c];
                            m++;
                        }
                    if (!m) continue;
                    for (int c = 0; c < 3; c++) col[i * 3 + c] = sum[c] / (float)m;
                    next[i] = 1;
                }
            known.swap(next);
        }
    }
    std::vector<uint8_t> out(n * 4);
    for (size_t i = 0; i < n; i++) {
        for (int c = 0; c < 3; c++) {
            // Texels beyond the reach of the spread get mid grey, which rounds to 128.
            float v = white ? 1.0f : known[i] ? col[i * 3 + c] : 0.5f;
            out[i * 4 + c] = (uint8_t)std::lround(v * 255.0f);
        }
        out[i * 4 + 3] = (uint8_t)std::lround(std::clamp(px[i * 4 + 3], 0.0f, 1.0f) * 255.0f);
    }
    return out;
}
