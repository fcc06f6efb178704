#include "game/hud/hud.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/hiker/aim.h"
#include "game/hiker/use_dispatch.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/camera.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"


// No particles, night birds or map grid are built yet.
void particles_fire_emit(float) {}
void particles_update(float) {}
void sound_nightbird_update(float) {}
void map_explore_mark() {}
void particles_sparks(float, float, float, int) {}

MapPins map_pins = {};

int map_pin_add(float x, float z, int icon, const char* name) {
    MapPins& p = map_pins;
    if (p.count >= MAP_PINS) {
        toast("The map has all the pins it will hold. Clear one first.");
        return -1;
    }
    MapPin& m = p.pin[p.count];
    m.x = x;
    m.z = z;
    m.icon = icon;
    m.colour = 0;
    m.day = clock_day;
    snprintf(m.name, sizeof m.name, "%s", name ? name : "");
    p.icon = icon;
    p.changed = 1;
    return p.count++;
}

FxProjected fx_projected = {0.0f, 0.0f, 0.0f};

int fx_world_to_screen(float x, float y, float z) {
    Vec3 c;
    const float w = mat4_transform_point(&c, &camera_matrices.vp, x, y, z);
    if (w < 3277.0f / 65536.0f) return 0;
    const float W = (float)ui_screen_w(), H = (float)ui_screen_h();
    const float sx = (c.x / w + 1.0f) * 0.5f * W;
    const float sy = (1.0f - (c.y / w + 1.0f) * 0.5f) * H;
    fx_projected = FxProjected{sx, sy, w};
    return !(sx < -80.0f || sx > W + 80.0f || sy < -80.0f || sy > H + 80.0f);
}


// Until the HUD's pieces are built: the weather, the crosshair and prompt, the hold ring and the
// toasts.
void hud_draw() {
    weather_hud_draw();
    const int W = ui_screen_w(), H = ui_screen_h();
    const int cx = W / 2, cy = H / 2;
    const bool aimed = aim_target.kind != 0;
    if (settings_crosshair) {
        const float r = aimed && aim_target.in_reach ? ui_palette[3][0] : 1.0f;
        const float g = aimed && aim_target.in_reach ? ui_palette[3][1] : 1.0f;
        const float b = aimed && aim_target.in_reach ? ui_palette[3][2] : 1.0f;
        overlay_disc((float)cx + 1.0f, (float)cy + 1.0f, (float)ui_px(aimed ? 5 : 3), 16, 0.0f, 0.0f, 0.0f, 0.45f);
        overlay_disc((float)cx, (float)cy, (float)ui_px(aimed ? 4 : 2) + 0.5f, 16, r, g, b, 0.9f);
    }
    if (hold_use_active()) {
        const float f = hold_use_fraction();
        overlay_arc((float)cx, (float)cy, (float)ui_px(26), (float)ui_px(6), 0.0f, 6.2831853f, 48, 0.0f, 0.0f, 0.0f,
                    0.45f);
        overlay_arc((float)cx, (float)cy, (float)ui_px(26), (float)ui_px(6), -1.5707963f, 6.2831853f * f, 48,
                    ui_palette[3][0], ui_palette[3][1], ui_palette[3][2], 0.95f);
    }
    const std::string prompt = aim_prompt_text();
    if (!prompt.empty()) {
        const int size = ui_px(24);
        const char* key = binding_text(ACT_USE);
        const int tw = text_width(size, translate(prompt.c_str()));
        const int kw = aim_target.in_reach ? ui_key_cap_width(size, key) + ui_px(10) : 0;
        int x = cx - (tw + kw) / 2;
        const int y = cy + ui_px(48);
        if (kw) x = ui_key_cap(x, y - ui_px(2), size, key) + ui_px(10);
        ui_text_shadow(x, y, size, prompt.c_str(), 4, 1.0f);
    }
    if (hold_refusal_showing())
        ui_text_centred(cx, cy + ui_px(84), ui_px(22), hold_use.refusal.c_str(), 9,
                        std::fmin(1.0f, hold_use.refusal_t * 2.0f));
    // Toasts, newest at the bottom, above the lower edge.
    const int size = ui_px(24), line = ui_px(38);
    int y = H - ui_px(150) - (toast_lines.count - 1) * line;
    for (int i = 0; i < toast_lines.count; ++i, y += line) {
        const float a = std::fmin(1.0f, toast_lines.timer[i] * 2.0f);
        const char* t = translate(toast_lines.text[i].c_str());
        const int w = text_width(size, t) + ui_px(36);
        ui_box_rgba(cx - w / 2, y - ui_px(7), w, size + ui_px(14), 0.04f, 0.05f, 0.06f, 0.55f * a);
        ui_text_centred(cx, y, size, toast_lines.text[i].c_str(), 4, a);
    }
}
