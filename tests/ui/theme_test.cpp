// The theme: loading the atlases' descriptions, the fallback without them, text fitting, bars,
// chips and title rows through the recording overlay.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "runtime/files.h"
#include "support/tmpdir.h"
#include "ui/widgets.h"
#include "ui_record.h"

using namespace uirec;

namespace {

// Runs each test from inside an empty scratch folder. The theme opens its files by paths relative
// to the working directory, so it finds only what a test has written there.
class Theme : public UiTest {
protected:
    std::string cwd;
    tvtest::TmpDir dir{"uitheme"};
    void SetUp() override {
        UiTest::SetUp();
        // Taken before the change of folder, so that TearDown can return to it. TearDown runs
        // before the members are destroyed, so the process has left the scratch folder by the time
        // its object goes.
        cwd = std::filesystem::current_path().string();
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
    }
    void TearDown() override { (void)chdir(cwd.c_str()); }
    void write(const std::string& name, const std::string& text) {
        // The asset paths are several folders deep and the scratch folder starts empty, so the
        // parents must exist before the file is written.
        mkdir_p(path_dirname(dir / name));
        ASSERT_TRUE(file_write_atomic(dir / name, text));
    }
};

TEST_F(Theme, MissingAssetsGiveTheFallbackLineAndFlatBoxes) {
    testing::internal::CaptureStdout();
    ui_theme_load();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "theme: assets/kit/ui missing (run tools/blender/ui_build); flat fallback\n");
    // Palette colours are fractions of 65536: 62915 is about 0.96 and 1966 about 0.03. They are
    // available even though no asset file was found.
    EXPECT_NEAR(ui_palette_r(3), 62915.0f / 65536.0f, 1e-7f);
    EXPECT_NEAR(ui_palette_b(13), 1966.0f / 65536.0f, 1e-7f);
    EXPECT_EQ(ui_icon_count(), 0);
    EXPECT_EQ(ui_icon_index("tent"), -1);
    EXPECT_FALSE(ui_items_loaded());

    begin();
    // No widget of this frame has number 9, so the button is drawn without the focus and adds a
    // single box to the count below.
    ui_input.focus = 9;
    reset();
    ui_button(100, 100, 300, 60, "Play", 3, true, false);
    ui_panel(100, 300, 400, 300, 1.0f);
    EXPECT_EQ(ui_item_icon(5, 0, 0, 64, 1.0f), 1) << "a kind asked for, nothing drawn";
    EXPECT_EQ(ui_item_icon(-1, 0, 0, 64, 1.0f), 0);
    std::vector<Quad> q = quads();
    EXPECT_TRUE(of_kind(q, IMAGE).empty()) << "no icon and no nine-slice without textures";
    std::vector<Quad> b = of_kind(q, WHITE);
    ASSERT_EQ(b.size(), 4u) << "the button, the panel's shadow, the panel and its accent bar";
    // The shadow is the panel's own rectangle moved by 6 and 10 pixels. The accent bar further
    // down is inset by 22 on both sides: 100 + 22 = 122 and 400 - 44 = 356.
    EXPECT_EQ(rect(b[1]), (Rect{106, 310, 400, 300}));
    EXPECT_NEAR(b[1].a, 0.45f, 1e-6f);
    EXPECT_EQ(rect(b[3]), (Rect{122, 300, 356, 3}));
    EXPECT_EQ(pal(b[3]), 3);
    end();
}

TEST_F(Theme, IconIndexKeepsOnlyCellsBelowTheNameCount) {
    // Six names make the name count 6, so the accepted cells are 0 to 5. "boots" and "dup" both
    // claim cell 1, and as a cell holds one name the earlier of them can no longer be found.
    write("assets/kit/ui/icons.json",
          "{\"cols\":7,\"index\":{\"tent\":0,\"boots\":1,\"far\":6,\"dup\":1,\"neg\":-1,\"word\":\"x\"}}");
    testing::internal::CaptureStdout();
    ui_theme_load();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ui_theme.icon_cols, 7);
    EXPECT_EQ(ui_icon_count(), 6);
    EXPECT_EQ(ui_icon_index("tent"), 0);
    EXPECT_EQ(ui_icon_index("dup"), 1) << "the later of two names wins the cell";
    EXPECT_EQ(ui_icon_index("boots"), -1);
    EXPECT_EQ(ui_icon_index("far"), -1) << "cell 6 is at the name count";
    EXPECT_EQ(ui_icon_index("neg"), -1);
    EXPECT_EQ(ui_icon_index("Tent"), -1) << "exact bytes";
}

TEST_F(Theme, IconsDrawTheirCellWhenTheAtlasIsThere) {
    // No texture is loaded. Any non-zero handle makes the theme draw the icons, and the recorder
    // reports the handle back.
    ui_theme.icons = 42;
    ui_theme.icon_cols = 9;
    begin();
    reset();
    // With 9 columns, cell 10 is column 1 of row 1, so its texture square runs from 1/9 to 2/9
    // both ways. 81 is the first number past the grid.
    ui_icon_pal(10, 5, 6, 30, 8, 0.5f);
    ui_icon_pal(81, 5, 6, 30, 8, 0.5f);
    ui_icon_pal(-1, 5, 6, 30, 8, 0.5f);
    std::vector<Quad> q = quads();
    ASSERT_EQ(q.size(), 1u) << "cells outside the 9 x 9 grid draw nothing";
    EXPECT_EQ(rect(q[0]), (Rect{5, 6, 30, 30}));
    EXPECT_NEAR(q[0].u0, 1.0f / 9.0f, 1e-6f);
    EXPECT_NEAR(q[0].v0, 1.0f / 9.0f, 1e-6f);
    EXPECT_NEAR(q[0].u1, 2.0f / 9.0f, 1e-6f);
    EXPECT_EQ(pal(q[0]), 8);
    EXPECT_EQ(q[0].tex, 42);
    end();
}

// The size shrinks first, down to two thirds, and only then is text dropped. "Hello" at 30 is 75
// wide; at 24 it is exactly the 60 allowed. "Hello world" stops shrinking at 20, where 40 pixels
// hold four glyphs: one letter and three dots. The accented case counts two-byte characters the
// same way. The dots are drawn even when they are wider than the space, as the last row shows.
TEST_F(Theme, TextFitShrinksThenCuts) {
    struct Case {
        const char* what;
        int size, width;
        const char* text;
        int drawn_size, glyphs, y_shift;
    };
    // The fixture font: every character half an em wide.
    const Case cases[] = {
        {"fits as it is", 20, 200, "Hello", 20, 5, 0},
        {"fits at 24 of 30: smaller, not shortened", 30, 60, "Hello", 24, 5, 3},
        {"too wide at 2/3: cut to whole characters", 30, 40, "Hello world", 20, 4, 5},
        {"never inside a character", 30, 40, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 20, 4, 5},
        {"nothing fits: the dots alone", 30, 20, "Hello", 20, 3, 5},
    };
    for (const Case& c : cases) {
        begin();
        reset();
        int end_x = ui_text_fit(100, 100, c.size, c.width, c.text, 4, 1.0f, false);
        std::vector<Quad> q = of_kind(quads(), FONT);
        ASSERT_EQ((int)q.size(), c.glyphs) << c.what;
        EXPECT_NEAR(q[0].y1 - q[0].y0, (float)c.drawn_size, 1e-4f) << c.what;
        std::vector<Text> t = texts(quads());
        // Smaller text is moved down by half the lost height, (30 - 24) / 2 = 3, so it stays
        // centred on its line.
        EXPECT_EQ(t[0].y, 100 + c.y_shift) << c.what;
        // The function returns where the drawn text ends: five glyphs at size 24 are 60 wide, so
        // 160.
        EXPECT_EQ(end_x, 100 + c.glyphs * c.drawn_size / 2) << c.what;
        end();
    }
}

TEST_F(Theme, TextFitShadowAndCentring) {
    begin();
    reset();
    ui_text_fit_centred(500, 100, 36, 300, "Camp", 12, 1.0f, true);
    std::vector<Text> t = texts(quads());
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].pal, -1) << "the black shadow first";
    // "Camp" at 36 is 72 wide, so it starts 36 left of the centre. The shadow sits 3 pixels to the
    // right of that.
    EXPECT_EQ(t[0].x, 500 - 36 + 3);
    EXPECT_NEAR(t[0].a, 0.7f, 1e-6f);
    EXPECT_EQ(t[1].x, 500 - 36);
    EXPECT_EQ(t[1].pal, 12);
    end();
}

TEST_F(Theme, ProgressBarFills) {
    // A made-up handle that switches the rounded drawing on, so the backdrop comes out as nine
    // image pieces and not as a flat box.
    ui_theme.button = 77;
    struct Case {
        const char* what;
        float fraction;
        int rounded, flat;  // boxes after the backdrop: nine-slices and flat quads
        int fill_w;
    };
    const Case cases[] = {
        {"1.5 is full, with the strip", 1.5f, 1, 1, 200},
        {"-1 is empty", -1.0f, 0, 0, 0},
        {"a 5-pixel fill is a flat quad without the strip", 0.025f, 0, 1, 5},
        {"10 pixels: rounded, no strip yet", 0.05f, 1, 0, 10},
    };
    for (const Case& c : cases) {
        begin();
        reset();
        // A border of 3 leaves 200 by 14 pixels for the fill, so the fractions 0.025 and 0.05 are
        // fills of 5 and 10 pixels. Fractions outside 0 to 1 are clamped.
        ui_progress_bar(100, 100, 206, 20, c.fraction, 6, 1.0f);
        std::vector<Quad> q = quads();
        std::vector<Quad> img = of_kind(q, IMAGE), flat = of_kind(q, WHITE);
        EXPECT_EQ((int)img.size(), 9 * (1 + c.rounded)) << c.what;
        EXPECT_EQ((int)flat.size(), c.flat) << c.what;
        if (c.rounded) {
            // Pieces 0 to 8 are the backdrop and 9 to 17 the fill. The width is measured from the
            // left edge of the fill's first piece to the right edge of its last.
            EXPECT_NEAR(img[9 + 8].x1 - img[9].x0, (float)c.fill_w, 1e-4f) << c.what;
        }
        if (c.flat && !c.rounded) {
            EXPECT_EQ(rect(flat[0]), (Rect{103, 103, c.fill_w, 14})) << c.what;
        }
        if (c.flat && c.rounded) {
            // The strip covers the last 3 pixels of the full fill, 103 + 200 - 3 = 300, and is a
            // pixel shorter than the fill at top and bottom.
            EXPECT_EQ(rect(flat[0]), (Rect{300, 104, 3, 12})) << c.what;
            EXPECT_NEAR(flat[0].a, 0.55f, 1e-6f);
        }
        end();
    }
}

TEST_F(Theme, NineSliceCornersAndClamps) {
    ui_theme.button = 77;
    // A corner is at most half the shorter side, so that opposite corners never overlap: 10 high
    // gives 5. For a 1 by 1 box that half would be 0, and the result is held at 1.
    EXPECT_EQ(ui_corner_clamp(100, 10, 12), 5);
    EXPECT_EQ(ui_corner_clamp(8, 100, 12), 4);
    EXPECT_EQ(ui_corner_clamp(1, 1, 12), 1);
    begin();
    reset();
    ui_theme_button(10, 20, 200, 50, 1, 0.5f);
    std::vector<Quad> q = quads();
    ASSERT_EQ(q.size(), 9u);
    EXPECT_EQ(rect(q[0]), (Rect{10, 20, 12, 12})) << "a 12 px corner";
    EXPECT_NEAR(q[0].u1, 14.0f / 64.0f, 1e-6f) << "14 of 64 texels";
    EXPECT_EQ(rect(q[8]), (Rect{198, 58, 12, 12}));
    EXPECT_EQ(q[0].tex, 77);
    end();
}

TEST_F(Theme, ChipsHintsAndTitles) {
    begin();
    reset();
    int left = ui_standing_chips(1000, 50, 40, 1.0f);
    std::vector<Quad> q = quads();
    std::vector<Quad> boxes = of_kind(q, WHITE);
    ASSERT_EQ(boxes.size(), 1u) << "solo: only the reputation chip";
    // The font is 56 percent of the chip's height, cut to 22. Five half-em glyphs are 55 wide, so
    // the chip is 40 + 22 + 55 = 117 wide.
    int f = 40 * 56 / 100, w = 40 + 22 + 5 * f / 2;  // "rep 0"
    EXPECT_EQ(rect(boxes[0]), (Rect{1000 - w, 50, w, 40}));
    // The result is the left edge of the chip less a gap of 8, here 875, which is where a further
    // chip to the left would end.
    EXPECT_EQ(left, 1000 - w - 8);
    EXPECT_EQ(ui_chip_width(40, "rep 0"), w);
    reset();
    EXPECT_EQ(ui_key_cap_width(20, "E"), 15 + 10);
    // The cap is 25 wide and starts at 10, so the value returned is its right edge and not its
    // width.
    EXPECT_EQ(ui_key_cap(10, 10, 20, "E"), 35);
    reset();
    EXPECT_EQ(ui_panel_title(100, 200, 600, -1, "Pack", "day 3"), 200 + 34 + 28);
    q = quads();
    boxes = of_kind(q, WHITE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(rect(boxes[0]), (Rect{100, 248, 600, 2})) << "the divider";
    std::vector<Text> t = texts(q);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].x, 148);
    EXPECT_EQ(t[1].x, 700 - 5 * 21 / 2) << "the subtitle right-aligned";
    EXPECT_EQ(ui_pips(0, 0, 10, 2, 5), 5);
    end();
}

}  // namespace
