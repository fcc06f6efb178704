// Test 37: every survey rule dealt out within the first 200 surveys, and what rules 2 to 7 change:
// the store shut until chapter 3, the fire ban, the legend elk's hidden whereabouts, behaviour-judged
// photos, animals lying up at noon, and the census by ear across a save.
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/screen_router.h"
#include "game/hud/compass.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/photo_score.h"
#include "game/life/legends.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/valley_events.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/camera.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/survey_check.h"
#include "selftest/surveys.h"
#include "selftest/world.h"
#include "ui/theme.h"

namespace {

// Plans 200 surveys to see which rules turn up, looks up one survey for each of rules 2 to 7, then
// begins those surveys one after another and reads what the rule changed from the shared story,
// screen, compass, photo and pack globals. The planning comes first because the later blocks take
// their survey numbers from the table it fills. The photo block hands its animal on to the night
// block. A failed check clears the result but does not stop the run, so later blocks still report
// and the clean-up is reached.
int bits(int m) {
    int n = 0;
    for (unsigned u = (unsigned)m; u; u &= u - 1) ++n;
    return n;
}

// The ordinary animal the photo and night checks use: alive, no legend, no bird, no horse.
bool ordinary(const Animal* a) {
    // Species 9 is turned away by number, apart from the bird lookup below, which first checks
    // that the species is inside the table.
    if (!a || !a->alive || a->legend || a->sp == 9) return false;
    return a->sp >= 0 && a->sp < SPECIES_COUNT && !species_table.bird[a->sp];
}

Animal* first_ordinary() {
    for (Animal* a : animal_list)
        if (ordinary(a)) return a;
    return nullptr;
}

// A trip start rebuilds the animals: the one picked is found again by its party id, else the first
// ordinary one stands in.
Animal* animal_again(int nid) {
    // The id alone is not enough: an animal that kept its id but is now dead or a legend is passed
    // over. Null comes back only when no ordinary animal is left, so callers test the result.
    for (Animal* a : animal_list)
        if (a && a->nid == nid && ordinary(a)) return a;
    return first_ordinary();
}

// Drinking, with the camera 12 m off to its side and 1.5 m up; the score's size and behaviour.
void photo_of(Animal* a, float* size, float* doing) {
    // The state and the camera offset are set afresh on each call, so two photos taken under
    // different rules differ by the rule and not by distance or pose. The score is read from
    // photo_parts straight after scoring, before another photo can overwrite it.
    a->state = 11;
    camera_state.position = Vec3{a->x + 12.0f, a->y + 1.5f, a->z};
    photo_score(*a);
    *size = photo_parts.size;
    *doing = photo_parts.doing;
}

// True for kind 9, for kind 1 with sub 2, and for kind 5 when the gear line's vendor is 1 or 2.
// The range test on sub comes before the table lookup, so a sub of -1 simply gives false.
bool store_step(int kind, int sub) {
    if (kind == 9 || (kind == 1 && sub == 2)) return true;
    if (kind != 5 || sub < 0 || sub >= GEAR_LINES) return false;
    return gear_table.vendor[sub] == 1 || gear_table.vendor[sub] == 2;
}

Thing* sign_one() {
    for (Thing* t : thing_list)
        if (t && t->kind == 6 && t->id == 1 && t->active) return t;
    return nullptr;
}

}  // namespace

int selftest37() {
    int pass = 1;
    selftest_clean_home();
    selftest_fresh_trip("tavrin");
    home_state.ledger_signed = 1;
    survey_plan_reset();

    int mask = 0;
    for (int n = 1; n <= 200; ++n) {
        // The plan has to reach survey n before plan_rules[n] is read.
        selftest_plan_upto(n);
        const int r = survey_planner.plan_rules[n];
        // Rule r sets bit r, and the range test keeps the shift inside an int. Rules 0 to 7 all
        // seen give 1 + 2 + 4 + ... + 128 = 255; a rule above 7 would also miss that value.
        if (r >= 0 && r < 31) mask |= 1 << r;
    }
    selftest_say("selftest37: rules used in 200 surveys -> mask " + selftest_str(mask) + " of 255");
    if (mask != 255) pass = 0;

    int found[8] = {};
    for (int rule = 2; rule <= 7; ++rule) found[rule] = selftest_find_survey(rule);
    for (int rule = 2; rule <= 7; ++rule) {
        const int n = found[rule];
        // Zero means no survey with this rule was found, which fails the test; the others still
        // get their check.
        if (!n) {
            pass = 0;
            continue;
        }
        if (!selftest_survey_check(n, selftest_survey_chapters(n))) pass = 0;
    }

    // No Store Yet.
    {
        const int n = found[2];
        selftest_survey_begin(n);
        const StoryState& s = story_state;
        int steps = 0;
        // Only chapter indexes 0 and 1, the two before chapter 3, are counted. Steps lie six to a
        // chapter, so step 2 of chapter index 1 is at 1 * 6 + 2 = 8.
        for (int c = 0; c < 2 && c < s.chapter_count; ++c)
            for (int i = 0; i < story_chapter_steps(c); ++i)
                if (store_step(s.kind[c * 6 + i], s.sub[c * 6 + i])) ++steps;
        // Cleared so that a bit seen afterwards comes from this visit to the vendor.
        story_state.talked = 0;
        vendor_open(1);
        const int a = screen_id, m = story_state.talked;
        // Chapter indexes start at 0, so 2 is the third chapter, the first in which the store
        // should open.
        story_state.chapter = 2;
        vendor_open(1);
        const int b = screen_id;
        play_screen_enter();
        // Screen 7 is the store. While shut, the visit must still set bit 1 (value 2) for vendor
        // 1, so a step that asks to meet the vendor can be met without the store opening.
        const int shut = (m & 2) && a != 7, open = b == 7;
        const std::string title = s.chapter_count > 1 ? s.title[1] : std::string();
        selftest_say("selftest37: " + survey_heading(n) + " -> rule chapter '" + title + "', store steps before chapter 3 " +
                     selftest_str(steps) + ", shut but met " + selftest_str(shut) + ", open at chapter 3 " + selftest_str(open));
        if (title != "Live Off the Valley" || steps != 0 || !shut || !open) pass = 0;
    }

    // A Fire Ban.
    {
        const int n = found[3];
        selftest_survey_begin(n);
        const StoryState& s = story_state;
        int fire = 0;
        for (int c = 0; c < s.chapter_count; ++c)
            for (int i = 0; i < story_chapter_steps(c); ++i) {
                const int k = s.kind[c * 6 + i], sub = s.sub[c * 6 + i];
                // Two step forms count as asking for a fire: kind 1 with sub 0, and kind 10.
                if ((k == 1 && sub == 0) || k == 10) ++fire;
            }
        const int allowed = fires_allowed() ? 1 : 0;
        selftest_say("selftest37: " + survey_heading(n) + " -> fire allowed " + selftest_str(allowed) +
                     ", chapters asking for a fire " + selftest_str(fire));
        if (allowed || fire) pass = 0;
    }

    // Tracks Only.
    {
        const int n = found[4];
        selftest_survey_begin(n);
        std::string text;
        int marks = 0;
        if (Thing* sign = sign_one()) {
            // The elk is put 25 m from a sign, where an open description would name that sign; the
            // text check below relies on this.
            const float x = sign->x, z = sign->z - 25.0f;
            if (Animal* elk = animal_spawn(1, x, z, 1)) {
                legend_state.elk = elk;
                legend_spots.elk_x = x;
                legend_spots.elk_z = z;
            }
        } else {
            selftest_say("selftest37: no active trail sign 1 on this map");
            pass = 0;
        }
        text = survey_legend_place_text(1);
        gear_tiers[0] = 4;
        compass_points_clear();
        // The mark is added here under the same condition the rule governs, so the count shows
        // whether survey_tracks_only() holds in this survey.
        if (!survey_tracks_only() && legend_state.elk && legend_state.elk->alive)
            compass_point_add(legend_state.elk->x, legend_state.elk->z, ui_icon_index("legend"), 12, 4, 2,
                              legend_name(1));
        marks = compass_points.count;
        // The whereabouts count as given away when the text is longer than four characters and
        // contains " sign".
        const bool named = text.size() > 4 && text.find(" sign") != std::string::npos;
        const int hidden = !named && marks == 0;
        selftest_say("selftest37: " + survey_heading(n) + " -> the Ghost Elk by a sign reads \"" + text +
                     "\", compass marks " + selftest_str(marks) + "; hidden " + selftest_str(hidden));
        if (!hidden) pass = 0;
    }

    // Judged on Behaviour.
    Animal* animal = first_ordinary();
    const int nid = animal ? animal->nid : 0;
    {
        const int n = found[5];
        if (animal) {
            animal->state = 11;
            camera_state.position = Vec3{animal->x + 12.0f, animal->y + 1.5f, animal->z};
            // The ordinary trip gives the baseline score before the survey begins. Both starts can
            // replace the animals, so the pointer is looked up again by id after each one.
            selftest_fresh_trip("tavrin");
            float s0 = 0, b0 = 0, s1 = 0, b1 = 0;
            animal = animal_again(nid);
            if (animal) photo_of(animal, &s0, &b0);
            selftest_survey_begin(n);
            animal = animal_again(nid);
            if (animal) photo_of(animal, &s1, &b1);
            const int sp = animal ? animal->sp : 0;
            selftest_say("selftest37: " + survey_heading(n) + " -> a drinking " + species_table.long_name[sp] +
                         ": moment " + selftest_num(b0) + " -> " + selftest_num(b1) + ", size " + selftest_num(s0) +
                         " -> " + selftest_num(s1));
            // Exact comparison works because doubling and halving a float only change its
            // exponent: a moment of 0.3 must become 0.6, and a size of 0.8 must become 0.4.
            if (!animal || b1 != b0 * 2.0f || s1 != s0 * 0.5f) pass = 0;
        } else {
            pass = 0;
        }
    }

    // The Night Shift.
    {
        const int n = found[6];
        int noon = 0, late = 0, ledger = 0;
        if (animal) {
            selftest_survey_begin(n);
            animal = animal_again(nid);
            // The hour is set after the survey has begun and the animal is found again, and only
            // the hour differs between the noon and the 22:00 question.
            clock_hour = 12.0f;
            noon = animal && survey_day_hidden(animal);
            clock_hour = 22.0f;
            late = animal && !survey_day_hidden(animal);
            // Back on the Ledger the same noon must hide nothing, which shows that the rule and
            // not the hour does it.
            selftest_fresh_trip("tavrin");
            animal = animal_again(nid);
            clock_hour = 12.0f;
            ledger = animal && !survey_day_hidden(animal);
        }
        selftest_say("selftest37: " + survey_heading(n) + " -> lying up at noon " + selftest_str(noon) + ", about at 22:00 " +
                     selftest_str(late) + ", on the Ledger at noon " + selftest_str(ledger));
        if (!noon || !late || !ledger) pass = 0;
    }

    // A Census by Ear.
    {
        const int n = found[7];
        selftest_survey_begin(n);
        // A factor below 1 shortens the wait between calls.
        const int oftener = survey_call_wait_factor() < 1.0f;
        // Species 1 and 6 are heard, bits worth 2 + 64 = 66. The photo mask below adds species 0,
        // so the union is at least 67, three species, with at least two of them by ear.
        story_state.pl_heard |= (1 << 1) | (1 << 6);
        wildlife_masks.shot = 1;
        const SurveyOptional& o = survey_optional;
        const int first_kind = o.optional_count > 0 && o.steps[0] > 0 ? o.kind[0] : -1;
        const int takes = bits(story_state.pl_heard) >= 2 && bits(story_state.pl_heard | wildlife_masks.shot) >= 3 &&
                          first_kind == 23;
        trip_save();
        // Wiped between the save and the load, so the two bits tested afterwards can only have
        // come from the file.
        story_state.pl_heard = 0;
        const bool loaded = trip_load();
        const int kept = loaded && (story_state.pl_heard & 2) && (story_state.pl_heard & 64);
        selftest_say("selftest37: " + survey_heading(n) + " -> calls oftener " + selftest_str(oftener) +
                     ", heard counts and the census takes both " + selftest_str(takes) + ", a save keeps it " + selftest_str(kept));
        if (!oftener || !takes || !kept) pass = 0;
    }

    selftest_ledger_clean_up();
    return pass;
}
