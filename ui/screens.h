// The title, pause and end-of-trip screens: each draws itself for this frame and returns what
// fired (0 nothing); the screen router acts on the result.
#pragma once
#include <string>

// The title card of the saved trip.
struct SavedTripSummary {
    int present;       // a trip file exists
    int can_continue;  // the saved trip can be continued
    std::string note;  // a problem shown on the card instead of the normal lines
    int day, money, rep;
    std::string name, chapter;
    std::string cover_path;
    int cover_tex;  // 0 not loaded yet, -1 failed, else the texture
};
extern SavedTripSummary saved_trip;

const char* difficulty_name(int id);
// The Language option row; returns y + 64 px.
int lang_picker_row(int x, int y, int w, int h);
// 1 Continue the trip, 2 New trip, 3 Settings, 4 Quit, 5 Host a party, 6 Join a party.
int title_menu();
// Reads the saved trip's header for the title card.
void saved_trip_summary();
// 1 Resume, 2 Save the trip, 3 Settings, 4 leave, 5 Quit to desktop, 6 Journal, 7 I'm stuck,
// 8 Encyclopaedia, 9 the party roster, 10 Your hiker.
int pause_menu();
// page 0 walked out, 1 the ranger's ledger: 1 the first button, 2 Back to the main menu.
int end_screens(int page);
// The end text of the walked-out screen.
extern std::string end_text;
// The safe-mode dialog over the title: pending until answered.
extern int safe_mode_dialog_pending;
bool safe_mode_dialog_showing();
