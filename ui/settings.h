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

// settings.json parsed, or a null value when it is missing (silently) or not an object.
Val settings_read();
