// The journal (screen 10): a window over the dimmed game with a tab bar, the selected tab's body and
// a footer. It reads the trip and never changes it; the selected tab is its only state.
#pragma once
#include <string>

// The selected tab; kept for the program run and not saved.
extern int journal_tab;

// One frame of the journal; 1 when "Close" was activated.
int journal_screen();
// The tab bodies over the content rectangle.
void journal_ledger_tab(int x, int y, int w, int h);
void journal_quests_tab(int x, int y, int w, int h);
void journal_wildlife_tab(int x, int y, int w, int h);
void journal_records_tab(int x, int y, int w, int h);
void journal_life_tab(int x, int y, int w, int h);
void journal_party_tab(int x, int y, int w, int h);
// A label and a value in a 48 px box (design pixels); the y where the next block starts.
int journal_stats_block(int x, int y, int w, int icon, const char* label, const char* value);
// "survey" while a survey runs, else "trip".
std::string journal_run_word();
// The home file's key of the current run: "survey:N" or "ledger".
std::string journal_run_key();
// One line about species i; above 8 the horse's.
std::string species_blurb(int i);
// Metres as whole kilometres and truncated hundreds: 12345 m "12.3 km".
std::string journal_km_text(float metres);
// The word for a photo score: "one for the wall", "fine", "good", "fair" or "a record shot".
std::string journal_grade_word(int score);
// What a hiker on a screen does: "walked out", "talking to <vendor>", "in the valley" or "in a menu".
std::string journal_hiker_status(int screen, int vendor);
// The Party tab's value for remote row slot 1..11 of the player table; "" outside it.
std::string journal_remote_status(int slot);
