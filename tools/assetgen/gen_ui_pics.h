// The interface pictures in a 100 x 100 design square (y down): each function draws one concept,
// as a white pictogram for the icon atlas or in colour for the item sheet.
#pragma once
#include "tools/assetgen/gen_canvas.h"

struct Pic {
    Canvas& c;
    bool icon;  // white shapes on alpha; details cut out instead of painted

    // A body in its colour, lit from the top left; white in an icon.
    void base(const Shape& s, Col k);
    // The same without the lighting.
    void flat(const Shape& s, Col k);
    // A detail line or mark: painted in colour, cut out of an icon.
    void cut(const Shape& s, Col k);
    // A true hole in both.
    void hole(const Shape& s) { c.erase(s); }
    // Colour only: shading, highlights and small marks an icon leaves out.
    void tint(const Shape& s, Col k);
    void tint(const Shape& s, const Paint& p);
    // Clears a margin round a shape about to be drawn over others.
    void gap(const Shape& s, float units) { c.erase(sh_grow(s, units)); }
};

typedef void (*PicFn)(Pic&);

// The icon atlas: names in cell order, and the drawing of each.
struct IconPic {
    const char* name;
    PicFn draw;
};
extern const IconPic kIconPics[];
extern const int kIconPicCount;

// The item sheet: one picture per item kind 0..64.
extern const PicFn kItemPics[65];

// The flame shape of the fire, torch and campfire pictures, centred on (cx, base) and h tall.
Shape pic_flame(float cx, float base, float h);
