// The UI frame: focus moves and wrapping, hover and popup rules, the pad's edges and repeats, the
// scale, the tooltip's placement, the screen reset and the typed-text log.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/hiker/hiker.h"
#include "game/hiker/movement.h"
#include "game/hiker/screen_router.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "support/tmpdir.h"
#include "ui/widgets.h"
#include "ui_record.h"

using namespace uirec;

namespace {

// Adds a column of plain widgets to the recording base. Widgets are numbered from 0 in the order
// they are hit in a frame, so the loop index is also the focus number.
class UiFrame : public UiTest {
protected:
    // One frame of n stacked 40-pixel widgets; returns the ids that reported the focus.
    std::vector<int> widgets(int n) {
        std::vector<int> focused;
        // A pitch of 50 with a height of 40 leaves gaps of 10 that belong to no widget. Row i
        // covers 100 + 50 * i to 140 + 50 * i.
        for (int i = 0; i < n; i++)
            if (ui_hit(100, 100 + 50 * i, 300, 40)) focused.push_back(i);
        return focused;
    }
};

TEST_F(UiFrame, FocusMovesAndWraps) {
    struct Case {
        const char* what;
        int widgets, focus;
        std::vector<int> keys;
        bool shift;
        int want;
    };
    // Keys pressed together do not add up: the later one in the order Tab, Up, Down sets the step,
    // so Tab with Down is +1 and not +2. Wrapping needs a widget count, which is why an empty
    // screen leaves the focus at 5 even with Down pressed.
    const Case cases[] = {
        {"Tab on the last wraps to the first", 4, 3, {KEY_TAB}, false, 0},
        {"Shift+Tab on the first wraps to the last", 4, 0, {KEY_TAB}, true, 3},
        {"Down moves on", 4, 1, {KEY_DOWN}, false, 2},
        {"Up on the first wraps to the last", 4, 0, {KEY_UP}, false, 3},
        {"Down on the last wraps to the first", 4, 3, {KEY_DOWN}, false, 0},
        {"Tab and Down together give +1", 4, 1, {KEY_TAB, KEY_DOWN}, false, 2},
        {"Up and Down together give +1", 4, 1, {KEY_UP, KEY_DOWN}, false, 2},
        {"Shift+Tab then Down give +1", 4, 1, {KEY_TAB, KEY_DOWN}, true, 2},
        {"a focus beyond the widgets falls back to the first", 3, 5, {}, false, 0},
        {"a screen without widgets keeps the focus", 0, 5, {KEY_DOWN}, false, 5},
    };
    for (const Case& c : cases) {
        // Called again by hand because one test body runs all the rows, and each needs a fresh
        // frame state.
        SetUp();
        ui_input.focus = c.focus;
        if (c.shift) {
            // Shift goes down a frame before Tab and is still down with it. It is given twice
            // because held keys have to be set again for each frame.
            hold(KEY_SHIFT);
            begin();
            end();
            hold(KEY_SHIFT);
        }
        for (int k : c.keys) hold(k);
        begin();
        widgets(c.widgets);
        end();
        EXPECT_EQ(ui_input.focus, c.want) << c.what;
    }
}

TEST_F(UiFrame, HorizontalStepsTakeTheLaterKey) {
    hold(KEY_LEFT);
    hold(KEY_RIGHT);
    begin();
    EXPECT_EQ(ui_input.step_x, 1);
    end();
    // An empty frame lets both keys go, so that Left counts as a new press afterwards.
    begin();
    end();
    hold(KEY_LEFT);
    begin();
    EXPECT_EQ(ui_input.step_x, -1);
    // Set after the frame has begun, so it does not act in this one but counts as already down
    // when the next one starts.
    hold(KEY_ENTER);
    end();
    hold(KEY_ENTER);
    hold(KEY_SPACE);
    hold(KEY_BACKSPACE);
    begin();
    EXPECT_FALSE(ui_input.confirm) << "Enter held from the frame before is no press";
    EXPECT_TRUE(ui_input.space);
    EXPECT_TRUE(ui_input.erase);
    end();
}

TEST_F(UiFrame, HoverFocusesOnlyWhenTheMouseMoves) {
    // The height works out at 210, inside widget 2, which covers 200 to 240. The pointer then
    // stays there while Down moves the focus away from it.
    mouse(150, 100 + 50 * 2 + 10);
    begin();
    widgets(4);
    end();
    EXPECT_EQ(ui_input.focus, 2) << "the mouse moved onto widget 2";
    hold(KEY_DOWN);
    begin();
    widgets(4);
    end();
    EXPECT_EQ(ui_input.focus, 3);
    begin();
    widgets(4);
    end();
    EXPECT_EQ(ui_input.focus, 3) << "a resting mouse does not take the focus back";
    mouse(150, 100 + 50 * 2 + 10, true);
    begin();
    widgets(4);
    end();
    EXPECT_EQ(ui_input.focus, 2) << "a click does";
}

TEST_F(UiFrame, AnOpenPopupCapturesTheMouse) {
    // Frame 1: the popup opens below widget 0 with one widget inside.
    begin();
    widgets(3);
    ui_popup_place(100, 100, 300, 40, 200, 60, 0, 1920);
    ui_popup_begin(200, 60);
    ui_hit(ui_input.popup_x, ui_input.popup_y, 200, 60);
    ui_popup_end();
    end();
    // Frame 2: hovering and clicking widget 2 outside the popup reach nothing.
    int before = ui_input.focus;
    mouse(150, 100 + 50 * 2 + 10, true);
    begin();
    EXPECT_TRUE(ui_input.popup_was_open);
    EXPECT_TRUE(ui_popup_clicked_outside());
    widgets(3);
    EXPECT_FALSE(ui_mouse_over(100, 200, 300, 40));
    end();
    EXPECT_EQ(ui_input.focus, before);
}

TEST_F(UiFrame, PopupFlagsClearOneFrameAfterTheOwnerStops) {
    begin();
    ui_popup_place(100, 100, 300, 40, 200, 60, 0, 1920);
    ui_popup_begin(200, 60);
    ui_popup_end();
    end();
    begin();
    EXPECT_TRUE(ui_input.popup_was_open);
    end();
    begin();
    EXPECT_FALSE(ui_input.popup_was_open);
    // Moved after the frame has begun, so the move is noticed by the next one. A height of 160 is
    // inside widget 1, which covers 150 to 190.
    mouse(150, 160);
    end();
    begin();
    widgets(3);
    end();
    EXPECT_EQ(ui_input.focus, 1) << "with no popup the mouse focuses widgets again";
}

TEST_F(UiFrame, RowsOutsideTheClipBandIgnoreTheMouse) {
    // The pointer is at 360, inside row 5, which covers 350 to 390. The band runs from 100 to 300,
    // so that row is hidden and even a click on it does nothing.
    mouse(150, 100 + 50 * 5 + 10, true);
    begin();
    ui_scroll_list(0, 100, 100, 300, 200, 1000);
    widgets(8);
    ui_scroll_end();
    end();
    EXPECT_EQ(ui_input.focus, 0) << "row 5 lies below the band's bottom at 300";
    mouse(150, 100 + 50 * 2 + 10, true);
    begin();
    ui_scroll_list(0, 100, 100, 300, 200, 1000);
    widgets(8);
    ui_scroll_end();
    end();
    // Row 2 covers 200 to 240, inside the band, and keeps its number there.
    EXPECT_EQ(ui_input.focus, 2);
}

// Pad frames: the first pad with buttons and the left stick (16.16), then the UI frame's start.
struct PadFrame {
    int buttons;
    int lx, ly;
};

// Adds a simulated pad to the widget fixture, with keyboard and mouse left idle.
class UiPad : public UiFrame {
protected:
    // The pad is filled in first, then its edges are computed, and then the frame starts and uses
    // them. The frame is left open so that a test can look at the steps, and the test has to close
    // it. A stick value of 65536 is full deflection.
    void pad(const PadFrame& f, float dt = 0.01f) {
        input_state.pads[0].connected = 1;
        input_state.pads[0].buttons = f.buttons;
        input_state.pads[0].axes[0] = f.lx;
        input_state.pads[0].axes[1] = f.ly;
        pad_menu_edges();
        begin(dt);
    }
};

TEST_F(UiPad, FirstFrameGivesNoEdges) {
    // There is no earlier sample to compare with, so buttons already down when the pad is first
    // seen are not taken as presses.
    pad({1 << PAD_A | 1 << PAD_DOWN, 0, 0});
    EXPECT_FALSE(ui_input.confirm);
    EXPECT_EQ(ui_input.step_y, 0);
    EXPECT_FALSE(pad_in_use);
    end();
    pad({1 << PAD_DOWN, 0, 0});
    EXPECT_EQ(ui_input.step_y, 0) << "the held direction waits as after a press";
    EXPECT_TRUE(pad_in_use) << "A let go: the mask changed";
    end();
}

TEST_F(UiPad, HeldDirectionRepeatsAtTheTableTimes) {
    // A neutral first frame gives the edge detection its sample, so that Down in the loop counts
    // as a press.
    pad({0, 0, 0});
    end();
    // Millisecond frames, so that each step falls within a frame of its time.
    std::vector<float> steps;
    for (int frame = 0; frame < 700; frame++) {
        pad({1 << PAD_DOWN, 0, 0}, 0.001f);
        if (ui_input.step_y != 0) {
            EXPECT_EQ(ui_input.step_y, 1);
            steps.push_back((float)frame * 0.001f);
        }
        end();
    }
    ASSERT_EQ(steps.size(), 4u);
    // The press steps at once, the first repeat waits 0.42 seconds and the later ones 0.11 each.
    // The next would come at 0.75, after the 700 frames of a millisecond have ended.
    const float want[4] = {0.0f, 0.42f, 0.53f, 0.64f};
    for (int i = 0; i < 4; i++) EXPECT_NEAR(steps[(size_t)i], want[i], 0.0025f) << "step " << i;
    EXPECT_TRUE(pad_in_use);
}

TEST_F(UiPad, DirectionsAndButtons) {
    struct Case {
        const char* what;
        PadFrame f;
        int step_y, step_x;
        bool confirm;
    };
    // The stick's threshold is 0.6 of 65536, or 39321.6, so 39321 falls short and 39322 passes.
    // When the two devices disagree, down and right win, as they do on the keyboard.
    const Case cases[] = {
        {"d-pad down and stick up give +1", {1 << PAD_DOWN, 0, -65536}, 1, 0, false},
        {"stick up alone gives -1", {0, 0, -65536}, -1, 0, false},
        {"stick exactly at 0.6 is not pushed", {0, 0, -39321}, 0, 0, false},
        {"stick just past 0.6 is", {0, 0, -39322}, -1, 0, false},
        {"d-pad left and stick right give +1", {1 << PAD_LEFT, 65536, 0}, 0, 1, false},
        {"A confirms", {1 << PAD_A, 0, 0}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SetUp();
        pad({0, 0, 0});
        end();
        pad(c.f);
        EXPECT_EQ(ui_input.step_y, c.step_y) << c.what;
        EXPECT_EQ(ui_input.step_x, c.step_x) << c.what;
        EXPECT_EQ(ui_input.confirm, c.confirm) << c.what;
        end();
    }
}

TEST_F(UiPad, NewDirectionRestartsTheWait) {
    pad({0, 0, 0});
    end();
    pad({1 << PAD_DOWN, 0, 0});
    end();
    // Thirty frames of 0.01 make 0.3 seconds, still short of the first repeat, so the vertical
    // step seen below is not an ordinary repeat.
    for (int i = 0; i < 30; i++) {
        pad({1 << PAD_DOWN, 0, 0});
        end();
    }
    pad({1 << PAD_DOWN | 1 << PAD_RIGHT, 0, 0});
    EXPECT_EQ(ui_input.step_x, 1) << "the new direction steps at once";
    EXPECT_EQ(ui_input.step_y, 1) << "with the held one";
    end();
    // The full first wait starts over, for the direction that was already held as well.
    EXPECT_FLOAT_EQ(pad_menu.repeat, 0.42f);
}

TEST_F(UiPad, LosingThePadClearsTheSneakToggle) {
    pad({0, 0, 0});
    end();
    pad_sneak_toggle = 1;
    input_state.pads[0].connected = 0;
    // The flag is cleared at the change from present to missing. The second call below finds the
    // pad already missing and leaves the flag alone.
    pad_menu_edges();
    EXPECT_EQ(pad_sneak_toggle, 0);
    EXPECT_EQ(pad_menu.now, 0);
    pad_sneak_toggle = 1;
    pad_menu_edges();
    EXPECT_EQ(pad_sneak_toggle, 1) << "only the loss of a sampled pad clears it";
    begin();
    EXPECT_EQ(ui_input.step_y, 0);
    end();
}

TEST_F(UiFrame, ScaleAndPixelSizes) {
    struct Case {
        int height;
        float hud;
        int n, want;
    };
    // A size is scaled by the height over 1080 and by the hud option, then cut toward zero: 7 at
    // half scale is 3.5 and gives 3, and -7 gives -3, not -4. A hud of 0 counts as 1.
    const Case cases[] = {
        {1080, 1.0f, 28, 28}, {540, 1.0f, 7, 3},   {540, 1.0f, -7, -3},
        {1080, 1.5f, 10, 15}, {1080, 0.0f, 10, 10}, {720, 0.0f, 30, 20},
    };
    for (const Case& c : cases) {
        // The scale is worked out when a frame begins, so the height and the option have to be set
        // before that.
        gl_window.height = c.height;
        settings_hud = c.hud;
        begin();
        EXPECT_EQ(ui_px(c.n), c.want) << c.height << " lines, hud " << c.hud << ", " << c.n << " px";
        end();
    }
}

TEST_F(UiFrame, ClockFadeAndEase) {
    ui_fade = 0.0f;
    begin(0.1f);
    // The fade gains 5.5 a second, so 0.1 seconds give 0.55. The second such frame would pass 1
    // and is held there.
    EXPECT_NEAR(ui_fade, 0.55f, 1e-5f);
    EXPECT_NEAR(ui_clock, 0.1f, 1e-6f);
    end();
    begin(0.1f);
    EXPECT_FLOAT_EQ(ui_fade, 1.0f);
    EXPECT_NEAR(ui_ease(0.0f, 100), 100.0f, 1e-4f) << "k is capped at 1";
    end();
    begin(0.01f);
    // The share of the way covered is 18 times the frame time, 0.18 here. In the longer frame
    // above it would be 1.8, and without the cap the value would overshoot its target.
    EXPECT_NEAR(ui_ease(0.0f, 100), 18.0f, 1e-3f);
    EXPECT_EQ(ui_ease(99.7f, 100), 100.0f) << "within half a pixel it snaps";
    end();
}

TEST_F(UiFrame, TooltipStaysInsideTheWindow) {
    // Anchored by a focused widget near the top right corner: below its anchor, shifted left.
    ui_input.focus = 0;
    begin();
    // The anchor is 4 pixels from the top, too near for a box above it, so the box opens 50 below
    // the anchor's top.
    ui_hit(1880, 4, 30, 30);
    ui_input.tip_title = "Boots";
    // Clears the recording after the widget, so that what follows is the tooltip alone, which is
    // drawn when the frame ends.
    reset();
    end();
    std::vector<Quad> q = quads();
    ASSERT_FALSE(q.empty());
    Rect box = rect(q[0]);
    EXPECT_EQ(pal(q[0]), 13);
    EXPECT_NEAR(q[0].a, 0.92f, 1e-6f);
    int w = 5 * 10 + 28;  // "Boots" at 20 px with half-em glyphs
    // The box is 78 wide and kept 10 from the window's right edge: 1920 - 10 - 78 = 1832. Half of
    // the 28 of padding is the text's inset of 14.
    EXPECT_EQ(box, (Rect{1920 - 10 - w, 4 + 50, w, 36}));
    std::vector<Text> t = texts(q);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].x, box.x + 14);
    EXPECT_EQ(t[0].y, box.y + 6);
    EXPECT_EQ(t[0].pal, 4);
}

TEST_F(UiFrame, TooltipWithALineOpensAboveItsAnchor) {
    mouse(600, 500);
    begin();
    ui_hit(500, 480, 200, 40);
    ui_input.tip_title = "Axe";
    ui_input.tip_line = "Fells deadwood";
    reset();
    end();
    std::vector<Quad> q = quads();
    ASSERT_FALSE(q.empty());
    int w = 14 * 17 / 2 + 28;  // the line is the wider text
    // The line has 14 glyphs at size 17, 119 pixels, and with the padding the box is 147 wide. It
    // sits 10 above the pointer: 500 - 60 - 10 = 430.
    EXPECT_EQ(rect(q[0]), (Rect{600, 500 - 60 - 10, w, 60})) << "anchored at the mouse";
    std::vector<Text> t = texts(q);
    ASSERT_EQ(t.size(), 2u) << "the title, then the line";
    EXPECT_EQ(t[1].pal, 5);
    EXPECT_EQ(t[1].y, 430 + 32);
}

TEST_F(UiFrame, ScreenResetClearsTheWidgetState) {
    ui_input.focus = 7;
    ui_input.tip_title = "x";
    ui_input.popup_open = ui_input.popup_was_open = ui_input.popup_inside = ui_input.popup_outside = true;
    // Set to a value that the reset must leave alone, unlike the focus, the popup flags and the
    // tooltip.
    ui_input.capture = 6;
    ui_fade = 1.0f;
    ui_screen_reset(3);
    EXPECT_EQ(screen_id, 3);
    EXPECT_EQ(ui_input.focus, 0);
    EXPECT_EQ(ui_fade, 0.0f);
    EXPECT_TRUE(ui_input.tip_title.empty());
    EXPECT_FALSE(ui_input.popup_open || ui_input.popup_was_open || ui_input.popup_inside || ui_input.popup_outside);
    EXPECT_EQ(ui_input.capture, 6) << "a key capture survives screen switches";
}

TEST_F(UiFrame, TypedTextLog) {
    // Declared before the guards, so the folder outlives the variable that points into it.
    tvtest::TmpDir dir("uitext");
    std::string path = dir / "typed.log";
    tvtest::EnvGuard dev("R3D_DEV", "1"), log("R3D_TEXT_LOG", path.c_str());
    // The switch may hold an answer from before the guard was set, and the log is written only
    // with the developer switch on.
    dev_switch_state = -1;
    type("hé ");
    begin();
    EXPECT_EQ(ui_input.typed, "hé ");
    end();
    // A second frame without text, to show that it adds no empty entry to the log.
    begin();
    end();
    // Drops the cached answer, so that later tests do not inherit a developer switch that was on
    // just for this one.
    dev_switch_state = -1;
    std::string text;
    ASSERT_TRUE(file_read_all(path, &text));
    // Three characters are four bytes: the accented letter is the pair 195 169 in UTF-8, and the
    // trailing space is kept as 32.
    EXPECT_EQ(text, "typed \"hé \" bytes 104 195 169 32 \n") << "one line, only for the frame with text";
}

}  // namespace
