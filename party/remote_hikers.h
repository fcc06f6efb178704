// The other party members drawn on this machine: a figure per party slot dressed in that player's
// look, smoothed toward its hiker states, with the held tool, the torch flame, the lying pose of a
// downed player and a name plate; a lit remote torch nearby lights the scene while the own light is off.
// remote_hikers_update, remote_torch_light and party_tags_draw are declared with their callers
// (party_sync.h, party_play.h).
#pragma once
#include <string>

#include "party/players.h"

struct Actor;
struct Person;

// Slot 0 (the local hiker) is never used.
struct RemoteHikers {
    int made;
    Person* fig[PLY_SLOTS];
    std::string key[PLY_SLOTS];  // the look key each figure wears
    Actor* tool[PLY_SLOTS];
    int tool_kind[PLY_SLOTS];  // -1 none
    Actor* flame[PLY_SLOTS];
    int flame_tried[PLY_SLOTS];
    float flame_clock;  // seconds, advanced once per lit torch
};
extern RemoteHikers remote_hikers;

void remote_figures_init();
// A new map freed every actor: the figures, tools and flames are made again when next shown.
void remote_figures_forget();
// The 11 look values in field order, each followed by a comma; "none" without a look.
std::string look_key(const Player& p);
// Dresses and places a figure; false when no Actor could be made.
bool remote_figure_look(int slot, const Player& p);
void remote_figure_hide(int slot);
void remote_held_tool(int slot, Person* f);
void remote_torch_flame(int slot, Person* f, float dt);
void remote_down_pose(Person* f);
