// The pictures of the icon atlas and the item sheet.
#include "tools/assetgen/gen_ui_pics.h"

#include <cmath>
#include <vector>

// Draws the small pictures of the icon atlas and the item sheet, one function for each, in a space
// of 100 x 100 units with y pointing down. A picture function gets a Pic and calls its methods in
// painting order, so later shapes cover earlier ones. The Pic's icon flag chooses between a white
// silhouette with details cut out and a shaded colour picture, which lets one function serve both
// sheets. Helpers such as flame, bowl and fish_shape hold the parts that several pictures share.
// The two tables kIconPics and kItemPics list the functions, and a function's place in its table
// decides its cell.
typedef std::vector<float> V;

// The fill for icon mode, where the colour handed to base or flat is ignored.
static const Col kWhite = {1, 1, 1, 1};

// The white that is mixed in takes c's own alpha, so a translucent colour keeps its opacity;
// darker does the same with black.
static Col lighter(Col c, float t) { return col_mix(c, Col{1, 1, 1, c.a}, t); }
static Col darker(Col c, float t) { return col_mix(c, Col{0, 0, 0, c.a}, t); }

// The gradient runs between fixed points of the picture, not of the shape, so the parts of one
// item look lit from the same upper left side. A small part therefore shows just a piece of the
// range from 22% lighter to 22% darker.
void Pic::base(const Shape& s, Col k) {
    if (icon) c.fill(s, kWhite);
    else c.fill(s, paint_linear(lighter(k, 0.22f), 30, 8, darker(k, 0.22f), 70, 96));
}

// Like base but without the shading, for signs, light and steam that should keep one even colour.
void Pic::flat(const Shape& s, Col k) { c.fill(s, icon ? kWhite : k); }

// Makes a detail visible in both modes: an icon loses the area, leaving it transparent, while an
// item gets it painted in k. What it cuts into must be drawn before it.
void Pic::cut(const Shape& s, Col k) {
    if (icon) c.erase(s);
    else c.fill(s, k);
}

// Colour that means nothing in a white silhouette, so icon mode skips it. A detail that an icon
// needs as well has to go through cut or flat.
void Pic::tint(const Shape& s, Col k) {
    if (!icon) c.fill(s, k);
}

void Pic::tint(const Shape& s, const Paint& p) {
    if (!icon) c.fill(s, p);
}

// ---- Colours of the item pictures ----

static const Col kBark = col_hex(0x6e4424), kWoodEnd = col_hex(0xdcae72), kRing = col_hex(0xa8743e);
static const Col kHandle = col_hex(0x9a6a3a), kSteel = col_hex(0xa9b2ba), kSteelDark = col_hex(0x5d666e);
static const Col kFlameOut = col_hex(0xf07a1e), kFlameIn = col_hex(0xffd34a);
static const Col kTroutBack = col_hex(0x6f7d4a), kTroutBelly = col_hex(0xeadfc4), kTroutStripe = col_hex(0xd9788a);
static const Col kCooked = col_hex(0xb9743a), kPlate = col_hex(0xe9e4d8), kBowl = col_hex(0x9c5b34);
// kGlass here and kSteam below carry an alpha under 1, so whatever was painted before them shows
// through.
static const Col kGlass = col_hex(0xcfe6ee, 0.85f), kWater = col_hex(0x4aa3df), kLeaf = col_hex(0x4f9a3a);
static const Col kBerry = col_hex(0x3d4496), kStone = col_hex(0x8d8f8a), kDark = col_hex(0x2a2622);
static const Col kRope = col_hex(0xc9a46a), kCloth = col_hex(0xc5553d), kSteam = col_hex(0xffffff, 0.75f);

// ---- Shared shapes ----

Shape pic_flame(float cx, float base, float h) {
    // The outline is laid out for a height of 84 and scaled by s. The circle of radius 26 rests on
    // the base; the two curves rise from its left side to the tip at (cx - 2s, base - h) and come
    // down to its right side, and the polygon closes between them.
    float s = h / 84.0f;
    V xy;
    bez_cubic(xy, cx - 24 * s, base - 22 * s, cx - 28 * s, base - 46 * s, cx - 4 * s, base - 54 * s, cx - 2 * s,
              base - 84 * s);
    bez_cubic(xy, cx - 2 * s, base - 84 * s, cx + 22 * s, base - 62 * s, cx + 34 * s, base - 44 * s, cx + 24 * s,
              base - 22 * s);
    return sh_union(sh_circle(cx, base - 26 * s, 26 * s), sh_poly(xy));
}

// Works in both modes: as an icon the inner flame becomes an opening, as an item it is painted
// yellow.
static void flame(Pic& p, float cx, float base, float h) {
    float s = h / 84.0f;
    p.base(pic_flame(cx, base, h), kFlameOut);
    // The core is 46% as high, a little right and a little above the base. For h = 86 on base 94
    // it starts near y = 89 and is about 40 high, so it stays inside the outer flame.
    Shape inner = pic_flame(cx + 3 * s, base - 5 * s, h * 0.46f);
    p.cut(inner, kFlameIn);
}

// A wavy steam line rising from (x, y0) to y1.
static Shape steam(float x, float y0, float y1, float w = 4.5f) {
    V xy;
    // Seventeen points trace one full sine wave, 4 units to either side: at i = 4 the line is at x
    // + 4 and a quarter of the way to y1. Rising steam needs y1 smaller than y0, as y points down.
    for (int i = 0; i <= 16; i++) {
        float t = (float)i / 16.0f;
        xy.push_back(x + 4.0f * std::sin(t * 6.2832f));
        xy.push_back(y0 + (y1 - y0) * t);
    }
    return sh_line(xy, w);
}

// A bowl whose rim lies at y, with its contents' colour showing at the rim.
static void bowl(Pic& p, float y, Col body, Col food) {
    // The rectangle spans y to y + 60, so it keeps the lower half of the ellipse and gives the
    // body a flat top at the rim. The bowl ends at y + 34.
    Shape b = sh_and(sh_ellipse(50, y, 42, 34), sh_rect(50, y + 30, 50, 30));
    p.base(b, body);
    // Comes after the body because it reaches above the rim as well: an icon gets an opening
    // there, an item the food's surface. The lighter ellipse below belongs to the item alone.
    p.cut(sh_ellipse(50, y, 40, 8), food);
    if (!p.icon) p.tint(sh_ellipse(50, y - 1, 36, 5), lighter(food, 0.18f));
    p.cut(sh_seg(22, y + 14, 78, y + 14, 2.5f), darker(body, 0.25f));
}

// A fish facing left, body centred on (cx, cy), length scale k.
static void fish_shape(Pic& p, float cx, float cy, float k, Col back, Col belly, bool stripe) {
    // The fish reaches from cx - 38k at the mouth to cx + 44k at the tail, so it is not centred on
    // cx. With cx = 46 and k = 1 that is 8 to 90, which fits the picture.
    Shape body = sh_ellipse(cx - 6 * k, cy, 32 * k, 16 * k);
    Shape tail = sh_poly({cx + 20 * k, cy, cx + 44 * k, cy - 20 * k, cx + 38 * k, cy, cx + 44 * k, cy + 20 * k});
    Shape fin = sh_poly({cx - 8 * k, cy - 14 * k, cx + 6 * k, cy - 24 * k, cx + 10 * k, cy - 12 * k});
    if (p.icon) {
        // An icon needs just one joined silhouette. The item paints tail and fin first, so that
        // the body's gradient covers the places where they join it.
        p.flat(sh_union(sh_union(body, tail), fin), kWhite);
    } else {
        p.c.fill(sh_union(tail, fin), darker(back, 0.1f));
        p.c.fill(body, paint_linear(back, cx, cy - 16 * k, belly, cx, cy + 12 * k));
        if (stripe) p.tint(sh_ellipse(cx - 4 * k, cy + 2 * k, 26 * k, 3.5f * k), col_hex(0xd9788a, 0.8f));
        // Six spots at steps of 8k along the back, each second one 3k lower so that they do not
        // form a straight row.
        for (int i = 0; i < 6; i++)
            p.tint(sh_circle(cx - 18 * k + (float)i * 8 * k, cy - 7 * k + (float)(i % 2) * 3 * k, 1.6f * k),
                   darker(back, 0.45f));
    }
    // Eye and gill use cut, so they remain readable in the white icon; the stripe and the spots do
    // not appear there.
    p.cut(sh_circle(cx - 28 * k, cy - 4 * k, 3.2f * k), kDark);
    p.cut(sh_arc(cx - 22 * k, cy, 12 * k, -55, 55, 3 * k), darker(back, 0.35f));
}

static void mushroom_cap(Pic& p, Col cap, Col stem) {
    V xy = {10, 30};
    // Builds the cap's wavy upper edge from x = 10 to 90. The second sine arches it by up to 6 in
    // the middle, while the first adds uneven bumps of up to 3.5.
    for (int i = 1; i <= 16; i++) {
        xy.push_back(10 + 80 * (float)i / 16.0f);
        xy.push_back(30 + 3.5f * std::sin((float)i * 1.2f) - 6 * std::sin((float)i / 16.0f * 3.14159f));
    }
    // Continues the outline from the right end of the cap down to the stem and back up to (42,
    // 62); the polygon closes itself to the first point at (10, 30).
    xy.insert(xy.end(), {90, 30, 58, 62, 56, 92, 44, 92, 42, 62});
    p.base(sh_poly(xy), cap);
    // The gills start 12 apart under the cap and end 2 apart at the stem, so they fan inwards: the
    // first runs from x = 26 to 46, the last from 74 to 54.
    for (int i = 0; i < 5; i++)
        p.cut(sh_seg(26 + 12 * (float)i, 36, 46 + 2 * (float)i, 60, 2), darker(cap, 0.3f));
    // The stem is already part of the outline filled above. Here it just gets its own colour,
    // which an icon has no use for.
    if (!p.icon) p.tint(sh_poly({44, 62, 56, 62, 56, 92, 44, 92}), stem);
}

// ---- Interface icons ----

static void pic_tent(Pic& p) {
    p.base(sh_poly({6, 86, 50, 16, 94, 86}), col_hex(0xd8823a));
    // The opening goes to y = 87, one unit below the tent's bottom edge at 86, so no thin strip is
    // left standing under it.
    p.hole(sh_poly({50, 46, 35, 87, 65, 87}));
    p.base(sh_seg(50, 18, 41, 7, 5), kHandle);
    p.base(sh_seg(50, 18, 59, 7, 5), kHandle);
}

static void pic_boots(Pic& p) {
    // The outline is one run of points: each bez_quad call starts where the one before ended, and
    // the plain points between them are the straight edges. The order must be kept, or the polygon
    // would cross itself.
    V xy = {30, 12, 60, 12, 60, 46};
    bez_quad(xy, 60, 46, 64, 56, 80, 60);
    bez_quad(xy, 80, 60, 94, 64, 94, 76);
    xy.insert(xy.end(), {94, 88, 18, 88, 18, 70});
    bez_quad(xy, 18, 70, 22, 62, 30, 56);
    p.base(sh_poly(xy), col_hex(0x8a5a32));
    p.cut(sh_seg(16, 78, 96, 78, 4), kDark);
    for (int i = 0; i < 3; i++) p.cut(sh_seg(48, 22 + 10 * i, 62, 24 + 10 * i, 3.5f), kDark);
}

static void pic_heart(Pic& p) {
    // The circles reach x = 52 and x = 48, so they overlap in the middle, and the triangle fills
    // the notch beneath them down to the point at y = 88.
    Shape h = sh_union(sh_union(sh_circle(31, 37, 21), sh_circle(69, 37, 21)), sh_poly({12, 44, 88, 44, 50, 88}));
    p.base(h, col_hex(0xd8434f));
}

static void pic_marker(Pic& p) {
    // The triangle's upper corners are where lines from the tip touch the circle. The tip is 56
    // below the centre, twice the radius of 28, so the touching points lie 14 lower than the
    // centre and 24.2 to each side; the outline then has no kink.
    p.base(sh_union(sh_circle(50, 38, 28), sh_poly({25.8f, 52, 74.2f, 52, 50, 94})), col_hex(0xd8434f));
    p.hole(sh_circle(50, 38, 11));
}

static void pic_menu(Pic& p) {
    // A corner radius equal to the half height of 6.5 gives the bars round ends.
    for (int i = 0; i < 3; i++) p.flat(sh_rect(50, 26 + 24 * i, 38, 6.5f, 6.5f), kWhite);
}

static void pic_cross(Pic& p) {
    p.flat(sh_union(sh_seg(20, 20, 80, 80, 14), sh_seg(80, 20, 20, 80, 14)), kWhite);
}

static void pic_quest(Pic& p) {
    p.flat(sh_rect(50, 50, 28, 32, 3), kWhite);
    p.gap(sh_rect(50, 17, 36, 7, 7), 3);
    p.flat(sh_rect(50, 17, 36, 7, 7), kWhite);
    p.gap(sh_rect(50, 83, 36, 7, 7), 3);
    p.flat(sh_rect(50, 83, 36, 7, 7), kWhite);
    // The last line of writing ends at 56 instead of 66, like the short end of a paragraph.
    for (int i = 0; i < 3; i++) p.hole(sh_seg(34, 38 + 12 * i, i == 2 ? 56 : 66, 38 + 12 * i, 5));
}

static void pic_coin(Pic& p) {
    p.base(sh_circle(50, 50, 40), col_hex(0xe3b23c));
    p.cut(sh_edge(sh_circle(50, 50, 31), 4.5f), col_hex(0xb07f1c));
    V s;
    // Three curves joined end to start at (40, 40) and (60, 59) form the S. The upright stroke is
    // cut separately, so it can run past the letter at both ends.
    bez_cubic(s, 61, 35, 56, 29, 40, 29, 40, 40, 10);
    bez_cubic(s, 40, 40, 40, 50, 60, 48, 60, 59, 10);
    bez_cubic(s, 60, 59, 60, 71, 44, 71, 38, 64, 10);
    p.cut(sh_line(s, 7), col_hex(0x9a6a12));
    p.cut(sh_seg(50, 22, 50, 78, 5.5f), col_hex(0x9a6a12));
}

static void pic_star(Pic& p) { p.base(sh_star(50, 54, 45, 19, 5), col_hex(0xf2c94c)); }

static void pic_arrow(Pic& p) { p.flat(sh_poly({50, 6, 84, 90, 50, 70, 16, 90}), kWhite); }

static void pic_check(Pic& p) { p.flat(sh_line({16, 52, 40, 76, 86, 28}, 14), kWhite); }

static void pic_info(Pic& p) {
    p.flat(sh_circle(50, 50, 43), kWhite);
    p.hole(sh_circle(50, 28, 7));
    p.hole(sh_rect(50, 62, 6.5f, 18, 2));
}

static void pic_town(Pic& p) {
    Shape a = sh_union(sh_poly({6, 54, 34, 22, 62, 54}), sh_rect(34, 70, 21, 18));
    Shape b = sh_union(sh_poly({48, 62, 72, 38, 96, 62}), sh_rect(72, 77, 17, 13));
    p.base(a, col_hex(0xc98b4e));
    // As an icon both houses are the same white. The gap for the front house is called after the
    // rear one is filled and before the front one is.
    p.gap(b, 4);
    p.base(b, col_hex(0xb5643c));
    p.hole(sh_rect(30, 78, 6, 10));
    p.hole(sh_rect(72, 74, 5, 5));
}

static void pic_eye(Pic& p) {
    // Two circles of radius 64, centred 50 above and below the middle, overlap in a lens from y =
    // 36 to 64 and from about x = 10 to 90.
    p.flat(sh_and(sh_circle(50, 100, 64), sh_circle(50, 0, 64)), kWhite);
    // The hole's radius of 22 is more than the lens's half height of 14, so it parts the lens into
    // two corners, and the iris of 15 drawn next stands free between them.
    p.hole(sh_circle(50, 50, 22));
    p.flat(sh_circle(50, 50, 15), kWhite);
    p.hole(sh_circle(56, 44, 4.5f));
}

static void pic_radio(Pic& p) {
    // The aerial is drawn before the case, whose top at y = 27 covers the aerial's lower end at
    // 30.
    p.base(sh_seg(36, 30, 36, 6, 7), kDark);
    p.base(sh_rect(50, 60, 23, 33, 6), col_hex(0x3f6f4a));
    for (int i = 0; i < 3; i++) p.cut(sh_seg(39, 44 + 8 * i, 61, 44 + 8 * i, 4), col_hex(0x223a27));
    p.cut(sh_rect(50, 80, 9, 4, 2), col_hex(0xe3b23c));
}

static void pic_photo(Pic& p) {
    p.flat(sh_rect(50, 50, 44, 36, 6), kWhite);
    // Leaves a frame 9 units wide. The hills below end at x = 15 and 85 and y = 77, exactly on the
    // inner edge of that frame.
    p.hole(sh_rect(50, 50, 35, 27, 3));
    p.flat(sh_poly({15, 77, 38, 46, 52, 62, 63, 51, 85, 77}), kWhite);
    p.flat(sh_circle(68, 33, 7), kWhite);
}

static void pic_wood(Pic& p) {
    // The two lower logs come first and the upper one last, so that it lies on top. The first log
    // has nothing beneath it and needs no gap.
    const float logs[3][2] = {{31, 66}, {69, 66}, {50, 33}};
    for (int i = 0; i < 3; i++) {
        float x = logs[i][0], y = logs[i][1];
        if (i) p.gap(sh_circle(x, y, 19), 3);
        p.base(sh_circle(x, y, 19), kBark);
        p.cut(sh_circle(x, y, 14), kWoodEnd);
        // The cut above has cleared the whole cut face of the icon, so a smaller white disc is put
        // back for the ring to be cut from. An item already has the wood's colour there.
        if (p.icon) p.flat(sh_circle(x, y, 10), kWhite);
        p.cut(sh_edge(sh_circle(x, y, 7), 2.5f), kRing);
        if (!p.icon) p.tint(sh_circle(x, y, 2), kRing);
    }
}

static void pic_fish(Pic& p) { fish_shape(p, 46, 50, 1.0f, kTroutBack, kTroutBelly, true); }

static void pic_legend(Pic& p) {
    p.base(sh_poly({12, 76, 12, 32, 31, 52, 50, 22, 69, 52, 88, 32, 88, 76}), col_hex(0xe3b23c));
    p.base(sh_rect(50, 84, 38, 6, 2), col_hex(0xc9952a));
    // The middle ball sits 10 units higher than the outer two, as the crown's middle point does.
    for (float x : {12.0f, 50.0f, 88.0f}) p.base(sh_circle(x, x == 50 ? 17 : 27, 6), col_hex(0xe3b23c));
    p.cut(sh_circle(50, 62, 6), col_hex(0xc0392b));
    p.cut(sh_circle(28, 66, 4), col_hex(0x2e86c1));
    p.cut(sh_circle(72, 66, 4), col_hex(0x2e86c1));
}

static void pic_flower(Pic& p) {
    p.base(sh_seg(50, 66, 50, 96, 6), kLeaf);
    p.base(sh_ellipse(64, 84, 12, 5.5f, -30), kLeaf);
    for (int i = 0; i < 5; i++) {
        // Starts at -90 degrees, which is straight up as y points down, and goes round in steps of
        // 72. The stem and leaf were drawn before, so the petals cover the top of the stem.
        float a = (-90.0f + 72.0f * (float)i) * 3.14159265f / 180.0f;
        p.base(sh_circle(50 + 20 * std::cos(a), 40 + 20 * std::sin(a), 14), col_hex(0xe86fa0));
    }
    // The hole is larger than the centre drawn next, 11 against 7.5, so a ring remains between the
    // centre and the petals.
    p.hole(sh_circle(50, 40, 11));
    p.base(sh_circle(50, 40, 7.5f), col_hex(0xf5c542));
}

static void pic_sun(Pic& p) {
    p.base(sh_circle(50, 50, 20), col_hex(0xf5b82e));
    for (int i = 0; i < 8; i++) {
        // Eight rays, pi / 4 apart, run from 31 to 44 units from the middle. The disc ends at 20,
        // which keeps them apart from it even with their width.
        float a = (float)i * 0.785398f;
        p.base(sh_seg(50 + 31 * std::cos(a), 50 + 31 * std::sin(a), 50 + 44 * std::cos(a), 50 + 44 * std::sin(a), 8),
               col_hex(0xf5b82e));
    }
}

static void pic_leaf(Pic& p) {
    // The overlap of the two circles is a lens lying on the diagonal. Half the distance between
    // the centres is 35.4, so its tips are about 48 from the middle, near (16, 84) and (84, 16),
    // and it is about 24 wide to each side.
    Shape leaf = sh_and(sh_circle(75, 75, 59.7f), sh_circle(25, 25, 59.7f));
    p.base(sh_seg(8, 92, 24, 76, 5), kLeaf);
    p.base(leaf, kLeaf);
    p.cut(sh_seg(20, 80, 74, 26, 4), darker(kLeaf, 0.35f));
    for (int i = 0; i < 3; i++) {
        // Each pair of side veins starts at (t, 94 - t), close to the midrib, and goes 13 to the
        // right and 13 up. For t = 34, 47 and 60 the pairs climb the leaf in even steps.
        float t = 34 + 13 * (float)i;
        p.cut(sh_seg(t, 100 - t - 6, t + 13, 100 - t - 6, 3), darker(kLeaf, 0.35f));
        p.cut(sh_seg(t, 100 - t - 6, t, 100 - t - 19, 3), darker(kLeaf, 0.35f));
    }
}

static void pic_snow(Pic& p) {
    // Three strokes through the middle, 60 degrees apart, make the six arms. sgn picks the end of
    // a stroke and side the barb to its left or right.
    for (int i = 0; i < 3; i++) {
        float a = (90.0f + 60.0f * (float)i) * 3.14159265f / 180.0f;
        float dx = std::cos(a), dy = std::sin(a);
        p.flat(sh_seg(50 - 42 * dx, 50 - 42 * dy, 50 + 42 * dx, 50 + 42 * dy, 7), kWhite);
        for (int sgn = -1; sgn <= 1; sgn += 2) {
            float bx = 50 + sgn * 26 * dx, by = 50 + sgn * 26 * dy;
            for (int side = -1; side <= 1; side += 2) {
                // At the opposite end the arm's direction is turned by pi, so both barbs lean
                // outwards there too, 0.8 radians or about 46 degrees from the arm.
                float b = a + (sgn > 0 ? 0.0f : 3.14159265f) + side * 0.8f;
                p.flat(sh_seg(bx, by, bx + 13 * std::cos(b), by + 13 * std::sin(b), 6), kWhite);
            }
        }
    }
}

// s scales the height measured from y = 0 and the width about x = 50, and dy then shifts the
// result. The pill gives the flat underside at 76 * s + dy: 76 for the plain cloud, 62.2 for the
// rain cloud, which leaves room for the drops from 76 on.
static Shape cloud_shape(float dy, float s) {
    Shape c = sh_rect(50, 64 * s + dy, 36 * s, 12 * s, 12 * s);
    c = sh_union(c, sh_circle(50 - 18 * s, 58 * s + dy, 16 * s));
    c = sh_union(c, sh_circle(50 + 2 * s, 44 * s + dy, 23 * s));
    return sh_union(c, sh_circle(50 + 20 * s, 56 * s + dy, 16 * s));
}

static void pic_cloud(Pic& p) { p.base(cloud_shape(0, 1.0f), col_hex(0xdde3ea)); }

static void pic_rain(Pic& p) {
    p.base(cloud_shape(-10, 0.95f), col_hex(0xb8c2cc));
    for (int i = 0; i < 3; i++) p.base(sh_seg(34 + 16 * i, 76, 28 + 16 * i, 92, 6), kWater);
}

static void pic_wind(Pic& p) {
    // Each line is a straight piece with a curve added at its end for the curl. The first two
    // points must stay in front, since the curve carries on from (60, 34).
    V a = {8, 34, 60, 34};
    bez_cubic(a, 60, 34, 74, 34, 76, 16, 63, 15);
    V b = {8, 52, 78, 52};
    bez_cubic(b, 78, 52, 93, 52, 95, 34, 82, 32);
    V c = {8, 70, 54, 70};
    bez_cubic(c, 54, 70, 68, 70, 70, 88, 57, 89);
    for (const V* l : {&a, &b, &c}) p.flat(sh_line(*l, 7), kWhite);
}

static void pic_moon(Pic& p) { p.base(sh_cut(sh_circle(48, 52, 38), sh_circle(66, 38, 31)), col_hex(0xf2e6b8)); }

static void pic_paw(Pic& p) {
    Col k = col_hex(0x7a5a3c);
    p.base(sh_ellipse(50, 68, 21, 17), k);
    p.base(sh_ellipse(24, 44, 8.5f, 11, -22), k);
    p.base(sh_ellipse(41, 28, 8.5f, 11.5f, -8), k);
    p.base(sh_ellipse(59, 28, 8.5f, 11.5f, 8), k);
    p.base(sh_ellipse(76, 44, 8.5f, 11, 22), k);
}

static void pic_fire(Pic& p) { flame(p, 50, 94, 86); }

static void pic_sign(Pic& p) {
    p.base(sh_rect(50, 62, 5, 34), kHandle);
    Shape b1 = sh_poly({16, 16, 74, 16, 88, 27, 74, 38, 16, 38});
    Shape b2 = sh_poly({84, 44, 26, 44, 12, 55, 26, 66, 84, 66});
    // The post is drawn first and the boards go over it, one pointing right and one left. Each
    // board's gap is called just before its fill.
    p.gap(b1, 3.5f);
    p.base(b1, col_hex(0xc28a4e));
    p.gap(b2, 3.5f);
    p.base(b2, col_hex(0xc28a4e));
}

static void pic_upgrade(Pic& p) {
    p.flat(sh_line({18, 54, 50, 24, 82, 54}, 12), kWhite);
    p.flat(sh_line({18, 82, 50, 52, 82, 82}, 12), kWhite);
}

static void pic_boat(Pic& p) {
    // The hull is a single outline: the deck, a curve down to the keel, the flat bottom and a
    // curve back to (4, 48). The oar is filled before the hull, so its lower end disappears behind
    // the side.
    V hull = {4, 48, 96, 48};
    bez_quad(hull, 96, 48, 86, 76, 70, 76);
    hull.insert(hull.end(), {30, 76});
    bez_quad(hull, 30, 76, 14, 76, 4, 48);
    p.base(sh_seg(24, 24, 46, 56, 5), kHandle);
    p.base(sh_ellipse(21, 20, 5, 9, -35), kHandle);
    p.base(sh_poly(hull), col_hex(0x9b5a2e));
    p.cut(sh_seg(10, 56, 90, 56, 3), darker(col_hex(0x9b5a2e), 0.4f));
    V wave;
    for (int i = 0; i <= 24; i++) {
        // Twenty-five points across 84 units. The sine's argument ends at 25.2, so the water line
        // shows about four waves of 3 units up and down.
        wave.push_back(8 + 84 * (float)i / 24.0f);
        wave.push_back(88 + 3 * std::sin((float)i * 1.05f));
    }
    p.base(sh_line(wave, 5), kWater);
}

static void pic_horse(Pic& p) {
    Shape h = sh_poly({56, 6, 62, 20, 74, 27, 85, 44, 91, 66, 93, 94, 50, 94, 48, 78, 40, 66, 26, 73, 14, 71,
                       7, 63, 9, 52, 22, 38, 36, 26, 47, 20, 51, 9});
    p.base(h, col_hex(0x8a5a34));
    p.cut(sh_circle(40, 38, 3.8f), kDark);
    p.cut(sh_circle(13, 60, 2.6f), kDark);
    // The mane runs a few units inside the back of the neck, so a narrow white edge stays outside
    // it in the icon.
    p.cut(sh_line({60, 21, 74, 30, 83, 46, 88, 66}, 3), col_hex(0x3a2414));
}

static void pic_pack(Pic& p) {
    // With y pointing down, 180 to 360 degrees is the upper half of the circle. The pack is filled
    // afterwards and starts at y = 22, just under the handle's ends.
    p.base(sh_arc(50, 18, 9, 180, 360, 5), kDark);
    p.base(sh_rect(50, 58, 29, 36, 11), col_hex(0x4f7a52));
    p.cut(sh_seg(23, 40, 77, 40, 3.5f), col_hex(0x2e4a31));
    p.cut(sh_edge(sh_rect(50, 72, 16, 10, 4), 3.5f), col_hex(0x2e4a31));
    p.cut(sh_rect(50, 46, 4, 5, 1.5f), col_hex(0xe3b23c));
}

static void pic_book(Pic& p) {
    p.base(sh_poly({6, 22, 47, 29, 47, 88, 6, 80}), col_hex(0xe9dfc7));
    p.base(sh_poly({53, 29, 94, 22, 94, 80, 53, 88}), col_hex(0xe9dfc7));
    for (int i = 0; i < 4; i++) {
        float y = 40 + 10 * (float)i;
        // The lines of text drop by 4 units towards the spine, as the page edges do, and the right
        // page mirrors the left.
        p.cut(sh_seg(14, y - 1, 40, y + 3, 3), col_hex(0x8c8270));
        p.cut(sh_seg(60, y + 3, 86, y - 1, 3), col_hex(0x8c8270));
    }
}

static void pic_lock(Pic& p) {
    p.base(sh_line({30, 50, 30, 38}, 9), kSteel);
    p.base(sh_line({70, 50, 70, 38}, 9), kSteel);
    // The half ring of radius 20 ends at x = 30 and 70, exactly on top of the two legs. The body
    // starts at y = 41 and covers the legs' lower ends.
    p.base(sh_arc(50, 38, 20, 180, 360, 9), kSteel);
    p.base(sh_rect(50, 66, 31, 25, 6), col_hex(0xe3b23c));
    p.cut(sh_circle(50, 61, 6), kDark);
    p.cut(sh_rect(50, 71, 2.8f, 8, 1), kDark);
}

static void pic_clock(Pic& p) {
    p.base(sh_circle(50, 50, 43), col_hex(0xe9e4d8));
    // In an icon this clears the face and leaves a ring from 35 to 43. In an item it repaints the
    // face in its own flat colour, and the tint below lays the brown rim over that same ring.
    p.cut(sh_circle(50, 50, 35), col_hex(0xe9e4d8));
    if (!p.icon) p.tint(sh_edge(sh_circle(50, 50, 39), 8), col_hex(0x8a5a32));
    for (int i = 0; i < 4; i++) {
        float a = (float)i * 1.5708f;
        // The face is transparent in an icon, so marks and hands must be filled in white there;
        // cutting them out would show nothing.
        p.flat(sh_circle(50 + 28 * std::cos(a), 50 + 28 * std::sin(a), 3.2f), p.icon ? kWhite : kDark);
    }
    p.flat(sh_seg(50, 50, 50, 26, 6), p.icon ? kWhite : kDark);
    p.flat(sh_seg(50, 50, 67, 60, 6), p.icon ? kWhite : kDark);
}

static void pic_sneak(Pic& p) {
    p.flat(sh_ellipse(34, 62, 11, 17, -12), kWhite);
    p.flat(sh_ellipse(30, 88, 8.5f, 8), kWhite);
    p.flat(sh_ellipse(66, 22, 11, 17, 12), kWhite);
    p.flat(sh_ellipse(70, 48, 8.5f, 8), kWhite);
}

static void pic_torch(Pic& p) {
    p.base(sh_seg(50, 95, 50, 50, 10), kHandle);
    p.base(sh_rect(50, 50, 10, 7, 2), col_hex(0xcdb58a));
    if (!p.icon) p.tint(sh_seg(41, 48, 59, 52, 2.5f), col_hex(0x8a7350));
    // Called with the flame's outline once handle and wrapping are in place, and before flame
    // fills it.
    p.gap(pic_flame(50, 42, 40), 3);
    flame(p, 50, 42, 40);
}

static void pic_jacket(Pic& p) {
    Col red = col_hex(0xc0392b);
    p.base(sh_poly({27, 18, 8, 32, 6, 80, 20, 80, 25, 42}), red);
    p.base(sh_poly({73, 18, 92, 32, 94, 80, 80, 80, 75, 42}), red);
    // The sleeves are filled first, and the body then covers their inner edges. The gap is called
    // between the two, for otherwise sleeves and body would be one white area in the icon.
    p.gap(sh_rect(50, 56, 24, 38, 5), 2);
    p.base(sh_rect(50, 56, 24, 38, 5), red);
    p.hole(sh_poly({40, 16, 50, 32, 60, 16}));
    p.cut(sh_seg(50, 32, 50, 94, 3), col_hex(0x7a1f16));
    for (int i = 0; i < 3; i++) p.cut(sh_seg(27, 46 + 15 * i, 73, 46 + 15 * i, 2.5f), col_hex(0x8e2a1f));
}

static void pic_warm(Pic& p) {
    p.base(sh_union(sh_circle(50, 76, 16), sh_rect(50, 40, 9.5f, 36, 9.5f)), col_hex(0xe9e4d8));
    // Opens the tube in the icon. For an item the cut has the glass's own colour, and the tint
    // below adds the red column from y = 36 down into the bulb.
    p.cut(sh_rect(50, 44, 3.5f, 24, 3.5f), col_hex(0xe9e4d8));
    if (!p.icon) p.tint(sh_union(sh_circle(50, 76, 10), sh_rect(50, 56, 3.5f, 20, 3.5f)), col_hex(0xd8434f));
    for (int i = 0; i < 3; i++) p.flat(sh_seg(68, 24 + 12 * i, 78, 24 + 12 * i, 5), p.icon ? kWhite : kDark);
}

static void pic_energy(Pic& p) {
    p.base(sh_poly({58, 4, 20, 56, 46, 56, 36, 96, 80, 40, 54, 40, 66, 4}), col_hex(0xf5c542));
}

static void pic_food(Pic& p) {
    for (int i = 0; i < 3; i++) p.flat(sh_seg(23 + 8 * i, 8, 23 + 8 * i, 32, 5), kWhite);
    p.flat(sh_rect(31, 36, 10, 6, 5), kWhite);
    p.flat(sh_seg(31, 40, 31, 92, 8), kWhite);
    // The blade's outline goes along the curved edge and then to (62, 56); closing the polygon
    // back to (62, 8) gives the straight back of the knife.
    V blade = {62, 8};
    bez_quad(blade, 62, 8, 78, 14, 76, 56);
    blade.insert(blade.end(), {62, 56});
    p.flat(sh_poly(blade), kWhite);
    p.flat(sh_seg(69, 56, 69, 92, 9), kWhite);
}

static void pic_compass(Pic& p) {
    p.base(sh_edge(sh_circle(50, 50, 40), 8), kSteel);
    p.flat(sh_poly({50, 16, 61, 50, 39, 50}), p.icon ? kWhite : col_hex(0xd8434f));
    Shape south = sh_poly({39, 50, 61, 50, 50, 84});
    p.flat(south, p.icon ? kWhite : col_hex(0xe9e4d8));
    // Both halves of the needle are white in an icon. The south half therefore gets a hole 3.5
    // units smaller than itself, which leaves a rim and tells it from the north half.
    if (p.icon) p.hole(sh_grow(south, -3.5f));
    p.cut(sh_circle(50, 50, 3.5f), kDark);
}

static void pic_map(Pic& p) {
    p.base(sh_poly({6, 22, 36, 12, 64, 22, 94, 12, 94, 78, 64, 88, 36, 78, 6, 88}), col_hex(0xe9dfc7));
    p.cut(sh_seg(36, 12, 36, 78, 3), col_hex(0xb9ad92));
    p.cut(sh_seg(64, 22, 64, 88, 3), col_hex(0xb9ad92));
    V route;
    bez_cubic(route, 16, 72, 30, 40, 52, 70, 74, 36, 12);
    // An entry is one coordinate, so a step of 4 moves two points on. Points 0 and 1 make a dash,
    // 1 to 2 is left out, 2 and 3 make the next. The i + 3 test ensures that both ends exist.
    for (size_t i = 0; i + 3 < route.size(); i += 4)
        p.cut(sh_seg(route[i], route[i + 1], route[i + 2], route[i + 3], 4), col_hex(0xd8434f));
    p.cut(sh_circle(76, 34, 5), col_hex(0xd8434f));
}

static void pic_axe(Pic& p) {
    p.base(sh_seg(26, 95, 50, 14, 9), kHandle);
    V head = {38, 10, 58, 8};
    bez_quad(head, 58, 8, 72, 6, 84, 0);
    bez_quad(head, 84, 0, 100, 24, 86, 48);
    bez_quad(head, 86, 48, 72, 36, 58, 34);
    head.insert(head.end(), {38, 32});
    // The handle runs up behind the head and ends at y = 14. The head's gap and fill come after
    // it, so the head lies on top, with the rivet cut into it.
    p.gap(sh_poly(head), 2.5f);
    p.base(sh_poly(head), kSteel);
    p.cut(sh_circle(47, 21, 3.5f), kSteelDark);
    // The bright line along the cutting edge is a matter of colour, so the icon does without it.
    if (!p.icon) {
        V edge;
        bez_quad(edge, 85, 3, 97, 24, 86, 45);
        p.tint(sh_line(edge, 4), col_hex(0xe6ecf0));
    }
}

static void pic_trap(Pic& p) {
    p.base(sh_arc(50, 62, 34, 180, 360, 8), kSteel);
    for (int i = 0; i < 9; i++) {
        // Nine teeth from 190 to 350 degrees, which lie on the upper half because y points down.
        // Each stands on the ring's inner edge at radius 30, is 9 wide along the tangent and
        // points to radius 20; for i = 4 that is from (50, 32) to (50, 42).
        float a = (190.0f + 20.0f * (float)i) * 3.14159265f / 180.0f;
        float ca = std::cos(a), sa = std::sin(a);
        float bx = 50 + 30 * ca, by = 62 + 30 * sa, tx = -sa * 4.5f, ty = ca * 4.5f;
        p.base(sh_poly({bx - tx, by - ty, bx + tx, by + ty, 50 + 20 * ca, 62 + 20 * sa}), kSteel);
    }
    p.base(sh_rect(50, 68, 44, 5, 4), kSteelDark);
    p.base(sh_ellipse(50, 82, 16, 7), kSteelDark);
    p.cut(sh_ellipse(50, 82, 8, 3), kDark);
    p.base(sh_line({80, 73, 88, 84, 96, 90}, 4), kSteelDark);
}

static void pic_rope(Pic& p) {
    V xy;
    for (int i = 0; i <= 200; i++) {
        float t = (float)i / 200.0f;
        // Three turns during which the radius grows from 6 to 37. The spiral ends at (85, 48), and
        // the two points added after the loop lead the loose end down from there.
        float a = t * 3.0f * 6.2832f, r = 6 + 31 * t;
        xy.push_back(48 + r * std::cos(a));
        xy.push_back(48 + r * std::sin(a));
    }
    xy.insert(xy.end(), {86, 60, 92, 92});
    p.base(sh_line(xy, 8), kRope);
    if (!p.icon) {
        // A step of 14 entries is seven points. It has to be even, so that xy[i] is still an x and
        // xy[i + 1] its y.
        for (size_t i = 0; i + 1 < xy.size(); i += 14)
            p.tint(sh_circle(xy[i], xy[i + 1], 1.4f), darker(kRope, 0.35f));
    }
}

static void pic_bottle(Pic& p) {
    p.base(sh_rect(50, 20, 9, 8, 2), col_hex(0x3f6f4a));
    p.base(sh_rect(50, 11, 11, 5, 2), kDark);
    p.gap(sh_rect(50, 58, 23, 34, 10), 2);
    p.base(sh_rect(50, 58, 23, 34, 10), col_hex(0x4a8fb8));
    p.cut(sh_seg(27, 48, 73, 48, 3), col_hex(0x2d6a8e));
    p.cut(sh_seg(27, 72, 73, 72, 3), col_hex(0x2d6a8e));
}

static void pic_box(Pic& p) {
    Col green = col_hex(0x3f6a4a);
    p.base(sh_rect(50, 30, 40, 9, 4), green);
    p.base(sh_rect(50, 64, 40, 24, 4), green);
    // The seam lies where lid and case meet at about y = 40. It is cut before the latch, so that
    // an item shows the latch on top.
    p.cut(sh_seg(8, 40, 92, 40, 3.5f), kDark);
    p.cut(sh_rect(50, 47, 6, 8, 2), col_hex(0xe3b23c));
    p.cut(sh_seg(26, 22, 26, 88, 3), darker(green, 0.4f));
    p.cut(sh_seg(74, 22, 74, 88, 3), darker(green, 0.4f));
}

static void pic_berry(Pic& p) {
    p.base(sh_ellipse(60, 15, 14, 6, -25), kLeaf);
    const float b[3][3] = {{50, 38, 16}, {33, 64, 17}, {67, 63, 17}};
    for (int i = 0; i < 3; i++) {
        // Each berry after the first overlaps what is already there, so its gap is called before
        // its fill.
        if (i) p.gap(sh_circle(b[i][0], b[i][1], b[i][2]), 2.5f);
        p.base(sh_circle(b[i][0], b[i][1], b[i][2]), kBerry);
        p.cut(sh_circle(b[i][0] - 5, b[i][1] - 5, 3.5f), lighter(kBerry, 0.5f));
    }
}

static void pic_race(Pic& p) {
    p.base(sh_seg(16, 8, 16, 95, 6), kDark);
    V flag = {16, 12};
    // The upper edge runs from left to right and the lower one back from right to left, so the
    // polygon closes along the pole at x = 16.
    bez_cubic(flag, 16, 12, 38, 2, 62, 22, 88, 12, 12);
    flag.push_back(88);
    flag.push_back(56);
    bez_cubic(flag, 88, 56, 62, 66, 38, 46, 16, 56, 12);
    Shape f = sh_poly(flag);
    p.base(f, kWhite);
    // The squares are 17 x 15 units, starting at x = 16 and y = 12.5, and those with an odd r + c
    // are cut. Clipping them to the flag keeps them within its waving edges.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            if ((r + c) % 2) p.cut(sh_and(f, sh_rect(24.5f + 17 * c, 20 + 15 * r, 8.5f, 7.5f)), kDark);
}

static void pic_cache(Pic& p) {
    // The cross and the dotted trail are separate marks, so they use flat: shading would make the
    // small dots differ from one another.
    p.flat(sh_union(sh_seg(62, 48, 90, 76, 9), sh_seg(90, 48, 62, 76, 9)), p.icon ? kWhite : col_hex(0xd8434f));
    V path;
    bez_cubic(path, 8, 90, 20, 60, 40, 86, 52, 56, 10);
    for (size_t i = 0; i + 1 < path.size(); i += 2) p.flat(sh_circle(path[i], path[i + 1], 3.6f), kWhite);
}

static void pic_tarp(Pic& p) {
    p.base(sh_seg(22, 30, 22, 94, 5), kHandle);
    p.base(sh_seg(78, 30, 78, 94, 5), kHandle);
    Shape sheet = sh_poly({14, 30, 86, 30, 98, 70, 2, 70});
    // The poles are already drawn. The gap and the fill of the sheet put it in front of them, with
    // their upper ends hidden.
    p.gap(sheet, 2.5f);
    p.base(sheet, col_hex(0x3d7fb0));
    p.base(sh_seg(4, 72, 0, 94, 3), kDark);
    p.base(sh_seg(96, 72, 100, 94, 3), kDark);
    for (float x : {20.0f, 50.0f, 80.0f}) p.cut(sh_circle(x, 36, 2.8f), kDark);
}

static void pic_waterfull(Pic& p) {
    // Built like the map marker, but turned upside down. The tip is 54 above the centre, twice the
    // radius of 27, so the sides touch the circle 13.5 higher than the centre, at y = 48.5.
    p.base(sh_union(sh_circle(50, 62, 27), sh_poly({26.6f, 48.5f, 73.4f, 48.5f, 50, 8})), kWater);
    p.cut(sh_arc(50, 62, 17, 150, 215, 5), lighter(kWater, 0.6f));
}

static void pic_bedroll(Pic& p) {
    Col b = col_hex(0x2f6b8a);
    p.base(sh_rect(42, 54, 34, 24, 8), b);
    p.gap(sh_ellipse(78, 54, 12, 24), 1.5f);
    // The rolled end overlaps the right end of the roll, which stops at x = 76, and is lighter, so
    // an item shows it as a separate face. The open arc cut into it suggests the winding.
    p.base(sh_ellipse(78, 54, 12, 24), lighter(b, 0.15f));
    p.cut(sh_arc(78, 54, 8, -90, 200, 3), darker(b, 0.4f));
    p.cut(sh_seg(28, 30, 28, 78, 4), col_hex(0x6e4424));
    p.cut(sh_seg(56, 30, 56, 78, 4), col_hex(0x6e4424));
}

static void pic_chair(Pic& p) {
    p.base(sh_seg(26, 58, 76, 94, 6), kSteelDark);
    p.base(sh_seg(74, 58, 24, 94, 6), kSteelDark);
    Shape back = sh_poly({22, 12, 60, 12, 56, 46, 26, 46});
    Shape seat = sh_poly({18, 50, 82, 50, 78, 60, 22, 60});
    // The gap is called once the crossed legs are drawn and before back and seat are filled.
    p.gap(seat, 2.5f);
    p.base(back, col_hex(0x3d7a5a));
    p.base(seat, col_hex(0x3d7a5a));
    p.base(sh_seg(58, 40, 84, 44, 5), kSteelDark);
}

static void pic_crate(Pic& p) {
    Col w = col_hex(0xb98a52), line = darker(col_hex(0xb98a52), 0.4f);
    p.base(sh_rect(50, 52, 40, 38, 3), w);
    Shape inner = sh_rect(50, 52, 30, 28, 1);
    p.cut(sh_edge(inner, 3), line);
    // The board lines run from x = 10 to 90 and are clipped to the inner panel, so they end at the
    // frame. The brace is clipped in the same way and comes last, to lie over the boards.
    for (int i = 1; i < 4; i++) p.cut(sh_and(inner, sh_seg(10, 24 + 14 * i, 90, 24 + 14 * i, 2.5f)), line);
    Shape brace = sh_and(inner, sh_seg(16, 20, 84, 84, 10));
    p.gap(brace, 2.5f);
    p.base(brace, lighter(w, 0.1f));
}

static void pic_flashlight(Pic& p) {
    p.base(sh_rect(30, 50, 22, 9, 3), kDark);
    p.base(sh_poly({52, 40, 66, 33, 66, 67, 52, 60}), kSteel);
    p.cut(sh_rect(30, 43, 6, 2, 1), col_hex(0xd8434f));
    Col beam = col_hex(0xffe680);
    p.flat(sh_seg(76, 30, 90, 22, 5), p.icon ? kWhite : beam);
    p.flat(sh_seg(78, 50, 95, 50, 5), p.icon ? kWhite : beam);
    p.flat(sh_seg(76, 70, 90, 78, 5), p.icon ? kWhite : beam);
}

static void pic_pot(Pic& p) {
    p.base(sh_seg(8, 50, 20, 50, 6), kSteelDark);
    p.base(sh_seg(80, 50, 92, 50, 6), kSteelDark);
    p.base(sh_rect(50, 62, 32, 24, 8), kSteelDark);
    p.gap(sh_ellipse(50, 36, 36, 7), 2.5f);
    p.base(sh_ellipse(50, 36, 36, 7), kSteel);
    p.base(sh_circle(50, 25, 6), kDark);
}

static void pic_rod(Pic& p) {
    p.base(sh_seg(10, 94, 80, 10, 5), kHandle);
    p.base(sh_seg(10, 94, 22, 80, 8), kDark);
    // The reel goes over the thick grip. The line hangs from the rod's tip at (80, 10) and ends at
    // the hook, an arc of 0 to 180 degrees, which is the lower half.
    p.base(sh_circle(30, 72, 8.5f), kSteel);
    p.cut(sh_circle(30, 72, 3.5f), kDark);
    p.flat(sh_seg(80, 10, 82, 62, 2.4f), p.icon ? kWhite : col_hex(0xe9e4d8));
    p.flat(sh_arc(78, 64, 5, 0, 180, 3), p.icon ? kWhite : kSteel);
}

static void pic_bird(Pic& p) {
    Col b = col_hex(0x3a6fb0);
    Shape body = sh_union(sh_ellipse(46, 54, 28, 17, -12), sh_circle(70, 36, 13));
    body = sh_union(body, sh_poly({24, 58, 4, 74, 12, 80, 30, 66}));
    // The beak is drawn before the body, so the head covers its root; the head's circle reaches x
    // = 83 and the beak starts at 80.
    p.base(sh_poly({80, 30, 95, 37, 80, 42}), col_hex(0xe3a53c));
    p.base(body, b);
    p.cut(sh_circle(72, 33, 3), kDark);
    p.cut(sh_arc(42, 46, 16, 20, 150, 3.5f), darker(b, 0.35f));
    p.base(sh_seg(44, 70, 40, 92, 3.5f), kDark);
    p.base(sh_seg(54, 70, 56, 92, 3.5f), kDark);
    if (!p.icon) p.tint(sh_ellipse(54, 62, 14, 7, -12), col_hex(0xe8884a));
}

// ---- Items that are also icons ----

static void pic_camera(Pic& p) {
    p.base(sh_rect(34, 27, 12, 7, 3), kDark);
    p.gap(sh_rect(50, 58, 42, 28, 6), 2);
    p.base(sh_rect(50, 58, 42, 28, 6), col_hex(0x34383d));
    // The cut of radius 18 followed by a disc of 12 makes the lens. An icon shows it as a clear
    // ring round a white disc, an item as a steel ring round dark glass.
    p.cut(sh_circle(50, 59, 18), kSteel);
    p.flat(sh_circle(50, 59, 12), p.icon ? kWhite : col_hex(0x1d2a38));
    p.cut(sh_circle(46, 55, 3.5f), col_hex(0x9fc4e8));
    p.cut(sh_rect(78, 42, 5, 3, 1), col_hex(0xe9e4d8));
}

static void pic_battery(Pic& p) {
    p.base(sh_rect(46, 50, 36, 19, 4), col_hex(0x2e2e2e));
    p.base(sh_rect(86, 50, 4, 8, 2), kSteel);
    if (!p.icon) p.tint(sh_rect(26, 50, 15, 17, 2), col_hex(0xd8a33a));
    // The plus is cut at the end next to the terminal and the minus at the other, where an item
    // also has its coloured band.
    p.cut(sh_seg(60, 50, 72, 50, 4), kWhite);
    p.cut(sh_seg(66, 44, 66, 56, 4), kWhite);
    p.cut(sh_seg(22, 50, 32, 50, 4), kWhite);
}

static void fish_on_plate(Pic& p, Col back, Col belly) {
    p.base(sh_ellipse(50, 72, 46, 15), kPlate);
    p.cut(sh_edge(sh_ellipse(50, 72, 36, 10), 2.5f), darker(kPlate, 0.15f));
    // Called with an oval round the fish's body, after the plate and before the fish. The fish
    // comes without the stripe and at 0.8 of its size.
    p.gap(sh_ellipse(46, 58, 36, 14), 2);
    fish_shape(p, 50, 58, 0.8f, back, belly, false);
}

static void pic_cooked(Pic& p) {
    fish_on_plate(p, kCooked, col_hex(0xe8b878));
    for (int i = 0; i < 3; i++) p.flat(steam(32 + 18 * i, 38, 8), p.icon ? kWhite : kSteam);
}

static void jar(Pic& p, Col lid, Col fill) {
    p.base(sh_rect(50, 24, 22, 7, 2), lid);
    p.gap(sh_rect(50, 60, 27, 31, 8), 2);
    p.base(sh_rect(50, 60, 27, 31, 8), fill);
    // The label is an opening in the icon. Whatever a caller cuts inside it afterwards, like the
    // two berries of pic_lure, shows up in the item alone.
    p.cut(sh_rect(50, 62, 19, 12, 2), col_hex(0xf2ead8));
}

static void pic_lure(Pic& p) {
    jar(p, kSteelDark, col_hex(0x6a2b5a));
    p.cut(sh_circle(44, 62, 5), kBerry);
    p.cut(sh_circle(56, 62, 5), kBerry);
}

static void pic_scent(Pic& p) {
    p.base(sh_rect(38, 24, 6, 6, 2), kDark);
    p.base(sh_rect(38, 36, 4, 6, 1), kGlass);
    p.gap(sh_rect(38, 64, 16, 26, 6), 2);
    p.base(sh_rect(38, 64, 16, 26, 6), col_hex(0x7aa35a));
    p.cut(sh_rect(38, 66, 10, 9, 2), col_hex(0xf2ead8));
    for (int i = 0; i < 3; i++) {
        V w;
        // Each wisp has 13 points from x = 62 to 92, to the right of the bottle, and the three are
        // 16 units apart.
        for (int k = 0; k <= 12; k++) {
            w.push_back(62 + 30 * (float)k / 12.0f);
            w.push_back(30 + 16 * (float)i + 3.5f * std::sin((float)k * 0.9f));
        }
        p.flat(sh_line(w, 4), p.icon ? kWhite : col_hex(0x9ac27a));
    }
}

static void pic_hay(Pic& p) {
    Col h = col_hex(0xd9b650);
    p.base(sh_rect(50, 58, 42, 28, 7), h);
    p.cut(sh_seg(34, 30, 34, 86, 3.5f), col_hex(0x8a5a32));
    p.cut(sh_seg(66, 30, 66, 86, 3.5f), col_hex(0x8a5a32));
    for (int i = 0; i < 10; i++) {
        // (i * 7) % 4 goes 0, 3, 2, 1 and repeats, so neighbouring straws land at y = 40, 76, 64
        // and 52 instead of in visible rows.
        float x = 14 + 8 * (float)i, y = 40 + 12 * (float)((i * 7) % 4);
        p.cut(sh_seg(x, y, x + 5, y - 3, 2), darker(h, 0.25f));
    }
}

static void pic_flatstone(Pic& p) {
    V top = {8, 54, 28, 40, 66, 36, 92, 48, 86, 62, 50, 68, 16, 64};
    // The side starts with the front edge of the top face and returns along the same points 12
    // units lower. If one of these points is moved, its partners in both lists must follow.
    V side = {8, 54, 16, 64, 50, 68, 86, 62, 92, 48, 92, 60, 86, 74, 50, 80, 16, 76, 8, 66};
    p.base(sh_poly(side), darker(kStone, 0.2f));
    p.gap(sh_poly(top), 1.5f);
    p.base(sh_poly(top), lighter(kStone, 0.12f));
    if (!p.icon) p.tint(sh_ellipse(40, 48, 14, 4, -8), lighter(kStone, 0.45f));
}

static void pic_smoker(Pic& p) {
    Col b = col_hex(0x4a4640);
    p.base(sh_rect(68, 32, 6, 10, 1), b);
    p.base(sh_rect(46, 64, 32, 26, 4), b);
    p.cut(sh_rect(46, 66, 18, 14, 2), col_hex(0x2a2622));
    p.cut(sh_seg(32, 58, 60, 58, 2.5f), col_hex(0xc0392b));
    // The puffs shrink from radius 5 to 3 while they move up and to the right, away from the
    // chimney.
    for (int i = 0; i < 3; i++) p.flat(sh_circle(70 + 6 * i, 16 - 5 * i, 5 - i), p.icon ? kWhite : kSteam);
}

static void pic_soda(Pic& p) {
    Col r = col_hex(0xc0392b);
    p.base(sh_rect(50, 54, 23, 38, 6), r);
    p.cut(sh_seg(29, 24, 71, 24, 3), kSteel);
    p.cut(sh_seg(29, 84, 71, 84, 3), kSteel);
    V wave;
    // The band spans x = 27 to 73, the full width of the can, in 17 points.
    for (int k = 0; k <= 16; k++) {
        wave.push_back(27 + 46 * (float)k / 16.0f);
        wave.push_back(54 + 6 * std::sin((float)k * 0.55f));
    }
    p.cut(sh_line(wave, 5), kWhite);
    p.base(sh_rect(56, 11, 7, 3, 2), kSteel);
}

static void pic_choc(Pic& p) {
    Col c = col_hex(0x6b3a22);
    p.base(sh_rect(50, 46, 25, 38, 4), c);
    p.cut(sh_seg(50, 10, 50, 84, 2.5f), darker(c, 0.35f));
    for (int i = 0; i < 3; i++) p.cut(sh_seg(25, 22 + 16 * i, 75, 22 + 16 * i, 2.5f), darker(c, 0.35f));
    Shape wrap = sh_poly({22, 58, 78, 62, 78, 88, 22, 88});
    // The wrapper covers the lower part of the bar and the score lines there, so its gap and fill
    // come after the bar is complete.
    p.gap(wrap, 2);
    p.base(wrap, col_hex(0xd8434f));
    p.cut(sh_seg(22, 74, 78, 76, 3), col_hex(0xf2c94c));
}

static void pic_trailmix(Pic& p) {
    const float n[7][3] = {{32, 48, 8}, {46, 42, 9}, {60, 46, 8}, {72, 50, 7}, {40, 54, 7}, {54, 54, 8},
                           {26, 56, 6}};
    const uint32_t nc[7] = {0xb5793c, 0x8a5a32, 0xd9b650, 0x6a2b5a, 0xc98b4e, 0x3d4496, 0xb5793c};
    // The nuts are drawn before the bowl. The bowl is the half ellipse below y = 58, so the parts
    // of the nuts above that line stay visible as a heap.
    for (int i = 0; i < 7; i++) p.base(sh_circle(n[i][0], n[i][1], n[i][2]), col_hex(nc[i]));
    p.gap(sh_and(sh_ellipse(50, 58, 44, 34), sh_rect(50, 88, 50, 30)), 2.5f);
    p.base(sh_and(sh_ellipse(50, 58, 44, 34), sh_rect(50, 88, 50, 30)), kBowl);
}

static void pic_coffee(Pic& p) {
    Col cup = col_hex(0xe9e4d8);
    // The handle is a full ring, drawn first; the cup's right side at x = 71 then covers the part
    // of the ring that lies inside it.
    p.base(sh_edge(sh_circle(74, 62, 10), 6), cup);
    p.gap(sh_rect(44, 64, 27, 24, 8), 2);
    p.base(sh_rect(44, 64, 27, 24, 8), cup);
    p.cut(sh_rect(44, 44, 23, 3, 2), col_hex(0x5a3418));
    for (int i = 0; i < 3; i++) p.flat(steam(30 + 14 * i, 34, 6), p.icon ? kWhite : kSteam);
}

static void pic_strawberry(Pic& p) {
    Col r = col_hex(0xd8333f);
    // The lower point is joined to the circle where lines from the tip touch it, so the outline
    // stays smooth. With the tip 46 below the centre and a radius of 30 this is 19.6 below the
    // centre and 22.7 to each side.
    p.base(sh_union(sh_circle(50, 48, 30), sh_poly({27.3f, 67.6f, 72.7f, 67.6f, 50, 94})), r);
    for (int i = 0; i < 9; i++) {
        // Three rows of three seeds, with the middle row moved 6 to the right so that they
        // alternate. For i = 4 the seed is at (56, 54).
        float x = 34 + 16 * (float)(i % 3) + (i / 3 % 2) * 6, y = 40 + 14 * (float)(i / 3);
        p.cut(sh_ellipse(x, y, 1.8f, 3), col_hex(0xf5d76e));
    }
    Shape leaves = sh_star(50, 22, 22, 8, 5, 180);
    p.gap(leaves, 2.5f);
    p.base(leaves, kLeaf);
    p.base(sh_seg(50, 14, 54, 4, 4), kLeaf);
}

static void pic_chanterelle(Pic& p) { mushroom_cap(p, col_hex(0xf0a830), col_hex(0xf5c86a)); }

static void pic_stew(Pic& p) {
    bowl(p, 50, kBowl, col_hex(0xa0522d));
    // tint does nothing in an icon, so the test just saves the loop. The pieces lie at the rim, in
    // the area that bowl has cut open there.
    if (!p.icon)
        for (int i = 0; i < 4; i++) p.tint(sh_circle(30 + 13 * (float)i, 49 + (i % 2) * 2, 4), col_hex(0xd9a86a));
    for (int i = 0; i < 3; i++) p.flat(steam(32 + 18 * i, 36, 8), p.icon ? kWhite : kSteam);
}

static void pic_porridge(Pic& p) {
    // The spoon comes before the bowl, which covers the handle's lower end and makes it stand in
    // the food.
    p.base(sh_seg(62, 44, 86, 10, 6), kSteel);
    p.base(sh_ellipse(88, 8, 6, 4, -55), kSteel);
    bowl(p, 50, kBowl, col_hex(0xe8d6a8));
    if (!p.icon)
        for (int i = 0; i < 3; i++) p.tint(sh_circle(36 + 12 * (float)i, 49, 4), kBerry);
}

static void mug(Pic& p, Col body, Col drink) {
    // The ring for the handle is filled first, and the mug's side at x = 70 hides its inner part.
    // The drink is cut last, just inside the upper edge.
    p.base(sh_edge(sh_circle(72, 60, 11), 6), body);
    p.gap(sh_rect(44, 62, 26, 28, 7), 2);
    p.base(sh_rect(44, 62, 26, 28, 7), body);
    p.cut(sh_rect(44, 40, 22, 3, 2), drink);
}

static void pic_tea(Pic& p) {
    mug(p, col_hex(0x4f7a9a), col_hex(0xc9a040));
    p.cut(sh_seg(56, 38, 64, 60, 2), col_hex(0xe9e4d8));
    p.cut(sh_rect(64, 66, 6, 7, 1.5f), col_hex(0xe9e4d8));
    for (int i = 0; i < 2; i++) p.flat(steam(36 + 14 * i, 30, 6), p.icon ? kWhite : kSteam);
}

static void pic_flatbread(Pic& p) {
    Col b = col_hex(0xdcae72);
    p.base(sh_ellipse(50, 58, 44, 30), b);
    const float s[6][2] = {{32, 50}, {52, 44}, {68, 56}, {40, 66}, {60, 70}, {30, 62}};
    for (int i = 0; i < 6; i++) p.cut(sh_ellipse(s[i][0], s[i][1], 4, 2.5f, 20), col_hex(0x8a5a32));
}

static void pic_boiled(Pic& p) {
    Col k = kSteel;
    p.base(sh_arc(48, 40, 20, 200, 340, 6), kSteelDark);
    p.base(sh_poly({70, 58, 90, 40, 94, 44, 78, 70}), k);
    // The rectangle ends at y = 88, while the ellipse would go on to 92, so the kettle gets a flat
    // bottom to stand on. Handle and spout are drawn earlier and run in behind the body.
    p.base(sh_and(sh_ellipse(48, 66, 32, 26), sh_rect(48, 62, 34, 26)), k);
    p.cut(sh_seg(18, 80, 78, 80, 3), kSteelDark);
    for (int i = 0; i < 2; i++) p.flat(steam(86 + 4 * i, 32, 8, 4), p.icon ? kWhite : kSteam);
}

// The position in this table is the icon's number: icons_write derives the cell from it and writes
// it to the JSON under the name. Inserting or moving an entry renumbers those after it, and a name
// must occur once, as it is a key in that JSON.
const IconPic kIconPics[] = {
    {"tent", pic_tent},       {"boots", pic_boots},
    {"heart", pic_heart},     {"marker", pic_marker},
    {"menu", pic_menu},       {"cross", pic_cross},
    {"quest", pic_quest},     {"coin", pic_coin},
    {"star", pic_star},       {"arrow", pic_arrow},
    {"check", pic_check},     {"info", pic_info},
    {"town", pic_town},       {"eye", pic_eye},
    {"radio", pic_radio},     {"photo", pic_photo},
    {"wood", pic_wood},       {"fish", pic_fish},
    {"legend", pic_legend},   {"flower", pic_flower},
    {"sun", pic_sun},         {"leaf", pic_leaf},
    {"snow", pic_snow},       {"cloud", pic_cloud},
    {"rain", pic_rain},       {"wind", pic_wind},
    {"moon", pic_moon},       {"paw", pic_paw},
    {"fire", pic_fire},       {"sign", pic_sign},
    {"upgrade", pic_upgrade}, {"boat", pic_boat},
    {"horse", pic_horse},     {"pack", pic_pack},
    {"book", pic_book},       {"lock", pic_lock},
    {"clock", pic_clock},     {"sneak", pic_sneak},
    {"torch", pic_torch},     {"jacket", pic_jacket},
    {"warm", pic_warm},       {"energy", pic_energy},
    {"food", pic_food},       {"compass", pic_compass},
    {"map", pic_map},         {"axe", pic_axe},
    {"trap", pic_trap},       {"rope", pic_rope},
    {"bottle", pic_bottle},   {"box", pic_box},
    {"berry", pic_berry},     {"race", pic_race},
    {"cache", pic_cache},     {"tarp", pic_tarp},
    {"waterfull", pic_waterfull}, {"bedroll", pic_bedroll},
    {"chair", pic_chair},     {"crate", pic_crate},
    {"flashlight", pic_flashlight}, {"pot", pic_pot},
    {"rod", pic_rod},         {"bird", pic_bird},
    {"camera", pic_camera},   {"battery", pic_battery},
    {"cooked", pic_cooked},   {"lure", pic_lure},
    {"scent", pic_scent},     {"hay", pic_hay},
    {"flatstone", pic_flatstone}, {"smoker", pic_smoker},
    {"soda", pic_soda},       {"choc", pic_choc},
    {"trailmix", pic_trailmix}, {"coffee", pic_coffee},
    {"strawberry", pic_strawberry}, {"chanterelle", pic_chanterelle},
    {"stew", pic_stew},       {"porridge", pic_porridge},
    {"tea", pic_tea},         {"flatbread", pic_flatbread},
    {"boiled", pic_boiled},
};
// Taken from the table itself, so it follows when icons are added or removed.
const int kIconPicCount = (int)(sizeof kIconPics / sizeof kIconPics[0]);

// ---- Item-only pictures ----

static void item_cloth(Pic& p) {
    Col band = col_hex(0x2c3e66, 0.55f);
    for (int layer = 0; layer < 2; layer++) {
        // The lower layer is centred at y = 66 and the upper at 44, each 28 high, so they overlap
        // by 6. The upper one is therefore drawn second, after its gap.
        float y = 66 - 22 * (float)layer;
        Shape f = sh_rect(50, y, 38, 14, 7);
        if (layer) p.gap(f, 2);
        p.base(f, layer ? kCloth : darker(kCloth, 0.12f));
        for (int i = 0; i < 4; i++) {
            // Clipping to the layer keeps the stripes inside its rounded corners. They are
            // translucent, so the cloth's shading still shows through.
            p.tint(sh_and(f, sh_rect(24 + 17 * (float)i, y, 3, 16)), band);
            p.tint(sh_and(f, sh_rect(50, y - 6 + 12 * (float)(i % 2), 40, 1.5f)), band);
        }
    }
}

static void item_grub(Pic& p) {
    Col g = col_hex(0xf2e2c4);
    V xy;
    bez_cubic(xy, 22, 40, 22, 80, 78, 86, 80, 50, 16);
    // The body is a chain of circles along the curve. i counts coordinates, so the radius falls by
    // 0.4 from one point to the next, from 12 at the head to a thinner tail.
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        p.base(sh_circle(xy[i], xy[i + 1], 12 - (float)i * 0.2f), g);
    for (size_t i = 6; i + 1 < xy.size(); i += 6) p.cut(sh_circle(xy[i], xy[i + 1], 1.2f), darker(g, 0.35f));
    p.cut(sh_circle(22, 38, 5), col_hex(0xa0522d));
}

static void item_bait(Pic& p) {
    Col tin = col_hex(0x8d9da8);
    p.base(sh_rect(50, 66, 36, 20, 6), tin);
    p.cut(sh_ellipse(50, 48, 36, 8), col_hex(0x4a3222));
    Col worm = col_hex(0xd88a8a);
    V w1;
    // Both worms start at y = 48, the middle of the soil, and are drawn after it, so they seem to
    // come up out of the tin.
    bez_cubic(w1, 26, 48, 30, 20, 46, 40, 50, 22, 14);
    p.base(sh_line(w1, 6), worm);
    V w2;
    bez_cubic(w2, 60, 48, 64, 30, 80, 36, 76, 18, 14);
    p.base(sh_line(w2, 6), worm);
}

static void item_spinner(Pic& p) {
    p.base(sh_seg(50, 8, 50, 80, 3), kSteelDark);
    p.base(sh_ellipse(60, 40, 12, 22, 20), col_hex(0xe3b23c));
    p.base(sh_rect(50, 66, 5, 8, 3), col_hex(0xd8434f));
    p.base(sh_arc(46, 84, 7, -30, 190, 3.5f), kSteel);
    p.base(sh_circle(50, 10, 4), kSteel);
}

static void item_puffball(Pic& p) {
    p.base(sh_ellipse(50, 58, 36, 30), col_hex(0xf0ebdc));
    for (int i = 0; i < 6; i++) p.tint(sh_circle(32 + 8 * (float)i, 46 + (i % 3) * 6, 2), col_hex(0xc9bfa6));
    p.tint(sh_ellipse(50, 84, 26, 5), col_hex(0xb9ad92));
}

static void item_onion(Pic& p) {
    p.base(sh_seg(50, 40, 40, 6, 5), kLeaf);
    p.base(sh_seg(50, 40, 60, 4, 5), kLeaf);
    // The bulb covers the lower ends of the shoots, which start at y = 40 inside it. The small
    // roots are added on top afterwards.
    p.base(sh_union(sh_circle(50, 62, 24), sh_poly({32, 48, 68, 48, 50, 30})), col_hex(0xe9dfc7));
    p.cut(sh_arc(50, 62, 16, 200, 340, 2), col_hex(0xc9bfa6));
    p.base(sh_line({42, 86, 40, 94, 50, 88, 60, 94, 58, 86}, 2.5f), col_hex(0xb9ad92));
}

static void item_yarrow(Pic& p) {
    p.base(sh_seg(50, 40, 50, 96, 4), kLeaf);
    p.base(sh_seg(50, 40, 30, 26, 3), kLeaf);
    p.base(sh_seg(50, 40, 70, 26, 3), kLeaf);
    p.base(sh_ellipse(64, 74, 14, 4, -30), kLeaf);
    const float f[9][2] = {{30, 24}, {40, 18}, {50, 16}, {60, 18}, {70, 24}, {36, 30}, {50, 26}, {64, 30}, {50, 36}};
    // The flower heads come last and hide the upper ends of the three stalks.
    for (int i = 0; i < 9; i++) p.base(sh_circle(f[i][0], f[i][1], 6.5f), col_hex(0xf4f0e6));
}

static void item_spruce(Pic& p) {
    Col g = col_hex(0x8cc63f);
    for (int i = 0; i < 3; i++) {
        // The middle twig sits 8 units lower than its neighbours. Its six pairs of needles start
        // 24 above the middle and follow at steps of 9, each sloping down and outwards.
        float x = 30 + 20 * (float)i, y = 56 + (i % 2) * 8;
        p.base(sh_seg(x, y + 30, x, y - 30, 4), darker(g, 0.3f));
        for (int k = 0; k < 6; k++) {
            float yy = y - 24 + 9 * (float)k;
            p.base(sh_seg(x, yy, x - 10, yy + 8, 3.5f), g);
            p.base(sh_seg(x, yy, x + 10, yy + 8, 3.5f), g);
        }
    }
}

static void item_cattail(Pic& p) {
    p.base(sh_seg(46, 96, 44, 8, 4), kLeaf);
    p.base(sh_rect(44, 38, 9, 22, 9), col_hex(0x7a4a24));
    p.base(sh_seg(56, 96, 72, 24, 3.5f), kLeaf);
    Col root = col_hex(0xd9c29a);
    p.base(sh_rect(50, 88, 30, 7, 7), root);
    p.cut(sh_seg(30, 88, 70, 88, 1.5f), darker(root, 0.3f));
}

static void item_mussel(Pic& p) {
    Col m = col_hex(0x2f3a5a);
    p.base(sh_ellipse(48, 54, 38, 20, -25), m);
    // The ridges are ellipses round one common point away from the middle of the shell, growing by
    // 10 and 5 each time, so they lie closer on one side than on the other.
    for (int i = 0; i < 3; i++) p.cut(sh_edge(sh_ellipse(40, 62, 12 + 10 * (float)i, 7 + 5 * (float)i, -25), 2),
                                      lighter(m, 0.25f));
    p.tint(sh_ellipse(56, 44, 14, 4, -25), lighter(m, 0.45f));
}

static void item_willow(Pic& p) {
    Col b = col_hex(0x8a6440);
    for (int i = 0; i < 3; i++) {
        V xy;
        bez_cubic(xy, 14, 30 + 18 * (float)i, 40, 20 + 18 * (float)i, 60, 44 + 18 * (float)i, 88, 34 + 18 * (float)i);
        p.base(sh_line(xy, 9), i % 2 ? lighter(b, 0.15f) : b);
        // The same curve is drawn again as a thin dark line, which gives the rod a crease along
        // its middle.
        p.cut(sh_line(xy, 2), darker(b, 0.3f));
    }
}

static void item_flint(Pic& p) {
    Col f = col_hex(0x4d5560);
    p.base(sh_poly({20, 60, 34, 28, 62, 18, 84, 36, 80, 66, 56, 84, 28, 80}), f);
    // The flakes are lighter by different amounts, 0.3 and 0.15, so the two faces seem to catch
    // the light at different angles.
    p.cut(sh_poly({34, 30, 60, 22, 52, 40}), lighter(f, 0.3f));
    p.cut(sh_poly({62, 46, 80, 40, 74, 60}), lighter(f, 0.15f));
}

static void item_pitch(Pic& p) {
    p.base(sh_rect(50, 80, 40, 10, 3), kBark);
    p.base(sh_union(sh_ellipse(50, 56, 24, 20), sh_circle(60, 40, 10)), col_hex(0xd9861c));
    p.tint(sh_ellipse(42, 50, 7, 4, -20), col_hex(0xffd08a));
}

static void item_clay(Pic& p) {
    Col c = col_hex(0xb5653c);
    p.base(sh_union(sh_ellipse(50, 62, 36, 24), sh_ellipse(40, 44, 18, 14)), c);
    p.cut(sh_arc(56, 60, 14, 200, 320, 2.5f), darker(c, 0.25f));
}

static void item_skewer(Pic& p) {
    // The stick is filled before the fish, which hides its middle part, so it seems to pass
    // through.
    p.base(sh_seg(4, 78, 96, 30, 4), kHandle);
    fish_shape(p, 52, 52, 0.7f, kCooked, col_hex(0xe8b878), false);
}

static void item_troutonion(Pic& p) {
    fish_on_plate(p, kCooked, col_hex(0xe8b878));
    p.base(sh_circle(72, 66, 8), col_hex(0xe9dfc7));
    p.cut(sh_edge(sh_circle(72, 66, 4), 1.5f), col_hex(0xc9bfa6));
    p.base(sh_circle(28, 68, 6), kLeaf);
}

static void item_roastroot(Pic& p) {
    Col r = col_hex(0xc66a2a);
    p.base(sh_ellipse(50, 56, 36, 16, -20), r);
    p.base(sh_seg(80, 42, 94, 32, 3), kLeaf);
    // Each cut lies 14 further right and 5 higher than the last, so the row follows the tilt of
    // the root.
    for (int i = 0; i < 4; i++) p.cut(sh_seg(28 + 14 * i, 58 - 5 * i, 34 + 14 * i, 66 - 5 * i, 2.5f), darker(r, 0.35f));
}

static void item_broth(Pic& p) {
    bowl(p, 52, kBowl, col_hex(0xe0b86a));
    p.tint(sh_ellipse(56, 51, 9, 4.5f, -20), col_hex(0x2f3a5a));
    for (int i = 0; i < 3; i++) p.flat(steam(32 + 18 * i, 38, 10), kSteam);
}

static void item_smokedfish(Pic& p) {
    p.base(sh_seg(50, 6, 50, 22, 3), col_hex(0x6e4424));
    fish_shape(p, 50, 56, 0.95f, col_hex(0x7a4420), col_hex(0xc98b4e), false);
}

static void item_teatips(Pic& p) {
    mug(p, col_hex(0x7a9a4f), col_hex(0xb9a040));
    // The sprig is drawn after the mug, so its foot at y = 40 lies over the drink and not behind
    // the rim.
    p.base(sh_seg(40, 18, 40, 40, 3), col_hex(0x6a8c2f));
    for (int k = 0; k < 3; k++) {
        p.base(sh_seg(40, 20 + 6 * (float)k, 33, 26 + 6 * (float)k, 2.5f), col_hex(0x8cc63f));
        p.base(sh_seg(40, 20 + 6 * (float)k, 47, 26 + 6 * (float)k, 2.5f), col_hex(0x8cc63f));
    }
}

static void item_burnt(Pic& p) {
    p.base(sh_union(sh_ellipse(50, 66, 34, 18), sh_circle(40, 54, 14)), col_hex(0x2b2522));
    p.tint(sh_circle(58, 60, 4), col_hex(0xd8641a, 0.9f));
    p.tint(sh_circle(38, 70, 3), col_hex(0xd8641a, 0.8f));
    for (int i = 0; i < 3; i++) p.flat(steam(32 + 16 * i, 40, 10), col_hex(0x8a8a8a, 0.8f));
}

static void item_firering(Pic& p) {
    for (int i = 0; i < 7; i++) {
        float a = (190.0f + 26.7f * (float)i) * 3.14159265f / 180.0f;
        Shape st = sh_ellipse(50 + 38 * std::cos(a), 78 + 10 * std::sin(a) * -1.0f, 9, 7);
        p.base(st, i % 2 ? kStone : lighter(kStone, 0.15f));
    }
    p.base(sh_seg(30, 80, 70, 70, 7), kBark);
    p.base(sh_seg(30, 70, 70, 80, 7), darker(kBark, 0.1f));
    // The flame goes over the crossed logs. The five stones of the loop below are filled after it,
    // so they lie in front of the fire, while the seven above were painted before it.
    flame(p, 50, 76, 60);
    for (int i = 0; i < 5; i++) {
        float a = (10.0f + 40.0f * (float)i) * 3.14159265f / 180.0f;
        p.base(sh_ellipse(50 + 38 * std::cos(a), 82 + 9 * std::sin(a), 9, 7), i % 2 ? kStone : lighter(kStone, 0.1f));
    }
}

static void item_morel(Pic& p) {
    p.base(sh_rect(50, 78, 10, 16, 5), col_hex(0xeadcb8));
    Col m = col_hex(0x8a6a42);
    p.gap(sh_ellipse(50, 40, 20, 30), 2);
    p.base(sh_ellipse(50, 40, 20, 30), m);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 3; c++)
            p.cut(sh_ellipse(40 + 10 * (float)c + (r % 2) * 5 - 2, 20 + 13 * (float)r, 3, 4.5f), darker(m, 0.45f));
}

static void item_antler(Pic& p) {
    Col a = col_hex(0xe6d6b0);
    V beam;
    bez_cubic(beam, 24, 92, 20, 60, 40, 30, 80, 12, 16);
    p.base(sh_line(beam, 8), a);
    // The tines start on the beam and are thinner than it, so their round starts vanish in its
    // width.
    p.base(sh_line({30, 60, 12, 44, 8, 30}, 6), a);
    p.base(sh_line({42, 40, 38, 18}, 6), a);
    p.base(sh_line({58, 26, 62, 6}, 5), a);
    p.base(sh_circle(24, 92, 7), darker(a, 0.15f));
}

static void item_agate(Pic& p) {
    Shape s = sh_ellipse(50, 54, 36, 28, -15);
    p.base(s, col_hex(0xb0553a));
    const uint32_t band[4] = {0xe8c9a8, 0xc86a4a, 0xf2e2d0, 0x8a3a2a};
    for (int i = 0; i < 4; i++)
        p.tint(sh_and(s, sh_edge(sh_ellipse(50, 54, 26 - 6 * (float)i, 19 - 4.5f * (float)i, -15), 3)),
               col_hex(band[i]));
    p.tint(sh_ellipse(40, 40, 8, 3, -15), col_hex(0xffffff, 0.6f));
}

static void item_fiber(Pic& p) {
    Col f = col_hex(0xb9b07a);
    for (int i = 0; i < 7; i++) {
        V xy;
        float x = 30 + 6 * (float)i;
        // The strands start 6 apart at the bottom, from x = 30 to 66, and end 12 apart at the top,
        // from 16 to 88, so the bundle fans out above the binding.
        bez_cubic(xy, x, 92, x + 4, 60, x - 10 + 4 * (float)i, 30, x - 14 + 6 * (float)i, 8);
        p.base(sh_line(xy, 4), i % 2 ? f : lighter(f, 0.15f));
    }
    p.base(sh_rect(50, 62, 22, 5, 2), kRope);
}

static void item_birdseed(Pic& p) {
    Col bag = col_hex(0xc9b48a);
    p.base(sh_poly({24, 30, 76, 30, 84, 90, 16, 90}), bag);
    p.base(sh_rect(50, 26, 24, 6, 3), darker(bag, 0.15f));
    p.cut(sh_circle(50, 64, 14), col_hex(0xf2ead8));
    // Two rows of three seeds on the label, at x = 44, 50 and 56; i / 3 is a whole-number division
    // and selects the row.
    for (int i = 0; i < 6; i++) p.tint(sh_ellipse(44 + 3 * (float)(i % 3) * 2, 60 + (float)(i / 3) * 7, 2.5f, 1.6f), col_hex(0x8a6a42));
}

// Paints straight on the canvas without asking for the mode, because glass needs plain translucent
// fills rather than the shading of base. It is meant for the item sheet, the one table its two
// callers are in.
static void sample_bottle(Pic& p, bool full) {
    p.base(sh_rect(50, 16, 8, 6, 2), col_hex(0xb5793c));
    Shape b = sh_union(sh_rect(50, 28, 6, 8, 1), sh_rect(50, 62, 20, 30, 8));
    p.c.fill(b, kGlass);
    // The water is clipped to the bottle and starts at y = 50. It is painted over the glass, with
    // the outline and the highlight after it so that both stay visible.
    if (full) p.c.fill(sh_and(b, sh_rect(50, 72, 22, 22)), col_hex(0x4aa3df, 0.9f));
    p.c.fill(sh_edge(b, 2.5f), col_hex(0x8fb3c2));
    p.c.fill(sh_seg(38, 44, 38, 78, 3), col_hex(0xffffff, 0.7f));
}

static void item_sample_bottle(Pic& p) { sample_bottle(p, false); }
static void item_water_sample(Pic& p) { sample_bottle(p, true); }

// A picture's place here is its cell on the sheet, counted row by row with eight to a row: entry
// 10, the trap, is in column 2 of row 1. items_write calls each of the 65 entries, so none may be
// left empty, and moving one changes which picture a number shows.
const PicFn kItemPics[65] = {
    pic_wood,        pic_berry,       pic_fish,       pic_cooked,         pic_rope,       item_cloth,
    item_grub,       item_bait,       pic_lure,       pic_scent,          pic_trap,       pic_rod,
    item_spinner,    pic_axe,         pic_torch,      pic_flashlight,     pic_battery,    pic_radio,
    pic_camera,      pic_jacket,      pic_hay,        item_sample_bottle, item_water_sample, pic_box,
    pic_tarp,        pic_crate,       pic_soda,       pic_choc,           pic_trailmix,   pic_coffee,
    pic_strawberry,  pic_chanterelle, item_puffball,  item_onion,         item_yarrow,    item_spruce,
    item_cattail,    item_mussel,     item_willow,    item_flint,         item_pitch,     item_clay,
    pic_pot,         pic_flatstone,   pic_smoker,     pic_bedroll,        pic_chair,      item_skewer,
    item_troutonion, pic_stew,        pic_porridge,   item_roastroot,     item_broth,     item_smokedfish,
    pic_tea,         item_teatips,    pic_flatbread,  item_burnt,         pic_boiled,     item_firering,
    item_morel,      item_antler,     item_agate,     item_fiber,         item_birdseed,
};
