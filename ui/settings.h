// settings.json: every player option as one variable named settings_<key>, read by any module
// that needs it. Booleans and integers are ints, reals 32-bit floats; the file keeps reals as
// integer thousandths. The binding tables live in ui/bindings, the hidden advice cards in game/hud/advice.
#pragma once
#include <string>

#include "runtime/json.h"

// 1 once settings.json has been applied.
extern int settings_loaded;
// While set, settings_apply does nothing (the launcher's loop, the telemetry start event).
extern int settings_apply_held;
// Set when the player chose "Keep safe settings": only then is the file written in safe mode.
extern int safe_keep;

// What settings_apply pushed last, so that repeated calls leave the window alone.
struct SettingsApplyMemory {
    int win;           // -1 before the first apply
    int full;          // 0 at start
    int retina;        // 1 at start
    float base_bloom;  // the renderer's own strengths, -1 until recorded
    float base_grain;
};
extern SettingsApplyMemory settings_apply_memory;

extern int settings_bloom;
extern int settings_preset;  // 0 Performance, 1 Balanced, 2 Quality, 3 Ultra, 4 Custom
extern float settings_rscale;
extern int settings_shadow_q;
extern int settings_terrain_q;
extern int settings_veg_q;
extern int settings_grass_q;
extern int settings_water_q;
extern int settings_gi_q;
extern int settings_aniso;
extern int settings_shadow_res;
extern int settings_lod_q;
extern float settings_sharpen;
extern float settings_bright;
extern int settings_light_q;
extern int settings_aa;
extern int settings_stream_q;
extern float settings_fog;
extern int settings_fps;
extern int settings_fps_target;  // 0 fixed scale, 1 30 fps, 2 60 fps, 3 120 fps
extern int settings_fps_cap;     // 0 off, 1..6 = 30, 60, 120, 144, 165, 240 fps
extern int settings_vol;
extern int settings_monitor;
extern int settings_grain;
extern int settings_vsync;
extern int settings_ambient;
extern int settings_invert;
extern int settings_run_toggle;
extern int settings_look_always;  // also the only state in which mouse-button bindings count
extern int settings_first_person;
extern float settings_volume;
extern float settings_sens;
extern int settings_win;  // window size choice 0..3
extern int settings_full;
extern int settings_retina;
extern float settings_hud;  // interface size factor
extern int settings_calls;
extern int settings_ui_sound;
extern int settings_diff;  // 0 Relaxed, 1 Standard, 2 Hard, 3 Gentle
extern int settings_hints;
extern int settings_compass_top;
extern int settings_autosave_every;  // 0 off, 1 every 5 minutes, 2 every 15, 3 every 30
extern int settings_auto_pin;
extern int settings_stalk_bar;
extern int settings_glint;
extern int settings_guide;
extern int settings_thirst;
extern int settings_tips;
extern std::string settings_lang;
extern int settings_crosshair;
extern int settings_launcher;
extern int settings_telemetry;
extern int settings_renderer;  // 0 OpenGL, 1 Vulkan
extern int settings_rt_shadows;
extern int settings_rt_refl;
extern int settings_rt_ao;
extern int settings_dlss;
extern int settings_dlss_rr;
extern int settings_dlss_fg;
extern int settings_reflex;
extern int settings_hdr_out;
extern int settings_mesh_grass;
extern float settings_hdr_peak;
extern float settings_hdr_paper;
extern float settings_hdr_black;

void settings_defaults();
// settings.json parsed, or a null value when it is missing (silently) or not an object.
Val settings_read();
// The same for a text already read.
Val settings_parse(const std::string& text);
// Defaults, then the file, clamped, then settings_apply.
void settings_load();
// The load of a parsed settings object (a null value gives the defaults).
void settings_load_from(const Val& file);
void settings_clamp();
void settings_safe_override();
Val settings_to_json();
std::string settings_json_text();
bool settings_save();
// 1 while the last write of settings.json failed: the settings screen's footer and the language row
// say so.
extern int settings_save_failed;
// The footer's words for it.
extern const char* const SETTINGS_NOT_SAVED;
void settings_apply();

// Straight from the file, for callers that run before the first load.
std::string settings_lang_code();
int settings_launcher_flag();
int settings_telemetry_flag();
const char* settings_renderer_name();
int settings_autosave_choice(const Val& obj);

int autosave_minutes(int choice);
int autosave_enabled();
std::string autosave_choice_text(int choice);
int window_size_width(int n);
int window_size_height(int n);
std::string window_size_text(int n);
