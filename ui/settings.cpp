/*
 * Keeps the player's options in plain global variables and moves them between settings.json,
 * memory and the engine. One table of keys drives the defaults, the reading, the range checks and
 * the writing, while autosave, tips, language and key bindings have code of their own. A normal
 * load runs in a fixed order: defaults, file values, clamping, safe-mode and developer overrides,
 * backend choice, then settings_apply. settings_apply can be called repeatedly because it
 * remembers what it last gave the window. The functions that read straight from the file leave the
 * variables untouched, so they work before the first load.
 */
#include "ui/settings.h"

#include <cmath>
#include <cstdio>

#include "game/hud/advice.h"
#include "game/hud/sound_cues.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/models/grass.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/post.h"
#include "render3d/vk/gvk_output.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "services/boot_counter.h"
#include "services/telemetry.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/quality.h"

int settings_loaded = 0;
int settings_apply_held = 0;
int safe_keep = 0;
SettingsApplyMemory settings_apply_memory = {-1, 0, 1, -1.0f, -1.0f};

// The three real defaults that are not whole fractions, as the 16.16 values the game has always used.
static const float kRscaleDefault = 51118.0f / 65536.0f;
// 78643 / 65536 is just under 1.2 and is written to the file as 1200; the volume's 52429 / 65536
// is just over 0.8 and is written as 800.
static const float kSharpenDefault = 78643.0f / 65536.0f;
static const float kVolumeDefault = 52429.0f / 65536.0f;

// These starting values repeat the defaults of the key table, so change both together. They hold
// until the first load, and longer for the SG_KEPT keys, which settings_defaults does not reset.
int settings_bloom = 1;
int settings_preset = 1;
float settings_rscale = kRscaleDefault;
int settings_shadow_q = 2;
int settings_terrain_q = 2;
int settings_veg_q = 2;
int settings_grass_q = 2;
int settings_water_q = 1;
int settings_gi_q = 1;
int settings_aniso = 2;
int settings_shadow_res = 1;
int settings_lod_q = 2;
float settings_sharpen = kSharpenDefault;
float settings_bright = 1.0f;
int settings_light_q = 1;
int settings_aa = 0;
int settings_stream_q = 1;
float settings_fog = 1.0f;
int settings_fps = 0;
int settings_fps_target = 2;
int settings_fps_cap = 0;
int settings_vol = 2;
int settings_monitor = 0;
int settings_grain = 1;
int settings_vsync = 1;
int settings_ambient = 1;
int settings_invert = 0;
int settings_run_toggle = 0;
int settings_look_always = 1;
int settings_first_person = 0;
float settings_volume = kVolumeDefault;
float settings_sens = 1.0f;
int settings_win = 0;
int settings_full = 0;
int settings_retina = 1;
float settings_hud = 1.0f;
int settings_calls = 1;
int settings_ui_sound = 1;
int settings_diff = 1;
int settings_hints = 1;
int settings_compass_top = 1;
int settings_autosave_every = 1;
int settings_auto_pin = 0;
int settings_stalk_bar = 1;
int settings_glint = 1;
int settings_guide = 1;
int settings_thirst = 1;
int settings_tips = 1;
std::string settings_lang = "en";
int settings_crosshair = 1;
int settings_launcher = 1;
int settings_telemetry = 1;
int settings_renderer = 0;
int settings_rt_shadows = 0;
int settings_rt_refl = 0;
int settings_rt_ao = 0;
int settings_dlss = 0;
int settings_dlss_rr = 0;
int settings_dlss_fg = 0;
int settings_reflex = 0;
int settings_hdr_out = 0;
int settings_mesh_grass = 0;
float settings_hdr_peak = 1000.0f;
float settings_hdr_paper = 200.0f;
float settings_hdr_black = 0.0f;

// ---- The key table, in file order

enum {
    // SK_BOOL, SK_INT and SK_REAL rows are handled through the pointers in the row. The other
    // kinds have null pointers, and each needs its own case in settings_to_json and its own step
    // in the load.
    SK_SVER,
    SK_BOOL,
    SK_INT,
    SK_REAL,
    SK_AUTOSAVE_EVERY,
    SK_AUTOSAVE,
    SK_TIPS_OFF,
    SK_LANG,
    SK_KEYS,
    SK_KEYS2,
};

// Which load step reads a key: the plain options, the quality group read only beside "preset",
// and the part of that group that settings_defaults leaves alone.
enum { SG_PLAIN, SG_PRESET, SG_KEPT, SG_SPECIAL };

// One row per key of the file. A boolean or integer row has only ivar set and a real row only
// fvar; a special row has neither, so generic code must check the kind or the pointer before
// writing through it.
struct SettingKey {
    const char* key;
    int kind;
    int group;
    int* ivar;
    float* fvar;
    int idef, ilo, ihi;  // integers and booleans
    float fdef;          // reals
    // Bounds as they stand in the file: 200 and 3000 for sens mean 0.2 to 3.0, and 100000 for
    // hdr_peak means 100.
    int mlo, mhi;        // reals: the range in the file's thousandths
};

// The key text and the variable both come from k, so SK_B(fps, 0) gives "fps" and &settings_fps
// and the two cannot drift apart. SK_X takes a quoted key because it has no variable to name.
#define SK_B(k, d) {#k, SK_BOOL, SG_PLAIN, &settings_##k, nullptr, d, 0, 1, 0.0f, 0, 0}
#define SK_I(k, g, d, lo, hi) {#k, SK_INT, g, &settings_##k, nullptr, d, lo, hi, 0.0f, 0, 0}
#define SK_R(k, g, d, lo, hi) {#k, SK_REAL, g, nullptr, &settings_##k, 0, 0, 0, d, lo, hi}
#define SK_X(k, kind) {k, kind, SG_SPECIAL, nullptr, nullptr, 0, 0, 0, 0.0f, 0, 0}

// The row order is the order in which settings_to_json sets the keys. The group decides when a row
// is read: SG_PRESET and SG_KEPT rows count only if the file also has "preset".
static const SettingKey settings_keys[] = {
    SK_X("sver", SK_SVER),
    SK_B(bloom, 1),
    SK_I(preset, SG_PRESET, 1, 0, 4),
    SK_R(rscale, SG_PRESET, kRscaleDefault, 500, 1000),
    SK_I(shadow_q, SG_PRESET, 2, 0, 3),
    SK_I(terrain_q, SG_PRESET, 2, 0, 3),
    SK_I(veg_q, SG_PRESET, 2, 0, 3),
    SK_I(grass_q, SG_PRESET, 2, 0, 3),
    SK_I(water_q, SG_PRESET, 1, 0, 2),
    SK_I(gi_q, SG_PRESET, 1, 0, 2),
    SK_I(aniso, SG_PRESET, 2, 0, 3),
    SK_I(shadow_res, SG_PRESET, 1, 0, 2),
    SK_I(lod_q, SG_PRESET, 2, 0, 3),
    SK_R(sharpen, SG_PLAIN, kSharpenDefault, 0, 2000),
    SK_R(bright, SG_PLAIN, 1.0f, 600, 1400),
    SK_I(light_q, SG_PRESET, 1, 0, 2),
    SK_I(aa, SG_PRESET, 0, 0, 2),
    SK_I(stream_q, SG_PRESET, 1, 0, 2),
    SK_R(fog, SG_PLAIN, 1.0f, 500, 1500),
    SK_B(fps, 0),
    SK_I(fps_target, SG_PRESET, 2, 0, 3),
    SK_I(fps_cap, SG_KEPT, 0, 0, 6),
    SK_I(vol, SG_KEPT, 2, 0, 3),
    SK_I(monitor, SG_KEPT, 0, 0, 15),
    SK_B(grain, 1),
    SK_B(vsync, 1),
    SK_B(ambient, 1),
    SK_B(invert, 0),
    SK_B(run_toggle, 0),
    SK_B(look_always, 1),
    SK_B(first_person, 0),
    SK_R(volume, SG_PLAIN, kVolumeDefault, 0, 1000),
    SK_R(sens, SG_PLAIN, 1.0f, 200, 3000),
    SK_I(win, SG_PLAIN, 0, 0, 3),
    SK_B(full, 0),
    SK_B(retina, 1),
    SK_R(hud, SG_PLAIN, 1.0f, 800, 1300),
    SK_B(calls, 1),
    SK_B(ui_sound, 1),
    SK_I(diff, SG_PLAIN, 1, 0, 3),
    SK_B(hints, 1),
    SK_B(compass_top, 1),
    SK_X("autosave_every", SK_AUTOSAVE_EVERY),
    SK_X("autosave", SK_AUTOSAVE),
    SK_B(auto_pin, 0),
    SK_B(stalk_bar, 1),
    SK_B(glint, 1),
    SK_B(guide, 1),
    SK_B(thirst, 1),
    SK_B(tips, 1),
    SK_X("tips_off", SK_TIPS_OFF),
    SK_X("lang", SK_LANG),
    SK_B(crosshair, 1),
    SK_B(launcher, 1),
    SK_B(telemetry, 1),
    SK_I(renderer, SG_PLAIN, 0, 0, 1),
    SK_B(rt_shadows, 0),
    SK_B(rt_refl, 0),
    SK_B(rt_ao, 0),
    SK_I(dlss, SG_PLAIN, 0, 0, 4),
    SK_B(dlss_rr, 0),
    SK_I(dlss_fg, SG_PLAIN, 0, 0, 3),
    SK_I(reflex, SG_PLAIN, 0, 0, 2),
    SK_B(hdr_out, 0),
    SK_B(mesh_grass, 0),
    SK_R(hdr_peak, SG_PLAIN, 1000.0f, 100000, 10000000),
    SK_R(hdr_paper, SG_PLAIN, 200.0f, 50000, 1000000),
    SK_R(hdr_black, SG_PLAIN, 0.0f, 0, 5000),
    SK_X("keys", SK_KEYS),
    SK_X("keys2", SK_KEYS2),
};

#undef SK_B
#undef SK_I
#undef SK_R
#undef SK_X

// A new option needs its variable here and in the header, a row in the table and this count
// raised; the build stops if the row count and this number differ.
static_assert(sizeof(settings_keys) / sizeof(settings_keys[0]) == 70, "settings.json holds 70 keys");

// ---- Values of the file

// The whole number a value says. The JSON reader keeps a number with a fraction or an exponent as
// 16.16, so 2.0 arrives as 131072: such a number is taken by its integer part, toward zero. Texts,
// arrays, objects and null are no number (0).
static int settings_number(const Val& v, int* out) {
    // Booleans count as numbers, so true can stand for 1. A real typed by hand as 0.9 yields 0,
    // because reals are expected in thousandths; for rscale that 0 is then out of range and
    // settings_clamp restores the default.
    switch (json_tag(v)) {
    case JSON_INT:
    case JSON_BOOL: *out = json_as_int(v); return 1;
    case JSON_NUM: *out = json_as_int(v) / 65536; return 1;
    default: return 0;
    }
}

// A key's whole number, def when it is missing or no number.
static int settings_int(const Val& obj, const char* key, int def) {
    int n = def;
    return settings_number(json_object_get(obj, key), &n) ? n : def;
}

// A real is written as its nearest thousandth: 0.78 as a float is a hair under it, and truncated it
// would be kept as 0.779, not the scale the page shows.
static int32_t real_thousandths(float v) {
    // NaN and values too big for 32 bits are dealt with before lround, whose result would
    // otherwise be unusable. The limits stay a little inside the int32 range because a float
    // cannot hold its exact ends.
    const float x = v * 1000.0f;
    if (std::isnan(x)) return 0;
    if (x >= 2147483000.0f) return INT32_MAX;
    if (x <= -2147483000.0f) return INT32_MIN;
    return (int32_t)std::lround(x);
}

// A real is in range when the thousandths it is written as are: a value written at a bound reads
// back inside the range, and whatever passes once passes again after a save and a load.
static int real_in_range(float v, int mlo, int mhi) {
    // Infinity is refused here; real_thousandths would turn it into a huge but ordinary integer.
    if (!std::isfinite(v)) return 0;
    const int m = real_thousandths(v);
    return m >= mlo && m <= mhi;
}

// Special rows have both pointers null and pass through unchanged.
static void settings_key_default(const SettingKey& k) {
    if (k.ivar) *k.ivar = k.idef;
    if (k.fvar) *k.fvar = k.fdef;
}

// A missing key or a value that is no number gives the default, not the value held before. Call it
// only for boolean, integer and real rows. Ranges are not checked here; settings_clamp does that
// once all keys are in.
static void settings_key_read(const SettingKey& k, const Val& obj) {
    int n = 0;
    if (!settings_number(json_object_get(obj, k.key), &n)) {
        settings_key_default(k);
        return;
    }
    switch (k.kind) {
    case SK_BOOL: *k.ivar = n != 0; break;
    case SK_INT: *k.ivar = n; break;
    // The file's 780 becomes 0.78.
    case SK_REAL: *k.fvar = (float)n / 1000.0f; break;
    default: break;
    }
}

// ---- Operations

void settings_defaults() {
    // fps_cap, vol and monitor are SG_KEPT and keep their current values. The special keys have no
    // default in the table, so the lines below set them by hand.
    for (const SettingKey& k : settings_keys)
        if (k.group == SG_PLAIN || k.group == SG_PRESET) settings_key_default(k);
    settings_autosave_every = 1;
    keys_default();
    advice_hidden_clear();
    settings_lang = "en";
}

Val settings_parse(const std::string& text) {
    // A damaged file would set some keys and leave the rest: all of it or none.
    Val v = json_text_whole(text) ? json_parse(text) : json_null();
    if (json_tag(v) != JSON_OBJ) {
        printf("settings: settings.json could not be read; using the defaults\n");
        return json_null();
    }
    return v;
}

Val settings_read() {
    std::string text;
    // A missing file returns before settings_parse, so a first start prints no message about an
    // unreadable file.
    if (!file_read_all(settings_path(), &text)) return json_null();
    return settings_parse(text);
}

// "autosave_every" wins when both keys are present. A choice outside 0..3, such as 7, becomes 1. A
// file with only the on/off key "autosave" maps to choice 1 or 0.
int settings_autosave_choice(const Val& obj) {
    if (json_object_has(obj, "autosave_every")) {
        int c = settings_int(obj, "autosave_every", 1);
        return c >= 0 && c <= 3 ? c : 1;
    }
    return settings_int(obj, "autosave", 1) != 0 ? 1 : 0;
}

// Writes over bindings that settings_defaults has just set, so an entry that is refused or absent
// keeps its default key. A shorter array leaves the later actions at their defaults, and entries
// past ACTION_COUNT are ignored.
static void settings_bindings_read(const Val& obj) {
    const Val& keys = json_object_get(obj, "keys");
    if (json_tag(keys) == JSON_ARR) {
        for (int i = 0; i < ACTION_COUNT && i < json_len(keys); ++i) {
            int code = 0;
            // A primary binding must be 1..255, so 0 cannot leave an action without its main key.
            // The secondary table below does accept 0, and also codes up to the mouse buttons.
            if (settings_number(json_at(keys, i), &code) && code >= 1 && code <= 255) key_bindings.primary[i] = code;
        }
    }
    const Val& keys2 = json_object_get(obj, "keys2");
    if (json_tag(keys2) == JSON_ARR) {
        for (int i = 0; i < ACTION_COUNT && i < json_len(keys2); ++i) {
            int code = 0;
            if (settings_number(json_at(keys2, i), &code) && code >= 0 && code <= KEY_CODE_MOUSE_MIDDLE)
                key_bindings.secondary[i] = code;
        }
    }
}

void settings_load_from(const Val& file) {
    // Comes first so that a null file, or one lacking some keys, still ends with known values.
    settings_defaults();
    if (json_tag(file) == JSON_OBJ) {
        const int v = settings_int(file, "sver", 1);
        // Nothing is taken from a file of a later format; the defaults set above stand.
        // settings_clamp is not needed on this path.
        if (v > 2) {
            printf("settings: written by a newer build (format %d); using the defaults\n", v);
            if (safe_mode) settings_safe_override();
            settings_loaded = 1;
            settings_apply();
            return;
        }
        // Without "preset" the whole quality group is skipped, even where single keys such as
        // "shadow_q" are present.
        const int has_preset = json_object_has(file, "preset");
        for (const SettingKey& k : settings_keys) {
            if (k.group == SG_PLAIN) settings_key_read(k, file);
            else if ((k.group == SG_PRESET || k.group == SG_KEPT) && has_preset) settings_key_read(k, file);
        }
        settings_autosave_every = settings_autosave_choice(file);
        if (json_object_has(file, "tips_off")) advice_hidden_from_json(json_object_get(file, "tips_off"));
        if (json_object_has(file, "lang")) {
            const Val& lang = json_object_get(file, "lang");
            settings_lang = json_tag(lang) == JSON_STR ? json_as_text(lang) : std::string();
        }
        // Before the overlay is ready only the variable is set, and no language is selected here.
        if (overlay_ready) lang_select(settings_lang.c_str());
        // Files of format 1, which includes every file without "sver", keep the default bindings.
        if (json_object_has(file, "keys") && v >= 2) settings_bindings_read(file);
    }
    settings_clamp();
    // Follows the clamp so that nothing from the file can undo it. With safe_keep set the file may
    // be written in safe mode, so its values are then taken as they are.
    if (safe_mode && !safe_keep) settings_safe_override();
    // This value is not clamped, but the window size functions treat anything outside 1..3 as the
    // smallest size.
    if (dev_switch_set("R3D_WINTEST")) settings_win = decimal_int(dev_switch_value("R3D_WINTEST"));
    // Must follow the safe-mode override, which sets the renderer to 0, or the file's choice would
    // still pick the backend.
    gpu_backend_parse(settings_renderer == 1 ? "vulkan" : "opengl");
    settings_loaded = 1;
    settings_apply();
}

void settings_load() { settings_load_from(settings_read()); }

// A bad value goes back to its default, not to the nearest bound: vol 9 becomes 2, not 3. Booleans
// need no check because settings_key_read already reduces them to 0 or 1.
void settings_clamp() {
    for (const SettingKey& k : settings_keys) {
        if (k.kind == SK_INT && (*k.ivar < k.ilo || *k.ivar > k.ihi)) *k.ivar = k.idef;
        if (k.kind == SK_REAL && !real_in_range(*k.fvar, k.mlo, k.mhi)) *k.fvar = k.fdef;
    }
    if (settings_autosave_every < 0 || settings_autosave_every > 3) settings_autosave_every = 1;
}

// Changes memory only. settings_save writes nothing in safe mode until safe_keep is set, so the
// player's own choices stay in the file.
void settings_safe_override() {
    settings_renderer = 0;
    settings_dlss = settings_dlss_rr = settings_dlss_fg = settings_reflex = 0;
    settings_hdr_out = settings_mesh_grass = 0;
    settings_rt_shadows = settings_rt_refl = settings_rt_ao = 0;
    settings_full = 0;
    settings_win = 0;
    settings_rscale = kRscaleDefault;
    settings_shadow_q = settings_terrain_q = settings_veg_q = settings_grass_q = 2;
    settings_water_q = settings_gi_q = 1;
    settings_aniso = 2;
    settings_shadow_res = 1;
    settings_lod_q = 2;
    settings_light_q = 1;
    settings_fps_target = 2;
    settings_preset = 1;
}

// Also serves as the settings screen's picture of the current state: it compares this output as
// text, so the same settings must give the same text each time.
Val settings_to_json() {
    Val o = json_object();
    for (const SettingKey& k : settings_keys) {
        switch (k.kind) {
        // Format 2 is what makes settings_load_from accept the key arrays written below.
        case SK_SVER: json_object_set(o, k.key, json_int(2)); break;
        case SK_BOOL: json_object_set(o, k.key, json_from_bool(*k.ivar)); break;
        case SK_INT: json_object_set(o, k.key, json_int(*k.ivar)); break;
        case SK_REAL: json_object_set(o, k.key, json_int(real_thousandths(*k.fvar))); break;
        case SK_AUTOSAVE_EVERY: json_object_set(o, k.key, json_int(settings_autosave_every)); break;
        // The plain on/off form is written beside "autosave_every"; settings_autosave_choice looks
        // at it only when the other key is absent.
        case SK_AUTOSAVE: json_object_set(o, k.key, json_from_bool(autosave_enabled())); break;
        case SK_TIPS_OFF: json_object_set(o, k.key, advice_hidden_to_json()); break;
        case SK_LANG: json_object_set(o, k.key, json_str(settings_lang)); break;
        case SK_KEYS:
        case SK_KEYS2: {
            // Makes the tables first if nothing has filled them yet, so that unset bindings are
            // not written.
            if (!key_bindings.made) keys_default();
            const int* table = k.kind == SK_KEYS ? key_bindings.primary : key_bindings.secondary;
            Val arr = json_array();
            for (int i = 0; i < ACTION_COUNT; ++i) json_array_push(arr, json_int(table[i]));
            json_object_set(o, k.key, arr);
            break;
        }
        default: break;
        }
    }
    return o;
}

std::string settings_json_text() { return json_write(settings_to_json()); }

int settings_save_failed = 0;
const char* const SETTINGS_NOT_SAVED = "The settings could not be saved: they last until the game closes";

bool settings_save() {
    // True here means "no failure", not "written": safe mode skips the file and leaves
    // settings_save_failed as it was.
    if (safe_mode && !safe_keep) return true;
    const bool ok = file_write_atomic(settings_path(), settings_json_text()) != 0;
    settings_save_failed = ok ? 0 : 1;
    if (!ok) printf("settings: settings.json could not be written\n");
    telemetry_video_settings();
    return ok;
}

// Pushes the variables to the engine. Most calls are simply repeated, but the window calls are
// guarded by settings_apply_memory.
void settings_apply() {
    if (settings_apply_held) return;
    SettingsApplyMemory& m = settings_apply_memory;
    // The renderer's own strengths are recorded once, before post_player_set is first called
    // below. Switching bloom off passes 0, and switching it on again needs the recorded value.
    if (m.base_bloom < 0.0f) {
        m.base_bloom = post_bloom_strength;
        m.base_grain = post_grain;
    }
    quality_apply();
    dlss_mode_set(settings_dlss);
    reflex_mode_set(settings_reflex);
    gvk_hdr_request(settings_hdr_out);
    gvk_hdr_set(settings_hdr_peak, settings_hdr_paper, settings_hdr_black);
    grass_mesh_set(settings_mesh_grass != 0);
    // A base exposure of 0 leaves the present key as it is; otherwise brightness scales the base,
    // so repeated calls do not compound.
    const float key = quality_base_exposure != 0.0f ? quality_base_exposure * settings_bright : post_key;
    post_player_set(settings_bloom ? m.base_bloom : 0.0f, settings_grain ? m.base_grain : 0.0f, settings_sharpen, key,
                    post_ao_strength);
    gl_swap_interval(settings_vsync ? 1 : 0);
    sound_volume_set(settings_volume);
    if (settings_retina != m.retina) {
        m.retina = settings_retina;
        window_retina_set(settings_retina);
    }
    // The window call is a toggle, so it may run only when the wanted state differs from the
    // remembered one. An extra call would flip the window back.
    if (settings_full != m.full) {
        m.full = settings_full;
        window_fullscreen_toggle();
    }
    // In full screen the size is not applied and m.win is left old, so the first apply after
    // leaving full screen sets the size chosen meanwhile. That is why this step follows the
    // full-screen one.
    if (settings_win != m.win && !settings_full) {
        m.win = settings_win;
        window_client_size_set(window_size_width(settings_win), window_size_height(settings_win));
    }
}

// ---- Straight from the file

std::string settings_lang_code() {
    Val f = settings_read();
    if (!json_object_has(f, "lang")) return settings_lang;
    const Val& v = json_object_get(f, "lang");
    return json_tag(v) == JSON_STR ? json_as_text(v) : std::string();
}

// Reads and parses the file on each call. A missing file or key counts as on.
int settings_launcher_flag() { return settings_int(settings_read(), "launcher", 1) != 0; }
int settings_telemetry_flag() { return settings_int(settings_read(), "telemetry", 1) != 0; }

const char* settings_renderer_name() {
    // Safe mode answers without opening the file. Otherwise only a renderer of exactly 1 gives
    // Vulkan, which agrees with the clamp turning other values into 0.
    if (safe_mode) return "opengl";
    return settings_int(settings_read(), "renderer", 0) == 1 ? "vulkan" : "opengl";
}

// ---- Labels of the settings rows

int autosave_minutes(int choice) {
    switch (choice) {
    case 1: return 5;
    case 2: return 15;
    case 3: return 30;
    default: return 0;
    }
}

int autosave_enabled() { return settings_autosave_every != 0; }

std::string autosave_choice_text(int choice) {
    if (choice == 0) return "Off";
    return "Every " + std::to_string(autosave_minutes(choice)) + " min";
}

// Choices 1, 2 and 3 give 1280 x 720, 1600 x 900 and 1920 x 1080; 0 and anything out of range give
// 960 x 540.
int window_size_width(int n) { return n >= 1 && n <= 3 ? 960 + 320 * n : 960; }
int window_size_height(int n) { return n >= 1 && n <= 3 ? 540 + 180 * n : 540; }

std::string window_size_text(int n) {
    return std::to_string(window_size_width(n)) + " x " + std::to_string(window_size_height(n));
}
