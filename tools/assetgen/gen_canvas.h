// Anti-aliased vector shapes on a float RGBA canvas, for the interface pictures. A shape is a signed
// distance in pixels (negative inside) over a bounding box; coverage is 0.5 - distance, clamped.
// Shape constructors take design units mapped to pixels by the current frame (gen_frame).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct Col {
    float r, g, b, a;
};
// 0xRRGGBB with an alpha.
Col col_hex(uint32_t rgb, float a = 1.0f);
Col col_mix(Col a, Col b, float t);

struct Shape {
    std::function<float(float, float)> d;  // pixel coordinates
    float x0, y0, x1, y1;                  // bounding box in pixels
};

// Design units (u, v) map to pixels (ox + u k, oy + v k).
void gen_frame(float ox, float oy, float k);
float gen_px(float units);

Shape sh_circle(float cx, float cy, float r);
// angle in degrees, clockwise on screen.
Shape sh_ellipse(float cx, float cy, float rx, float ry, float angle = 0.0f);
Shape sh_rect(float cx, float cy, float hw, float hh, float radius = 0.0f, float angle = 0.0f);
// A stroke of the given width with round ends.
Shape sh_seg(float x0, float y0, float x1, float y1, float width);
// Closed polygon from x, y pairs (even-odd).
Shape sh_poly(const std::vector<float>& xy);
// Open polyline stroke with round joins.
Shape sh_line(const std::vector<float>& xy, float width);
// Circular arc stroke from a0 to a1 degrees (0 = right, clockwise on screen).
Shape sh_arc(float cx, float cy, float r, float a0, float a1, float width);
Shape sh_star(float cx, float cy, float r_out, float r_in, int points, float angle = 0.0f);
// Points of a quadratic or cubic Bezier curve, appended to xy (design units).
void bez_quad(std::vector<float>& xy, float x0, float y0, float cx, float cy, float x1, float y1, int n = 16);
void bez_cubic(std::vector<float>& xy, float x0, float y0, float c0x, float c0y, float c1x, float c1y, float x1,
               float y1, int n = 20);

Shape sh_union(const Shape& a, const Shape& b);
Shape sh_cut(const Shape& a, const Shape& b);
Shape sh_and(const Shape& a, const Shape& b);
// Grown outwards by units (negative shrinks).
Shape sh_grow(const Shape& a, float units);
// The band of the given width centred on the shape's edge.
Shape sh_edge(const Shape& a, float width);

typedef std::function<Col(float, float)> Paint;  // pixel coordinates
Paint paint_solid(Col c);
// Linear ramp from c0 at (x0, y0) to c1 at (x1, y1), design units.
Paint paint_linear(Col c0, float x0, float y0, Col c1, float x1, float y1);
Paint paint_radial(Col c0, float cx, float cy, Col c1, float r);

struct Canvas {
    int w, h;
    std::vector<float> px;  // premultiplied RGBA, rows from the top

    Canvas(int width, int height);
    // Source-over of the shape's coverage; opacity scales the whole paint.
    void fill(const Shape& s, const Paint& p, float opacity = 1.0f);
    void fill(const Shape& s, Col c) { fill(s, paint_solid(c)); }
    // Takes the shape's coverage out of the alpha.
    void erase(const Shape& s);
    // A per-pixel pass over a rectangle: fn(x, y, rgba) with premultiplied values.
    void each(int x0, int y0, int x1, int y1, const std::function<void(int, int, float*)>& fn);
    // A dark rim under everything drawn in the rectangle, radius pixels wide.
    void outline(int x0, int y0, int x1, int y1, float radius, Col c);
    // 8-bit straight RGBA. white: every colour channel 255 (shapes on alpha); else the colour of
    // transparent texels is spread from their neighbours so that filtering shows no dark fringe.
    std::vector<uint8_t> rgba8(bool white) const;
};
