// The game window on a real (virtual) display, fed with synthetic SDL events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/window.h"

namespace {

Uint32 win_id() { return SDL_GetWindowID(window_handle()); }

void push_key(bool down, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = 0) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = win_id();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void push_window_event(Uint8 ev) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = win_id();
    e.window.event = ev;
    SDL_PushEvent(&e);
}

bool key_held(int code) {
    uint32_t k[8];
    keyboard_state_copy(k);
    return (k[code / 32] >> (code % 32)) & 1;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_open(320, 240, 3, "Tavrin Vero");
        ASSERT_NE(window_handle(), nullptr) << SDL_GetError();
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

}  // namespace
