// The ground-cover carpet: the cards of card layers scattered over a square tile seen from above,
// each also drawn into the eight neighbouring tiles, baked into a repeating, mip-mapped texture.
#pragma once
#include <cstdint>
#include <vector>

struct Layer;

extern uint32_t carpet_seed;

// The bake's own generator: the next value in [0, 1) in steps of 1/65536.
float carpet_rand();
// The n x 9 instances of a bake over a tile of the given edge (the generator restarts at 977).
std::vector<float> carpet_instances(int n, float tile);
// Lean of the cards in the bake, as the sine of their tilt from upright: seen from straight above an
// upright card shows only its edge.
extern const float carpet_card_lean;
int carpet_bake(const std::vector<Layer*>& layers, int n, float tile, int size);
