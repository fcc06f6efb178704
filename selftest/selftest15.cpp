// Test 15: a deer 12 m ahead at noon is in frame and the same spot under the ground is not; the fight
// with the legendary trout (reels in the green, a press mid-run, the landing) and the green's width.
#include <cmath>
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/cameras.h"
#include "game/hiker/hiker.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/photo_score.h"
#include "game/life/fishing.h"
#include "game/life/species.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/actor.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

namespace {

// Checks three things in turn by writing game state directly and reading back what the game's
// functions make of it: photo framing, the reeling fight, and how gear tiers change the green's
// width and the lens reach. No time is stepped between presses, so the fight moves only through
// fishing_use and the fields set here. Results are copied into locals before later stages
// overwrite the same fields, and the return weighs them all.
constexpr int LINE_CAMERA = 1, LINE_ROD = 2;

// Copies the current green on each call, so the press lands at zero distance from it even if an
// earlier press changed it.
void press_in_green() {
    fishing_state.marker = fishing_state.green;
    fishing_use();
}

}  // namespace

int selftest15() {
    selftest_enter_play();
    clock_hour = 12.0f;
    sky_set_hour(12.0f);
    selftest_spawn_place();
    Animal* deer = selftest_first_deer();
    if (!deer) {
        selftest_say("selftest15: no deer");
        return 0;
    }

    const HikerState& h = hiker_state;
    // Forward is minus sine and minus cosine of the yaw: at yaw 0 the deer stands at the hiker's z
    // minus 12.
    const float x = h.x - 12.0f * std::sin(h.yaw), z = h.z - 12.0f * std::cos(h.yaw);
    const float y = terrain_height(x, z);
    deer->x = x;
    deer->y = y;
    deer->z = z;
    if (Actor* a = deer->actor) {
        a->visible = 1;
        a->x = x;
        a->y = y;
        a->z = z;
        a->yaw = deer->yaw;
        if (a->mat) mat4_model((Mat4*)a->mat, x, y, z, a->yaw, a->scale);
    }
    // The camera has to follow the hiker's new place before photo_in_view is asked about it.
    camera_orbit_update(1.0f);
    const float reach = gear_lens_reach();
    // Both probes share x, z and reach; only the height differs, 0.8 above the ground against 4
    // below it, so terrain must decide the second.
    const int p1 = photo_in_view(x, y + 0.8f, z, reach) ? 1 : 0;
    const int p2 = photo_in_view(x, terrain_height(x, z) - 4.0f, z, reach) ? 1 : 0;
    selftest_say("selftest15: a deer in the open is in frame " + selftest_str(p1) + "; the same deer behind the ground " +
                 selftest_str(p2));

    FishingState& f = fishing_state;
    f.state = 3;
    f.kind = 3;
    f.reels = 0;
    f.reels_needed = 5;
    f.green = 0.5f;
    f.marker = 0.5f;
    f.marker_dir = 1.0f;
    f.timer = 30.0f;
    f.run = 0.0f;
    f.runs_left = 2;
    f.next_run = 3.0f;
    held_item.kind = ITEM_FISHING_ROD;
    press_in_green();
    press_in_green();
    const int r2 = f.reels;
    // A press during a run must cost a reel: the count goes from 2 down to 1.
    f.run = 2.0f;
    fishing_use();
    const int r3 = f.reels;
    f.run = 0.0f;
    int landed_after = 0;
    // Twelve presses is only a cap, so the loop ends even if the fish is never landed. The number
    // used is logged, not judged.
    for (int i = 0; i < 12 && f.state == 3; ++i) {
        press_in_green();
        ++landed_after;
    }
    selftest_say("selftest15: two in the green " + selftest_str(r2) + "/5, a press mid-run " + selftest_str(r3) + "/5, landed after " +
                 selftest_str(landed_after) + " more (state " + selftest_str(f.state) + ")");

    // Kept now because the cleanup sets the state to 0 anyway; read later, it would prove nothing
    // about the landing.
    const int k = f.state;
    const int g = trip_fish_legend;
    f.kind = 3;
    f.reels = 0;
    // The green must narrow as reels come in, and at the same four reels a tier 3 rod must widen
    // it again.
    const float w0 = fishing_green_width();
    f.reels = 4;
    const float w4 = fishing_green_width();
    gear_tiers[LINE_ROD] = 3;
    const float w4g = fishing_green_width();
    gear_tiers[LINE_ROD] = 0;
    f.reels = 0;
    selftest_say("selftest15: his window fresh " + selftest_num(w0 * 1000.0f) + ", four in " +
                 selftest_num(w4 * 1000.0f) + ", with the guide's rod " + selftest_num(w4g * 1000.0f) + " (x1000)");

    // The lens reach the viewfinder uses, by camera tier.
    const int tier = gear_tiers[LINE_CAMERA];
    // Tiers 0 and 1 share a reach of 80. Exact comparison works because whole numbers this small
    // are exact in a float. The camera tier is put back afterwards.
    int reaches_ok = 1;
    const float want[4] = {80.0f, 80.0f, 115.0f, 160.0f};
    for (int t = 0; t < 4; ++t) {
        gear_tiers[LINE_CAMERA] = t;
        if (gear_lens_reach() != want[t]) reaches_ok = 0;
    }
    gear_tiers[LINE_CAMERA] = tier;

    // Leaves no fight, visible bobber or held rod behind for whatever runs next.
    f.state = 0;
    if (bobber_actor) bobber_actor->visible = 0;
    held_item.kind = -1;
    return p1 == 1 && p2 == 0 && r2 == 2 && r3 == 1 && k == 0 && g != 0 && w4 < w0 && w4 < w4g && reaches_ok;
}
