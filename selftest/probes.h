// Shared routines of the world self-tests: the line the deer tests lay a deer along (from the camp's
// spawn spot towards the town), the flush probe along it, and framing an animal ahead of the hiker.
#pragma once

struct Animal;

// A unit vector; the plain difference when the town lies within 1 m of the spawn spot.
struct SelftestBearing {
    float x, z;
};
extern SelftestBearing selftest_bearing;

// Sets selftest_bearing from camp_spawn and the town's spot.
void selftest_deer_bearing();
// Walks the hiker in from the spawn spot towards a deer 170 m out along the bearing; the distance in
// whole metres at which the deer first fled, 0 when it never did.
int selftest_flush_probe(Animal* deer, int sneak_on, int wind_at_back, int stand_still, int spooked);
// Stands the animal d metres straight ahead of the hiker, frames it with a 20 degree lens from the
// hiker's eye and returns the score the camera gives the view.
int selftest_place_ahead(Animal* animal, float d);
