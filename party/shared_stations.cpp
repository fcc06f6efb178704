/*
 * Lets the party share the camp's cooking and work stations, with the host owning the slots. A
 * guest sends a put or take request as message 24; the host checks it, changes station_slots and
 * answers with message 25, and the guest's pack changes on that answer. Separately, the host's
 * state write carries the first slot of three stations, which bench_state_read copies into the
 * guest's own table. In station_slots, a station's four slots start at station * 4, and in holds
 * the recipe index plus one, 0 meaning empty.
 */
#include "party/shared_stations.h"

#include <cmath>
#include <string>

#include "game/camp/stations.h"
#include "game/camp/world_things.h"
#include "game/hiker/screen_router.h"
#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/trip/toast.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_play.h"
#include "party/players.h"
#include "party/handshake.h"

static const int BENCH_PACK_SCREEN = 6;
// The three timed stations whose first slot travels in the world state.
static const int BENCH_SHOWN[3] = {2, 3, 4};

static bool bench_station_ok(int s) { return s >= 1 && s <= 5; }

const char* bench_station_name(int station) {
    switch (station) {
    case 2: return "pot";
    case 3: return "flat stone";
    case 4: return "smoker";
    default: return "work bench";
    }
}

// Pid of another member at the station, or 0. The local hiker in slot 0 is not looked at, and
// stations below 2 report nobody, so several can use the work bench.
int bench_user_pid(int station) {
    if (!net_in_session() || station < 2) return 0;
    for (int i = 1; i < PLY_SLOTS; ++i)
        if (ply_on(i) && ply_station(i) == station) return ply_table[(size_t)i]->pid;
    return 0;
}

const char* bench_user_text(int station) {
    // Static so the returned pointer outlives the call; the next call that finds a user overwrites
    // the text.
    static std::string text;
    const int pid = bench_user_pid(station);
    if (pid == 0) return "";
    text = std::string(hiker_name_by_pid(pid)) + " is working at the " + bench_station_name(station) + ".";
    return text.c_str();
}

int bench_in_use_now() {
    // Leaving the pack screen by any route ends the work, as the mark is cleared here on the next
    // query.
    if (screen_id != BENCH_PACK_SCREEN) station_working = -1;
    return station_working;
}

static void bench_request(int action, int station, int recipe) {
    msg_begin();
    msg_write_int(action);
    msg_write_int(station);
    msg_write_int(recipe);
    net_queue(0, 24, 1);
}

void bench_put_request(int station, int recipe) { bench_request(1, station, recipe); }
void bench_take_request(int station) { bench_request(2, station, 0); }

static void bench_slot_empty(int i) {
    station_slots.in[i] = 0;
    station_slots.t[i] = 0.0f;
    station_slots.st[i] = 0;
    station_slots.fd[i] = 0;
}

void bench_on_request(int slot) {
    const int action = msg_read_int();
    const int station = msg_read_int();
    const int recipe = msg_read_int();
    // Tested after all three reads, so a message cut short changes nothing and gets no answer.
    if (msg_in.over || slot < 0 || slot >= NET_PEERS || !bench_station_ok(station)) return;
    station_slots_alloc();
    int ok = 0, item = -1, count = 0, outcome = 0;
    const bool has_thing = station_thing(station) != nullptr;
    if (action == 1) {
        // A missing station, an unknown recipe and a full station all end as -1, which the guest
        // gets back as a refusal.
        const int free_slot = has_thing && recipe >= 0 && recipe < recipe_count() ? station_slot_free(station) : -1;
        if (free_slot >= 0) {
            station_slot_fill(station, free_slot, recipe);
            ok = 1;
        }
    } else if (action == 2 && has_thing) {
        const int k = station_slot_ready(station);
        // Station 3 with ready slot 2 gives 14. With k at -1 the index is not used, since r stays
        // null.
        const int i = station * 4 + k;
        const Recipe* r = k >= 0 ? recipe_at(station_slots.in[i] - 1) : nullptr;
        if (r) {
            // Worked out before the slot is emptied, because it is asked about that same slot.
            outcome = station_take_outcome(station, k, r->out, &item);
            count = r->n;
            bench_slot_empty(i);
            ok = 1;
        }
    }
    // Refusals are answered too: the guest needs one to get its ingredients back.
    msg_begin();
    msg_write_int(action);
    msg_write_int(station);
    msg_write_int(recipe);
    msg_write_bool(ok);
    msg_write_int(item);
    msg_write_int(count);
    msg_write_int(outcome);
    net_queue(slot, 25, 1);
}

// Guest side of the exchange. A put that succeeded only brings a toast and a sound, a refused put
// refunds the recipe's inputs, and a granted take hands the dish over through station_take_done.
void bench_on_answer() {
    const int action = msg_read_int();
    const int station = msg_read_int();
    const int recipe = msg_read_int();
    const int ok = msg_read_bool();
    const int item = msg_read_int();
    const int count = msg_read_int();
    const int outcome = msg_read_int();
    if (msg_in.over || !bench_station_ok(station)) return;
    if (action == 1) {
        // The host's recipe picks what goes back into the pack: one outside the table is dropped.
        const Recipe* r = recipe_at(recipe);
        if (!r || recipe < 0 || recipe >= recipe_count()) return;
        if (!ok) {
            recipe_refund_inputs(recipe);
            toast((std::string("Somebody got a dish on the ") + bench_station_name(station) +
                   " first. Your things are back in the pack.")
                      .c_str());
            return;
        }
        toast((std::string(item_name(r->out)) + ": " + std::to_string(r->minutes) + " minutes " +
               station_phrase(station) + ".")
                  .c_str());
        const Thing* pot = station_thing(2);
        if (station == 2) {
            if (pot) sound_boil_at(pot->x, pot->z);
        } else {
            sound_pickup();
        }
        return;
    }
    if (action != 2) return;
    if (!ok) {
        toast("Somebody has already taken it.");
        return;
    }
    // So is a dish of a kind the pack does not have.
    if (item < 0 || item >= ITEM_KINDS) return;
    station_take_done(item, count > 0 ? count : 0, outcome);
}

void bench_state_write() {
    station_slots_alloc();
    for (int s : BENCH_SHOWN) {
        const int i = s * 4;
        // A station that is not standing still fills its four places, so the values after it stay
        // in step for the reader.
        if (!station_thing(s)) {
            for (int k = 0; k < 4; ++k) msg_write_int(0);
            continue;
        }
        msg_write_int(station_slots.in[i]);
        msg_write_int(station_slots.st[i]);
        msg_write_real(station_slots.t[i]);
        msg_write_int(station_slots.fd[i]);
    }
}

int bench_state_read(int apply) {
    int w[3][4];
    float mins[3];
    for (int k = 0; k < 3; ++k) {
        w[k][0] = msg_read_int();
        w[k][1] = msg_read_int();
        mins[k] = msg_read_real();
        w[k][3] = msg_read_int();
    }
    // Everything is read before this test, so a call that does not apply the state still moves
    // past it in the message. The result is 0 only when the message ran out.
    if (!apply || msg_in.over) return msg_in.over ? 0 : 1;
    station_slots_alloc();
    for (int k = 0; k < 3; ++k) {
        const int s = BENCH_SHOWN[k], i = s * 4;
        if (!station_thing(s)) continue;
        int in = w[k][0], st = w[k][1], fd = w[k][3];
        float t = std::isfinite(mins[k]) ? mins[k] : 0.0f;
        // A recipe or state this game does not have reads as an empty slot.
        if (in < 0 || in > recipe_count() || st < 0 || st > 2) in = st = fd = 0, t = 0.0f;
        if (fd < 0 || fd > 2) fd = 0;
        const Recipe* r = in > 0 ? recipe_at(in - 1) : nullptr;
        // Compares with the old slot, so it has to come before the writes below. The chime sounds
        // on the change from state 0 to 1 in a slot already filled here, not again with each later
        // state message.
        if (r && station_slots.in[i] != 0 && station_slots.st[i] == 0 && st == 1) {
            toast((std::string(item_name(r->out)) + " is ready " + station_phrase(s) + ".").c_str());
            sound_chime();
        }
        station_slots.in[i] = in;
        station_slots.st[i] = st;
        station_slots.t[i] = t;
        station_slots.fd[i] = fd;
    }
    return 1;
}
