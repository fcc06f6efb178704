/*
 * Answers whether numbered actions are held or newly pressed, and keeps the table that binds them
 * to keys and mouse buttons. A query checks the action number, makes the default table if there is
 * none yet, then tries the primary and the secondary code. Codes for mouse buttons are read from
 * the two samples in action_mouse_sets, other codes from the platform's key state. Rebinding edits
 * the same table that the hint texts are built from, so hints follow a change at once.
 */
#include "ui/bindings.h"

#include "platform/input.h"
#include "ui/settings.h"

KeyBindings key_bindings = {};
ActionMouseSets action_mouse_sets = {0, 0};

// Indexed by action number in step with action_names below; a new action needs its entry at the
// same position in both.
static const int key_defaults[ACTION_COUNT] = {
    'w', 's', 'a', 'd', ' ', 16, 'e', 'x', 'c', 'q', 'i', 9, 'j', 'l', 'r',
    'f', 't', 'p', 'm', 'k', 'g', 'u', 10, 'z', 'y', 'n', 'v', 'b', 'h',
};

static const char* const action_names[ACTION_COUNT] = {
    "Forward",
    "Back",
    "Left",
    "Right",
    "Jump",
    "Run",
    "Use",
    "Sit down",
    "Sneak (hold)",
    "Tool wheel (hold)",
    "Pack",
    "Map",
    "Journal",
    "Light",
    "Radio",
    "Photograph",
    "Tracking view",
    "Mark the map",
    "Capture or free the mouse",
    "Objectives and hints (hold)",
    "Gear",
    "Pack up",
    "Talk to the party",
    "Mark a spot for the party",
    "Vote yes",
    "Vote no",
    "First person",
    "Forager's glass",
    "What is the matter (the tip card)",
};

static void keys_ensure() {
    if (!key_bindings.made) keys_default();
}

static int action_valid(int n) { return n >= 0 && n < ACTION_COUNT; }

void keys_default() {
    key_bindings.made = 1;
    // The binding arrays hold KEY_ACTIONS entries while this loop runs to ACTION_COUNT, so
    // ACTION_COUNT must not grow past KEY_ACTIONS.
    for (int n = 0; n < ACTION_COUNT; ++n) {
        key_bindings.primary[n] = key_default_primary(n);
        key_bindings.secondary[n] = key_default_secondary(n);
    }
}

int key_default_primary(int n) { return action_valid(n) ? key_defaults[n] : 0; }

int key_default_secondary(int n) {
    if (n == ACT_USE) return KEY_CODE_MOUSE_LEFT;
    if (n == ACT_PHOTO) return KEY_CODE_MOUSE_RIGHT;
    return 0;
}

int key_is_mouse(int code) { return code >= KEY_CODE_MOUSE_LEFT && code <= KEY_CODE_MOUSE_MIDDLE; }

const char* action_name(int n) { return action_valid(n) ? action_names[n] : ""; }

void action_mouse_sample() {
    // The old set must move before the new one is read. A second call in the same frame would make
    // both sets equal and lose that frame's presses.
    action_mouse_sets.before = action_mouse_sets.now;
    action_mouse_sets.now = (mouse_button(0) ? 1 : 0) | (mouse_button(1) ? 2 : 0) | (mouse_button(2) ? 4 : 0);
}

int action_mouse_pressed(int bit) {
    if (bit < 0 || bit > 2) return 0;
    // A button let go and pressed again between two slow frames is a press as well.
    const int fresh = ~action_mouse_sets.before | (mouse_button_struck(bit) << bit);
    // Held now and fresh: with left held before (1) and left plus right now (3), bit 1 gives 1 and
    // bit 0 gives 0 unless the left button was struck again.
    return ((action_mouse_sets.now & fresh) >> bit) & 1;
}

int key_code_down(int code) {
    if (code <= 0 || code > 255) return 0;
    // Mouse codes answer only while settings_look_always is on. Code 201 reads bit 1 of the
    // sample.
    if (key_is_mouse(code)) return settings_look_always ? (action_mouse_sets.now >> (code - KEY_CODE_MOUSE_LEFT)) & 1 : 0;
    return key_down(code) ? 1 : 0;
}

int key_code_pressed(int code) {
    if (code <= 0 || code > 255) return 0;
    if (key_is_mouse(code)) return settings_look_always ? action_mouse_pressed(code - KEY_CODE_MOUSE_LEFT) : 0;
    return key_pressed(code) ? 1 : 0;
}

int action_down(int n) {
    if (!action_valid(n)) return 0;
    keys_ensure();
    return key_code_down(key_bindings.primary[n]) || key_code_down(key_bindings.secondary[n]);
}

int action_pressed(int n) {
    if (!action_valid(n)) return 0;
    keys_ensure();
    return key_code_pressed(key_bindings.primary[n]) || key_code_pressed(key_bindings.secondary[n]);
}

void key_rebind_primary(int n, int code) {
    // Code 0 is refused here, so rebinding cannot leave an action without a primary key.
    if (!action_valid(n) || code < 1 || code > 255) return;
    keys_ensure();
    const int old = key_bindings.primary[n];
    // Swaps instead of duplicating: giving Forward the 's' of Back hands Back the old 'w'.
    for (int k = 0; k < ACTION_COUNT; ++k)
        if (k != n && key_bindings.primary[k] == code) key_bindings.primary[k] = old;
    key_bindings.primary[n] = code;
}

void key_rebind_secondary(int n, int code) {
    if (!action_valid(n) || code < 0 || code > KEY_CODE_MOUSE_MIDDLE) return;
    keys_ensure();
    // Only other secondaries lose the code; a primary with the same code keeps it. Clearing with 0
    // has nothing to take away.
    if (code != 0)
        for (int k = 0; k < ACTION_COUNT; ++k)
            if (key_bindings.secondary[k] == code) key_bindings.secondary[k] = 0;
    key_bindings.secondary[n] = code;
}

std::string key_name(int code) {
    if (code < 1) return "-";
    if (code == KEY_CODE_MOUSE_LEFT) return "L click";
    if (code == KEY_CODE_MOUSE_RIGHT) return "R click";
    if (code == KEY_CODE_MOUSE_MIDDLE) return "M click";
    std::string name = key_code_name(code);
    if (name.empty()) return "key " + std::to_string(code);
    return name;
}

const char* binding_text(int n) {
    // One string per action, plus one for bad numbers, so several hints can be in use at once. A
    // pointer holds until the next call for the same action.
    static std::string texts[ACTION_COUNT + 1];
    if (!action_valid(n)) {
        texts[ACTION_COUNT] = "-";
        return texts[ACTION_COUNT].c_str();
    }
    keys_ensure();
    std::string& t = texts[n];
    t = key_name(key_bindings.primary[n]);
    if (key_bindings.secondary[n] > 0) t += " / " + key_name(key_bindings.secondary[n]);
    return t.c_str();
}

std::string move_keys_text() {
    std::string s;
    // Joined without separators; a secondary bound to a movement action appears here too, after
    // its slash.
    for (int n : {ACT_FORWARD, ACT_LEFT, ACT_BACK, ACT_RIGHT}) s += binding_text(n);
    return s;
}
