// Fishing: casting from the shore or the rowboat, the bite, the strike and the reel mini-game, the
// legendary trout with his runs, landing into the pack and the landed fish held up in the hand.
#pragma once

struct Actor;
struct Vec3;

constexpr int ITEM_TROUT_RAW = 2;
constexpr int ITEM_BAIT = 7;
constexpr int ITEM_FISHING_ROD = 11;
constexpr int ITEM_SPINNER = 12;

struct FishingState {
    int state;          // 0 idle, 1 line out, 2 bite, 3 fight
    float timer;        // 1: to the bite; 2: to strike; 3: fight time left
    float bobber_x, bobber_z;
    float marker;       // 0..1 along the reel bar
    float marker_dir;   // +1 or -1
    float green;        // centre of the green window
    float ring;         // Gentle: time left in the closing ring
    int reels;
    int reels_needed;
    int kind;           // 0..2 ordinary trout, 3 the legendary trout
    int length;         // cm
    int bait_used;
    int spinner;
    float run;          // legend: time left in the current run
    int runs_left;
    float next_run;
    float show_time;    // the landed fish held up
    int show_length;
    Actor* fish;        // the fish in the hand; made on first use
    int fish_tried;
};
extern FishingState fishing_state;
// The bobber; made once at game module start, survives a map switch.
extern Actor* bobber_actor;

// The line between the rod's tip and the float, drawn while a line is out.
extern Actor* fishing_line_actor;

void fishing_bobber_make();
// The ends of the line that is out: the held rod's tip and the top of the float; 0 when no line is out.
int fishing_line_ends(Vec3* tip, Vec3* end);
// Stretches the line between its ends after the hand has moved the rod, or hides it.
void fishing_line_update();
void fishing_use();
void fishing_tick(float dt);
void fishing_hud();
int fishing_water_ahead();
int fishing_active();
void fishing_stop();
int fishing_gentle();
const char* fish_name(int kind);
float fishing_green_width();
void fishing_green_pick();
void fish_land();
void fish_show_tick(float dt);
