// Test 42: the survey events that shut a route (the Blowdown, the Rockfall) and the Beetle Kill:
// the shut sign in its blocked zone with the camp, trailhead and other signs open, no step needing
// it before the reopening chapter, which sends the hiker in, the guard putting a walker back, the
// fallen timber while shut and gone after; and the halved deadwood until after the reopening.
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/life/valley.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/survey_check.h"
#include "selftest/surveys.h"
#include "selftest/world.h"

namespace {

// Finds the first survey for each of three event kinds, then plays the two route closures through
// selftest_closure_check and compares firewood yields for the third. The closure check starts the
// survey, inspects the story steps as data, and then moves the hiker and the chapter by hand, with
// chapter_progress applying each change. The helpers read the live thing_list and story_state, so
// their answers belong to the survey and chapter current at the call. The firewood part starts a
// fresh trip first, because the closure checks leave a survey running.
std::string flag(bool v) { return v ? "1" : "0"; }
// The first active trail sign of that id; any id when id is negative.
const Thing* sign_of(int id) {
    for (const Thing* t : thing_list)
        if (t && t->kind == 6 && t->active && (id < 0 || t->id == id)) return t;
    return nullptr;
}

// Only active things count, so timber that is still in thing_list but switched off reads as gone.
int timber_count() {
    int n = 0;
    for (const Thing* t : thing_list)
        if (t && t->kind == 32 && t->active) ++n;
    return n;
}

// A step of chapter slot k that needs sign s.
bool step_needs(int k, int s) {
    // k is a flat index, chapter * STORY_STEPS + step, into arrays that hold the steps of all
    // chapters.
    const int kind = story_state.kind[k], sub = story_state.sub[k];
    if ((kind == 19 || kind == 20) && sub == s) return true;
    // For kind 8, sub is a bit mask of signs: 12 is binary 1100 and covers signs 2 and 3. The
    // range test on s comes first, because shifting by a negative amount is undefined.
    if (kind == 8 && s >= 0 && s < 31 && (sub >> s & 1)) return true;
    return kind == 1 && sub == 7 && s == 3;
}

// Runs one closure from shut to reopened and passes only if all its parts hold. It leaves the
// survey running, the chapter at the reopening one and the hiker at the sign or wherever he was
// put back, so a caller has to set up its own state afterwards.
int selftest_closure_check(int n, int s) {
    selftest_survey_begin(n);
    const Thing* sign = sign_of(s);
    // Without a sign the position falls back to 0,0 and the rest still runs, so the result gets
    // logged; closed and reopened both require the sign, so the check fails.
    const int id = sign ? sign->id : s;
    const float sx = sign ? sign->x : 0.0f, sz = sign ? sign->z : 0.0f;
    const bool closed = sign && survey_route_blocked(sx, sz);
    bool open = !survey_route_blocked(camp_spawn.x, camp_spawn.z) && !survey_route_blocked(town_point.x, town_point.z);
    for (int o = 0; o < 4; ++o) {
        if (o == id) continue;
        if (const Thing* t = sign_of(o))
            if (survey_route_blocked(t->x, t->z)) open = false;
    }
    const StoryState& st = story_state;
    // event_until is the index of the chapter that reopens the route. Chapters below it must not
    // need the sign, while that chapter itself must hold a step of kind 19 for it.
    const int reopen = survey_state.event_until;
    int steps = 0;
    for (int c = 0; c < reopen && c < st.chapter_count && c < STORY_CHAPTERS; ++c)
        for (int i = 0; i < st.steps[c] && i < STORY_STEPS; ++i)
            if (step_needs(c * STORY_STEPS + i, id)) ++steps;
    bool sends = false;
    if (reopen >= 0 && reopen < st.chapter_count && reopen < STORY_CHAPTERS)
        for (int i = 0; i < st.steps[reopen] && i < STORY_STEPS; ++i) {
            const int k = reopen * STORY_STEPS + i;
            if (st.kind[k] == 19 && st.sub[k] == id) sends = true;
        }
    // One tick at the open camp comes before the hiker is dropped at the shut sign. The ticks pass
    // zero time, so he can't have walked out by himself when he is found outside the zone.
    hiker_place(camp_spawn.x, camp_spawn.z, hiker_state.yaw);
    chapter_progress(0.0f);
    hiker_place(sx, sz, hiker_state.yaw);
    chapter_progress(0.0f);
    const bool back = !survey_route_blocked(hiker_state.x, hiker_state.z);
    const int before = timber_count();
    // The chapter is moved by hand, and the tick after it lets the world follow. Timber is counted
    // before and after, since it has to be there first for its absence to mean anything.
    story_state.chapter = reopen;
    chapter_progress(0.0f);
    const bool reopened = sign && !survey_route_blocked(sx, sz);
    const int after = timber_count();
    const char* name = id >= 0 && id < 4 ? trail_sign_names[id] : "missing";
    selftest_say("selftest42: " + survey_heading(n) + " -> the " + name + " sign closed " + flag(closed) +
                 ", camp, trailhead and other signs open " + flag(open) + "; steps behind it before it reopens " +
                 selftest_str(steps) + "; the reopening chapter sends you in " + flag(sends) + "; walked in and put back " +
                 flag(back) + "; timber " + selftest_str(before) + " then " + selftest_str(after) + "; open with its aftermath " +
                 flag(reopened));
    return closed && open && steps == 0 && sends && back && before > 0 && after == 0 && reopened;
}

}  // namespace

int selftest42() {
    selftest_clean_home();
    selftest_fresh_trip("tavrin");
    home_state.ledger_signed = 1;
    survey_plan_reset();

    int blow = 0, rock = 0, beetle = 0, seen = 0;
    // The plan is extended to n before axis 0 of n is read. Zero in blow, rock or beetle means not
    // found yet, so only the first survey with each event is kept.
    for (int n = 1; n <= 120; ++n) {
        selftest_plan_upto(n);
        const int e = survey_plan_axis(n, 0);
        if (e == 7 && !blow) blow = n;
        if (e == 8 && !rock) rock = n;
        if (e == 9 && !beetle) beetle = n;
        // Events 7, 8 and 9 set bits 1, 2 and 4, so seen reaches 7 only when all three have turned
        // up.
        if (e >= 7 && e <= 9) seen |= 1 << (e - 7);
    }
    selftest_say("selftest42: the blowdown first at survey " + selftest_str(blow) + ", the rockfall " + selftest_str(rock) +
                 ", the beetle kill " + selftest_str(beetle));

    bool surveys = selftest_survey_check(blow, selftest_survey_chapters(blow)) &&
                   selftest_survey_check(rock, selftest_survey_chapters(rock)) &&
                   selftest_survey_check(beetle, selftest_survey_chapters(beetle));
    surveys = surveys && seen == 7;

    // The results go into separate variables, so the second closure is run and logged even when
    // the first one fails.
    const int closure_b = selftest_closure_check(blow, 2);
    const int closure_r = selftest_closure_check(rock, 3);

    selftest_fresh_trip("tavrin");
    const int ledger = survey_firewood_yield(3);
    selftest_survey_begin(beetle);
    const int gives = survey_firewood_yield(3);
    // The yield is expected back one chapter after event_until, whereas a shut route already opens
    // at event_until. Until then three deadwood give 1, which is half of 3 rounded down.
    story_state.chapter = survey_state.event_until + 1;
    const int regrown = survey_firewood_yield(3);
    selftest_say("selftest42: " + survey_heading(beetle) + " -> three deadwood gives " + selftest_str(gives) + " (the Ledger " +
                 selftest_str(ledger) + "), and " + selftest_str(regrown) + " once it has grown back");

    selftest_ledger_clean_up();
    return ledger == 3 && gives == 1 && regrown == 3 && surveys && closure_b && closure_r;
}
