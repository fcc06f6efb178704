// The game's numbered actions and their key bindings.
#pragma once
#include <string>

constexpr int KEY_ACTIONS = 29;

// Binding codes: 0 nothing (secondary only), 1..255 keys, 200..202 the left, right and middle
// mouse button. Both tables are made by keys_default on first use.
struct KeyBindings {
    int primary[KEY_ACTIONS];
    int secondary[KEY_ACTIONS];
    int made;
};
extern KeyBindings key_bindings;

// Fills both tables with the defaults.
void keys_default();
// Once per frame before any action is asked: the mouse buttons held now become the current set.
void action_mouse_sample();
// Mouse button bit (0 left, 1 right, 2 middle) held at this sample and not at the one before,
// whatever the look_always option says.
int action_mouse_pressed(int bit);

// Whether action n is held, or went down this frame.
int action_down(int n);
int action_pressed(int n);
// The key hint shown for action n.
const char* binding_text(int n);
// The display text of one binding code.
std::string key_name(int code);
// Binds a key to action n's primary slot; another action holding it takes n's old key.
void key_rebind_primary(int n, int code);
// Binds a code to action n's secondary slot, taking it from every other secondary; 0 clears.
void key_rebind_secondary(int n, int code);
