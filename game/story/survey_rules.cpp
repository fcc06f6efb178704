// Survey rules in play: the small queries through which the valley asks what the running survey's
// year condition, event and extra rule change, the token finds, and the blocked route with its guard
// and its ring of fallen logs.
#include <cmath>
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/needs.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "render3d/models/actor.h"
#include "party/players.h"

// Tells the rest of the game how the running survey alters play, and keeps the hiker off a blocked
// route. The factors and rule tests read survey_state on each call, so their effects end with the
// survey without any undoing. For the route, survey_blocked_sign picks a trail sign and
// survey_block_radius a circle round it; survey_route_guard and survey_block_debris both work from
// that circle. Between steps the guard keeps its state in survey_guard, and survey_debris_laid
// holds the key of the last ring dealt with.
int survey_debris_laid = -1;
// The last position outside the blocked circle, whether one has been recorded yet, and the time
// left before the warning may show again.
SurveyGuard survey_guard = {0.0f, 0.0f, false, 0.0f};

// Initialises before handing out the tables, so callers need not care about start-up order.
static const SurveyTables& tables() {
    survey_tables_init();
    return survey_tables;
}

static bool item_ok(int i) { return i >= 0 && i < SURVEY_AXIS_ITEMS; }

// The event's last chapter is included.
bool survey_event_running() { return story_state.chapter <= survey_state.event_until; }

// The condition's multiplier, times the event's while the event is in force.
static float rate(const float* cond, const float* ev) {
    if (!survey_active()) return 1.0f;
    const SurveyState& s = survey_state;
    float f = item_ok(s.condition) ? cond[s.condition] : 1.0f;
    // A null ev means that no event touches this rate, as with hunger. With a condition of 1.5 and
    // an event of 0.8 the result is 1.2, and 1.5 again once the event is over.
    if (ev && item_ok(s.event) && survey_event_running()) f *= ev[s.event];
    return f;
}

float survey_hunger_factor() { return rate(tables().condition_m_hunger, nullptr); }
float survey_cold_factor() { return rate(tables().condition_m_cold, tables().event_m_cold); }
float survey_regrow_factor() { return rate(tables().condition_m_regrow, tables().event_m_regrow); }
float survey_price_factor() { return rate(tables().condition_m_price, tables().event_m_price); }
float survey_bite_factor() { return rate(tables().condition_m_bite, tables().event_m_bite); }
float survey_wariness_factor() { return rate(tables().condition_m_wary, tables().event_m_wary); }

static bool rule_is(int r) { return survey_active() && survey_state.rule == r; }

float survey_water_illness_chance() {
    // Tested ahead of the rule, so the gear or the difficulty gives 0 even under rule 0. Otherwise
    // the usual chance is 8192 / 65536 = 0.125.
    if (gear_tiers[12] > 0 || party_difficulty() == 3) return 0.0f;
    return rule_is(0) ? 1.0f : 8192.0f / 65536.0f;
}

float survey_carry_factor() { return rule_is(1) ? 0.5f : 1.0f; }

// Chapters count from 0, so the first two are shut and index 2 is the "chapter 3" of the closing
// text.
bool survey_vendor_closed(int vendor) { return rule_is(2) && (vendor == 1 || vendor == 2) && story_state.chapter < 2; }

std::string survey_vendor_closed_text(int vendor) {
    const std::string name = vendor >= 0 && vendor < (int)vendor_names.size() ? vendor_names[(size_t)vendor] : "";
    return name + " is not open until the road crew has been through - chapter 3 of this survey.";
}

bool survey_fire_banned() { return rule_is(3); }
bool survey_tracks_only() { return rule_is(4); }
bool survey_judged_on_behaviour() { return rule_is(5); }
float survey_call_wait_factor() { return rule_is(7) ? 0.4f : 1.0f; }

bool survey_day_hidden(const Animal* a) {
    if (!a || !rule_is(6) || a->legend) return false;
    if (a->sp == 9) return false;
    if (a->sp >= 0 && a->sp < SPECIES_COUNT && species_table.bird[a->sp]) return false;
    return clock_hour > 9.0f && clock_hour < 17.0f;
}

bool survey_gear_line_hidden(int line) {
    if (line != 12 && line != 13) return false;
    return !(survey_active() && survey_state.gear_line == line);
}

int survey_firewood_yield(int n) {
    // Halves rounding down but never below 1: 5 gives 2, and 1 stays 1.
    if (survey_active() && survey_state.event == 9 && survey_event_running()) return n / 2 > 1 ? n / 2 : 1;
    return n;
}

int survey_valley_event() {
    if (!survey_active()) return -1;
    const int x = survey_state.extra;
    return item_ok(x) ? tables().extra_chapter_event[x] : -1;
}

int survey_blocked_sign() {
    if (!survey_active()) return -1;
    return survey_state.event == 7 ? 2 : survey_state.event == 8 ? 3 : -1;
}

bool survey_token_chance(int action, int sub) {
    if (!survey_active() || survey_state.token_item < 0) return false;
    const int item = survey_state.token_item;
    float p = 0.0f;
    if (action == 0 && item == 60) p = 0.25f;
    else if (action == 1 && item == 61 && (sub == 0 || sub == 1)) p = 0.3f;
    else if (action == 2 && item == 62) p = 0.2f;
    if (p <= 0.0f) return false;
    // The random number is drawn only when action and token item match, but before the room in the
    // pack is checked, so a full pack still uses up a draw.
    if (!(rng_float() < p)) return false;
    if (carry_capacity(item) - pack_counts[item] < 1) return false;
    pack_counts[item] += 1;
    toast(("And " + std::string(item_name(item)) + " - " + survey_token_where(item) + ".").c_str());
    return true;
}

float survey_ground_distance(float x1, float z1, float x2, float z2) {
    const float dx = x1 - x2, dz = z1 - z2;
    return std::sqrt(dx * dx + dz * dz);
}

// The first active trail sign with that number.
static const Thing* sign_thing(int n) {
    for (const Thing* t : thing_list)
        if (t && t->kind == 6 && t->id == n && t->active) return t;
    return nullptr;
}

// Starts from a fixed size and shrinks to 0.6 of the distance to the nearest other sign, the camp
// or the town, which keeps all of those outside the circle. For sign 3 with its nearest neighbour
// 200 away, the radius is min(140, 120) = 120.
float survey_block_radius(int n, const Thing& s) {
    float r = n == 3 ? 140.0f : 90.0f;
    for (int i = 0; i < 4; ++i) {
        if (i == n) continue;
        if (const Thing* o = sign_thing(i)) r = std::fmin(r, 0.6f * survey_ground_distance(s.x, s.z, o->x, o->z));
    }
    r = std::fmin(r, 0.6f * survey_ground_distance(s.x, s.z, camp_spawn.x, camp_spawn.z));
    r = std::fmin(r, 0.6f * survey_ground_distance(s.x, s.z, town_point.x, town_point.z));
    return r;
}

// The running event shuts its route one chapter before its last.
static bool route_shut_now() {
    // Strictly less, unlike survey_event_running: with event_until 4 the route opens on reaching
    // chapter 4, while the event's factors last through it.
    return survey_blocked_sign() >= 0 && story_state.chapter < survey_state.event_until;
}

bool survey_route_blocked(float x, float z) {
    if (!route_shut_now()) return false;
    const int b = survey_blocked_sign();
    const Thing* s = sign_thing(b);
    // Without an active sign there is no centre, and nothing is blocked.
    return s && survey_ground_distance(x, z, s->x, s->z) < survey_block_radius(b, *s);
}

void survey_route_guard(float dt) {
    SurveyGuard& g = survey_guard;
    g.cooldown = g.cooldown - dt > 0.0f ? g.cooldown - dt : 0.0f;
    HikerState& h = hiker_state;
    if (!survey_route_blocked(h.x, h.z)) {
        g.x = h.x;
        g.z = h.z;
        g.has_free = true;
        return;
    }
    // A hiker who starts inside the circle has no free spot to return to and is left alone until
    // he walks out.
    if (!g.has_free) return;
    if (ride_mode != 0 || vehicle_current) vehicle_get_off();
    if (h.swimming || h.diving) {
        h.x = g.x;
        h.z = g.z;
        h.speed = 0.0f;
        h.vx = h.vz = 0.0f;
    } else {
        hiker_place(g.x, g.z, h.yaw);
    }
    // The hiker is put back on each step inside the circle; only the toast waits for the cooldown.
    if (g.cooldown > 0.0f) return;
    toast(survey_state.event == 7
              ? "Fallen timber, head high, all the way along. Not until the crew has cut a way through."
              : "The route is under loose rock. Not until the crew says it is safe.");
    g.cooldown = 4.0f;
}

void survey_block_debris() {
    const int b = survey_blocked_sign();
    if (b >= 0) {
        // The event is 7 or 8 here, so 16 times the survey number keeps keys apart: event 7 of
        // survey 3 gives 55.
        const int key = survey_state.event + 16 * survey_state.survey_n;
        if (key != survey_debris_laid) {
            survey_debris_laid = key;
            const Thing* s = sign_thing(b);
            bool laid = false;
            for (const Thing* t : thing_list)
                if (t && t->kind == 32 && t->id == key) laid = true;
            if (s && !laid) {
                const float r = survey_block_radius(b, *s);
                const float sx = s->x, sz = s->z;
                for (int k = 0; k < 12; ++k) {
                    // Twelve logs stand 30 degrees apart, starting on the +z side; k = 3 lands at
                    // sx + r, sz. Wet spots leave a gap, which the guard does not mind because it
                    // goes by distance.
                    const float a = (float)k * 6.2831853f / 12.0f;
                    const float x = sx + std::sin(a) * r, z = sz + std::cos(a) * r;
                    if (!dry_ground(x, z)) continue;
                    if (Thing* t = thing_new(32, "log", x, z, a + 1.2f, 0.03f, 1.5f, key)) {
                        t->active = 0;
                        if (t->actor) t->actor->visible = 0;
                    }
                }
            }
        }
    }
    // Done on each call, not just when laying: new logs start hidden and get their state here, and
    // rings with an older key stay hidden.
    const bool show = route_shut_now();
    for (Thing* t : thing_list) {
        if (!t || t->kind != 32) continue;
        const int on = show && t->id == survey_debris_laid ? 1 : 0;
        t->active = on;
        if (t->actor) t->actor->visible = on;
    }
}
