/*
 * Starts, restarts and resumes trips, and keeps the day's checklist. A new trip picks its map and
 * run first and then goes through trip_start, which resets the trip globals, places the hiker,
 * makes the first forecast and enters the play screen. A restart does the same resets but stops at
 * screen 8 with control off. The checklist functions switch on clock_day: day 1 reads the bits
 * held here, other days read the daily tasks.
 */
#include "game/trip/trip_start.h"

#include "runtime/devswitch.h"

#include "game/camp/camp.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/trip_state.h"
#include "platform/input.h"
#include "render3d/models/world_setup.h"
#include "ui/settings.h"
#include "ui/ui_frame.h"
#include "game/hiker/looks.h"
#include "game/life/valley.h"
#include "game/trip/game_start.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/weather.h"
#include "runtime/json.h"
#include "services/telemetry.h"

#include <string>

int first_day_checklist = 0;

void first_day_mark(int i) {
    // The range check keeps the shift inside the eight task bits. Marking a task twice changes
    // nothing.
    if (clock_day == 1 && i >= 0 && i < 8) first_day_checklist |= 1 << i;
}

int day_task_done(int n) {
    if (n < 0 || n > 7) return 0;
    const int bits = clock_day == 1 ? first_day_checklist : daily_task_flags.done;
    // The shift binds before the mask: with bits 18 (binary 10010), n = 4 gives 18 >> 4 = 1, so
    // task 4 is done.
    return bits >> n & 1;
}

int tasks_today_count() {
    if (clock_day == 1) return 8;
    return daily_task_flags.kind[0] >= 0 ? 3 : 0;
}

std::string first_day_task_text(int i) {
    if (clock_day != 1) return daily_task_text(i);
    // A negative i reads as task 0, and anything above 6 falls to the last task.
    switch (i < 0 ? 0 : i) {
    case 0: return "Gather 5 firewood (" + std::to_string(stat_wood < 5 ? stat_wood : 5) + "/5)";
    case 1: return "Light the campfire";
    case 2: return "Eat some huckleberries";
    case 3: return "Drink from the lake";
    case 4: {
        // The count is capped at the goal, so a pack holding 9 fiber still reads 4/4.
        const int n = pack_counts[63] < 4 ? pack_counts[63] : 4;
        return "Gather 4 plant fiber from dogbane (" + std::to_string(n) + "/4)";
    }
    case 5: return "Make a rope in the pack";
    case 6: return "Take a photo of the Bells from a trail sign";
    default: return "Sleep the night";
    }
}

// Four of the tasks can be read from trip state, so they are polled here; the others need a
// first_day_mark call. A bit stays set once earned, even if the fiber is used up afterwards.
void first_day_update() {
    if (clock_day == 1) {
        if (stat_wood >= 5) first_day_mark(0);
        if (fire_state.lit) first_day_mark(1);
        if (pack_counts[63] >= 4) first_day_mark(4);
        if (trip_signs > 0) first_day_mark(6);
    }
    daily_tasks();
}

void play_screen_enter() {
    // However the trade screen is left, no vendor stays open behind the play screen.
    if (screen_id == 7) vendor_current = -1;
    // Must follow the vendor check, which reads the screen being left.
    screen_id = 1;
    hiker_state.control = 1;
    // The developer's free flight keeps the camera until ` hands it back to the hiker.
    hiker_state.walk_mode = dev_switch_set("R3D_FLY") ? 0 : 1;
    input_cursor_mode_set(settings_look_always ? 2 : 0);
}

void cursor_mode_refresh() {
    input_cursor_mode_set((screen_id == 1 || screen_id == 11) && settings_look_always ? 2 : 0);
}

// The hiker leaves any vehicle and stands at the campsite.
static void hiker_to_campsite() {
    // The vehicle's rider is cleared while the pointer is still at hand; dropping the pointer
    // first would leave the vehicle marked as ridden.
    if (vehicle_current) vehicle_current->rider = -1;
    ride_mode = 0;
    vehicle_current = nullptr;
    hiker_place(campsite.x, campsite.z, campsite.yaw);
}

void trip_start() {
    trip_state_reset();
    camp_reset();
    if (survey_active()) survey_start_event(survey_state.survey_n);
    hiker_to_campsite();
    toast_clear();
    look_apply();
    // Relies on the reset above having cleared the forced flag; otherwise the forecast would just
    // copy the next state.
    weather_new_day();
    play_screen_enter();
    if (survey_active()) {
        // Element 0 may be read only when the intro has entries; without any, the toast ends after
        // the hiker's name.
        const std::string intro = story_state.intro.empty() ? std::string() : story_state.intro[0];
        toast(("Day 1 of " + survey_heading(survey_state.survey_n) + ", " + current_look.name + ". " + intro).c_str());
    } else {
        toast(("Day 1 at Tavrin Vero, " + current_look.name + ". Make camp before dark; the trailhead is behind you.")
                  .c_str());
    }
    story_banner = {story_chapter_heading(0), 6.0f};
    Val props = json_object();
    telemetry_common_props(props);
    telemetry_event("trip_new", props);
}

void trip_start_main_story() {
    // Map and run are settled before trip_start, which asks whether a survey is active and uses
    // the campsite.
    map_switch("tavrin");
    run_set(0, 0);
    trip_start();
}

// Tries the surveys in order and compares each run key with all trophies. With trophies for 1, 2
// and 4 the answer is 3.
int trip_next_survey() {
    for (int n = 1; n <= 398; ++n) {
        const std::string key = survey_run_key(n);
        bool won = false;
        for (const HomeTrophy& t : home_state.trophies) won = won || t.run == key;
        if (!won) return n;
    }
    return 399;
}

std::string trip_survey_map(int n) {
    if (n <= 2 || map_list.empty()) return "tavrin";
    // With five maps, survey 3 takes entry 1, survey 6 entry 4 and survey 7 wraps to entry 0. The
    // check above also keeps the modulo from dividing by zero.
    return map_list[(size_t)((n - 2) % (int)map_list.size())]->key;
}

void trip_start_next_arc() {
    if (!home_state.ledger_signed) {
        trip_start_main_story();
        return;
    }
    const int n = trip_next_survey();
    map_switch(trip_survey_map(n));
    run_set(1, n);
    trip_start();
}

void trip_restart() {
    trip_state_reset();
    camp_reset();
    hiker_to_campsite();
    look_apply();
    screen_id = 8;
    ui_screen_reset(8);
    hiker_state.control = 0;
    input_cursor_mode_set(0);
}

bool trip_resume() {
    // A failed load returns before the play screen is entered and before any toast or event.
    if (!trip_load()) return false;
    play_screen_enter();
    Val props = json_object();
    telemetry_common_props(props);
    telemetry_event("trip_continue", props);
    toast(("Day " + std::to_string(clock_day) + ", back at the lake.").c_str());
    // The last good save stood in for a damaged file.
    if (!trip_load_status.message.empty()) toast(trip_load_status.message.c_str());
    return true;
}
