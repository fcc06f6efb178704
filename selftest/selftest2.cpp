// Test 2: a torch made and lit, a marmot snared and let go, a deer photographed, a trout landed, the
// shoal's headings, a battery bought and a fish sold, and all of it across a reload.
#include <cmath>
#include <string>

#include "game/camp/camp_objects.h"
#include "game/camp/stations.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/cameras.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/hand_tools.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/items/prices.h"
#include "game/items/recipes.h"
#include "game/life/behaviour.h"
#include "game/life/fishing.h"
#include "game/life/shoal.h"
#include "game/life/species.h"
#include "game/quests/quest_table.h"
#include "game/quests/standing.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "party/party_play.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/terrain_height.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// Plays one trip from start to end by calling the game's own actions and reading the shared state
// back: pack counts, held item, quest slots, fishing state and money. Later steps build on earlier
// ones, as the trout that is landed is the one sold, and the photo taken is the one looked for
// after the reload. Results that later steps would overwrite are copied into locals first. A
// failed step clears running or leaves a wrong local, and the test carries on, so the report
// covers the remaining steps too.
constexpr int K_FIREWOOD = 0, K_CLOTH = 5, K_SNARE = 10, K_TORCH = 14, K_BATTERY = 16;

// An index outside the item range counts as none held, so recipe fields can be passed in
// unchecked.
int count_of(int kind) { return kind >= 0 && kind < ITEM_KINDS ? pack_counts[kind] : 0; }

// A quest slot's fields; a missing table reads as an empty slot.
QuestSlot* slot(int i) {
    static QuestSlot none{};
    if (!quest_table || i < 0 || i >= QUEST_COUNT) {
        // Wiped on each such call, so a value written through one call does not reach the next.
        // Callers may write without testing for a table, and their progress checks then fail
        // because they read 0.
        none = QuestSlot{};
        return &none;
    }
    return &quest_table[i];
}

// The first recipe making a Torch, checked the way the pack screen offers it; -1 when none.
int selftest_torch_recipe(int* can) {
    *can = 0;
    for (int i = 0; i < (int)recipe_list.size(); ++i) {
        const Recipe* r = recipe_list[(size_t)i];
        if (!r || r->out != K_TORCH) continue;
        // A negative second or third input means that the recipe does not use it.
        const bool inputs = count_of(r->a) >= r->an && (r->b < 0 || count_of(r->b) >= r->bn) &&
                            (r->c < 0 || count_of(r->c) >= r->cn);
        *can = r->learned && inputs && station_usable(r->station) && carry_capacity(r->out) >= r->n + count_of(r->out);
        // The first match ends the search even when it cannot be made, so can describes this
        // recipe and no later one.
        return i;
    }
    return -1;
}

// With alive false a dead animal is accepted as well, which is how the marmot is picked below.
Animal* first_animal(int sp, bool alive) {
    for (Animal* a : animal_list)
        if (a && a->sp == sp && (!alive || a->alive)) return a;
    return nullptr;
}

}  // namespace

int selftest2() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    pack_counts[K_FIREWOOD] = 2;
    pack_counts[K_CLOTH] = 1;

    // A torch from the recipe list, then lit in the hand.
    int can = 0;
    // can is worked out before crafting, while the wood and cloth are still in the pack.
    const int torch_recipe = selftest_torch_recipe(&can);
    if (torch_recipe >= 0) recipe_make(torch_recipe);
    selftest_say("selftest2: craft torch can " + selftest_str(can) + " -> torches " + selftest_str(pack_counts[K_TORCH]) + " wood " +
         selftest_str(pack_counts[K_FIREWOOD]));
    const bool torch = can && pack_counts[K_TORCH] == 2;
    hold_item(K_TORCH);
    light_toggle();
    selftest_say(std::string("selftest2: hand ") + held_item_name() + " lit " + selftest_str(held_item.light_on));
    // Kept for the check after the snare; the hand holds the fishing rod later on.
    const int lit_kind = held_item.kind, lit = held_item.light_on;

    // A marmot walks into a snare set by the camp.
    int running = 1;
    pack_counts[K_SNARE] = 1;
    camp_object_place(K_SNARE);
    // Relies on a newly placed object being added at the end of the list.
    Thing* snare = thing_list.empty() ? nullptr : thing_list.back();
    Animal* marmot = snare ? first_animal(4, false) : nullptr;
    if (!marmot) {
        selftest_say("selftest2: no marmot");
        running = 0;
    } else {
        // Starts the marmot 3 m from the snare, with its timer run out and a high calm value,
        // while the hiker stands 14 m off on both axes, about 19.8 m away.
        marmot->x = snare->x + 3.0f;
        marmot->z = snare->z;
        marmot->y = terrain_height(marmot->x, marmot->z);
        marmot->state = 0;
        marmot->timer = 0.0f;
        marmot->calm = 999.0f;
        hiker_place(snare->x + 14.0f, snare->z + 14.0f, hiker_state.yaw);
        // 400 ticks of 0.05 s give the marmot 20 seconds to walk in.
        for (int i = 0; i < 400; ++i) animals_tick(q16(0.05), 52.0f / 65536.0f);
        selftest_say("selftest2: snare id " + selftest_str(snare->id) + " marmot state " + selftest_str(marmot->state));
        // The torch and light results are folded in here, so a torch that failed also ends up
        // clearing running.
        const bool caught = snare->id == 5 && marmot->state == 5 && torch && lit_kind == K_TORCH && lit != 0;

        // Let go for the tagging quest.
        slot(2)->state = 1;
        hiker_place(snare->x + 1.0f, snare->z + 1.0f, hiker_state.yaw);
        // The snare is used only when the claim is granted, and the claim is closed again straight
        // afterwards.
        if (claim_request(snare)) {
            thing_use(snare);
            claim_done();
        }
        selftest_say("selftest2: released -> traps " + selftest_str(pack_counts[K_SNARE]) + " tag quest " + selftest_str(slot(2)->progress) + "/" +
             selftest_str(slot(2)->count) + " rep " + selftest_str(rep));
        // Letting go has to give the snare back to the pack and add one to the quest; otherwise
        // the earlier result is dropped.
        running = pack_counts[K_SNARE] == 1 && slot(2)->progress == 1 ? caught : 0;
    }

    // A mule deer 12 m ahead, photographed for the deer quest.
    if (Animal* deer = first_animal(0, true)) {
        const HikerState& h = hiker_state;
        // Ahead is minus sine and minus cosine of the yaw, measured from where the hiker stood to
        // open the snare.
        deer->x = h.x - 12.0f * std::sin(h.yaw);
        deer->z = h.z - 12.0f * std::cos(h.yaw);
        deer->y = terrain_height(deer->x, deer->z);
        // The actor and its matrix are moved too, as no animal tick runs between here and the
        // photo.
        if (Actor* a = deer->actor) {
            a->x = deer->x;
            a->y = deer->y;
            a->z = deer->z;
            a->yaw = deer->yaw;
            if (a->mat) mat4_model((Mat4*)a->mat, a->x, a->y, a->z, a->yaw, a->scale);
        }
        camera_orbit_update(1.0f);
        photo_evaluate(-1);
        selftest_say("selftest2: photo tags '" + photo_eval.caption + "' mask " + selftest_str(photo_eval.mask));
        const int tags = photo_eval.mask;
        // Set before photo_register, so that this photo can move the quest. Bit 0 of the mask is
        // the deer's tag.
        slot(0)->state = 1;
        photo_register(selftest_temp_path() + "/none.ppm");
        selftest_say("selftest2: photos " + selftest_str(photo_roll.count) + " quest deer " + selftest_str(slot(0)->progress));
        if (!(photo_roll.count == 1 && slot(0)->progress == 1 && (tags & 1))) running = 0;
    }

    // A cast from the Lakeshore sign along the camp's facing, a strike and three pulls.
    pack_counts[ITEM_FISHING_ROD] = 1;
    pack_counts[ITEM_BAIT] = 1;
    hold_item(ITEM_FISHING_ROD);
    int steps = 0;
    Thing* sign = nullptr;
    // The sign is the active Thing of kind 6 with id 0. Without it the cast is made from where the
    // hiker already stands.
    for (Thing* t : thing_list)
        if (t && t->kind == 6 && t->id == 0 && t->active) {
            sign = t;
            break;
        }
    if (sign) {
        hiker_place(sign->x, sign->z, camp_spawn.yaw);
        // Walks forward a metre at a time until there is water ahead, giving up after 40 steps.
        while (!fishing_water_ahead() && steps < 40) {
            const HikerState& h = hiker_state;
            hiker_place(h.x - std::sin(h.yaw), h.z - std::cos(h.yaw), h.yaw);
            ++steps;
        }
    }
    fishing_use();
    selftest_say("selftest2: cast state " + selftest_str(fishing_state.state) + " bait used " + selftest_str(fishing_state.bait_used) +
         " spot after " + selftest_str(steps) + " m");
    // Copied now because the strike and the pulls change the state; the final check wants 1, a
    // line in the water.
    const int cast = fishing_state.state;
    // Ends the wait for a bite at once, so a single tick brings it on and the next use is the
    // strike.
    fishing_state.timer = 0.0f;
    fishing_tick(q16(0.05));
    fishing_use();
    selftest_say("selftest2: hooked state " + selftest_str(fishing_state.state));
    for (int i = 0; i < 3; ++i) {
        // Puts the marker on the green before each pull, so that the result does not hang on
        // timing.
        fishing_state.marker = fishing_state.green;
        fishing_use();
    }
    selftest_say("selftest2: fish in pack " + selftest_str(pack_counts[ITEM_TROUT_RAW]) + " caught " + selftest_str(trip_fish_n) + " state " +
         selftest_str(fishing_state.state));
    const int trout = pack_counts[ITEM_TROUT_RAW];

    int heads = 0;
    // Eight headings from 0 to 4.9 radians, 0.7 apart, each tried with plus and minus 0.6, make
    // the 16 checks.
    for (int i = 0; i < 8; ++i) {
        const float a = (float)i * q16(0.7);
        heads += shoal_heading_ok(a, q16(0.6)) ? 1 : 0;
        heads += shoal_heading_ok(a, -q16(0.6)) ? 1 : 0;
    }
    selftest_say("selftest2: the shoal swims head first - " + selftest_str(heads) + " of 16 headings");

    // A battery bought, a trout sold for the catch quest.
    money = 50;
    // The purchase is done by hand on money and pack, with the pack's capacity as the limit. The
    // final check wants two batteries, so the fresh trip has to supply the other one.
    money -= item_shop_price(K_BATTERY);
    if (carry_capacity(K_BATTERY) > pack_counts[K_BATTERY]) pack_counts[K_BATTERY] += 1;
    slot(4)->state = 1;
    // The count is guarded against going below zero, but the price is paid either way; the trout
    // local, taken before the sale, shows whether there was a fish.
    if (pack_counts[ITEM_TROUT_RAW] > 0) pack_counts[ITEM_TROUT_RAW] -= 1;
    money += item_offer_price(ITEM_TROUT_RAW);
    quest_progress(4, -1, 1);
    selftest_say("selftest2: money " + selftest_str(money) + " batteries " + selftest_str(pack_counts[K_BATTERY]) + " catch quest " +
         selftest_str(slot(4)->progress) + "/" + selftest_str(slot(4)->count));
    const int batteries = pack_counts[K_BATTERY], caught = slot(4)->progress;

    trip_save();
    // Spoils the values in memory, so the battery count can match after the load only if the file
    // brought it back. A failed load therefore shows up as 0 batteries.
    pack_counts[K_BATTERY] = 0;
    money = 0;
    trip_load();
    selftest_say("selftest2: reload money " + selftest_str(money) + " batteries " + selftest_str(pack_counts[K_BATTERY]) + " photos " +
         selftest_str(photo_roll.count) + " quests active " + selftest_str(slot(4)->state) + " hand " + held_item_name());

    // Money is reported but not tested, so a change of prices does not fail the test.
    return pack_counts[K_BATTERY] == 2 && photo_roll.count == 1 && slot(4)->state == 1 && batteries == 2 &&
           caught == 1 && trout == 1 && cast == 1 && heads == 16 && running;
}
