// journal_screen per frame at 1920 x 1080 on the Ledger, Quests and Wildlife tabs: the interface
// frame and the overlay batch the journal builds, without a GPU (a measuring font under a fake
// texture, no theme images). Prints the median and the slowest of many runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_timing.h"
#include "game/life/species.h"
#include "game/quests/journal.h"
#include "game/quests/quest_table.h"
#include "game/story/story.h"
#include "render3d/gpu/gl.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "tests/render3d/scene/font_fixture.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

int main() {
    gl_window.width = 1920;
    gl_window.height = 1080;
    settings_hud = 1.0f;
    overlay_verts.assign((size_t)OVERLAY_QUADS * OVERLAY_QUAD_FLOATS, 0.0f);
    overlay_runs.assign((size_t)OVERLAY_RUNS * 7, 0);
    overlay_white_tex = 1;
    font_tables_load(fontfix::json(95), 2);
    ui_theme.icon_names = {"quest", "star", "paw", "info", "legend", "heart", "lock", "check", "bird"};
    ui_theme.icons = 3;
    species_init();
    quests_init();
    story_init();
    story_reset();
    // As the "journal" scenario: two steps met, two quests taken, six species seen.
    story_state.ch_done = 3;
    quest_table[0].state = 1;
    quest_table[1].state = 1;
    quest_table[1].progress = 2;
    wildlife_masks.seen = 63;
    ui_fade = 1.0f;
    static const char* const names[3] = {"journal_screen Ledger", "journal_screen Quests", "journal_screen Wildlife"};
    int quads = 0;
    for (int tab = 0; tab < 3; ++tab) {
        journal_tab = tab;
        measure(names[tab], 200, 50, [&] {
            bench_overlay_reset();
            ui_frame_begin(1.0f / 60.0f);
            journal_screen();
            ui_frame_end();
            quads = overlay_quads;
        });
        printf("  %d quads a frame\n", quads);
    }
    return 0;
}
