/*
 * Runs two ways of looking closely at the land, one for tracks, signs and animals and one for
 * things that grow. The toggles check the gear and set flags in senses_state, with at most one
 * sense switched on by them at a time. The fade tick then eases a shared fade toward on or off and
 * drains colour and brightness from the picture to match. The two HUD functions read the same flag
 * and fade, work out a range from gear and light, and draw glows over whatever lies within it.
 * Each leaves the number it drew in sense_markers.
 */
#include "game/camp/study.h"

#include <cmath>
#include <string>

#include "game/camp/animal_sign.h"
#include "game/camp/camp.h"
#include "game/camp/gatherables.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/hud.h"
#include "game/hud/particles.h"
#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/life/tracks.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "render3d/models/placement.h"
#include "render3d/models/scatter.h"
#include "render3d/scene/font.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/post.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"
#include "ui/lang.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

SensesState senses_state = {0, 0, 0.0f};
SenseMarkers sense_markers = {0, 0};

// The tonemap values the fade last scaled, and what it wrote, so the next frame starts from the
// unscaled ones and a sense switched off leaves them exactly as the sky set them.
static struct {
    int applied;
    float sat_base, sat_written;
    float exp_base, exp_written;
} sense_tone = {0, 0.0f, 0.0f, 0.0f, 0.0f};

bool sense_ground_available() { return gear_tiers[15] > 0; }
bool sense_grows_available() { return gear_tiers[16] > 0; }
// Names need exactly tier 3, while any tier above 0 opens the sense itself.
bool sense_grows_names() { return gear_tiers[16] == 3; }

static void sense_toggle(bool ground) {
    if (!(ground ? sense_ground_available() : sense_grows_available())) {
        toast(ground ? "You would not know what you were looking at. Ada keeps a field guide at the ranger station."
                     : "You would walk past half of it. Mateo sells a hand lens at the store.");
        return;
    }
    // A reference to the chosen flag, so flipping it changes senses_state. Switching one sense on
    // clears the other below, while switching it off leaves the other alone.
    int& on = ground ? senses_state.ground : senses_state.grows;
    on = !on;
    if (!on) {
        toast("You straighten up.");
    } else {
        (ground ? senses_state.grows : senses_state.ground) = 0;
        toast(ground ? "You slow down and start reading the ground." : "You slow down and start looking at what grows.");
    }
    sound_click();
}

void sense_ground_toggle() { sense_toggle(true); }
void sense_grows_toggle() { sense_toggle(false); }
// The off calls are silent, with no toast or click, and leave the fade to run down in
// sense_fade_tick.
void sense_ground_off() { senses_state.ground = 0; }
void sense_grows_off() { senses_state.grows = 0; }
bool sense_any_on() { return senses_state.ground || senses_state.grows; }
float sense_walk_factor() { return sense_any_on() ? q16(0.7) : 1.0f; }
float sense_energy_cost() { return sense_any_on() ? -6.0f : 0.0f; }

void sense_fade_tick(float dt) {
    SensesState& S = senses_state;
    // Any screen other than 1 fades the effect out without clearing the flags, so it comes back
    // when the player returns.
    const float target = screen_id == 1 && sense_any_on() ? 1.0f : 0.0f;
    // A full fade takes a third of a second: at 60 frames a second each step is 0.05, so 20 steps.
    const float step = 3.0f * dt;
    // Each move stops at the target, so the fade lands exactly on 0 or 1 and does not swing around
    // it.
    if (S.fade < target) S.fade = S.fade + step < target ? S.fade + step : target;
    else if (S.fade > target) S.fade = S.fade - step > target ? S.fade - step : target;
    // Undo last frame's scaling unless the sky has set the value afresh since.
    if (sense_tone.applied) {
        // An exact match means nobody has written the value since. With a base of 1 and a fade of
        // 0.5, 0.5 was written and goes back to 1 here; otherwise the next scaling would give
        // 0.25. A different value is kept and becomes the new base.
        if (grade_saturation == sense_tone.sat_written) grade_saturation = sense_tone.sat_base;
        if (post_exposure == sense_tone.exp_written) post_exposure = sense_tone.exp_base;
        sense_tone.applied = 0;
    }
    // Below this the values stay at their bases and applied stays 0, so there is nothing to undo
    // next frame.
    if (S.fade >= q16(0.002)) {
        sense_tone.sat_base = grade_saturation;
        sense_tone.exp_base = post_exposure;
        // At full fade the picture is wholly grey and its exposure is 0.72 of the base.
        grade_saturation = grade_saturation * (1.0f - S.fade);
        post_exposure = post_exposure * (1.0f - q16(0.28) * S.fade);
        sense_tone.sat_written = grade_saturation;
        sense_tone.exp_written = post_exposure;
        sense_tone.applied = 1;
    }
}

// A lit torch (14) or the flashlight (15) in the hand.
static bool held_light_on() {
    return held_item.light_on && (held_item.kind == 14 || held_item.kind == 15);
}

// The direction may be null, which counts as no moon; a positive y means it is above the horizon.
static bool moon_up() { return sun_state.moon_dir && sun_state.moon_dir[1] > 0.0f; }

// Tiers are held to 1..3 to keep the index inside the table, so tier 0 reads the first reach.
static float tier_reach(int tier, const float* reach) {
    const int t = tier < 1 ? 1 : tier > 3 ? 3 : tier;
    return reach[t - 1];
}

float sense_ground_range() {
    static const float reach[3] = {45.0f, 65.0f, 90.0f};
    // The best of daylight, moon and hand light counts; they are not added. At tier 2 on a dark
    // night, a full moon gives 65 x 0.75 = 48.75 m, and a torch raises that to 65 x 0.85 = 55.25
    // m.
    float light = q16(0.35) + q16(0.65) * sky_daylight;
    if (moon_up()) light = std::fmax(light, q16(0.25) + q16(0.5) * sky_moon_illum);
    if (held_light_on()) light = std::fmax(light, q16(0.85));
    return tier_reach(gear_tiers[15], reach) * light;
}

float sense_grows_range() {
    static const float reach[3] = {35.0f, 55.0f, 80.0f};
    // Shorter reaches than for the ground but milder losses in the dark: tier 1 with no light at
    // all still sees 35 x 0.4 = 14 m.
    float light = q16(0.4) + q16(0.6) * sky_daylight;
    if (moon_up()) light = std::fmax(light, q16(0.3) + q16(0.45) * sky_moon_illum);
    if (held_light_on()) light = std::fmax(light, q16(0.9));
    return tier_reach(gear_tiers[16], reach) * light;
}

// ---- glows ----

static void glow_quad(float x, float y, float half, float r, float g, float b, float a) {
    // Covers the whole texture and uses whichever one overlay_texture set last, so callers must
    // set the glow texture first.
    overlay_quad(x - half, y - half, x + half, y + half, 0.0f, 0.0f, 1.0f, 1.0f, r, g, b, a);
}

void glow_sign(float x, float y, float radius, float s, float alpha) {
    glow_quad(x, y, radius, 1.0f, q16(0.16) * s, q16(0.1) * s, alpha);
    // The bright core starts from nothing at 0.55, so it does not pop in. At s = 1, t is 0.9,
    // which gives a green of 0.82 and 0.9 of the alpha.
    if (s > q16(0.55)) {
        const float t = 2.0f * (s - q16(0.55));
        glow_quad(x, y, radius / 3.0f, 1.0f, q16(0.55) + q16(0.3) * t, q16(0.45), alpha * t);
    }
}

void glow_animal(float x, float y, float radius, float alpha) {
    glow_quad(x, y, radius, 1.0f, q16(0.52), q16(0.06), alpha);
    glow_quad(x, y, radius / 3.0f, 1.0f, q16(0.78), q16(0.42), q16(0.9) * alpha);
}

static const float grows_colours[3][3] = {
    {q16(0.35), 1.0f, q16(0.3)}, {1.0f, q16(0.72), q16(0.2)}, {q16(0.95), q16(0.55), q16(0.22)}};

// A group outside 0..2 gets the colour of group 0, so the result is never null.
const float* grows_group_colour(int group) { return grows_colours[group >= 0 && group < 3 ? group : 0]; }

const char* grows_group_name(int group) {
    switch (group) {
    case 0: return "food";
    case 1: return "materials";
    case 2: return "wood";
    default: return "";
    }
}

void glow_grows(float x, float y, float radius, int group, float alpha) {
    const float* c = grows_group_colour(group);
    glow_quad(x, y, radius, c[0], c[1], c[2], alpha);
    glow_quad(x, y, radius / 3.0f, c[0] + q16(0.35), c[1] + q16(0.35), c[2] + q16(0.35), q16(0.8) * alpha);
}

// Returns -1 for null, inactive and unmarked Things, which lets looking_grows_hud pass list
// entries in untested.
int grows_marker_group(const Thing* t) {
    if (!t || !t->active) return -1;
    switch (t->kind) {
    case 5: return 0;
    case 23: {
        // A plant is grouped by the item it gives: 39, 41 and 63 are materials, and all others are
        // food.
        const int item = plant_item(t->used);
        return item == 39 || item == 41 || item == 63 ? 1 : 0;
    }
    case 4: case 10: return 2;
    default: return -1;
    }
}

// ---- the HUD ----

static float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// Horizontal distance from the hiker when within r, else -1.
static float within(float x, float z, float r) {
    // Squares are compared first, so the root is taken only for what is in range. Height is
    // ignored.
    const float dx = x - hiker_state.x, dz = z - hiker_state.z;
    const float d2 = dx * dx + dz * dz;
    return d2 <= r * r ? std::sqrt(d2) : -1.0f;
}

static void sense_banner(const std::string& text, int pal, float F) {
    const int W = ui_screen_w();
    ui_theme_button(W / 2 - ui_px(160), ui_px(126), ui_px(320), ui_px(34), 13, q16(0.55) * F);
    ui_text_centred(W / 2, ui_px(133), ui_px(19), text.c_str(), pal, F);
}

void reading_ground_hud() {
    // Cleared before the early return, so the count reads 0 while the sense is off.
    sense_markers.ground = 0;
    if (!senses_state.ground || senses_state.fade < q16(0.02)) return;
    // Squaring the fade makes the glows lag behind the grey: at half fade they have a quarter of
    // their strength.
    const float r = sense_ground_range(), F = senses_state.fade * senses_state.fade;
    const int tex = glow_texture_get();
    // One limit of 60 is shared by tracks, signs and animals in that order, so many tracks can
    // leave no marks for the animals.
    int n = 0;
    if (tex > 0) {
        overlay_texture(tex);
        // 1. Tracks.
        for (int k = 1; k <= 3 && n < 60; ++k) {
            const TrackRing& ring = track_rings[k];
            if (!ring.layer) continue;
            // Held to TRACK_MAX because the same index also reads the ring's hour and legend
            // tables.
            const int count = ring.layer->count < TRACK_MAX ? ring.layer->count : TRACK_MAX;
            for (int i = 0; i < count && n < 60; ++i) {
                // Stops unless the whole record of instance i is present, so p never reads past
                // the end.
                if ((size_t)(i + 1) * INST_FLOATS > ring.layer->inst.size()) break;
                const float* p = &ring.layer->inst[(size_t)i * INST_FLOATS];
                const float d = within(p[0], p[2], r);
                if (d < 0.0f || !world_to_screen(p[0], p[1] + q16(0.12), p[2])) continue;
                float age = clock_hour - ring.hour[i];
                // Hours wrap at midnight: a track from 23 seen at 1 gives -22, which becomes 2.
                if (age < 0.0f) age += 24.0f;
                // Strength falls over five hours, so 2.5 hours gives 0.5, and older tracks stay
                // faintly visible at 0.08.
                const float u = clampf(1.0f - age / 5.0f, q16(0.08), 1.0f);
                // The glow shrinks with distance, 35 at 20 m. The distance is held to at least 1
                // to avoid dividing by zero.
                const float rad = clampf(700.0f / std::fmax(d, 1.0f), 6.0f, 90.0f);
                float a = F * (q16(0.35) + q16(0.5) * u);
                // Legend tracks are 1.6 times as strong, capped at 1: a fresh one at full fade
                // would otherwise reach 1.36.
                if (ring.legend[i]) a = std::fmin(a * q16(1.6), 1.0f);
                glow_sign(hud_projected.x, hud_projected.y, rad, u, a);
                ++n;
            }
        }
        // 2. Droppings, crushed grass and legend signs.
        for (const Thing* t : thing_list) {
            if (n >= 60) break;
            if (!t || !t->active || (t->kind != 27 && t->kind != 28 && t->kind != 34)) continue;
            const float d = within(t->x, t->z, r);
            if (d < 0.0f || !world_to_screen(t->x, t->y + q16(0.22), t->z)) continue;
            // Kind 34 keeps full strength, kind 27 weakens with its age down to 0.1, and kind 28
            // is fixed at 0.3.
            float s = 1.0f;
            if (t->kind == 27) s = std::fmax(animal_sign_age(t), q16(0.1));
            else if (t->kind == 28) s = q16(0.3);
            const float rad = clampf(1100.0f / std::fmax(d, 1.0f), 10.0f, 130.0f);
            glow_sign(hud_projected.x, hud_projected.y, rad, s, F * (q16(0.45) + q16(0.55) * s));
            ++n;
        }
        // 3. Animals.
        for (const Animal* a : animal_list) {
            if (n >= 60) break;
            if (!a || !a->alive || !a->actor) continue;
            const float d = within(a->x, a->z, r);
            if (d < 0.0f || !world_to_screen(a->x, a->y + q16(0.8), a->z)) continue;
            // At 20 m an animal's glow is 110, against 55 for a sign and 35 for a track.
            const float rad = clampf(2200.0f / std::fmax(d, 1.0f), 14.0f, 160.0f);
            glow_animal(hud_projected.x, hud_projected.y, rad, q16(0.75) * F);
            ++n;
        }
    }
    // Stored before the pointer is drawn, so the pointer is not counted as a sign.
    sense_markers.ground = n;
    // 4. The way the last sign pointed.
    if (gear_tiers[15] >= 3 && sign_heading_set) {
        // The text stands 14 m from the hiker along the heading, where a heading of 0 leads toward
        // negative z.
        const float h = sign_heading;
        const float x = hiker_state.x - 14.0f * std::sin(h), z = hiker_state.z - 14.0f * std::cos(h);
        if (world_to_screen(x, terrain_height(x, z) + q16(0.4), z))
            ui_text_centred((int)hud_projected.x, (int)hud_projected.y, ui_px(18), "this way", 7, q16(0.8) * F);
    }
    // 5. The banner.
    std::string text;
    // n is what was drawn, so signs that world_to_screen turned down or that came after the limit
    // are not in the number.
    if (n == 0)
        text = translate("Reading the ground - nothing near");
    else
        text = std::string(translate("Reading the ground - ")) + std::to_string(n) + " " + translate("signs within") +
               " " + std::to_string((int)r) + translate(" m   red: sign   orange: the animal");
    sense_banner(text, 7, F);
}

void looking_grows_hud() {
    sense_markers.grows = 0;
    if (!senses_state.grows || senses_state.fade < q16(0.02)) return;
    const float r = sense_grows_range(), F = senses_state.fade * senses_state.fade;
    const int tex = glow_texture_get();
    const bool names = sense_grows_names();
    int n = 0;
    if (tex > 0) {
        for (const Thing* t : thing_list) {
            // The limit of 70 goes by list order, not by distance.
            if (n >= 70) break;
            const int g = grows_marker_group(t);
            if (g < 0) continue;
            const float d = within(t->x, t->z, r);
            if (d < 0.0f || !world_to_screen(t->x, t->y + q16(0.35), t->z)) continue;
            const float x = hud_projected.x, y = hud_projected.y;
            const float rad = clampf(900.0f / std::fmax(d, 1.0f), 8.0f, 110.0f);
            // Fades with distance to a quarter at the edge: with a range of 55, a plant 11 m away
            // gets 0.8.
            const float k = clampf(1.0f - d / r, 0.25f, 1.0f);
            // Set again for every glow, since the name drawn after the last one may have changed
            // the texture.
            overlay_texture(tex);
            glow_grows(x, y, rad, g, q16(0.85) * F * k);
            // Only the first eight glows drawn get a name, which keeps the text from crowding the
            // view.
            if (names && n < 8)
                ui_text_centred((int)x, (int)(y + rad), ui_px(15), thing_display_name(t).c_str(), 4, q16(0.85) * F);
            ++n;
        }
    }
    sense_markers.grows = n;
    std::string text;
    if (n == 0)
        text = translate("Looking at what grows - nothing near");
    else
        text = std::string(translate("Looking at what grows - ")) + std::to_string(n) + translate(" within ") +
               std::to_string((int)r) + " m";
    sense_banner(text, 6, F);
}
