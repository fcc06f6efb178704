// The running survey's optional chapters: at most four side goals of up to three steps, built from
// the plan, the returning legend, the current map's animals and what the chapter build left behind.
#include <string>

#include "game/life/legends.h"
#include "game/life/species.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/maps.h"

// Holds the side goals of the running survey and builds them from its plan.
// survey_optional_build_plan clears the store and then offers chapters in a fixed order until it
// is full, so the order decides which goals survive. Numbers of a step sit in fixed slots per
// chapter, while labels and places are packed one after another and found through first[c]. Steps
// go to the chapter added last, so a chapter must be added before its steps.
SurveyOptional survey_optional = {};

// Besides the goals this clears the progress in sv_opt and sv_opsteps, so every rebuild starts the
// optional chapters from nothing; survey_grade counts the bits of sv_opt.
void survey_optional_reset() {
    SurveyOptional& o = survey_optional;
    o.titles.clear();
    o.intros.clear();
    o.labels.clear();
    o.wheres.clear();
    o.optional_count = 0;
    o.optional_step_total = 0;
    o.sv_opt = 0;
    for (int c = 0; c < SURVEY_OPTIONAL; ++c) o.money[c] = o.rep[c] = o.first[c] = o.steps[c] = o.sv_opsteps[c] = 0;
    for (int i = 0; i < SURVEY_OPTIONAL * SURVEY_OPTIONAL_STEPS; ++i) o.kind[i] = o.sub[i] = o.count[i] = 0;
}

// A full list ignores the call without telling the caller. A step added after that would land in
// the previous chapter, which is why one_step_chapter tests for room first.
void survey_optional_chapter_add(const std::string& title, const std::string& intro, int money, int rep) {
    SurveyOptional& o = survey_optional;
    if (o.optional_count >= SURVEY_OPTIONAL) return;
    const int c = o.optional_count++;
    o.titles.push_back(title);
    o.intros.push_back(intro);
    o.money[c] = money;
    o.rep[c] = rep;
    // Index of the chapter's first label and place. Step s of chapter c has its texts at first[c]
    // + s but its kind, sub and count at c * SURVEY_OPTIONAL_STEPS + s.
    o.first[c] = o.optional_step_total;
    o.steps[c] = 0;
}

// Does nothing when there is no chapter yet or the last one is full. With three steps per chapter
// and one-step chapters throughout, chapter 2 keeps its kind in slot 6 but its label at index 2.
void survey_optional_step_add(int kind, int sub, int count, const std::string& label, const std::string& where) {
    SurveyOptional& o = survey_optional;
    if (o.optional_count <= 0) return;
    const int c = o.optional_count - 1;
    if (o.steps[c] >= SURVEY_OPTIONAL_STEPS) return;
    const int slot = c * SURVEY_OPTIONAL_STEPS + o.steps[c];
    o.kind[slot] = kind;
    o.sub[slot] = sub;
    o.count[slot] = count;
    o.labels.push_back(label);
    o.wheres.push_back(where);
    o.steps[c] += 1;
    o.optional_step_total += 1;
}

// Adds a chapter of one step; a chapter the list cannot hold goes with its step.
static void one_step_chapter(const std::string& title, const std::string& intro, int money, int rep, int kind, int sub,
                             int count, const std::string& label, const std::string& where) {
    if (survey_optional.optional_count >= SURVEY_OPTIONAL) return;
    survey_optional_chapter_add(title, intro, money, rep);
    survey_optional_step_add(kind, sub, count, label, where);
}

// Five goals compete for four places. From survey 3 on, a returning legend that differs from the
// planned one fills the fourth place, and "Standing Work", added last, is dropped.
void survey_optional_build_plan(int n, int returning, const SurveyPlan& plan) {
    survey_optional_reset();
    const int l = plan.legend;
    const int t = plan.tier;
    int kinds = 0;
    // Only species with a spawn on the current map are counted, so the survey's map must be
    // switched in before this runs. Without a current map the count stays 0.
    if (map_current)
        for (int k = 0; k < SPECIES_COUNT; ++k)
            if (mapdef_spawn_count(k) > 0) ++kinds;
    const std::string s = std::to_string(kinds);

    const std::string census = "Every kind of animal the valley has, photographed on this one survey.";
    // Rule 7, "A Census by Ear", swaps step kind 7 for kind 23, whose label also accepts calls.
    // The target and the rewards stay the same.
    if (plan.rule == 7)
        one_step_chapter("The Full Census", census, 60 * t, 6, 23, 0, kinds,
                         "Find all " + s + " kinds of animal in the valley, by photo or by call",
                         "a call heard counts, this survey");
    else
        one_step_chapter("The Full Census", census, 60 * t, 6, 7, 0, kinds,
                         "Take a photo of all " + s + " kinds of animal in the valley",
                         "the life list says which are missing");

    // Legend kinds above 2 are caught rather than photographed, so they get a trout goal: 20, 30
    // or 40 fish for tiers 1 to 3.
    if (l > 2) {
        const int c = 10 * t + 10;
        one_step_chapter("The Big Season", "June wants to know what the lake can really give.", 60 * t, 6, 9, 0, c,
                         "Catch " + std::to_string(c) + " trout on this survey",
                         "the dock, the boat, the inlet at dawn");
    } else if (l >= 0) {
        // No plan below survey 1, so no legend to frame.
        const int sp = legend_species(l);
        const char* nm = species_name(sp);
        const std::string who = text_with_article(nm ? nm : "");
        // For step kind 17 the count is the photo score to reach, not a number of photos: 70, 80
        // or 90 out of 100 for tiers 1 to 3.
        const int c = 10 * t + 60;
        one_step_chapter("The Hard Frame", "Ada wants a photograph of " + who + " she could hang on the wall.",
                         60 * t, 6, 17, sp, c, "Take a photo of " + who + " at " + std::to_string(c) + "/100 or better",
                         "close, well lit, and doing something");
    }

    if (n >= 1) {
        const int item = survey_token_item(n);
        const std::string name = survey_token_name(item);
        // 4, 6 or 8 items for tiers 1 to 3. The item changes with the survey number, see
        // survey_token_item.
        const int c = 2 * t + 2;
        one_step_chapter("The Resource", "Ada is paying for " + name + " this survey, and wants to see a proper haul.",
                         50 * t, 5, 18, item, c, "Bring in " + std::to_string(c) + " " + name,
                         survey_token_where(item));
    }

    // A returning legend that is also this survey's own is skipped, since it already has its goal
    // above.
    if (returning >= 0 && returning != l) {
        const int v = survey_state.sv_ret_m;
        const std::string intro = legend_display_name(returning, v) + " has been seen again. You missed it once.";
        if (returning <= 2)
            one_step_chapter("The One That Got Away", intro, 80 * t, 8, 13, legend_species(returning), 1,
                             std::string("Take a photo of ") + legend_variant_name(returning, v),
                             "it keeps the habits it had");
        else
            one_step_chapter("The One That Got Away", intro, 80 * t, 8, 1, 11, 1, "Catch Old Tavrin",
                             "the spinner, from the boat");
    }

    if (n >= 3) {
        // Asks for three more jobs than the count the chapter build left for step kind 11, but no
        // fewer than the tier's floor, so the chapters have to be built first. At tier 2 the floor
        // is 9: a last count of 8 asks for 11, a last count of 2 asks for 9.
        const int last = survey_build.last_count[11] + 3, floor = 3 * t + 3;
        const int c = last > floor ? last : floor;
        one_step_chapter("Standing Work", "The notice board never empties, and Ada notices who keeps turning up.",
                         60 * t, 6, 11, 0, c, "Turn in " + std::to_string(c) + " jobs",
                         "the notice board and the vendors");
    }
}

void survey_optional_build(int n, int returning) { survey_optional_build_plan(n, returning, survey_plan_of(n)); }
