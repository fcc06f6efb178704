// Languages, the gettext catalogues and the translation lookup. The game is written in English:
// every player-facing text is English source text that goes through translate when it is shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The language in effect: "en" while no catalogue is loaded.
extern std::string lang_code;
// 0 while English is in use: translate returns every text unchanged.
extern int lang_active;

struct FontDefault {
    std::string dir;     // the default font folder
    std::string loaded;  // the folder loaded last, empty before the first load
};
extern FontDefault font_default;

// The available languages, entry 0 the built-in English.
struct LangList {
    int made;
    std::vector<std::string> codes, names, paths, fonts;
};
extern LangList lang_list;

// ---- Languages

void lang_list_load();
// Adds the catalogue at path when it can be read, named and given a font by its header.
void lang_add_file(const std::string& code, const std::string& path, const std::string& folder);
void lang_add(const std::string& code, const std::string& name, const std::string& path, const std::string& font);
void lang_select(const char* code);
int lang_count();
int lang_index(const std::string& code);
std::string lang_code_at(int i);
std::string lang_name_at(int i);
std::string lang_user_dir();

// ---- Catalogues

struct PoEntry {
    std::string msgid, msgstr;
};
std::vector<PoEntry> po_parse(const std::string& text);
// The quoted string of a line from the first double quote at or after start, escapes decoded.
std::string po_unquote(const std::string& line, size_t start);
// A header field's value from the first 4000 bytes of a catalogue, "" when it is not there.
std::string po_header_field(const std::string& text, const char* name);
void lang_catalogue_load(const std::string& text);

// ---- Lookup

// The text to show for an English source text; the result belongs to the lookup, and stays valid
// at least until the cache has been emptied twice after it.
const char* translate(const char* text);
std::string translate_uncached(const std::string& text);

void tr_tables_reset(int templates);
void tr_exact_put(const std::string& msgid, const std::string& msgstr);
void tr_template_add(const std::string& msgid, const std::string& msgstr);
int tr_placeholder_count(const std::string& text);
int tr_template_count();
int tr_exact_count();

struct TrCacheStats {
    int64_t hits, misses;
    int entries;
};
extern TrCacheStats tr_cache_stats;

// ---- Drawing through the lookup

int32_t text_draw_tr(int32_t x, int32_t y, int32_t size, const char* text, float r, float g, float b, float a);
int32_t text_draw_tr_shadow(int32_t x, int32_t y, int32_t size, const char* text, float r, float g, float b, float a);
int32_t text_draw_tr_centred(int32_t cx, int32_t y, int32_t size, const char* text, float r, float g, float b, float a);
int32_t text_draw_tr_wrapped(int32_t x, int32_t y, int32_t size, int32_t max_w, const char* text, float r, float g,
                             float b, float a);
int32_t text_width_tr(int32_t size, const char* text);

// ---- Text helpers

// Without leading and trailing spaces, tabs and carriage returns (line feeds stay).
std::string text_trim(const std::string& text);
// Split at each line feed; a last piece without one is kept when it is not empty.
std::vector<std::string> text_lines(const std::string& text);
// First index at or after start of needle within the first length bytes, -1 when none.
int text_find(const char* text, int length, int start, const char* needle, int needle_length);
int text_starts_with(const std::string& text, const std::string& prefix);
int text_ends_with(const std::string& text, const std::string& suffix);
int text_is_empty(const char* text);
