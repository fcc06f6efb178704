// The party roster (screen 17), the party-over screen (16), leaving the party, the hikers' state
// words and the roster on the HUD.
#pragma once
#include <string>

// What a hiker is doing, for the roster: screen is -2 for a down hiker; turned in comes first.
std::string party_state_word(int screen, int vendor, int turned_in);
// The HUD's word: down first, then turned in, then the screen, with the distance on screen 1.
std::string party_hud_state_word(int down, int sleeping, int menu, int vendor, float dist);

// The roster's texts: the subtitle, the host's join-code line and room-code line ("" without a
// room code), the door button's label, and a row's name and word (slot 0 the own row).
std::string roster_subtitle();
std::string roster_join_line();
std::string roster_room_line();
const char* roster_door_label();
std::string roster_row_name(int slot);
std::string roster_row_word(int slot);

// One roster row; 1 Remove pressed, 2 Hand over pressed, else 0. rep -1 shows none, pid -1 no buttons.
int party_roster_row(int x, int y, int w, int h, const char* name, int tent, const char* word, int rep, int pid);
// One frame of the roster: 0 nothing, 1 Close, 2 end or leave the party.
int party_roster_screen();
// One frame of the party-over screen; true when "Back to the title" was pressed.
bool party_over_screen();
// A guest leaves; the host ends the party and keeps the trip as a solo one; then the title.
void party_leave_button();
// Opens the roster, its message line clear.
void party_roster_open();
void party_over_to_title();
