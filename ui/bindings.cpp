#include "ui/bindings.h"

#include "platform/input.h"

// The tables and the rebinding rules; actions are not read from the keys yet.
KeyBindings key_bindings = {};

static int mouse_now = 0, mouse_before = 0;

static const int kDefaultPrimary[KEY_ACTIONS] = {119, 115, 97,  100, 32,  16,  101, 120, 99,  113,
                                                 105, 9,   106, 108, 114, 102, 116, 112, 109, 107,
                                                 103, 117, 10,  122, 121, 110, 118, 98,  104};

void keys_default() {
    for (int n = 0; n < KEY_ACTIONS; n++) {
        key_bindings.primary[n] = kDefaultPrimary[n];
        key_bindings.secondary[n] = n == 6 ? 200 : n == 15 ? 201 : 0;
    }
    key_bindings.made = 1;
}

static void keys_ensure() {
    if (!key_bindings.made) keys_default();
}

void action_mouse_sample() {
    mouse_before = mouse_now;
    mouse_now = (mouse_button(0) ? 1 : 0) | (mouse_button(1) ? 2 : 0) | (mouse_button(2) ? 4 : 0);
}

int action_mouse_pressed(int bit) {
    if (bit < 0 || bit > 2) return 0;
    return ((mouse_now >> bit) & 1) && !((mouse_before >> bit) & 1);
}

int action_down(int) { return 0; }
int action_pressed(int) { return 0; }
const char* binding_text(int) { return ""; }

std::string key_name(int code) {
    if (code < 1) return "-";
    if (code == 200) return "L click";
    if (code == 201) return "R click";
    if (code == 202) return "M click";
    std::string name = key_code_name(code);
    return name.empty() ? "key " + std::to_string(code) : name;
}

void key_rebind_primary(int n, int code) {
    if (n < 0 || n >= KEY_ACTIONS || code < 1 || code > 255) return;
    keys_ensure();
    int old = key_bindings.primary[n];
    for (int i = 0; i < KEY_ACTIONS; i++)
        if (i != n && key_bindings.primary[i] == code) key_bindings.primary[i] = old;
    key_bindings.primary[n] = code;
}

void key_rebind_secondary(int n, int code) {
    if (n < 0 || n >= KEY_ACTIONS || code < 0 || code > 202) return;
    keys_ensure();
    if (code != 0)
        for (int i = 0; i < KEY_ACTIONS; i++)
            if (key_bindings.secondary[i] == code) key_bindings.secondary[i] = 0;
    key_bindings.secondary[n] = code;
}
