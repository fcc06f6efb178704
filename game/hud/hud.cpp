// The HUD frame: the fixed draw order of every piece, the fitted scale, the margin, the needs stack
// layout and the world-to-screen projection.
#include "game/hud/hud.h"
#include "render3d/scene/font.h"

#include <cmath>
#include <cstdio>

#include "game/hiker/aim.h"
#include "game/hiker/use_dispatch.h"
#include "game/camp/stations.h"
#include "game/camp/water.h"
#include "game/camp/camp.h"
#include "game/hud/advice.h"
#include "game/items/items.h"
#include "game/items/radial.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/trip/needs.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/camera.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "game/hiker/hiker.h"
#include "party/party_play.h"
#include "render3d/gpu/camera.h"
#include "runtime/devswitch.h"
#include "ui/bindings.h"
#include "ui/ui_frame.h"
#include "party/players.h"

// Runs one HUD frame in a fixed order and holds the helpers its pieces share. hud_draw empties the
// layout record, draws the world-anchored pieces at the player's own ui_scale, then fits the scale
// to the window and draws the panels with one margin. Pieces record their rectangles as they draw,
// so a later piece can ask for the free span beside earlier ones. Projection results travel
// through the single global hud_projected, which the next projection overwrites.
int hud_nohud = -1;
float hud_clock = 0.0f;
int hud_below_compass_y = 0;
HudProjected hud_projected = {0.0f, 0.0f, 0.0f};
int hud_row_chips = 0, hud_row_rest = 0, hud_row_effects = 0, hud_row_gauges = 0;

float hud_fit_scale(float s) {
    const float W = (float)ui_screen_w();
    // At s = 1 a 1280 pixel window gives 1280 / 1700, about 0.75; at 1700 or wider s is kept.
    if (W >= 1700.0f * s) return s;
    return s * W / (1700.0f * s);
}

int hud_top_margin() {
    const int a = ui_px(24), b = ui_screen_h() / 40;
    return a > b ? a : b;
}

bool hud_details_held() { return action_down(ACT_OBJECTIVES) != 0; }

// y is a cursor that climbs from the bottom margin. A row variable is written only when its row is
// present, so an absent row keeps its value from an earlier layout and must not be read.
int hud_stack_layout(int effects, int resting, int chips) {
    int y = ui_screen_h() - hud_top_margin();
    if (chips > 0) {
        hud_row_chips = y - ui_px(34);
        y = hud_row_chips - ui_px(10);
    }
    if (resting) {
        hud_row_rest = y - ui_px(24);
        y = hud_row_rest - ui_px(8);
    }
    if (effects > 0) {
        // Seven effects to a row, rounded up: 7 take one row, 8 take two.
        const int rows = (effects + 6) / 7;
        y = y - ui_px(44) * rows + ui_px(6);
        hud_row_effects = y;
        y = y - ui_px(12);
    }
    // The 58 and 22 repeat the sizes in hud_gauge_size and hud_gauge_row_h; change them together.
    y = y - (ui_px(22) + ui_px(58) + ui_px(22));
    hud_row_gauges = y;
    return y - ui_px(26);
}

int hud_chip_count() {
    return (hiker_state.sneaking ? 1 : 0) + (held_item.light_on ? 1 : 0) + (held_item.radio_on ? 1 : 0) +
           (jacket_worn ? 1 : 0);
}

int hud_right_column_y() { return hud_top_margin() + ui_px(134) + (ride_mode != 0 ? ui_px(44) : 0); }
int hud_wind_box_h() { return ui_px(68); }
int hud_gauge_size() { return ui_px(58); }
int hud_gauge_row_h() { return ui_px(58) + ui_px(22); }
int hud_gauge_count() { return party_thirst_on() ? 4 : 3; }
float hud_label_alpha() { return 0.92f; }

bool world_to_screen(float x, float y, float z) {
    Vec3 clip;
    const float w = mat4_transform_point(&clip, &camera_matrices.vp, x, y, z);
    // Guards the divisions by w below. The negated test also turns away a NaN, and on this exit
    // hud_projected keeps the previous point, whereas the off-screen exit has already overwritten
    // it.
    if (!(w >= 66.0f / 65536.0f)) return false;
    const float W = (float)ui_screen_w(), H = (float)ui_screen_h();
    hud_projected.x = (clip.x / w + 1.0f) * 0.5f * W;
    // Clip y grows upward and screen y downward, hence the flip.
    hud_projected.y = (1.0f - (clip.y / w + 1.0f) * 0.5f) * H;
    hud_projected.w = w;
    return !(hud_projected.x < -200.0f || hud_projected.x > W + 200.0f || hud_projected.y < -200.0f ||
             hud_projected.y > H + 200.0f);
}

HudRect hud_layout[HUD_LAYOUT_MAX];
int hud_layout_count = 0;

void hud_layout_add(int piece, int x, int y, int w, int h) {
    // A full list or an empty rectangle is dropped silently, so the record can be incomplete.
    if (hud_layout_count >= HUD_LAYOUT_MAX || w <= 0 || h <= 0) return;
    hud_layout[hud_layout_count++] = HudRect{piece, x, y, w, h};
}

const char* hud_piece_name(int piece) {
    // Indexed by HudPiece, so the words must stay in the enum's order.
    static const char* const hud_piece_words[HUD_PIECE_COUNT] = {
        "top line", "compass", "objective", "banner", "warning", "tracker", "needs", "wind",
        "advice",   "status",  "held",      "radar",  "prompt",  "toast",   "keys",  "frame counter"};
    return piece >= 0 && piece < HUD_PIECE_COUNT ? hud_piece_words[piece] : "?";
}

void hud_layout_free_span(int y, int h, int x0, int x1, int* left, int* right) {
    *left = 0;
    *right = ui_screen_w();
    // Only rectangles recorded so far this frame count, so the result depends on the draw order.
    // With x0 = x1 = 960, one at x 20 and 300 wide moves left to 320; one that straddles 960
    // limits neither side.
    for (int i = 0; i < hud_layout_count; ++i) {
        const HudRect& r = hud_layout[i];
        if (r.y >= y + h || r.y + r.h <= y) continue;
        if (r.x + r.w <= x0 && r.x + r.w > *left) *left = r.x + r.w;
        if (r.x >= x1 && r.x < *right) *right = r.x;
    }
}

std::string hud_layout_overlaps() {
    std::string out;
    for (int i = 0; i < hud_layout_count; ++i)
        for (int j = i + 1; j < hud_layout_count; ++j) {
            const HudRect &a = hud_layout[i], &b = hud_layout[j];
            if (a.piece == b.piece) continue;
            // Strict comparisons: rectangles that merely share an edge do not overlap.
            if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) {
                char line[160];
                snprintf(line, sizeof line, "%s %d,%d %dx%d | %s %d,%d %dx%d\n", hud_piece_name(a.piece), a.x, a.y,
                         a.w, a.h, hud_piece_name(b.piece), b.x, b.y, b.w, b.h);
                out += line;
            }
        }
    return out;
}

void hud_draw() {
    hud_layout_count = 0;
    if (hud_nohud < 0) hud_nohud = dev_switch_set("R3D_NOHUD") ? 1 : 0;
    // Both exits must put this back, or the raised minimum would leak into text drawn after the
    // HUD.
    const int32_t kept_min = font_min_size;
    font_min_size = font_readable_px;  // however small the fitted scale makes it
    particles_draw();
    lightning_flash_draw();
    advice_target_marker();
    reading_ground_hud();
    looking_grows_hud();
    hud_breath_bar();
    if (hud_nohud == 0 && !radial_state.open) hud_crosshair();
    weather_hud_draw();
    // The switch still leaves the effects above on screen, but hud_clock stands still because it
    // advances further down.
    if (hud_nohud == 1) {
        font_min_size = kept_min;
        return;
    }
    party_tags_draw();
    people_tags_draw();
    station_hud();
    map_points();

    const float kept = ui_scale;
    // The margin is taken after this line because ui_px depends on the scale; the old scale is
    // restored at the end, or it would carry over into the next frame.
    ui_scale = hud_fit_scale(ui_scale);
    const int m = hud_top_margin();
    const float dt = ui_dt;
    hud_clock += dt;
    const bool details = hud_details_held();
    hud_top_line(m);
    compass_strip_draw();
    hud_below_compass_y = m + ui_px(108);
    vote_hud();
    objective_panel_draw();
    hud_banner();
    hud_need_hints(m);
    hud_tracker(m, details, dt);
    hud_needs_panel(m, dt, details);
    hud_wind_indicator();
    advice_select(dt);
    advice_hud_cards(m);
    hud_held_strip(m, details);
    compass_target_arrow();
    fishing_hud();
    hud_action_prompt(m);
    hud_toast_list(m);
    hud_hold_progress();
    hud_key_hints(m, details);
    hud_cold_vignette();
    party_hud_roster(m);
    downed_hud();
    party_sleep_hud();
    chat_entry_draw(m);
    radial_draw();
    ui_scale = kept;
    font_min_size = kept_min;
}
