// Test 36: the place flags (a sign visited, reached at first light, the farthest night from camp) and
// a save of them; the compass marks of a survey's chapters, its report and the Ledger; and what
// finishing survey 4 leaves behind: the summary, the trophy's history and the next brief citing it.
#include <cmath>
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/compass.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/sleep.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/world_step.h"
#include "render3d/models/world_setup.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

namespace {

const Thing* trail_sign(int id) {
    for (const Thing* t : thing_list)
        if (t && t->kind == 6 && t->id == id && t->active) return t;
    return nullptr;
}

// Stands 3 m south of the sign at the hour and lets the story note the visit.
void visit(const Thing* sign, float hour) {
    clock_hour = hour;
    hiker_place(sign->x, sign->z + 3.0f, hiker_state.yaw);
    chapter_progress(0.0f);
}

// The marks chapter c puts up; the number of compass points up.
int marks_of(int c) {
    story_state.chapter = c;
    story_state.ch_done = 0;
    compass_points.count = 0;
    story_guide_targets();
    return compass_points.count;
}

// The "survey:4" trophy records survey 4, day 12 and 3 species.
int history_kept() {
    const int i = home_trophy_index("survey:4");
    if (i < 0 || i >= (int)home_state.trophies.size()) return 0;
    const HomeTrophy& t = home_state.trophies[(size_t)i];
    return t.n == 4 && t.day == 12 && t.species == 3;
}

}  // namespace

int selftest36() {
    selftest_clean_home();
    map_switch("tavrin");
    selftest_main_story();
    trip_start();
    home_state.ledger_signed = 1;

    // Places and times.
    const int fresh = story_state.pl_signs == 0 && story_state.pl_dawn == 0 && farthest_night == 0;
    const Thing* overlook = trail_sign(1);
    const Thing* summit = trail_sign(3);
    if (!overlook) selftest_say("selftest36: no sign 1");
    if (!summit) selftest_say("selftest36: no sign 3");
    int dawn = 0, noon = 0, night = 0, kept = 0, d = 0;
    if (overlook && summit) {
        visit(overlook, 6.0f);
        dawn = (story_state.pl_signs >> 1 & 1) && (story_state.pl_dawn >> 1 & 1);
        visit(summit, 13.0f);
        noon = (story_state.pl_signs >> 3 & 1) && !(story_state.pl_dawn >> 3 & 1);
        const float dx = hiker_state.x - camp_spawn.x, dz = hiker_state.z - camp_spawn.z;
        d = (int)std::sqrt(dx * dx + dz * dz);
        clock_hour = 21.0f;
        sleep_now();
        night = farthest_night >= d - 2 && farthest_night < d + 50;
        trip_save();
        story_state.pl_signs = 0;
        story_state.pl_dawn = 0;
        farthest_night = 0;
        const int loaded = trip_load();
        kept = loaded && (story_state.pl_signs & 10) == 10 && (story_state.pl_dawn & 2) && farthest_night >= d - 2;
    }
    selftest_say("selftest36: place and time -> fresh " + selftest_str(fresh) + "; the Overlook at 06:00 counts as first light " +
                 selftest_str(dawn) + "; the Summit at 13:00 is reached but not at dawn " + selftest_str(noon) + "; a night " + selftest_str(d) +
                 " m from the first camp " + selftest_str(night) + "; a save keeps all three " + selftest_str(kept));

    // Compass marks with the compass at its top tier.
    survey_state.arc = 1;
    survey_state.survey_n = 7;
    run_start();
    trip_start();
    gear_tiers[0] = 4;
    int marking = 0;
    for (int c = 0; c < story_state.chapter_count; ++c)
        if (marks_of(c) > 0) ++marking;
    const int report = story_state.chapter_count > 0 && marks_of(story_state.chapter_count - 1) > 0;
    map_switch("tavrin");
    selftest_main_story();
    trip_start();
    gear_tiers[0] = 4;
    const int ledger = marks_of(1) > 0;
    selftest_say("selftest36: compass -> " + selftest_str(marking) +
                 " of the survey's chapters mark their next step, the report marks the trailhead " + selftest_str(report) +
                 ", the Ledger still marks " + selftest_str(ledger));

    // Finishing survey 4 on day 12 with three species on film.
    survey_state.arc = 1;
    survey_state.survey_n = 4;
    run_start();
    trip_start();
    wildlife_masks.shot = 7;
    clock_day = 12;
    story_state.chapter = story_state.chapter_count;
    survey_complete();
    const int summary = screen_id == 14;
    const int written = history_kept();
    home_load();
    const int reloaded = history_kept();
    const std::string brief = survey_briefing(5);
    const int cites = selftest_text_contains(brief.c_str(), "12 days") ||
                      selftest_text_contains(brief.c_str(), "on your wall") ||
                      selftest_text_contains(brief.c_str(), "pinned");
    selftest_enter_play();
    selftest_say("selftest36: finishing survey 4 -> summary open " + selftest_str(summary) + "; history written " + selftest_str(written) +
                 ", after a reload " + selftest_str(reloaded) + "; the next brief cites it " + selftest_str(cites));

    selftest_ledger_clean_up();
    return fresh && dawn && noon && night && kept && marking > 2 && report && ledger && summary && written &&
           reloaded && cites;
}
