// The compass: the named points rebuilt every HUD frame, the strip along the top and the radar disc.
#include "game/hud/compass.h"

#include <cmath>
#include <string>

#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/quests/guide.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/items/gear.h"
#include "party/marks.h"
#include "party/net_role.h"
#include "render3d/gpu/camera.h"
#include "render3d/models/actor.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "ui/lang.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

// Collects named points around the hiker and draws them on a strip along the top and on a round
// radar. map_points empties and refills compass_points from the camp, trailhead, signs, snares,
// party, story, jobs, pins and animals, and must run before the drawing functions, which only read
// the list. The gear tier is checked as points are added and again for each display. Directions
// are relative to the camera, positive to the left, and a point with id 2 is a target that stays
// on the strip even when it lies out of view.
CompassPoints compass_points = {};
// Heading and known flag of the tracks being followed; map_points adds no lead while known is 0.
TrackLead track_lead = {0.0f, 0};

static const float kPi = 3.14159265f;

void compass_points_init() { compass_points_clear(); }

// Only the count is reset. Old entries stay in the arrays, so readers must stop at count.
void compass_points_clear() { compass_points.count = 0; }

// A point is dropped silently when guide_mark_add takes it, when the list is full or when the gear
// tier is below min_tier. Because the list can fill up, points added earlier win over later ones.
// The strip does not test min_tier again, so this is where the tier rule is kept for it.
void compass_point_add(float x, float z, int icon, int colour, int min_tier, int id, const char* name) {
    if (guide_mark_add(x, z, icon, id)) return;
    CompassPoints& p = compass_points;
    if (p.count >= COMPASS_POINTS) return;
    if (gear_compass_tier() < min_tier) return;
    const int i = p.count++;
    p.x[i] = x;
    p.z[i] = z;
    p.icon[i] = icon;
    p.colour[i] = colour;
    p.min_tier[i] = min_tier;
    p.id[i] = id;
    // A copy: a caller's text (a pin's name) may change or go before the map screen reads it.
    p.name[i] = name ? name : "";
}

void compass_party_points() {
    // Party points exist only in net roles 1 and 3; in other roles neither members nor marks are
    // added.
    if (net_role != 1 && net_role != 3) return;
    // Slot 0 is skipped. A member who is down gets id 2 and so becomes a target, while the others
    // are plain points with id 0.
    for (int r = 1; r < PLY_SLOTS; ++r) {
        if (!ply_on(r)) continue;
        if (ply_down(r))
            compass_point_add(ply_x(r), ply_z(r), ui_icon_index("cross"), 7, 1, 2,
                              (std::string(ply_name(r)) + " needs a hand").c_str());
        else
            compass_point_add(ply_x(r), ply_z(r), ui_icon_index("heart"), 8, 1, 0, ply_name(r));
    }
    // Marks with no time left are passed over.
    for (const PartyMark& m : mark_table)
        if (m.t > 0.0f) compass_point_add(m.x, m.z, ui_icon_index("marker"), 12, 1, 1, mark_label(m.pid).c_str());
}

// Rebuilds the list from nothing, so it must not be called between adding a point elsewhere and
// drawing it. The order matters twice: early points survive a full list, and the strip labels the
// last target it finds, so a story or job target added after a fallen party member takes the
// label.
void map_points() {
    compass_points_clear();
    if (camp_ring.thing)
        compass_point_add(camp_ring.thing->x, camp_ring.thing->z, ui_icon_index("tent"), 3, 1, 0, "camp");
    compass_point_add(town_pos.x, town_pos.z, ui_icon_index("town"), 8, 1, 0, "trailhead");
    for (const Thing* t : thing_list) {
        if (!t || !t->active) continue;
        // Sign names exist for ids 0 to 3 only; another id gives an unnamed point instead of
        // reading outside the table.
        if (t->kind == 6)
            compass_point_add(t->x, t->z, ui_icon_index("sign"), 5, 2, 0,
                              t->id >= 0 && t->id < 4 ? trail_sign_names[t->id] : "");
        // Snares with any owner other than 0 or -1 are left off the compass.
        if (t->kind == 9 && (t->owner == 0 || t->owner == -1))
            compass_point_add(t->x, t->z, ui_icon_index("trap"), 4, 2, 0, "snare");
    }
    compass_party_points();
    story_guide_targets();
    side_job_markers();
    map_pin_to_compass();
    const int tier = gear_compass_tier();
    const float hx = hiker_state.x, hz = hiker_state.z;
    if (tier >= 3) {
        // These distances match the reach in compass_disc_point. If they drift apart, animals are
        // listed that the disc never shows, or the disc has empty outer ground.
        const float reach = tier >= 4 ? 260.0f : 120.0f;
        for (const Animal* a : animal_list) {
            if (!a || !a->alive || !a->actor || !a->actor->visible || a->sp == 9) continue;
            const float dx = a->x - hx, dz = a->z - hz;
            if (std::sqrt(dx * dx + dz * dz) > reach) continue;
            if (a->legend) {
                // A legend needs tier 4 and is withheld while survey_tracks_only holds. The
                // continue also keeps a withheld legend from being added below as an ordinary
                // animal.
                if (tier < 4 || survey_tracks_only()) continue;
                compass_point_add(a->x, a->z, ui_icon_index("legend"), 12, 3, 0, animal_name(a));
                continue;
            }
            // The range is tested before the table is read, so a species number outside it gets
            // the paw.
            const bool bird = a->sp >= 0 && a->sp < SPECIES_COUNT && species_table.bird[a->sp] == 1;
            compass_point_add(a->x, a->z, ui_icon_index(bird ? "bird" : "paw"), a->sp == 2 ? 7 : 6, 3, 0,
                              species_name(a->sp));
        }
    }
    // The lead is a made-up point 40 units from the hiker along the heading. Forward is (-sin,
    // -cos), so heading 0 puts it at z - 40, due north.
    if (tier >= 4 && track_lead.known)
        compass_point_add(hx - std::sin(track_lead.heading) * 40.0f, hz - std::cos(track_lead.heading) * 40.0f,
                          ui_icon_index("arrow"), 12, 4, 0, "the tracks lead");
}

// Brings an angle into -pi to pi, so that its sign tells left from right and its size can be
// compared with half the strip's view.
static float wrap(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}

// Zero is straight ahead of the camera, not of the hiker's body. With yaw 0, a point due north
// (-z) gives 0 and one due east (+x) gives -90 degrees, which is to the right.
float compass_bearing(float x, float z) {
    const float b = std::atan2(-(x - hiker_state.x), -(z - hiker_state.z));
    return wrap(b - camera_state.yaw);
}

// Measured on the ground plane; height does not count.
float compass_distance(float x, float z) {
    const float dx = x - hiker_state.x, dz = z - hiker_state.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Digits are cut, not rounded: 999.9 gives "999m" and 1250 gives "1.2km".
std::string compass_distance_text(float d) {
    const int n = (int)d;
    if (n < 1000) return std::to_string(n) + "m";
    return std::to_string(n / 1000) + "." + std::to_string(n % 1000 / 100) + "km";
}

// Picks word n, counted from 0, out of the translated list, so 2 gives "E" in English. A
// translation must keep eight words in this order, separated by single spaces; if it has too few,
// the result is empty.
std::string compass_letter(int n) {
    const std::string all = translate("N NE E SE S SW W NW");
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        at = all.find(' ', at);
        if (at == std::string::npos) return "";
        ++at;
    }
    const size_t end = all.find(' ', at);
    return all.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

bool compass_has_disc() { return gear_compass_tier() > 2; }
int compass_disc_radius() { return ui_px(96); }
int compass_disc_top() {
    const int H = ui_screen_h();
    // Without a disc this is the screen's bottom edge, so code that stacks things above the disc
    // needs no special case. The offsets repeat those of compass_disc_point and
    // compass_target_arrow and must change together with them.
    return compass_has_disc() ? H - hud_top_margin() - ui_px(130) - 2 * ui_px(96) : H;
}

// Takes two corners, while overlay_rect wants a corner and a size.
static void pal_rect(int x0, int y0, int x1, int y1, int pal, float a) {
    overlay_rect(x0, y0, x1 - x0, y1 - y0, ui_palette_r(pal), ui_palette_g(pal), ui_palette_b(pal), a);
}

void compass_strip_draw() {
    if (gear_compass_tier() < 1 || !settings_compass_top) return;
    const int W = ui_screen_w(), m = hud_top_margin();
    const int w = ui_px(760), h = ui_px(58);
    const int x0 = W / 2 - w / 2, y0 = m, y1 = m + h, cx = W / 2, hw = w / 2;
    ui_theme_button(x0, y0, w, h, 13, 0.55f);
    hud_layout_add(HUD_PIECE_COMPASS, x0, y0, w, h);
    ui_gradient(x0, y0, w / 5, h, 13, 0.6f, false);
    ui_gradient(x0 + w - w / 5, y0, w / 5, h, 13, 0.6f, true);
    // The strip shows 60 degrees to each side of the view.
    const float half = 60.0f * kPi / 180.0f;
    for (int i = 0; i < 24; ++i) {
        const float rel = wrap((float)i * 15.0f * kPi / 180.0f - camera_state.yaw);
        if (std::fabs(rel) > half) continue;
        const float g = rel / half;
        // Positive angles lie to the left, hence the minus. A tick 30 degrees left has g = 0.5, so
        // it sits halfway to the left end with opacity 0.75, and ticks fade out completely at 60
        // degrees.
        const int x = cx - (int)(g * (float)(hw - ui_px(20)));
        const float a = 1.0f - g * g;
        // Ticks are 15 degrees apart, so every third one falls on a compass direction and gets a
        // letter. Tick 3, at 45 degrees counter-clockwise, takes letter (8 - 1) % 8 = 7, NW.
        const bool labelled = i % 3 == 0;
        const int L = labelled ? ui_px(14) : ui_px(8);
        const int pal = i == 0 ? 3 : labelled ? 4 : 5;
        pal_rect(x - ui_px(1), y1 - ui_px(6) - L, x - ui_px(1) + ui_px(2), y1 - ui_px(6), pal, a);
        if (labelled) {
            // Tick i lies at i x 15 degrees counter-clockwise from north: N, NW, W, SW, S, SE, E, NE.
            const int letter = (8 - i / 3) % 8;
            const std::string t = compass_letter(letter);
            const char* tr = translate(t.c_str());
            text_draw(x - text_width(ui_px(20), tr) / 2, y0 + ui_px(4), ui_px(20), tr, ui_palette_r(pal),
                      ui_palette_g(pal), ui_palette_b(pal), a);
        }
    }
    const CompassPoints& p = compass_points;
    int target = -1;
    for (int i = 0; i < p.count; ++i) {
        const float b = compass_bearing(p.x[i], p.z[i]);
        const int pal = p.colour[i];
        // Noted before the view test, so the label below also appears for a target behind the
        // camera. With several targets the last one is kept.
        if (p.id[i] == 2) target = i;
        if (std::fabs(b) > half) {
            if (p.id[i] != 2) continue;
            // A target outside the view is pinned to the end of the strip on the side the player
            // should turn to.
            const int x = b > 0.0f ? x0 + ui_px(10) : x0 + w - ui_px(26);
            ui_icon_pal(p.icon[i], x, y0 + ui_px(20), ui_px(18), pal, 0.7f);
            continue;
        }
        const float g = b / half;
        const int size = p.id[i] == 2 ? ui_px(28) : ui_px(22);
        const int x = cx - (int)(g * (float)(hw - ui_px(20))) - size / 2;
        const int y = y0 + ui_px(26) + ui_px(2) - size / 2;
        // Points fade less than ticks do: at the ends they keep an opacity of 0.4.
        ui_icon_pal(p.icon[i], x, y, size, pal, 1.0f - 0.6f * g * g);
    }
    pal_rect(cx - ui_px(1), y0 + ui_px(4), cx - ui_px(1) + ui_px(2), y1 - ui_px(4), 3, 0.9f);
    // Name and distance need tier 2; with tier 1 the target shows only as an icon.
    if (gear_compass_tier() >= 2 && target >= 0) {
        // The name is translated on its own; the distance after it is a number and a unit.
        const std::string label = std::string(translate(p.name[target].c_str())) + "  " +
                                  compass_distance_text(compass_distance(p.x[target], p.z[target]));
        const char* tr = label.c_str();
        const int tw = text_width(ui_px(20), tr);
        ui_theme_button(cx - (tw + ui_px(24)) / 2, y1 + ui_px(6), tw + ui_px(24), ui_px(30), 13, 0.55f);
        text_draw(cx - tw / 2, y1 + ui_px(10), ui_px(20), tr, ui_palette_r(4), ui_palette_g(4), ui_palette_b(4), 1.0f);
    }
}

// Finds where point i belongs on the disc. It returns false, leaving bx and by untouched, for a
// bad index, a point beyond reach, or a point of min_tier 1 or less that is not a target; camp and
// party members who are up therefore stay off the disc.
bool compass_disc_point(int i, int* bx, int* by) {
    const CompassPoints& p = compass_points;
    if (i < 0 || i >= p.count) return false;
    if (!(p.min_tier[i] > 1 || p.id[i] == 2)) return false;
    const float reach = gear_compass_tier() >= 4 ? 260.0f : 120.0f;
    const float d = compass_distance(p.x[i], p.z[i]);
    if (d > reach) return false;
    const int W = ui_screen_w(), H = ui_screen_h(), m = hud_top_margin();
    const int R = ui_px(96);
    const int cx = W - R - ui_px(10) - m, cy = H - m - ui_px(130) - R;
    // Distance scales linearly and stops px(10) short of the rim to leave room for the icon. At
    // scale 1 with a reach of 120, a point 60 away lies 43 pixels from the centre.
    const float r = d / reach * (float)(R - ui_px(10));
    // The camera's direction is up on the disc, so bearing 0 goes straight up and a positive one
    // to the left.
    const float b = compass_bearing(p.x[i], p.z[i]);
    *bx = (int)((float)cx - std::sin(b) * r);
    *by = (int)((float)cy - std::cos(b) * r);
    return true;
}

// Draws the whole disc, back to front: ground, rings, sweep, view lines, points, then the hiker's
// arrow on top.
void compass_target_arrow() {
    if (!compass_has_disc()) return;
    const int W = ui_screen_w(), H = ui_screen_h(), m = hud_top_margin();
    const int R = ui_px(96);
    const int cx = W - R - ui_px(10) - m, cy = H - m - ui_px(130) - R;
    // Used only for the label at the foot of the disc; compass_disc_point works out the same reach
    // for placing the points, so both must agree.
    const int reach = gear_compass_tier() >= 4 ? 260 : 120;
    const float fx = (float)cx, fy = (float)cy, fr = (float)R;
    overlay_disc(fx, fy, fr, 40, ui_palette_r(13), ui_palette_g(13), ui_palette_b(13), 0.55f);
    hud_layout_add(HUD_PIECE_RADAR, cx - R, cy - R, 2 * R, 2 * R);
    overlay_arc(fx, fy, fr, 2.0f, 0.0f, 2.0f * kPi, 40, ui_palette_r(2), ui_palette_g(2), ui_palette_b(2), 0.8f);
    overlay_arc(fx, fy, (float)(R / 2), 1.0f, 0.0f, 2.0f * kPi, 32, ui_palette_r(2), ui_palette_g(2), ui_palette_b(2),
                0.4f);
    // The sweep is driven by ui_clock alone and has no effect on which points are shown.
    const float a = std::fmod(ui_clock * 1.4f, 2.0f * kPi);
    overlay_line(fx, fy, fx + std::cos(a) * fr, fy + std::sin(a) * fr, 2.0f, ui_palette_r(6), ui_palette_g(6),
                 ui_palette_b(6), 0.5f);
    for (float c : {-30.0f, 30.0f}) {
        const float rc = c * kPi / 180.0f;
        overlay_line(fx, fy, fx + std::sin(rc) * fr, fy - std::cos(rc) * fr, 1.0f, ui_palette_r(4), ui_palette_g(4),
                     ui_palette_b(4), 0.25f);
    }
    const CompassPoints& p = compass_points;
    const int q = ui_px(16);
    for (int i = 0; i < p.count; ++i) {
        int bx, by;
        if (!compass_disc_point(i, &bx, &by)) continue;
        const int pal = p.colour[i];
        // Only points that need tier 3 or more glow, which among those map_points adds itself are
        // the animals and the track lead.
        if (p.min_tier[i] > 2) ui_glow(bx, by, ui_px(12), pal, 0.8f);
        ui_icon_pal(p.icon[i], bx - q / 2, by - q / 2, q, pal, 1.0f);
    }
    // The arrow never turns, because the points around it are placed relative to the camera.
    ui_icon_pal(ui_icon_index("arrow"), cx - ui_px(9), cy - ui_px(9), ui_px(18), 4, 1.0f);
    const std::string label = std::to_string(reach) + " m";
    ui_text_centred(cx, H - m - ui_px(130) - ui_px(24), ui_px(15), label.c_str(), 5, 0.9f);
}
