// The centre of the HUD: the crosshair, the action prompt, the hold ring and, while swimming, the
// underwater tint with the breath bar.
#include <cstring>
#include <string>

#include "game/camp/camp_objects.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hiker/use_dispatch.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/items/radial.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "party/party_play.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

// Shows what the hiker can act on and how a hold or a dive is going. Prompt texts have the form
// "[key] action": key_prompt builds it, hud_prompt_split takes it apart, and key_hint_at draws the
// result and records its plate in the HUD layout. hud_draw calls the breath bar and the crosshair
// before it fits ui_scale, and the prompt and hold ring after, so equal ui_px sizes can differ
// between them in a narrow window.
static void pal_rect(int x0, int y0, int x1, int y1, int pal, float a) {
    overlay_rect(x0, y0, x1 - x0, y1 - y0, ui_palette_r(pal), ui_palette_g(pal), ui_palette_b(pal), a);
}

void hud_crosshair() {
    if (!settings_crosshair || !settings_look_always) return;
    const int cx = ui_screen_w() / 2, cy = ui_screen_h() / 2;
    const int g = ui_px(3);
    int L = ui_px(6), T = ui_px(2), pal = 4;
    float a = 0.55f;
    // The strongest case wins: a target in reach, then a target out of reach, then a usable thing,
    // which changes only colour and opacity.
    if (aim_target.kind != 0 && aim_target.in_reach) {
        L = ui_px(8), T = ui_px(3), pal = 3, a = 1.0f;
    } else if (aim_target.kind != 0) {
        L = ui_px(7), T = ui_px(2), pal = 4, a = 0.9f;
    } else if (usable_thing()) {
        pal = 3, a = 0.85f;
    }
    // Each bar is x0, y0, x1, y1. Taking T / 2 off one side and adding T - T / 2 on the other
    // keeps odd thicknesses exact: T = 3 spans cy - 1 to cy + 2.
    const int bars[4][4] = {{cx - (g + L), cy - T / 2, cx - g, cy - T / 2 + T},
                            {cx + g, cy - T / 2, cx + g + L, cy - T / 2 + T},
                            {cx - T / 2, cy - (g + L), cx + T - T / 2, cy - g},
                            {cx - T / 2, cy + g, cx + T - T / 2, cy + g + L}};
    // All the black borders go down before any coloured bar, so no border can cover a neighbouring
    // bar.
    for (const auto& b : bars) overlay_rect(b[0] - 2, b[1] - 2, b[2] - b[0] + 4, b[3] - b[1] + 4, 0, 0, 0, 0.95f * a);
    for (const auto& b : bars) pal_rect(b[0], b[1], b[2], b[3], pal, a);
    overlay_rect(cx - 3, cy - 3, 6, 6, 0, 0, 0, 0.95f * a);
    pal_rect(cx - 1, cy - 1, cx + 1, cy + 1, pal, a);
}

// The effect sum is a fraction on top of the base: 0.2 gives 54 s.
float hud_breath_max() { return 45.0f * (1.0f + effect_sum(7)); }

void hud_breath_bar() {
    const HikerState& h = hiker_state;
    if (!h.swimming) return;
    const int W = ui_screen_w(), H = ui_screen_h(), cx = W / 2, cy = H / 2;
    if (h.dive_depth > 0.35f) {
        float v = h.dive_depth / 5.0f;
        // The tint starts at 0.15 rather than fading in from zero: 0.35 m would give only 0.07. It
        // reaches 0.5 at 2.5 m and stops growing at 3.75 m.
        v = v < 0.15f ? 0.15f : v > 0.75f ? 0.75f : v;
        overlay_rect(0, 0, W, H, 0.05f, 0.26f, 0.30f, 0.55f * v);
        ui_gradient(0, 0, ui_px(150), H, 8, 0.5f * v, false);
        ui_gradient(W - ui_px(150), 0, ui_px(150), H, 8, 0.5f * v, true);
    }
    const float B = hud_breath_max();
    // The bar stays hidden while breath is practically full.
    if (!(h.breath < 0.999f * B)) return;
    const float f = h.breath / B;
    const int pal = f < 0.25f ? 7 : 8;
    ui_text_centred(cx, cy - ui_px(120) - ui_px(26), ui_px(18), "Breath", pal, 0.9f);
    ui_progress_bar(cx - ui_px(240) / 2, cy - ui_px(120), ui_px(240), ui_px(14), f, pal, 0.95f);
}

bool hud_prompt_split(const char* text, char* key, int key_len, char* action, int action_len) {
    // Lengths below 1 are refused because key_len - 1 is used as a size_t and there must be room
    // for the terminator. On false both buffers are left untouched.
    if (!text || text[0] != '[' || key_len < 1 || action_len < 1) return false;
    const char* k = text + 1;
    // Without a closing bracket the whole remainder becomes the key and the action stays empty.
    // Either part is cut to fit its buffer.
    const char* close = std::strchr(k, ']');
    const size_t kn = close ? (size_t)(close - k) : std::strlen(k);
    const size_t kc = kn < (size_t)key_len - 1 ? kn : (size_t)key_len - 1;
    std::memcpy(key, k, kc);
    key[kc] = 0;
    action[0] = 0;
    // The action begins two characters past the bracket, after the space. Testing close[1] first
    // keeps close[2] from reading beyond the terminator.
    if (close && close[1] && close[2]) {
        const char* rest = close + 2;
        const size_t an = std::strlen(rest);
        const size_t ac = an < (size_t)action_len - 1 ? an : (size_t)action_len - 1;
        std::memcpy(action, rest, ac);
        action[ac] = 0;
    }
    return true;
}

static void key_hint_at(const char* text, int y, int size) {
    char key[64], action[256];
    if (!hud_prompt_split(text, key, sizeof key, action, sizeof action)) return;
    int32_t plate[4];
    ui_key_hint(ui_screen_w() / 2, y, size, key, action, plate);
    hud_layout_add(HUD_PIECE_PROMPT, plate[0], plate[1], plate[2], plate[3]);
}

void hud_prompt_chip(const char* text, int y) {
    if (!text || !text[0]) return;
    key_hint_at(text, y, ui_px(20));
}

// The space after the bracket is required, since hud_prompt_split skips one character there.
static std::string key_prompt(int action, const char* what) { return std::string("[") + binding_text(action) + "] " + what; }

void hud_action_prompt(int m) {
    // While busy, both r and s stay empty and nothing is drawn.
    const bool busy = hold_use_active() || radial_state.open;
    std::string r;
    bool aim_owned = false;
    if (busy) {
    } else if (ride_mode != 0) {
        // While riding in mode 3 a running catch comes before casting. The cast text joins two
        // bracketed prompts; only the first key is split off and the second stays inside the
        // action text.
        if (ride_mode == 3 && fishing_state.state != 0)
            r = key_prompt(ACT_USE, "Reel");
        else if (ride_mode == 3 && held_item.kind == 11)
            r = key_prompt(ACT_USE, "Cast   ") + key_prompt(ACT_SIT, "Get off");
        else
            r = key_prompt(ACT_USE, "Get off");
    } else {
        // From here each source is asked only if the earlier ones gave nothing, so the order of
        // these steps is the priority. Helping a downed hiker comes first.
        r = downed_help_prompt();
        if (r.empty()) {
            r = aim_prompt_text();
            aim_owned = !r.empty();
        }
        if (r.empty()) {
            Thing* t = usable_thing();
            if (t) r = thing_prompt(t);
        }
        if (r.empty()) {
            Vehicle* v = vehicle_nearest();
            if (v) r = vehicle_prompt(v);
        }
        if (r.empty() && fishing_state.state != 0) r = key_prompt(ACT_USE, "Reel");
        if (r.empty() && held_item.kind == 11 && fishing_water_ahead()) r = key_prompt(ACT_USE, "Cast");
        if (r.empty() && track_nearest()) r = key_prompt(ACT_USE, "Read the tracks");
        if (r.empty()) r = water_prompt();
        if (r.empty()) r = side_job_prompt();
        if (r.empty() && held_item.kind == 18) r = key_prompt(ACT_PHOTO, "Photograph");
    }
    std::string s;
    // The packing prompt is found separately, so on foot it can stand below the main prompt, or
    // take its place when r is empty.
    if (!busy && ride_mode == 0) {
        Thing* p = campobj_nearest_packable();
        if (p) s = campobj_pack_prompt(p);
    }
    const std::string main = !r.empty() ? r : s;
    if (main.empty()) return;
    const std::string second = !r.empty() ? s : std::string();
    const int W = ui_screen_w(), H = ui_screen_h();
    int y = H - (ui_px(120) + m);
    // A prompt that comes from the aim sits just under the crosshair, and then the packing line is
    // not drawn.
    if (aim_owned)
        y = H / 2 + ui_px(34);
    else if (!second.empty())
        hud_prompt_chip(second.c_str(), y + ui_px(40));
    // Texts without a leading bracket cannot be split into key and action, so they get the plain
    // plate below.
    if (main[0] == '[') {
        key_hint_at(main.c_str(), y, ui_px(22));
        return;
    }
    // The width is measured on the translated words, plus 15 px of padding on each side, and
    // capped so that a long text stays within the margins.
    int b = text_width(ui_px(20), translate(main.c_str())) + ui_px(30);
    const int cap = W - 2 * m - ui_px(40);
    if (b > cap) b = cap;
    ui_theme_button(W / 2 - b / 2, y - ui_px(6), b, ui_px(34), 13, 0.55f);
    hud_layout_add(HUD_PIECE_PROMPT, W / 2 - b / 2, y - ui_px(6), b, ui_px(34));
    ui_text_fit(W / 2 + ui_px(15) - b / 2, y, ui_px(20), b - ui_px(30), main.c_str(), 4, 1.0f, false);
}

void hud_hold_progress() {
    const int cx = ui_screen_w() / 2, cy = ui_screen_h() / 2;
    const float R = (float)ui_px(30);
    // A running hold takes precedence over a refusal, as both use the same ring and text position.
    if (hold_use_active()) {
        const float f = hold_use_fraction();
        overlay_arc((float)cx, (float)cy, R, (float)ui_px(6), 0.0f, 6.2831853f, 30, 0, 0, 0, 0.55f);
        overlay_arc((float)cx, (float)cy, R, (float)ui_px(4), -1.5707963f, f * 6.2831853f, 30, ui_palette_r(3),
                    ui_palette_g(3), ui_palette_b(3), 1.0f);
        // Adding 0.9 before truncating rounds nearly always up: 2.5 s left shows 3s, but 0.05 s
        // shows 0s.
        const std::string label = thing_hold_label(hold_use.thing) + "   " +
                                  std::to_string((int)(hold_use.need - hold_use.held + 0.9f)) + "s";
        ui_text_centred(cx, cy + ui_px(40), ui_px(18), label.c_str(), 4, 1.0f);
    } else if (hold_refusal_showing()) {
        // Opaque while refusal_t is 0.5 or more, then fading in proportion: 0.25 gives half.
        float a = 2.0f * hold_use.refusal_t;
        a = a > 1.0f ? 1.0f : a;
        overlay_arc((float)cx, (float)cy, R, (float)ui_px(4), 0.0f, 6.2831853f, 30, ui_palette_r(7), ui_palette_g(7),
                    ui_palette_b(7), 0.7f * a);
        ui_text_centred(cx, cy + ui_px(40), ui_px(18), hold_use.refusal.c_str(), 7, a);
    }
}
