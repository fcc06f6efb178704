/*
 * Runs the camp's cooking places: recipes go onto slots, count down in game minutes, become ready
 * and then burn if left. station_put fills a slot, station_tick moves it from state 0 (cooking) to
 * 1 (ready) to 2 (burnt), and station_take empties it into the pack. The prompt, the timer rings
 * and the save code read the same slot arrays, indexed by station * 4 + slot. stations_init has to
 * run before a station's Thing can be stored or found. A party guest sends requests for putting
 * and taking instead of changing slots.
 */
#include "game/camp/stations.h"

#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/pitches.h"
#include "game/camp/world_things.h"
#include "game/hiker/game_input.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "render3d/models/actor.h"
#include "render3d/scene/overlay.h"
#include "ui/bindings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "party/players.h"

// in is the recipe index plus 1, with 0 for an empty slot; t is the minutes left in the current
// state; st is the state 0 to 2; fd counts the smoker's feeds, 0 to 2.
StationSlots station_slots = {};
// The station at which station_take last opened the pack, -1 before the first time.
int station_working = -1;

static const int TROUT_COOKED = 3, BURNT_FOOD = 57;
static const float STATION_SINK = 1966.0f / 65536.0f;    // 0.03
static const float STATION_REACH = 144179.0f / 65536.0f;  // 2.2
static const float TIMER_LIFT = 68813.0f / 65536.0f;      // 1.05


// Makes the four arrays once, zeroed, which means all slots are empty. Functions that touch the
// slots call it first, so they work before stations_init as well.
void station_slots_alloc() {
    StationSlots& s = station_slots;
    if (s.in) return;
    s.in = new int[STATION_SLOT_TABLE]();
    s.t = new float[STATION_SLOT_TABLE]();
    s.st = new int[STATION_SLOT_TABLE]();
    s.fd = new int[STATION_SLOT_TABLE]();
}

// Drops the pointers to the Things but leaves the slots' contents alone; stations_clear empties
// those.
void stations_init() {
    for (Thing*& t : station_slots.table) t = nullptr;
    station_slots.made = 1;
    station_slots_alloc();
}

static void slot_empty(int i) {
    station_slots.in[i] = 0;
    station_slots.t[i] = 0.0f;
    station_slots.st[i] = 0;
    station_slots.fd[i] = 0;
}

void stations_clear() {
    station_slots_alloc();
    for (int i = 0; i < STATION_SLOT_TABLE; ++i) slot_empty(i);
}

// Stations 0, 1 and 5 have no slots. No count may exceed 4, the stride of the slot arrays, or a
// station would run into the next one's slots.
int station_slot_count(int station) {
    switch (station) {
    case 2: return 2;
    case 3: return 4;
    case 4: return 3;
    default: return 0;
    }
}

Thing* station_thing(int station) {
    if (!station_slots.made || station < 0 || station >= STATION_COUNT) return nullptr;
    return station_slots.table[station];
}

// Stations 0 and 1 are refused because they never have a Thing of their own.
void station_thing_set(int station, Thing* t) {
    if (!station_slots.made || station < 2 || station >= STATION_COUNT) return;
    station_slots.table[station] = t;
}

// Kinds 19 to 22 are stations 2 to 5: the pot, the flat stone, the smoker and the work bench. 0
// means not a station, also for null.
int station_of_thing(const Thing* t) { return t && t->kind >= 19 && t->kind <= 22 ? t->kind - 17 : 0; }

bool station_stands(int station) {
    const Thing* t = station_thing(station);
    return t && t->active;
}

int station_slot_free(int station) {
    station_slots_alloc();
    for (int i = 0; i < station_slot_count(station); ++i)
        if (station_slots.in[station * 4 + i] == 0) return i;
    return -1;
}

int station_slots_used(int station) {
    station_slots_alloc();
    int n = 0;
    for (int i = 0; i < station_slot_count(station); ++i) n += station_slots.in[station * 4 + i] != 0;
    return n;
}

// Looks for ready food first and burnt food second, so what can still be saved comes off before
// what is already lost. Returns -1 when nothing is done.
int station_slot_ready(int station) {
    station_slots_alloc();
    const int n = station_slot_count(station);
    for (int i = 0; i < n; ++i)
        if (station_slots.in[station * 4 + i] != 0 && station_slots.st[station * 4 + i] == 1) return i;
    for (int i = 0; i < n; ++i)
        if (station_slots.in[station * 4 + i] != 0 && station_slots.st[station * 4 + i] >= 2) return i;
    return -1;
}

void station_slot_fill(int station, int slot, int recipe) {
    station_slots_alloc();
    const Recipe* r = recipe_at(recipe);
    if (!r || slot < 0 || slot >= station_slot_count(station)) return;
    const int i = station * 4 + slot;
    // Stored plus 1 so that recipe 0 does not look like an empty slot.
    station_slots.in[i] = recipe + 1;
    station_slots.t[i] = (float)r->minutes;
    station_slots.st[i] = 0;
    station_slots.fd[i] = 0;
}

// The recipe on a slot, null for an empty slot.
static const Recipe* slot_recipe(int i) { return recipe_at(station_slots.in[i] - 1); }

static float hiker_dist2(const Thing* t) {
    const float dx = hiker_state.x - t->x, dz = hiker_state.z - t->z;
    return dx * dx + dz * dz;
}

bool station_usable(int station) {
    switch (station) {
    case 0: return true;
    // Station 1 is the open fire. Without a flat stone a lit fire closer than 3.5 is enough, since
    // station_put then finishes the food at once. With one, the stone has to be unoccupied and
    // have a free slot.
    case 1:
        if (!fire_state.lit || !(nearest_fire_distance() < 3.5f)) return false;
        if (!station_stands(3)) return true;
        if (bench_user_pid(3) != 0) return false;
        return station_slot_free(3) >= 0;
    case 2: case 3: case 4: case 5: {
        const Thing* t = station_thing(station);
        // Compared as squares: 16 is a reach of 4.
        if (!t || !t->active || hiker_dist2(t) > 16.0f) return false;
        if (bench_user_pid(station) != 0) return false;
        if (station == 5) return true;
        if (station_slot_free(station) < 0) return false;
        // The smoker may be loaded while the fire is out; the pot and the flat stone need it lit.
        return station == 4 || fire_state.lit;
    }
    default: return false;
    }
}

// n of a kind into the pack as far as there is room; the rest is lost.
static void pack_add_within(int kind, int n) { pack_add(kind, n); }

// Puts a recipe to cook, or hands over its result at once when there is no station Thing to hold
// it. Returns false for an unknown recipe or a full station. For a guest, true only means that the
// request was sent. The ingredients are not taken here.
bool station_put(int station, int recipe) {
    station_slots_alloc();
    const Recipe* r = recipe_at(recipe);
    if (!r) return false;
    Thing* target = nullptr;
    // A recipe for the fire goes onto the flat stone if that stands, which makes s 3 below
    // although the recipe's station is 1.
    if (station == 1) target = station_stands(3) ? station_thing(3) : nullptr;
    else if (station >= 2 && station < STATION_COUNT) target = station_thing(station);
    if (!target) {
        pack_add_within(r->out, r->n);
        return true;
    }
    const int s = station_of_thing(target);
    if (party_guest()) {
        bench_put_request(s, recipe);
        return true;
    }
    const int slot = station_slot_free(s);
    if (slot < 0) {
        toast((std::string("Nothing else fits ") + station_phrase(s) + ".").c_str());
        return false;
    }
    station_slot_fill(s, slot, recipe);
    toast((std::string(item_name(r->out)) + ": " + std::to_string(r->minutes) + " minutes " +
           station_phrase(r->station) + ".")
              .c_str());
    if (r->station == 2) sound_boil_at(target->x, target->z);
    else sound_pickup();
    return true;
}

// Takes game hours and works in minutes, so 0.5 takes 30 minutes off each slot that is not burnt
// yet. The countdown does not depend on the fire; for the smoker, a missing fire shows only in the
// feeds.
void station_tick(float hours) {
    station_slots_alloc();
    const float m = hours * 60.0f;
    for (int s = 0; s < STATION_COUNT; ++s) {
        if (station_slot_count(s) == 0 || !station_thing(s)) continue;
        for (int k = 0; k < station_slot_count(s); ++k) {
            const int i = s * 4 + k;
            const Recipe* r = slot_recipe(i);
            if (!r || station_slots.st[i] > 1) continue;
            float& t = station_slots.t[i];
            int& st = station_slots.st[i];
            int& fd = station_slots.fd[i];
            t -= m;
            if (s == 4 && st == 0) {
                // The smoker needs a lit fire once below 80 minutes left and once below 40. The
                // checks run in order, so a long step that lands at 30 with the fire lit counts
                // both feeds. They also come before the ready test, so the tick that finishes the
                // food can still feed it.
                if (t < 80.0f && fd < 1 && fire_state.lit) {
                    fd = 1;
                    toast("You feed the smoker. Once more before it is done.");
                }
                if (t < 40.0f && fd == 1 && fire_state.lit) fd = 2;
            }
            if (st == 0 && t < 0.0f) {
                st = 1;
                // Adds the grace time before burning and keeps the overshoot: a slot at -2 has 43
                // minutes left. After a very long step, -50 becomes -5 and the next test burns it
                // in the same tick.
                t += 45.0f;
                toast((std::string(item_name(r->out)) + " is ready " + station_phrase(s) + ".").c_str());
                sound_chime();
            }
            if (st == 1 && t < 0.0f) {
                st = 2;
                toast("Something is burning.");
                sound_warn();
            }
        }
    }
}

void stations_tick(float dt) {
    // In this party mode nothing is counted down here, neither the slots nor the Things' timers.
    if (party_mode == 2) return;
    const float rate = time_rate_now();
    // rate is game seconds per real second. With dt 0.5 and rate 60, 30 game seconds pass, which
    // is 0.5 on the minute timers below and 1/120 of an hour here.
    station_tick(dt * rate / 3600.0f);
    const float minutes = dt * rate / 60.0f;
    for (Thing* t : thing_list) {
        // Things of these two kinds live on a timer in game minutes and are hidden when it falls
        // below zero.
        if (!t || !t->active || (t->kind != 7 && t->kind != 8)) continue;
        t->timer -= minutes;
        if (t->timer < 0.0f) thing_hide(t);
    }
}

// Picks the line in the order station_take decides: another user first, then the work bench, then
// food still cooking, food to take, and last the empty station. The use key is left out where
// pressing it would only bring a refusal, as when all slots are cooking.
std::string station_prompt(const Thing* t) {
    const int s = station_of_thing(t);
    if (s == 0) return "";
    station_slots_alloc();
    const std::string K = binding_text(ACT_USE);
    const char* other = bench_user_text(s);
    if (other && other[0]) return other;
    if (s == 5) return "[" + K + "] The work bench";
    const int used = station_slots_used(s), slots = station_slot_count(s);
    const std::string on = "   (" + std::to_string(used) + " of " + std::to_string(slots) + " on)";
    const int ready = station_slot_ready(s);
    // Nothing is done yet, so the slot with the least time left speaks for the station. Minutes
    // are cut to whole numbers, so 0.8 shows as 0.
    if (used > 0 && ready < 0) {
        int best = -1;
        for (int k = 0; k < slots; ++k) {
            const int i = s * 4 + k;
            if (!slot_recipe(i)) continue;
            if (best < 0 || station_slots.t[i] < station_slots.t[s * 4 + best]) best = k;
        }
        if (best < 0) return "";
        const int i = s * 4 + best;
        const std::string name = item_name(slot_recipe(i)->out);
        const std::string mins = std::to_string((int)station_slots.t[i]);
        // Only while the smoker still lacks a feed; once both are counted, a dead fire no longer
        // matters to the result.
        if (s == 4 && !fire_state.lit && station_slots.fd[i] < 2) return name + ": " + mins + " minutes - and the fire is out";
        if (used < slots)
            return "[" + K + "] " + name + ": " + mins + " minutes - room for " + std::to_string(slots - used) + " more";
        return name + ": " + mins + " minutes to go" + on;
    }
    if (used > 0) {
        const int i = s * 4 + ready;
        const Recipe* r = slot_recipe(i);
        if (!r) return "";
        // The count written out here so that the prompt is one template with the item as its own part.
        return "[" + K + "] Take the " + (station_slots.st[i] >= 2 ? "burnt " : "") + item_name(r->out) + "   (" +
               std::to_string(used) + " of " + std::to_string(slots) + " on)";
    }
    switch (s) {
    case 2: return fire_state.lit ? "[" + K + "] The pot, empty - cook from the pack" : "The pot: light the fire under it";
    case 3:
        return fire_state.lit ? "[" + K + "] The flat stone, empty - cook from the pack"
                              : "The flat stone: light the fire beside it";
    default: return "[" + K + "] The smoker, empty - smoke fish from the pack";
    }
}

int station_take_outcome(int station, int slot, int out, int* item) {
    const int i = station * 4 + slot;
    // Burnt outweighs everything else. Otherwise smoker food with fewer than two feeds gives 1 and
    // comes out as TROUT_COOKED, whatever the recipe's own result is. Anything else gives 0 and
    // the recipe's result.
    const int outcome = station_slots.st[i] >= 2 ? 2 : station == 4 && station_slots.fd[i] < 2 ? 1 : 0;
    *item = outcome == 2 ? BURNT_FOOD : outcome == 1 ? TROUT_COOKED : out;
    return outcome;
}

// Kept apart from the slot, working only from the item, count and outcome passed in.
void station_take_done(int item, int count, int outcome) {
    pack_add_within(item, count);
    if (outcome == 2) {
        toast("Burnt. Still food, of a kind.");
    } else if (outcome == 1) {
        toast("The smoke died back. Dried, not smoked - eat these first.");
    } else {
        toast((std::string(item_name(item)) + ", off the heat.").c_str());
        sound_pickup();
    }
}

// One use key, several results: a refusal while another hiker is at the station, the pack when
// something can be added, or the finished food. One call takes one slot, the same one the prompt
// names.
void station_take(Thing* t) {
    const int s = station_of_thing(t);
    if (s == 0) return;
    station_slots_alloc();
    const char* other = bench_user_text(s);
    if (other && other[0]) {
        toast(other);
        return;
    }
    const int ready = station_slot_ready(s);
    // The work bench always opens the pack. A cooking station does so while it has a free slot,
    // even if other slots are still busy; a full one answers "Not yet."
    if (s == 5 || ready < 0) {
        if (s != 5 && station_slots_used(s) > 0 && station_slot_free(s) < 0) {
            toast("Not yet.");
            return;
        }
        pack_open(1);
        sound_click();
        station_working = s;
        return;
    }
    if (party_guest()) {
        bench_take_request(s);
        return;
    }
    const int i = s * 4 + ready;
    // The outcome is read from the slot's state and feeds, so it has to be worked out before
    // slot_empty clears them. The slot is emptied even if its recipe is unknown, so it cannot stay
    // blocked.
    const Recipe* r = slot_recipe(i);
    if (r) {
        int item = r->out;
        const int outcome = station_take_outcome(s, ready, r->out, &item);
        station_take_done(item, r->n, outcome);
    }
    slot_empty(i);
}

// Draws a row of item icons with progress rings above each standing station that has food on it.
void station_hud() {
    if (screen_id != 1) return;
    station_slots_alloc();
    const float u = ui_scale;
    const int A = (int)(44.0f * u), G = (int)(8.0f * u), m3 = (int)(3.0f * u), m6 = (int)(6.0f * u);
    for (int s = 2; s < STATION_COUNT; ++s) {
        const Thing* t = station_thing(s);
        const int used = station_slots_used(s);
        if (!t || !t->active || used == 0) continue;
        const float d2 = hiker_dist2(t);
        // 900 is a distance of 30, compared as squares.
        if (d2 > 900.0f) continue;
        if (!world_to_screen(t->x, t->y + TIMER_LIFT, t->z)) continue;
        // Full strength up to a distance of 10.4, then fading with distance: at 20 the alpha is
        // about 0.63.
        float a = 1.4f - std::sqrt(d2) / 26.0f;
        a = a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a;
        if (a < 0.05f) continue;
        // hud_projected holds the result of the world_to_screen call just above, so it has to be
        // read before another point is projected.
        const int px = (int)hud_projected.x, y = (int)hud_projected.y;
        // Centres the row on px. At scale 1 two icons are 2 * 52 - 8 = 96 wide, so the row starts
        // 48 to the left.
        int left = px - (used * (A + G) - G) / 2;
        for (int k = 0; k < station_slot_count(s); ++k) {
            const int i = s * 4 + k;
            const Recipe* r = slot_recipe(i);
            // Empty slots are passed over without moving left, so the filled ones sit side by side
            // and match the width worked out from used.
            if (!r) continue;
            ui_theme_button(left - m3, y - A / 2 - m3, A + m6, A + m6, 13, 0.7f * a);
            ui_item_icon(r->out, left, y - A / 2, A, a);
            const float cx = (float)(left + A / 2), cy = (float)y, rad = (float)(6 * A / 10);
            overlay_arc(cx, cy, rad, 3.0f, 0.0f, 6.2831853f, 24, 0.0f, 0.0f, 0.0f, 0.5f * a);
            const int st = station_slots.st[i];
            float f = 1.0f;
            int pal = st == 0 ? 12 : st == 1 ? 6 : 7;
            if (st == 0) {
                // Kept at 1 or more so that the division holds for a recipe of zero minutes. A 20
                // minute recipe with 5 left gives f = 0.75.
                const float total = r->minutes > 1 ? (float)r->minutes : 1.0f;
                f = 1.0f - station_slots.t[i] / total;
                f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
            }
            // Starts at the top of the ring, a quarter turn back from angle 0, over the dark full
            // ring. Ready and burnt food keep f at 1 and differ only in colour.
            if (f > 0.01f)
                overlay_arc(cx, cy, rad, 3.0f, -1.5707963f, f * 6.2831853f, 24, ui_palette[pal][0], ui_palette[pal][1],
                            ui_palette[pal][2], a);
            left += A + G;
        }
    }
}

static const char* station_model(int station) {
    switch (station) {
    case 2: return "pot";
    case 3: return "flatstone";
    case 4: return "smoker";
    default: return "workbench";
    }
}

// Writes one entry per station, and the position in the array is the station number, so a station
// without a Thing still gets an entry with "up" 0.
Val stations_to_json() {
    station_slots_alloc();
    Val arr = json_array();
    for (int s = 0; s < STATION_COUNT; ++s) {
        Val o = json_object();
        const Thing* t = station_thing(s);
        if (!t) {
            json_object_set(o, "up", json_int(0));
            json_array_push(arr, std::move(o));
            continue;
        }
        json_object_set(o, "up", json_int(t->active ? 1 : 0));
        json_object_set(o, "x", json_from_float(t->x));
        json_object_set(o, "z", json_from_float(t->z));
        json_object_set(o, "yaw", json_from_float(t->yaw));
        // The first slot is also written on the entry itself, the form stations_from_json reads
        // when there is no "slots" array.
        json_object_set(o, "in", json_int(station_slots.in[s * 4]));
        json_object_set(o, "st", json_int(station_slots.st[s * 4]));
        json_object_set(o, "t", json_from_float(station_slots.t[s * 4]));
        Val slots = json_array();
        for (int k = 0; k < station_slot_count(s); ++k) {
            const int i = s * 4 + k;
            Val e = json_object();
            json_object_set(e, "in", json_int(station_slots.in[i]));
            json_object_set(e, "st", json_int(station_slots.st[i]));
            json_object_set(e, "t", json_from_float(station_slots.t[i]));
            json_object_set(e, "fd", json_int(station_slots.fd[i]));
            json_array_push(slots, std::move(e));
        }
        json_object_set(o, "slots", std::move(slots));
        json_array_push(arr, std::move(o));
    }
    return arr;
}

// One slot from a save entry; a recipe or state the game does not know leaves the slot empty.
static void slot_read(int i, const Val& e) {
    const int in = json_get_int(e, "in", 0), st = json_get_int(e, "st", 0);
    // in is a recipe index plus 1, so recipe_count() itself is still valid: with 10 recipes, 1 to
    // 10 are accepted.
    if (in < 1 || in > recipe_count() || st < 0 || st > 2) {
        slot_empty(i);
        return;
    }
    station_slots.in[i] = in;
    station_slots.st[i] = st;
    station_slots.fd[i] = json_get_int(e, "fd", 0);
    station_slots.t[i] = json_get_float(e, "t", 0.0f);
}

void stations_from_json(const Val& arr) {
    // Emptied first, so stations the array lacks or marks as not up, and slots it does not list,
    // end up empty.
    stations_clear();
    if (json_tag(arr) != JSON_ARR) return;
    for (int s = 0; s < STATION_COUNT && s < json_len(arr); ++s) {
        const Val& e = json_at(arr, s);
        if (json_tag(e) != JSON_OBJ || json_get_int(e, "up", 0) == 0) continue;
        Thing* t = station_thing(s);
        if (!t) {
            // Stations 0 and 1 have no Thing to build, and without stations_init there would be
            // nowhere to keep one.
            if (s < 2 || !station_slots.made) continue;
            const int p = camp_own_pitch();
            // The reverse of station_of_thing: station 2 becomes kind 19. A missing position falls
            // back to the front of the own pitch, so the pitch number should be settled before
            // loading.
            t = thing_new(s + 17, station_model(s), json_get_float(e, "x", camp_pitch_front_x(p)),
                          json_get_float(e, "z", camp_pitch_front_z(p)), json_get_float(e, "yaw", 0.0f), STATION_SINK,
                          STATION_REACH, 0);
            t->owner = 0;
            station_thing_set(s, t);
        }
        thing_show(t);
        if (json_object_has(e, "slots")) {
            const Val& slots = json_object_get(e, "slots");
            for (int k = 0; k < station_slot_count(s) && k < json_len(slots); ++k) slot_read(s * 4 + k, json_at(slots, k));
        } else if (station_slot_count(s) > 0) {
            slot_read(s * 4, e);
            // The single slot form carries no feed count, so the smoker starts again from none.
            station_slots.fd[s * 4] = 0;
        }
    }
}
