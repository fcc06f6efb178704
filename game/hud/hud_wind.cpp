// The wind and scent box below the top line: the subject animal, how alert it is, how the wind lies,
// and the wind arrow under the compass.
#include <cmath>
#include <string>

#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/trip/weather.h"
#include "game/items/gear.h"
#include "render3d/gpu/camera.h"
#include "render3d/models/actor.h"
#include "render3d/scene/overlay.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

// Watches the animals around the hiker and turns them into one subject, an alertness and a wind
// side, then draws the box and arrow from these. hud_wind carries the eased alertness, the fade
// and the last subject's name and distance between frames, so the box can fade out with its text
// intact. hud_wind_text and hud_wind_icon read the side that hud_wind_indicator has stored, so
// they are right only after it has chosen a subject.
HudWind hud_wind = {0.0f, 0.0f, "", 0, 0, 0.0f};

static float clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

const char* hud_wind_text() {
    if (weather_state.wind < 0.12f) return "the air is still";
    return hud_wind.side > 0 ? "the wind is taking you to it"
           : hud_wind.side < 0 ? "the wind is in your face"
                               : "the wind is across you";
}

// The result is a palette number, not an icon index; it colours the wind icon, its text and the
// arrow alike.
int hud_wind_icon() {
    if (weather_state.wind < 0.12f) return 5;
    return hud_wind.side > 0 ? 7 : hud_wind.side < 0 ? 6 : 5;
}

static bool live(const Animal* a) { return a && a->alive && a->actor && a->actor->visible && a->sp != 9; }

void hud_wind_indicator() {
    // Nothing is updated here either, so the box resumes with its old fade and alertness.
    if (ride_mode != 0 || screen_id != 1) return;
    HudWind& s = hud_wind;
    const float dt = ui_dt;
    const float hx = hiker_state.x, hz = hiker_state.z;
    const Animal* nearest = nullptr;
    const Animal* most = nullptr;
    float near_d = 0.0f, u = 0.0f;
    for (const Animal* a : animal_list) {
        if (!live(a)) continue;
        const float dx = a->x - hx, dz = a->z - hz, d = std::sqrt(dx * dx + dz * dz);
        if (d > 140.0f) continue;
        if (!nearest || d < near_d) nearest = a, near_d = d;
        if (a->alert > u) u = a->alert, most = a;
    }
    // Each later choice overrides the one before: the nearest animal, then the one aimed at, then
    // an alert one once alertness passes 8.
    const Animal* subject = nearest;
    if (aim_target.kind == 2 && aim_target.animal && aim_target.animal->alive) subject = aim_target.animal;
    if (u > 8.0f) {
        for (const Animal* a : animal_list)
            if (live(a) && a->alert == u) {
                subject = a;
                break;
            }
    }
    // Without a subject this stays far beyond the 70 m that keeps the box shown.
    float subject_d = 1e9f;
    if (subject) {
        const float side = animal_downwind(subject, 0);
        // A dead band around zero counts as crosswind: 0.3 gives 0, 0.6 gives 1.
        s.side = side > 0.45f ? 1 : side < -0.45f ? -1 : 0;
        const float dx = subject->x - hx, dz = subject->z - hz;
        s.dist = subject_d = std::sqrt(dx * dx + dz * dz);
        if (u <= 3.0f) s.name = animal_name(subject);
    }
    if (u > 3.0f && most) {
        s.name = animal_name(most);
        s.move = most->state == 2 || most->state == 13 ? 2 : most->state == 12 ? 1 : 0;
    } else {
        s.move = 0;
    }
    // Alertness falls slowly but rises at once, as the next line lifts it to u. A jump from 0 to
    // 50 shows immediately; a drop back starts with 46.7 after a 60th of a second.
    s.alert += (u - s.alert) * clamp01(4.0f * dt);
    if (s.alert < u) s.alert = u;
    float target = (subject && subject_d <= 70.0f) || s.alert > 8.0f ? 0.92f : 0.0f;
    if (!settings_stalk_bar) target = 0.0f;
    s.alpha += (target - s.alpha) * clamp01(8.0f * dt);
    if (s.alpha < 0.02f) return;

    const float a = s.alpha;
    const int m = hud_top_margin();
    const int x = m + ui_px(6), y = hud_right_column_y(), B = ui_px(300);
    ui_theme_button(x, y, B, ui_px(68), 13, 0.5f * a);
    hud_layout_add(HUD_PIECE_WIND, x, y, B, ui_px(68));
    // Later tests win, so backing off replaces any other text. The eye colour, which also fills
    // the bar, goes by alertness alone.
    std::string text = s.name + ", " + std::to_string((int)s.dist) + " m";
    int eye = 4;
    if (s.alert > 8.0f) text = "something has heard you", eye = 6;
    if (s.alert > 25.0f) text = s.name + " has its head up", eye = 12;
    if (s.move == 2) text = s.name + " is backing off";
    if (s.alert > 60.0f) eye = 7;
    ui_icon_pal(ui_icon_index("eye"), x + ui_px(10), y + ui_px(7), ui_px(20), eye, 0.95f * a);
    ui_text(x + ui_px(38), y + ui_px(6), ui_px(17), text.c_str(), 4, 0.88f * a);
    const int wpal = hud_wind_icon();
    ui_icon_pal(ui_icon_index("wind"), x + ui_px(10), y + ui_px(30), ui_px(18), wpal, 0.8f * a);
    ui_text(x + ui_px(38), y + ui_px(30), ui_px(15), hud_wind_text(), wpal, 0.75f * a);
    const int by = y + ui_px(68) - ui_px(11);
    overlay_rect(x + ui_px(10), by, B - ui_px(20), ui_px(4), ui_palette_r(2), ui_palette_g(2), ui_palette_b(2),
                 0.4f * a);
    const int f = (int)((float)(B - ui_px(20)) * clamp01(s.alert / 100.0f));
    if (f > 0)
        overlay_rect(x + ui_px(10), by, f, ui_px(4), ui_palette_r(eye), ui_palette_g(eye), ui_palette_b(eye), a);
    if (settings_compass_top && gear_compass_tier() >= 1) {
        // Half a turn between wind and view is 300 units from the centre, so a quarter turn is
        // 150. Wrapping keeps the arrow from leaping aside when the two angles lie either side of
        // a full turn.
        const float r = angle_wrap(weather_state.dir - camera_state.yaw);
        const int ax = ui_screen_w() / 2 + (int)(r / 3.14159265f * (float)ui_px(300));
        ui_icon_rotated(ui_icon_index("arrow"), ax, ui_px(86), ui_px(20), -r, ui_palette_r(wpal), ui_palette_g(wpal),
                        ui_palette_b(wpal), 0.8f * a);
    }
}
