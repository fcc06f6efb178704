// Scrolled lists, popups, item tiles, modal panels, footers and the grid arithmetic.
#include <gtest/gtest.h>

#include "ui/widgets.h"
#include "ui_record.h"

using namespace uirec;

namespace {

class Lists : public UiTest {};

TEST_F(Lists, ShortContentHasNoScrollbar) {
    begin();
    reset();
    // The content is exactly as tall as the view, 300 px, so there is nothing to scroll and no bar
    // is drawn. The clip and the band flag are still set until ui_scroll_end.
    EXPECT_EQ(ui_scroll_list(3, 100, 100, 400, 300, 300), 0);
    EXPECT_TRUE(quads().empty());
    EXPECT_TRUE(ui_input.band);
    EXPECT_EQ(overlay_scissor_rect[2], 416) << "scissor 8 px wider each side";
    ui_scroll_end();
    EXPECT_FALSE(ui_input.band);
    EXPECT_EQ(overlay_scissor_rect[2], 0);
    end();
}

TEST_F(Lists, WheelMovesFortyPixelsANotchAndStops) {
    struct Case {
        const char* what;
        int start, wheel;
        int mx;
        int want;
    };
    // The largest offset is 1000 - 300 = 700, so 690 + 40 stops there and 20 - 40 stops at 0. The
    // list spans x 100 to 500, which puts the mouse at 900 outside it.
    const Case cases[] = {
        {"one notch towards the user", 0, -1, 200, 40},
        {"stops at the top", 20, 1, 200, 0},
        {"stops at the bottom", 690, -1, 200, 700},
        {"not over the list", 100, -1, 900, 100},
    };
    for (const Case& c : cases) {
        // Runs the fixture's setup again so that the offset and mouse of one case do not reach the
        // next.
        SetUp();
        begin();
        end();
        ui_scroll_set(0, c.start);
        mouse(c.mx, 200, false, c.wheel);
        begin();
        EXPECT_EQ(ui_scroll_list(0, 100, 100, 400, 300, 1000), c.want) << c.what;
        ui_scroll_end();
        end();
        EXPECT_EQ(ui_scroll.offsets[0], c.want) << c.what;
    }
}

TEST_F(Lists, KeyboardStepsBringTheFocusedRowIntoView) {
    begin();
    end();
    ui_scroll_set(0, 200);
    ui_input.focus_top = 60;
    ui_input.focus_h = 40;
    hold(KEY_UP);
    begin();
    // The focused row's top is a screen position, 60, above the list's top at 100. Bringing it to
    // 108 takes 48 off the offset: 200 becomes 152.
    EXPECT_EQ(ui_scroll_list(0, 100, 100, 400, 300, 1000), 200 + 60 - 100 - 8) << "8 px below the top";
    ui_scroll_end();
    end();
    ui_input.focus_top = 380;
    ui_input.focus_h = 40;
    hold(KEY_DOWN);
    begin();
    // The row now ends at 420 and the list at 400, so with the 8 px margin the offset grows by 28,
    // from 152 to 180.
    EXPECT_EQ(ui_scroll_list(0, 100, 100, 400, 300, 1000), 152 + 380 + 40 + 8 - 400);
    ui_scroll_end();
    end();
    begin();
    EXPECT_EQ(ui_scroll_list(0, 100, 100, 400, 300, 1000), 180) << "no step, no move";
    ui_scroll_end();
    end();
}

TEST_F(Lists, ThumbDragFollowsTheMouseAndEnds) {
    // Thumb: len = max(28, 300 x 300 / 1200) = 75 over a track of 300; max offset 900.
    begin();
    end();
    // The bar is the 6 px strip at the list's right edge, x 494 to 500, so 495 hits it. At offset
    // 0 the thumb begins at y 100, which makes the grab distance 10.
    mouse(495, 110, true);
    begin();
    reset();
    EXPECT_EQ(ui_scroll_list(0, 100, 100, 400, 300, 1200), 0);
    EXPECT_EQ(ui_scroll.drag, 0);
    EXPECT_EQ(ui_scroll.grab, 10) << "grabbed 10 px below the thumb's top";
    EXPECT_FALSE(ui_input.click) << "the click is consumed";
    std::vector<Quad> b = of_kind(quads(), WHITE);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(rect(b[0]), (Rect{494, 100, 6, 300}));
    EXPECT_EQ(rect(b[1]), (Rect{494, 100, 6, 75}));
    EXPECT_EQ(pal(b[1]), 3) << "lit while dragged";
    ui_scroll_end();
    end();
    mouse(495, 110 + 75, true);
    begin();
    // The thumb can travel 300 - 75 = 225 px for 900 px of offset, so 75 px of mouse movement
    // scrolls by 300. The grab distance is taken off, so the thumb does not jump to the pointer.
    EXPECT_EQ(ui_scroll_list(0, 100, 100, 400, 300, 1200), 75 * 900 / 225);
    ui_scroll_end();
    end();
    mouse(495, 2000, true);
    begin();
    EXPECT_EQ(ui_scroll_list(0, 100, 100, 400, 300, 1200), 900) << "clamped";
    ui_scroll_end();
    end();
    mouse(495, 200, false);
    begin();
    EXPECT_EQ(ui_scroll_list(0, 100, 100, 400, 300, 1200), 900);
    EXPECT_EQ(ui_scroll.drag, -1) << "the button went up";
    ui_scroll_end();
    end();
    // A drag ends when the list no longer scrolls.
    mouse(495, 200, true);
    begin();
    ui_scroll_list(0, 100, 100, 400, 300, 1200);
    ui_scroll_end();
    end();
    // At offset 900 the thumb spans y 325 to 400, so this press at 200 lands on the track above it
    // and still starts a drag.
    EXPECT_EQ(ui_scroll.drag, 0);
    mouse(495, 200, true);
    begin();
    // Content of 200 px fits the 300 px view. The offset returns to 0 and the drag ends even
    // though the mouse button is still down.
    EXPECT_EQ(ui_scroll_list(0, 100, 100, 400, 300, 200), 0);
    EXPECT_EQ(ui_scroll.drag, -1);
    ui_scroll_end();
    end();
}

TEST_F(Lists, PopupPlacement) {
    struct Case {
        const char* what;
        // The rows give the anchor's y before its x, the reverse of the order ui_popup_place takes
        // them in.
        int ay, ax;
        int want_x, want_y;
        bool up;
    };
    // The popup is centred on the anchor: 500 + 50 - 100 = 450. The bounds run from 200 to 1200
    // across. Below an anchor at y 900 it would end at 1158, past the 1080 px screen, so it opens
    // upwards at 742.
    const Case cases[] = {
        {"below its anchor", 300, 500, 500 + 50 - 100, 300 + 100 + 8, false},
        {"near the bottom it opens upwards", 900, 500, 450, 900 - 150 - 8, true},
        {"pushed inside the bounds on the right", 300, 1150, 1200 - 200, 408, false},
        {"and on the left", 300, 150, 200, 408, false},
    };
    for (const Case& c : cases) {
        begin();
        ui_popup_place(c.ax, c.ay, 100, 100, 200, 150, 200, 1000);
        EXPECT_EQ(ui_input.popup_x, c.want_x) << c.what;
        EXPECT_EQ(ui_input.popup_y, c.want_y) << c.what;
        EXPECT_EQ(ui_input.popup_up, c.up) << c.what;
        reset();
        ui_popup_begin(200, 150);
        std::vector<Quad> b = of_kind(quads(), WHITE);
        ASSERT_EQ(b.size(), 2u);
        // The accent line is 2 px high. A popup that opened upwards has its anchor below, so the
        // line sits at 148, the last 2 of its 150 px.
        EXPECT_EQ(rect(b[1]), (Rect{c.want_x, c.up ? c.want_y + 148 : c.want_y, 200, 2}))
            << c.what << ": the accent line on the anchor's side";
        ui_popup_end();
        EXPECT_TRUE(ui_popup_contains(c.want_x, c.want_y));
        // The right edge is exclusive: a popup at 450 and 200 wide contains x 450 but not 650.
        EXPECT_FALSE(ui_popup_contains(c.want_x + 200, c.want_y));
        end();
    }
}

TEST_F(Lists, ItemTiles) {
    ui_theme.items = 55;
    struct Case {
        const char* what;
        int kind;
        bool dimmed;
        int pictures;
        float alpha;
        int label_pal;
    };
    // The picture sheet is read as 8 columns by 9 rows, 72 cells, yet kind 65 must already draw
    // nothing. The label is drawn in each case, in another palette entry when dimmed.
    const Case cases[] = {
        {"a kind", 13, false, 1, 1.0f, 4},
        {"dimmed", 13, true, 1, 0.4f, 5},
        {"kind 65 draws no picture", 65, false, 0, 0, 4},
        {"kind -1 draws no picture", -1, false, 0, 0, 4},
    };
    for (const Case& c : cases) {
        begin();
        // Moves keyboard focus away from the tile, so its colours are the unfocused ones.
        ui_input.focus = 9;
        reset();
        ui_item_tile(100, 100, 120, c.kind, "", "Axe", "Axe", "Fells deadwood", false, c.dimmed);
        std::vector<Quad> q = quads();
        std::vector<Quad> img = of_kind(q, IMAGE);
        ASSERT_EQ((int)img.size(), c.pictures) << c.what;
        if (c.pictures) {
            // The 96 px picture is centred across the 120 px tile, leaving 12 px each side, and
            // starts 6 px below its top.
            EXPECT_EQ(rect(img[0]), (Rect{112, 106, 96, 96})) << c.what;
            EXPECT_NEAR(img[0].a, c.alpha, 1e-6f) << c.what;
            EXPECT_NEAR(img[0].u0, 5.0f / 8.0f, 1e-6f) << "kind 13: column 5 of 8";
            EXPECT_NEAR(img[0].v0, 1.0f / 9.0f, 1e-6f) << "row 1 of 9";
        }
        std::vector<Text> t = texts(q);
        ASSERT_EQ(t.size(), 2u) << c.what << ": shadow and label";
        EXPECT_EQ(t[1].pal, c.label_pal) << c.what;
        EXPECT_EQ(t[1].y, 100 + 120 + 4);
        end();
    }
}

TEST_F(Lists, TileTooltipOnHoverOnly) {
    begin();
    // Focus 0 is the tile drawn next, so it has keyboard focus while the mouse is elsewhere.
    ui_input.focus = 0;
    ui_item_tile(100, 100, 120, 13, "$55", "Axe", "Axe", "Fells deadwood", false, false);
    EXPECT_TRUE(ui_input.tip_title.empty()) << "keyboard focus sets no tooltip";
    end();
    mouse(150, 150);
    begin();
    reset();
    ui_item_tile(100, 100, 120, 13, "$55", "Axe", "Axe", "Fells deadwood", false, false);
    EXPECT_EQ(ui_input.tip_title, "Axe");
    EXPECT_EQ(ui_input.tip_line, "Fells deadwood");
    std::vector<Quad> b = of_kind(quads(), WHITE);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[0].a, 0.55f + 0.22f, 1e-6f) << "focused by the hover";
    int cw = 3 * 9;  // "$55" at 18 px
    // The text is 27 px wide, so the badge is 41 by 24 at x 173, y 192. That ends 6 px short of
    // the tile's right edge and 4 px above its bottom.
    EXPECT_EQ(rect(b[1]), (Rect{100 + 120 - cw - 20, 100 + 120 - 28, cw + 14, 24})) << "the badge";
    end();
}

TEST_F(Lists, ModalPanelAndFooters) {
    begin();
    ui_input.focus = 9;
    reset();
    // A y of -1 asks for vertical centring: (1080 - 600) / 2 = 240. The returned y is where the
    // content below the title starts, 332.
    int y = ui_modal_panel(800, 600, -1, "Pack", "");
    EXPECT_EQ(y, 240 + 30 + 62);
    std::vector<Quad> b = of_kind(quads(), WHITE);
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(rect(b[0]), (Rect{0, 0, 1920, 1080}));
    EXPECT_NEAR(b[0].a, 0.55f, 1e-6f);
    EXPECT_EQ(rect(b[2]), (Rect{560, 240, 800, 600})) << "the panel, centred";
    end();
    // The right (selected) button: 220 x 48 at 36 px from the right, 16 px under the footer's top.
    int t = ui_footer_top(240, 600);
    EXPECT_EQ(t, 240 + 600 - 84);
    // The right button spans x 1104 to 1324 and y 772 to 820, so this press at 1224, 796 is well
    // inside it.
    mouse(560 + 800 - 36 - 100, t + 40, true);
    begin();
    EXPECT_EQ(ui_panel_footer2(560, 240, 800, 600, "Esc to go back", "Back", "Buy", true), 1);
    end();
    mouse(560 + 800 - 36 - 12 - 220 - 90, t + 40, true);
    // Runs one frame with the button up, so that the press that follows counts as a new click
    // rather than as the first one still held.
    input_state.mouse_buttons = 0;
    begin();
    end();
    mouse(560 + 800 - 36 - 12 - 220 - 90, t + 40, true);
    begin();
    // The left button ends 12 px before the right one and spans x 872 to 1092; the press at 1002
    // hits it and gives 2, while the right one gives 1.
    EXPECT_EQ(ui_panel_footer2(560, 240, 800, 600, "", "Back", "Buy", false), 2);
    end();
}

TEST_F(Lists, GridArithmetic) {
    EXPECT_EQ(ui_tile_height(120), 152);
    EXPECT_EQ(ui_grid_height(0, 120, 4), 164) << "at least one row";
    // Nine tiles in four columns need three rows, each 152 px of tile and a 12 px gap.
    EXPECT_EQ(ui_grid_height(9, 120, 4), 3 * 164);
    // Index 5 in four columns is column 1 of row 1, so both x and y move on by one step: 120 + 12
    // across and 152 + 12 down.
    EXPECT_EQ(ui_grid_x(10, 120, 5, 4), 10 + 132);
    EXPECT_EQ(ui_grid_y(10, 120, 5, 4), 10 + 164);
    EXPECT_EQ(ui_fit_width(4000), 1920 - 48);
    EXPECT_EQ(ui_fit_height(300), 300);
    // Three columns have two 12 px gaps between them, which leaves 192 px for each.
    EXPECT_EQ(ui_columns_width(600, 3), (600 - 24) / 3);
    EXPECT_EQ(ui_option_box_width(400), 232);
    EXPECT_EQ(ui_option_box_width(800), 280);
}

}  // namespace
