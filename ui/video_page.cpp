/*
 * Draws the Video tab afresh each frame: a tab strip picks a sub-page, and its rows write what
 * each widget returns straight into the settings. The row builders start at a given y, move it
 * down and return where they ended. On the quality page a preset is applied first, the settings
 * are then recorded, and a comparison after the last row turns a further change into Custom. The
 * restart dialog stands apart and only reports which button was chosen.
 */
#include "ui/video_page.h"

#include <string>

#include "game/hud/sound_cues.h"
#include "platform/window.h"
#include "render3d/gpu/gpu.h"
#include "render3d/scene/font.h"
#include "render3d/scene/post.h"
#include "render3d/scene/r3d.h"
#include "runtime/devcam.h"
#include "runtime/devswitch.h"
#include "ui/advanced_video.h"
#include "ui/frame_pacing.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/quality.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

int video_subpage = 0;
int video_subpage_pin = -1;

// Takes the stored number as it is: 4 and anything else outside 0..3 read as Custom, so every
// value has a name.
const char* preset_name(int v) {
    switch (v) {
    case 0: return "Performance";
    case 1: return "Balanced";
    case 2: return "Quality";
    case 3: return "Ultra";
    }
    return "Custom";
}
const char* dynres_target_name(int v) {
    return v == 0 ? "Off (fixed scale)" : (v == 1 ? "30 fps" : (v == 2 ? "60 fps" : "120 fps"));
}
const char* fps_cap_name(int v) {
    static const char* const n[7] = {"Off", "30 fps", "60 fps", "120 fps", "144 fps", "165 fps", "240 fps"};
    return v >= 1 && v <= 6 ? n[v] : "Off";
}
const char* detail_level_name(int v) { return v == 0 ? "Off" : (v == 1 ? "Low" : (v == 2 ? "Medium" : "High")); }
const char* lod_name(int v) { return v == 0 ? "Low" : (v == 1 ? "Medium" : (v == 2 ? "High" : "Ultra")); }
const char* streaming_name(int v) { return v == 0 ? "Smooth" : (v == 1 ? "Balanced" : "Fast"); }
const char* shadow_range_name(int v) {
    return v == 0 ? "Off" : (v == 1 ? "Near only" : (v == 2 ? "Medium" : "Full distance"));
}
const char* shadow_res_name(int v) { return v == 0 ? "Low (1024)" : (v == 1 ? "Medium (2048)" : "High (4096)"); }
const char* ambient_light_name(int v) {
    return v == 0 ? "Off" : (v == 1 ? "Ambient occlusion" : "Occlusion + bounce light");
}
const char* zoza_reflection_name(int v) {
    return v == 0 ? "Sky only" : (v == 1 ? "Quarter resolution" : "Half resolution");
}
const char* lighting_quality_name(int v) { return v == 0 ? "Low" : (v == 1 ? "Medium" : "High"); }
const char* aa_name(int v) { return v == 1 ? "MSAA 2x" : (v == 2 ? "MSAA 4x" : "FXAA"); }
const char* texture_filter_name(int v) { return v == 0 ? "Off" : (v == 1 ? "4x" : (v == 2 ? "8x" : "16x")); }
const char* air_light_name(int v) { return v == 1 ? "Low" : (v == 2 ? "Medium" : (v == 3 ? "High" : "Off")); }

// A preset covers twelve settings. The frame rate limit, anti-aliasing, ground cover streaming and
// light in the air keep their values, yet changing one of them by hand still makes the preset
// Custom, because the snapshot holds them.
void video_preset_apply(int preset) {
    struct Row {
        // Divided by 65536 on use: 40632 gives about 0.62, 51118 about 0.78, 58982 about 0.90 and
        // 65536 exactly 1.
        int rscale;  // 16.16
        int shadow_q, terrain_q, veg_q, grass_q, water_q, gi_q, aniso, shadow_res, lod_q, light_q, fps_target;
    };
    // One row per preset, Performance to Ultra, in the field order of Row. The last column picks
    // the frame rate target: 2 is 60 fps, 0 a fixed scale.
    static const Row rows[4] = {
        {40632, 1, 1, 1, 1, 0, 0, 1, 0, 1, 0, 2},
        {51118, 2, 2, 2, 2, 1, 1, 2, 1, 2, 1, 2},
        {58982, 3, 2, 3, 3, 2, 2, 3, 1, 2, 1, 2},
        {65536, 3, 3, 3, 3, 2, 2, 3, 2, 3, 2, 0},
    };
    if (preset == 4) return;
    settings_preset = preset;
    if (preset < 0 || preset > 3) return;
    const Row& r = rows[preset];
    settings_rscale = (float)r.rscale / 65536.0f;
    settings_shadow_q = r.shadow_q;
    settings_terrain_q = r.terrain_q;
    settings_veg_q = r.veg_q;
    settings_grass_q = r.grass_q;
    settings_water_q = r.water_q;
    settings_gi_q = r.gi_q;
    settings_aniso = r.aniso;
    settings_shadow_res = r.shadow_res;
    settings_lod_q = r.lod_q;
    settings_light_q = r.light_q;
    settings_fps_target = r.fps_target;
}

// Integers become floats so that one loop can compare everything; small ones convert exactly. A
// new entry also needs a longer array and a higher loop bound in video_custom_rule.
VideoSnapshot video_snapshot_take() {
    return VideoSnapshot{{(float)settings_shadow_q, (float)settings_terrain_q, (float)settings_veg_q,
                          (float)settings_grass_q, (float)settings_water_q, (float)settings_gi_q, (float)settings_aniso,
                          settings_rscale, (float)settings_fps_target, (float)settings_fps_cap,
                          (float)settings_shadow_res, (float)settings_lod_q, (float)settings_light_q,
                          (float)settings_aa, (float)settings_stream_q, (float)settings_vol}};
}

// Exact comparison works because an untouched row returns the value it was given. An index outside
// its row's range is the exception: the row wraps it when drawn, which counts as a change.
void video_custom_rule(const VideoSnapshot& before) {
    VideoSnapshot now = video_snapshot_take();
    for (int i = 0; i < 16; ++i)
        if (now.v[i] != before.v[i]) {
            settings_preset = 4;
            return;
        }
}

static void video_click() { sound_click(); }

// A cycler over count values of an int setting.
static int cycle(int x, int y, int w, int h, const char* label, int* key, int count, const char* text) {
    // The text was chosen by the caller before this call, so after a click the row shows the old
    // name for one more frame while the setting is already the new one.
    int v = ui_option_row(x, y, w, h, label, *key, count, text);
    int changed = v != *key;
    *key = v;
    return changed;
}

static int display_rows(int x, int y, int w, int h) {
    int step = ui_px(64);
    cycle(x, y, w, h, "Window size", &settings_win, 4, window_size_text(settings_win).c_str());
    y += step;
    struct T {
        const char* label;
        int* key;
    } toggles[] = {{"Full screen", &settings_full}, {"Retina (2x) rendering", &settings_retina},
                   {"Vertical sync", &settings_vsync}, {"Show the frame rate", &settings_fps},
                   {"Bloom", &settings_bloom},        {"Film grain", &settings_grain}};
    for (const T& t : toggles) {
        *t.key = ui_toggle(x, y, w, h, t.label, *t.key);
        y += step;
    }
    struct S {
        const char* label;
        float* key;
        float lo, hi;
    } sliders[] = {{"Sharpness", &settings_sharpen, 0.0f, 2.0f},
                   {"Brightness", &settings_bright, 0.6f, 1.4f},
                   {"Haze and fog (over the hour's own)", &settings_fog, 0.5f, 1.5f},
                   {"Interface size", &settings_hud, 0.8f, 1.3f}};
    // The sliders now print the value itself: haze at 1.0 in 0.5..1.5 reads 100%, where its place
    // on the track would read 50%. The flag is shared, so it is cleared after the loop for sliders
    // drawn later.
    ui_input.percent = true;
    for (const S& s : sliders) {
        *s.key = ui_slider(x, y, w, h, s.label, *s.key, s.lo, s.hi);
        y += step;
    }
    ui_input.percent = false;
    return y;
}

static int quality_rows(int x, int y, int w, int h) {
    int step = ui_px(64);
    int before = settings_preset;
    // A stored number outside 0..4 is drawn as Custom. As the result then differs from before, 4
    // replaces it in the settings on the first frame.
    int p = ui_option_row(x, y, w, h, "Preset", settings_preset < 0 || settings_preset > 4 ? 4 : settings_preset, 5,
                          preset_name(settings_preset));
    if (p != before) {
        settings_preset = p;
        if (p >= 0 && p <= 3) video_preset_apply(p);
    }
    y += step;
    // Must follow the preset: taken before it, the preset's own writes would count as hand changes
    // and turn the choice straight into Custom.
    VideoSnapshot snap = video_snapshot_take();
    cycle(x, y, w, h, "Dynamic resolution", &settings_fps_target, 4, dynres_target_name(settings_fps_target));
    y += step;
    cycle(x, y, w, h, "Frame rate limit", &settings_fps_cap, 7, fps_cap_name(settings_fps_cap));
    y += step;
    int displays = display_count();
    // One display needs no choice, so the row is left out and those below move up. The monitor
    // counts from 0 and is shown from 1.
    if (displays > 1) {
        std::string t = "Screen " + std::to_string(settings_monitor + 1);
        cycle(x, y, w, h, "Display", &settings_monitor, displays, t.c_str());
        y += step;
    }
    ui_input.percent = true;
    settings_rscale = ui_slider(x, y, w, h, "Render scale (the interface stays sharp)", settings_rscale, 0.5f, 1.0f);
    ui_input.percent = false;
    y += step;
    struct C {
        const char* label;
        int* key;
        int count;
        const char* (*name)(int);
    };
    const C rows[] = {{"Ground detail", &settings_terrain_q, 4, detail_level_name},
                      {"Grass", &settings_grass_q, 4, detail_level_name},
                      {"Trees and cover distance", &settings_veg_q, 4, detail_level_name},
                      {"Level of detail", &settings_lod_q, 4, lod_name},
                      {"Ground cover streaming", &settings_stream_q, 3, streaming_name},
                      {"Shadows", &settings_shadow_q, 4, shadow_range_name},
                      {"Shadow resolution", &settings_shadow_res, 3, shadow_res_name},
                      {"Ambient light", &settings_gi_q, 3, ambient_light_name},
                      {"Vero reflection", &settings_water_q, 3, zoza_reflection_name}};
    for (const C& c : rows) {
        cycle(x, y, w, h, c.label, c.key, c.count, c.name(*c.key));
        y += step;
    }
    // An empty note makes this the plain one-line row. lighting_changed() is asked before the row
    // handles input, so the note appears one frame after the change.
    settings_light_q = ui_option_row_described(x, y, w, h, "Lighting quality", settings_light_q, 3,
                                               lighting_quality_name(settings_light_q), true,
                                               lighting_changed() ? "Rebuilt with a short loading screen when you leave Settings." : "");
    y += step;
    // Only backend 2 has to ask whether MSAA is available. Where it is not, the row is disabled
    // and the stored choice is kept, not reset.
    bool aa_ok = gpu_backend != 2 || msaa_available();
    int aa = ui_option_row_described(x, y, w, h, "Anti-aliasing", settings_aa, 3, aa_name(settings_aa), aa_ok,
                                     aa_ok ? "" : "This graphics card cannot draw with MSAA.");
    if (aa_ok) settings_aa = aa;
    y += step;
    cycle(x, y, w, h, "Texture filtering", &settings_aniso, 4, texture_filter_name(settings_aniso));
    y += step;
    cycle(x, y, w, h, "Light in the air", &settings_vol, 4, air_light_name(settings_vol));
    y += step;
    // Must stay after the last row the snapshot covers. A change made below it would be missed, as
    // the next frame's snapshot already holds the new value.
    video_custom_rule(snap);
    std::string info = "The scene is drawn at " + std::to_string(scene_width()) + " x " +
                       std::to_string(scene_height()) + " and shown at " + std::to_string(r3d_window_w()) + " x " +
                       std::to_string(r3d_window_h()) +
                       "; the interface is drawn at the display's own size whatever the scale is. With a frame rate "
                       "target set, the scale moves on its own between the slider and two thirds of it to hold that "
                       "rate. Ground detail is the distance the terrain keeps its full material sampling; past it "
                       "the same shading runs with single taps.";
    y += ui_px(6);
    int bottom = text_draw_wrapped(x + ui_px(6), y, ui_px(19), w - ui_px(12), translate(info.c_str()), ui_palette[5][0],
                                   ui_palette[5][1], ui_palette[5][2], 1.0f);
    return bottom > y ? bottom : y;
}

int video_settings_page(int x, int y, int w, int h) {
    // Decided once, on the first call: with the R3D_VIDPAGE switch set the page is pinned, and a
    // number outside 0..2 falls back to 0.
    if (video_subpage_pin < 0) {
        video_subpage_pin = 0;
        if (dev_switch_set("R3D_VIDPAGE")) {
            int v = dev_switch_int("R3D_VIDPAGE", 0);
            video_subpage = v < 0 || v > 2 ? 0 : v;
            video_subpage_pin = 1;
        }
    }
    static const char* const labels[3] = {"Quality", "Display", "Advanced"};
    int icons[3] = {ui_icon_index("eye"), ui_icon_index("menu"), ui_icon_index("eye")};
    int sel = ui_tabs(x, y, w, ui_px(44), labels, 3, icons, video_subpage);
    // While pinned, the tabs are drawn but a choice is ignored. Otherwise the new sub-page shows
    // in this same frame, since the dispatch comes after.
    if (sel != video_subpage && !video_subpage_pin) {
        video_subpage = sel;
        video_click();
    }
    y += ui_px(58);
    if (video_subpage == 2) return advanced_video_rows(x, y, w, h);
    if (video_subpage == 1) return display_rows(x, y, w, h);
    return quality_rows(x, y, w, h);
}

int restart_needed_dialog() {
    int W = r3d_window_w(), H = r3d_window_h();
    int pw = ui_px(680) < W - ui_px(48) ? ui_px(680) : W - ui_px(48);
    int ph = ui_px(330) < H - ui_px(48) ? ui_px(330) : H - ui_px(48);
    int top = ui_modal_panel(pw, ph, ui_icon_index("menu"), "Restart needed", "");
    int left = (W - pw) / 2, bottom = (H - ph) / 2 + ph;
    text_draw_wrapped(left + ui_px(32), top, ui_px(22), pw - ui_px(64),
                      translate("The renderer changes when the game starts again. Restart now, or carry on and it "
                                "applies next time."),
                      ui_palette[4][0], ui_palette[4][1], ui_palette[4][2], 1.0f);
    // Margins of 32 and a gap of 24: for a 680 panel at scale 1 each button is (680 - 64 - 24) / 2
    // = 296 wide. The 84 leaves 28 below a button 56 high.
    int bw = (pw - ui_px(64) - ui_px(24)) / 2, by = bottom - ui_px(84);
    if (ui_button_primary(left + ui_px(32), by, bw, ui_px(56), "Restart now", -1, true)) return 1;
    if (ui_button_plain(left + ui_px(32) + bw + ui_px(24), by, bw, ui_px(56), "Later", true)) return 2;
    return 0;
}
