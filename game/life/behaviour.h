// Animal behaviour: the driver that steps every animal near a hiker through its states, needs,
// movement, bait, snares and the bear's charge.
#pragma once

struct Animal;
struct Thing;

// 0 rest, 1 wander, 2 flee, 3 go to a bait, 4 eat or sniff, 5 snared, 6 charge, 7 fly, 8 perch,
// 9 go to water, 10 go to food, 11 drink or feed, 12 watch, 13 move off, 14 land.
struct BehaviourState {
    int bear_warned;   // the first charge has been toasted in this process
    int birdseed;      // an active feed holds Birdseed
    float seed_timer;  // seconds to the next birdseed scan
    int trail_pin;     // the animal index the trail scene pins, -1 none
};
extern BehaviourState behaviour_state;

// The driver of the host and the solo game: dt real seconds, hours game hours.
void animals_tick(float dt, float hours);
void animal_update(Animal* a, float dt, float hours);
void animal_needs_tick(Animal* a, float hours);
void animal_turn_toward(Animal* a, float tx, float tz, float rate, float dt);
// Moves speed x dt along the heading when the ground allows; false when it did not move.
bool animal_step(Animal* a, float dt);
void animal_wander_target(Animal* a, float radius);
bool animal_at_target(const Animal* a, float r);
// The nearest thing within 70 m that draws the animal; null when none.
Thing* animal_find_bait(Animal* a);
// Pulls a home point that lies at or beyond the range radius back onto the line to the centre at
// 0.9 x radius.
void animal_home_clamp(Animal* a);
// Whether a snare holds an animal of the species at the snare line's tier.
bool snare_can_hold(int species);
// The bear at (x, z) reaches the local hiker.
void bear_shove(float x, float z);
void animal_shove_hiker(Animal* a);
// The animal a snare holds; on a guest by its received position.
Animal* snare_animal(const Thing* snare);
Animal* animal_snared_at(const Thing* snare);
void animal_release(Animal* a);
