// Test 46: dogbane round the camp, fiber twisted into rope, bark off deadwood, and a plant's glint
// that the ground hides only when it is really in the way.
#include <string>

#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "render3d/gpu/camera.h"
#include "render3d/scene/terrain_height.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr int K_FIREWOOD = 0, K_ROPE = 4, K_BARK = 38, K_FIBER = 63;
constexpr int PLANT_KIND = 23, DOGBANE = 12;

// The last recipe twisting Plant fiber into Rope; -1 when there is none.
int rope_recipe() {
    int found = -1;
    for (int i = 0; i < (int)recipe_list.size(); ++i) {
        const Recipe* r = recipe_list[(size_t)i];
        if (r && r->out == K_ROPE && r->a == K_FIBER) found = i;
    }
    return found;
}

}  // namespace

int selftest46() {
    selftest_fresh_trip("tavrin");

    // Dogbane, spent or not; within 90 m of the camp spawn strictly.
    int dogbane = 0, near = 0;
    const Thing* first_near = nullptr;
    for (const Thing* t : thing_list) {
        if (!t || t->kind != PLANT_KIND || t->used != DOGBANE) continue;
        ++dogbane;
        const float dx = t->x - camp_spawn.x, dz = t->z - camp_spawn.z;
        if (dx * dx + dz * dz < 8100.0f) {
            ++near;
            if (!first_near) first_near = t;
        }
    }

    // Four fiber twisted into rope by the last matching recipe.
    const int recipe = rope_recipe();
    pack_counts[K_FIBER] = 4;
    pack_counts[K_ROPE] = 0;
    int made = 0;
    if (recipe >= 0) {
        recipe_list[(size_t)recipe]->learned = 1;
        made = recipe_make(recipe) && pack_counts[K_ROPE] == 2 && pack_counts[K_FIBER] == 0;
    }

    // Bark off 40 trunks through the tree proxy, each with fresh deadwood and an empty pack of both.
    const bool trees = tree_table.count >= 1 && tree_proxy;
    int bark = 0, tried = 0;
    if (trees) {
        for (int i = 0; i < 40; ++i) {
            const int tree = (97 * i) % tree_table.count;
            tree_table.back[(size_t)tree] = 0.0f;
            pack_counts[K_FIREWOOD] = 0;
            pack_counts[K_BARK] = 0;
            tree_proxy->n = tree;
            deadwood_take(tree_proxy);
            bark += pack_counts[K_BARK];
        }
        tried = 40;
    }
    pack_counts[K_BARK] = 0;
    pack_counts[K_FIREWOOD] = 0;
    pack_counts[K_ROPE] = 0;

    // A dogbane seen from 4 m at eye height; a point 5 m under the ground 20 m off is not.
    int glint = 0;
    if (first_near) {
        hiker_place(first_near->x + 4.0f, first_near->z, hiker_state.yaw);
        camera_state.position = Vec3{hiker_state.x, terrain_height(hiker_state.x, hiker_state.z) + 1.7f, hiker_state.z};
        glint = camera_sees_point(first_near->x, first_near->y + 0.2f, first_near->z) ? 1 : 0;
    }
    camera_state.position = Vec3{camp_spawn.x, terrain_height(camp_spawn.x, camp_spawn.z) + 1.7f, camp_spawn.z};
    const float px = camp_spawn.x + 20.0f, pz = camp_spawn.z;
    const int through = camera_sees_point(px, terrain_height(px, pz) - 5.0f, pz) ? 1 : 0;

    selftest_say("selftest46: " + selftest_str(dogbane) + " dogbane, " + selftest_str(near) + " within 90 m of camp; fiber recipe " +
                 selftest_str(recipe >= 0 ? 1 : 0) + ", twisted into rope " + selftest_str(made) + "; " + selftest_str(bark) + " bark off " +
                 selftest_str(tried) + " trunks; glint clear by a dogbane " + selftest_str(glint) + ", through the ground " + selftest_str(through));

    hiker_place(camp_spawn.x, camp_spawn.z, hiker_state.yaw);
    return dogbane >= 10 && near >= 2 && made && trees && glint == 1 && through == 0 && bark * 4 >= tried;
}
