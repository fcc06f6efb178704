#include "ui/lang.h"

// No catalogues yet: the code is kept and every text stays English.
std::string lang_code;
FontDefault font_default;

void lang_select(const char* code) { lang_code = code ? code : ""; }

const char* translate(const char* text) { return text ? text : ""; }
