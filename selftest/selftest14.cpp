// Test 14: photos feed the story, the quests and the side jobs: the Bells from three trail signs, a
// second photo from one of them, a chapter opening with its signs step already met, a deer quest met
// by the recheck while a feeding quest keeps its progress, and Night sky completed by a reload.
#include <cmath>
#include <string>

#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim_probe.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/life/species.h"
#include "game/quests/quest_table.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "party/party_play.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/actor.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

namespace {

// Each stage sets up the shared trip globals, runs the game's own functions and keeps the outcome
// in a local, and the closing return judges those locals together. Sign photos go through
// sign_use, which turns a press at a sign into a registered photo; the deer photo is evaluated and
// registered directly. The stages share one trip and depend on their order: the chapter stage
// needs the signs shot before it, and the first quest recheck needs the deer photo. A missing
// sign, deer or reload ends the test at once with 0.
constexpr int K_CAMERA = 18;
constexpr int SIDE_NIGHT_SKY = 3;
constexpr int FLAG_STARS = 6;

// Null when no active sign has this id. Callers must check, because sign_use dereferences what it
// is given.
Thing* active_sign(int id) {
    for (Thing* t : thing_list)
        if (t && t->kind == 6 && t->active && t->id == id) return t;
    return nullptr;
}

// The use key at the sign, then the frame grab the screen router would make for a pending photo.
void sign_use(Thing* sign) {
    // The sign is not handed on: usable_thing has to find it from this spot, 0.9 off on both axes,
    // so about 1.27 away.
    hiker_place(sign->x + 0.9f, sign->z + 0.9f, hiker_state.yaw);
    if (Thing* t = usable_thing()) {
        if (claim_request(t)) {
            thing_use(t);
            claim_done();
        }
    }
    // Zero or more means a photo is pending. It goes back to -1 before registering, so that a
    // later call cannot serve the same request twice.
    if (photo_save_request >= 0) {
        photo_save_request = -1;
        photo_register(selftest_temp_path() + "/selftest.ppm");
    }
}

}  // namespace

int selftest14() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    pack_counts[K_CAMERA] = 1;

    for (int s = 0; s < 3; ++s) {
        Thing* sign = active_sign(s);
        if (!sign) {
            selftest_say("selftest14: no sign " + selftest_str(s));
            return 0;
        }
        sign_use(sign);
    }
    // Signs 0, 1 and 2 must have set bits 1, 2 and 4, so the low three bits have to read 7.
    const int mask1 = trip_signs;
    selftest_say("selftest14: three signs shot -> mask " + selftest_str(mask1) + ", chapter " + selftest_str(story_state.chapter + 1));

    Thing* lake = active_sign(0);
    if (!lake) {
        selftest_say("selftest14: no sign 0");
        return 0;
    }
    hiker_place(lake->x + 0.9f, lake->z + 0.9f, hiker_state.yaw);
    const std::string prompt = thing_prompt(lake);
    // Read just before the second photo, which must add exactly one: 3 has to become 4, even
    // though this sign's bit is already set.
    const int before = stat_photos;
    sign_use(lake);
    const int after = stat_photos;
    const int mask2 = trip_signs;
    selftest_say("selftest14: back at the Lakeshore sign -> '" + prompt + "', photographs " + selftest_str(before) + " -> " +
                 selftest_str(after));

    // Chapters count from zero, so 2 is logged as chapter 3. With ch_done cleared, bit 3 (value 8)
    // can only come from the calls below, working from signs shot earlier.
    story_state.chapter = 2;
    story_state.ch_done = 0;
    chapter_progress(0.0f);
    daily_tasks();
    const int done = story_state.ch_done;
    selftest_say(std::string("selftest14: chapter 3 opened on that trip -> the signs step done ") +
                 ((done & 8) ? "1" : "0"));

    Animal* deer = selftest_first_deer();
    if (!deer) {
        selftest_say("selftest14: no deer");
        return 0;
    }
    view_point_ahead(12.0f);
    deer->x = view_point.x;
    deer->z = view_point.z;
    deer->y = terrain_height(deer->x, deer->z);
    // The matrix is built from the position, so it must be rebuilt after the move or it would
    // still describe the old spot.
    if (Actor* a = deer->actor) {
        a->visible = 1;
        a->x = deer->x;
        a->y = deer->y;
        a->z = deer->z;
        a->yaw = deer->yaw;
        if (a->mat) mat4_model((Mat4*)a->mat, a->x, a->y, a->z, a->yaw, a->scale);
    }
    photo_evaluate(-1);
    photo_register(selftest_temp_path() + "/one.ppm");

    QuestSlot* census = quest_table ? &quest_table[0] : nullptr;
    QuestSlot* feeding = quest_table ? &quest_table[11] : nullptr;
    // These defaults fail the test if the quest table is absent: 0 is below 1, and -1 is not 2.
    int deer_progress = 0, needed = 1, fed = -1;
    if (census && feeding) {
        // Progress starts at 0 after the photo was taken, so whatever it reads next was found by
        // the recheck.
        census->state = 1;
        census->progress = 0;
        quests_recheck();
        deer_progress = census->progress;
        needed = census->count;
        // The opposite case: the recheck must leave this 2 alone and not reset it to what it can
        // count itself.
        feeding->state = 1;
        feeding->progress = 2;
        quests_recheck();
        fed = feeding->progress;
    }
    selftest_say("selftest14: 'Meadow census' taken with the deer already on film -> " + selftest_str(deer_progress));
    selftest_say("selftest14: progress on a feeding job the trip cannot prove is kept -> " + selftest_str(fed));

    // Saved as flag set and job at 1, then both are wiped in memory, so the values after loading
    // come from the file. The job must come back as 2, not as the 1 that was stored.
    story_flags |= 1 << FLAG_STARS;
    side_job_state.state[SIDE_NIGHT_SKY] = 1;
    trip_save();
    story_flags &= ~(1 << FLAG_STARS);
    side_job_state.state[SIDE_NIGHT_SKY] = 0;
    if (!trip_load()) {
        selftest_say("selftest14: no reload");
        return 0;
    }
    const int job = side_job_state.state[SIDE_NIGHT_SKY];
    selftest_say("selftest14: reloaded with the stars already on film -> Night sky state " + selftest_str(job));
    file_delete(trip_path());

    return after == before + 1 && deer_progress >= needed && (done & 8) && (mask2 & 1) && (mask1 & 7) == 7 &&
           fed == 2 && job == 2;
}
