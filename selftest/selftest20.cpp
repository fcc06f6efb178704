// Test 20: the valley's other hikers: how many are about through a day, half an hour of walking (none in
// the lake, no vendor's name, no shared name), a sighting, a walker's noise; then three days of comings
// and goings, the wardrobe and the talk Things, an angler and a photographer out for the elk.
#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/life/behaviour.h"
#include "game/life/legends.h"
#include "game/life/people.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/quests/side_jobs.h"
#include "game/trip/maps.h"
#include "game/trip/trip_start.h"
#include "game/trip/world_step.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"
#include "game/items/photo_roll.h"
#include "runtime/rnd.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

namespace {

// Runs the simulation of other hikers at speed and counts what goes wrong, reading person_list,
// the actor list and the Things they own. selftest20 enters play, samples the numbers through a
// day, checks positions, names, a sighting line and walking noise, then hands over to
// selftest20_part2. That second part depends on play having been entered; it clears the people and
// runs three days, then stages an angler and an elk photographer. The clock, people and legend
// spots are shared globals, so the scenes reset them before use and clear up at the end.
constexpr float CLOCK_STEP = 105.0f / 65536.0f;

// The clock and the sky are set together, so that people and light agree on the hour.
void set_hour(float h) {
    clock_hour = h;
    sky_set_hour(h);
}

// The water level over a point: its water body's, else the sea's, 0 with no map.
float water_level_here(float x, float z) {
    if (!map_current) return 0.0f;
    // Body numbers start at 1 and the level table at 0, so body 2 reads lk_lvl[1]. A number
    // outside 1 to MAP_LAKES falls back to the sea level.
    const int b = water_body_at(x, z);
    if (b >= 1 && b <= MAP_LAKES) return map_current->lk_lvl[b - 1];
    return map_current->sea;
}

// Compares measurements and counts instead of pointers, so a second copy of the same model still
// matches. Exact float equality is enough for copies. Two missing models count as equal, one
// missing model does not.
bool same_model(const Model* a, const Model* b) {
    if (!a || !b) return !a && !b;
    return a->radius == b->radius && a->height == b->height && a->ymin == b->ymin && a->tris == b->tris &&
           a->prims.size() == b->prims.size();
}

// A wardrobe body that failed to load is skipped; otherwise an actor without a model would match
// it, since two nulls compare as equal.
bool body_model(const Model* m, const Model* male, const Model* female) {
    return (male && same_model(m, male)) || (female && same_model(m, female));
}

float dist(float ax, float az, float bx, float bz) { return std::sqrt((ax - bx) * (ax - bx) + (az - bz) * (az - bz)); }

// A missing actor reads as -1, so ids can be compared without a null test first.
int actor_id(const Actor* a) { return a ? a->id : -1; }

// A body is accounted for when its id belongs to the player, the lost hiker, a vendor or an active
// person. A person who is no longer active does not count, so a body left visible after someone
// has gone is caught. The actor passed in must not be null.
bool owned(const Actor* a) {
    if (a->id == actor_id(hiker_state.actor) || a->id == actor_id(lost_hiker_actor)) return true;
    for (const Actor* v : vendor_figure_actors)
        if (v && v->id == a->id) return true;
    for (const Person* p : person_list)
        if (p->active && p->actor && p->actor->id == a->id) return true;
    return false;
}

// Run before and after the elk scene, so that neither an old spot nor the one staged here carries
// over.
void legend_slots_reset() {
    legends_state_init();
    LegendSpots& s = legend_spots;
    for (int i = 0; i < LEGEND_SLOTS; ++i) {
        s.x[i] = s.z[i] = 0.0f;
        s.days[i] = 0;
        s.pinned[i] = 0;
        s.last_cue[i] = -1000;
    }
}

}  // namespace

// The tallies of all scenes are gathered first and judged together in the last statement, so one
// failure does not hide the reports of the others. The exception is the photographer: with nobody
// out for the elk it returns 0 at once.
int selftest20_part2() {
    people_clear();
    const Model* male = look_model(0);
    const Model* female = look_model(1);
    int clashes = 0, unowned = 0, stops = 0, camper_hours = 0, camped = 0;
    float longest = 0.0f;
    int acts[8] = {};
    for (int d = 0; d < 3; ++d)
        for (int h = 0; h < 24; ++h) {
            // The days run from 3 to 5, and setting the clock anew makes up for the part of each
            // hour that is not simulated.
            clock_day = d + 3;
            set_hour((float)h + 0.1f);
            // 300 ticks of 0.1 s move the clock by 300 x 105 / 65536, about 0.48 hours, so an hour
            // begun at 8.1 ends near 8.58.
            for (int r = 0; r < 300; ++r) {
                people_tick(0.1f);
                clock_hour += CLOCK_STEP;
                // Samples what people are doing at ticks 0, 50, 100, 150, 200 and 250, six times
                // an hour. Acts outside 0 to 7 are left out, as the table has eight places.
                if (r % 50 == 0)
                    for (const Person* p : person_list)
                        if (p->active && p->act >= 0 && p->act < 8) ++acts[p->act];
            }
            // From here on the checks run once per simulated hour, so a stray body that stays for
            // five hours adds 5 to the count.
            clashes += people_vendor_names_count();
            if (actor_list)
                for (const Actor* a : *actor_list) {
                    if (!a || !a->visible || !body_model(a->model, male, female) || owned(a)) continue;
                    // The first stray is described in full and later ones are just counted. The
                    // slot search ignores whether the person is active, which tells a body left by
                    // someone who has gone from one with no person behind it.
                    if (unowned == 0) {
                        int slot = -1;
                        for (size_t i = 0; i < person_list.size(); ++i)
                            if (person_list[i]->actor && person_list[i]->actor->id == a->id) slot = (int)i;
                        selftest_say("selftest20: a body nobody owns - actor " + selftest_str(a->id) + ", slot " + selftest_str(slot) +
                                     ", " + selftest_num(dist(a->x, a->z, town_pos.x, town_pos.z)) +
                                     " m from the town, " +
                                     selftest_num(dist(a->x, a->z, hiker_state.x, hiker_state.z)) +
                                     " m from the player (actor " + selftest_str(actor_id(hiker_state.actor)) + "), lost hiker " +
                                     selftest_str(actor_id(lost_hiker_actor)) + " visible " +
                                     selftest_str(lost_hiker_actor ? lost_hiker_actor->visible : 0) + ", pp_n " +
                                     selftest_str(person_live) + ", list " + selftest_str((int)person_list.size()) + ", male model " +
                                     selftest_str(male && same_model(a->model, male) ? 1 : 0));
                    }
                    ++unowned;
                }
            for (const Person* p : person_list) {
                if (!p->active) continue;
                longest = std::fmax(longest, p->stall_max);
                // Someone on the move may cross the player's camp; doing something else on a spot
                // that is not clear counts as a stop there.
                if (p->act != 0 && !person_spot_clear(p->x, p->z)) ++stops;
                // Kind 0 is the camper, who needs both a tent and a ring, and both visible, in
                // each hour sampled.
                if (p->kind == 0) {
                    ++camper_hours;
                    if (p->tent && p->tent->visible && p->ring && p->ring->visible) ++camped;
                }
            }
        }
    selftest_say("selftest20: three days of comings and goings - " + selftest_str(clashes) + " name clashes, " + selftest_str(unowned) +
                 " bodies nobody owns, longest stuck in a walk " + selftest_num(longest) + " s");
    selftest_say("selftest20: what they were doing - walking " + selftest_str(acts[0]) + ", stood " + selftest_str(acts[1] + acts[7]) +
                 ", photographing " + selftest_str(acts[2]) + ", fishing " + selftest_str(acts[3]) + ", gathering " + selftest_str(acts[4]) +
                 ", at the water " + selftest_str(acts[5]) + ", sitting " + selftest_str(acts[6]));
    selftest_say("selftest20: " + selftest_str(stops) + " stops at the player's camp; " + selftest_str(camped) + " of " +
                 selftest_str(camper_hours) + " camper-hours with a tent and a ring of their own");

    int wear = 0;
    for (const Actor* v : vendor_figure_actors)
        if (v && body_model(v->model, male, female)) ++wear;
    const int vendors = (int)vendor_figure_actors.size();
    selftest_say("selftest20: " + selftest_str(wear) + " of " + selftest_str(vendors) + " vendors wear the wardrobe");
    int with = 0, lost = 0;
    for (const Person* p : person_list) {
        if (!p->active || !p->thing) continue;
        ++with;
        const Person* found = nullptr;
        // Looks the person up again by the uid of their Thing and takes the first match. If two
        // people shared a uid, the second would find the first, and the differing name would count
        // as lost.
        for (const Person* q : person_list)
            if (q->active && q->thing && q->thing->uid == p->thing->uid) {
                found = q;
                break;
            }
        if (!found || found->name != p->name) ++lost;
    }
    // An unskinned model with the measurements of a wardrobe body would fool body_model, and the
    // counts of strays and vendors above would then mean little.
    int rigid = 0;
    if (actor_list)
        for (const Actor* a : *actor_list)
            if (a && a->model && !a->model->skin && body_model(a->model, male, female)) ++rigid;
    selftest_say("selftest20: " + selftest_str(with - lost) + " of " + selftest_str(with) + " people found by their own Thing; " +
                 selftest_str(rigid) + " rigid models pass for a wardrobe body");

    people_clear();
    set_hour(9.0f);
    int shore = 0, fishing = 0;
    if (Person* a = person_spawn(2)) {
        shore = person_shore_find(a->hx, a->hz, 200.0f) ? 1 : 0;
        // Allows up to 300 seconds for the angler to begin fishing and stops as soon as act 3 is
        // seen. The clock is not moved in this loop, so the hour stays as set.
        for (int i = 0; i < 3000; ++i) {
            people_tick(0.1f);
            if (a->act == 3) break;
        }
        fishing = a->act == 3 ? 1 : 0;
    }
    selftest_say("selftest20: an angler finds the shore " + selftest_str(shore) + " and fishes " + selftest_str(fishing));

    people_clear();
    selftest_spawn_place();
    legend_slots_reset();
    // On success the spot found, between 220 and 420 m from camp, is left in spot_x and spot_z,
    // which have to be read before another search. Slot 1 is the elk's.
    if (range_ring_spot(0, camp_spawn.x, camp_spawn.z, 220.0f, 420.0f)) {
        legend_spots.x[1] = spot_x;
        legend_spots.z[1] = spot_z;
        // Adds the random low bit to 2, giving 2 or 3 days.
        legend_spots.days[1] = 2 + (int)(rnd_next() & 1);
        legend_spots.pinned[1] = 0;
    }
    set_hour(2.5f);
    // The elk's spot is set before this call and the elk is put out before the photographer is
    // spawned, so that there is something to go after. A goal of 1 is the elk's legend number.
    legends_spawn();
    Person* p = person_spawn(4);
    if (!p || p->goal != 1) {
        selftest_say("selftest20: nobody went out for the elk");
        return 0;
    }
    selftest_say("selftest20: " + p->name + " goes out for " + legend_name(1) + ", " +
                 selftest_num(dist(p->x, p->z, legend_spots.x[1], legend_spots.z[1])) + " m from where it keeps");
    // Taken before the wait, because the line is expected to speak of the outing and is asked for
    // again after it.
    const std::string before = person_talk_line(p);
    float best = 9999.0f;
    // Ends when shot is no longer negative, when the clock reaches 7.6 or when the person is no
    // longer active. From 2.5 that is 5.1 hours, at most about 3180 ticks.
    for (int k = 1;; ++k) {
        if (p->shot >= 0 || !(clock_hour < 7.6f) || !p->active) break;
        people_tick(0.1f);
        animals_tick(0.1f, CLOCK_STEP);
        clock_hour += CLOCK_STEP;
        // The sky follows every 600 ticks, close to one hour of the clock, while the clock itself
        // moves on each tick.
        if (k % 600 == 0) sky_set_hour(clock_hour);
        const Animal* elk = legend_state.elk;
        // Distance counts only while the elk's actor is visible, so a best of 9999 in the report
        // means that it was not seen at all.
        if (elk && elk->actor && elk->actor->visible) best = std::fmin(best, dist(p->x, p->z, elk->x, elk->z));
    }
    const int shot = p->shot == 1 ? 1 : 0;
    selftest_say("selftest20: waiting it said " + before);
    selftest_say("selftest20: shot " + selftest_str(shot) + " at " + hour_text(clock_hour) + ", closest " + selftest_num(best) +
                 " m");
    const std::string afterwards = person_talk_line(p);
    selftest_say("selftest20: afterwards - " + afterwards);
    legend_slots_reset();
    // Takes the staged elk out of the world and drops the pointer, so later code does not find it
    // as the current legend.
    if (Animal* elk = legend_state.elk) {
        elk->alive = 0;
        if (elk->actor) elk->actor->visible = 0;
        legend_state.elk = nullptr;
    }
    // Campers may be absent altogether, since 0 of 0 passes, but gathering, being at the water and
    // sitting each have to turn up at least once in the samples.
    return clashes == 0 && unowned == 0 && longest <= 12.0f && stops == 0 && camped == camper_hours && acts[4] > 0 &&
           acts[5] > 0 && acts[6] > 0 && wear > 0 && wear == vendors && with > 0 && lost == 0 && rigid == 0 &&
           fishing == 1 && shot == 1 && !before.empty() && !afterwards.empty();
}

int selftest20() {
    selftest_enter_play();
    people_clear();
    selftest_spawn_place();

    int peak = 0;
    std::string day;
    // Each hour gets 40 ticks of 0.05 s, two seconds for people to come and go before they are
    // counted. Four of the hours go into the report, while the peak is taken over all 24.
    for (int h = 0; h < 24; ++h) {
        set_hour((float)h + 0.2f);
        for (int i = 0; i < 40; ++i) people_tick(0.05f);
        const int n = person_live;
        peak = std::max(peak, n);
        if (h == 8 || h == 13 || h == 20 || h == 23) day += selftest_str(h) + ":00 " + selftest_str(n) + "   ";
    }
    selftest_say("selftest20: the basin's population through a day - " + day + "(peak " + selftest_str(peak) + ")");

    set_hour(10.0f);
    // 600 ticks of 0.05 s make 30 seconds, which is half an hour at a game hour to the minute.
    for (int i = 0; i < 600; ++i) people_tick(0.05f);
    int about = 0, wet = 0;
    for (const Person* p : person_list) {
        if (!p->active) continue;
        ++about;
        // Ground lower than the water level at the same point means that the person is standing in
        // water.
        if (terrain_height(p->x, p->z) < water_level_here(p->x, p->z)) ++wet;
    }
    const int names = people_vendor_names_count();
    selftest_say("selftest20: " + selftest_str(about) + " people about after half an hour of walking, " + selftest_str(wet) +
                 " of them in the lake, " + selftest_str(names) + " sharing a name");

    int wildlife = 0;
    for (const Animal* a : animal_list)
        if (a && a->alive && a->sp != 9) wildlife = 1;
    const std::string line = person_wildlife_line();
    selftest_say("selftest20: a sighting reads '" + line + "' (there are animals to see: " + selftest_str(wildlife) + ")");
    // An empty sighting line is accepted only when there is no wildlife to speak of.
    int ok = about > 0 && wet == 0 && names == 0 && peak >= 2 && peak <= 10 && (!wildlife || !line.empty());

    Person* walker = nullptr;
    for (Person* p : person_list)
        if (p->active) {
            walker = p;
            break;
        }
    if (!walker) {
        selftest_say("selftest20: nobody about");
        return 0;
    }
    // Forces the first active person into a plain walk. No tick runs before the two readings, so
    // these values still hold when the noise is measured.
    walker->speed = 1.3f;
    walker->stalk = false;
    const float near = people_walking_near(walker->x, walker->z);
    const float far = people_walking_near(walker->x + 400.0f, walker->z);
    selftest_say("selftest20: a walker makes " + selftest_num(near) + " of noise where they stand and " +
                 selftest_num(far) + " four hundred metres away");
    // Called after ok and both noise readings are settled, because part two begins by clearing the
    // people. It runs even when ok is already 0, so its reports appear either way.
    const int second = selftest20_part2();
    const int result = ok && far == 0.0f && near > 0.0f && second;
    people_clear();
    return result;
}
