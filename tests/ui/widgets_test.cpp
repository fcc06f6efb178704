// Widgets through the recording overlay: what each draws where and in which colour, and how each
// answers the mouse, the keys and the typed text.
#include <gtest/gtest.h>

#include "ui/widgets.h"
#include "ui_record.h"

using namespace uirec;

namespace {

// Tests set up input first with mouse, hold or type, call a widget between begin and end, then
// compare its return value and the quads recorded since the last reset with numbers worked out by
// hand. Widgets take focus ids in call order, counted from 0, so a test picks the focused one by
// writing ui_input.focus after begin, and an id that nothing takes, such as 9, leaves the frame
// without focus. The recorded quads are read in drawing order, as boxes, images or glyph runs, so
// indices into them depend on what a widget draws first. ui_input, input_state, ui_theme and
// key_bindings are shared state that outlives a frame, which is why several loops run SetUp again
// for each case.
class Widgets : public UiTest {
protected:
    // Quads of the white texture that are boxes (not glyphs), in drawing order.
    std::vector<Quad> boxes() { return of_kind(quads(), WHITE); }
};

// Selection outranks focus in the box colour: a selected button has colour 3 whether focused or
// not. Disabling drops the selected look, the highlight and the overlay, and dims the box to 0.35,
// but a focused disabled button still gets colour 2 unless it is also selected.
TEST_F(Widgets, ButtonColoursByState) {
    struct Case {
        bool enabled, selected, focused;
        int box_pal;
        float box_alpha;
        int text_pal;
        bool highlight, second_box;
    };
    const Case cases[] = {
        {true, false, false, 1, 0.92f, 4, false, false}, {true, false, true, 2, 0.8f, 4, true, false},
        {true, true, false, 3, 0.92f, 13, false, false}, {true, true, true, 3, 0.92f, 13, true, true},
        {false, false, true, 2, 0.35f, 5, false, false}, {false, false, false, 1, 0.35f, 5, false, false},
        {false, true, true, 1, 0.35f, 5, false, false},
    };
    for (const Case& c : cases) {
        // The framework has run SetUp once for the test; running it again keeps one case's input
        // and focus out of the next.
        SetUp();
        begin();
        ui_input.focus = c.focused ? 0 : 9;
        reset();
        ui_button(100, 200, 300, 60, "Play", -1, c.enabled, c.selected);
        std::vector<Quad> b = boxes();
        // The highlight is two quads drawn before the button's own box, which moves that box to
        // index 2. An enabled, selected and focused button thus records 2 + 1 + 1 = 4 boxes.
        size_t at = c.highlight ? 2 : 0;
        std::string what = std::string(c.enabled ? "enabled" : "disabled") + (c.selected ? " selected" : "") +
                           (c.focused ? " focused" : "");
        // An assertion, not an expectation: the lines below index into b and would read past its
        // end if the count were short.
        ASSERT_EQ(b.size(), at + 1 + (c.second_box ? 1 : 0)) << what;
        if (c.highlight) {
            EXPECT_EQ(pal(b[0]), 3) << what;
            // The ring stands 3 px outside on each side: 100 - 3, 200 - 3, 300 + 6, 60 + 6.
            EXPECT_EQ(rect(b[0]), (Rect{97, 197, 306, 66})) << what;
            EXPECT_EQ(pal(b[1]), 0) << what;
        }
        EXPECT_EQ(rect(b[at]), (Rect{100, 200, 300, 60})) << what;
        EXPECT_EQ(pal(b[at]), c.box_pal) << what;
        EXPECT_NEAR(b[at].a, c.box_alpha, 1e-6f) << what;
        if (c.second_box) {
            EXPECT_EQ(pal(b[at + 1]), 4);
            EXPECT_NEAR(b[at + 1].a, 0.18f, 1e-6f);
        }
        std::vector<Text> t = texts(quads());
        ASSERT_EQ(t.size(), 1u) << what;
        EXPECT_EQ(t[0].pal, c.text_pal) << what;
        end();
    }
}

// Characters advance by half the text size, spaces included. "Play" at 26 is 4 x 13 = 52 px wide
// and starts at 224. "Continue the trip" has 17 characters but 15 glyphs: 17 x 13 = 221 px at size
// 26, 17 x 9 = 153 px at size 18, so its x is 100 - 26 = 74, the halved overflow truncated towards
// zero.
TEST_F(Widgets, ButtonLabelLayout) {
    struct Case {
        const char* what;
        int w;
        const char* label;
        int icon;
        Text want;
    };
    const Case cases[] = {
        // t = 60 x 44 / 100 = 26, top = 200 + (60 - 26) / 2 - 60 / 22 = 215
        {"centred", 300, "Play", -1, {100 + (300 - 52) / 2, 215, 26, 4, 4, 1}},
        // too wide for 80 px of room: t = max(18, 26 x 80 / 221) = 18, drawn even though it overflows
        {"shrunk to 30 % of the height", 100, "Continue the trip", -1, {100 + (100 - 153) / 2, 200 + 21 - 2, 18, 15, 4, 1}},
        // room 280 - 26 - 8; icon and label centred together: x0 = 100 + (300 - 52 - 26 - 8) / 2
        {"with an icon", 300, "Play", 5, {207 + 26 + 8, 215, 26, 4, 4, 1}},
    };
    // A made-up texture number that the icon's quad must carry.
    ui_theme.icons = 99;
    for (const Case& c : cases) {
        begin();
        ui_input.focus = 9;
        reset();
        ui_button(100, 200, c.w, 60, c.label, c.icon, true, false);
        std::vector<Quad> q = quads();
        std::vector<Text> t = texts(q);
        ASSERT_FALSE(t.empty()) << c.what;
        EXPECT_EQ(t[0].x, c.want.x) << c.what;
        EXPECT_EQ(t[0].y, c.want.y) << c.what;
        EXPECT_EQ(t[0].size, c.want.size) << c.what;
        if (c.icon >= 0) {
            std::vector<Quad> img = of_kind(q, IMAGE);
            ASSERT_EQ(img.size(), 1u);
            // The side is 26 x 5 / 4 = 32 in integers and the top 200 + (60 - 32) / 2 = 214. The
            // label still starts 26 + 8 px after the icon's left edge, since the layout reserves t
            // for the icon, not its drawn 32.
            EXPECT_EQ(rect(img[0]), (Rect{207, 214, 32, 32})) << "5t/4 square, vertically centred";
            EXPECT_EQ(img[0].tex, 99);
            EXPECT_NEAR(img[0].u0, 5.0f / 9.0f, 1e-6f);
            EXPECT_EQ(pal(img[0]), 4) << "in the text colour";
        }
        end();
    }
}

TEST_F(Widgets, ButtonsFireOnTheClickThatFocusesThem) {
    mouse(150, 220, true);
    begin();
    EXPECT_EQ(ui_button(100, 200, 300, 60, "Play", -1, true, false), 1);
    EXPECT_EQ(ui_button(100, 300, 300, 60, "Quit", -1, true, false), 0);
    end();
    EXPECT_EQ(ui_input.focus, 0);
    mouse(150, 320, true);
    // A frame with the buttons up goes between the two presses, so that the second counts as a new
    // click.
    input_state.mouse_buttons = 0;
    begin();
    end();
    mouse(150, 320, true);
    begin();
    ui_button(100, 200, 300, 60, "Play", -1, true, false);
    EXPECT_EQ(ui_button(100, 300, 300, 60, "Quit", -1, false, false), 0) << "a disabled button never fires";
    end();
    EXPECT_EQ(ui_input.focus, 1) << "but it takes the focus";
    // No focus is written here: id 1, left by the click on the disabled button, must carry over
    // into this frame for Enter to reach "Quit".
    hold(KEY_ENTER);
    begin();
    EXPECT_EQ(ui_button(100, 200, 300, 60, "Play", -1, true, false), 0);
    EXPECT_EQ(ui_button(100, 300, 300, 60, "Quit", -1, true, false), 1) << "Enter fires the focused button";
    end();
}

// With three options, 2 stepped forward gives 0 and 0 stepped back gives 2. The value box of this
// row starts at x = 602, so the click at 610 falls on its left arrow and the one at 660 beyond
// that zone, where a click steps forward as on the label. A count of 0 must give 0 without a step.
TEST_F(Widgets, OptionRowWraps) {
    struct Case {
        const char* what;
        int index, count;
        int key;
        int click_x;  // 0 none
        int want;
    };
    const Case cases[] = {
        {"the last stepped forward shows the first", 2, 3, KEY_RIGHT, 0, 0},
        {"the first stepped back shows the last", 0, 3, KEY_LEFT, 0, 2},
        {"Enter steps forward", 1, 3, KEY_ENTER, 0, 2},
        {"Space steps forward", 1, 3, KEY_SPACE, 0, 2},
        {"a click on the label steps forward", 1, 3, 0, 150, 2},
        {"a click in the left arrow zone steps back", 1, 3, 0, 610, 0},
        {"a click just past the zone steps forward", 1, 3, 0, 660, 2},
        {"an empty list gives 0", 0, 0, KEY_RIGHT, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        begin();
        end();
        // A zero in key or click_x means that the case leaves that input alone.
        if (c.key) hold(c.key);
        if (c.click_x) mouse(c.click_x, 120, true);
        begin();
        ui_input.focus = 0;
        int got = ui_option_row(100, 100, 800, 50, "Shadows", c.index, c.count, "High");
        end();
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST_F(Widgets, OptionRowGeometry) {
    // Hovering without a press: 620 lies in the left arrow's zone, which lights '<' but changes
    // nothing else.
    mouse(620, 120);
    begin();
    end();
    begin();
    ui_input.focus = 9;
    reset();
    ui_option_row(100, 100, 800, 50, "Shadows", 1, 3, "High");
    std::vector<Quad> b = boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(rect(b[0]), (Rect{100, 100, 800, 50})) << "the row label's box";
    EXPECT_NEAR(b[0].a, 0.5f, 1e-6f);
    // Value box: width min(280, 464), right edge 18 px in, from y + 6 px, h - 12 px.
    EXPECT_EQ(rect(b[1]), (Rect{602, 106, 280, 38}));
    EXPECT_EQ(pal(b[1]), 13);
    std::vector<Text> t = texts(quads());
    ASSERT_EQ(t.size(), 4u);
    // s = 21 and top = 100 + 14 - 2 = 112, each division truncated as it is taken.
    int s = 50 * 42 / 100, top = 100 + (50 - s) / 2 - 50 / 20;
    EXPECT_EQ(t[0].x, 118) << "label 18 px in";
    EXPECT_EQ(t[1].x, 602 + 14);
    EXPECT_EQ(t[1].pal, 4) << "'<' lit: the mouse is in its zone";
    EXPECT_EQ(t[2].x, 882 - 14 - s / 2);
    EXPECT_EQ(t[2].pal, 5);
    // The order of the divisions matters: 4 x 21 / 2 / 2 = 21 puts the value at 721, while halving
    // s first would give 20 and 722.
    EXPECT_EQ(t[3].x, 602 + 140 - 4 * s / 2 / 2) << "the value centred in the box";
    EXPECT_EQ(t[3].pal, 12);
    EXPECT_EQ(t[3].y, top);
    end();
}

// With two states a step either way is the same flip, so Left, Right and Space must each turn 0
// into 1. The switch is 64 x 30 with its right edge 18 px in, x = 900 - 18 - 64 = 818; its 24 px
// knob keeps a 3 px margin, at 818 + 64 - 3 - 24 = 855 when on and 818 + 3 = 821 when off.
TEST_F(Widgets, TogglesFlipOnEitherStepAndDrawTheirSwitch) {
    for (int key : {KEY_LEFT, KEY_RIGHT, KEY_SPACE}) {
        SetUp();
        begin();
        end();
        hold(key);
        begin();
        ui_input.focus = 0;
        EXPECT_EQ(ui_toggle(100, 100, 800, 50, "Subtitles", 0), 1) << key;
        end();
    }
    begin();
    ui_input.focus = 9;
    reset();
    ui_toggle(100, 100, 800, 50, "Subtitles", 1);
    std::vector<Quad> on = boxes();
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ(rect(on[1]), (Rect{818, 110, 64, 30}));
    EXPECT_EQ(pal(on[1]), 3);
    EXPECT_EQ(rect(on[2]), (Rect{855, 113, 24, 24}));
    EXPECT_EQ(pal(on[2]), 4);
    // Empties the recording within the same frame, so off holds the second toggle's quads alone
    // and its indices match those of on.
    reset();
    ui_toggle(100, 100, 800, 50, "Subtitles", 0);
    std::vector<Quad> off = boxes();
    ASSERT_EQ(off.size(), 3u);
    EXPECT_EQ(pal(off[1]), 2);
    EXPECT_NEAR(off[1].a, 0.7f, 1e-6f);
    EXPECT_EQ(rect(off[2]), (Rect{821, 113, 24, 24}));
    EXPECT_EQ(pal(off[2]), 5);
    end();
}

// The row has the focus and Right is held, yet the value must stay 0: being disabled blocks the
// step, not the focus.
TEST_F(Widgets, DisabledDescribedToggleKeepsItsValue) {
    begin();
    end();
    hold(KEY_RIGHT);
    begin();
    ui_input.focus = 0;
    reset();
    EXPECT_EQ(ui_toggle_described(100, 100, 800, 70, "Ray tracing", 0, false, "Needs Vulkan"), 0);
    std::vector<Quad> b = boxes();
    ASSERT_GE(b.size(), 3u);
    // Index 2 because the focus highlight puts two quads before the row's box, as it does for a
    // button.
    EXPECT_NEAR(b[2].a, 0.8f * 0.6f, 1e-6f) << "focused row box, dimmed";
    EXPECT_NEAR(b.back().a, 0.4f, 1e-6f) << "the switch at 0.4";
    end();
}

TEST_F(Widgets, SliderNumberAndInput) {
    struct Case {
        bool percent;
        float value;
        int glyphs;  // "60%" or "0%"
    };
    // The value sits at the range's minimum, so percent mode shows its place in the range... "0%"
    // for 0.6 in 0.6 to 1.4, and the other mode the value itself, "60%".
    for (const Case& c : {Case{true, 0.6f, 3}, Case{false, 0.6f, 2}}) {
        begin();
        ui_input.focus = 9;
        ui_input.percent = c.percent;
        reset();
        ui_slider(100, 100, 800, 50, "Brightness", c.value, 0.6f, 1.4f);
        std::vector<Text> t = texts(quads());
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[1].glyphs, c.glyphs) << (c.percent ? "percent mode" : "fraction");
        EXPECT_EQ(t[1].pal, 5);
        end();
    }
    // Dragging follows the mouse without a click; keys step 5 % of the range.
    int tx = 100 + 800 - 260 - 18;
    mouse(tx + 130, 120, true);
    begin();
    // The track is 260 px wide from tx = 622, so tx + 130 is its middle: 0.6 + 0.5 x 0.8 = 1.0.
    EXPECT_NEAR(ui_slider(100, 100, 800, 50, "Brightness", 0.6f, 0.6f, 1.4f), 1.0f, 1e-5f);
    end();
    mouse(tx + 400, 120, true);
    begin();
    // tx + 400 = 1022 is past the row's right edge at 900, so the value stays as passed in rather
    // than going to the maximum.
    EXPECT_NEAR(ui_slider(100, 100, 800, 50, "Brightness", 0.6f, 0.6f, 1.4f), 0.6f, 1e-5f) << "too far right";
    end();
    // The mouse goes far off the row, so that the key alone moves the value: 1.38 + 0.05 x 0.8 =
    // 1.42, held to 1.4.
    mouse(5000, 5000);
    hold(KEY_RIGHT);
    begin();
    ui_input.focus = 0;
    EXPECT_NEAR(ui_slider(100, 100, 800, 50, "Brightness", 1.38f, 0.6f, 1.4f), 1.4f, 1e-5f) << "clamped";
    end();
}

TEST_F(Widgets, TextFieldEditsWholeCharacters) {
    struct Case {
        const char* what;
        std::string text;
        // Tested against the length before typing, not after: 3 of 4 bytes still takes "xyz" whole
        // and ends at 6, while 4 of 4 takes nothing.
        int max;
        const char* typed;
        bool erase;
        std::string want;
    };
    const Case cases[] = {
        {"Backspace takes a two-byte character whole", "Zo\xc3\xab", 20, "", true, "Zo"},
        {"one byte short takes the whole frame's text", "abc", 4, "xyz", false, "abcxyz"},
        {"at the maximum nothing is added", "abcd", 4, "x", false, "abcd"},
        {"spaces are typed text", "a", 10, " b", false, "a b"},
        {"erase on empty", "", 10, "", true, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        begin();
        end();
        if (c.erase) hold(KEY_BACKSPACE);
        type(c.typed);
        begin();
        ui_input.focus = 0;
        EXPECT_EQ(ui_text_field(100, 100, 800, 50, "Name", c.text, c.max), c.want) << c.what;
        end();
    }
    // The field is id 0 and the button after it id 1; the button is there to give the focus
    // somewhere to go.
    hold(KEY_ENTER);
    begin();
    ui_input.focus = 0;
    ui_text_field(100, 100, 800, 50, "Name", "Sam", 20);
    ui_button_plain(100, 200, 300, 50, "Start", true);
    end();
    EXPECT_EQ(ui_input.focus, 1) << "Enter passes the focus on";
}

// A digit appends as value x 10 + digit and is then held to the range: 5 and "0" make 50, cut to
// 30. Backspace divides by ten, 27 to 2.
TEST_F(Widgets, NumberStepperTyping) {
    struct Case {
        const char* what;
        int value;
        const char* typed;
        bool erase;
        int want;
    };
    const Case cases[] = {
        {"a digit on 0", 0, "5", false, 5},
        {"a second digit passes the maximum", 5, "0", false, 30},
        {"erase drops the last digit", 27, "", true, 2},
        {"letters are ignored", 3, "a", false, 3},
    };
    for (const Case& c : cases) {
        SetUp();
        begin();
        end();
        if (c.erase) hold(KEY_BACKSPACE);
        type(c.typed);
        begin();
        ui_input.focus = 2;  // minus 0, plus 1, field 2
        EXPECT_EQ(ui_number_stepper(100, 100, 300, 50, c.value, 0, 30), c.want) << c.what;
        end();
    }
    begin();
    ui_input.focus = 9;
    EXPECT_EQ(ui_number_stepper(100, 100, 300, 50, 2, 5, 30), 5) << "unfocused, below the minimum: the minimum";
    // The stepper above has already taken ids in this frame, so the count is compared with itself
    // before the call, not with 0.
    int before = ui_input.count;
    reset();
    // An empty range gives 0, which lies outside 10 to 3 either way, and draws a single text in
    // colour 5 with no buttons.
    EXPECT_EQ(ui_number_stepper(100, 100, 300, 50, 7, 10, 3), 0) << "max below min";
    EXPECT_EQ(ui_input.count, before) << "takes no ids";
    std::vector<Text> t = texts(quads());
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].pal, 5);
    end();
    mouse(110, 110, true);
    begin();
    EXPECT_EQ(ui_number_stepper(100, 100, 300, 50, 7, 0, 30), 6) << "the minus button";
    end();
}

// Starts each test from the default bindings, since the captures here rewrite the global
// key_bindings and would otherwise leak into the next test.
class Keys : public Widgets {
protected:
    void SetUp() override {
        Widgets::SetUp();
        keys_default();
        action_mouse_sample();
        action_mouse_sample();
    }
    // Runs one frame holding nothing but the capture, so whatever was pressed beforehand can go
    // nowhere else.
    void capture_frame() {
        begin();
        ui_key_capture();
        end();
    }
};

TEST_F(Keys, CaptureRules) {
    // Esc cancels; Backspace binds itself as a primary and clears a secondary.
    ui_input.capture = 0;
    // ui_input.capture names the slot being bound: -1 for none, an action's number for its primary
    // key, and that number plus ACTION_COUNT for its secondary.
    hold(KEY_ESC);
    capture_frame();
    EXPECT_EQ(ui_input.capture, -1);
    EXPECT_EQ(key_bindings.primary[0], 'w');

    ui_input.capture = 0;
    hold(KEY_BACKSPACE);
    capture_frame();
    EXPECT_EQ(key_bindings.primary[0], KEY_BACKSPACE);
    EXPECT_EQ(ui_input.capture, -1);

    capture_frame();
    ui_input.capture = 6 + ACTION_COUNT;
    hold(KEY_BACKSPACE);
    capture_frame();
    EXPECT_EQ(key_bindings.secondary[6], 0) << "Use's left click unbound";

    ui_input.capture = 0;
    // No key is pressed for this frame, so the capture must stay on slot 0 instead of falling back
    // to -1.
    capture_frame();
    EXPECT_EQ(ui_input.capture, 0) << "nothing pressed: the capture goes on";
}

// A primary taken from another action is exchanged, so neither is left without one: action 0 gets
// 'a' and action 2 gets 'w'. A secondary is simply moved, and its former owner, action 15, is left
// with 0, unbound.
TEST_F(Keys, PrimarySwapsAndSecondaryMoves) {
    ui_input.capture = 0;
    hold('a');
    capture_frame();
    EXPECT_EQ(key_bindings.primary[0], 'a');
    EXPECT_EQ(key_bindings.primary[2], 'w') << "Left takes Forward's old W";

    ui_input.capture = 6 + ACTION_COUNT;
    input_state.mouse_buttons = 2;
    // The button state has to be sampled after it is set and before the frame, or the capture
    // would not see the press.
    action_mouse_sample();
    capture_frame();
    EXPECT_EQ(key_bindings.secondary[6], 201);
    EXPECT_EQ(key_bindings.secondary[15], 0) << "the right button leaves Photograph";
}

TEST_F(Keys, RowStartsACaptureAndShowsIt) {
    // The secondary box ends 18 px inside the row, so sx = 1000 - 18 - 190 = 792 and the click at
    // 812 hits it.
    int bw = 190, sx = 100 + 900 - 18 - bw;
    mouse(sx + 20, 120, true);
    hold(KEY_SPACE);
    begin();
    reset();
    ui_key_binding(100, 100, 900, 50, "Forward", 0);
    // Secondary slot of action 0, that is 0 + ACTION_COUNT.
    EXPECT_EQ(ui_input.capture, ACTION_COUNT) << "a click on the secondary box";
    EXPECT_FALSE(ui_input.space) << "the rest of the frame sees no Space";
    std::vector<Text> t = texts(quads());
    ASSERT_EQ(t.size(), 3u) << "label, primary key and the prompt";
    EXPECT_EQ(t[1].pal, 12) << "W";
    EXPECT_EQ(t[2].pal, 5);
    end();
    // Ends the first capture by hand and lets a frame pass with the button up, so the next click
    // starts from a clean state.
    ui_input.capture = -1;
    mouse(150, 120, true);
    input_state.mouse_buttons = 0;
    begin();
    end();
    mouse(150, 120, true);
    begin();
    ui_key_binding(100, 100, 900, 50, "Forward", 0);
    EXPECT_EQ(ui_input.capture, 0) << "a click elsewhere on the row captures the primary";
    end();
}

// Moving along the tabs does not select: Right with the first tab focused still returns the
// current 1. Cells are (600 - 16) / 3 = 194 px wide with 8 px gaps, so cell 1 starts at 302 and
// cell 2 at 504, where the click at 509 selects it.
TEST_F(Widgets, TabsSelectOnActivationOnly) {
    const char* labels[3] = {"Video", "Audio", "Game"};
    begin();
    ui_input.focus = 9;
    reset();
    EXPECT_EQ(ui_tabs(100, 100, 600, 50, labels, 3, nullptr, 1), 1);
    std::vector<Quad> b = boxes();
    ASSERT_EQ(b.size(), 2u) << "the selected cell's box and underline";
    int cw = (600 - 16) / 3;
    EXPECT_EQ(rect(b[0]), (Rect{100 + cw + 8, 100, cw, 50}));
    EXPECT_EQ(rect(b[1]), (Rect{100 + cw + 8 + 10, 146, cw - 20, 3}));
    EXPECT_EQ(pal(b[1]), 3);
    std::vector<Text> t = texts(quads());
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].pal, 5);
    EXPECT_EQ(t[1].pal, 4);
    end();
    hold(KEY_RIGHT);
    begin();
    ui_input.focus = 0;
    EXPECT_EQ(ui_tabs(100, 100, 600, 50, labels, 3, nullptr, 1), 1) << "no horizontal step";
    end();
    mouse(100 + 2 * (cw + 8) + 5, 110, true);
    begin();
    EXPECT_EQ(ui_tabs(100, 100, 600, 50, labels, 3, nullptr, 1), 2);
    end();
}

// Focus adds 0.25 to the row's 0.55 alpha and draws a 4 px bar inset 6 px at top and bottom, 70 -
// 12 = 58 high. The tag's three characters take 11 px each, so it starts at 700 - 18 - 33 = 649.
TEST_F(Widgets, ListRowFocusBarAndTag) {
    begin();
    ui_input.focus = 0;
    reset();
    ui_list_row(100, 100, 600, 70, -1, "Ada", "Ranger", "$12", false);
    std::vector<Quad> b = boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[0].a, 0.55f + 0.25f, 1e-6f);
    EXPECT_EQ(rect(b[1]), (Rect{100, 106, 4, 58}));
    std::vector<Text> t = texts(quads());
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].x, 116);
    EXPECT_EQ(t[0].y, 100 + 35 - 27);
    EXPECT_EQ(t[1].size, 18);
    EXPECT_EQ(t[2].x, 100 + 600 - 18 - 3 * 11) << "the tag right-aligned 18 px in";
    EXPECT_EQ(t[2].pal, 12);
    end();
}

TEST_F(Widgets, SwatchesAndIconButtons) {
    // Three colours as consecutive red, green, blue triples; swatch 1 begins at the fourth number,
    // 0.8.
    const float colours[9] = {0, 0, 0, 0.8f, 0.2f, 0.2f, 0.2f, 0.4f, 0.9f};
    // Swatches start 220 px into the row and repeat every 62 px, 50 wide with a gap of 12. The
    // third covers 444 to 494, so the click at 454 picks index 2.
    mouse(100 + 220 + 2 * 62 + 10, 110, true);
    begin();
    EXPECT_EQ(ui_swatch_row(100, 100, "Tent", 0, 3, colours, true), 2);
    end();
    begin();
    ui_input.focus = 9;
    reset();
    ui_swatch_row(100, 100, "Tent", 1, 3, colours, false);
    std::vector<Quad> b = boxes();
    ASSERT_EQ(b.size(), 3u + 4u) << "three swatches and the selected one's four outline bars";
    EXPECT_EQ(rect(b[1]), (Rect{382, 100, 50, 50}));
    EXPECT_NEAR(b[1].r, 0.8f, 1e-6f);
    // The outline follows its own swatch directly in drawing order, ahead of swatch 2, so index 2
    // is the outline's top bar: 382 - 3, 100 - 3, 50 + 6 wide.
    EXPECT_EQ(rect(b[2]), (Rect{379, 97, 56, 3})) << "outline 3 px outside";
    end();
    begin();
    ui_input.focus = 0;
    ui_icon_button(10, 10, 60, 3, "Settings", true);
    EXPECT_EQ(ui_input.tip_title, "Settings");
    // Cleared so that the last check sees only what the disabled button does.
    ui_input.tip_title.clear();
    ui_input.focus = 1;
    EXPECT_EQ(ui_icon_button(10, 80, 60, 3, "Quit", false), 0);
    EXPECT_TRUE(ui_input.tip_title.empty()) << "a disabled one sets no tooltip";
    end();
}

TEST_F(Widgets, RowsOutsideTheBandTakeIdsButDrawNothing) {
    begin();
    ui_scroll_list(1, 100, 100, 600, 200, 1000);
    // Not 9 as elsewhere: the ten rows take ids 0 to 9, so 9 would focus the last one.
    ui_input.focus = 99;
    reset();
    for (int i = 0; i < 10; i++) ui_button(100, 100 + 80 * i, 600, 60, "Row", -1, true, false);
    ui_scroll_end();
    EXPECT_EQ(ui_input.count, 10);
    std::vector<Quad> b = boxes();
    // The band runs from y = 100 to 300. Rows start at 100, 180, 260 and 340: the third spans 260
    // to 320 and is drawn because part of it shows, the fourth starts below. Unfocused rows draw
    // one box each.
    EXPECT_EQ(b.size(), 3u) << "rows 0, 1 and the one that reaches into the band";
    end();
}

}  // namespace
