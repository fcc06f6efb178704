#include "game/life/behaviour.h"

#include <cmath>

#include "game/life/ranges.h"
#include "game/life/species.h"
#include "render3d/models/placement.h"

void animal_home_clamp(Animal* a) {
    if (!a) return;
    const Range* r = range_get(a->rg);
    if (!r) return;
    const float dx = a->home_x - r->x, dz = a->home_z - r->z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d < r->r || d <= 0.0f) return;
    const float k = q16(0.9) * r->r / d;
    a->home_x = r->x + dx * k;
    a->home_z = r->z + dz * k;
}
