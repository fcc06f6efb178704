/*
 * Moves camp gear between the pack and the world, and carries part of it through a save. Placing
 * starts at camp_object_place: a handler tests its conditions, takes one item and only then makes
 * or moves a Thing, with owner 0 where it may be packed again. Packing runs the other way, from
 * the nearest packable Thing through the refusal test to pack_add. The two directions meet only in
 * the Thing's kind and id, so campobj_item has to agree with the kinds the handlers make.
 * camp_objects remembers the one hide, the one bear box and the latest bedroll, so a hide taken
 * down and pitched again is the same Thing.
 */
#include "game/camp/camp_objects.h"

#include <cmath>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/pitches.h"
#include "game/camp/stations.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/life/ranges.h"
#include "game/life/valley.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/colliders.h"
#include "services/telemetry.h"
#include "ui/bindings.h"
#include "party/players.h"

CampObjects camp_objects = {nullptr, nullptr, nullptr};
// Bound to the field itself, so it follows each assignment to camp_objects, including the
// whole-struct reset in campobj_forget.
Thing*& tarp_thing = camp_objects.hide;

static const float TWO_PI = 6.28318530717959f;

// Drops pointers and hides nothing. The Things have to be hidden first, as camp_reset does;
// otherwise an old hide would go on standing while the next pitch made a second one.
void campobj_forget() {
    camp_objects = CampObjects{nullptr, nullptr, nullptr};
    ring2_thing = nullptr;
    ring_tarp_thing = nullptr;
}

// One of the item from the pack; false (and nothing said) when it holds none.
static bool take_one(int item) { return pack_take(item, 1); }

static float ahead_x(float d) { return heading_point_x(hiker_state.x, hiker_state.yaw, d); }
static float ahead_z(float d) { return heading_point_z(hiker_state.z, hiker_state.yaw, d); }

// The bedroll borrows the tarp model at about a third of its size. The actor is placed again after
// the scale is set.
static void bedroll_scale(Thing* t) {
    if (!t || !t->actor) return;
    t->actor->scale = q16(0.34);
    actor_place(t->actor, t->x, t->y, t->z, t->yaw);
}

// Only the first pitch makes a Thing; later ones move it. Its id 1 tells the hide from the tarp
// over the ring, which is also kind 15 but has id 0. hide_pitched has to change together with the
// Thing being shown or hidden.
static Thing* hide_at(float x, float z, float yaw) {
    Thing*& h = camp_objects.hide;
    if (!h) {
        h = thing_new(15, "tarp", x, z, yaw, q16(0.02), q16(2.6), 1);
        h->owner = 0;
    } else {
        thing_move(h, x, z, yaw, 0.0f);
    }
    thing_show(h);
    hide_pitched = 1;
    return h;
}

void tarp_pitch_here() { hide_at(hiker_state.x, hiker_state.z, hiker_state.yaw); }

// The pointer stays set, so hide_at finds the hidden Thing and uses it again.
void hide_take_down() {
    thing_hide(camp_objects.hide);
    hide_pitched = 0;
}

// The box keeps one slot in the collider table, remembered in bearbox_collider. Turning it off
// moves the slot to (1000000, 1000000) and keeps its radius and heights; turning it on moves the
// same slot back, and a new column is added only when the index is not valid.
void bearbox_collider_switch(int on) {
    const Thing* b = camp_objects.bearbox;
    if (!b) return;
    ColliderTable& c = collider_table;
    const int i = bearbox_collider;
    const bool have = i >= 0 && i < c.count;
    if (on) {
        if (!have) {
            const int before = c.count;
            collider_add_column(b->x, b->z, q16(0.6));
            // An unchanged count means that no column was added. Recording the index anyway would
            // point at a slot that does not exist.
            if (c.count == before) return;
            bearbox_collider = before;
        } else if (c.x[i] != b->x) {
            collider_set(i, b->x, b->z, c.r[i], c.ymin[i], c.ymax[i]);
        } else {
            return;
        }
        if (c.valid) collider_grid_build();
        return;
    }
    if (have) collider_set(i, 1000000.0f, 1000000.0f, c.r[i], c.ymin[i], c.ymax[i]);
}

// Takes nothing from the pack; place_bearbox has done that. The spot comes from the own pitch and
// the yaw from the tent, so without a tent nothing happens. The collider is switched on last
// because it reads its position from the box.
void bearbox_place() {
    const Thing* tent = camp_own_tent();
    if (!tent) return;
    const int p = camp_own_pitch();
    const float x = camp_bearbox_x(p), z = camp_bearbox_z(p);
    Thing*& b = camp_objects.bearbox;
    if (!b) {
        b = thing_new(16, "bearbox", x, z, tent->yaw, q16(0.02), q16(2.4), 0);
        b->owner = 0;
    } else {
        thing_move(b, x, z, tent->yaw, q16(0.02));
    }
    thing_show(b);
    bearbox_collider_switch(1);
}

static void said(const std::string& text) { toast(text.c_str()); }

// The hiker must be within 12 m of the tent (144 is 12 squared), but the box goes to the pitch's
// spot and not to the hiker's feet. Every refusal comes before take_one, so it costs no item.
static void place_bearbox() {
    const Thing* tent = camp_own_tent();
    if (!tent) return;
    const float dx = hiker_state.x - tent->x, dz = hiker_state.z - tent->z;
    if (dx * dx + dz * dz > 144.0f) {
        toast("Set the bear box up beside your tent.");
        return;
    }
    if (camp_objects.bearbox && camp_objects.bearbox->active) {
        toast("The box is already by the tent.");
        return;
    }
    if (!take_one(23)) return;
    bearbox_place();
    sound_pickup();
    toast("The bear box sits by the tent. Fish go in it from the pack, or with E.");
}

// One item has two uses, chosen by distance: under 6 m from the nearest fire it goes over the
// ring, otherwise it becomes a hide. With no ring at all the distance is 1000, which also gives
// the hide.
static void place_tarp() {
    if (nearest_fire_distance() < 6.0f) {
        if (tarp_up) {
            toast("The tarp is already up.");
            return;
        }
        if (!take_one(24)) return;
        tarp_over_ring();
        sound_pickup();
        toast("The tarp is up over the ring. Rain can do its worst.");
        return;
    }
    if (!take_one(24)) return;
    tarp_pitch_here();
    sound_pickup();
    toast("A hide, pitched. Sit in it and nothing will see you - but it cannot hide your scent.");
}

static void place_station(int item) {
    if (!camp_ring.has_camp) return;
    const std::string name = item_name(item);
    if (nearest_fire_distance() > 6.0f) {
        said("Set the " + name + " up at the fire ring.");
        return;
    }
    // The item gives the station, and the station gives the kind and model: 43 becomes station 3,
    // kind 20 and models[1], "flatstone". campobj_item turns kind 20 back into 43, so these
    // offsets must change together.
    const int station = item - 40;  // 42 pot, 43 flat stone, 44 smoker -> stations 2, 3, 4
    const Thing* have = station_thing(station);
    if (have && have->active) {
        said("There is already a " + name + " here.");
        return;
    }
    if (!take_one(item)) return;
    const float a = rng_float() * TWO_PI;
    float x = camp_ring.x, z = camp_ring.z;
    // The pot stands on the ring's centre. The others stand 1.4 m out at the random angle a, so a
    // = 0 gives x + 1.4 and the same z. The angle is also the yaw, which is why the pot needs it
    // too.
    if (station != 2) {
        x += q16(1.4) * std::cos(a);
        z += q16(1.4) * std::sin(a);
    }
    static const char* const models[3] = {"pot", "flatstone", "smoker"};
    Thing* t = thing_new(station + 17, models[station - 2], x, z, a, q16(0.03), q16(2.2), 0);
    t->owner = 0;
    station_thing_set(station, t);
    sound_pickup();
    said("The " + name + " is up.");
}

// Each bedroll is a new Thing and the pointer moves on to it. Earlier ones stay in thing_list and
// can still be packed from there.
static void place_bedroll() {
    if (!take_one(45)) return;
    Thing* t = thing_new(24, "tarp", ahead_x(q16(1.1)), ahead_z(q16(1.1)), hiker_state.yaw, q16(0.02), q16(2.4), 0);
    t->owner = 0;
    bedroll_scale(t);
    camp_objects.bedroll = t;
    sound_pickup();
    toast("The bedroll is down. You can sleep here tonight.");
}

static void place_chair() {
    if (!take_one(46)) return;
    // Half a turn is added to the hiker's yaw, so the chair faces back towards the hiker. The last
    // two arguments are the hiker's position, which the save does not hold; campobj_restore has to
    // work out a point of its own.
    Thing* t = thing_new_seat("chair", ahead_x(q16(1.1)), ahead_z(q16(1.1)), hiker_state.yaw + 3.14159265f, q16(0.02),
                              hiker_state.x, hiker_state.z);
    t->owner = 0;
    sound_pickup();
    toast("The chair is out. Sit down and look at it for a while.");
}

static void place_fire_ring() {
    if (nearest_fire_distance() < 40.0f) {
        toast("There is a ring here already. A second one this close is just stones.");
        return;
    }
    if (!take_one(59)) return;
    const float yaw = ring2_thing ? ring2_thing->yaw : hiker_state.yaw;
    ring2_place(ahead_x(q16(1.6)), ahead_z(q16(1.6)), yaw);
    // ring2_place has made the Thing by now, so the pointer is set. Owner 0 makes this ring
    // packable, unlike the one far_cabin_unlock puts down with owner -1.
    ring2_thing->owner = 0;
    sound_pickup();
    toast("A ring of stones. Three wood lights it, the same as at camp.");
    map_pin_add(ring2_thing->x, ring2_thing->z, 5, ("Camp, day " + std::to_string(clock_day)).c_str());
}

static void place_small(int item) {
    if (!take_one(item)) return;
    const bool snare = item == 10;
    Thing* t = thing_new(snare ? 9 : 8, snare ? "trap" : "lure", ahead_x(q16(1.2)), ahead_z(q16(1.2)), hiker_state.yaw,
                         q16(0.01), q16(2.2), item);
    if (snare) {
        // thing_new was given the item as id, so a snare would start with id 10.
        // campobj_pack_refusal reads an id above 0 as a caught animal, so it has to be cleared.
        t->id = 0;
        t->owner = 0;
    } else {
        t->timer = 40.0f;
        // Owner -1 keeps a lure out of packable(), so it cannot be picked up again. Its id still
        // holds the item it was made from.
        t->owner = -1;
        if (item == 9 && party_runs_world()) legend_fox_lure(t->x, t->z);
    }
    // Comes after id, owner and timer are set, so that the finished Thing is what gets sent.
    placed_send(t);
    said(std::string("Set the ") + item_name(item) + " down.");
}

void camp_object_place(int item) {
    switch (item) {
    case 23: place_bearbox(); return;
    case 24: place_tarp(); return;
    case 42: case 43: case 44: place_station(item); return;
    case 45: place_bedroll(); return;
    case 46: place_chair(); return;
    case 59: place_fire_ring(); return;
    case 8: case 9: case 10: place_small(item); return;
    default: return;
    }
}

// The item is kept as the Thing's id. An item that item_kind_check answers with a negative number
// leaves nothing on the ground.
void animal_feed(int item) {
    if (item_kind_check(item) < 0) return;
    Thing* t = thing_new(7, "feed", ahead_x(q16(1.2)), ahead_z(q16(1.2)), hiker_state.yaw, q16(0.01), 2.0f, item);
    t->timer = 120.0f;
    placed_send(t);
    Val props = json_object();
    json_object_set(props, "item", json_int(item));
    telemetry_event("animal_fed", props);
    if (item == 64) toast("Seed on the ground. Stand back and wait.");
    else said(std::string("Left ") + item_name(item) + " on the ground for the animals.");
}

// The reverse of the placing handlers. A ring gives an item only with id 1, so the camp's own ring
// cannot be packed, while both kinds of tarp give back 24.
int campobj_item(const Thing* t) {
    if (!t) return -1;
    switch (t->kind) {
    case 2: return t->id == 1 ? 59 : -1;
    case 9: return 10;
    case 15: return 24;
    case 16: return 23;
    case 18: return 46;
    case 19: return 42;
    case 20: return 43;
    case 21: return 44;
    case 24: return 45;
    default: return -1;
    }
}

bool campobj_ownable(const Thing* t) {
    if (!t) return false;
    return t->kind == 9 || t->kind == 16 || t->kind == 24 || (t->kind == 15 && t->id == 1);
}

// Owner 0 is the local player. This leaves out Things with owner -1 and those of other party
// members, whose owner is above 0.
static bool packable(const Thing* t) { return t && t->active && t->owner == 0 && campobj_item(t) >= 0; }

Thing* campobj_nearest_packable() {
    if (hiker_state.swimming || ride_mode != 0) return nullptr;
    Thing* best = nullptr;
    // Distances are compared squared, so the limit starts at 2.6 * 2.6 = 6.76. The strict test
    // below leaves a tie with the Thing that comes first in thing_list.
    float best_d = q16(2.6) * q16(2.6);
    for (Thing* t : thing_list) {
        if (!packable(t)) continue;
        const float dx = t->x - hiker_state.x, dz = t->z - hiker_state.z, d = dx * dx + dz * dz;
        if (d < best_d) {
            best_d = d;
            best = t;
        }
    }
    return best;
}

// Changes nothing, so it can be asked at any time. campobj_pack_up relies on an empty answer
// before it touches the Thing or the pack.
std::string campobj_pack_refusal(const Thing* t) {
    if (!t) return "";
    if (t->kind >= 19 && t->kind <= 21 && station_slots_used(t->kind - 17) > 0)
        return "Something is cooking in it. Let it finish first.";
    // Both rings share one lit flag, so the flag alone cannot tell which of them burns. Only the
    // ring nearest to the hiker is refused.
    if (t->kind == 2 && fire_state.lit) {
        const Thing* f = nearest_fire();
        if (f && f->uid == t->uid) return "The ring is still burning. Let the fire die down first.";
    }
    if (t->kind == 9 && t->id > 0) return "There is an animal in the snare. Check it first.";
    // The fish must fit all together. With room for 10, 6 in the pack and 5 in the box, 10 < 11
    // refuses.
    if (t->kind == 16 && bear_box_fish > 0 && carry_capacity(2) < bear_box_fish + pack_counts[2])
        return "The fish in the box will not fit in the pack.";
    const int item = campobj_item(t);
    if (item >= 0 && pack_counts[item] >= carry_capacity(item)) return "There is no room for it in the pack.";
    return "";
}

std::string campobj_pack_prompt(const Thing* t) {
    if (!packable(t)) return "";
    return std::string("[") + binding_text(21) + "] Pack up the " + item_name(campobj_item(t));
}

bool campobj_pack_up(Thing* t) {
    if (!packable(t)) return false;
    const std::string why = campobj_pack_refusal(t);
    if (!why.empty()) {
        said(why);
        return false;
    }
    const int item = campobj_item(t);
    // The hide goes through hide_take_down so that hide_pitched is cleared as well; the ring tarp
    // has its own flag, tarp_up, cleared below.
    if (t->kind == 15 && t->id == 1) hide_take_down();
    else thing_hide(t);
    if (t->kind == 15 && t->id == 0) tarp_up = 0;
    if (t->kind == 16) {
        const int room = inv_room(2);
        pack_add(2, bear_box_fish < room ? bear_box_fish : room);
        bear_box_fish = 0;
        bearbox_collider_switch(0);
    }
    pack_add(item, 1);
    said(std::string("The ") + item_name(item) + " is packed away.");
    sound_pickup();
    return true;
}

void campobj_pack_input() {
    if (Thing* t = campobj_nearest_packable()) campobj_pack_up(t);
}

// Writes one flat array with four integers for each object. Positions are cut to whole
// thousandths, so an x of 12.3456 is stored as 12345. The second ring is not here, because
// campfire_to_json saves it.
Val campobj_to_json() {
    Val arr = json_array();
    for (const Thing* t : thing_list) {
        if (!t || !t->active || t->owner != 0) continue;
        if (t->kind != 9 && t->kind != 18 && t->kind != 24 && !(t->kind == 15 && t->id == 1)) continue;
        json_array_push(arr, json_int(t->kind));
        json_array_push(arr, json_int((int32_t)(t->x * 1000.0f)));
        json_array_push(arr, json_int((int32_t)(t->z * 1000.0f)));
        json_array_push(arr, json_int((int32_t)(t->yaw * 1000.0f)));
    }
    return arr;
}

void campobj_from_json(const Val& obj) {
    if (!json_object_has(obj, "placed")) return;
    const Val& a = json_object_get(obj, "placed");
    if (json_tag(a) != JSON_ARR) return;
    const int n = json_len(a);
    // A group is read only when all four numbers are there: a length of 10 gives the groups at 0
    // and 4 and drops the last two numbers.
    for (int i = 0; i + 3 < n; i += 4)
        campobj_restore(json_as_int(json_at(a, i)), (float)json_as_int(json_at(a, i + 1)) / 1000.0f,
                        (float)json_as_int(json_at(a, i + 2)) / 1000.0f, (float)json_as_int(json_at(a, i + 3)) / 1000.0f);
}

// Puts an object back without touching the pack. Snares, chairs and bedrolls are made new on each
// call, so running it twice on the same data would double them.
void campobj_restore(int kind, float x, float z, float yaw) {
    Thing* t = nullptr;
    switch (kind) {
    case 9: t = thing_new(9, "trap", x, z, yaw, q16(0.01), q16(2.2), 0); break;
    case 15: hide_at(x, z, yaw); return;
    case 18:
        // The point passed for the seat is worked out from the yaw, one unit from the chair: yaw 0
        // gives (x, z - 1).
        t = thing_new_seat("chair", x, z, yaw, q16(0.02), x - std::sin(yaw), z - std::cos(yaw));
        break;
    case 24:
        t = thing_new(24, "tarp", x, z, yaw, q16(0.02), q16(2.4), 0);
        bedroll_scale(t);
        camp_objects.bedroll = t;
        break;
    // An unknown kind must leave here, as t is still null and the owner line below would use it.
    default: return;
    }
    t->owner = 0;
}

// Leaves camp_objects alone, so another member's hide or bedroll never replaces the player's own.
// Hides and rings get id 1, as the local ones do, and a kind without a case gets the trap model.
Thing* campobj_make(int owner, int kind, float x, float z, float yaw) {
    const char* model = "trap";
    float reach = q16(2.2);
    switch (kind) {
    case 15: model = "tarp"; reach = q16(2.6); break;
    case 24: model = "tarp"; reach = q16(2.4); break;
    case 16: model = "bearbox"; reach = q16(2.4); break;
    case 7: model = "feed"; reach = 2.0f; break;
    case 8: model = "lure"; break;
    case 2: model = "firering"; break;
    default: break;
    }
    Thing* t = thing_new(kind, model, x, z, yaw, q16(0.02), reach, kind == 15 || kind == 2 ? 1 : 0);
    t->owner = owner;
    if (kind == 24) bedroll_scale(t);
    return t;
}

void things_hide_owner(int pid) {
    // Owner 0 marks the player's own objects and -1 those of nobody, so without this test such a
    // pid would clear them away.
    if (pid <= 0) return;
    for (Thing* t : thing_list)
        if (t && t->owner == pid) thing_hide(t);
}
