// Looks: the body, wardrobe pieces and colours of a hiker, and the two hiker models.
#pragma once
#include <string>

struct Model;

struct Look {
    int body, hair, top, bottom, suit, shoes, skin, hairc, topc, pantsc, shoec;
};

// The player's own look.
struct CurrentLook {
    Look look;
    int tent_colour;  // the own tent's colour, 0..7 (save key "tent_colour")
};
extern CurrentLook current_look;

// The hiker model of a body (0 or 1), loaded on the first call; null when it cannot be had.
Model* look_model(int body);
// Same tris, radius, height, ymin and primitive count; two missing models are the same.
int model_same(const Model* a, const Model* b);
