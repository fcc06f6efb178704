// The survey life cycle: run keys, titles and headings, the grade, which survey is offered next, the
// fixed arc of survey 1, beginning a survey after a finished arc and completing one.
#include <string>

#include "game/hiker/screen_router.h"
#include "game/life/legends.h"
#include "game/life/species.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/calendar.h"
#include "game/trip/home.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "game/life/valley.h"
#include "party/new_trip.h"
#include "platform/input.h"
#include "render3d/models/world_setup.h"
#include "ui/settings.h"
#include "ui/ui_frame.h"

// Names surveys, grades them, works out which one may be offered next, and starts and finishes
// them. The run key "survey:N" ties a survey to its trophy: survey_complete writes the trophy
// under it, and survey_next_number looks trophies up by it. survey_begin runs only on a finished
// arc; it banks and stores that run first, and only then lets survey_trip_open overwrite
// survey_state with the new number. Titles and forced events come from the planner, so those
// functions build the tables and the plans up to n before reading them.
std::string survey_run_key(int n) { return "survey:" + std::to_string(n); }

// The first survey to use an event carries the bare event title; later ones add their year
// condition to tell them apart. Event 0 belongs to survey 1, so if it comes back with condition 1
// the title is "The Raided Camp in a Cold Year". An invalid number gives an empty title.
std::string survey_title(int n) {
    if (n == 1) return "The Raided Camp";
    if (!survey_number_valid(n)) return "";
    survey_tables_init();
    survey_plan_upto(n);
    const int e = survey_planner.plans[n][0];
    const int c = survey_planner.plans[n][1];
    const SurveyTables& t = survey_tables;
    const std::string ev = e >= 0 && e < (int)t.event_titles.size() ? t.event_titles[(size_t)e] : "";
    for (int i = 1; i < n; ++i) {
        if (survey_planner.plans[i][0] != e) continue;
        const std::string cond = c >= 0 && c < (int)t.condition_titles.size() ? t.condition_titles[(size_t)c] : "";
        return ev + " in " + cond;
    }
    return ev;
}

std::string survey_heading(int n) { return "Survey " + std::to_string(n) + ": " + survey_title(n); }

bool survey_has_trophy(int n) { return home_trophy_index(survey_run_key(n)) >= 0; }

// 2 is gold, 1 silver, 0 bronze. Silver needs at least half, tested without division: 2 of 3 gives
// 4 >= 3 and is silver, while 1 of 3 gives 2 >= 3, which fails. With nothing to do (n = 0) the
// grade is bronze, not gold.
int survey_grade_of(int done, int n) {
    if (n <= 0) return 0;
    if (done >= n) return 2;
    return 2 * done >= n ? 1 : 0;
}

const char* survey_grade_word(int g) { return g == 2 ? "gold" : g == 1 ? "silver" : "bronze"; }

int survey_grade() {
    const SurveyOptional& o = survey_optional;
    // Each finished optional chapter is one bit of sv_opt. The mask keeps only the SURVEY_OPTIONAL
    // low bits, so higher bits cannot raise the count.
    return survey_grade_of(story_bit_count(o.sv_opt & ((1 << SURVEY_OPTIONAL) - 1)), o.optional_count);
}

// The lowest survey without a trophy, or 0 until the ledger is signed. The scan stops at
// SURVEY_LAST without testing it, so that number comes back even when every survey has its trophy.
int survey_first_open() {
    if (!home_state.ledger_signed) return 0;
    int i = 1;
    while (i < SURVEY_LAST && survey_has_trophy(i)) ++i;
    return i;
}

static bool arc_finished() { return story_state.chapter >= story_state.chapter_count; }

// 0 means there is nothing to offer. During a survey only the direct successor counts, and not if
// it already has a trophy; outside one, a signed ledger opens the first survey still lacking a
// trophy.
int survey_next_number() {
    if (home_state.read_only) return 0;
    if (!arc_finished()) return 0;
    if (survey_active()) {
        const int n = survey_state.survey_n;
        if (n >= SURVEY_LAST) return 0;
        return survey_has_trophy(n + 1) ? 0 : n + 1;
    }
    return home_state.ledger_signed ? survey_first_open() : 0;
}

// The offer packs legend and variant into one number as legend * 4 + variant: 9 unpacks to legend
// 2, variant 1. A negative offer means no legend returns, stored as -1 with variant 0.
void survey_return_set(int n) {
    const int o = home_legend_offer_next(n);
    survey_state.sv_ret = o >= 0 ? o / 4 : -1;
    survey_state.sv_ret_m = o >= 0 ? o % 4 : 0;
}

// Step arguments run kind, sub, count, label, where. Counts such as 3 trout or reputation 25 are
// also spelled out in the labels, so change both together.
void survey1_chapters() {
    story_add_chapter("The Raided Camp",
                      "A bear went through the campground before you got here. The food is gone, the ring is "
                      "scattered, and it knows the way back.",
                      20, 4);
    story_add_step(1, 0, 1, "Get a fire going again", "the ring in front of the tent, 3 wood");
    story_add_step(1, 1, 1, "Find something to eat", "the berries are thin this year; look further out");
    story_add_step(2, 0, 1, "Sleep a night with the bear about", "keep food off the ground");
    story_add_step(3, 0, 1, "Tell Ada the camp was raided", "the trailhead, behind the camp");
    story_add_chapter("A Lean Year", "The berries are late and thin. Live off what the lake and the store will give you.",
                      40, 6);
    story_add_step(5, 2, 1, "Get a fishing rod", "craft one from wood and rope, or the marina");
    story_add_step(9, 0, 3, "Catch 3 trout", "the lake feeds you when the meadow will not");
    story_add_step(1, 2, 1, "Trade something at the store", "cooked fish fetches more than raw");
    story_add_step(12, 0, 10, "Reach reputation 10", "tags, photographs, the board");
    story_add_chapter("Sign of the Bear", "Ada wants to know where it is going. Read the ground before it reads your camp.",
                      60, 8);
    story_add_step(6, 0, 5, "Read 5 animal tracks", "prints on the meadow; E to read them");
    story_add_step(7, 0, 3, "Take a photo of 3 kinds of animal", "hold the camera, F");
    story_add_step(11, 0, 2, "Hand in 2 jobs", "the notice board and the vendors");
    story_add_chapter("It Comes Back",
                      "The bear has found the camp again. Hold on through the nights and keep the valley's trust.", 80,
                      10);
    story_add_step(5, 8, 1, "Carry a light for the nights", "Mateo's Gear tab");
    story_add_step(2, 0, 5, "Last five nights in the valley", "keep the fire and the food in hand");
    story_add_step(12, 0, 25, "Reach reputation 25", "quests, tags, feeding, photographs");
    story_add_chapter("Old Bruin", "Ada thinks the bear is Old Bruin. She wants the photograph that proves it.", 120, 14);
    story_add_step(13, 2, 1, "Take a photo of Old Bruin", "the forest at dusk; keep your fish packed");
    story_add_chapter("The Report", "Take it all back to Ada.", 200, 20);
    story_add_step(1, 12, 1, "Report to Ada", "the ranger's notice board");
}

// Puts the valley event that the survey's story event forces, if it has one, into effect at once.
// Survey 1 has event 0, whose row forces valley event 2 for 5 days, so cur becomes 2, left 5, and
// bit 2 of seen is set.
void survey_start_event(int n) {
    if (!survey_number_valid(n)) return;
    survey_tables_init();
    survey_plan_upto(n);
    const int e = survey_planner.plans[n][0];
    if (e < 0 || e >= SURVEY_AXIS_ITEMS) return;
    const int v = survey_tables.event_forced[e];
    // -1 in the table means the event forces nothing, so the valley's current event is left
    // untouched.
    if (v < 0 || v > 4) return;
    valley_event.cur = v;
    valley_event.left = survey_tables.event_forced_days[e];
    valley_event.next = 0;
    valley_event.seen |= 1 << v;
}

void survey_trip_open(int n) {
    // Sets sv_ret and sv_ret_m for n. survey_optional_build_plan reads the returning legend's
    // variant from sv_ret_m rather than from a parameter, so this must come before the optional
    // chapters are built.
    survey_return_set(n);
    survey_state.arc = 1;
    survey_state.survey_n = n;
    run_start();
    map_switch(survey_map_key(n));
    trip_start();
}

// Leaves the finished arc, either the ledger story or a survey, and opens survey n. It returns
// false as soon as a check or a store fails, before survey_trip_open has replaced the running
// survey.
bool survey_begin(int n) {
    if (home_state.read_only || !survey_number_valid(n)) return false;
    if (!arc_finished()) return false;
    const bool in_survey = survey_active();
    if (!in_survey && !home_state.ledger_signed) return false;
    const std::string key = in_survey ? survey_run_key(survey_state.survey_n) : "ledger";
    if (!home_bank_run(key)) return false;
    if (in_survey) {
        // The pending run goes into the trip first, so a failure here is finished on the next load.
        if (!home_commit_run(key, survey_title(survey_state.survey_n), survey_grade())) return false;
    } else {
        if (!home_state.ledger_signed || !home_save()) return false;
        // The old trip files go only after home_save has succeeded, so a failed save leaves them
        // in place.
        trip_files_remove();
    }
    survey_trip_open(n);
    toast((survey_heading(n) + ". " + survey_briefing(n)).c_str());
    home_legend_offer_mark(survey_state.legend, survey_state.variant);
    if (autosave_enabled()) trip_save();
    party_new_trip_send();
    return true;
}

void survey_summary_open() {
    screen_id = 14;
    ui_screen_reset(14);
    input_cursor_mode_set(0);
}

// The grade is taken from the optional chapters finished at this moment. The trophy is added
// before home_trophy_finish fills in its details under the same key, and before survey_next_number
// looks at the shelf for the message.
void survey_complete() {
    const int n = survey_state.survey_n;
    const std::string key = survey_run_key(n);
    home_trophy_add(key, survey_title(n), survey_grade());
    home_trophy_finish(key, n, clock_day, story_bit_count(wildlife_masks.shot), legend_on_film(survey_state.legend));
    const int m = survey_next_number();
    const std::string head = survey_heading(n) + " is complete - its trophy is on the shelf in your house. Ada has ";
    toast((m <= 0 ? head + "nothing else ready yet." : head + survey_heading(m) + " ready when you are.").c_str());
    survey_summary_open();
}
