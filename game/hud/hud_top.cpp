// The top of the HUD: the top line with the day, clock, weather and season and the standing chips,
// and the timed banner under the compass.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/life/people.h"
#include "game/life/valley.h"
#include "game/quests/quest_table.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/needs.h"
#include "game/trip/trip_start.h"
#include "game/trip/valley_events.h"
#include "game/trip/calendar.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/players.h"
#include "render3d/models/actor.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

// Draws the top of the HUD and the name tags over people, reading the trip, story and quest state
// afresh on each call. The top line, the banner and the tracker also report their rectangles
// through hud_layout_add, so a change of size has to be made in both the drawing and the report.
// Only the tracker remembers anything: a signature of its content, the time it stays open and its
// eased backdrop height. The tags are placed by projecting world positions, and fade with
// distance.
const char* hud_weather_word(int state, float hour) {
    switch (state) {
    case 1: return "overcast";
    case 2: return "rain";
    case 3: return "storm";
    case 4: return "snow";
    default: break;
    }
    // Clear skies, and states not listed above, are named by the hour. Night is tested first, so
    // 21 and 5 give the moon phase, 19 gives evening, 6.5 dawn and 12 clear.
    if (hour > 20.0f || hour < 6.0f) return moon_phase_name();
    if (hour > 18.0f) return "evening";
    if (hour < 7.5f) return "dawn";
    return "clear";
}

const char* hud_season_word(int day) { return cal_season_name(cal_season_on(day)); }

void hud_top_line(int m) {
    ui_theme_button(m, m, ui_px(300), ui_px(78), 13, 0.5f);
    const int ws = weather_state.state;
    int icon = weather_icon(ws);
    // Uses the same night hours as hud_weather_word, so the moon icon and the moon phase come and
    // go together.
    if (ws == 0 && (clock_hour > 20.0f || clock_hour < 6.0f)) icon = ui_icon_index("moon");
    ui_icon_pal(icon, m + ui_px(12), m + ui_px(13), ui_px(52), 4, 1.0f);
    const std::string day = translate(("Day " + std::to_string(clock_day)).c_str());
    text_draw(m + ui_px(76), m + ui_px(8), ui_px(30), day.c_str(), ui_palette_r(4), ui_palette_g(4), ui_palette_b(4),
              1.0f);
    ui_text_right(m + ui_px(300) - ui_px(14), m + ui_px(12), ui_px(24), clock_text().c_str(), 12, 1.0f);

    std::string line;
    int pal = 5;
    // A running valley event takes the place of the weather and season; cur is negative when there
    // is none.
    if (valley_event.cur >= 0) {
        line = valley_event_text();
        pal = 3;
    } else {
        line = std::string(translate(hud_weather_word(ws, clock_hour))) + "  -  " +
               translate(hud_season_word(clock_day));
    }
    // The parts are translated already; the fitted text passes the whole through once more.
    ui_text_fit(m + ui_px(76), m + ui_px(48), ui_px(16), ui_px(300) - ui_px(90), line.c_str(), pal, 1.0f, false);

    const int cy = m + ui_px(78) + ui_px(10);
    int x = m;
    const std::string cash = "$" + std::to_string(money);
    // Each chip call returns where the chip ended, and the next one starts a gap further on, so
    // wider numbers push the rest along.
    x = ui_icon_chip(x, cy, ui_px(34), ui_icon_index("coin"), cash.c_str(), 12, 1.0f) + ui_px(8);
    const std::string own = std::string(translate("rep ")) + std::to_string(rep);
    x = ui_icon_chip(x, cy, ui_px(34), ui_icon_index("star"), own.c_str(), 8, 1.0f) + ui_px(8);
    if (party_has_others()) {
        const std::string party = std::string(translate("party ")) + std::to_string(party_rep);
        x = ui_icon_chip(x, cy, ui_px(34), ui_icon_index("heart"), party.c_str(), 8, 1.0f) + ui_px(8);
    }
    // x already includes the gap after the last chip, which is taken off again. The width is that
    // of the panel or of the chip row, whichever reaches further.
    hud_layout_add(HUD_PIECE_TOP_LINE, m, m, std::max(ui_px(300), x - ui_px(8) - m), cy + ui_px(34) - m);

    // The riding chip goes on a second row, 44 below the first: 34 of chip and 10 of gap. For a
    // horse, fuel is shown as stamina and food as hay.
    if (ride_mode != 0 && vehicle_current) {
        std::string label;
        const char* key = "horse";
        if (ride_mode == 1) {
            label = std::string(translate("stamina ")) + std::to_string((int)vehicle_current->fuel) + "%  " +
                    translate("hay ") + std::to_string((int)vehicle_current->food) + "%";
        } else if (ride_mode == 3) {
            key = "boat";
            label = "rowing; E at a shore";
        }
        const int right = ui_icon_chip(m, cy + ui_px(44), ui_px(34), ui_icon_index(key), label.c_str(), 4, 1.0f);
        hud_layout_add(HUD_PIECE_TOP_LINE, m, cy + ui_px(44), right - m, ui_px(34));
    }
}

void hud_banner() {
    const float t = story_banner.left;
    if (!(t > 0.0f)) return;
    // Full until the last half second, then fading: 0.25 s left gives 0.5.
    float a = 2.0f * t;
    a = a > 1.0f ? 1.0f : a;
    const int W = ui_screen_w(), m = hud_top_margin();
    const char* text = story_banner.text.c_str();
    // The 84 covers the star on the left and the margins. A long text is held to the cap, and
    // ui_text_fit gets the box less 72, so it follows the box when that is narrowed.
    int d = text_width(ui_px(24), translate(text)) + ui_px(84);
    const int cap = W - ui_px(40) - 2 * m;
    if (d > cap) d = cap;
    const int x = W / 2 - d / 2, y = hud_below_compass_y;
    ui_theme_button(x, y, d, ui_px(50), 13, 0.8f * a);
    hud_layout_add(HUD_PIECE_BANNER, x, y, d, ui_px(50));
    overlay_rect(x + ui_px(16), y, d - ui_px(32), ui_px(3), ui_palette_r(3), ui_palette_g(3), ui_palette_b(3), a);
    ui_icon_pal(ui_icon_index("star"), x + ui_px(16), y + ui_px(10), ui_px(30), 12, a);
    ui_text_fit(x + ui_px(58), y + ui_px(13), ui_px(24), d - ui_px(72), text, 4, a, false);
}

// What the tracker showed last, joined into one string. It starts empty, which no real signature
// is, so the first call opens the tracker.
std::string hud_tracker_sig;
float hud_tracker_open = 0.0f;
// Backdrop height in pixels; 0 means that no content has been measured yet.
int hud_tracker_h = 0;

void hud_tracker(int m, bool details, float dt) {
    const int w = ui_px(420), x = ui_screen_w() - m - w;
    const StoryState& st = story_state;
    // 1. The current chapter's first open step.
    const int c = st.chapter;
    const std::string label = story_open_step_label(), where = story_open_step_where(),
                      progress = story_open_step_progress();
    // 2. Anything shown changing opens the tracker for 8 s.
    int handed = 0, active = 0;
    // The null test sits in the loop condition, so without a quest table both counts stay 0.
    for (int i = 0; quest_table && i < QUEST_COUNT; ++i) {
        handed += quest_table[i].state == 2;
        active += quest_table[i].state == 1;
    }
    // A value added to the tracker that should open it on change has to be added here too. The
    // bars keep neighbouring numbers apart: 1 and 12 would otherwise read like 11 and 2.
    const std::string sig = std::to_string(c) + "|" + label + "|" + progress + "|" + std::to_string(first_day_checklist) +
                            "|" + std::to_string(daily_task_flags.done) + "|" + std::to_string(handed) + "|" +
                            std::to_string(side_job_state.done) + "|" + std::to_string(clock_day);
    if (sig != hud_tracker_sig) {
        hud_tracker_sig = sig;
        hud_tracker_open = 8.0f;
    }
    // Stopping at exactly zero is what lets the next line compare with 0.0f.
    hud_tracker_open = hud_tracker_open - dt > 0.0f ? hud_tracker_open - dt : 0.0f;
    const bool folded = !details && hud_tracker_open == 0.0f;
    // 3. The backdrop is 0.72 opaque rather than a lighter 0.42: lighter, the step lines and the
    // day's tasks were hard to read over snow and a bright sky.
    if (hud_tracker_h > 0) ui_theme_button(x - ui_px(16), m - ui_px(10), w + ui_px(26), hud_tracker_h, 13, 0.72f);
    hud_layout_add(HUD_PIECE_TRACKER, x - ui_px(16), m - ui_px(10), w + ui_px(26), hud_tracker_h);
    // 4.
    ui_icon_pal(ui_icon_index("quest"), x, m + ui_px(3), ui_px(22), 3, 1.0f);
    ui_text_fit(x + ui_px(32), m, ui_px(22), w - ui_px(32), story_chapter_heading(c).c_str(), 3, 1.0f, true);
    // 5.
    const std::string step = progress.empty() ? label : label + "  (" + progress + ")";
    ui_text_fit(x + ui_px(32), m + ui_px(30), ui_px(20), w - ui_px(32), step.c_str(), 4, 1.0f, true);
    // 6.
    int y = m + ui_px(30) + ui_px(26);
    if (!where.empty()) {
        ui_text_fit(x + ui_px(32), y, ui_px(16), w - ui_px(32), where.c_str(), 5, 1.0f, true);
        y += ui_px(22);
    }
    const bool first_day = clock_day == 1;
    // A negative first kind means that no daily tasks are set; the list and its count are then
    // left out, except on day one, which has its own eight.
    const bool rolled = daily_task_flags.kind[0] >= 0;
    const int tasks = first_day ? 8 : 3;
    if (folded) {
        // 7. One line counting what the open tracker would add.
        int n = active < 3 ? active : 3, jobs = 0;
        for (int j = 0; j < SIDE_JOB_SLOTS; ++j) jobs += side_job_state.state[j] == 1 || side_job_state.state[j] == 3;
        n += jobs < 2 ? jobs : 2;
        if (first_day) {
            for (int i = 0; i < 8; ++i) n += !(first_day_checklist >> i & 1);
        } else if (rolled) {
            for (int i = 0; i < 3; ++i) n += !(daily_task_flags.done >> i & 1);
        }
        if (n > 0) {
            const std::string more = "+" + std::to_string(n) + " more  -  hold " + binding_text(ACT_OBJECTIVES);
            ui_text_fit(x + ui_px(32), y + ui_px(4), ui_px(16), w - ui_px(32), more.c_str(), 5, 0.85f, true);
            y += ui_px(4) + ui_px(22);
        }
    } else {
        // 8. The side jobs, the quests and the day's tasks.
        y = quests_hud_tracker(x, side_jobs_panel_draw(x, y + ui_px(8)));
        if (first_day || rolled) {
            y += ui_px(4);
            const char* today = translate("Today");
            const int k = ui_px(18) / 18 + 1;
            text_draw(x + k, y + k, ui_px(18), today, 0.0f, 0.0f, 0.0f, 0.7f);
            text_draw(x, y, ui_px(18), today, ui_palette_r(12), ui_palette_g(12), ui_palette_b(12), 1.0f);
            for (int i = 0; i < tasks; ++i) {
                // Moves down before drawing, so y ends at the top of the last task and not below
                // it. The height worked out further down relies on this when it adds a line's
                // height.
                y += ui_px(24);
                const bool done = first_day ? (first_day_checklist >> i & 1) : (daily_task_flags.done >> i & 1);
                const int pal = done ? 6 : 4;
                ui_icon_pal(ui_icon_index(done ? "check" : "quest"), x + ui_px(4), y + ui_px(2), ui_px(18), pal, 1.0f);
                ui_text_fit(x + ui_px(30), y, ui_px(18), w - ui_px(30), first_day_task_text(i).c_str(), pal, 1.0f, true);
            }
        }
    }
    // 9. The backdrop follows the content's height with a lag.
    // It reaches below the last line at the size that line is drawn: at a small HUD scale the text
    // is kept at a readable least size, taller than px(18), and a fixed px(18) cut its last line.
    const int h = y + std::max(ui_px(18), text_size_floored(ui_px(18)) + ui_px(14)) - m;
    if (hud_tracker_h == 0) {
        hud_tracker_h = h;
    } else {
        // The share of the gap closed in this frame, held between 0 and 1 so that the height
        // cannot overshoot. At 60 frames a second it is 0.2, so a gap of 30 closes by 6.
        const float k = 12.0f * dt < 0.0f ? 0.0f : (12.0f * dt > 1.0f ? 1.0f : 12.0f * dt);
        // At least a pixel a frame while the time runs: a step truncated to 0 would leave the
        // backdrop short of its content for good.
        const int d = h - hud_tracker_h;
        int step = (int)((float)d * k);
        if (step == 0 && k > 0.0f) step = d > 0 ? 1 : d < 0 ? -1 : 0;
        hud_tracker_h += step;
        if (std::abs(h - hud_tracker_h) <= 1) hud_tracker_h = h;
    }
}

int person_tag_icon(int kind) {
    static const char* const keys[5] = {"tent", "boots", "fish", "quest", "photo"};
    // A kind outside the table gets the boots, so a new kind still has an icon.
    return ui_icon_index(kind >= 0 && kind < 5 ? keys[kind] : "boots");
}

// The fade of a person's tag at horizontal distance d: full to 12.5 m, gone by 62.5 m.
float people_tag_alpha(float d) {
    // At 40 m u is 0.45 and the tag's alpha 0.38; even close by it stays at 0.85.
    float u = 1.25f - d / 50.0f;
    u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    return 0.85f * u;
}

void people_tags_draw() {
    if (screen_id != 1) return;
    for (const Person* p : person_list) {
        if (!p || !p->active || !p->actor || !p->actor->visible) continue;
        const float dx = p->x - hiker_state.x, dz = p->z - hiker_state.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        // Distance is measured on the ground, without height. At 60 m the alpha is 0.0425, already
        // below the 0.05 cut further down, so this test only spares the projection and drops no
        // visible tag.
        if (d > 60.0f) continue;
        // The anchor is above the person's own height, and lower for act 6. hud_projected is read
        // right after this call, before another point is projected.
        if (!world_to_screen(p->x, p->y + (p->act == 6 ? 1.35f : 2.05f), p->z)) continue;
        const int sx = (int)hud_projected.x, sy = (int)hud_projected.y;
        const float v = people_tag_alpha(d);
        if (v < 0.05f) continue;
        const int A = ui_px(15), q = ui_px(16);
        const char* name = translate(p->name.c_str());
        // The 16 beside the icon and the text is 6 on the left, 4 between them and 6 on the right;
        // the offsets used to draw them below must add up to the same.
        const int wt = text_width(A, name) + q + ui_px(16);
        const int x0 = sx - wt / 2;
        const int top = sy - ui_px(4);
        ui_theme_button(x0, top, wt, A + ui_px(8), 13, 0.32f * v);
        const float r = ui_palette_r(5), g = ui_palette_g(5), b = ui_palette_b(5);
        const int bot = sy + A + ui_px(8) - ui_px(4);
        overlay_rect(x0, top, wt, 1, r, g, b, 0.5f * v);
        overlay_rect(x0, bot - 1, wt, 1, r, g, b, 0.5f * v);
        ui_icon_pal(person_tag_icon(p->kind), x0 + ui_px(6), sy - ui_px(1), q, 5, v);
        text_draw(x0 + q + ui_px(10), sy, A, name, r, g, b, v);
    }
}
