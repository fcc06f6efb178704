// Test 56: the key bindings - a complete default table with no key used twice, a name for every key,
// rebinding by swapping, the keys through settings.json in both settings formats - and the focus
// ring's ease landing on its widget at any frame rate.
#include <cctype>
#include <cmath>
#include <string>

#include "runtime/files.h"
#include "runtime/userdir.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "ui/bindings.h"
#include "ui/settings.h"
#include "ui/ui_frame.h"

namespace {

// Changes the live key table, either through key_rebind_primary, which swaps, or by writing a slot
// through keys(), which does not, and then reads the table back. The blocks build on each other:
// the rebinds made early are what the save and load check looks for later. load_text replaces the
// settings file itself, and the end writes the defaults over it. A failure clears ok and the run
// goes on.
constexpr int K_SPACE = 32, K_SHIFT = 16, K_TAB = 9, K_ALT = 18, K_UP = 128, K_LEFT = 130;
constexpr int K_A = 97, K_P = 112, K_W = 119, K_Z = 122;

// The names of the default primary keys, slot by slot, compared without case.
const char kDefaultNames[] = "w s a d space shift e x c q i tab j l r f t p m k g u enter z y n v b h";

std::string lower(std::string s) {
    // tolower is undefined for negative values other than EOF, hence the step through unsigned
    // char.
    for (char& c : s) c = (char)std::tolower((unsigned char)c);
    return s;
}

// An empty name or the fallback form, such as "key 140" for code 140, counts as having no name.
bool unnamed(int code) {
    const std::string n = key_name(code);
    return n.empty() || n == "key " + selftest_str(code);
}

int* keys() { return key_bindings.primary; }

// Keys as stored, loaded over the defaults from a settings.json text written as it stands.
void load_text(const char* text) {
    file_write_atomic(settings_path(), text);
    // The defaults go in before the load, so a slot the text leaves out ends up with its default
    // rather than a key from an earlier check.
    keys_default();
    settings_load();
}

}  // namespace

int selftest56() {
    int ok = 1;
    settings_defaults();

    std::string names;
    for (int s = 0; s < ACTION_COUNT; ++s) {
        const int code = keys()[s];
        if (code < 1) {
            selftest_say("selftest56: slot " + selftest_str(s) + " has no default key");
            ok = 0;
        }
        for (int t = s + 1; t < ACTION_COUNT; ++t)
            if (keys()[t] == code) {
                selftest_say("selftest56: slots " + selftest_str(s) + " and " + selftest_str(t) + " share a default key");
                ok = 0;
            }
        if (unnamed(code)) {
            selftest_say("selftest56: slot " + selftest_str(s) + "'s key has no name");
            ok = 0;
        }
        names += (s ? " " : "") + lower(key_name(code));
    }
    if (names != kDefaultNames || key_bindings.secondary[ACT_USE] != KEY_CODE_MOUSE_LEFT ||
        key_bindings.secondary[ACT_PHOTO] != KEY_CODE_MOUSE_RIGHT) {
        selftest_say("selftest56: the default keys read " + names + " (Use also " +
                     selftest_str(key_bindings.secondary[ACT_USE]) + ", Photograph also " +
                     selftest_str(key_bindings.secondary[ACT_PHOTO]) + ")");
        ok = 0;
    }

    // The slots run W, S, A, D, so this text has to come in reading order, not slot order.
    const std::string walk = move_keys_text();
    if (walk != "WASD") {
        selftest_say("selftest56: the walk keys read " + walk + ", not WASD");
        ok = 0;
    }
    if (key_name(K_LEFT) != "Left" || key_name(K_SHIFT) != "Shift" || key_name(K_TAB) != "Tab") {
        selftest_say("selftest56: a named key is misnamed");
        ok = 0;
    }

    // Left holds A, so Forward takes A and Left receives the W that Forward gave up; neither
    // action ends without a key.
    key_rebind_primary(ACT_FORWARD, K_A);
    if (keys()[ACT_FORWARD] != K_A || keys()[ACT_LEFT] != K_W) {
        selftest_say("selftest56: binding Forward to A did not hand Left the W");
        ok = 0;
    }
    key_rebind_primary(ACT_USE, K_UP);

    for (int code = 132; code <= 166; ++code) {
        if (code == 151) continue;
        key_rebind_primary(ACT_MARK_MAP, code);
        if (unnamed(code)) {
            selftest_say("selftest56: key code " + selftest_str(code) + " has no name");
            ok = 0;
        }
    }
    if (key_name(132) != "F1" || key_name(143) != "F12" || key_name(144) != "Home" || key_name(149) != "Delete" ||
        key_name(152) != "Num 0") {
        selftest_say("selftest56: one of the typeless keys is misnamed");
        ok = 0;
    }
    key_rebind_primary(ACT_MARK_MAP, K_P);
    // Codes outside the key space and actions past the table change nothing.
    int before[ACTION_COUNT];
    for (int s = 0; s < ACTION_COUNT; ++s) before[s] = keys()[s];
    for (int code : {0, -1, 256, 1000}) key_rebind_primary(ACT_JUMP, code);
    key_rebind_primary(ACTION_COUNT, K_Z);
    key_rebind_primary(-1, K_Z);
    bool held = keys()[ACT_JUMP] == K_SPACE && keys()[ACT_MARK_MAP] == K_P;
    for (int s = 0; s < ACTION_COUNT; ++s) held = held && keys()[s] == before[s];
    if (!held) {
        selftest_say("selftest56: a nonsense key code was bound");
        ok = 0;
    }

    // A direct write makes no swap, so Z, which another slot has by default, now sits in two
    // places.
    keys()[ACT_TOOL_WHEEL] = K_Z;
    keys()[ACT_GEAR] = K_ALT;
    settings_save();
    keys_default();
    settings_load();
    if (keys()[ACT_FORWARD] != K_A || keys()[ACT_LEFT] != K_W || keys()[ACT_USE] != K_UP ||
        keys()[ACT_TOOL_WHEEL] != K_Z || keys()[ACT_GEAR] != K_ALT) {
        selftest_say("selftest56: the keys did not round-trip settings.json");
        ok = 0;
    }

    // The eight values fill slots 0 to 7. The closing 0 is no key, so Sit keeps X (120). The tool
    // wheel lies past the end of the list and keeps Q (113), even though Left was just given 113
    // as well.
    load_text("{\"sver\": 2, \"keys\": [122, 115, 113, 100, 32, 16, 101, 0]}");
    if (keys()[ACT_FORWARD] != 122 || keys()[ACT_LEFT] != 113 || keys()[ACT_SIT] != 120 ||
        keys()[ACT_TOOL_WHEEL] != 113 || keys()[ACT_OBJECTIVES] != 107) {
        selftest_say("selftest56: a short key list at the current version did not load onto the defaults");
        ok = 0;
    }
    // The same list under the older format number must be left out, so Forward stays W and Left
    // stays A.
    load_text("{\"sver\": 1, \"keys\": [122, 115, 113, 100, 32, 16, 101, 0]}");
    if (keys()[ACT_FORWARD] != K_W || keys()[ACT_LEFT] != K_A) {
        selftest_say("selftest56: a pre-guide settings file had its old bindings read into the new slots");
        ok = 0;
    }

    const float kept_dt = ui_dt;
    std::string report;
    bool stalled = false;
    for (int rate : {60, 120, 180, 240}) {
        ui_dt = 1.0f / (float)rate;
        float pos = 300.0f, size = 48.0f;
        // Half a second of frames: 30 steps at 60 Hz, 120 at 240 Hz.
        for (int f = 0; f < rate / 2; ++f) {
            pos = ui_ease(pos, 420);
            size = ui_ease(size, 96);
        }
        // Truncating counts in whole pixels: an ease stuck at 419.9 becomes 419 and reads as 1
        // short. An overshoot to 421 gives -1, which fails too.
        const int short_pos = 420 - (int)std::trunc(pos), short_size = 96 - (int)std::trunc(size);
        stalled = stalled || short_pos != 0 || short_size != 0;
        report += selftest_str(rate) + "Hz " + selftest_str(short_pos) + "/" + selftest_str(short_size) + "  ";
    }
    ui_dt = kept_dt;
    selftest_say("selftest56: the focus ring lands on its widget - pixels short (position/size): " + report);
    if (stalled) {
        selftest_say("selftest56: the focus ring stalls short of the widget it is on");
        ok = 0;
    }

    settings_defaults();
    settings_save();
    return ok;
}
