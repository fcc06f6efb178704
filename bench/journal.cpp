// journal_screen per frame at 1920 x 1080 on each tab
// (the Party tab with eleven hikers besides the local one): the interface
// frame and the overlay batch the journal builds, without a GPU (a measuring font under a fake
// texture, no theme images). Prints the median and the slowest of many runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_timing.h"
#include "game/life/species.h"
#include "game/quests/journal.h"
#include "game/quests/contracts.h"
#include "game/quests/quest_table.h"
#include "game/quests/records.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "party/net_role.h"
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
    ui_theme.icon_names = {"quest", "star", "paw", "info", "legend", "heart", "lock", "check", "bird", "flower", "sun", "leaf", "snow"};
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
    maps_register();
    map_current = mapdef_find("tavrin");
    side_jobs_init();
    contracts_init();
    records_reset();
    for (int i = 0; i < 6; ++i) {
        records_state.first_day[i] = 1 + i;
        records_state.seen[i] = 2;
        records_state.mask[i] = 1;
        records_state.best[i] = 10 * i;
    }
    records_state.fish[0] = 30;
    records_state.longest = 3200.0f;
    // A full party: the local hiker and eleven others.
    ply_init();
    for (int s = 1; s < PLY_SLOTS; ++s) {
        Player& p = *ply_table[(size_t)s];
        p.on = 1;
        p.pid = s + 1;
        p.name = "Hiker " + std::to_string(s);
        p.menu = s % 3 == 0 ? 7 : 1;
        p.vendor = s % 3;
        p.x = 10.0f * (float)s;
    }
    ui_fade = 1.0f;
    static const char* const names[6] = {"journal_screen Ledger",  "journal_screen Quests",    "journal_screen Wildlife",
                                         "journal_screen Records", "journal_screen Life list", "journal_screen Party"};
    int quads = 0;
    for (int tab = 0; tab < 6; ++tab) {
        // The Party tab is there only in a party.
        net_role = tab == 5 ? 1 : 0;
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
