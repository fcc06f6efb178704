// Birds: the jay, the raven and the eagle circle a home point, land on open ground now and then, take
// off when a hiker comes near and come down to a Birdseed feed.
#pragma once

struct Animal;
struct Thing;

// One step of a bird (states 7 fly, 8 perch, 14 land); dt real seconds.
void bird_update(Animal* a, float dt);
// Once a second: whether any active feed holds Birdseed.
void birdseed_scan(float dt);
// The nearest active Birdseed feed within 120 m of the bird while the flag is set; null when none.
Thing* birdseed_nearest(const Animal* a);
// Not more than 0.05 m under the water and a slope factor of at most 0.3.
bool bird_land_ok(float x, float z);
float bird_land_chance(int sp);
float bird_perch_dist(int sp);
// The bird eats the feed: the feed goes, the bird calms, and the feeder is told.
void animal_eat_seed(Animal* a, Thing* feed);
