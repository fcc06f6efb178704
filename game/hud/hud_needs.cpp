// The needs stack in the lower left (gauges, timed effects, state chips), the need warnings across
// the top centre and the cold edges.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/trip/needs.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "ui/lang.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

// Draws the needs side of the HUD from the live trip state. hud_needs_panel decides whether all is
// calm, eases hud_needs_alpha towards shown or hidden, then draws the rings through
// hud_need_gauge, which runs each value through hud_gauge_smooth. The calm time, the fade and the
// ring values outlast a frame, so dt has to be the time since the previous call. The warnings and
// the cold edges keep nothing between calls and follow the needs directly.
float hud_needs_alpha = 1.0f;
float hud_calm_time = 0.0f;
float* hud_gauge_values = nullptr;

static float clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// A slot with delay left is still waiting: it is not counted, not drawn and does not keep the
// gauges from fading.
static bool effect_slot_running(int i) { return timed_effects.delay[i] <= 0.0f; }

float hud_gauge_smooth(int index, float value, float dt) {
    // The first call fills all four slots with its own value, so the rings do not sweep up from
    // zero. An index outside 0 to 3 has no slot and gets its value back unsmoothed.
    if (!hud_gauge_values) {
        static float slots[4];
        hud_gauge_values = slots;
        for (float& s : slots) s = value;
    }
    if (index < 0 || index > 3) return value;
    float& slot = hud_gauge_values[index];
    // At 60 frames a second the factor is 0.1, so a ring at 50 heading for 40 moves to 49. The
    // clamp makes a long frame land on the value instead of shooting past it.
    slot = slot + (value - slot) * clamp01(6.0f * dt);
    // Steps that shrink with the gap never quite arrive, so the last 0.35 is taken in one go.
    if (std::fabs(value - slot) < 0.35f) slot = value;
    return slot;
}

void hud_need_gauge(int x, int y, int index, int icon, float value, int palette, float dt) {
    const int d = hud_gauge_size(), r = d / 2;
    const float shown = hud_gauge_smooth(index, value, dt);
    float factor = 1.0f;
    // The alarm goes by the true value, not the eased one, so it starts at once. Ring and icon
    // pulse between 0.6 and 1.0 of the panel's alpha; the track and the label stay steady.
    if (value < 22.0f) {
        factor = 0.6f + 0.4f * std::fabs(std::sin(5.0f * ui_clock));
        palette = 7;
    }
    const float a = factor * hud_needs_alpha;
    const float pr = ui_palette_r(palette), pg = ui_palette_g(palette), pb = ui_palette_b(palette);
    overlay_arc((float)x, (float)y, (float)r, 4.5f, 0.0f, 6.2831853f, 40, 0.0f, 0.0f, 0.0f, hud_needs_alpha * 0.55f);
    const float f = clamp01(shown / 100.0f);
    if (f > 0.002f) overlay_arc((float)x, (float)y, (float)r, 4.5f, -1.5707963f, f * 6.2831853f, 40, pr, pg, pb, a);
    ui_icon(icon, x - d * 52 / 200, y - d * 52 / 200, d * 52 / 100, pr, pg, pb, a);
    // The number is the true value cut to a whole one, 21.9 giving 21%, and may run ahead of the
    // ring while that catches up.
    const std::string label = std::to_string((int)value) + "%";
    // The label keeps clear of the ring's line at the size it is drawn.
    const int lift = std::max(ui_px(22), text_size_floored(ui_px(16)) + 4);
    ui_text_centred(x, y - r - lift, ui_px(16), label.c_str(), 4, 0.92f * hud_needs_alpha);
}

void hud_needs_panel(int m, float dt, bool details) {
    const int n = hud_gauge_count();
    int active = 0;
    for (int i = 0; i < timed_effects.count && i < EFFECT_SLOTS; ++i)
        if (effect_slot_running(i)) ++active;
    // One need at 94 or below, a running effect, sitting or a collapse countdown sets the calm
    // time back to zero. The chips at the bottom do not count.
    const bool calm = needs.warmth > 94.0f && needs.energy > 94.0f && needs.food > 94.0f && needs.water > 94.0f &&
                      active == 0 && !hiker_state.sitting && !(collapse_countdown.left > 0.0f);
    hud_calm_time = calm ? hud_calm_time + dt : 0.0f;
    // Four calm seconds start the fade. Asking for details brings the gauges back but leaves the
    // calm time running, so they fade again as soon as details ends.
    const float target = !details && hud_calm_time > 4.0f ? 0.0f : 1.0f;
    hud_needs_alpha += (target - hud_needs_alpha) * clamp01(3.0f * dt);

    const int top = hud_stack_layout(active, hiker_state.sitting, hud_chip_count());
    const int x = m + ui_px(6);
    // The stack keeps its corner while it is faded out too, so that nothing moves in when it comes back.
    {
        // With ui_px(n) taken as n, four gauges need 4 * 76 + 24 - 18 = 310, the last gap being
        // taken off. A full row of seven effects needs 12 + 7 * 44 = 320 and widens the piece.
        int w = (ui_px(58) + ui_px(18)) * n + ui_px(24) - ui_px(18);
        if (active > 0) w = std::max(w, ui_px(12) + (active < 7 ? active : 7) * ui_px(44));
        hud_layout_add(HUD_PIECE_NEEDS, m - ui_px(6), top - ui_px(12), w, ui_screen_h() - m - (top - ui_px(12)));
    }
    // While hidden the gauges are not smoothed either, so on their return the rings ease from
    // where they stood.
    if (hud_needs_alpha > 0.02f) {
        ui_theme_button(m - ui_px(6), top - ui_px(12), (ui_px(58) + ui_px(18)) * n + ui_px(24) - ui_px(18),
                        ui_px(58) + ui_px(22) + ui_px(24) + (hud_row_gauges - top), 13, hud_needs_alpha * 0.85f);
        const int cy = hud_row_gauges + ui_px(22) + ui_px(58) / 2;
        // The order fixes each gauge's smoothing slot and which ones a smaller hud_gauge_count
        // leaves out. That count must not exceed 4, the size of this table.
        struct Gauge {
            const char* icon;
            int palette;
            float value;
        } const gauges[4] = {{"warm", 9, needs.warmth},
                             {"energy", 10, needs.energy},
                             {"food", 11, needs.food},
                             {"bottle", 8, needs.water}};
        for (int i = 0; i < n; ++i)
            hud_need_gauge(x + ui_px(58) / 2 + i * (ui_px(58) + ui_px(18)), cy, i, ui_icon_index(gauges[i].icon),
                           gauges[i].value, gauges[i].palette, dt);
    }

    int k = 0;
    for (int i = 0; i < timed_effects.count && i < EFFECT_SLOTS; ++i) {
        if (!effect_slot_running(i)) continue;
        // k counts drawn effects, not slots, so waiting ones leave no gap: the ninth drawn, k = 8,
        // stands second in the second row.
        const int ex = x + (k % 7) * ui_px(44), ey = hud_row_effects + (k / 7) * ui_px(44);
        const int kind = timed_effects.kind[i];
        // Kinds 0, 1 and 2 share the palettes of the energy, warmth and food gauges; other kinds
        // take the water one.
        const int pal = kind == 0 ? 10 : kind == 1 ? 9 : kind == 2 ? 11 : 8;
        ui_theme_button(ex, ey, ui_px(38), ui_px(38), 13, 0.5f);
        ui_icon_pal(effect_icons_draw(kind), ex + ui_px(7), ey + ui_px(7), ui_px(24), pal, 1.0f);
        // The ring is full at an hour or more: 30 minutes draw half, 90 a whole one. The floor of
        // 0.06 keeps the last minutes visible.
        float frac = timed_effects.minutes[i] / 60.0f;
        frac = frac < 0.06f ? 0.06f : frac > 1.0f ? 1.0f : frac;
        overlay_arc((float)(ex + ui_px(19)), (float)(ey + ui_px(19)), (float)ui_px(17), (float)ui_px(3), -1.5707963f,
                    frac * 6.2831853f, 20, ui_palette_r(pal), ui_palette_g(pal), ui_palette_b(pal), 0.9f);
        ++k;
    }

    if (hiker_state.sitting)
        ui_text(x, hud_row_rest, ui_px(18),
                hiker_state.sit_kind == 1 ? "Sitting - energy is coming back" : "Resting - energy is coming back", 10,
                0.9f);

    int cx = x;
    const struct Chip {
        bool on;
        const char* label;
        const char* icon;
        int palette;
    } chips[4] = {{hiker_state.sneaking != 0, "sneaking", "sneak", 8},
                  {held_item.light_on != 0, "lit", "torch", 12},
                  {held_item.radio_on != 0, "radio", "radio", 8},
                  {jacket_worn != 0, "jacket", "jacket", 8}};
    for (const Chip& c : chips)
        if (c.on)
            cx = ui_icon_chip(cx, hud_row_chips, ui_px(34), ui_icon_index(c.icon), c.label, c.palette, 1.0f) +
                 ui_px(6);
}

void hud_need_hints(int m) {
    const int W = ui_screen_w();
    int y = m + ui_px(172);
    const char* line = nullptr;
    int pal = 0, number = 0;
    const float c = collapse_countdown.left;
    if (c > 0.0f) {
        // Rounds so that the count ends on 1 and never shows 0: 9.4 left reads 10, 0.3 reads 1.
        number = (int)std::floor(c) + 1;
        static const char* const why[3] = {"Get warm - the fire, the tent, a torch, out of the water.",
                                           "Eat something - anything in the pack will do.",
                                           "Drink - any shore will do."};
        const int cause = collapse_countdown.cause;
        line = why[cause >= 0 && cause <= 2 ? cause : 0];
        pal = 7;
    } else if (needs.warmth < 25.0f) {
        line = "You are getting cold. Find the fire or the tent.", pal = 8;
    } else if (needs.water < 18.0f) {
        line = "You are parched. Any shore will do.", pal = 8;
    } else if (needs.food < 15.0f) {
        line = "You need to eat.", pal = 11;
    } else if (needs.energy < 12.0f) {
        line = "You are exhausted. Sit, or sleep.", pal = 10;
    } else if (hiker_state.blocked_timer > 0.0f && !hiker_state.swimming) {
        line = "Too steep to climb. Try a shallower line, or go round.", pal = 8;
    }
    if (line) {
        if (number > 0) {
            const std::string t = std::to_string(number);
            ui_text_centred(W / 2, y, ui_px(44), t.c_str(), 7, 0.75f + 0.25f * std::fabs(std::sin(6.0f * c)));
            y += ui_px(54);
        }
        // Measured on the translated text, as its length differs by language. The cap keeps the
        // box on the screen, and the text is then fitted into what is left.
        int b = text_width(ui_px(20), translate(line)) + ui_px(40);
        const int cap = W - 2 * m - ui_px(40);
        if (b > cap) b = cap;
        ui_theme_button(W / 2 - b / 2, y - ui_px(7), b, ui_px(36), 13, 0.6f);
        hud_layout_add(HUD_PIECE_WARNING, W / 2 - b / 2, y - ui_px(7), b, ui_px(36));
        ui_text_fit(W / 2 + ui_px(20) - b / 2, y, ui_px(20), b - ui_px(40), line, pal, 1.0f, false);
        y += ui_px(46);
    }
    if (!settings_look_always && settings_hints)
        ui_text_centred(W / 2, y, ui_px(16), "mouse free: hold the left button to look, M captures it", 5, 0.7f);
}

void hud_cold_vignette() {
    if (!(needs.warmth < 25.0f)) return;
    const int W = ui_screen_w(), H = ui_screen_h();
    // Starts from nothing at warmth 25, where the cold warning begins, and grows to 0.55 at zero;
    // warmth 10 gives 0.33.
    const float a = (1.0f - needs.warmth / 25.0f) * 0.55f;
    const int e = ui_px(120);
    ui_gradient(0, 0, e, H, 8, a, false);
    ui_gradient(W - e, 0, e, H, 8, a, true);
    overlay_rect(0, 0, W, e / 3, 0.2f, 0.4f, 0.9f, a * 0.6f);
    overlay_rect(0, H - e / 3, W, e / 3, 0.2f, 0.4f, 0.9f, a * 0.6f);
}
