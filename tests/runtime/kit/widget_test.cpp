// Widget tree of the 2D kit: geometry, drawing colours, focus and activation.
#include "runtime/kit/widget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/kit/events.h"
#include "runtime/kit/gfx2d.h"

namespace {

// The widget number goes into each message because callers check several boxes in a row and a
// failure is reported at these lines, not at the call.
void expect_box(int w, int x, int y, int bw, int bh) {
    UiBox b = gfx2d_ui_box(w);
    EXPECT_EQ(b.x, x) << "widget " << w;
    EXPECT_EQ(b.y, y) << "widget " << w;
    EXPECT_EQ(b.w, bw) << "widget " << w;
    EXPECT_EQ(b.h, bh) << "widget " << w;
}

// Widget state, root and frame outlive a test, so SetUp starts each one from fresh state and an
// all-zero frame. The pixel checks rely on that: a non-zero pixel was drawn by the test itself.
struct Widgets : ::testing::Test {
    void SetUp() override {
        gfx2d_ui_init();
        gfx2d_ui_root_clear();
        gfx2d_cls(0);
    }
    // A column (0) of buttons with the given texts, each focusable.
    static void column_of(const std::vector<const char*>& texts, int spacing) {
        // The count includes the column: {"OK", "CANCEL"} gives 3, with the buttons at 1 and 2.
        gfx2d_ui_reset((int)texts.size() + 1);
        gfx2d_ui_set(0, UI_KIND, UI_COLUMN);
        gfx2d_ui_set(0, UI_SPACING, spacing);
        for (size_t i = 0; i < texts.size(); ++i) {
            int w = (int)i + 1;
            gfx2d_ui_set(w, UI_KIND, UI_BUTTON);
            gfx2d_ui_set(w, UI_PARENT, 0);
            gfx2d_ui_set(w, UI_FOCUSABLE, 1);
            gfx2d_ui_text(w, texts[i]);
        }
        gfx2d_ui_root(0);
    }
};

// A character takes 6 pixels and a button adds 10 to its text width: OK is 12 + 10 = 22, CANCEL 36
// + 10 = 46. The column is 46 wide and 13 + 4 + 13 = 30 high, so on the 320 x 240 frame it starts
// at (320 - 46) / 2 = 137 and (240 - 30) / 2 = 105.
TEST_F(Widgets, ColumnOfButtonsIsMeasuredAndCentred) {
    column_of({"OK", "CANCEL"}, 4);
    gfx2d_ui_layout();
    expect_box(1, 137, 105, 22, 13);
    expect_box(2, 137, 122, 46, 13);
    expect_box(0, 137, 105, 46, 30);

    // Centre and end alignment across the column, and a positioned root with padding.
    gfx2d_ui_set(0, UI_ALIGN, 1);
    // Widget 2 is the widest child and fills the inner width, so its x is 10 + 3 whichever
    // alignment applies. Widget 1 shows the centring: (46 - 22) / 2 = 12.
    gfx2d_ui_set(2, UI_ALIGN, 2);
    gfx2d_ui_set(0, UI_POSITIONED, 1);
    gfx2d_ui_set(0, UI_X, 10);
    gfx2d_ui_set(0, UI_Y, 20);
    gfx2d_ui_set(0, UI_PADDING, 3);
    gfx2d_ui_layout();
    expect_box(0, 10, 20, 52, 36);
    expect_box(1, 10 + 3 + 12, 23, 22, 13);
    expect_box(2, 13, 40, 46, 13);
}

// The fixed widths 10 and 20 leave 70 of the row's 100 pixels. With 1/1 both children gain 35,
// giving 45 and 55; with 0/1 the first keeps its 10 and the second takes all 70, giving 90.
TEST_F(Widgets, GrowingChildrenShareTheFreeSpace) {
    struct Case {
        int grow_a, grow_b, width_a, width_b;
    } cases[] = {{1, 1, 45, 55}, {2, 1, 33, 43}, {0, 1, 10, 90}};
    for (const Case& c : cases) {
        gfx2d_ui_reset(3);
        gfx2d_ui_set(0, UI_KIND, UI_ROW);
        gfx2d_ui_set(0, UI_FIXED_W, 100);
        for (int w = 1; w <= 2; ++w) {
            gfx2d_ui_set(w, UI_KIND, UI_SPACER);
            gfx2d_ui_set(w, UI_PARENT, 0);
            gfx2d_ui_set(w, UI_FIXED_H, 5);
        }
        gfx2d_ui_set(1, UI_FIXED_W, 10);
        gfx2d_ui_set(2, UI_FIXED_W, 20);
        gfx2d_ui_set(1, UI_GROW, c.grow_a);
        gfx2d_ui_set(2, UI_GROW, c.grow_b);
        gfx2d_ui_root(0);
        gfx2d_ui_layout();
        EXPECT_EQ(gfx2d_ui_box(1).w, c.width_a) << c.grow_a << "/" << c.grow_b;
        EXPECT_EQ(gfx2d_ui_box(2).w, c.width_b) << c.grow_a << "/" << c.grow_b;
        EXPECT_EQ(gfx2d_ui_box(2).x, gfx2d_ui_box(1).x + c.width_a);
    }
}

TEST_F(Widgets, InvisibleChildTakesNoSpaceAndNoFocus) {
    column_of({"AB", "CDEF", "GH"}, 2);
    // The hidden text is the longest, 4 * 6 + 10 = 34 wide, so a column that still measured it
    // would be 34 wide, not 22. Its spacing goes too: 13 + 2 + 13 = 28.
    gfx2d_ui_show(2, 0);
    gfx2d_ui_layout();
    expect_box(0, (320 - 22) / 2, (240 - 28) / 2, 22, 28);
    expect_box(3, (320 - 22) / 2, (240 - 28) / 2 + 15, 22, 13);
    EXPECT_EQ(gfx2d_ui_focus_list(), 2);
    // Entries count from 0 and hold widget numbers: with 2 hidden, entry 1 is widget 3.
    EXPECT_EQ(gfx2d_ui_focus_entry(1), 3);
    gfx2d_ui_draw();
    UiBox hidden = gfx2d_ui_box(2);
    EXPECT_EQ(hidden.w, 0);
    // Only the two visible buttons were drawn: the frame holds no pixel outside their boxes.
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            if (!gfx2d_pget(x, y)) continue;
            UiBox a = gfx2d_ui_box(1), b = gfx2d_ui_box(3);
            bool in = (x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h) ||
                      (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h);
            // ASSERT ends the scan at the first stray pixel; EXPECT could report thousands.
            ASSERT_TRUE(in) << x << "," << y;
        }
}

TEST_F(Widgets, ButtonColoursFollowTheFocus) {
    column_of({"AB", "CD"}, 0);
    // No key was sent and no focus set, so the first focusable widget holds the focus by default.
    EXPECT_EQ(gfx2d_ui_focused(), 1);
    gfx2d_ui_draw();
    UiBox f = gfx2d_ui_box(1), n = gfx2d_ui_box(2);
    EXPECT_EQ(gfx2d_pget(f.x, f.y), 0xFFFF00u);
    // The focused fill is the plain fill 0x2A2A3A lightened: each channel moves two fifths of the
    // way to 255, rounded down. 0x2A is 42, and 42 + 213 * 2 / 5 = 127 = 0x7F.
    EXPECT_EQ(gfx2d_pget(f.x + 1, f.y + 1), 0x7F7F88u);
    EXPECT_EQ(gfx2d_pget(n.x, n.y), 0x555577u);
    EXPECT_EQ(gfx2d_pget(n.x + 1, n.y + 1), 0x2A2A3Au);
    // Text is centred in white: "A" starts 5 pixels in and 3 down; its top row is ">".
    EXPECT_EQ(gfx2d_pget(f.x + 6, f.y + 3), 0xFFFFFFu);
    EXPECT_EQ(gfx2d_pget(f.x + 5, f.y + 3), 0x7F7F88u);
    EXPECT_EQ(gfx2d_lighten(0x000000), 0x666666u);
    EXPECT_EQ(gfx2d_lighten(0xFFFFFF), 0xFFFFFFu);

    // A panel with background and border, and a label aligned to its end.
    gfx2d_cls(0);
    gfx2d_ui_reset(2);
    gfx2d_ui_set(0, UI_KIND, UI_PANEL);
    gfx2d_ui_set(0, UI_FIXED_W, 40);
    gfx2d_ui_set(0, UI_FIXED_H, 20);
    gfx2d_ui_set(0, UI_BG, 0x112233);
    gfx2d_ui_set(0, UI_BORDER, 0x445566);
    gfx2d_ui_set(1, UI_KIND, UI_LABEL);
    gfx2d_ui_set(1, UI_PARENT, 0);
    gfx2d_ui_set(1, UI_FIXED_W, 40);
    // The 6-pixel text ends at the label's width of 40, so it starts at 34. The pixel at 33 keeps
    // the panel's colour because the label has no background set.
    gfx2d_ui_set(1, UI_ALIGN, 2);
    gfx2d_ui_set(1, UI_FG, 0x00FF00);
    gfx2d_ui_text(1, "-");
    gfx2d_ui_root(0);
    gfx2d_ui_draw();
    UiBox p = gfx2d_ui_box(0);
    EXPECT_EQ(gfx2d_pget(p.x, p.y), 0x445566u);
    EXPECT_EQ(gfx2d_pget(p.x + 1, p.y + 10), 0x112233u);
    // "-" is the middle row of a 6-pixel cell ending at the label's right edge.
    EXPECT_EQ(gfx2d_pget(p.x + 34, p.y + 3), 0x00FF00u);
    EXPECT_EQ(gfx2d_pget(p.x + 38, p.y + 3), 0x00FF00u);
    EXPECT_EQ(gfx2d_pget(p.x + 33, p.y + 3), 0x112233u);
}

int notified = -1;
void on_event(int32_t* v) { notified = *v; }

TEST_F(Widgets, FocusWrapsAndKeysActivate) {
    column_of({"A", "B", "C"}, 0);
    EXPECT_EQ(gfx2d_ui_focused(), 1);
    // Going back from the first entry wraps to the last, and the next step forward wraps to the
    // first again.
    gfx2d_ui_key('w');
    EXPECT_EQ(gfx2d_ui_focused(), 3);
    gfx2d_ui_key('s');
    EXPECT_EQ(gfx2d_ui_focused(), 1);
    gfx2d_ui_key('s');
    EXPECT_EQ(gfx2d_ui_focused(), 2);

    ASSERT_GE(event_listen(on_event), 0);
    // -1 is no widget number, so the value 2 below can only come from the key press that follows.
    notified = -1;
    gfx2d_ui_key(32);
    EXPECT_TRUE(gfx2d_ui_activated(2));
    EXPECT_FALSE(gfx2d_ui_activated(1));
    EXPECT_EQ(notified, 2);
    // An activation lasts until the next key call. Key 0 ends it and leaves the focus where it is.
    gfx2d_ui_key(0);
    EXPECT_FALSE(gfx2d_ui_activated(2));
    EXPECT_EQ(gfx2d_ui_focused(), 2);
    gfx2d_ui_key(10);
    EXPECT_TRUE(gfx2d_ui_activated(2));
    event_unlisten(on_event);

    // A focus outside the list moves to its first entry before the key acts.
    gfx2d_ui_focus_set(0);
    // Widget 0 is the column and not focusable, so the focus first becomes 1 and the key then
    // steps on to 2.
    gfx2d_ui_key('s');
    EXPECT_EQ(gfx2d_ui_focused(), 2);
    // Nothing focusable: focus -1.
    for (int w = 1; w <= 3; ++w) gfx2d_ui_set(w, UI_FOCUSABLE, 0);
    gfx2d_ui_key('s');
    EXPECT_EQ(gfx2d_ui_focused(), -1);
    gfx2d_ui_root_clear();
    gfx2d_ui_key(32);
    EXPECT_EQ(gfx2d_ui_focused(), -1);
}

TEST_F(Widgets, Texts) {
    gfx2d_ui_reset(2);
    EXPECT_STREQ(gfx2d_ui_text_of(0), "");
    // Longer than a widget's own text can be: the first 95 characters are kept and the rest is
    // dropped.
    std::string longtext(200, 'q');
    gfx2d_ui_text(0, longtext.c_str());
    EXPECT_EQ(std::string(gfx2d_ui_text_of(0)), std::string(95, 'q'));
    gfx2d_ui_text_ref(0, "ref");
    EXPECT_EQ(std::string(gfx2d_ui_text_of(0)), std::string(95, 'q')) << "own text wins until the reset";
    gfx2d_ui_text_ref(1, "ref");
    EXPECT_STREQ(gfx2d_ui_text_of(1), "ref");
    // The lowest int32_t is written as a subtraction because 2147483648 does not fit an int
    // literal. Its magnitude has no positive int32_t, so plain negation would overflow while
    // formatting.
    gfx2d_ui_number(1, -2147483647 - 1);
    EXPECT_STREQ(gfx2d_ui_text_of(1), "-2147483648");
    gfx2d_ui_number(1, 42);
    EXPECT_STREQ(gfx2d_ui_text_of(1), "42");
    gfx2d_ui_text(5, "outside the count");
    EXPECT_STREQ(gfx2d_ui_text_of(5), "");
    gfx2d_ui_reset(2);
    EXPECT_STREQ(gfx2d_ui_text_of(0), "");
    EXPECT_STREQ(gfx2d_ui_text_of(1), "");
    EXPECT_EQ(gfx2d_ui_align_of(0, 1), 0);
    gfx2d_ui_set(1, UI_ALIGN, 2);
    EXPECT_EQ(gfx2d_ui_align_of(0, 1), 2);
    // An explicit 0 on the container overrides the child's 2, while an unset container lets the
    // child decide. Unset and 0 must therefore stay distinct.
    gfx2d_ui_set(0, UI_ALIGN, 0);
    EXPECT_EQ(gfx2d_ui_align_of(0, 1), 0);
}

// Widgets 1 and 2 are each other's parent and 0 is its own. A walk up or down these links without
// a bound would hang the test rather than fail it.
TEST_F(Widgets, BadParentChainsStayFinite) {
    gfx2d_ui_reset(3);
    gfx2d_ui_set(0, UI_KIND, UI_COLUMN);
    gfx2d_ui_set(1, UI_PARENT, 2);
    gfx2d_ui_set(2, UI_PARENT, 1);
    gfx2d_ui_set(0, UI_PARENT, 0);
    gfx2d_ui_set(1, UI_FOCUSABLE, 1);
    gfx2d_ui_root(0);
    EXPECT_EQ(gfx2d_ui_is_within(1, 0), 0);
    gfx2d_ui_draw();
    gfx2d_ui_key('s');
    // Widget 1 is focusable but not reachable from the root, so it gets no focus.
    EXPECT_EQ(gfx2d_ui_focused(), -1);
}

}  // namespace
