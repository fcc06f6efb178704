// The ground-cover carpet: the cards of card layers scattered over a square tile seen from above,
// each also drawn into the eight neighbouring tiles, baked into a repeating, mip-mapped texture.
#pragma once
#include <cstdint>
#include <string>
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
// The bake cache key of a carpet of n cards a layer over a tile, size texels square, from its layers'
// card keys in layer order (impostor_cache_key: they name the renderer, the models and the shaders);
// empty when a card has no key.
std::string carpet_cache_key(const std::vector<std::string>& card_keys, int n, float tile, int size);
// The carpet texture of the layers' cards: read from the bake cache when a bake with this key was kept
// there, else baked and kept (an empty key bakes and keeps nothing).
int carpet_bake(const std::vector<Layer*>& layers, int n, float tile, int size, const std::string& key);
