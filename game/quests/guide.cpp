/*
 * Picks the one place in the world the player is pointed at, and logs the story's state line when
 * it changes. guide_target_update clears the shared guide_state, then takes the first case that
 * fits: a day-one task or the bed, a legend's sign, or the story's own places. In the last case
 * the collecting flag is raised, and while it is up guide_mark_add keeps the nearest level-2
 * offer. Distances are measured from hiker_state, so the hiker's position has to be current before
 * the update runs.
 */
#include "game/quests/guide.h"

#include <cmath>
#include <cstdio>

#include "game/camp/camp_layout.h"
#include "game/camp/camp_objects.h"
#include "game/camp/pitches.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/life/legends.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/trip_start.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "runtime/devswitch.h"
#include "ui/theme.h"

GuideState guide_state = {0, 0.0f, 0.0f, -1, 1e9f, 0, -1, 99999};
std::string quest_log_last;

static const float kGuidePi = 3.14159265f;

static void guide_set(float x, float z, int icon) {
    GuideState& g = guide_state;
    g.has_target = 1;
    g.x = x;
    g.z = z;
    g.icon = icon;
}

void guide_target_thing(const Thing* t, int icon) {
    // A null thing leaves the target as it was, so after guide_target_update's reset a missing
    // place means no target.
    if (t) guide_set(t->x, t->z, icon);
}

// x and z keep their old values when the target is cleared, so check has_target before relying on
// this distance.
float guide_target_distance() {
    const float dx = guide_state.x - hiker_state.x, dz = guide_state.z - hiker_state.z;
    return std::sqrt(dx * dx + dz * dz);
}

static int guide_open_slot() {
    const int c = story_state.chapter;
    if (c < 0 || c >= story_state.chapter_count) return -1;
    const int i = story_first_open_step();
    // kind and sub are flat arrays with STORY_STEPS places a chapter: step 1 of chapter 2, both
    // counted from 0, sits at 2 * STORY_STEPS + 1.
    return i < 0 ? -1 : c * STORY_STEPS + i;
}

int guide_step_kind() {
    const int k = guide_open_slot();
    return k < 0 ? -1 : story_state.kind[k];
}

int guide_step_sub() {
    const int k = guide_open_slot();
    return k < 0 ? -1 : story_state.sub[k];
}

void guide_water_search() {
    GuideState& g = guide_state;
    const float x0 = hiker_state.x, z0 = hiker_state.z;
    for (int i = 0; i < 24; ++i) {
        const float a = hiker_state.cam_yaw + (float)i * 15.0f * kGuidePi / 180.0f;
        const float sa = std::sin(a), ca = std::cos(a);
        // Walks outward in 15 m strides and stops at the first wet sample, so water narrower than
        // a stride can be stepped over.
        for (int r = 15; r <= 225; r += 15) {
            const float x = x0 + sa * (float)r, z = z0 + ca * (float)r;
            if (!under_water_at(x, z, 0.15f)) continue;
            // The strict comparison keeps the earlier direction on a tie: with water at 60 m for
            // both i = 0 and i = 3, the point found for i = 0 stays.
            if (!g.has_target || r < g.water_best) {
                guide_set(x, z, ui_icon_index("bottle"));
                g.water_best = r;
            }
            break;
        }
    }
    g.water_best = 99999;
}

void guide_first_day_target(int task) {
    switch (task) {
    case 0: guide_target_thing(thing_nearest_of_kind(4), ui_icon_index("wood")); break;
    case 1: guide_target_thing(camp_ring.thing, ui_icon_index("fire")); break;
    case 2: guide_target_thing(thing_nearest_of_kind(5), ui_icon_index("berry")); break;
    case 3: guide_water_search(); break;
    case 4: guide_target_thing(thing_nearest_plant(12), ui_icon_index("fiber")); break;
    case 6: guide_target_thing(thing_nearest_of_kind(6), ui_icon_index("photo")); break;
    default: break;  // the rope is made in the pack
    }
}

static float guide_d2(const Thing* t) {
    const float dx = t->x - hiker_state.x, dz = t->z - hiker_state.z;
    return dx * dx + dz * dz;
}

Thing* guide_bed_thing() {
    Thing* tent = nullptr;
    const int own = camp_pitches.own;
    if (camp_pitches.made && own >= 0 && own < CAMP_PITCHES) tent = camp_pitches.slot[own].tent;
    Thing* roll = camp_objects.bedroll;
    // An inactive bedroll, or one whose owner is neither -1 nor 0, is treated as absent. When both
    // beds remain and are equally far, the tent wins.
    if (roll && !(roll->active && (roll->owner == -1 || roll->owner == 0))) roll = nullptr;
    if (!roll) return tent;
    if (!tent) return roll;
    return guide_d2(roll) < guide_d2(tent) ? roll : tent;
}

void guide_target_update() {
    GuideState& g = guide_state;
    g.has_target = 0;
    g.best_d2 = 1e9f;
    g.task = -1;
    g.collecting = 0;
    const int c = story_state.chapter;
    if (c >= story_state.chapter_count) return;
    const int kind = guide_step_kind();
    if (clock_day == 1 && c >= 0 && kind == 2) {
        const int bits = first_day_checklist;
        int task = -1;
        // Finds the lowest clear bit of 0 to 6: bits 0 and 2 set (5) gives task 1, while 127
        // leaves task at -1 and the guide turns to the bed.
        for (int t = 0; t <= 6 && task < 0; ++t)
            if (!(bits >> t & 1)) task = t;
        if (task >= 0) {
            g.task = task;
            guide_first_day_target(task);
        } else {
            guide_target_thing(guide_bed_thing(), ui_icon_index("tent"));
        }
        return;
    }
    if (kind == 13) {
        legend_sign_target(guide_step_sub());
        return;
    }
    // The flag is up just for this call, so a mark offered at another time gets 0 back and cannot
    // move the target.
    g.collecting = 1;
    story_guide_targets();
    g.collecting = 0;
}

int guide_mark_add(float x, float z, int icon, int level) {
    GuideState& g = guide_state;
    if (!g.collecting) return 0;
    if (level < 2) return 1;
    const float dx = x - hiker_state.x, dz = z - hiker_state.z;
    const float d2 = dx * dx + dz * dz;
    // Of two equally near places the one offered first stays.
    if (g.has_target && !(d2 < g.best_d2)) return 1;
    guide_set(x, z, icon);
    g.best_d2 = d2;
    return 1;
}

// ---- quest log ----

std::string quest_log_line() {
    const StoryState& s = story_state;
    const int c = s.chapter;
    // Outside the arc the step count is printed as 0, so story_chapter_steps is not asked about a
    // chapter that does not exist.
    const bool in_arc = c >= 0 && c < s.chapter_count;
    const std::string label = story_open_step_label(), prog = story_open_step_progress();
    return "role " + std::to_string(party_mode) + " arc " + std::to_string(survey_active() ? 1 : 0) + "/" +
           std::to_string(survey_state.survey_n) + " ch " + std::to_string(c) + " done " + std::to_string(s.ch_done) +
           " steps " + std::to_string(in_arc ? story_chapter_steps(c) : 0) + " step '" + label + "' prog '" + prog +
           "' task " + std::to_string(guide_state.task) + " gmdone " + std::to_string(first_day_checklist) + " day " +
           std::to_string(clock_day);
}

void quest_log_text() {
    if (!dev_switch_set("R3D_QUESTLOG")) return;
    std::string line = quest_log_line();
    if (line == quest_log_last) return;
    quest_log_last = line;
    // A file that cannot be opened is skipped; the line is not tried again until the state moves.
    FILE* f = std::fopen(dev_switch_value("R3D_QUESTLOG"), "ab");
    if (!f) return;
    // Added after the comparison and the copy, so quest_log_last holds the line without its
    // newline and still compares equal next time.
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}
