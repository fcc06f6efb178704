/*
 * Puts the player behind a camera and draws the frame over the view. camera_raise saves the field
 * of view, copies the hiker's look angles and switches to screen 11; camera_lower undoes this.
 * While the camera is up, viewfinder_input calls viewfinder_update, which turns mouse and keys
 * into the pose in camera_state. viewfinder_focus_tick casts a ray from that pose and feeds the
 * blur pass, so the pose has to be current first. viewfinder_screen only draws, from
 * viewfinder_state, aperture and the photo evaluation it asks for.
 */
#include "game/items/viewfinder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/hiker/game_input.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/sound_cues.h"
#include "game/items/hand_tools.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/trip/toast.h"
#include "game/trip/trip_start.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "platform/input.h"
#include "platform/window.h"
#include "render3d/gpu/camera.h"
#include "render3d/models/actor.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/post.h"
#include "render3d/scene/terrain_height.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

ViewfinderState viewfinder_state = {};
int aperture = 2;

static const float DEG = 3.14159265358979f / 180.0f;

static float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// The narrowest zoom depends on the gear tier in slot 1: 38 degrees below tier 2, 19 at tier 2, 10
// from tier 3 up. A smaller angle means a longer zoom.
float viewfinder_fov_min() {
    const int t = gear_tiers[1];
    return (t >= 3 ? 10.0f : t == 2 ? 19.0f : 38.0f) * DEG;
}

float viewfinder_fov_max() { return 72.0f * DEG; }

// Turns the vertical field of view into a lens length by half frame height over the tangent of
// half the angle. At 50 degrees that is 21.6 / 0.466, shown as 46 mm; at 72 degrees it is 29 mm.
// The cast drops the fraction.
int viewfinder_focal_mm() { return (int)(fx16(21.6) / std::tan(viewfinder_state.fov * 0.5f)); }

const char* aperture_name(int a) {
    switch (a) {
    case 1: return "f/8";
    case 2: return "f/4";
    case 3: return "f/1.8";
    default: return "Everything sharp";
    }
}

float aperture_blur(int a) {
    switch (a) {
    case 1: return fx16(0.55);
    case 2: return fx16(1.1);
    case 3: return fx16(2.3);
    default: return 0.0f;
    }
}

bool camera_is_up() { return viewfinder_state.up != 0; }

void camera_raise() {
    ViewfinderState& v = viewfinder_state;
    // A second raise must stop here, or saved_fov would be overwritten with the zoomed angle and
    // camera_lower could not restore the walking view.
    if (v.up) return;
    HikerState& h = hiker_state;
    if (h.swimming) {
        toast("Not from the water.");
        return;
    }
    v.up = 1;
    v.saved_fov = camera_state.fov;
    v.fov = 50.0f * DEG;
    v.yaw = h.cam_yaw;
    v.pitch = h.cam_pitch;
    // The step offset starts at zero on each raise, so the camera opens at the hiker's head, in
    // the narrow step radius.
    v.off_x = v.off_y = v.off_z = 0.0f;
    v.free = 0;
    screen_id = 11;
    ui_screen_reset(11);
    h.control = 0;
    camera_ready = 1;
    if (h.actor) h.actor->visible = 0;
    if (held_item_actor) held_item_actor->visible = 0;
    sense_ground_off();
    sense_grows_off();
    input_cursor_mode_set(settings_look_always ? 2 : 0);
}

void camera_lower() {
    ViewfinderState& v = viewfinder_state;
    if (!v.up) return;
    v.up = 0;
    // Zero marks the focus as unset, which makes the next raise snap to its first target instead
    // of easing from an old distance.
    v.focus = 0.0f;
    post_aperture = 0.0f;
    camera_state.fov = v.saved_fov;
    camera_update();
    if (hiker_state.actor) hiker_state.actor->visible = 1;
    camera_ready = 0;
    // Control and the walking screen come back only if the viewfinder is still showing. If another
    // screen has already taken over, it keeps its place and its own handling of control.
    if (screen_id == 11) {
        screen_id = 1;
        ui_screen_reset(1);
        hiker_state.control = 1;
        cursor_mode_refresh();
    }
}

int viewfinder_update(float dt) {
    ViewfinderState& v = viewfinder_state;
    HikerState& h = hiker_state;
    // Look speed shrinks with the field of view, so a mouse move shifts the picture by a similar
    // amount at every zoom. At 10 degrees the camera turns a fifth as fast as at 50, and Shift
    // cuts that to a fifth again.
    float look = fx16(-0.0034942627) * settings_sens * v.fov / (50.0f * DEG);
    if (key_down(KEY_SHIFT)) look *= fx16(0.2);
    if (settings_look_always || mouse_button(0)) {
        v.yaw += (float)mouse_dx() * look;
        v.pitch += (float)(settings_invert ? -mouse_dy() : mouse_dy()) * look;
    }
    v.pitch = clampf(v.pitch, -80.0f * DEG, 80.0f * DEG);
    const float lo = viewfinder_fov_min(), hi = viewfinder_fov_max();
    const int wheel = mouse_wheel();
    if (wheel) v.fov = clampf(v.fov - 3.0f * DEG * (float)wheel, lo, hi);
    if (key_down('z')) v.fov = clampf(v.fov - 30.0f * DEG * dt, lo, hi);
    if (key_down('x')) v.fov = clampf(v.fov + 30.0f * DEG * dt, lo, hi);
    // Clamped once more without any key, so the angle fits the current gear limits even when
    // nothing was zoomed this frame.
    v.fov = clampf(v.fov, lo, hi);

    // Opposite keys do not cancel: the later test wins, so back beats forward, left beats right
    // and Ctrl beats Space.
    float fwd = 0.0f, side = 0.0f, up = 0.0f;
    if (action_down(ACT_FORWARD)) fwd = 1.0f;
    if (action_down(ACT_BACK)) fwd = -1.0f;
    if (action_down(ACT_RIGHT)) side = 1.0f;
    if (action_down(ACT_LEFT)) side = -1.0f;
    if (key_down(KEY_SPACE)) up = 1.0f;
    if (key_down(KEY_CTRL)) up = -1.0f;
    const float speed = fx16(1.6) * dt, cy = std::cos(v.yaw), sy = std::sin(v.yaw);
    // Rotates the step into world axes. At yaw 0 forward is -z, the same convention
    // viewfinder_autofocus uses for its ray.
    v.off_x += (side * cy - fwd * sy) * speed;
    v.off_z += (-side * sy - fwd * cy) * speed;
    v.off_y = clampf(v.off_y + up * speed, fx16(-1.1), fx16(1.4));
    const float radius = v.free ? 2.5f : fx16(0.9);
    const float len = std::sqrt(v.off_x * v.off_x + v.off_z * v.off_z);
    // Pulls the offset back onto the circle and keeps its direction. Leaving free mode at (2,
    // 1.5), 2.5 m out, scales by 0.36 to (0.72, 0.54) on the next update.
    if (len > radius) {
        v.off_x *= radius / len;
        v.off_z *= radius / len;
    }
    const float x = h.x + v.off_x, z = h.z + v.off_z;
    // The height is held at least 0.3 above the ground under the camera itself, not under the
    // hiker, since a sideways step may lead into a slope.
    const float y = std::fmax(h.y + fx16(1.55) + v.off_y, terrain_height(x, z) + fx16(0.3));
    camera_state.position = Vec3{x, y, z};
    camera_state.yaw = v.yaw;
    camera_state.pitch = v.pitch;
    camera_state.fov = v.fov;
    camera_update();
    h.yaw = v.yaw;
    if (v.flash > 0) v.flash -= 1;
    return v.flash;
}

void viewfinder_input(float dt) {
    ViewfinderState& v = viewfinder_state;
    viewfinder_update(dt);
    if (action_pressed(ACT_TOOL_WHEEL)) v.free = !v.free;
    // The aperture has a key of its own, so the shutter key only fires.
    if (key_pressed('o')) {
        // Wraps from 3 back to 0, so the key cycles through all four settings.
        aperture = (aperture + 1) % 4;
        sound_click();
    }
    if (action_pressed(ACT_PHOTO) || pad_menu_pressed(PAD_RTRIGGER)) {
        if (photo_shutter(-1)) {
            // Set after viewfinder_update has run, so the first countdown happens on the next
            // call. The count is in frames, not seconds.
            v.flash = 6;
            sound_shutter();
        }
    }
}

float viewfinder_autofocus() {
    const Vec3 p = camera_state.position;
    const float yaw = camera_state.yaw, pitch = camera_state.pitch;
    const float dx = -std::sin(yaw) * std::cos(pitch), dy = std::sin(pitch), dz = -std::cos(yaw) * std::cos(pitch);
    auto below = [&](float t) { return p.y + dy * t < terrain_height_bilinear(p.x + dx * t, p.z + dz * t); };
    // Marches along the view ray in 4 m steps until a point lies under the terrain. Only the
    // ground is tested, so animals and trees do not catch the focus.
    for (float t = 2.0f; t < 400.0f; t += 4.0f) {
        if (!below(t)) continue;
        float lo = t - 4.0f, hi = t;
        // Four halvings narrow the 4 m step to 0.25 m. With ground at 11.3 m the step 10 to 14
        // becomes 10 to 12, 11 to 12, 11 to 11.5, then 11.25 to 11.5, and 11.5 is returned.
        for (int i = 0; i < 4; ++i) {
            const float mid = (lo + hi) * 0.5f;
            if (below(mid))
                hi = mid;
            else
                lo = mid;
        }
        return std::fmax(hi, 1.0f);
    }
    // No ground was met, as when pointing at the sky, so a far distance stands in.
    return 300.0f;
}

void viewfinder_focus_tick(float dt) {
    ViewfinderState& v = viewfinder_state;
    if (!v.up) {
        post_aperture = 0.0f;
        return;
    }
    const float target = viewfinder_autofocus();
    // The first tick after a raise takes the target at once. Later ones close 6 * dt of the gap, a
    // tenth at 60 frames a second; the clamp to 1 stops a long frame from overshooting.
    if (v.focus == 0.0f)
        v.focus = target;
    else
        v.focus += (target - v.focus) * clampf(6.0f * dt, 0.0f, 1.0f);
    post_focus = v.focus;
    post_aperture = aperture_blur(aperture);
}

static void quad_pal(int x, int y, int w, int h, int pal, float a) {
    overlay_rect(x, y, w, h, ui_palette[pal][0], ui_palette[pal][1], ui_palette[pal][2], a);
}

// Draws an L whose two arms run from (x, y) in the given directions. For a negative direction the
// rectangle starts one length or thickness earlier, because overlay_rect takes its top left
// corner.
void viewfinder_corner(int x, int y, int dir_x, int dir_y, int length, int thickness, float alpha) {
    const int hx = dir_x >= 0 ? x : x - length, vy = dir_y >= 0 ? y : y - length;
    const int tx = dir_x >= 0 ? x : x - thickness, ty = dir_y >= 0 ? y : y - thickness;
    overlay_rect(hx, ty, length, thickness, 1.0f, 1.0f, 1.0f, alpha);
    overlay_rect(tx, vy, thickness, length, 1.0f, 1.0f, 1.0f, alpha);
}

void viewfinder_score_overlay(int right, int top, int bottom) {
    const PhotoParts& p = photo_parts;
    if (!p.valid || !photo_eval.mask) return;
    const float fade = ui_fade;
    // Each part is divided by its full mark, 40 for size and 20 for the others, so all four bars
    // share a 0 to 1 scale.
    const float values[4] = {p.size / 40.0f, p.frame / 20.0f, p.light / 20.0f, p.doing / 20.0f};
    static const char* const labels[4] = {"size", "frame", "light", "doing"};
    const int bw = ui_px(9), bx = right + ui_px(16), gap = ui_px(18);
    const int bh = (bottom - top) / 4 - gap;
    int y = top + ui_px(30);
    for (int i = 0; i < 4; ++i, y += bh + gap) {
        const float v = clampf(values[i], 0.0f, 1.0f);
        quad_pal(bx, y, bw, bh, 13, 0.55f * fade);
        const int fh = (int)(v * (float)bh);
        // The bar fills from the bottom up, so its top moves with the value. A size of 32 gives
        // 0.8, which fills four fifths and takes colour 6.
        quad_pal(bx, y + bh - fh, bw, fh, v > 0.75f ? 6 : v > 0.45f ? 12 : 7, 0.9f * fade);
        ui_text(bx + bw + ui_px(6), y + bh / 2 - ui_px(8), ui_px(15), labels[i], 5, 0.8f * fade);
    }
    const int score = photo_eval.score;
    const std::string grade = std::string(translate(photo_grade_word(score))) + "  " + std::to_string(score);
    ui_text_right(right, bottom + ui_px(44), ui_px(22), grade.c_str(), photo_grade_colour(score), 0.95f * fade);
}

// Returns where the next chip starts, so a row is laid out by passing each result on. The
// translated label is measured, since its width differs between languages.
static int hint_chip(int x, int y, int size, const char* key, const char* label) {
    const int d = ui_key_cap_width(size, key) + size / 2 + size * 3 / 4 + text_width(size, translate(label));
    ui_key_hint(x + (d + size) / 2, y, size, key, label);
    return x + d + size + ui_px(12);
}

void viewfinder_screen() {
    const ViewfinderState& v = viewfinder_state;
    const int W = ui_screen_w(), H = ui_screen_h();
    const float fade = ui_fade;
    weather_hud_draw();
    const int m = ui_px(90), x0 = m, y0 = m, x1 = W - m, y1 = H - m;
    // Thickness is kept at one pixel or more, or the brackets would vanish at a small interface
    // scale.
    const int len = ui_px(52), th = ui_px(3) > 0 ? ui_px(3) : 1;
    viewfinder_corner(x0, y0, 1, 1, len, th, 0.75f * fade);
    viewfinder_corner(x1, y0, -1, 1, len, th, 0.75f * fade);
    viewfinder_corner(x0, y1, 1, -1, len, th, 0.75f * fade);
    viewfinder_corner(x1, y1, -1, -1, len, th, 0.75f * fade);
    const int iw = x1 - x0, ih = y1 - y0;
    for (int k = 1; k <= 2; ++k) {
        overlay_rect(x0 + iw * k / 3, y0, 1, ih, 1.0f, 1.0f, 1.0f, 0.13f * fade);
        overlay_rect(x0, y0 + ih * k / 3, iw, 1, 1.0f, 1.0f, 1.0f, 0.13f * fade);
    }
    const int cx = W / 2, cyy = H / 2, cr = ui_px(18) / 2;
    overlay_rect(cx - cr, cyy, 2 * cr, 1, 1.0f, 1.0f, 1.0f, 0.5f * fade);
    overlay_rect(cx, cyy - cr, 1, 2 * cr, 1.0f, 1.0f, 1.0f, 0.5f * fade);

    const int ry = y1 + ui_px(16), rs = ui_px(20);
    const float ra = 0.75f * fade;
    // Each reading at its column, pushed right when the one before runs into it.
    const int gap = ui_px(16);
    int rx = ui_text(x0, ry, rs, (std::to_string(viewfinder_focal_mm()) + " mm").c_str(), 4, ra);
    rx = ui_text(std::max(x0 + ui_px(120), rx + gap), ry, rs, clock_text().c_str(), 5, ra);
    rx = ui_text(std::max(x0 + ui_px(230), rx + gap), ry, rs, v.free ? "free" : "over the shoulder", 5, ra);
    const std::string ap = aperture == 0 || aperture_blur(aperture) == 0.0f
                               ? std::string(translate("Everything sharp"))
                               : std::string(aperture_name(aperture)) + "  " + std::to_string((int)v.focus) + " m";
    ui_text(std::max(x0 + ui_px(360), rx + gap), ry, rs, ap.c_str(), 5, ra);
    const std::string left =
        std::to_string(PHOTO_ROLL_MAX - photo_roll.count) + " " + translate("frames left");
    ui_text_right(x1, ry, rs, left.c_str(), 5, ra);

    const int ly = y1 + ui_px(22);
    overlay_rect(cx - ui_px(80), ly, ui_px(160), 2, 1.0f, 1.0f, 1.0f, 0.25f * fade);
    // The marker shows pitch, reaching its end at 40 degrees either way. A pitch of 20 degrees
    // puts it 40 units right of centre, and within about 2.4 degrees of level it changes colour.
    const float lv = clampf(v.pitch / (40.0f * DEG), -1.0f, 1.0f);
    const int icon = ui_icon_index("marker"), isz = ui_px(16);
    if (icon >= 0)
        ui_icon_pal(icon, cx + (int)(lv * (float)ui_px(80)) - isz / 2, ly - isz / 2, isz, std::fabs(lv) < fx16(0.06) ? 6 : 5,
                    fade);

    // Has to come before the caption and viewfinder_score_overlay, which both read the results it
    // leaves in photo_eval and photo_parts.
    photo_evaluate(-1);
    const int cs = ui_px(22);
    const char* cap = translate(photo_eval.caption.c_str());
    const int cw = text_width(cs, cap) + ui_px(30), chh = ui_px(34);
    const int cty = y0 - ui_px(44);
    quad_pal(cx - cw / 2, cty, cw, chh, 13, 0.5f * fade);
    // A legend in the picture outranks an ordinary subject, and an empty frame takes the last
    // colour.
    const int cpal = photo_eval.legends ? 12 : photo_eval.mask ? 3 : 4;
    ui_text_centred(cx, cty + (chh - cs) / 2, cs, photo_eval.caption.c_str(), cpal, fade);

    viewfinder_score_overlay(x1, y0, y1);

    const int hs = ui_px(16), hy = H - ui_px(34);
    int hx = x0;
    hx = hint_chip(hx, hy, hs, "F", "shutter");
    hx = hint_chip(hx, hy, hs, "Z / X", "zoom");
    hx = hint_chip(hx, hy, hs, "WASD", "step");
    hx = hint_chip(hx, hy, hs, "Shift", "fine");
    hx = hint_chip(hx, hy, hs, "Q", "free camera");
    hx = hint_chip(hx, hy, hs, "O", "aperture");
    hint_chip(hx, hy, hs, "Esc", "put it away");

    // The flash fades with its frame count, from half opaque at 6 to a quarter at 3. Drawn late,
    // it covers the frame and the hints, while the full card message stays readable above it.
    if (v.flash > 0) overlay_rect(0, 0, W, H, 1.0f, 1.0f, 1.0f, (float)v.flash / 6.0f * 0.5f);
    if (photo_roll.count >= PHOTO_ROLL_MAX) ui_text_centred(cx, cyy + ui_px(40), ui_px(24), "The card is full.", 7, fade);
}
