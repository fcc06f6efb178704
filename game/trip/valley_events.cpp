/*
 * Keeps a single event in valley_event and moves it on once per roll: a running event counts down,
 * otherwise a story request, a survey's plan or a chance draw may start the next one. The rest of
 * the game sees the event through valley_event_is and the factor functions; the weather chain, for
 * one, leans to rain or snow while event 4 runs. Draws come from the shared random state, so
 * adding or removing one shifts the draws that follow.
 */
#include "game/trip/valley_events.h"

#include "game/hud/hud.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/calendar.h"
#include "game/trip/toast.h"
#include "runtime/json.h"
#include "runtime/rnd.h"
#include "ui/theme.h"

ValleyEvent valley_event = {-1, 0, 3, 0};

// Negative numbers give an empty string too, so -1 for no event can be passed in.
const char* valley_event_name(int k) {
    static const char* names[5] = {"the rut", "the spawning run", "a bear on the campground", "a fire ban",
                                   "a week of rain"};
    return k >= 0 && k <= 4 ? names[k] : "";
}

const char* valley_event_announcement(int k) {
    static const char* texts[5] = {
        "The bulls have started. You can hear them from the station - three days of it, maybe four.",
        "The trout are stacked at the inlet. They will take anything for about a week.",
        "There is a bear working the shore at night. Nothing edible out of the box, please.",
        "Fire ban from today. It is too dry up here and I am not arguing about it.",
        "Rain set in for the week. The creek will come up and the mushrooms will follow it.",
    };
    return k >= 0 && k <= 4 ? texts[k] : "";
}

// The candidate table in valley_event_roll lists these same pairs by season, so the two must
// change together. Season 4 allows no event.
bool valley_event_in_season(int k) {
    const int s = cal_season();
    switch (k) {
    case 0: return s == 2;
    case 1: return s == 1 || s == 2;
    case 2: return s != 4;
    case 3: return s == 1;
    case 4: return s <= 2;
    default: return false;
    }
}

int valley_event_fits_season(int kind) { return valley_event_in_season(kind) ? 1 : 0; }

bool valley_event_is(int k) { return valley_event.cur == k; }
bool bear_about() { return valley_event_is(2); }
bool fires_allowed() { return valley_event.cur != 3 && !survey_fire_banned(); }
void valley_events_reset() { valley_event = {-1, 0, 3, 0}; }

// Event 0 runs 3 or 4 days, event 2 runs 3 to 5, event 3 exactly 3, and the others 6 to 8.
int valley_event_days(int k) {
    switch (k) {
    case 0: return 3 + (rnd_next() & 1);
    case 2: return 3 + rnd_next() % 3;
    case 3: return 3;
    default: return 6 + rnd_next() % 3;
    }
}

// Event k starts with its days and its seen bit, announced with the chime.
static void valley_event_start(int k) {
    valley_event.cur = k;
    valley_event.left = valley_event_days(k);
    valley_event.seen |= 1 << k;
    toast(valley_event_announcement(k));
    sound_chime();
}

void valley_event_roll() {
    ValleyEvent& v = valley_event;
    // 1.
    if (v.cur >= 0) {
        // The starting day counts: an event begun with 3 days survives two rolls and ends on the
        // third.
        v.left -= 1;
        if (v.left > 0) return;
        toast((std::string(valley_event_name(v.cur)) + " is over.").c_str());
        v.cur = -1;
        // Waits 4 to 10 rolls. Returning here also keeps a new event from starting on the morning
        // the old one ends.
        v.next = 4 + rnd_next() % 7;
        return;
    }
    // 2.1. The story may ask for an event, whatever the wait.
    story_want_count(15);
    // Read right after the call above, whose result is dropped: the request is taken from
    // story_want_sub.
    const int wanted = story_want_sub;
    if (wanted >= 0 && wanted <= 4 && valley_event_fits_season(wanted)) {
        valley_event_start(wanted);
        return;
    }
    // 2.2..2.3.
    v.next -= 1;
    if (v.next > 0) return;
    const int season = cal_season();
    // The tables below have rows for seasons 0 to 3, so season 4 must leave before they are
    // indexed.
    if (season == 4) {
        v.next = 3;
        return;
    }
    // 2.4.
    static const int cands[4][4] = {{2, 4}, {1, 2, 3, 4}, {0, 1, 2, 4}, {2}};
    // The filled length of each row. Short rows are padded with 0, which is also the rut's number,
    // so drawing past the length would start the rut out of season.
    static const int counts[4] = {2, 4, 4, 1};
    const int* cand = cands[season];
    const int n = counts[season];
    // 2.5.
    const int plan = survey_valley_event();
    if (plan >= 0 && valley_event_fits_season(plan)) {
        // Losing this toss falls through to the ordinary draw, where the planned event can still
        // come up. With four candidates its chance is 1/2 + 1/2 x 1/3 x 1/4 = 13/24.
        if ((rnd_next() & 1) == 0) {
            valley_event_start(plan);
            return;
        }
    }
    // 2.6. Two times in three nothing starts.
    if (rnd_next() % 3 != 0) {
        v.next = 2 + (rnd_next() & 3);
        return;
    }
    // A single candidate spends no draw on the choice.
    valley_event_start(n == 1 ? cand[0] : cand[rnd_next() % n]);
}

std::string valley_event_text() {
    if (valley_event.cur < 0 || valley_event.cur > 4) return "";
    return std::string(valley_event_name(valley_event.cur)) + " - " + std::to_string(valley_event.left) +
           " days left";
}

int valley_event_icon(int k) {
    static const char* keys[4] = {"legend", "fish", "paw", "fire"};
    return ui_icon_index(k >= 0 && k <= 3 ? keys[k] : "rain");
}

float rut_wariness_term() {
    float t = valley_event_is(0) && rut_hour() ? 0.5f : 1.0f;
    t *= survey_wariness_factor();
    return t;
}

// Multiplies the wait in fish_bite_wait_mult, so 0.5 means bites come in half the time.
float spawning_bite_term() {
    float t = valley_event_is(1) ? 0.5f : 1.0f;
    t *= survey_bite_factor();
    return t;
}

void valley_event_save(Val& obj) {
    json_object_set(obj, "ev_cur", json_int(valley_event.cur));
    json_object_set(obj, "ev_left", json_int(valley_event.left));
    json_object_set(obj, "ev_next", json_int(valley_event.next));
    json_object_set(obj, "ev_seen", json_int(valley_event.seen));
}

void valley_event_load(const Val& obj) {
    int cur = json_get_int(obj, "ev_cur", -1);
    // An event number outside the five reads as none.
    valley_event.cur = cur >= 0 && cur <= 4 ? cur : -1;
    // Missing keys load the same values as a reset. An event loaded with no days left ends at the
    // next roll.
    valley_event.left = json_get_int(obj, "ev_left", 0);
    valley_event.next = json_get_int(obj, "ev_next", 3);
    valley_event.seen = json_get_int(obj, "ev_seen", 0);
}
