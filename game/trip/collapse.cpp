/*
 * Moves the game between play and its end screens by writing the shared trip state directly. A
 * solo collapse records the reason, counts it, reports it and opens screen 4; rescue_wake then
 * takes the price and puts the hiker back in play at the campsite. trip_finish opens screen 5
 * instead. Each of these paths saves last, when autosave is on, so the file holds the finished
 * change.
 */
#include "game/trip/collapse.h"

#include <string>

#include "game/camp/camp.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/quests/records.h"
#include "game/story/story.h"
#include "game/trip/needs.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "platform/input.h"
#include "render3d/scene/sun.h"
#include "runtime/json.h"
#include "services/telemetry.h"
#include "ui/settings.h"
#include "party/players.h"

std::string last_collapse_text;

void collapse(const char* text) {
    const char* why = text ? text : "";
    // 1.
    if (camera_is_up()) hold_item(-1);
    // 2.
    if (party_active()) {
        // A party member goes down and the function ends here, so the collapse text, the counter,
        // the telemetry, the screen and the save below belong to solo play.
        downed_start(why);
        return;
    }
    // 3.
    last_collapse_text = why;
    trip_collapses += 1;
    Val props = json_object();
    json_object_set(props, "why", json_str(why));
    telemetry_common_props(props);
    telemetry_needs_props(props);
    telemetry_event("collapse", props);
    // 4.
    screen_id = 4;
    hiker_state.control = 0;
    input_cursor_mode_set(0);
    // 5.
    if (autosave_enabled()) trip_save();
}

void rescue_wake() {
    // 1..2. The hiker keeps the larger half.
    const int money_before = money;
    // Integer division rounds the fee down: with $7 the fee is 3 and 4 stay. With $1 the fee is 0,
    // which is why the message below asks for more than 1.
    const int fee = money / 2;
    money -= fee;
    rep_add(-5);
    // 3.
    int spoiled = 0;
    for (int k : {1, 2, 30, 31, 37}) {
        spoiled += pack_counts[k];
        pack_counts[k] = 0;
    }
    // 4.
    needs = {45.0f, 60.0f, 35.0f, 55.0f};
    collapse_countdown = {0.0f, 0};
    effects_clear();
    // 5. Solo the clock moves to 07:30, rolling the day only when that passes midnight.
    if (party_mode == 0) clock_wake_at(7.5f);
    // 6..8.
    records_nights_reset();
    sky_set_hour(clock_hour);
    // The vehicle has to lose its rider before the pointer to it is cleared, or it would stay
    // marked as ridden.
    if (vehicle_current) vehicle_current->rider = -1;
    ride_mode = 0;
    vehicle_current = nullptr;
    // 9.
    hiker_place(campsite.x, campsite.z, campsite.yaw);
    play_screen_enter();
    // 10.
    toast(("Day " + std::to_string(clock_day) + ". You wake at the tent, wrung out.").c_str());
    if (money_before > 1) toast(("The rescue cost you $" + std::to_string(fee) + " and some standing.").c_str());
    if (spoiled > 0) toast((std::to_string(spoiled) + " of what you were carrying spoiled.").c_str());
    // 11.
    if (autosave_enabled()) trip_save();
}

void trip_finish() {
    // 1..2.
    if (camera_is_up()) hold_item(-1);
    screen_id = 5;
    trip_finished = 1;
    // 3.
    if (survey_state.arc != 1) far_cabin_unlock();
    // 4..5.
    hiker_state.control = 0;
    cursor_mode_refresh();
    if (autosave_enabled()) trip_save();
}
