// Animal behaviour: the driver that steps every animal near a hiker through its states, needs,
// movement, bait, snares and the bear's charge.
#pragma once

struct Animal;

// Pulls a home point that lies at or beyond the range radius back onto the line to the centre at
// 0.9 x radius.
void animal_home_clamp(Animal* a);
