// Languages and the active translation catalogue.
#pragma once
#include <string>

// The active language code.
extern std::string lang_code;

struct FontDefault {
    std::string dir;     // the default font folder
    std::string loaded;  // the folder loaded last, empty before the first load
};
extern FontDefault font_default;

void lang_select(const char* code);

// The text to show for an English source text; owned by the lookup.
const char* translate(const char* text);
