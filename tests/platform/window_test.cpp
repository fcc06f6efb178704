// The window layer's rules that need no display: scale choice, key codes, and the neutral
// results without a window.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/window.h"

namespace {

TEST(WindowScale, DpiFactorThatFitsTheScreen) {
    // The factor is dpi / 96 rounded to nearest, at least 1, then lowered until the scaled window
    // fits the screen. 143 gives 1.49 and so 1, while 144 gives 1.5 and so 2. An exact fit counts:
    // 960x540 doubled fills 1920x1080, but a screen one pixel narrower brings it back to 1. At 240
    // dpi a 960x720 window wants 3, yet 2160 rows exceed 2000, so it gets 2.
    struct Case {
        int32_t dpi, bw, bh, sw, sh, want;
    } cases[] = {
        {96, 960, 720, 1920, 1080, 1},   {50, 960, 720, 1920, 1080, 1},   {120, 320, 240, 1920, 1080, 1},
        {143, 320, 240, 1920, 1080, 1},  {144, 320, 240, 1920, 1080, 2},  {144, 960, 720, 1920, 1080, 1},
        {144, 960, 540, 1920, 1080, 2},  {240, 320, 240, 1920, 1080, 3},  {240, 960, 720, 3840, 2160, 3},
        {240, 960, 720, 2880, 2000, 2},  {288, 960, 720, 1920, 1080, 1},  {192, 960, 540, 1919, 1080, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window_scale_fit(c.dpi, c.bw, c.bh, c.sw, c.sh), c.want) << c.dpi << " " << c.bw << "x" << c.bh;
}

TEST(WindowKeys, CodesFromScanCodes) {
    // Num Lock matters for the keypad digits and the period; Enter, divide and multiply are listed
    // with one state each. A wanted 0 means the key has no code, as for keypad 5 without Num Lock.
    struct Case {
        SDL_Scancode sc;
        int32_t num_lock, want;
    } cases[] = {
        {SDL_SCANCODE_1, 0, '1'},
        {SDL_SCANCODE_0, 0, '0'},
        {SDL_SCANCODE_EQUALS, 0, '='},
        {SDL_SCANCODE_Q, 0, 'q'},
        {SDL_SCANCODE_GRAVE, 0, '`'},
        {SDL_SCANCODE_APOSTROPHE, 0, '\''},
        {SDL_SCANCODE_BACKSLASH, 0, '\\'},
        {SDL_SCANCODE_NONUSHASH, 0, '\\'},
        {SDL_SCANCODE_SLASH, 0, '/'},
        {SDL_SCANCODE_BACKSPACE, 0, KEY_BACKSPACE},
        {SDL_SCANCODE_RETURN, 0, KEY_ENTER},
        {SDL_SCANCODE_KP_ENTER, 1, KEY_ENTER},
        {SDL_SCANCODE_RSHIFT, 0, KEY_SHIFT},
        {SDL_SCANCODE_RCTRL, 0, KEY_CTRL},
        {SDL_SCANCODE_RALT, 0, KEY_ALT},
        {SDL_SCANCODE_SPACE, 0, KEY_SPACE},
        {SDL_SCANCODE_RIGHT, 0, KEY_RIGHT},
        {SDL_SCANCODE_F1, 0, KEY_F1},
        {SDL_SCANCODE_F12, 0, KEY_F1 + 11},
        {SDL_SCANCODE_PAGEDOWN, 0, KEY_PAGEDOWN},
        {SDL_SCANCODE_CAPSLOCK, 0, KEY_CAPSLOCK},
        {SDL_SCANCODE_KP_0, 1, KEY_NUM0},
        {SDL_SCANCODE_KP_9, 1, KEY_NUM0 + 9},
        {SDL_SCANCODE_KP_PERIOD, 1, KEY_NUM_DECIMAL},
        {SDL_SCANCODE_KP_DIVIDE, 0, KEY_NUM_DIVIDE},
        {SDL_SCANCODE_KP_MULTIPLY, 0, KEY_NUM_MULTIPLY},
        // Without Num Lock the keypad is the navigation block.
        {SDL_SCANCODE_KP_7, 0, KEY_HOME},
        {SDL_SCANCODE_KP_8, 0, KEY_UP},
        {SDL_SCANCODE_KP_3, 0, KEY_PAGEDOWN},
        {SDL_SCANCODE_KP_0, 0, KEY_INSERT},
        {SDL_SCANCODE_KP_PERIOD, 0, KEY_DELETE},
        {SDL_SCANCODE_KP_5, 0, 0},
        {SDL_SCANCODE_UNKNOWN, 0, 0},
        {SDL_SCANCODE_F13, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(key_code_from_scancode(c.sc, c.num_lock), c.want) << (int)c.sc;
    EXPECT_EQ(key_code_from_scancode(-1, 0), 0);
    // SDL_NUM_SCANCODES is one past the last valid index, so it must be rejected like -1.
    EXPECT_EQ(key_code_from_scancode(SDL_NUM_SCANCODES, 0), 0);
    EXPECT_EQ(key_scancode_of('w'), SDL_SCANCODE_W);
    // Two scan codes give a backslash above; the way back picks the main one, not NONUSHASH.
    EXPECT_EQ(key_scancode_of('\\'), SDL_SCANCODE_BACKSLASH);
    // The way back does not cover every code: SDL_SCANCODE_SPACE maps to KEY_SPACE, but KEY_SPACE
    // gives 0 here.
    EXPECT_EQ(key_scancode_of(KEY_SPACE), 0);
    EXPECT_EQ(key_scancode_of(200), 0);
}

TEST(WindowKeys, HeldSetIgnoresCodesOutsideIt) {
    window_key_set(255, 1);
    // The set is 256 bits in eight words, so 256 would need a ninth word. Were it wrapped to 0
    // instead, the loop at the end would find the bit in k[0].
    window_key_set(256, 1);
    window_key_set(-3, 1);
    uint32_t k[8];
    keyboard_state_copy(k);
    // Code 255 is word 255 / 32 = 7, bit 255 % 32 = 31. Equality also shows that -3 set nothing in
    // this word.
    EXPECT_EQ(k[7], 1u << 31);
    window_key_set(255, 0);
    keyboard_state_copy(k);
    for (uint32_t w : k) EXPECT_EQ(w, 0u);
}

TEST(WindowNone, NeutralResultsWithoutAWindow) {
    // The rest holds only while no window exists in this process, so the test stops here if one
    // does.
    ASSERT_EQ(window_handle(), nullptr);
    // A leftover key must not come back from a pump that has no window to read events from.
    window_state.frame_key = 'x';
    EXPECT_EQ(win_pump(), 0);
    // Open means that no close was asked for, not that a window exists.
    EXPECT_EQ(window_is_open(), 1);
    // These four calls have no result to compare; returning without a window, even with null
    // pixels, is the check.
    window_title_set("t");
    window_center_on_display(0);
    window_fixed_size_set(1);
    window_present_pixels(nullptr, 0, 0);
    int32_t r[4];
    EXPECT_EQ(display_rect(-1, r), 0);

    window_state.mouse_x = 7;
    window_state.mouse_y = 9;
    window_state.buttons = 1;
    window_state.wheel = 4;
    window_state.raw_dx = 30;
    MouseState m;
    // The read returns the wheel steps and empties the sums. The 30 raw counts do not reach dx in
    // this cursor mode, but are dropped all the same so they cannot show up as a jump in a later
    // read.
    EXPECT_EQ(mouse_state_read(&m), 4);
    EXPECT_EQ(m.x, 7);
    EXPECT_EQ(m.y, 9);
    EXPECT_EQ(m.buttons, 1);
    EXPECT_EQ(m.dx, 0);
    EXPECT_EQ(window_state.wheel, 0);
    EXPECT_EQ(window_state.raw_dx, 0);
    window_hide();
    // Hiding releases the buttons even without a window, so none stays held.
    EXPECT_EQ(window_state.buttons, 0);

    window_state.typed_n = 3;
    uint16_t u[2];
    // Two of the three queued units fit; the third is discarded, not kept for the next take.
    EXPECT_EQ(window_text_take(u, 2), 2);
    EXPECT_EQ(window_state.typed_n, 0);
}

}  // namespace
