/*
 * Turns a press of the Use key into one action and runs the uses that need the key held down. The
 * dispatcher tries its cases in a fixed order and returns at the first that applies, so the order
 * decides what wins when several are possible. A Thing with a hold time is parked in the shared
 * hold_use; the tick then checks key, movement and distance and passes the time on until the hold
 * is full. Only then is the Thing claimed and used, and a broken hold ends its claim too.
 */
#include "game/hiker/use_dispatch.h"

#include <cmath>
#include <string>

#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/quests/side_jobs.h"
#include "game/trip/toast.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "platform/input.h"
#include "runtime/devswitch.h"
#include "ui/bindings.h"
#include "party/players.h"

HoldUse hold_use = {nullptr, 0.0f, 0.0f, "", 0.0f};

static const int ITEM_ROD = 11;
static const int THING_SEAT = 3;

static void uselog(const std::string& s) { uselog_write(s.c_str()); }

// The count is read only for a kind inside pack_counts; any other kind shows 0.
static void full_pack_toast(const Thing* t) {
    const int item = thing_yield_item(t);
    const int have = item >= 0 && item < ITEM_KINDS ? pack_counts[item] : 0;
    toast((std::string("No room for more ") + item_name(item) + " (" + std::to_string(have) + " of " +
           std::to_string(carry_capacity(item)) + ").")
              .c_str());
}

void use_dispatch() {
    HikerState& h = hiker_state;
    // 1. Riding.
    if (ride_mode != 0) {
        // With the rod in hand or a line already out, the key fishes, so getting off the boat
        // needs both cleared first.
        if (ride_mode == 3 && (fishing_state.state != 0 || held_item.kind == ITEM_ROD)) {
            uselog("use: fishing from the boat");
            fishing_use();
        } else {
            uselog("use: getting off a vehicle " + std::to_string(ride_mode));
            vehicle_get_off();
        }
        return;
    }
    // 2. A Thing.
    if (Thing* t = aim_thing()) {
        // Tested before the sitting rule. A Thing with a hold time gets the same test in
        // hold_use_start.
        if (thing_yield_full(t) && thing_hold_seconds(t) == 0.0f) {
            uselog(std::string("use: the pack is full of ") + item_name(thing_yield_item(t)));
            full_pack_toast(t);
            return;
        }
        // When this refuses a Thing, control falls through, so a sitting hiker can still drink or
        // fish.
        if (!h.sitting || t->kind == THING_SEAT) {
            if (dev_switch_set("R3D_USELOG")) {
                const int cid = claim_id_of(t);
                const int guest = party_guest() ? 1 : 0;
                uselog("use: thing kind " + std::to_string(t->kind) + " id " + std::to_string(t->id) + " owner " +
                       std::to_string(t->owner) + " cid " + std::to_string(cid) + " holder " +
                       std::to_string(claim_holder(cid)) + " guest " + std::to_string(guest) + " wait " +
                       std::to_string(claim_waiting()));
            }
            // A refused hold also returns 1, which keeps a Thing another player holds from being
            // used at once below.
            if (hold_use_start(t)) {
                uselog("use: it is a hold - keep the key down");
            } else {
                thing_use_claimed(t);
            }
            return;
        }
        uselog("use: sitting, so thing kind " + std::to_string(t->kind) + " is refused");
    }
    // 3. A vehicle.
    if (Vehicle* v = aim_vehicle()) {
        if (!h.swimming) {
            uselog("use: vehicle " + std::to_string(v->kind) + " rider " + std::to_string(v->rider));
            vehicle_use(v);
            return;
        }
    }
    // 4.-7.
    if (fishing_state.state != 0 || (held_item.kind == ITEM_ROD && fishing_water_ahead())) {
        uselog("use: fishing");
        fishing_use();
        return;
    }
    if (track_nearest()) {
        uselog("use: reading tracks");
        track_read();
        return;
    }
    if (water_can_drink()) {
        uselog("use: drinking");
        water_drink();
        return;
    }
    if (side_job_use()) {
        uselog("use: a side job");
        return;
    }
    // 8.
    uselog("use: nothing under the crosshair (sitting " + std::to_string(h.sitting) + " swimming " +
           std::to_string(h.swimming) + " hand " + std::to_string(held_item.kind) + ")");
}

int hold_use_start(Thing* t) {
    if (!t) return 0;
    if (thing_yield_full(t)) {
        full_pack_toast(t);
        return 1;
    }
    const float need = thing_hold_seconds(t);
    if (need < 0.05f) return 0;
    // Returning 1 on a failed claim stops the caller from using the Thing as if it needed no hold.
    if (!claim_hold_start(t)) return 1;
    hold_use = HoldUse{t, 0.0f, need, "", 0.0f};
    return 1;
}

void hold_use_cancel() {
    hold_use.thing = nullptr;
    hold_use.held = 0.0f;
    claim_hold_end();
}

void hold_use_refuse(const char* text) {
    // Read before the cancel, which clears both fields.
    if (hold_use.thing && hold_use.held > 0.15f) {
        hold_use.refusal = text;
        hold_use.refusal_t = 1.5f;
    }
    hold_use_cancel();
}

void hold_refusal_tick(float dt) {
    if (hold_use.refusal_t > 0.0f) hold_use.refusal_t -= dt;
}

bool hold_refusal_showing() { return hold_use.refusal_t > 0.0f; }
bool hold_use_active() { return hold_use.thing != nullptr; }

float hold_use_fraction() {
    if (!hold_use.thing || hold_use.need < 0.05f) return 0.0f;
    return std::fmin(std::fmax(hold_use.held / hold_use.need, 0.0f), 1.0f);
}

void hold_use_tick(float dt) {
    // Runs before the null test, since the refusal line outlives the hold it belongs to.
    hold_refusal_tick(dt);
    Thing* t = hold_use.thing;
    if (!t) return;
    if (!t->active) {
        hold_use_cancel();
        return;
    }
    const HikerState& h = hiker_state;
    const char* refusal = nullptr;
    // Ground distance, squared: a reach of 2 is raised to 3, so offsets of 2 and 2 give 8 against
    // 9 and the hold goes on.
    const float r = std::fmax(t->reach, 3.0f);
    const float dx = t->x - h.x, dz = t->z - h.z;
    if (!action_down(ACT_USE) && !pad_button(0, PAD_X))
        refusal = "Let go";
    else if (ride_mode != 0 || h.jumping)
        refusal = "Not from there";
    else if (h.speed > 0.3f)
        refusal = "You have to stand still";
    else if (dx * dx + dz * dz <= r * r) {
        hold_use_progress(dt);
        return;
    } else
        refusal = "Too far away";
    hold_use_refuse(refusal);
}

void hold_use_progress(float dt) {
    Thing* t = hold_use.thing;
    if (!t) return;
    if (!t->active) {
        hold_use_cancel();
        return;
    }
    hold_use.held += dt;
    if (hold_use.held < hold_use.need) return;
    // The hold is cleared before the Thing is used, so code run by thing_use sees no active hold.
    hold_use.thing = nullptr;
    hold_use.held = 0.0f;
    claim_hold_end();
    if (claim_request(t)) {
        thing_use(t);
        claim_done();
    }
}
