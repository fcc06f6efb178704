// Looks: the body, wardrobe pieces and colours of a hiker, and the two hiker models.
#pragma once
#include <cstdint>
#include <string>

struct Model;

struct Look {
    int body, hair, top, bottom, suit, shoes, skin, hairc, topc, pantsc, shoec;
};

// The player's own look.
struct CurrentLook {
    Look look;
    int tent;  // tent colour 0..7
};
extern CurrentLook current_look;

// The hiker model of a body (0 or 1), loaded on the first call; null when it cannot be had.
Model* look_model(int body);
// Same tris, radius, height, ymin and primitive count; two missing models are the same.
int model_same(const Model* a, const Model* b);
// Puts the current look on the hiker's model.
void look_apply();
// A look made from a seed.
Look look_random(uint32_t seed);
