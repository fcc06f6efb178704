#include "game/quests/guide.h"

#include "game/hiker/hiker.h"
#include "game/quests/quests.h"
#include "game/story/story.h"

GuideState guide_state = {0, 0.0f, 0.0f, -1, 1e9f, 0};

void guide_target_update() {
    GuideState& g = guide_state;
    g.has_target = 0;
    g.best_d2 = 1e9f;
    g.collecting = 1;
    story_guide_targets();
    g.collecting = 0;
}

int guide_mark_add(float x, float z, int icon, int id) {
    GuideState& g = guide_state;
    if (!g.collecting) return 0;
    if (id < 2) return 1;
    const float dx = x - hiker_state.x, dz = z - hiker_state.z;
    const float d2 = dx * dx + dz * dz;
    // Of two equally near places the one offered first stays.
    if (g.has_target && !(d2 < g.best_d2)) return 1;
    g.has_target = 1;
    g.x = x;
    g.z = z;
    g.icon = icon;
    g.best_d2 = d2;
    return 1;
}
