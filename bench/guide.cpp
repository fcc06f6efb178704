// The objective guide's update and the objective panel per frame on day one with the lake task
// open and no water in reach, so that the water search takes all of its 360 ground samples over a
// rolling height field; the panel draws with the edge arrow. Prints the median and the slowest of
// many runs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench_timing.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/quests/guide.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/trip_start.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/gl.h"
#include "render3d/scene/terrain_height.h"
#include "ui/settings.h"
#include "ui/ui_frame.h"

int main() {
    std::vector<float> field((size_t)TERRAIN_N * TERRAIN_N);
    for (int j = 0; j < TERRAIN_N; ++j)
        for (int i = 0; i < TERRAIN_N; ++i)
            field[(size_t)j * TERRAIN_N + i] = 20.0f + 8.0f * std::sin(i * 0.01f) * std::cos(j * 0.013f);
    height_field = field.data();
    MapDef def;
    def.sea = 0.0f;
    mapdef_add_zoza(&def, "lake", 5.0f, 2000.0f, 2000.0f, 100.0f, 80.0f);
    map_current = &def;

    story_init();
    story_reset();
    story_state.ch_done = 7;  // the nights step of the first chapter
    clock_day = 1;
    clock_hour = 10.0f;
    first_day_checklist = 7;  // the lake is next
    hiker_state.x = 100.0f;
    hiker_state.z = -50.0f;
    hiker_state.cam_yaw = 0.3f;
    gl_window.width = 1920;
    gl_window.height = 1080;
    ui_scale = 1.0f;
    ui_fade = 1.0f;
    settings_guide = 1;
    screen_id = 1;

    measure("guide_target_update (360 ground samples)", 200, 200, [] { guide_target_update(); });
    measure("objective_panel_draw (update, log, panel)", 200, 200, [] { objective_panel_draw(); });
    height_field = nullptr;
    map_current = nullptr;
    return 0;
}
