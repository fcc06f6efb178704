// Frame buffer, transform and drawing primitives of the 2D kit, checked pixel by pixel.
#include "runtime/kit/gfx2d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/files.h"
#include "runtime/rnd.h"
#include "support/tmpdir.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The kit keeps its camera, zoom, clip, blend mode and frame in global state, so each case starts
// by putting all of them back. Zoom is a 16.16 number, which makes 65536 the normal size. A
// running shake counts down once per clear, so four clears outlast the two-clear shake used in
// this file.
struct Gfx2d : ::testing::Test {
    void SetUp() override {
        gfx2d_camera(0, 0);
        gfx2d_zoom(65536);
        gfx2d_clip_reset();
        gfx2d_blend(0);
        // Let any running shake expire.
        for (int i = 0; i < 4; ++i) gfx2d_cls(0);
        gfx2d_shake(0, 0);
    }
    // Every non-black pixel of the frame.
    static Pixels lit() {
        // A pixel counts as lit when its full 32-bit value is non-zero, top byte included.
        // Comparing the whole set also catches stray pixels outside the expected shape.
        Pixels out;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (gfx2d_pget(x, y)) out.insert({x, y});
        return out;
    }
};

TEST_F(Gfx2d, PixelsAreCutAtTheFrameAndTheClip) {
    EXPECT_EQ(gfx2d_width(), 320);
    EXPECT_EQ(gfx2d_height(), 240);
    gfx2d_pset(-1, 0, 0xFFFFFF);
    gfx2d_pset(320, 0, 0xFFFFFF);
    gfx2d_pset(0, 240, 0xFFFFFF);
    gfx2d_rectfill(10, 10, 0, 5, 0xFFFFFF);
    gfx2d_rectfill(10, 10, 5, -3, 0xFFFFFF);
    EXPECT_TRUE(lit().empty());
    // Reading outside the frame gives 0 rather than touching memory beyond it.
    EXPECT_EQ(gfx2d_pget(400, 0), 0u);

    gfx2d_pset(5, 6, 0xAB123456);
    EXPECT_EQ(gfx2d_pget(5, 6), 0xAB123456u) << "overwrite keeps the top byte";

    gfx2d_cls(0);
    gfx2d_clip(10, 20, 3, 2);
    gfx2d_rectfill(0, 0, 320, 240, 0x00FF00);
    // The clip is x, y, width and height, so 3 by 2 from (10, 20) leaves columns 10 to 12 and rows
    // 20 to 21.
    EXPECT_EQ(lit(), (Pixels{{10, 20}, {11, 20}, {12, 20}, {10, 21}, {11, 21}, {12, 21}}));
    gfx2d_pset(13, 20, 0xFF);
    EXPECT_EQ(gfx2d_pget(13, 20), 0u);
    gfx2d_clip_reset();
    gfx2d_rectfill(318, 238, 10, 10, 0xFF);
    EXPECT_EQ(gfx2d_pget(319, 239), 0xFFu);
}

TEST_F(Gfx2d, AdditiveBlendSaturatesPerChannel) {
    gfx2d_cls(0x123456);
    gfx2d_blend(1);
    gfx2d_pset(0, 0, 0xFFFFFF);
    EXPECT_EQ(gfx2d_pget(0, 0), 0xFFFFFFu);
    gfx2d_cls(0);
    gfx2d_rectfill(1, 1, 2, 2, 0x000080);
    gfx2d_rectfill(1, 1, 2, 2, 0x000080);
    // 0x80 + 0x80 is 0x100, which is held at 0xFF instead of carrying into green.
    EXPECT_EQ(gfx2d_pget(2, 2), 0x0000FFu);
    gfx2d_cls(0xFF000000);
    gfx2d_pset(3, 3, 0x102030);
    EXPECT_EQ(gfx2d_pget(3, 3), 0x102030u) << "additive drawing clears the top byte";
    gfx2d_blend(7);
    gfx2d_pset(3, 3, 0x000001);
    EXPECT_EQ(gfx2d_pget(3, 3), 0x000001u) << "any mode but 1 overwrites";
    // Red and green both reach 0x110 and stop at 0xFF, while blue is plainly 0x10 + 0x20 = 0x30.
    EXPECT_EQ(gfx2d_color_add(0x80F010, 0x902020), 0xFFFF30u);
    EXPECT_EQ(gfx2d_color_add(0xFF000000, 0x1), 0x1u);
}

TEST_F(Gfx2d, CameraAndZoomMoveThePicture) {
    gfx2d_camera(10, 0);
    gfx2d_pset(10, 0, 0xFF);
    // The camera position is subtracted, so world x 10 lands on screen x 0.
    EXPECT_EQ(gfx2d_pget(0, 0), 0xFFu);
    gfx2d_camera(0, 0);

    gfx2d_cls(0);
    // The call answers 1 when the new zoom differs from normal size and 0 when it is 65536 again.
    EXPECT_EQ(gfx2d_zoom(131072), 1);
    gfx2d_pset(170, 120, 0xFF);
    // Zoom works around the screen centre (160, 120): x is (170 - 160) * 2 + 160 = 180. A single
    // pixel stays a single pixel and is not enlarged.
    EXPECT_EQ(lit(), (Pixels{{180, 120}}));
    // A zoomed rectangle keeps at least one pixel each way, even from a zero size.
    gfx2d_cls(0);
    gfx2d_rectfill(100, 100, 0, 0, 0xFF);
    // The corner moves to (100 - 160) * 2 + 160 = 40 and (100 - 120) * 2 + 120 = 80.
    EXPECT_EQ(lit(), (Pixels{{40, 80}}));
    // Offsets left of the centre shift toward minus infinity at half zoom.
    EXPECT_EQ(gfx2d_zoom(32768), 1);
    gfx2d_cls(0);
    gfx2d_pset(157, 120, 0xFF);
    // The offset is -3, and half of it rounds down to -2, giving 158; rounding toward zero would
    // give 159.
    EXPECT_EQ(lit(), (Pixels{{158, 120}}));
    EXPECT_EQ(gfx2d_zoom(65536), 0);

    gfx2d_camera(0, 0);
    // A full weight of 65536 jumps straight to the target, which then sits at the screen centre.
    gfx2d_camera_follow(200, 300, 65536);
    gfx2d_cls(0);
    gfx2d_pset(200, 300, 0xFF);
    EXPECT_EQ(lit(), (Pixels{{160, 120}}));
    gfx2d_camera(0, 0);
    // At half weight the camera covers half the way from 0 to 100 (260 - 160) and stops at 50, so
    // the target appears at 210.
    gfx2d_camera_follow(260, 120, 32768);
    gfx2d_pset(260, 120, 0xFF);
    EXPECT_EQ(gfx2d_pget(210, 120), 0xFFu);
}

TEST_F(Gfx2d, ShakeMovesTheNextClearsThenResets) {
    gfx2d_shake(5, 2);
    gfx2d_shake(3, 2);  // weaker than the running shake: ignored
    rnd_seed(99);
    // The generator's state is saved, the expected offsets are drawn from it, and the state is put
    // back so that the clears draw the same numbers. The horizontal number must be taken before
    // the vertical one.
    uint32_t st = rnd_state;
    std::vector<std::pair<int, int>> want;
    for (int i = 0; i < 2; ++i) {
        int32_t r1 = rnd_next(), r2 = rnd_next();
        // Strength 5 allows 2 * 5 + 1 = 11 offsets; the remainder 0 to 10 minus 5 gives -5 to 5.
        want.push_back({r1 % 11 - 5, r2 % 11 - 5});
    }
    rnd_state = st;
    for (int i = 0; i < 3; ++i) {
        gfx2d_cls(0);
        gfx2d_pset(160, 120, 0xFF);
        Pixels p = lit();
        ASSERT_EQ(p.size(), 1u);
        // The shake moves the camera, so the pixel shifts the opposite way and the difference is
        // taken from 160 and 120.
        int dx = 160 - p.begin()->first, dy = 120 - p.begin()->second;
        if (i < 2) {
            EXPECT_EQ(std::make_pair(dx, dy), want[(size_t)i]) << "clear " << i;
            EXPECT_LE(std::abs(dx), 5);
            EXPECT_LE(std::abs(dy), 5);
        } else {
            EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(0, 0));
        }
    }
    // A roll of strength 0 draws no random number.
    uint32_t before = rnd_state;
    // Any extra draw would shift the random sequence for other users of the same generator.
    gfx2d_shake_roll(0);
    EXPECT_EQ(rnd_state, before);
}

TEST_F(Gfx2d, LinesCirclesEllipsesAndTriangles) {
    gfx2d_line(0, 0, 2, 1, 0xFF);
    EXPECT_EQ(lit(), (Pixels{{0, 0}, {1, 1}, {2, 1}}));
    gfx2d_cls(0);
    gfx2d_line(5, 5, 5, 5, 0xFF);
    EXPECT_EQ(lit(), (Pixels{{5, 5}}));

    gfx2d_cls(0);
    gfx2d_circle(10, 10, 2, 0xFF);
    EXPECT_EQ(lit(), (Pixels{{12, 10}, {10, 12}, {8, 10}, {10, 8}, {12, 11}, {11, 12}, {9, 12}, {8, 11}, {8, 9}, {9, 8},
                             {11, 8}, {12, 9}}));
    gfx2d_cls(0);
    gfx2d_circle(10, 10, -1, 0xFF);
    gfx2d_circlefill(10, 10, -1, 0xFF);
    EXPECT_TRUE(lit().empty());
    gfx2d_blend(1);
    gfx2d_circle(10, 10, 0, 0x000010);
    // In additive mode repeated plots add up: eight times 0x10 is 0x80.
    EXPECT_EQ(gfx2d_pget(10, 10), 0x000080u) << "radius 0 plots its centre eight times";
    gfx2d_blend(0);
    gfx2d_cls(0);
    gfx2d_circlefill(10, 10, 0, 0xFF);
    EXPECT_EQ(lit(), (Pixels{{10, 10}}));
    gfx2d_cls(0);
    gfx2d_circlefill(10, 10, 2, 0xFF);
    EXPECT_EQ(lit().size(), 13u);  // rows of 1, 3, 5, 3, 1
    EXPECT_EQ(gfx2d_pget(8, 10), 0xFFu);
    EXPECT_EQ(gfx2d_pget(9, 9), 0xFFu);
    EXPECT_EQ(gfx2d_pget(8, 9), 0u);

    gfx2d_cls(0);
    gfx2d_ellipse(20, 20, 3, 2, 0xFF);
    EXPECT_EQ(lit(), (Pixels{{20, 22}, {20, 18}, {21, 22}, {19, 22}, {21, 18}, {19, 18}, {22, 21}, {18, 21}, {22, 19},
                             {18, 19}, {23, 20}, {17, 20}}));
    gfx2d_cls(0);
    gfx2d_ellipse(20, 20, 0, 2, 0xFF);
    // An ellipse with a zero radius draws nothing, unlike a circle of radius 0.
    EXPECT_TRUE(lit().empty());

    // Both windings fill the same pixels, edges included.
    gfx2d_cls(0);
    // The pixels with x + y up to 4 are filled, so (2, 2) on the slanted edge belongs to the
    // triangle and (3, 2) does not.
    gfx2d_trifill(0, 0, 4, 0, 0, 4, 0xFF);
    Pixels cw = lit();
    gfx2d_cls(0);
    gfx2d_trifill(0, 0, 0, 4, 4, 0, 0xFF);
    EXPECT_EQ(lit(), cw);
    EXPECT_EQ(cw.size(), 15u);  // 5 + 4 + 3 + 2 + 1
    EXPECT_TRUE(cw.count({4, 0}) && cw.count({0, 4}) && cw.count({2, 2}));
    EXPECT_FALSE(cw.count({3, 2}));
    gfx2d_cls(0);
    gfx2d_tri(0, 0, 4, 0, 0, 4, 0xFF);
    Pixels outline = lit();
    // Three edges of 5 pixels share their three corners, so 15 - 3 = 12 remain.
    EXPECT_EQ(outline.size(), 12u);
    EXPECT_FALSE(outline.count({1, 1}));
}

TEST_F(Gfx2d, RectangleOutlineAndBar) {
    gfx2d_rect(2, 3, 4, 3, 0xFF);
    EXPECT_EQ(lit(), (Pixels{{2, 3}, {3, 3}, {4, 3}, {5, 3}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {2, 4}, {5, 4}}));
    // The filled width is 20 * value / max, cut to a whole number and kept within 0 to 20: 1 of 3
    // gives 6. A max of 0 gives an empty bar instead of a division by zero.
    struct Case {
        int value, max, filled;
    } cases[] = {{5, 10, 10}, {-3, 10, 0}, {30, 10, 20}, {5, 0, 0}, {1, 3, 6}};
    for (const Case& c : cases) {
        gfx2d_cls(0);
        gfx2d_bar(0, 0, 20, 2, c.value, c.max, 0xFF0000, 0x0000FF);
        int red = 0;
        for (int x = 0; x < 20; ++x) red += gfx2d_pget(x, 1) == 0xFF0000u;
        EXPECT_EQ(red, c.filled) << c.value << "/" << c.max;
        // The last column has the back colour unless the bar is completely full.
        EXPECT_EQ(gfx2d_pget(19, 0), c.filled == 20 ? 0xFF0000u : 0x0000FFu);
    }
}

TEST_F(Gfx2d, BitmapFont) {
    const char* t = gfx2d_font_table();
    // The table has 7 rows for each of the 59 characters from space to 'Z', 59 * 7 = 413, and is
    // indexed by (character - 32) * 7.
    ASSERT_EQ(strlen(t), 413u);
    struct Glyph {
        char c;
        const char* rows;
    } known[] = {{' ', "0000000"}, {'!', "4444404"}, {'-', "000O000"}, {'0', ">ACEIA>"},
                 {'A', ">AAOAAA"}, {'Z', "O1248@O"}, {'?', ">A16404"}};
    for (const Glyph& g : known) EXPECT_EQ(std::string(t + (g.c - 32) * 7, 7), g.rows) << g.c;
    // These characters have a place in the table but no picture, so they print as blanks.
    for (char c : std::string("\"#$&'();@")) EXPECT_EQ(std::string(t + (c - 32) * 7, 7), "0000000") << c;
    for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!%*+,-./:<=>?"))
        EXPECT_NE(std::string(t + (c - 32) * 7, 7), "0000000") << c;
    // One table character holds one row as its code minus '0'. The range ends at 'O' because that
    // is 31, all five column bits set.
    for (int i = 0; i < 413; ++i) ASSERT_TRUE(t[i] >= '0' && t[i] <= 'O') << i;

    // "A" at scale 2: every row mask bit is a 2x2 square.
    gfx2d_char(10, 10, 'A', 0xFF, 2);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c) {
            // The leftmost column is the highest of the five bits, hence 16 shifted right by the
            // column.
            bool on = (t[('A' - 32) * 7 + r] - '0') & (16 >> c);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(gfx2d_pget(10 + c * 2 + k % 2, 10 + r * 2 + k / 2) != 0, on) << r << "," << c;
        }

    gfx2d_cls(0);
    // Small letters have no glyphs of their own and must look the same as capitals.
    gfx2d_print(0, 0, "hi", 0xFF, 1);
    Pixels lower = lit();
    gfx2d_cls(0);
    gfx2d_print(0, 0, "HI", 0xFF, 1);
    EXPECT_EQ(lit(), lower);
    gfx2d_cls(0);
    // A character without a glyph still takes a full cell of 6 pixels, so the "A" moves to x 6.
    gfx2d_print(0, 0, "\tA", 0xFF, 1);
    Pixels tab = lit();
    gfx2d_cls(0);
    gfx2d_char(6, 0, 'A', 0xFF, 1);
    EXPECT_EQ(lit(), tab);
    // Every character counts 6 pixels, the newline too: 3 * 6 = 18.
    EXPECT_EQ(gfx2d_print_width("ab\n"), 18);

    struct IntCase {
        int n;
        // The smallest integer is the hard one, since negating it does not fit in an int.
        const char* text;
    } ints[] = {{0, "0"}, {-45, "-45"}, {-2147483647 - 1, "-2147483648"}, {907, "907"}};
    for (const IntCase& c : ints) {
        gfx2d_cls(0);
        gfx2d_print_int(3, 4, c.n, 0xFF, 1);
        Pixels got = lit();
        gfx2d_cls(0);
        gfx2d_print(3, 4, c.text, 0xFF, 1);
        EXPECT_EQ(got, lit()) << c.text;
    }
    gfx2d_cls(0);
    // '[' comes directly after 'Z', just beyond the table, so an inclusive bound that is one too
    // large would show here.
    gfx2d_char(0, 0, '[', 0xFF, 1);
    gfx2d_char(0, 0, 200, 0xFF, 1);
    EXPECT_TRUE(lit().empty());
}

TEST_F(Gfx2d, BufferPuts) {
    char buf[32];
    memset(buf, '.', sizeof buf);
    int p = gfx2d_buf_put_str(buf, 0, "ab");
    p = gfx2d_buf_put_int(buf, p, 0);
    p = gfx2d_buf_put_int(buf, p, -7);
    p = gfx2d_buf_put_int(buf, p, 2147483647);
    // Two letters, one digit, nothing for -7 and ten digits make 13. A negative number leaves the
    // position unchanged.
    EXPECT_EQ(p, 13);
    // The dot at index 13 is still the original fill, so no terminating zero was written.
    EXPECT_EQ(std::string(buf, 14), "ab02147483647.");
}

TEST_F(Gfx2d, PpmDump) {
    tvtest::TmpDir tmp("kit");
    gfx2d_cls(0x010203);
    gfx2d_pset(319, 239, 0xA1B2C3);
    gfx2d_pset(1, 0, 0xFF102030);
    std::string path = tmp / "frame.ppm";
    gfx2d_save_ppm(path.c_str());
    std::string data;
    ASSERT_TRUE(file_read_all(path, &data));
    // A 15-byte header is followed by three bytes per pixel.
    ASSERT_EQ(data.size(), 15u + 320 * 240 * 3);
    EXPECT_EQ(data.substr(0, 15), "P6\n320 240\n255\n");
    // Pixels are written row by row as red, green, blue, and the 0xFF top byte of the second one
    // is left out.
    EXPECT_EQ(data.substr(15, 6), std::string("\x01\x02\x03\x10\x20\x30", 6));
    EXPECT_EQ(data.substr(data.size() - 3), "\xA1\xB2\xC3");
    gfx2d_save_ppm((tmp / "no/such/folder/x.ppm").c_str());  // skipped without a crash
}

}  // namespace
