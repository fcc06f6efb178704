// Test 19: photo grades: nearer scores higher, the hour after dawn beats noon, a watching animal beats a
// grazing one, the till pays by grade, and a record shot still counts on the roll, with the best frame
// and the roll kept across a reload.
#include <cmath>
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/cameras.h"
#include "game/hiker/hiker.h"
#include "game/items/album.h"
#include "game/items/effects.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/life/legends.h"
#include "game/life/species.h"
#include "game/quests/quest_table.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/actor.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "selftest/probes.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

namespace {

// Stages animals in front of the camera and compares the scores that photo_evaluate leaves in
// photo_eval. selftest_place_ahead is the common path: it moves the animal and its actor, aims the
// camera, evaluates the frame and returns the score. The main test changes distance, hour or
// behaviour between such calls, checks the grade table at its edges, then registers two deer
// frames and sends the roll through a save and reload. photo_register takes no score, so the frame
// meant for it has to be the last one evaluated.
constexpr int LINE_CAMERA = 1;

// Returns the first match in list order, passing over empty entries and dead animals, or null when
// there is none.
Animal* first_alive(int sp) {
    for (Animal* a : animal_list)
        if (a && a->sp == sp && a->alive) return a;
    return nullptr;
}

// Moves the clock and the sky together, so a photo is not judged with the hour of one and the
// light of the other.
void set_hour(float h) {
    clock_hour = h;
    sky_set_hour(h);
}

// Legend numbers do not follow species numbers: species 1 maps to legend 1, species 2 to legend 0
// and species 3 to legend 2.
std::string subject_name(const Animal* a) {
    if (a->legend && a->sp >= 1 && a->sp <= 3) return legend_name(a->sp == 2 ? 0 : a->sp == 1 ? 1 : 2);
    return species_name(a->sp);
}

}  // namespace

// Forward is minus sine and minus cosine of the yaw, so at yaw 0 and a distance of 30 the animal
// stands at z - 30. It is also used with d as the run of the camera pitch, so d has to be the
// horizontal distance in metres.
int selftest_place_ahead(Animal* a, float d) {
    HikerState& h = hiker_state;
    a->x = h.x - d * std::sin(h.yaw);
    a->z = h.z - d * std::cos(h.yaw);
    a->y = terrain_height(a->x, a->z);
    // No animal update runs between the placing and the photo, so the actor's position and matrix
    // are brought up to date here by hand.
    if (Actor* ac = a->actor) {
        ac->visible = 1;
        ac->x = a->x;
        ac->y = a->y;
        ac->z = a->z;
        ac->yaw = a->yaw;
        if (ac->mat) mat4_model((Mat4*)ac->mat, ac->x, ac->y, ac->z, ac->yaw, ac->scale);
    }
    h.cam_yaw = h.yaw;
    // Aims from 1.5 m above the hiker's feet to 0.7 m above the animal's. On level ground at 30 m
    // that is atan2(-0.8, 30), about 1.5 degrees down.
    h.cam_pitch = std::atan2((a->y + 0.7f) - (h.y + 1.5f), d);
    camera_orbit_update(1.0f);
    // Narrows the view to 20 degrees, 0.349 radians. It is set after the orbit step and before
    // camera_update, so the evaluated frame is built with it.
    camera_state.fov = 20.0f * 3.14159265f / 180.0f;
    camera_update();
    photo_evaluate(-1);
    return photo_eval.score;
}

int selftest19() {
    selftest_enter_play();
    timed_effects.count = 0;
    gear_tiers[LINE_CAMERA] = 3;
    set_hour(12.0f);
    selftest_spawn_place();
    // Species 1 is preferred and species 0, the deer, stands in when there is none.
    Animal* subject = first_alive(1);
    if (!subject) subject = first_alive(0);
    if (!subject) {
        selftest_say("selftest19: nothing to photograph");
        return 0;
    }
    subject->state = 1;
    subject->alert = 0.0f;
    subject->calm = 999.0f;

    const int s70 = selftest_place_ahead(subject, 70.0f);
    // Read at once, because the next call overwrites photo_eval. A mask of 0 means that nothing
    // was tagged in the frame.
    const int m70 = photo_eval.mask;
    const int s30 = selftest_place_ahead(subject, 30.0f);
    const int s9 = selftest_place_ahead(subject, 9.0f);
    selftest_say("selftest19: the same " + subject_name(subject) + " at 70 m " +
                 (m70 ? selftest_str(s70) : std::string("0 - the rise is in the way, so it is not in the frame at all")) +
                 ", at 30 m " + selftest_str(s30) + ", at 9 m " + selftest_str(s9) + " out of 100");

    // The same distance and the same animal state for both frames, which leaves the hour as the
    // difference.
    set_hour(12.0f);
    const int noon = selftest_place_ahead(subject, 14.0f);
    set_hour(6.5f);
    const int dawn = selftest_place_ahead(subject, 14.0f);
    selftest_say("selftest19: at 14 m - flat noon " + selftest_str(noon) + ", the hour after dawn " + selftest_str(dawn));

    set_hour(12.0f);
    subject->state = 0;
    const int grazing = selftest_place_ahead(subject, 14.0f);
    // State and alert change together here; hour and distance stay as they were for the grazing
    // frame.
    subject->state = 12;
    subject->alert = 30.0f;
    const int watching = selftest_place_ahead(subject, 14.0f);
    subject->state = 1;
    subject->alert = 0.0f;
    selftest_say("selftest19: at 14 m - grazing " + selftest_str(grazing) + ", head up and not yet sure of you " + selftest_str(watching));
    // Keeps this animal out of the deer frames that follow. If the same animal is used again,
    // selftest_place_ahead makes it visible once more.
    if (subject->actor) subject->actor->visible = 0;

    // The till's factor and the grade word at each edge of a grade.
    const float record = photo_grade_factor(29), fair = photo_grade_factor(30), wall = photo_grade_factor(90);
    selftest_say("selftest19: the till - a record shot x" + selftest_num(record * 100.0f) + ", fair x" +
                 selftest_num(fair * 100.0f) + ", one for the wall x" + selftest_num(wall * 100.0f) + " (x100)");
    struct Edge {
        int score;
        const char* word;
        int factor100;
    };
    // Holds both sides of each threshold, such as 90 against 89 and 30 against 29, plus the bottom
    // of the range, so a limit that moves by one point shows up.
    static const Edge edges[] = {{90, "one for the wall", 400}, {89, "fine", 240}, {75, "fine", 240},
                                 {74, "good", 150},             {55, "good", 150}, {54, "fair", 100},
                                 {30, "fair", 100},             {29, "a record shot", 35}, {0, "a record shot", 35}};
    // The 70 m frame has to stay below 30, the lowest fair score, as well as below the 30 m one.
    int pass = record < fair && fair < wall && noon < dawn && s30 < s9 && s70 < 30 && s70 < s30 && grazing < watching;
    for (const Edge& e : edges) {
        const float factor = photo_grade_factor(e.score);
        const int f100 = (int)(factor * 100.0f);
        // The factor is compared with a tolerance of 0.1 because a value such as 2.4 has no exact
        // float form; the truncated f100 serves the report.
        if (std::string(photo_grade_word(e.score)) != e.word || std::fabs(factor * 100.0f - (float)e.factor100) > 0.1f) {
            selftest_say("selftest19:   a score of " + selftest_str(e.score) + " reads '" + photo_grade_word(e.score) + "' x" +
                         selftest_str(f100));
            pass = 0;
        }
    }

    photos_clear();
    // The quest has to be active before the photo is registered. Without a table progress stays 0
    // and the test fails at the end.
    QuestSlot* census = quest_table ? &quest_table[0] : nullptr;
    if (census) {
        census->state = 1;
        census->progress = 0;
    }
    Animal* deer = first_alive(0);
    if (!deer) {
        selftest_say("selftest19: no deer");
        return 0;
    }
    deer->state = 0;
    deer->calm = 999.0f;
    float d = 58.0f;
    int first = 0;
    // Tries 58, 52, 46, 40, 34, 28 and 22 m and stops at the first frame with a tag, which keeps
    // the score as low as the ground allows. If none has a tag, d ends at 16 although the last
    // frame was taken at 22.
    while (d > 20.0f) {
        first = selftest_place_ahead(deer, d);
        if (photo_eval.mask != 0) break;
        d -= 6.0f;
    }
    const std::string temp = selftest_temp_path();
    photo_register(temp + "/none.ppm");
    // Quest progress and the life list are read before the second photo, so they show what the
    // poor frame achieved by itself. Bit 0 is the deer's.
    const int progress = census ? census->progress : 0, needed = census ? census->count : 1;
    const int on_list = wildlife_masks.shot & 1;
    selftest_say("selftest19: a deer at " + selftest_num(d) + " m grades " + selftest_str(first) + " - " +
                 photo_grade_word(first) + " - and still tags: census " + selftest_str(progress) + "/" + selftest_str(needed) +
                 ", on the life list " + selftest_str(on_list));
    // The nearer frame has to beat the first one as the best for species 0.
    selftest_place_ahead(deer, 12.0f);
    photo_register(temp + "/none2.ppm");
    const int best = photo_best[0];
    trip_save();
    // Empties the roll in memory, so that what is read after the load has come from the save file.
    photos_clear();
    if (!trip_load()) {
        selftest_say("selftest19: no reload");
        return 0;
    }
    const int best2 = photo_best[0], kept = photo_roll.count;
    selftest_say("selftest19: best deer frame " + selftest_str(best) + ", and after a reload " + selftest_str(best2) +
                 "; the roll kept " + selftest_str(kept));
    // Registered paths are only recorded: nothing is written to them.
    const int written = file_exists(temp + "/none.ppm") || file_exists(temp + "/none2.ppm");
    if (written) selftest_say("selftest19: a registered photo path was written to");
    photos_clear();
    file_delete(trip_path());
    gear_tiers[LINE_CAMERA] = 0;
    return pass && first < 30 && progress == 1 && on_list == 1 && first < best && best2 == best && kept == 2 && !written;
}
