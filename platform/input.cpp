/*
 * Gathers keyboard, mouse, pad and touch state into one shared snapshot, input_state, that the
 * query functions read between polls. input_poll drives it: it takes the frame's key from the
 * window or from a recording, then input_snapshot moves the current key and button sets to
 * "before" and fills in the new ones. Presses and releases come from comparing those two sets, so
 * a second poll within a frame would lose them. Named actions sit on top, mapping a name to up to
 * four keys and four buttons of pad 0. Injected input goes into the same state, so queries cannot
 * tell it from real devices.
 */
#include "platform/input.h"

#include <cstring>

#include "platform/window.h"

InputState input_state;
static bool input_ready = false;
// Set by a poll whose frame key went into the recording, so its frame record goes in beside it.
static bool input_rec_stored = false;

// Runs its body once; the entry points call it first, so no explicit start-up call is needed.
// Raising motion_reset makes the first snapshot report no mouse movement, as there is no earlier
// position to measure from.
void input_init() {
    if (input_ready) return;
    input_ready = true;
    input_state.motion_reset = 1;
}

// The set is 256 bits in eight words: code 65 is bit 1 of word 2. Codes outside 0..255 read as not
// down, so callers may pass them unchecked.
static int32_t set_has(const uint32_t set[8], int32_t code) {
    if (code < 0 || code > 255) return 0;
    return (set[code / 32] >> (code % 32)) & 1;
}

// ---- Polling ----

int32_t input_poll() {
    input_init();
    InputState& s = input_state;
    // Must happen before the new key is fetched; act_typed_new compares the two.
    s.frame_key_before = s.frame_key_now;
    int32_t fk;
    if (s.rec_mode == 2) {
        fk = 0;
        // The index moves on before input_snapshot runs, so the snapshot reads record rec_index -
        // 1, the partner of this key. Past the end the key is 0 and the index stays put, so the
        // last record keeps being applied.
        if (s.rec_index < s.rec_count && s.rec_keys) fk = s.rec_keys[s.rec_index++];
        input_snapshot(1);
    } else {
        fk = win_pump();
        input_rec_stored = false;
        if (s.rec_mode == 1) {
            // Allocated at the first recorded frame and reused by later recordings.
            if (!s.rec_keys) s.rec_keys = new int32_t[INPUT_REC_FRAMES]();
            if (s.rec_count <= INPUT_REC_FRAMES - 1) {
                s.rec_keys[s.rec_count++] = fk;
                input_rec_stored = true;
            }
        }
        input_snapshot(0);
    }
    s.frame_key_now = fk;
    return fk;
}

int32_t input_poll_main() {
    input_polled = 1;
    return input_poll();
}

// Once input_poll_main has run, this only returns the key it already fetched. Otherwise each call
// polls, and so advances the snapshot by a frame.
int32_t input_frame_key() {
    input_init();
    if (input_polled == 1) return input_state.frame_key_now;
    return input_poll();
}

// With replay 0 the devices are read; otherwise the record at rec_index - 1 is applied. Pads and
// touches are not part of a record, so replay leaves them at their last values.
void input_snapshot(int32_t replay) {
    input_init();
    InputState& s = input_state;
    // Saved before anything below overwrites keys_now; without this step no press or release could
    // be detected.
    memcpy(s.keys_before, s.keys_now, sizeof s.keys_now);
    for (PadState& p : s.pads) p.buttons_before = p.buttons;
    if (!replay) {
        keyboard_state_copy(s.keys_window);
        keyboard_strikes_copy(s.keys_struck, s.key_strikes);
        MouseState m;
        mouse_state_read(&m);
        s.mouse_x = m.x;
        s.mouse_y = m.y;
        s.mouse_buttons = m.buttons;
        s.mouse_struck = m.struck;
        s.wheel = m.wheel;
        s.raw_dx = m.dx;
        s.raw_dy = m.dy;
        pad_poll(s.pads);
        touch_poll(s.touches);
        // Injected keys are merged with the real ones, so a key reads as down while either source
        // holds it.
        for (int i = 0; i < 8; i++) s.keys_now[i] = s.keys_injected[i] | s.keys_window[i];
        // Only frames whose key went into the recording are stored, so a recording that has run
        // full keeps its last frame as it was.
        if (s.rec_mode == 1 && input_rec_stored) input_record_frame();
    } else if (s.rec_frames && s.rec_index >= 1) {
        // Records hold no strikes, so these are cleared to stop leftovers from live polling
        // showing up as presses. In replay a press comes only from a key that was up in the
        // previous record.
        memset(s.keys_struck, 0, sizeof s.keys_struck);
        memset(s.key_strikes, 0, sizeof s.key_strikes);
        s.mouse_struck = 0;
        // Twelve integers per record: rec_index 1 reads from offset 0, rec_index 2 from offset 12.
        const int32_t* r = s.rec_frames + (size_t)(s.rec_index - 1) * 12;
        memcpy(s.keys_window, r, sizeof s.keys_window);
        s.mouse_x = r[8];
        s.mouse_y = r[9];
        s.mouse_buttons = r[10];
        s.wheel = r[11];
        memcpy(s.keys_now, s.keys_window, sizeof s.keys_now);
    }
    s.mouse_dx = s.mouse_x - s.mouse_x_before;
    s.mouse_dy = s.mouse_y - s.mouse_y_before;
    // In cursor mode 2 movement is taken from the device deltas instead of the change in position.
    if (s.cursor_mode == 2) {
        s.mouse_dx = s.raw_dx;
        s.mouse_dy = s.raw_dy;
    }
    // Drops one frame's movement after start-up or a cursor mode change, when the previous
    // position may be unrelated to the new one. The positions are still stored below, so the next
    // frame measures normally.
    if (s.motion_reset) {
        s.mouse_dx = s.mouse_dy = 0;
        s.motion_reset = 0;
    }
    s.mouse_x_before = s.mouse_x;
    s.mouse_y_before = s.mouse_y;
}

// Starts over at frame 0 but keeps the buffers, so the earlier recording is overwritten as new
// frames arrive.
void input_record_start() {
    input_init();
    input_state.rec_count = 0;
    input_state.rec_index = 0;
    input_state.rec_mode = 1;
}

// Rewinds without touching rec_count, which still marks where the recording ends.
void input_replay_start() {
    input_init();
    input_state.rec_index = 0;
    input_state.rec_mode = 2;
}

// Expects rec_count to include the current frame already, as input_poll arranges: the first frame
// has count 1 and goes to record 0. A record is eight words of keys, then mouse x, y, buttons and
// wheel; input_snapshot reads the same layout, so change both together.
void input_record_frame() {
    input_init();
    InputState& s = input_state;
    if (s.rec_count < 1 || s.rec_count > INPUT_REC_FRAMES) return;
    if (!s.rec_frames) s.rec_frames = new int32_t[(size_t)INPUT_REC_FRAMES * 12]();
    int32_t* r = s.rec_frames + (size_t)(s.rec_count - 1) * 12;
    // keys_now already includes injected keys, so replay reproduces them without merging again.
    memcpy(r, s.keys_now, sizeof s.keys_now);
    r[8] = s.mouse_x;
    r[9] = s.mouse_y;
    r[10] = s.mouse_buttons;
    r[11] = s.wheel;
}

// ---- Keys and text ----

int32_t key_down(int32_t code) {
    input_init();
    return set_has(input_state.keys_now, code);
}

// The key must be down now, and either was up in the last snapshot or was struck since. The second
// case catches a key released and pressed again between two polls, which looks held in both sets.
int32_t key_pressed(int32_t code) {
    input_init();
    const InputState& s = input_state;
    return set_has(s.keys_now, code) && (!set_has(s.keys_before, code) || set_has(s.keys_struck, code));
}

// The range check inside key_pressed also guards the array index here. The count is raised to at
// least 1 because injected and replayed presses carry no strike count.
int32_t key_presses(int32_t code) {
    if (!key_pressed(code)) return 0;
    const int32_t n = input_state.key_strikes[code];
    return n > 1 ? n : 1;
}

int32_t key_released(int32_t code) {
    input_init();
    return !set_has(input_state.keys_now, code) && set_has(input_state.keys_before, code);
}

// Shows up at the next live snapshot and stays held until key_inject_up.
void key_inject_down(int32_t code) {
    input_init();
    if (code < 0 || code > 255) return;
    input_state.keys_injected[code / 32] |= 1u << (code % 32);
}

// Clears only the injected bit; a key physically held still reads as down.
void key_inject_up(int32_t code) {
    input_init();
    if (code < 0 || code > 255) return;
    input_state.keys_injected[code / 32] &= ~(1u << (code % 32));
}

// Fixed point with 65536 as 1.0. Both keys down cancel to 0.
int32_t key_axis(int32_t neg, int32_t pos) {
    int32_t n = key_down(neg), p = key_down(pos);
    if (p && !n) return 65536;
    if (n && !p) return -65536;
    return 0;
}

int32_t key_axis_int(int32_t neg, int32_t pos) { return key_axis(neg, pos) / 65536; }

// Diagonals are scaled by 1/√2 (65536 / 1.41421 ≈ 46341), so the pair's length stays about 1.0 in
// every direction.
AxisPair key_axis2(int32_t left, int32_t right, int32_t up, int32_t down) {
    AxisPair a = {key_axis(left, right), key_axis(up, down)};
    if (a.x && a.y) {
        a.x = a.x > 0 ? 46341 : -46341;
        a.y = a.y > 0 ? 46341 : -46341;
    }
    return a;
}

static int32_t sign_of(int32_t v) { return (v > 0) - (v < 0); }

// Returns -1, 0 or 1 per axis, with diagonals not shortened. D and Right together sum to 2, which
// sign_of cuts to 1; A and D cancel. A stick of pad 0 pushed past the threshold replaces the key
// result for that axis alone.
AxisPair move_dir() {
    input_init();
    int32_t x = key_down('d') + key_down(KEY_RIGHT) - key_down('a') - key_down(KEY_LEFT);
    int32_t y = key_down('s') + key_down(KEY_DOWN) - key_down('w') - key_down(KEY_UP);
    const PadState& p = input_state.pads[0];
    if (p.connected) {
        if (p.axes[0] < -22938) x = -1;
        if (p.axes[0] > 22938) x = 1;
        if (p.axes[1] < -22938) y = -1;
        if (p.axes[1] > 22938) y = 1;
    }
    return AxisPair{sign_of(x), sign_of(y)};
}

// Picks one to four bytes by the size of the code point. For 0x20AC the three-byte branch gives E2
// 82 AC: the top 4 bits, then 6, then 6.
std::string utf8_encode(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += (char)cp;
    } else if (cp < 0x800) {
        s += (char)(0xC0 | (cp >> 6));
        s += (char)(0x80 | (cp & 0x3F));
    } else if (cp <= 0xFFFF) {
        s += (char)(0xE0 | (cp >> 12));
        s += (char)(0x80 | ((cp >> 6) & 0x3F));
        s += (char)(0x80 | (cp & 0x3F));
    } else {
        s += (char)(0xF0 | ((cp >> 18) & 0x07));
        s += (char)(0x80 | ((cp >> 12) & 0x3F));
        s += (char)(0x80 | ((cp >> 6) & 0x3F));
        s += (char)(0x80 | (cp & 0x3F));
    }
    return s;
}

// Takes up to 64 UTF-16 units per call and returns them as UTF-8.
std::string text_input_take() {
    input_init();
    uint16_t u[64];
    int32_t n = window_text_take(u, 64);
    std::string s;
    for (int32_t i = 0; i < n; i++) {
        uint32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0x3D * 1024 + 0x200 = 0x1F600. The
            // extra i++ skips the second half.
            c = 0x10000 + (c - 0xD800) * 1024 + (u[i + 1] - 0xDC00);
            i++;
        }
        s += utf8_encode(c);
    }
    return s;
}

// Fixed names come first, then the F and number pad ranges, then the character the keyboard layout
// gives. Plain ASCII in upper case is the fallback, and an unknown code gives the empty string.
std::string key_code_name(int32_t code) {
    switch (code) {
    case KEY_BACKSPACE: return "Backspace";
    case KEY_TAB: return "Tab";
    case KEY_ENTER: return "Enter";
    case KEY_SHIFT: return "Shift";
    case KEY_CTRL: return "Ctrl";
    case KEY_ALT: return "Alt";
    case KEY_ESC: return "Esc";
    case KEY_SPACE: return "Space";
    case KEY_UP: return "Up";
    case KEY_DOWN: return "Down";
    case KEY_LEFT: return "Left";
    case KEY_RIGHT: return "Right";
    case KEY_HOME: return "Home";
    case KEY_END: return "End";
    case KEY_PAGEUP: return "PageUp";
    case KEY_PAGEDOWN: return "PageDown";
    case KEY_INSERT: return "Insert";
    case KEY_DELETE: return "Delete";
    case KEY_CAPSLOCK: return "CapsLock";
    case KEY_NUM_MULTIPLY: return "Num *";
    case KEY_NUM_ADD: return "Num +";
    case KEY_NUM_SUBTRACT: return "Num -";
    case KEY_NUM_DECIMAL: return "Num .";
    case KEY_NUM_DIVIDE: return "Num /";
    default: break;
    }
    if (code >= KEY_F1 && code <= KEY_F1 + 11) return "F" + std::to_string(code - KEY_F1 + 1);
    if (code >= KEY_NUM0 && code <= KEY_NUM0 + 9) return "Num " + std::to_string(code - KEY_NUM0);
    int32_t ch = key_layout_char(code);
    if (ch) return utf8_encode((uint32_t)ch);
    if (code >= 33 && code <= 126) {
        char c = (char)code;
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        return std::string(1, c);
    }
    return "";
}

// ---- Mouse ----

int32_t mouse_x() {
    input_init();
    return input_state.mouse_x;
}

int32_t mouse_y() {
    input_init();
    return input_state.mouse_y;
}

int32_t mouse_dx() {
    input_init();
    return input_state.mouse_dx;
}

int32_t mouse_dy() {
    input_init();
    return input_state.mouse_dy;
}

int32_t mouse_button(int32_t bit) {
    input_init();
    if (bit < 0 || bit > 31) return 0;
    return (input_state.mouse_buttons >> bit) & 1;
}

int32_t mouse_button_struck(int32_t bit) {
    input_init();
    if (bit < 0 || bit > 31) return 0;
    return (input_state.mouse_struck >> bit) & 1;
}

int32_t mouse_wheel() {
    input_init();
    return input_state.wheel;
}

// Unlike injected keys this is not merged: the next live snapshot overwrites it. The deltas are
// not recomputed here.
void mouse_inject(int32_t x, int32_t y, int32_t buttons, int32_t wheel) {
    input_init();
    input_state.mouse_x = x;
    input_state.mouse_y = y;
    input_state.mouse_buttons = buttons;
    input_state.mouse_struck = 0;
    input_state.wheel = wheel;
}

// The reset is raised only on a real change, so setting the same mode every frame does not swallow
// movement.
void input_cursor_mode_set(int32_t mode) {
    input_init();
    if (mode != input_state.cursor_mode) input_state.motion_reset = 1;
    input_state.cursor_mode = mode;
    cursor_mode_set(mode);
}

// ---- Pads and touches ----

int32_t pad_connected(int32_t pad) {
    input_init();
    if (pad < 0 || pad > 3) return 0;
    return input_state.pads[pad].connected;
}

int32_t pad_button(int32_t pad, int32_t bit) {
    input_init();
    if (pad < 0 || pad > 3 || bit < 0 || bit > 31) return 0;
    return (input_state.pads[pad].buttons >> bit) & 1;
}

int32_t pad_axis(int32_t pad, int32_t axis) {
    input_init();
    if (pad < 0 || pad > 3 || axis < 0 || axis > 3) return 0;
    return input_state.pads[pad].axes[axis];
}

// Leaves buttons_before alone, so on pad 0 a newly set button counts as a press for the actions
// bound to it.
void pad_inject(int32_t pad, int32_t connected, int32_t buttons, int32_t lx, int32_t ly, int32_t rx, int32_t ry) {
    input_init();
    if (pad < 0 || pad > 3) return;
    PadState& p = input_state.pads[pad];
    p.connected = connected;
    p.buttons = buttons;
    p.axes[0] = lx;
    p.axes[1] = ly;
    p.axes[2] = rx;
    p.axes[3] = ry;
}

// No touch source on this platform.
void touch_poll(TouchState out[8]) {
    for (int i = 0; i < 8; i++) out[i] = TouchState{0, 0, 0};
}

int32_t touch_count() {
    input_init();
    int32_t n = 0;
    for (const TouchState& t : input_state.touches) n += t.active ? 1 : 0;
    return n;
}

int32_t touch_x(int32_t touch) {
    input_init();
    return touch >= 0 && touch < 8 ? input_state.touches[touch].x : 0;
}

int32_t touch_y(int32_t touch) {
    input_init();
    return touch >= 0 && touch < 8 ? input_state.touches[touch].y : 0;
}

// Lasts until the next live snapshot, where touch_poll clears all eight entries.
void touch_inject(int32_t touch, int32_t x, int32_t y, int32_t active) {
    input_init();
    if (touch < 0 || touch >= 8) return;
    input_state.touches[touch] = TouchState{active, x, y};
}

// ---- Named actions ----

int32_t act_find(const char* name) {
    input_init();
    if (!name) return -1;
    for (int32_t i = 0; i < input_state.act_count; i++)
        if (strcmp(input_state.acts[i].name, name) == 0) return i;
    return -1;
}

// Returns the existing index for a known name, so binding twice does not create a second entry. A
// null name gives -1; with the table full, the last index is returned.
int32_t act_add(const char* name) {
    int32_t i = act_find(name);
    if (i >= 0 || !name) return i;
    if (input_state.act_count >= INPUT_ACTIONS) return INPUT_ACTIONS - 1;
    InputAction& a = input_state.acts[input_state.act_count];
    // Stores the name pointer, not the text, so the string must stay alive as long as the action.
    a = InputAction{name, {}, {}};
    return input_state.act_count++;
}

static InputAction* act_get(const char* name) {
    int32_t i = act_find(name);
    return i >= 0 ? &input_state.acts[i] : nullptr;
}

// Zero marks a free slot. A value already present is not added again, and a fifth one is dropped.
static void act_slot_put(int32_t slots[4], int32_t v) {
    for (int i = 0; i < 4; i++)
        if (slots[i] == v) return;
    for (int i = 0; i < 4; i++)
        if (slots[i] == 0) {
            slots[i] = v;
            return;
        }
}

void act_bind_key(const char* name, int32_t code) {
    int32_t i = act_add(name);
    if (i < 0 || code == 0) return;
    act_slot_put(input_state.acts[i].keys, code);
}

// Applies only while the action has no key at all, so bindings made earlier win over the default.
void act_default_key(const char* name, int32_t code) {
    int32_t i = act_add(name);
    if (i < 0) return;
    int32_t* k = input_state.acts[i].keys;
    if (!k[0] && !k[1] && !k[2] && !k[3]) k[0] = code;
}

void act_bind_pad(const char* name, int32_t button) {
    int32_t i = act_add(name);
    if (i < 0 || button < 0) return;
    // Stored plus one because 0 means a free slot: button 0 is kept as 1, and act_active_of
    // subtracts it again.
    act_slot_put(input_state.acts[i].pads, button + 1);
}

// Replaces the first match only. A new code of 0 frees the slot.
void act_rebind_key(const char* name, int32_t old_code, int32_t new_code) {
    InputAction* a = act_get(name);
    if (!a) return;
    for (int i = 0; i < 4; i++)
        if (a->keys[i] == old_code) {
            a->keys[i] = new_code;
            return;
        }
}

// Code 0 is refused because it would match any unused slot.
int32_t act_has_key(int32_t index, int32_t code) {
    input_init();
    if (index < 0 || index >= input_state.act_count || code == 0) return 0;
    for (int32_t k : input_state.acts[index].keys)
        if (k == code) return 1;
    return 0;
}

static int32_t act_active_of(const InputAction* a, const uint32_t keys[8], int32_t pad_buttons) {
    if (!a) return 0;
    for (int32_t k : a->keys)
        if (k >= 1 && k <= 255 && set_has(keys, k)) return 1;
    for (int32_t p : a->pads)
        if (p >= 1 && p <= 32 && ((pad_buttons >> (p - 1)) & 1)) return 1;
    return 0;
}

int32_t act_active(const char* name, const uint32_t keys[8], int32_t pad_buttons) {
    return act_active_of(act_get(name), keys, pad_buttons);
}

int32_t act_down(const char* name) {
    return act_active_of(act_get(name), input_state.keys_now, input_state.pads[0].buttons);
}

// The action counts as pressed when it was inactive in the last snapshot. If it was already
// active, a fresh press of any bound key still counts, such as Up going down while W is held for
// the same action. Pad buttons have no such second chance.
int32_t act_pressed(const char* name) {
    const InputAction* a = act_get(name);
    if (!act_active_of(a, input_state.keys_now, input_state.pads[0].buttons)) return 0;
    if (!act_active_of(a, input_state.keys_before, input_state.pads[0].buttons_before)) return 1;
    for (int32_t k : a->keys)
        if (k >= 1 && k <= 255 && key_pressed(k)) return 1;
    return 0;
}

// True only once every bound key and button is up, so letting go of one of two held keys is not a
// release.
int32_t act_released(const char* name) {
    const InputAction* a = act_get(name);
    return !act_active_of(a, input_state.keys_now, input_state.pads[0].buttons) &&
           act_active_of(a, input_state.keys_before, input_state.pads[0].buttons_before);
}

// Works from the single frame key rather than the key sets, so it sees whatever key the poll
// returned for this frame.
int32_t act_typed(const char* name) {
    int32_t i = act_find(name);
    return input_state.frame_key_now != 0 && act_has_key(i, input_state.frame_key_now);
}

// Not new when the previous frame's key belongs to the same action, even if it was a different
// key.
int32_t act_typed_new(const char* name) {
    int32_t i = act_find(name);
    if (!act_typed(name)) return 0;
    return input_state.frame_key_before == 0 || !act_has_key(i, input_state.frame_key_before);
}

int32_t act_value(const char* name) { return act_typed(name) ? 65536 : 0; }
