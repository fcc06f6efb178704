/*
 * Moves the animals through their day: needs, alarm, flight, feeding, snares and the bear's
 * charge. animals_tick is the way in; it gathers the baits, then steps the animals near a player
 * through animal_update or bird_update and places their models. animal_update first ages needs and
 * timers, then turns what the hikers give away into an alert level, which may change the state,
 * and at last acts on that state. States hand over through state, timer and target, with to_wander
 * and to_rest as the usual way back to calm behaviour. In a party, some results are also sent as
 * messages to other players.
 */
#include "game/life/behaviour.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/camp/animal_sign.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/poses.h"
#include "game/life/ranges.h"
#include "game/life/senses.h"
#include "game/life/species.h"
#include "game/life/tracks.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/players.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/terrain_height.h"

BehaviourState behaviour_state = {0, 0, 0.0f, -1};

// The things a bait can be (kinds 7 to 9), in the list's order, gathered once an animals' tick: the list
// holds thousands of plants, bushes and signs. Things are not deleted during a tick; one added meanwhile
// (a new serial or length) has them gathered again.
struct BaitScan {
    std::vector<Thing*> things;
    size_t n = 0;
    int serial = -1;
    // Set only while animals_tick runs its loop. At other times animal_find_bait walks the whole
    // thing_list instead of this shorter copy.
    bool on = false;
};
static BaitScan bait_scan;

static const float PI_F = 3.14159265358979f;

// Squared distance on the ground plane, height left out. Callers compare it with a squared radius
// and save the root.
static float dist2(float ax, float az, float bx, float bz) {
    const float dx = ax - bx, dz = az - bz;
    return dx * dx + dz * dz;
}

// Brings a home outside its range back to 0.9 of the radius, on the same bearing. With radius 100
// and a home 150 m out, k is 0.6 and the home lands at 90 m, so the next call leaves it alone.
void animal_home_clamp(Animal* a) {
    if (!a) return;
    const Range* r = range_get(a->rg);
    if (!r) return;
    const float dx = a->home_x - r->x, dz = a->home_z - r->z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d < r->r || d <= 0.0f) return;
    const float k = q16(0.9) * r->r / d;
    a->home_x = r->x + dx * k;
    a->home_z = r->z + dz * k;
}

// Size class 0 is held by any snare, class 1 only with the padded one, larger ones never. The
// range check keeps a bad species from indexing the table.
bool snare_can_hold(int species) {
    if (species < 0 || species >= SPECIES_COUNT) return false;
    const int size = species_table.size_class[species];
    return size == 0 || (size <= 1 && gear_padded_snare());
}

void animal_turn_toward(Animal* a, float tx, float tz, float rate, float dt) {
    // Yaw 0 faces -z, so the difference is taken from target to animal: a target straight ahead at
    // -z gives atan2(0, 10) = 0. The wrap makes the turn go the shorter way round.
    const float want = std::atan2(a->x - tx, a->z - tz);
    float d = angle_wrap(want - a->yaw);
    const float lim = rate * dt;
    if (d > lim) d = lim;
    if (d < -lim) d = -lim;
    a->yaw += d;
}

// Takes one step if the new ground is 0.6 above the water or more and rises no more than 1.2 times
// the step length; going down has no limit. At speed 5 and dt 0.02 the step is 0.1 and the rise
// allowed is 0.12. True means the animal moved.
bool animal_step(Animal* a, float dt) {
    const float s = a->speed * dt;
    if (s < q16(0.0001)) return false;
    const float nx = a->x - std::sin(a->yaw) * s, nz = a->z - std::cos(a->yaw) * s;
    const float g = terrain_height(nx, nz);
    if (g >= water_level_at(nx, nz) + q16(0.6) && g - a->y <= q16(1.2) * s) {
        a->x = nx;
        a->z = nz;
        a->y = g;
        a->track_d += s;
        const int kind = species_table.track_kind[a->sp];
        // Distance adds up over many small steps, so prints come about 2.8 apart whatever the
        // frame rate. Track kind 0 leaves none.
        if (kind > 0 && a->track_d > q16(2.8)) {
            a->track_d = 0.0f;
            track_lay(kind, a->x, a->z, a->yaw, a->sp, a->legend);
            if (party_mode == 1) sign_send(kind + 10, a->x, a->z, a->yaw, a->sp, a->legend, a->scale);
        }
        return true;
    }
    // Blocked: turn 75 degrees to try another way. The zeroed timer ends the state of callers that
    // test it after the step, so a wander turns to rest and a charge is given up.
    a->yaw += 75.0f * PI_F / 180.0f;
    a->timer = 0.0f;
    return false;
}

void animal_wander_target(Animal* a, float radius) {
    const float ang = 2.0f * PI_F * rand_unit();
    // The distance itself is drawn evenly, not the area, so targets crowd towards home.
    const float d = rand_unit() * radius;
    a->tx = a->home_x + std::cos(ang) * d;
    a->tz = a->home_z + std::sin(ang) * d;
}

bool animal_at_target(const Animal* a, float r) { return dist2(a->x, a->z, a->tx, a->tz) < r * r; }

static bool bait_draws(const Animal* a, Thing* t) {
    const int sp = a->sp;
    const int meat = species_table.meat_eater[sp];
    switch (t->kind) {
    case 9:
        // An id of 0 is an empty snare, as target_reached writes species + 1 into it. The coin is
        // tossed on each search, so an animal that passes by once may still step in later.
        return t->id == 0 && snare_can_hold(sp) && rand_unit() > 0.5f;
    case 8:
        if (t->id == 9) return meat != 0;
        if (t->id == 8) return !meat && sp != 9;
        return false;
    case 7:
        if (t->id == 1) return !meat;
        if (t->id == 2 || t->id == 3) return meat != 0;
        if (t->id == 20) return sp == 9;
        return false;
    default:
        return false;
    }
}

static bool bait_kind(const Thing* t) { return t && (t->kind == 7 || t->kind == 8 || t->kind == 9); }

static void bait_scan_gather() {
    bait_scan.things.clear();
    for (Thing* t : thing_list)
        if (bait_kind(t)) bait_scan.things.push_back(t);
    bait_scan.n = thing_list.size();
    bait_scan.serial = thing_serial;
}

Thing* animal_find_bait(Animal* a) {
    // The gathered pointers are refreshed when the list's length or serial has moved on, before
    // any of them is read.
    if (bait_scan.on && (bait_scan.n != thing_list.size() || bait_scan.serial != thing_serial)) bait_scan_gather();
    const std::vector<Thing*>& list = bait_scan.on ? bait_scan.things : thing_list;
    Thing* best = nullptr;
    float bd = 70.0f * 70.0f;
    for (Thing* t : list) {
        if (!bait_kind(t) || !t->active) continue;
        const float d = dist2(t->x, t->z, a->x, a->z);
        // Distance is tested before bait_draws, so the random toss for a snare is spent only on
        // things nearer than the best so far. Beyond 70 m nothing draws.
        if (!(d < bd)) continue;
        if (!bait_draws(a, t)) continue;
        bd = d;
        best = t;
    }
    return best;
}

void bear_shove(float x, float z) {
    HikerState& h = hiker_state;
    float dx = h.x - x, dz = h.z - z;
    float len = std::sqrt(dx * dx + dz * dz);
    // Keeps the division below from hitting zero when hiker and bear stand on the same spot. A
    // hiker 2 m east of the bear ends 8 m east of it.
    if (len < q16(0.1)) len = q16(0.1);
    hiker_place(h.x + dx / len * 6.0f, h.z + dz / len * 6.0f, h.yaw);
    needs.energy = std::fmax(needs.energy - 15.0f, 0.0f);
    if (pack_counts[2] > 0) {
        pack_counts[2] = 0;
        toast("The bear shoved you off and took your fish!");
    } else {
        toast("The bear shoved you back and lost interest.");
    }
}

void animal_shove_hiker(Animal* a) {
    if (a) bear_shove(a->x, a->z);
}

// Matches a held animal to a snare by place, within 1.5 m, and needs no target pointer.
// snare_animal relies on it in party mode 2 and compares target uids otherwise.
Animal* animal_snared_at(const Thing* snare) {
    if (!snare) return nullptr;
    for (Animal* a : animal_list)
        if (a->alive && a->state == 5 && dist2(a->nx, a->nz, snare->x, snare->z) < q16(1.5) * q16(1.5)) return a;
    return nullptr;
}

Animal* snare_animal(const Thing* snare) {
    if (!snare) return nullptr;
    if (party_mode == 2) return animal_snared_at(snare);
    for (Animal* a : animal_list)
        if (a->alive && a->state == 5 && a->target && a->target->uid == snare->uid) return a;
    return nullptr;
}

// Lets the animal bolt for 4 seconds. With net role 3 the release is also queued as a message, and
// the local copy changes at once without waiting for a reply. Clearing the target cuts the link
// snare_animal looks for.
void animal_release(Animal* a) {
    if (!a) return;
    if (net_role == 3) {
        msg_begin();
        msg_write_int(a->nid);
        net_queue(0, 34, 1);
    }
    a->state = 2;
    a->timer = 4.0f;
    a->calm = 0.0f;
    a->target = nullptr;
}

// Raises thirst and hunger by game hours, up to 100. At 6 in the morning thirst grows 8 * 1.8 =
// 14.4 an hour; an animal fleeing at noon gets 12 * 3 = 36. animal_update looks for water or food
// once either passes 60.
void animal_needs_tick(Animal* a, float hours) {
    const float h = clock_hour;
    float thirst = h > 11.0f && h < 16.0f ? 12.0f : 8.0f, hunger = 5.0f;
    if (a->state == 2 || a->state == 6) {
        thirst *= 3.0f;
        hunger *= 2.0f;
    }
    if ((h > 5.0f && h < 8.0f) || (h > 18.0f && h < 21.0f)) thirst *= q16(1.8);
    a->thirst = std::fmin(a->thirst + thirst * hours, 100.0f);
    a->hunger = std::fmin(a->hunger + hunger * hours, 100.0f);
    if (species_table.track_kind[a->sp] == 0) return;
    a->scat_t -= 60.0f * hours;
    if (a->scat_t > 0.0f) return;
    // The wait is in game minutes, two to seven hours. It restarts even when no player is within
    // 500 m, so droppings do not pile up for a later visit.
    a->scat_t = 120.0f + 300.0f * rand_unit();
    if (ply_near(a->x, a->z) <= 500.0f * 500.0f) animal_drop_scat(a, a->sp);
}

// Charge distance by the difficulty in force; 0 on Gentle.
static float charge_distance() {
    // A result of 0 switches the charge off, because no distance can be below it.
    switch (party_difficulty()) {
    case 0: return 6.0f;
    case 2: return 14.0f;
    case 3: return 0.0f;
    default: return 9.0f;
    }
}

static void to_wander(Animal* a, float timer, bool home_here) {
    a->state = 1;
    a->timer = timer;
    // Home moves before the target is drawn, since animal_wander_target picks its point around
    // home. Flight and feeding at a spot use this to settle the animal where it ended up.
    if (home_here) {
        a->home_x = a->x;
        a->home_z = a->z;
        animal_home_clamp(a);
    }
    animal_wander_target(a, species_table.roam[a->sp]);
}

static void to_rest(Animal* a, float timer) {
    a->state = 0;
    a->timer = timer;
}

// The bear reaches the hiker of a slot.
static void bear_reaches(Animal* a, int slot) {
    if (slot == 0) {
        animal_shove_hiker(a);
        return;
    }
    // Other hikers are reached only from the side with net role 1 in party mode 1, which tells the
    // owner of that slot to take the shove.
    if (party_mode != 1 || net_role != 1 || slot >= (int)ply_table.size()) return;
    const int peer = net_peer_by_pid(ply_table[(size_t)slot]->pid);
    if (peer < 0) return;
    msg_begin();
    float v[2] = {a->x, a->z};
    int bits[2];
    // The message carries ints, so the float bits are copied unchanged: 1.5 travels as 0x3FC00000.
    // A plain cast would lose the fraction.
    std::memcpy(bits, v, sizeof bits);
    msg_write_int(bits[0]);
    msg_write_int(bits[1]);
    net_queue(peer, 38, 1);
}

// A feed eaten: the local player's feed earns the thanks, a guest's feed tells its owner.
static void feed_eaten(Animal* a, Thing* feed) {
    thing_hide(feed);
    // Calm runs down in game minutes, so this lasts three game hours, during which a fed bear
    // starts no charge.
    a->calm = 180.0f;
    a->fed += 1;
    if (feed->owner < 1) {
        wildlife_masks.fed_mask |= 1 << a->sp;
        trip_fed = 1;
        standing_add(1);
        quest_progress(7, a->sp, 1);
        toast((std::string("The ") + animal_name(a) + " ate what you left and settled.").c_str());
    } else {
        snare_catch_send(feed->owner, 1, a->sp, feed->x, feed->z);
    }
}

// Arrival at the target: eat, sniff or step into the snare.
static void target_reached(Animal* a) {
    Thing* t = a->target;
    a->speed = 0.0f;
    if (t->kind == 7) {
        a->state = 4;
        a->timer = 14.0f;
    } else if (t->kind == 9 && snare_can_hold(a->sp)) {
        // Stored as species + 1 so that 0 stays free for an empty snare: species 3 is written as
        // 4. The animal is then moved onto the snare, since it may have stopped up to 1.3 m short.
        t->id = a->sp + 1;
        a->state = 5;
        a->x = t->x;
        a->z = t->z;
        a->y = terrain_height(t->x, t->z);
        if (t->owner > 0) snare_catch_send(t->owner, 2, a->sp, t->x, t->z);
    } else {
        a->state = 4;
        a->timer = 9.0f;
    }
}

// One step of a ground animal. Timers and alert run on dt, in seconds, while needs, calm and spook
// run on game hours. The order matters: alert is settled before the state changes, and those come
// before the switch, so a fright or a charge is acted on in the same step.
void animal_update(Animal* a, float dt, float hours) {
    const SpeciesTable& S = species_table;
    const int sp = a->sp;
    // 1.
    animal_needs_tick(a, hours);
    // 2.
    const float f = ply_near_dist(a->x, a->z);
    // Copied straight after ply_near_dist, so later player lookups cannot change which hiker the
    // rest of this step flees from or charges.
    const int near_slot = ply_near_slot;
    a->timer -= dt;
    if (a->calm > 0.0f) a->calm -= 60.0f * hours;
    if (a->spook > 0.0f) a->spook -= 60.0f * hours;
    // 3. The alert source: the nearest hiker first, then the local one and the other party slots.
    int src = near_slot;
    float best_n = 0.0f, best = 0.0f;
    auto consider = [&](int slot, bool first) {
        const float d = std::hypot(a->x - ply_x(slot), a->z - ply_z(slot));
        const float n = animal_notice(a, slot, d), c = animal_calm_rate(a, slot);
        // The score is notice minus calming, in alert points a second. The first slot is taken
        // even when negative, so alert can fall: notice 10 against calming 15 gives -5 a second.
        if (first || n - c > best) {
            best = n - c;
            best_n = n;
            src = slot;
        }
    };
    // The nearest slot again would give its own score back, which never wins over itself.
    consider(near_slot, true);
    if (near_slot != 0) consider(0, false);
    for (int i = 1; i < PLY_SLOTS; ++i)
        if (i != near_slot && ply_on(i)) consider(i, false);
    // Below this the old suspicion point stays, so the animal keeps minding the last place it
    // noticed someone.
    if (best_n > q16(0.05)) {
        a->sus_x = ply_x(src);
        a->sus_z = ply_z(src);
    }
    // 4.
    a->alert = std::fmin(std::fmax(a->alert + best * dt, 0.0f), 100.0f);
    // 5.
    if (a->state == 5) {
        // A snared animal goes no further: it gets hungry and alert but cannot flee, charge or
        // feed.
        a->speed = 0.0f;
        return;
    }
    // 6.
    const float cd = charge_distance();
    // Only species 2 charges, and not while calm is left. The state is set here and carried out by
    // case 6 below.
    if (sp == 2 && a->state != 6 && f < cd && !(a->calm > 0.0f)) {
        a->state = 6;
        a->timer = 2.5f;
        if (!behaviour_state.bear_warned) {
            behaviour_state.bear_warned = 1;
            toast("The bear huffs and comes at you. Back away!");
        }
    }
    // 7.
    if (sp != 9 && a->state != 4 && a->state != 5 && a->state != 6) {
        // Three bands: above 25 the animal stops and looks, above 60 it edges away, above 95 it
        // bolts. Feeding, snared and charging animals are left out, as is species 9.
        if (a->alert > 95.0f) {
            if (a->state != 2) {
                if (sp == 4) sound_animal_call(4, a->x, a->z);
                a->state = 2;
                a->timer = 3.0f + 3.0f * rand_unit();
                a->spook = 120.0f + 180.0f * rand_unit();
                // Lowered so that the alert has to climb 25 points again before it can set off a
                // new flight.
                a->alert = 70.0f;
            }
        } else if (a->alert > 60.0f) {
            if (a->state != 2 && a->state != 13 && a->alert > a->seen) {
                a->state = 13;
                a->timer = 2.0f + 2.0f * rand_unit();
            }
        } else if (a->alert > 25.0f) {
            if (a->state != 12 && a->state != 13 && a->alert > a->seen) {
                a->state = 12;
                a->timer = 1.5f + 2.5f * rand_unit();
            }
        }
        a->seen = std::fmax(a->seen, a->alert);
        // seen trails the alert and sinks 4 a second. After a second in which alert drops from 50
        // to 40, seen is still 46, so an animal that is quickly calming starts no new look or
        // retreat.
        a->seen = std::fmax(a->seen - 4.0f * dt, 0.0f);
    }
    // 8.
    const float hx = ply_x(near_slot), hz = ply_z(near_slot);
    switch (a->state) {
    case 2:
        // Aims at the hiker's position mirrored through the animal: at 10 with the hiker at 7, it
        // heads for 13. The nearest hiker counts here, not the one that raised the alert.
        animal_turn_toward(a, a->x + (a->x - hx), a->z + (a->z - hz), 5.0f, dt);
        a->speed = S.run_speed[sp];
        animal_step(a, dt);
        if (a->timer <= 0.0f) to_wander(a, 5.0f, true);
        return;
    case 12: case 13:
        if (a->state == 13) {
            // State 13 walks away from the suspicion point at 0.8 of walking speed, while state 12
            // stands still and turns to face it.
            animal_turn_toward(a, a->x + (a->x - a->sus_x), a->z + (a->z - a->sus_z), q16(2.6), dt);
            a->speed = q16(0.8) * S.walk_speed[sp];
            animal_step(a, dt);
        } else {
            a->speed = 0.0f;
            animal_turn_toward(a, a->sus_x, a->sus_z, q16(2.2), dt);
        }
        if (a->timer <= 0.0f) to_wander(a, 3.0f + 4.0f * rand_unit(), false);
        return;
    case 9: case 10:
        // The spot can go inactive while the animal is on its way, so it is checked on each step
        // before its position is used.
        if (!a->spot || !a->spot->active) {
            a->spot = nullptr;
            to_rest(a, 2.0f);
            return;
        }
        a->tx = a->spot->x;
        a->tz = a->spot->z;
        animal_turn_toward(a, a->tx, a->tz, 2.0f, dt);
        a->speed = S.walk_speed[sp];
        animal_step(a, dt);
        if (animal_at_target(a, 2.0f)) {
            a->state = 11;
            a->timer = 6.0f + 10.0f * rand_unit();
        }
        a->timer -= dt;
        if (a->timer < -600.0f) to_rest(a, 3.0f);
        return;
    case 11: {
        a->speed = 0.0f;
        a->timer -= dt;
        // Bound to the one need this spot serves: thirst for kind 25, hunger otherwise. At 600 an
        // hour a need of 100 is gone in ten game minutes.
        float& need = a->spot && a->spot->kind == 25 ? a->thirst : a->hunger;
        need = std::fmax(need - 600.0f * hours, 0.0f);
        if (a->timer <= 0.0f || std::fmin(a->thirst, a->hunger) < 1.0f) to_wander(a, 6.0f, true);
        return;
    }
    case 0: case 1: {
        if (a->thirst > 60.0f || a->hunger > 60.0f) {
            // The stronger need chooses, and a tie goes to food. If no spot is found, the animal
            // carries on with bait and wandering below.
            const int kind = a->hunger < a->thirst ? 25 : 26;
            if (Thing* spot = animal_range_spot(a, kind)) {
                a->spot = spot;
                a->state = kind == 25 ? 9 : 10;
                a->timer = 120.0f;
                return;
            }
        }
        if (Thing* bait = animal_find_bait(a)) {
            a->target = bait;
            a->state = 3;
            break;  // on to the target in this same step
        }
        if (a->state == 0) {
            a->speed = 0.0f;
            if (a->timer <= 0.0f) {
                // Rolled once per rest, because the state changes right after: about 6 rests in
                // 100 leave a bed, and only for species that leave tracks.
                if (a->timer > -6.0f && S.track_kind[sp] > 0 && rand_unit() < q16(0.06)) animal_bed_place(a);
                a->state = 1;
                a->timer = 6.0f + 10.0f * rand_unit();
                animal_home_clamp(a);
                animal_wander_target(a, S.roam[sp]);
            }
        } else {
            animal_turn_toward(a, a->tx, a->tz, 2.0f, dt);
            a->speed = S.walk_speed[sp];
            animal_step(a, dt);
            if (animal_at_target(a, q16(1.5)) || a->timer <= 0.0f) to_rest(a, 3.0f + 8.0f * rand_unit());
        }
        return;
    }
    case 4: {
        a->speed = 0.0f;
        if (a->timer > 0.0f) return;
        Thing* t = a->target;
        // Checked again because the feed may have gone during the 14 seconds of eating. Only kind
        // 7 is used up; a lure stays where it is.
        if (t && t->kind == 7 && t->active) feed_eaten(a, t);
        a->target = nullptr;
        to_wander(a, 4.0f, false);
        return;
    }
    case 6:
        animal_turn_toward(a, hx, hz, 4.0f, dt);
        a->speed = S.run_speed[sp];
        animal_step(a, dt);
        // Uses the distance measured at the start of the step, before this move. The calm set on
        // contact gives the hiker 30 game minutes without a new charge; a charge that merely times
        // out sets none, so staying close brings the next.
        if (f < q16(2.6)) {
            bear_reaches(a, near_slot);
            to_wander(a, 8.0f, false);
            a->calm = 30.0f;
        } else if (a->timer <= 0.0f) {
            to_wander(a, 6.0f, false);
        }
        return;
    default:
        break;
    }
    if (a->state != 3) return;
    // State 3: to the bait, lure or snare.
    if (!a->target || !a->target->active) {
        a->target = nullptr;
        to_rest(a, 2.0f);
        return;
    }
    animal_turn_toward(a, a->target->x, a->target->z, 3.0f, dt);
    a->speed = S.walk_speed[sp];
    // Walks until within 1.3 m, then target_reached decides by the kind of thing.
    if (dist2(a->x, a->z, a->target->x, a->target->z) >= q16(1.3) * q16(1.3)) {
        animal_step(a, dt);
        return;
    }
    target_reached(a);
}

// Steps all animals once. Baits are gathered a single time before the loop, so each search scans a
// short list instead of thousands of things.
void animals_tick(float dt, float hours) {
    BehaviourState& B = behaviour_state;
    // 1.
    birdseed_scan(dt);
    // 2.
    if (animal_list.empty()) return;
    animals_sightings(dt);
    animal_calls_tick(dt, false);
    // 3.
    bait_scan_gather();
    bait_scan.on = true;
    for (size_t i = 0; i < animal_list.size(); ++i) {
        Animal* a = animal_list[i];
        if (!a->alive) continue;
        // 3.1 Legends outside their hours.
        if (a->legend && (a->sp == 1 || a->sp == 2) && !legend_active_hour(a->sp)) {
            // Hidden and skipped, not removed: its needs and position stand still until its hours
            // come round again.
            if (a->actor) a->actor->visible = 0;
            continue;
        }
        if (a->legend && a->sp == 3 && !(clock_hour > 20.0f) && !(clock_hour < 6.0f)) {
            // The legend of species 3 is ended for good between 6 and 20 o'clock. The shared
            // pointer is cleared with it, so nothing goes on following a dead animal.
            a->alive = 0;
            if (a->actor) a->actor->visible = 0;
            if (legend_state.fox == a) legend_state.fox = nullptr;
            continue;
        }
        // 3.2.
        if (survey_day_hidden(a)) {
            if (a->actor) a->actor->visible = 0;
            continue;
        }
        // 3.3..3.4.
        if (a->actor) a->actor->visible = 1;
        // Two distances: d to the nearest player decides what is simulated and posed, e to the
        // local hiker decides what counts as seen.
        const float d = ply_near_dist(a->x, a->z);
        const float e = animal_hiker_dist(a);
        // Far animals are frozen whole, hunger and timers included, and carry on from the same
        // state when a player comes near.
        if (d > 900.0f) continue;
        // 3.5.
        const bool bird = species_table.bird[a->sp] != 0;
        // The pin is an index into animal_list, which is why the loop counts. The pinned animal
        // does not act, but is still placed and posed.
        if ((int)i == B.trail_pin) a->speed = 0.0f;
        else if (bird) bird_update(a, dt);
        else animal_update(a, dt, hours);
        // 3.6.
        const float stride = bird ? q16(0.6) : q16(1.2) * a->scale;
        // Advances the gait by distance covered, so feet keep pace with the ground: 0.6 m at scale
        // 1 is half a stride, or pi. The remainder keeps the phase within one turn.
        if (stride > 0.0f) a->phase = std::fmod(a->phase + a->speed * dt / stride * 2.0f * PI_F, 2.0f * PI_F);
        // 3.7..3.9.
        if (e < 60.0f) wildlife_masks.seen |= 1 << a->sp;
        if (d < 160.0f) a->pose_due = 1;
        if (a->actor) {
            a->actor->scale = a->scale;
            actor_place(a->actor, a->x, a->y, a->z, a->yaw);
        }
    }
    // Switched off because the gathered pointers are only good for this tick; things may be
    // deleted before the next one.
    bait_scan.on = false;
}
