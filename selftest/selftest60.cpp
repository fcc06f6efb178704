// Test 60: the radio front of the rain step under the ring tarp, a survey's wanted valley event on
// its first possible morning, the clear nights of the stars job and the deep-winter road.
#include <string>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/camp_objects.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/quests/contracts.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/calendar.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

namespace {

// Rain counts only when the state is 2, 3 or 4 and the intensity is above 0.3, so a front that has
// set its state but is still weak is not seen yet: state 3 at 0.2 gives 0, at 0.5 it gives 1.
int wet_now() {
    const int s = weather_state.state;
    return (s == 2 || s == 3 || s == 4) && weather_state.intensity > 0.3f ? 1 : 0;
}

}  // namespace

// Runs four checks on one trip by setting the globals by hand and letting the hours pass. Each
// check leaves its verdict in locals and the last statement joins them, so a failed check does not
// stop the ones after it. The story chapter and its done bits are saved before the first change
// and written back only at the end, after the last run_start.
int selftest60() {
    party_mode = 0;
    selftest_main_story();
    const int saved_chapter = story_state.chapter, saved_done = story_state.ch_done;
    screen_id = 1;
    selftest_spawn_place();

    // The Weather Eye step.
    story_state.chapter = 4;
    // Bit 2 is the step watched in the loop below, so it has to be clear before the hours start.
    story_state.ch_done = 0;
    weather_reset();
    weather_state.left = 20.0f;
    camp_reset();
    clock_hour = 9.0f;
    fire_state.lit = 1;
    fire_state.fuel = 120.0f;
    selftest_pass_hours(2.0f);
    // Two hours without the tarp must leave the weather at state 0 with nothing forced. This is
    // read before the tarp goes up.
    const int no_front = weather_state.state == 0 && weather_state.forced == 0 ? 1 : 0;
    if (camp_ring.has_camp && camp_ring.thing) ring_tarp_raise();
    clock_hour = 9.0f;
    rain_fire_hours = 0.0f;
    int rain_hour = -1, step_hour = -1;
    // Weather and step are read once at the end of each hour and the first hit is kept: rain first
    // seen after the second pass gives rain_hour 2. A value still at -1 after eight hours fails
    // the ranges tested below.
    for (int m = 1; m <= 8; ++m) {
        selftest_pass_hours(1.0f);
        if (rain_hour < 0 && wet_now()) rain_hour = m;
        if (step_hour < 0 && (story_state.ch_done & 2)) step_hour = m;
    }
    selftest_say("selftest60: Weather Eye - no front without a tarp " + selftest_str(no_front) + "; with it the rain came in " +
                 selftest_str(rain_hour) + " h and the step was met in " + selftest_str(step_hour) + " h (rain hours " +
                 selftest_num((double)(rain_fire_hours * 10.0f)) + "/10)");
    // Clears bit 2 again, so the step is open once more for the hour from 21 to 22, when no front
    // may come.
    story_state.ch_done = 1;
    weather_reset();
    weather_state.left = 20.0f;
    clock_hour = 21.0f;
    selftest_pass_hours(1.0f);
    int weather_ok = 0;
    if (weather_state.forced || wet_now()) {
        selftest_say("selftest60: a front was forced at night");
    } else {
        // Rain must be seen by the second hour and the step met by the fifth: 2 and 4 pass, 3 and
        // 5 fail. A front at night leaves the result at 0 whatever the day gave.
        weather_ok = no_front == 1 && rain_hour >= 1 && rain_hour <= 2 && step_hour >= 1 && step_hour <= 5;
    }

    // A survey waits for its event.
    int found_n = -1, found_chapter = -1, wanted = -1;
    // The step tables are read after run_start has run for each survey number. The inner break
    // leaves just the step loop; found_n in the other two conditions ends them, so the first match
    // is kept.
    for (int n = 1; n <= 59 && found_n < 0; ++n) {
        survey_state.arc = 1;
        survey_state.survey_n = n;
        run_start();
        for (int c = 0; c < story_state.chapter_count && found_n < 0; ++c)
            for (int i = 0; i < story_state.steps[c]; ++i)
                if (story_state.kind[c * STORY_STEPS + i] == 15) {
                    wanted = story_state.sub[c * STORY_STEPS + i];
                    found_n = n;
                    found_chapter = c;
                    break;
                }
    }
    int start_day = -1, start_good = 0;
    if (found_n >= 0) {
        run_set(1, found_n);
        story_state.chapter = found_chapter;
        story_state.ch_done = 0;
        const int d0 = clock_day;
        valley_event.cur = -1;
        valley_event.next = 99;
        // Tries up to 130 days from d0. After a miss cur and next are set back, so each roll
        // starts from the same values and another event cannot linger in cur.
        for (int k = 0; k <= 129; ++k) {
            clock_day = d0 + k;
            valley_event_roll();
            if (valley_event.cur == wanted) {
                start_day = clock_day;
                start_good = valley_event_fits_season(wanted) ? 1 : 0;
                break;
            }
            valley_event.cur = -1;
            valley_event.next = 99;
        }
        clock_day = d0;
    }
    valley_event.cur = -1;
    survey_state.arc = 0;
    survey_state.survey_n = 0;
    survey_state.sv_ret = -1;
    survey_state.sv_ret_m = 0;
    run_start();
    selftest_say("selftest60: survey " + selftest_str(found_n) + " chapter " + selftest_str(found_chapter + 1) + " waits for " +
                 std::string(wanted >= 0 ? valley_event_name(wanted) : "") +
                 " - it started on the first possible morning " + selftest_str(start_good) + " (day " + selftest_str(start_day) + ")");

    // The stars job.
    const int saved_job = side_job_state.state[3];
    side_job_state.state[3] = 1;
    weather_reset();
    weather_state.state = 3;
    weather_state.next = 3;
    weather_state.left = 6.0f;
    weather_state.intensity = 1.0f;
    clock_hour = 21.0f;
    // One hour from 21 gives the reading at ten, three more the reading at one in the morning,
    // past midnight.
    selftest_pass_hours(1.0f);
    const int s22 = weather_state.state;
    selftest_pass_hours(3.0f);
    const int s01 = weather_state.state;
    side_job_state.state[3] = saved_job;
    selftest_say("selftest60: the stars job - clear by ten " + selftest_str(s22 == 0) + ", still clear at one " + selftest_str(s01 == 0));

    // Deep winter.
    const int saved_day = clock_day;
    int winter_day = -1;
    // The month is asked after clock_day is set. If none of the 199 days falls in month 9 or 10,
    // winter_day stays -1 and the test fails.
    for (int d = 1; d <= 199 && winter_day < 0; ++d) {
        clock_day = d;
        if (cal_month() == 9 || cal_month() == 10) winter_day = d;
    }
    if (winter_day > 0) clock_day = winter_day;
    vendor_open(0);
    const int a = vendor_current;
    // Back to -1 before the second vendor is tried, or the 0 from the first would hide a refusal,
    // which is read as -1.
    vendor_current = -1;
    vendor_open(1);
    const int m = vendor_current;
    vendor_current = -1;
    screen_id = 1;
    int bad_daily = 0, bad_contract = 0;
    for (int d = 1; d <= 239; ++d) {
        clock_day = d;
        daily_tasks_roll();
        const int month = cal_month();
        for (int i = 0; i < 3; ++i) {
            const int k = daily_task_flags.kind[i], sp = daily_task_flags.sub[i];
            if (k == 2 && (month == 9 || month == 10)) ++bad_daily;
            // The range tests stand before the census lookup, so a species of -1 or SPECIES_COUNT
            // is counted as bad without indexing the table.
            if (k == 1 && (sp == 8 || sp < 0 || sp >= SPECIES_COUNT || species_table.census[sp] < 1)) ++bad_daily;
        }
    }
    for (int d = 1; d <= 239; ++d) {
        clock_day = d;
        for (int i = 0; i < CONTRACT_SLOTS; ++i) {
            contract_generate(i);
            const ContractSlot& c = contract_slots[i];
            if (c.kind == 1 && c.target == 8) ++bad_contract;
            if (c.kind == 2 || c.kind == 4) ++bad_contract;
        }
    }
    // The day goes back first, so that the roll is made for the saved day and not for day 239.
    clock_day = saved_day;
    daily_tasks_roll();
    for (int i = 0; i < CONTRACT_SLOTS; ++i) {
        contract_slots[i].kind = -1;
        contract_slots[i].state = 0;
        contract_slots[i].progress = 0;
    }
    ct_total = 0;
    selftest_say("selftest60: deep winter (day " + selftest_str(winter_day) + ") - Ada open " + selftest_str(a == 0) + ", the store shut " +
                 selftest_str(m == -1) + "; impossible dailies " + selftest_str(bad_daily) + ", impossible contracts " + selftest_str(bad_contract));

    // Clean-up.
    if (tarp_thing) {
        tarp_thing->active = 0;
        thing_hide(tarp_thing);
    }
    tarp_pitched = 0;
    camp_reset();
    weather_reset();
    fire_state.lit = 0;
    fire_state.fuel = 0.0f;
    story_state.chapter = saved_chapter;
    story_state.ch_done = saved_done;

    return weather_ok && found_n >= 0 && start_good && s22 == 0 && s01 == 0 && winter_day > 0 && bad_contract == 0 &&
                   bad_daily == 0 && a == 0 && m == -1
               ? 1
               : 0;
}
