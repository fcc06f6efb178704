// The objective panel at the top centre of the HUD, with its marker over the guide's target or an
// arrow at the screen edge towards it; and the pad's buttons in play with their mode hints.
#include <cmath>
#include <string>

#include "game/camp/study.h"
#include "game/hiker/game_input.h"
#include "game/hiker/hiker.h"
#include "game/hiker/movement.h"
#include "game/hiker/use_dispatch.h"
#include "game/items/hand_tools.h"
#include "game/life/valley.h"
#include "game/trip/toast.h"
#include "game/hiker/screen_router.h"
#include "game/hud/hud.h"
#include "game/quests/guide.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/trip_start.h"
#include "game/trip/world_step.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/terrain.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "platform/input.h"
#include "ui/ui_frame.h"
#include "party/party_life.h"

// The first-day task wins over the sitting hint, and the hint over the story's open step. The hint
// needs day 1 and an hour from 5.0 to 18.5, both ends included. An empty result makes
// objective_panel_draw skip the marker as well as the panel.
std::string objective_text() {
    if (guide_state.task >= 0) return first_day_task_text(guide_state.task);
    if (clock_day == 1 && guide_step_kind() == 2 && clock_hour >= 5.0f && clock_hour <= 18.5f)
        return std::string("Sit down [") + binding_text(ACT_SIT) + "] and the evening comes sooner";
    return story_open_step_label();
}

// Places the arrow on an ellipse round the screen centre, 40% of the width and 36% of the height
// from it. At 1920 x 1080 a bearing of 0 gives (960, 152) and a quarter turn to the left gives
// (192, 540).
void objective_edge_arrow_at(float a, int* x, int* y) {
    const int W = ui_screen_w(), H = ui_screen_h();
    // Bearings grow to the left (as on the compass), so a positive bearing stands left of centre.
    // The offsets are truncated, so that a bearing of exactly pi stands at the centre column.
    *x = W / 2 - (int)(std::sin(a) * (float)(W * 40 / 100));
    *y = H / 2 - (int)(std::cos(a) * (float)(H * 36 / 100));
}

static void objective_marker(float A) {
    const GuideState& g = guide_state;
    const float s_bob = (float)ui_px(8) * std::sin(3.0f * ui_clock);
    // Both offsets are negated, so a bearing of 0 points along negative z; taking off cam_yaw
    // makes it relative to the view. The wrapped angle serves both the test below and the edge
    // arrow.
    const float a = angle_wrap(std::atan2(-(g.x - hiker_state.x), -(g.z - hiker_state.z)) - hiker_state.cam_yaw);
    const float y = terrain_height(g.x, g.z) + 2.2f;
    const int arrow = ui_icon_index("arrow");
    const float gr = ui_palette_r(12), gg = ui_palette_g(12), gb = ui_palette_b(12);
    // The angle is tested first, so a target 0.75 rad (about 43 degrees) or more to either side
    // goes to the edge arrow without being projected.
    if (std::fabs(a) < 0.75f && world_to_screen(g.x, y, g.z)) {
        const int sx = (int)hud_projected.x, sy = (int)(hud_projected.y + s_bob);
        const int P = ui_px(54);
        ui_theme_button(sx - P / 2 - ui_px(6), sy - P - ui_px(6), P + ui_px(12), P + ui_px(12), 13, 0.5f * A);
        if (g.icon >= 0) ui_icon_pal(g.icon, sx - P / 2, sy - P, P, 12, A);
        ui_icon_rotated(arrow, sx, sy + ui_px(22), ui_px(34), 3.14159265f, gr, gg, gb, A);
        return;
    }
    int x, yy;
    objective_edge_arrow_at(a, &x, &yy);
    // The sine keeps the opacity between half of A and the whole of it, so the arrow pulses
    // without vanishing.
    ui_icon_rotated(arrow, x, yy, ui_px(64), -a, gr, gg, gb, A * (0.75f + 0.25f * std::sin(4.0f * ui_clock)));
}

void objective_panel_draw() {
    if (!settings_guide || screen_id != 1) return;
    guide_target_update();
    quest_log_text();
    const std::string raw = objective_text();
    if (raw.empty()) return;
    std::string text = translate(raw.c_str());
    // Joined after the translation, so the changing number is not part of the text looked up.
    if (guide_state.has_target) text += "   " + std::to_string((int)guide_target_distance()) + " m";

    const int Wn = ui_screen_w();
    const int m = hud_top_margin();
    const int f = ui_px(26);
    int w = text_width(f, text.c_str()) + ui_px(70);
    // The 70 is the room beside the text: 56 on the left for the icon and 14 on the right. With
    // ui_px at one to one, a 1280 wide screen and a margin of 20 cap w at 1230, which leaves 1160
    // for the text.
    const int cap = Wn - ui_px(80) - 2 * m + ui_px(70);
    if (w > cap) w = cap;
    const int x0 = Wn / 2 - w / 2, y0 = m + ui_px(108);
    const float A = 0.92f * ui_fade;
    // A story or vote banner hides the panel but not the marker, which is drawn after this block.
    if (!(story_banner.left > 0.0f) && !vote_banner_shown()) {
        ui_theme_button(x0, y0, w, ui_px(48), 13, 0.72f * A);
        hud_layout_add(HUD_PIECE_OBJECTIVE, x0, y0, w, ui_px(48));
        overlay_rect(x0 + ui_px(14), y0 + ui_px(45), w - ui_px(28), ui_px(3), ui_palette_r(12), ui_palette_g(12),
                     ui_palette_b(12), A);
        ui_icon_pal(ui_icon_index("arrow"), x0 + ui_px(16), y0 + ui_px(10), ui_px(28), 12, A);
        ui_text_fit(x0 + ui_px(56), y0 + ui_px(11), f, w - ui_px(70), text.c_str(), 4, A, false);
    }
    if (guide_state.has_target) objective_marker(A);
}

void mode_hints() {
    // Nothing is down now and nothing was before, so there is no press to act on.
    if (pad_menu.now == 0 && pad_menu.before == 0) return;
    if (pad_menu_pressed(PAD_X)) use_dispatch();
    if (pad_menu_pressed(PAD_B)) {
        if (ride_mode != 0)
            vehicle_get_off();
        else
            hiker_sit();
    }
    if (pad_menu_pressed(PAD_Y)) pack_open(0);
    if (pad_menu_pressed(PAD_BACK)) menu_open(9);
    if (pad_menu_pressed(PAD_UP)) menu_open(10);
    if (pad_menu_pressed(PAD_DOWN)) light_toggle();
    if (pad_menu_pressed(PAD_LEFT)) sense_ground_toggle();
    if (pad_menu_pressed(PAD_RIGHT)) radio_toggle();
    if (pad_menu_pressed(PAD_RTRIGGER)) shutter_press();
    if (pad_menu_pressed(PAD_LSTICK)) {
        // The toggle outlives the press: it flips once per click, and hiker_state takes over the
        // new value.
        pad_sneak_toggle = !pad_sneak_toggle;
        hiker_state.sneaking = pad_sneak_toggle;
        toast(pad_sneak_toggle ? "Sneaking - click the left stick again to walk" : "Walking");
    }
}
