// The objective guide: the one place the objective panel points at, worked out afresh each frame,
// and the quest log that traces the story's state line.
#pragma once
#include <string>

struct Thing;

struct GuideState {
    int has_target;
    float x, z;
    int icon;        // atlas cell, -1 when missing
    float best_d2;   // squared distance to the target, 1e9 after each update
    int collecting;  // only while the story offers its places
    int task;        // the day-one task pointed at, 0..6; -1 none
    int water_best;  // radius of the best water point of the search under way; 99999 at rest
};
extern GuideState guide_state;

// Offers a compass point to the objective guide: 0 while it is not collecting, else 1 (level-2
// points compete for the target, lower levels are dropped).
int guide_mark_add(float x, float z, int icon, int level);
// Works out the target from scratch: the day-one tasks, the bed, a legend's sign or the story's places.
void guide_target_update();
// Sets the target for a day-one task's place; none when the place is missing.
void guide_first_day_target(int task);
// The nearest water from the hiker along 24 directions from the camera's yaw, up to 225 m out.
void guide_water_search();
// The own pitch's tent or a usable bedroll, whichever is nearer; null when neither.
Thing* guide_bed_thing();
// Kind and sub of the current chapter's first open step; -1 when none.
int guide_step_kind();
int guide_step_sub();
void guide_target_thing(const Thing* t, int icon);
// Horizontal metres from the hiker to the target.
float guide_target_distance();

// The story's state line as the quest log writes it.
std::string quest_log_line();
// Appends the state line to the file named by R3D_QUESTLOG when it differs from the last one written.
void quest_log_text();
// The last line written this run; "" from program start.
extern std::string quest_log_last;

// The objective panel's text before translation: the day-one task, the sit-down hint of day one's
// daytime, the first open step's label or the arc's closing line; "" for no panel.
std::string objective_text();
// Where the edge arrow stands for a bearing a (radians, 0 straight ahead) on the current window.
void objective_edge_arrow_at(float a, int* x, int* y);
