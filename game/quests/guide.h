// The objective guide: the one place the objective panel points at.
#pragma once

struct GuideState {
    int has_target;
    float x, z;
    int icon;        // atlas cell, -1 when missing
    float best_d2;   // squared distance to the target, 1e9 after each update
    int collecting;  // only while the story offers its places
};
extern GuideState guide_state;

// Offers a compass point to the objective guide: 0 while it is not collecting, else 1 (it keeps id-2
// points as its marks).
int guide_mark_add(float x, float z, int icon, int id);
// Works out the target: the nearest of the story's places for its first open step.
void guide_target_update();
