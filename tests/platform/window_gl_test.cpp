// The game window on a real (virtual) display, fed with synthetic SDL events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/input.h"
#include "platform/window.h"
#include "support/sdl_events.h"

namespace {

using namespace tvtest;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_open(320, 240, 3, "Tavrin Vero");
        ASSERT_NE(window_handle(), nullptr) << SDL_GetError();
        SDL_SetEventFilter(drop_real_focus, nullptr);
        // Let the display's own events (mapping, focus, pointer entry) go by first.
        for (int i = 0; i < 5; i++) {
            SDL_Delay(5);
            win_pump();
        }
        window_state.close = 0;
        memset(window_state.keys, 0, sizeof window_state.keys);
    }
};

TEST_F(WindowTest, KitWindowIsScaledAndMadeForGl) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_handle(), &w, &h);
    EXPECT_EQ(window_system_dpi(), 96);
    EXPECT_EQ(window_state.scale, 3);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(h, 720);
    EXPECT_STREQ(SDL_GetWindowTitle(window_handle()), "Tavrin Vero");
    EXPECT_TRUE(SDL_GetWindowFlags(window_handle()) & SDL_WINDOW_OPENGL);
    void* dpy = nullptr;
    unsigned long xw = 0;
    EXPECT_EQ(window_native_x11(&dpy, &xw), 1);
    EXPECT_NE(dpy, nullptr);
    EXPECT_NE(xw, 0u);

    // A second open keeps the window and its size, and takes the new logical size and title.
    SDL_Window* first = window_handle();
    window_open(640, 480, 1, "Other");
    SDL_GetWindowSize(window_handle(), &w, &h);
    EXPECT_EQ(window_handle(), first);
    EXPECT_EQ(w, 960);
    EXPECT_EQ(window_state.scale, 1);
    EXPECT_EQ(window_state.width, 640);
    EXPECT_STREQ(SDL_GetWindowTitle(window_handle()), "Other");
    window_open(320, 240, 3, "Tavrin Vero");
}

TEST_F(WindowTest, CloseButtonAltF4AndCloseSetTheFlagOnly) {
    EXPECT_EQ(window_is_open(), 1);
    push_window_event(SDL_WINDOWEVENT_CLOSE);
    win_pump();
    EXPECT_EQ(window_is_open(), 0);
    EXPECT_NE(SDL_GetWindowFromID(win_id()), nullptr);

    window_state.close = 0;
    push_key(true, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
    EXPECT_EQ(win_pump(), 0);
    EXPECT_EQ(window_is_open(), 0);

    window_state.close = 0;
    window_close();
    EXPECT_EQ(window_is_open(), 0);
    EXPECT_EQ(window_state.cursor_mode, 0);
    EXPECT_NE(window_handle(), nullptr);
}

TEST_F(WindowTest, KeysByPositionAndTheFrameKey) {
    // A French layout puts "a" on the US "q" key: the code stays "q", the frame key is "a".
    push_key(true, SDL_SCANCODE_Q, 'a');
    EXPECT_EQ(win_pump(), 'a');
    EXPECT_TRUE(key_held('q'));
    EXPECT_FALSE(key_held('a'));
    push_key(false, SDL_SCANCODE_Q, 'a');
    win_pump();
    EXPECT_FALSE(key_held('q'));

    // Shift upper-cases a letter's frame key; the held set keeps the lower-case code.
    push_key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    push_key(true, SDL_SCANCODE_W, 'w', KMOD_LSHIFT);
    EXPECT_EQ(win_pump(), 'W');
    EXPECT_TRUE(key_held('w'));
    EXPECT_TRUE(key_held(KEY_SHIFT));

    // The last key-down of a pump wins; arrows read as w a s d; Shift alone changes nothing.
    push_key(true, SDL_SCANCODE_LEFT, SDLK_LEFT);
    push_key(true, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT);
    EXPECT_EQ(win_pump(), 'a');
    EXPECT_EQ(win_pump(), 0);

    // Right Ctrl and Alt, the keypad Enter, keypad keys with and without Num Lock.
    push_key(true, SDL_SCANCODE_RCTRL, SDLK_RCTRL);
    push_key(true, SDL_SCANCODE_RALT, SDLK_RALT);
    push_key(true, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
    push_key(true, SDL_SCANCODE_KP_7, SDLK_KP_7);
    push_key(true, SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NUM);
    EXPECT_EQ(win_pump(), 10);
    EXPECT_TRUE(key_held(KEY_CTRL));
    EXPECT_TRUE(key_held(KEY_ALT));
    EXPECT_TRUE(key_held(KEY_ENTER));
    EXPECT_TRUE(key_held(KEY_HOME));
    EXPECT_TRUE(key_held(KEY_NUM0 + 3));

    // Losing the focus releases everything.
    window_state.buttons = 3;
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    win_pump();
    uint32_t k[8];
    keyboard_state_copy(k);
    for (uint32_t w : k) EXPECT_EQ(w, 0u);
    EXPECT_EQ(window_state.buttons, 0);
}

// A slow frame: a key or button that goes down and up again among one pump's events reads as held in
// that frame's snapshot (pressed) and as up in the next (released); one held across frames is unchanged.
TEST_F(WindowTest, ATapBetweenTwoFramesIsPressedInTheNext) {
    input_poll();
    push_key(true, SDL_SCANCODE_E, 'e');
    push_key(false, SDL_SCANCODE_E, 'e');
    push_button(true, SDL_BUTTON_LEFT);
    push_button(false, SDL_BUTTON_LEFT);
    push_key(true, SDL_SCANCODE_W, 'w');
    EXPECT_EQ(input_poll(), 'w');
    EXPECT_EQ(key_pressed('e'), 1);
    EXPECT_EQ(key_pressed('w'), 1);
    EXPECT_EQ(mouse_button(0), 1);
    input_poll();
    EXPECT_EQ(key_released('e'), 1);
    EXPECT_EQ(key_down('e'), 0);
    EXPECT_EQ(mouse_button(0), 0);
    EXPECT_EQ(key_down('w'), 1);
    EXPECT_EQ(key_pressed('w'), 0);
    // Losing the focus in the same pump drops the tap with the held keys.
    push_key(true, SDL_SCANCODE_E, 'e');
    push_key(false, SDL_SCANCODE_E, 'e');
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    input_poll();
    EXPECT_EQ(key_down('e'), 0);
    EXPECT_EQ(key_down('w'), 0);
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    input_poll();
}

// The same for a pad button: a virtual pad's A pressed and released among one pump's events.
TEST_F(WindowTest, APadTapBetweenTwoFramesIsPressedInTheNext) {
    // Other test windows on the display may hold the focus; SDL drops pad input of a window without it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    input_poll();
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    input_poll();
    ASSERT_EQ(pad_connected(0), 1);
    SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(pad_button(0, PAD_A), 0);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickUpdate();
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickUpdate();
    input_poll();
    EXPECT_EQ(pad_button(0, PAD_A), 1);
    EXPECT_EQ(input_state.pads[0].buttons_before >> PAD_A & 1, 0);
    input_poll();
    EXPECT_EQ(pad_button(0, PAD_A), 0);
    SDL_JoystickDetachVirtual(device);
    input_poll();
}

TEST_F(WindowTest, TypedTextArrivesAsUtf16Units) {
    window_text_take(nullptr, 0);
    push_text("a\xC3\xA9\xF0\x9F\x98\x80");  // a, e acute, an emoji
    push_text("\t\x7F\r");  // control characters and 127 are never queued
    push_text("\xFF");  // a damaged sequence
    win_pump();
    uint16_t u[64];
    ASSERT_EQ(window_text_take(u, 64), 5);
    EXPECT_EQ(u[0], 'a');
    EXPECT_EQ(u[1], 0xE9);
    EXPECT_EQ(u[2], 0xD83D);
    EXPECT_EQ(u[3], 0xDE00);
    EXPECT_EQ(u[4], 0xFFFD);
    EXPECT_EQ(window_text_take(u, 64), 0);

    // Left Alt makes shortcuts, not text; AltGr types.
    push_key(true, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    push_text("s");
    push_key(false, SDL_SCANCODE_LALT, SDLK_LALT);
    push_key(true, SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT);
    push_text("@");
    win_pump();
    ASSERT_EQ(window_text_take(u, 64), 1);
    EXPECT_EQ(u[0], '@');

    // 64 units at most before a take; a short take drops the rest.
    for (int i = 0; i < 13; i++) push_text("abcde");
    win_pump();
    EXPECT_EQ(window_state.typed_n, 64);
    EXPECT_EQ(window_text_take(u, 10), 10);
    EXPECT_EQ(window_text_take(u, 64), 0);
}

TEST_F(WindowTest, MouseButtonsWheelAndPosition) {
    MouseState m;
    mouse_state_read(&m);
    push_button(true, SDL_BUTTON_LEFT);
    push_button(true, SDL_BUTTON_RIGHT);
    push_button(true, SDL_BUTTON_MIDDLE);
    push_button(false, SDL_BUTTON_LEFT);
    push_wheel(-2, -2.0f);
    push_wheel(0, 0.5f);  // part of a step of a fine wheel adds nothing
    push_wheel(1, 1.0f, SDL_MOUSEWHEEL_FLIPPED);
    push_motion(301, 151, 1, 1);
    win_pump();
    EXPECT_EQ(mouse_state_read(&m), -3);
    EXPECT_EQ(m.buttons, 3);  // the left button's click of this pump still reads as down
    EXPECT_EQ(m.x, 100);
    EXPECT_EQ(m.y, 50);
    EXPECT_EQ(m.dx, 0);
    EXPECT_EQ(mouse_state_read(&m), 0);  // the wheel counts since the last read
    push_button(false, SDL_BUTTON_RIGHT);
    push_motion(5000, -40, 0, 0);
    win_pump();
    mouse_state_read(&m);
    EXPECT_EQ(m.buttons, 0);
    EXPECT_EQ(m.x, 319);
    EXPECT_EQ(m.y, 0);
}

// Held to the pushes (the automatic player's window), what the display sends itself (put on the queue
// by SDL_PushEvent directly, as SDL's own pump does) is dropped: a focus change, keys, text,
// pointer motion, a click, the wheel. The pushes get through, and a focus the display takes away
// leaves the pushed keys held.
TEST_F(WindowTest, HeldToThePushesTheDisplaysOwnInputIsDropped) {
    push_key(true, SDL_SCANCODE_D, 'd');
    push_motion(30, 60, 4, 0);
    window_input_pushes_only();  // also drops what the display queued before
    win_pump();
    EXPECT_EQ(window_state.focused, 0);
    EXPECT_FALSE(key_held('d'));
    EXPECT_EQ(window_state.mouse_px, 480);
    EXPECT_EQ(window_state.mouse_py, 360);

    auto display_own = [] {
        push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
        push_key(true, SDL_SCANCODE_A, 'a');
        push_motion(900, 700, 40, 0);
        push_display_button(true, SDL_BUTTON_LEFT);
        push_display_text("q");
        push_wheel(3, 3.0f);
    };
    display_own();
    win_pump();
    MouseState m;
    EXPECT_EQ(window_state.focused, 0);
    EXPECT_FALSE(key_held('a'));
    EXPECT_EQ(window_state.typed_n, 0);
    EXPECT_EQ(mouse_state_read(&m), 0);
    EXPECT_EQ(m.buttons, 0);
    EXPECT_EQ(window_state.mouse_px, 480);

    window_push_focus();
    window_push_key('w', 1);
    window_push_motion(300, 150, 0, 0);
    window_push_button(1, 1);
    window_push_text("e");
    window_push_wheel(-1);
    win_pump();
    EXPECT_EQ(window_state.focused, 1);
    EXPECT_TRUE(key_held('w'));
    EXPECT_EQ(window_state.typed_n, 1);
    EXPECT_EQ(mouse_state_read(&m), -1);
    EXPECT_EQ(m.buttons, 1);
    EXPECT_EQ(m.x, 100);
    EXPECT_EQ(m.y, 50);

    // The display takes the focus away and sends its own again: nothing changes.
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    display_own();
    win_pump();
    EXPECT_EQ(window_state.focused, 1);
    EXPECT_TRUE(key_held('w'));
    EXPECT_FALSE(key_held('a'));
    EXPECT_EQ(mouse_state_read(&m), 0);
    EXPECT_EQ(m.x, 100);
    EXPECT_EQ(m.buttons, 1);

    window_push_key('w', 0);
    window_push_button(1, 0);
    win_pump();
    window_state.typed_n = 0;
    SDL_SetEventFilter(drop_real_focus, nullptr);
}

TEST_F(WindowTest, CursorModesAndRelativeMotion) {
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    win_pump();
    MouseState m;
    push_motion(480, 360, 0, 0);
    win_pump();
    mouse_state_read(&m);
    ASSERT_EQ(m.x, 160);

    cursor_mode_set(2);
    EXPECT_EQ(window_state.cursor_hidden, 1);
    EXPECT_EQ(window_state.cursor_clipped, 1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_TRUE(SDL_GetRelativeMouseMode());
    mouse_state_read(&m);
    push_motion(0, 0, 7, -4);
    push_motion(0, 0, 3, -1);
    win_pump();
    mouse_state_read(&m);
    EXPECT_EQ(m.dx, 10);
    EXPECT_EQ(m.dy, -5);
    EXPECT_EQ(m.x, 170);  // moved by raw counts, not by the reported position
    EXPECT_EQ(m.y, 115);
    push_motion(0, 0, 1000, 1000);
    win_pump();
    mouse_state_read(&m);
    EXPECT_EQ(m.x, 319);
    EXPECT_EQ(m.y, 239);

    // Another window takes the focus: the pointer is let go and shown; coming back restores both.
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    win_pump();
    EXPECT_EQ(window_state.cursor_hidden, 0);
    EXPECT_EQ(window_state.cursor_clipped, 0);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    // The pointer crossing the window in the background (another program warping it) turns nothing.
    mouse_state_read(&m);
    push_motion(10, 20, -480, -270);
    win_pump();
    mouse_state_read(&m);
    EXPECT_EQ(m.dx, 0);
    EXPECT_EQ(m.dy, 0);
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    win_pump();
    EXPECT_TRUE(SDL_GetRelativeMouseMode());
    EXPECT_EQ(window_state.cursor_hidden, 1);

    cursor_mode_set(3);
    EXPECT_FALSE(SDL_GetRelativeMouseMode());
    EXPECT_EQ(window_state.cursor_clipped, 1);
    // SDL grabs only for the window that holds the display's keyboard focus, which other test
    // processes on the same display may have taken.
    if (SDL_GetKeyboardFocus() == window_handle()) {
        EXPECT_TRUE(SDL_GetWindowGrab(window_handle()));
    }
    push_motion(30, 60, 9, 9);
    win_pump();
    mouse_state_read(&m);
    EXPECT_EQ(m.dx, 0);  // raw motion counts only in mode 2; the sums are still emptied
    EXPECT_EQ(window_state.raw_dx, 0);
    EXPECT_EQ(m.x, 10);

    cursor_mode_set(1);
    EXPECT_FALSE(SDL_GetWindowGrab(window_handle()));
    EXPECT_EQ(window_state.cursor_clipped, 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    window_close();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowTest, PresentedPixelsFillTheClientAtTheScale) {
    std::vector<uint32_t> px(320 * 240);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) px[y * 320 + x] = (uint32_t)((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x5A);
    Uint32 t0 = SDL_GetTicks();
    window_present_pixels(px.data(), 320, 240);
    EXPECT_GE(SDL_GetTicks() - t0, 16u);
    SDL_Surface* s = SDL_GetWindowSurface(window_handle());
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, 960);
    struct Probe {
        int x, y;
    } probes[] = {{0, 0}, {1, 2}, {319, 239}, {200, 17}};
    for (const Probe& p : probes)
        for (int dy = 0; dy < 3; dy++)
            for (int dx = 0; dx < 3; dx++) {
                int sx = p.x * 3 + dx, sy = p.y * 3 + dy;
                Uint32 v = *(Uint32*)((Uint8*)s->pixels + sy * s->pitch + sx * 4);
                Uint8 r, g, b;
                SDL_GetRGB(v, s->format, &r, &g, &b);
                ASSERT_EQ(r, p.x & 0xFF) << sx << "," << sy;
                ASSERT_EQ(g, p.y & 0xFF) << sx << "," << sy;
                ASSERT_EQ(b, 0x5A);
            }
}

TEST_F(WindowTest, DisplaysHideShowAndFixedSize) {
    EXPECT_EQ(display_count(), 1);
    int32_t r[4] = {};
    ASSERT_EQ(display_rect(0, r), 1);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], 1920);
    EXPECT_EQ(r[3], 1080);
    EXPECT_EQ(display_rect(1, r), 0);
    EXPECT_EQ(display_rect(-1, r), 0);

    SDL_SetWindowPosition(window_handle(), 10, 10);
    window_center_on_display(0);
    window_center_on_display(5);  // no such display: nothing moves
    SDL_PumpEvents();
    int x = 0, y = 0, top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowBordersSize(window_handle(), &top, &left, &bottom, &right);
    SDL_GetWindowPosition(window_handle(), &x, &y);
    EXPECT_EQ(x - left, (1920 - (960 + left + right)) / 2);
    EXPECT_EQ(y - top, (1080 - (720 + top + bottom)) / 2);

    window_fixed_size_set(1);
    EXPECT_FALSE(SDL_GetWindowFlags(window_handle()) & SDL_WINDOW_RESIZABLE);
    window_fixed_size_set(0);
    EXPECT_TRUE(SDL_GetWindowFlags(window_handle()) & SDL_WINDOW_RESIZABLE);

    window_key_set('w', 1);
    window_state.buttons = 1;
    window_hide();
    EXPECT_TRUE(SDL_GetWindowFlags(window_handle()) & SDL_WINDOW_HIDDEN);
    EXPECT_FALSE(key_held('w'));
    EXPECT_EQ(window_state.buttons, 0);
    window_show();
    EXPECT_TRUE(SDL_GetWindowFlags(window_handle()) & SDL_WINDOW_SHOWN);
    EXPECT_EQ(window_is_open(), 1);
}

TEST_F(WindowTest, IconIsKeptAndSet) {
    std::vector<uint8_t> bgra(16 * 16 * 4, 0x80);
    window_icon_set(bgra.data(), 16, 16);
    ASSERT_NE(window_state.icon, nullptr);
    EXPECT_EQ(window_state.icon->w, 16);
    window_icon_set(nullptr, 0, 0);
    EXPECT_EQ(window_state.icon, nullptr);
}

TEST_F(WindowTest, KeyNamesFollowTheLayout) {
    // The display's layout is US: names are the printed characters, upper-cased.
    struct Case {
        int32_t code;
        const char* name;
    } cases[] = {{'q', "Q"}, {'a', "A"}, {';', ";"}, {'2', "2"}, {'/', "/"}, {KEY_ESC, "Esc"}, {151, ""}};
    for (const Case& c : cases) EXPECT_EQ(key_code_name(c.code), c.name) << c.code;
    EXPECT_EQ(key_layout_char('w'), 'W');
    EXPECT_EQ(key_layout_char(KEY_SPACE), 0);  // no printable position
    EXPECT_EQ(key_layout_char(200), 0);
}

}  // namespace
