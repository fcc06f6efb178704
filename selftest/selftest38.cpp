// Test 38: the legends' variants over 60 surveys and their names in the briefings, the Dark King in
// its own survey and back from the home's pool, and a home file of format 1.
#include <string>

#include "game/camp/world_things.h"
#include "game/life/species.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "render3d/models/actor.h"
#include "runtime/files.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/survey_check.h"
#include "selftest/surveys.h"
#include "selftest/world.h"

namespace {

// Checks the order in which legend variants are dealt over 60 surveys, then follows one variant,
// the Dark King, through its own survey and through a later one that brings it back. Elk are
// spawned at the same trail sign with the same arguments each time, so a change of name or coat
// comes from the survey in force. The survey found for the first part sets where the search for
// the second begins. The home file is replaced last, after the pool it holds has been used.
const Thing* sign_one() {
    for (const Thing* t : thing_list)
        if (t && t->kind == 6 && t->id == 1 && t->active) return t;
    return nullptr;
}

// The first tint component of the animal's actor; -1 without one.
float tint_r(const Animal* a) { return a && a->actor && a->actor->tint ? a->actor->tint[0] : -1.0f; }

// An animal that failed to spawn gives an empty name, which matches none of the names the checks
// expect.
std::string name_of(const Animal* a) { return a ? animal_name(a) : ""; }

}  // namespace

int selftest38() {
    int pass = 1;
    selftest_clean_home();
    selftest_fresh_trip("tavrin");
    home_state.ledger_signed = 1;
    survey_plan_reset();

    int counter[4] = {};
    int cycle = 0, bad = 0, dup = 0;
    for (int n = 1; n <= 60; ++n) {
        selftest_plan_upto(n);
        const int k = survey_plan_axis(n, 2), v = survey_planner.plan_variants[n];
        // c is how many earlier surveys had this legend kind, since the counter goes up after it
        // is read.
        const int c = k >= 0 && k < 4 ? counter[k]++ : 0;
        // Variants go 0, 1, 2 and round again within a kind, so the fourth survey of kind 1 has c
        // = 3 and expects 3 % 3 = 0. Kind 3 is expected to stay on variant 0.
        if (v != (k == 3 ? 0 : c % 3)) ++cycle;
        const std::string name = legend_variant_name(k, v);
        const std::string brief = survey_briefing(n);
        if (selftest_text_bad(name) || !selftest_text_contains(brief.c_str(), name.c_str()) ||
            !text_article_check(brief))
            ++bad;
    }
    for (int k = 0; k < 3; ++k) {
        const std::string v0 = legend_variant_name(k, 0), v1 = legend_variant_name(k, 1),
                          v2 = legend_variant_name(k, 2);
        // Compares the three pairs, so one repeated name adds 1 and three equal names add 3.
        dup += (v1 == v0) + (v2 == v0) + (v1 == v2);
    }
    const int k1 = survey_plan_axis(1, 2), v1 = survey_planner.plan_variants[1];
    selftest_say("selftest38: 60 surveys -> variants out of cycle " + selftest_str(cycle) + ", names missing or bad " + selftest_str(bad) +
                 ", duplicate names " + selftest_str(dup) + "; survey 1 is " + legend_variant_name(k1, v1));
    if (cycle || bad || dup || v1 != 0) pass = 0;

    // The Dark King in its own survey.
    int d = 0;
    // Looks for kind 1 with variant 1. d stays 0 when there is none, and that fails the check
    // further down.
    for (int n = 2; n <= 199 && !d; ++n) {
        selftest_plan_upto(n);
        if (survey_plan_axis(n, 2) == 1 && survey_planner.plan_variants[n] == 1) d = n;
    }
    selftest_fresh_trip("tavrin");
    const Thing* sign = sign_one();
    if (!sign) {
        selftest_say("selftest38: no active trail sign 1 on this map");
        pass = 0;
    }
    const float sx = sign ? sign->x : 0.0f, sz = sign ? sign->z : 0.0f;
    const Animal* ghost = animal_spawn(1, sx, sz, 1);
    // Tint and name are copied out before the survey begins, because a trip start rebuilds the
    // animals and the pointer should not be used after it.
    const float t0 = tint_r(ghost);
    const std::string ledger = name_of(ghost);
    selftest_survey_begin(d);
    const Animal* king = animal_spawn(1, sx, sz, 1);
    const std::string spawned = name_of(king);
    const int coat = king && tint_r(king) != t0 && spawned == "the Dark King" && ledger == "the Ghost Elk";
    int titled = 0;
    for (int c = 0; c < story_state.chapter_count && c < (int)story_state.title.size(); ++c)
        if (story_state.title[(size_t)c] == "The Dark King") titled = 1;
    selftest_say("selftest38: " + survey_heading(d) + " -> the elk spawns as " + spawned + " in its own coat " +
                 selftest_str(coat) + "; the Ledger's is " + ledger + "; the chapter is titled for it " + selftest_str(titled));
    if (!coat || !titled || !d) pass = 0;

    // Offered and not claimed: a later survey with another legend brings it back.
    home_legend_offer_mark(1, 1);
    int m = 0;
    // The search starts after d and takes the first survey whose own legend is not kind 1, so an
    // elk variant there can only be the returning one. The bound keeps the plan index at 299 or
    // less.
    if (d <= 298)
        for (int n = d + 1; n <= 299 && !m; ++n) {
            selftest_plan_upto(n);
            if (survey_plan_axis(n, 2) != 1) m = n;
        }
    const int o = home_legend_offer_next(m);
    // A pool bit is kind * 4 + variant. The Dark King, kind 1 variant 1, is 1 * 4 + 1 = 5, which
    // splits back into 5 >> 2 = 1 and 5 & 3 = 1. With a negative offer the kind is set to -1, for
    // no return. Both fields are filled before the survey begins.
    survey_state.sv_ret = o >= 0 ? o >> 2 : -1;
    survey_state.sv_ret_m = o > 0 ? (o & 3) : 0;
    selftest_survey_begin(m);
    int named = 0;
    const SurveyOptional& opt = survey_optional;
    // The titles and intros are bounded by their own sizes as well as by the count, since the two
    // lists may be shorter.
    for (int c = 0; c < opt.optional_count && c < (int)opt.titles.size(); ++c)
        if (opt.titles[(size_t)c] == "The One That Got Away" && c < (int)opt.intros.size() &&
            selftest_text_contains(opt.intros[(size_t)c].c_str(), "The Dark King"))
            named = 1;
    const int spawns = name_of(animal_spawn(1, sx, sz, 1)) == "the Dark King";
    selftest_say("selftest38: " + survey_heading(m) + " -> brings back pool bit " + selftest_str(o) +
                 " (the Dark King is 5); its chapter names it " + selftest_str(named) + "; it spawns as it " + selftest_str(spawns));
    if (o != 5 || !named || !spawns) pass = 0;

    // A home file of format 1.
    file_write_atomic(home_path(), "{\"home_version\":1,\"game\":\"tavrin-lake\",\"ledger_signed\":true,"
                                   "\"lg_offered\":2,\"lg_claimed\":4,\"trophies\":[]}");
    // With the backup gone, home_load() has only the format 1 text to read.
    file_delete(home_bak_path());
    const int loaded = home_load() ? 1 : 0;
    // Format 1 kept one bit for each kind, and the load must move bit k to bit k * 4, that kind's
    // variant 0. Offered 2 is bit 1 and becomes bit 4, worth 16; claimed 4 is bit 2 and becomes
    // bit 8, worth 256.
    const int pool = loaded && home_state.lg_offered == 16 && home_state.lg_claimed == 256 && home_state.ledger_signed;
    selftest_say("selftest38: a version-1 home -> loaded " + selftest_str(loaded) + ", the pool on first variants " + selftest_str(pool) +
                 " (offered " + selftest_str(home_state.lg_offered) + ", claimed " + selftest_str(home_state.lg_claimed) + ")");
    if (!pool) pass = 0;

    selftest_ledger_clean_up();
    return pass;
}
