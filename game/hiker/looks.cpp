#include "game/hiker/looks.h"

#include "render3d/models/gltf.h"

CurrentLook current_look = {};

// The wardrobe models are not generated yet.
Model* look_model(int) { return nullptr; }

int model_same(const Model* a, const Model* b) {
    if (!a || !b) return !a && !b;
    return a->tris == b->tris && a->radius == b->radius && a->height == b->height && a->ymin == b->ymin &&
           a->prims.size() == b->prims.size();
}

// The wardrobe is not built yet: the model keeps its own look.
void look_apply() {}

// Without the wardrobe tables only the body and the skin vary.
Look look_random(uint32_t seed) {
    Look l{};
    l.body = (int)(seed % 2u);
    l.skin = (int)(seed / 2u % 4u);
    return l;
}
