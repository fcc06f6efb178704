// settings.json.
#pragma once
#include <string>

#include "runtime/json.h"

// 1 once settings.json has been applied.
extern int settings_loaded;
// The "lang" option.
extern std::string settings_lang;
// The "renderer" option: 0 OpenGL, 1 Vulkan.
extern int settings_renderer;
// Options read across the game, one variable per settings key, named settings_<key>.
extern float settings_hud;      // interface size factor
extern int settings_ui_sound;   // interface sounds on
extern int settings_look_always;
extern int settings_diff;       // 0 Relaxed, 1 Standard, 2 Hard, 3 Gentle
extern int settings_autosave_every;
extern int settings_invert;        // invert mouse Y
extern int settings_run_toggle;    // the run key toggles
extern int settings_first_person;  // first-person view
extern float settings_sens;        // mouse sensitivity

// settings.json parsed, or a null value when it is missing (silently) or not an object.
Val settings_read();
