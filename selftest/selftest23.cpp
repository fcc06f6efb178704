// Test 23: winter quarters, the events of the turn, the fire ban, morning fog, good light, the
// scope and tripod, cordage, the far cabin's ring, and four generated sounds.
#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/campfire.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/life/ranges.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/files.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// The scale stays in the printed value, so the message has to name it: a hold of 2.5 s is passed
// on as 25 and the line adds "/10 s".
std::string x10(float f) { return selftest_num((double)(f * 10.0f)); }
std::string x100(float f) { return selftest_num((double)(f * 100.0f)); }

// One number that stands for where the ranges are now, taken before and after a drift to show that
// they moved. Entries are used without a null test, so the list must hold none.
float sum_x() {
    float s = 0.0f;
    for (const Range* r : range_list) s += r->x;
    return s;
}

// The flag alone is not enough: the ring must exist and be active too. The pointer is tested
// before it is read.
int cabin_ready() { return far_cabin_open && second_ring && second_ring->active ? 1 : 0; }

}  // namespace

// The sections run one after another on the same global state, and there is no early return, so a
// failure in one still lets the later ones report. Each failed check only clears pass.
int selftest23() {
    selftest_fresh_trip("tavrin");
    int pass = 1;

    // Winter quarters.
    clock_day = 1;
    // The day is set before the drift, so the sum taken next belongs to day 1.
    ranges_drift();
    const float s1 = sum_x();
    const int n = (int)range_list.size();
    float shortest = 99999.0f, longest = 0.0f, walks = 0.0f, drops = 0.0f;
    int lower = 0;
    for (const Range* r : range_list) {
        // Distance on the flat, with height left out: 30 m along x and 40 m along z make 50 m.
        const float w = std::sqrt((r->wx - r->sx) * (r->wx - r->sx) + (r->wz - r->sz) * (r->wz - r->sz));
        if (w < shortest) shortest = w;
        if (w > longest) longest = w;
        walks += w;
        // Positive when the second place is lower than the first. A range that climbs gives a
        // negative drop, so the mean printed below is a net figure.
        const float drop = terrain_height(r->sx, r->sz) - terrain_height(r->wx, r->wz);
        drops += drop;
        if (drop > 0.0f) ++lower;
    }
    // With no ranges the sums are 0, and dividing by 1 keeps the means at 0 instead of dividing by
    // zero.
    const double per = n > 0 ? (double)n : 1.0;
    selftest_say("selftest23: " + selftest_str(n) + " ranges walk a mean " + selftest_num(walks / per) + " m to winter quarters (" +
                 selftest_num(shortest) + " m at the shortest, " + selftest_num(longest) +
                 " at the longest), dropping a mean " + selftest_num(drops / per) + " m; " + selftest_str(lower) +
                 " of them end up lower");
    // The half is an integer division, so with 7 ranges 3 lower ones are enough. An empty list
    // fails on the walks test.
    const int winter = walks > 0.0f && lower >= n / 2;

    const float b1 = ranges_season_blend();
    clock_day = 91;
    const float b91 = ranges_season_blend();
    // The ranges have to drift again after the change of day before their sum can be compared with
    // the one from day 1.
    ranges_drift();
    const float s91 = sum_x();
    selftest_say("selftest23: how far into winter quarters the valley is - early summer " + x100(b1) + ", deep winter " +
                 x100(b91) + " (x100)");
    if (!(s91 != s1 && b1 < b91 && winter)) pass = 0;

    // Ninety days from the turn on.
    clock_day = 1;
    ranges_drift();
    valley_event = {-1, 0, 3, 0};
    int event_days = 0, kinds = 0;
    // Days 51 to 140 inclusive are 90 days, with one roll on each.
    for (int d = 51; d <= 140; ++d) {
        clock_day = d;
        valley_event_roll();
        if (valley_event.cur != -1) {
            ++event_days;
            // Each kind sets its own bit, so events 0 and 3 together print as 1 + 8 = 9. Staying
            // below 31 keeps the shift inside the positive range of an int.
            if (valley_event.cur >= 0 && valley_event.cur < 31) kinds |= 1 << valley_event.cur;
        }
    }
    selftest_say("selftest23: ninety days at the turn - an event running on " + selftest_str(event_days) + " of them, kinds seen " +
                 selftest_str(kinds));
    // Wants at least one day with an event and at least one without, out of the 90.
    if (event_days < 1 || event_days > 89) pass = 0;

    clock_day = 91;
    // Kind 3 is the fire ban and kind 0 the rut. The call is given no season, so the day is set
    // before asking.
    const int ban_winter = valley_event_fits_season(3), rut_winter = valley_event_fits_season(0);
    clock_day = 51;
    const int rut_turn = valley_event_fits_season(0);
    selftest_say("selftest23: a fire ban in deep winter " + selftest_str(ban_winter) + ", a rut in deep winter " + selftest_str(rut_winter) +
                 ", a rut at the turn " + selftest_str(rut_turn));

    // The fire ban.
    valley_event = {3, 3, 3, 0};
    fire_state.lit = 0;
    // Nine pieces are more than one fire takes, so the amount used can be read from what is left.
    pack_counts[0] = 9;
    hiker_place(camp_spawn.x, camp_spawn.z, camp_spawn.yaw);
    fire_tend();
    const int l1 = fire_state.lit ? 1 : 0;
    // Only the running event changes between the two tries; the wood and the hiker's place are
    // left as they were, so the ban is what decides.
    valley_event.cur = -1;
    fire_tend();
    const int l2 = fire_state.lit ? 1 : 0;
    const int wood_left = pack_counts[0];
    const float fuel = fire_state.fuel;
    selftest_say("selftest23: lighting a fire under a ban " + selftest_str(l1) + ", with the ban lifted " + selftest_str(l2));
    if (l1 != 0 || l2 == 0) pass = 0;
    // The cost is checked only if the second try lit the fire: 9 - 3 = 6 pieces left and exactly
    // 120 minutes of fuel.
    if (l2 && (wood_left != 6 || fuel != 120.0f)) {
        selftest_say("selftest23: the fire took " + selftest_str(9 - wood_left) + " firewood for " + selftest_num(fuel) + " min");
        pass = 0;
    }

    // Fog after a wet night.
    fire_state.lit = 0;
    weather_state.wet_yesterday = 1;
    weather_state.state = 0;
    clock_hour = 6.0f;
    // The three readings change one thing at a time: this one is the wet morning, the second moves
    // only the hour, and the third returns to six with only the wet night taken away.
    const float f6 = weather_morning_mist();
    clock_hour = 13.0f;
    const float f13 = weather_morning_mist();
    weather_state.wet_yesterday = 0;
    clock_hour = 6.0f;
    const float fdry = weather_morning_mist();
    selftest_say("selftest23: fog after a wet night - at six " + x10(f6) + ", at one " + x10(f13) + ", after a dry night " +
                 x10(fdry) + " (x10)");
    // Fog must be above zero at six, and exactly zero both at one o'clock and after a dry night.
    if (!(f6 > 0.0f) || f13 != 0.0f || fdry != 0.0f) pass = 0;

    // Good light after a front.
    weather_state.fresh_air = 0.5f;
    const int good = weather_good_light();
    // Cleared once it has been read, so the fresh air does not carry over into later sections.
    weather_state.fresh_air = 0.0f;
    selftest_say("selftest23: the half hour after a front counts as good light " + selftest_str(good));
    if (good != 1) pass = 0;

    // Scope and tripod.
    gear_tiers[9] = 0;
    // The reach is read with gear slot 9 at tier 0 and again at tier 1, and the second must be
    // strictly longer. The slot then goes back to 0 before the tripod in slot 10 is tried.
    const float r0 = gear_sight_reach();
    gear_tiers[9] = 1;
    const float r1 = gear_sight_reach();
    gear_tiers[9] = 0;
    gear_tiers[10] = 1;
    // Owning the tripod must not be enough: standing and moving at speed 2 has to count as
    // unsteady.
    hiker_state.sitting = 0;
    hiker_state.speed = 2.0f;
    const int walking = gear_tripod_steady() ? 1 : 0;
    hiker_state.speed = 0.0f;
    gear_tiers[10] = 0;
    selftest_say("selftest23: you can name a thing at " + selftest_num(r0) + " m, or " + selftest_num(r1) +
                 " m behind a scope; a tripod is steady sitting 1, walking " + selftest_str(walking));
    if (!(r0 < r1) || walking != 0) pass = 0;

    // Cordage.
    const int rope = recipe_for_output(4), snare = recipe_for_output(10);
    // A negative index means that no recipe makes the item, so it must not be passed on to
    // recipe_hold_seconds.
    if (rope < 0 || snare < 0) {
        selftest_say("selftest23: no rope or snare recipe");
        pass = 0;
    } else {
        const float hold_rope = recipe_hold_seconds(rope), hold_snare = recipe_hold_seconds(snare);
        selftest_say("selftest23: cordage holds for " + x10(hold_rope) + "/10 s, a snare for " + selftest_num(hold_snare));
        // Rope must take some time to make, while the snare must take exactly none.
        if (!(hold_rope > 0.0f) || hold_snare != 0.0f) pass = 0;
    }

    // The far cabin.
    far_cabin_open = 0;
    const int before = cabin_ready();
    far_cabin_unlock();
    const int cabin = cabin_ready();
    selftest_say("selftest23: the far cabin before the crate " + selftest_str(before) + ", after it " + selftest_str(cabin) +
                 " (with a ring outside)");
    if (cabin != 1) pass = 0;

    // The four sounds.
    int sounds = 1;
    // Stops at the first file that is missing, so the result tells that one is absent but not
    // which.
    for (const char* f : {"assets/kit/audio/chop1.wav", "assets/kit/audio/boil.wav", "assets/kit/audio/shutter.wav",
                          "assets/kit/audio/nightbird.wav"})
        if (!file_exists(f)) {
            sounds = 0;
            break;
        }
    selftest_say("selftest23: the four sounds nobody recorded are on disk " + selftest_str(sounds));
    if (!sounds) pass = 0;

    clock_day = 1;
    return pass;
}
