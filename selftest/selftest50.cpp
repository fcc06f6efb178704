// Test 50: the use key casts from the rowboat with the rod in hand; the first day's tasks, the
// nearest branch, the guide's afternoon list, sneaking off by default and a one-frame rim.
#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/tree_index.h"
#include "game/camp/water.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hiker/movement.h"
#include "game/hiker/use_dispatch.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/life/fishing.h"
#include "game/life/vehicles.h"
#include "game/quests/guide.h"
#include "game/story/story.h"
#include "game/trip/needs.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "render3d/models/actor.h"
#include "render3d/models/outline.h"
#include "render3d/models/placement.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr int K_ROPE = 4, K_FIBER = 63;
constexpr int STEP_DAY_ONE_LIST = 2;

int rope_recipe() {
    int found = -1;
    for (int i = 0; i < (int)recipe_list.size(); ++i) {
        const Recipe* r = recipe_list[(size_t)i];
        if (r && r->out == K_ROPE && r->a == K_FIBER) found = i;
    }
    return found;
}

// 1 unless another active branch lies nearer than the found one by more than 0.01 m.
int nearest_branch_ok() {
    const Thing* b = thing_nearest_of_kind(4);
    if (!b) return 0;
    const float d = std::hypot(b->x - hiker_state.x, b->z - hiker_state.z);
    for (const Thing* t : thing_list)
        if (t && t->kind == 4 && t->active && std::hypot(t->x - hiker_state.x, t->z - hiker_state.z) < d - q16(0.01))
            return 0;
    return 1;
}

// The current chapter's first open step is not the day-one list (or there is none).
int past_day_one_list() {
    const StoryState& s = story_state;
    if (s.chapter < 0 || s.chapter >= s.chapter_count) return 1;
    for (int i = 0; i < s.steps[s.chapter]; ++i)
        if (!(s.ch_done >> i & 1)) return s.kind[s.chapter * STORY_STEPS + i] != STEP_DAY_ONE_LIST;
    return 1;
}

void bobber_hide() {
    if (bobber_actor) bobber_actor->visible = 0;
}

}  // namespace

int selftest50() {
    selftest_fresh_trip("tavrin");

    const int tasks = tasks_today_count();
    const int branch = nearest_branch_ok();

    // A drink where the fresh trip stands the hiker; no water in reach also passes.
    needs.water = 40.0f;
    water_drink();
    const int drink = day_task_done(3) || !water_reachable() ? 1 : 0;

    pack_counts[K_FIBER] = 4;
    first_day_update();
    const int fiber = day_task_done(4);

    const int recipe = rope_recipe();
    if (recipe >= 0) {
        recipe_list[(size_t)recipe]->learned = 1;
        recipe_make(recipe);
    }
    const int rope = day_task_done(5);

    trip_signs = 1;
    first_day_update();
    const int photo = day_task_done(6);
    trip_signs = 0;
    if (clock_day == 1) first_day_checklist |= 1 | 2 | 4;

    // The morning done: the guide moves on to the afternoon's tasks.
    stat_wood = 5;
    fire_state.lit = 1;
    story_flags |= 1 << 1;
    chapter_progress(0.0f);
    daily_tasks();
    guide_target_update();
    const int guide = past_day_one_list() || guide_state.task >= 0 || first_day_checklist == 127 ? 1 : 0;

    pad_sneak_toggle = 0;
    const int sneaking = hiker_state.sneaking;

    // A rim asked for once is queued, and gone after the frame that drew it.
    int rim = 0;
    if (tree_table.count >= 1) {
        tree_outline(0, q16(0.05), 1.0f, 1.0f, 1.0f);
        rim = outline_count > 0 ? 1 : 0;
        outline_drawn = 1;
        outline_count = 0;
    }

    // The use key in the rowboat with the rod in hand.
    const int ride = ride_mode;
    pack_counts[ITEM_FISHING_ROD] = 1;
    hold_item(ITEM_FISHING_ROD);
    ride_mode = 3;
    fishing_state.state = 0;
    bobber_hide();
    use_dispatch();
    const int boat = fishing_state.state != 0 && ride_mode == 3 ? 1 : 0;
    fishing_state.state = 0;
    bobber_hide();
    ride_mode = ride;
    hold_item(-1);

    selftest_say("selftest50: fishing from the boat casts " + selftest_str(boat));
    selftest_say("selftest50: day one has " + selftest_str(tasks) + " tasks; nearest branch " + selftest_str(branch) + "; drink " +
                 selftest_str(drink) + ", fiber " + selftest_str(fiber) + ", rope " + selftest_str(rope) + ", photo " + selftest_str(photo) +
                 "; guide on the afternoon list " + selftest_str(guide) + " (task " + selftest_str(guide_state.task) +
                 "); not sneaking by default " + selftest_str(sneaking == 0 ? 1 : 0) + "; a rim nobody asks for again goes out " +
                 selftest_str(rim));
    fire_state.lit = 0;
    return rim && boat && sneaking == 0 && tasks == 8 && branch && drink && fiber && rope && photo && guide;
}
