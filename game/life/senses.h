// Senses and alertness: how strongly an animal sees, smells and hears each hiker (the notice) and how
// fast it settles (the calm rate), the hiker's own noise and scent, sight lines through the forest,
// sightings, calls heard in the valley, the radio's wildlife line and the compass words.
#pragma once
#include <string>

struct Animal;

struct SensesLife {
    float sight_timer;  // seconds to the next sightings pass
    float call_timer;   // seconds to the next call
    int samples;        // sight-line samples tested since the count was last cleared
};
extern SensesLife senses_life;

float ply_ground_noise();
float ply_noise_self();
float ply_scent_self();
// -1..1: 1 when the animal stands straight downwind of the hiker in the slot.
float animal_downwind(const Animal* a, int slot);
bool animal_can_see(const Animal* a, int slot);
bool animal_sight_line(float ax, float ay, float az, float bx, float by, float bz);
float animal_notice(const Animal* a, int slot, float d);
float animal_calm_rate(const Animal* a, int slot);
float animal_hiker_dist(const Animal* a);
float animal_nearest_hiker_dist(const Animal* a);
void animals_sightings(float dt);
// from_lane: draws from lane 2 of the shared streams (a guest) instead of the shared state.
void animal_calls_tick(float dt, bool from_lane);
std::string radio_wildlife_line();
// North is -z, east +x.
const char* compass_word(float dx, float dz);
