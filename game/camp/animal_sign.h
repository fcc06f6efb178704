// Animal sign: droppings (kind 27, the "scat" model) where animals pass and crushed grass (kind 28)
// where they lay up, their ages and freshness, and reading them.
#pragma once

struct Animal;
struct Thing;

struct AnimalSign {
    int scat;        // droppings counted; at most 120 active
    int grass;       // crushed grass made in this run; never more than 24
    int read;        // signs read
};
extern AnimalSign animal_sign;

void animal_drop_scat(Animal* a, int diet);
// One droppings Thing; null for a species outside 0..9.
Thing* scat_place(float x, float z, float yaw, int species, float scale, int diet);
void animal_bed_place(Animal* a);
// The same Thing without telling the party; null for a species outside 0..9 or past the limit.
Thing* crushed_grass_place(float x, float z, float yaw, int species);
// Hours since the sign was left, the day wrapped: 0..24.
float sign_age_hours(const Thing* t);
// 1 fresh .. 0 six hours old.
float animal_sign_age(const Thing* t);
const char* animal_diet_text(int species);
const char* animal_sign_age_text(float hours);
void animal_sign_read(Thing* t);
// Using crushed grass: who lay there and which way it went.
void crushed_grass_read(Thing* t);
