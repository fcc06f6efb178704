// What the player sees of a running side job: its one-line tracker, its compass points and the HUD
// panel of at most two jobs.
#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/camp_objects.h"
#include "game/camp/world_things.h"
#include "game/hud/compass.h"
#include "game/hud/hud.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/senses.h"
#include "game/quests/side_jobs.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

static std::string sj_num(int n) { return std::to_string(n); }

// The active trail sign of an id, or the first active one for a negative id.
static const Thing* sj_sign_of(int id) {
    // The id test is skipped for a negative id, so the list order decides which sign is returned.
    for (const Thing* t : thing_list)
        if (t && t->kind == 6 && t->active && (id < 0 || t->id == id)) return t;
    return nullptr;
}

// Describes one cache at a time: the first unopened one in order whose crate and sign can both be
// found. Opening it moves the line on to the next.
static std::string sj_cache_line() {
    if (side_crates.empty()) return "All three caches opened";
    for (int k = 0; k < 3 && k < (int)side_crates.size(); ++k) {
        if ((side_job_state.progress[2] >> k) & 1) continue;
        const Thing* sign = sj_sign_of(side_cache_signs[k]);
        const Thing* crate = side_crates[k];
        // The sign's id indexes trail_sign_names further down, so one outside 0..3 is skipped
        // here.
        if (!sign || !crate || sign->id < 0 || sign->id > 3) continue;
        // Crate minus sign, so distance and direction are read from the sign, as the sentence
        // says. With dx 30 and dz 40 the line gives 50 m; fractions are cut off, so 87.9 shows as
        // 87.
        const float dx = crate->x - sign->x, dz = crate->z - sign->z;
        const int d = (int)std::sqrt(dx * dx + dz * dz);
        return "Cache " + sj_num(k + 1) + ": " + sj_num(d) + " m " + compass_word(dx, dz) + " of the " +
               trail_sign_names[sign->id] + " sign";
    }
    return "All three caches opened";
}

// Builds the line afresh from the live state at each call. An index outside the slots reads no
// progress and ends in the empty default.
std::string side_job_tracker_text(int job) {
    const int p = job >= 0 && job < SIDE_JOB_SLOTS ? side_job_state.progress[job] : 0;
    switch (job) {
    case 0:
        if (p == 1) return "The deer is coming. Take a photo of it.";
        // The calm is tested before the plain count, so the player learns why the seconds are
        // running back.
        if (!side_job_calm()) return "Something out there has its head up. " + sj_num((int)side_still) + "/45 s";
        return "Hold still on the spot: " + sj_num((int)side_still) + "/45 s";
    case 1:
        if (rounds_window_open()) return "Log the trail markers: " + sj_num(rounds_logged()) + "/4, by 09:00";
        return "The four markers, 05:30 to 09:00 (" + sj_num(rounds_logged()) + "/4 this morning)";
    case 2: return sj_cache_line();
    case 3: return "The Overlook sign, after 22:00, a clear sky: photograph straight up";
    case 4: return p != 0 ? "Walk the hiker to Ada at the trailhead" : "Find the hiker in the forest, far past the camp";
    case 5:
        // The mask keeps the three birds that count, so others noted on the way don't push the
        // figure past 3.
        return "Birds identified: " + sj_num(__builtin_popcount((unsigned)p & 0x1C0u)) + "/3 (E within 25 m)";
    case 6:
        // The journal and the talk list show the goal for a ready job, but the panel asks for this
        // line in state 3 as well.
        if (side_job_state.state[6] == 3) return "Bring the three samples to Ada";
        return "Samples " + sj_num(side_samples.n) + "/3; bottles in the pack: " + sj_num(pack_counts[21]);
    case 7:
        // Without the box there is nothing to store fish in, so buying and placing it comes first.
        if (!camp_objects.bearbox) return "Buy the bear box at the store and place it by the tent";
        return "Fish in the box: " + sj_num(bear_box_fish) + ". Sleep with fish stored.";
    case 8: return "Marmots counted this afternoon: " + sj_num(p) + "/4";
    case 9: return p == 1 ? "On watch: keep the fire burning until 06:00" : "Have the fire burning at 20:00";
    case 10: return "Take a photo of an elk between 5:00 and 7:00";
    default: return "";
    }
}

std::string side_job_tracker(int job) { return side_job_tracker_text(job); }

// Points are added for jobs in state 1 alone, so a job ready to hand in has none. The positions
// are read from the live objects at each call, which lets the hiker's point move with them.
void side_job_markers() {
    const int* st = side_job_state.state;
    if (st[0] == 1)
        compass_point_add(side_spot.x, side_spot.z, ui_icon_index("sneak"), 6, 2, 2, "the meadow spot");
    if (st[1] == 1)
        for (int i = 0; i < (int)side_markers.size() && i < 4; ++i) {
            const Thing* m = side_markers[i];
            // A logged marker has been hidden and is no longer active, so it drops off the compass
            // while the rest keep their numbers.
            if (!m || !m->active) continue;
            const std::string name = "marker " + sj_num(i + 1);
            compass_point_add(m->x, m->z, ui_icon_index("race"), 3, 2, 2, name.c_str());
        }
    if (st[2] == 1)
        for (const Thing* c : side_crates)
            if (c && c->active) compass_point_add(c->x, c->z, ui_icon_index("cache"), 12, 4, 0, "a cache");
    if (st[4] == 1) compass_point_add(side_hiker.x, side_hiker.z, ui_icon_index("heart"), 7, 3, 2, "the lost hiker");
    // Sign 1 is the Overlook; if it isn't active in the world, no point is added.
    if (st[3] == 1)
        if (const Thing* s = sj_sign_of(1)) compass_point_add(s->x, s->z, ui_icon_index("moon"), 8, 2, 0, "Overlook");
}

// Shows the first two jobs in index order that are under way or ready. The returned y lies 50
// below the last row, or is the y passed in when there is none, so the caller can go on drawing
// from it.
int side_jobs_panel_draw(int x, int y) {
    int rows = 0;
    for (int j = 0; j < SIDE_JOB_SLOTS && rows < 2; ++j) {
        const int s = side_job_state.state[j];
        if (s != 1 && s != 3) continue;
        const int pal = s == 3 ? 6 : 4;
        ui_icon_pal(side_job_table.icon[j], x, y + ui_px(2), ui_px(22), pal, 0.95f);
        const int w = ui_screen_w() - x - ui_px(30) - hud_top_margin();
        // The title list may be shorter than the slots; a job without a title gets an empty
        // heading.
        const char* title = (size_t)j < side_job_table.title.size() ? side_job_table.title[j].c_str() : "";
        ui_text_fit(x + ui_px(30), y, ui_px(20), w, title, pal, 1.0f, true);
        ui_text_fit(x + ui_px(30), y + ui_px(24), ui_px(16), w, side_job_tracker_text(j).c_str(), 5, 1.0f, true);
        y += ui_px(50);
        ++rows;
    }
    return y;
}
