// Synthetic SDL events for the game window of a test: keys, buttons, motion, wheel, text and window
// events, with a filter that keeps the display's own focus changes and pointer motion out.
#pragma once
#include <SDL.h>

#include <cstring>

#include "platform/window.h"

namespace tvtest {

// Other test processes open windows on the same display and take its focus or cross the pointer
// at any time; only the focus changes and motion that a test pushes itself (marked) get through.
inline constexpr Sint32 kPushed = 0x7E57;

inline int SDLCALL drop_real_focus(void*, SDL_Event* e) {
    if (e->type == SDL_MOUSEMOTION) return e->motion.which == (Uint32)kPushed;
    if (e->type != SDL_WINDOWEVENT || e->window.data1 == kPushed) return 1;
    return e->window.event != SDL_WINDOWEVENT_FOCUS_GAINED && e->window.event != SDL_WINDOWEVENT_FOCUS_LOST;
}

inline Uint32 win_id() { return SDL_GetWindowID(window_handle()); }

inline void push_key(bool down, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = 0) {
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

inline void push_window_event(Uint8 ev) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = win_id();
    e.window.event = ev;
    e.window.data1 = kPushed;
    SDL_PushEvent(&e);
}

inline void push_motion(int x, int y, int xrel, int yrel) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = win_id();
    e.motion.which = kPushed;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    SDL_PushEvent(&e);
}

inline void push_button(bool down, Uint8 button) { window_push_button(button, down ? 1 : 0); }

inline void push_wheel(int y, float precise, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = win_id();
    e.wheel.y = y;
    e.wheel.preciseY = precise;
    e.wheel.direction = direction;
    SDL_PushEvent(&e);
}

inline void push_text(const char* utf8) { window_push_text(utf8); }

// A click and typed text as the display sends them (not through the window's own pushes).
inline void push_display_button(bool down, Uint8 button) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = win_id();
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

inline void push_display_text(const char* utf8) {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = win_id();
    strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

inline bool key_held(int code) {
    uint32_t k[8];
    keyboard_state_copy(k);
    return (k[code / 32] >> (code % 32)) & 1;
}

}  // namespace tvtest
