/*
 * Sets up ready-made situations for developer runs by writing straight into the live game state.
 * dev_scenarios_run reads the switches: a named scene is tried in dev_scenario_run, then the look
 * switches apply, then dev_scenario_run_late gets the same name, and the game switches come last
 * so that they win over the scene. dev_scenario_switch instead lays a scene over the running one.
 * Most scenes enter play first and then place the hiker, fill the pack or open a screen. The scene
 * functions return 0 for a name they do not handle, which lets a caller try the next one.
 */
#include "game/story/surveys.h"
#include "game/trip/dev_scenarios.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/camp/animal_sign.h"
#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/stations.h"
#include "game/camp/camp_objects.h"
#include "game/camp/pitches.h"
#include "game/camp/stash.h"
#include "game/camp/study.h"
#include "game/camp/tree_index.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/aim_probe.h"
#include "game/hiker/cameras.h"
#include "game/hiker/use_dispatch.h"
#include "game/hiker/looks.h"
#include "game/hiker/hiker.h"
#include "game/hiker/movement.h"
#include "game/hiker/screen_router.h"
#include "game/hud/advice.h"
#include "game/hud/hud.h"
#include "game/hud/sound_cues.h"
#include "game/items/hand_tools.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/items/viewfinder.h"
#include "game/life/species.h"
#include "party/players.h"
#include "game/hiker/game_input.h"
#include "game/life/vehicles.h"
#include "game/life/town.h"
#include "game/life/fishing.h"
#include "game/items/pack_screen.h"
#include "game/life/valley.h"
#include "game/quests/journal.h"
#include "game/quests/house.h"
#include "game/quests/quests.h"
#include "game/quests/records.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/home.h"
#include "game/trip/lang_tour.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/shore_field.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/handshake.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_life.h"
#include "party/party_lobby.h"
#include "party/party_play.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/models/actor.h"
#include "render3d/models/foliage_tint.h"
#include "render3d/models/forest.h"
#include "render3d/models/gltf.h"
#include "render3d/models/grass.h"
#include "render3d/models/lod.h"
#include "render3d/models/placement.h"
#include "render3d/models/scatter.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/post.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/devswitch.h"
#include "runtime/userdir.h"
#include "ui/screens.h"
#include "ui/lists.h"
#include "ui/settings.h"
#include "ui/ui_frame.h"

static const float PI = 3.14159265358979f;

// Reads an optional sign and the digits after it and stops at the first other character, so
// "-12px" gives -12. Null, an empty text or a text that starts with a letter gives 0.
int dev_switch_int_value(const char* text) {
    if (!text) return 0;
    int i = 0, sign = 1;
    if (text[i] == '+' || text[i] == '-') sign = text[i++] == '-' ? -1 : 1;
    long long v = 0;
    // Further digits are still stepped over once v reaches 100000000000, but no longer added. That
    // keeps v below 10^12, far inside a long long, and the clamp below turns such a value into the
    // int limit.
    for (; text[i] >= '0' && text[i] <= '9'; ++i)
        if (v < 100000000000LL) v = v * 10 + (text[i] - '0');
    v *= sign;
    // The clamp is symmetric: the lowest result is -2147483647, one above the smallest int.
    return v > 2147483647LL ? 2147483647 : (v < -2147483647LL ? -2147483647 : (int)v);
}

static int sw_set(const char* name) { return dev_switch_set(name); }
static int sw_int(const char* name) { return dev_switch_int_value(dev_switch_value(name)); }
// The default stands in for a switch that is not set. A switch that is set without a number still
// reads 0.
static int sw_int_or(const char* name, int def) { return sw_set(name) ? sw_int(name) : def; }

static void enter_play() { play_screen_enter(); }

// A screen change as the screens make it; quietly is the screen id and the widget state alone.
static void screen_to(int n, bool quiet) {
    screen_id = n;
    ui_screen_reset(n);
    if (quiet) return;
    hiker_state.control = 0;
    cursor_mode_refresh();
    if (settings_ui_sound) sound_click();
}

// A negative id matches any id of the kind. Inactive Things are passed over and the first match in
// list order wins; null means there is none, and callers have to check for it.
static Thing* thing_first(int kind, int id) {
    for (Thing* t : thing_list)
        if (t && t->active && t->kind == kind && (id < 0 || t->id == id)) return t;
    return nullptr;
}

// The camp ring's Thing, else the camp ring itself.
static void camp_ring_point(float* x, float* z) {
    if (Thing* t = thing_first(2, -1)) {
        *x = t->x;
        *z = t->z;
        return;
    }
    *x = camp_ring.x;
    *z = camp_ring.z;
}

// The first living mule deer moved d metres in front of the hiker onto the ground and shown; null
// when there is none.
static Animal* deer_in_front(float d) {
    const HikerState& h = hiker_state;
    for (Animal* a : animal_list) {
        if (!a || !a->alive || a->sp != 0) continue;
        // A yaw of 0 looks along -z, so forward is (-sin yaw, -cos yaw). With yaw 0 and d = 22 the
        // deer ends at the hiker's x and at z - 22.
        a->x = h.x - std::sin(h.yaw) * d;
        a->z = h.z - std::cos(h.yaw) * d;
        a->y = terrain_height(a->x, a->z);
        // The actor holds its own position, so moving the animal's fields is not enough to move
        // the figure on the screen.
        if (a->actor) {
            a->actor->visible = 1;
            actor_place(a->actor, a->x, a->y, a->z, a->yaw);
        }
        return a;
    }
    return nullptr;
}

static void look_walk_and_return() {
    float rx = camp_ring.x, rz = camp_ring.z;
    // Twelve stops on a curve mark the map as if walked. Across, they run from -100 to +175 m from
    // the ring in steps of 25; along z from -150 m at i = 0 to 11 x 70 - 150 = 620 m at i = 11.
    for (int i = 0; i < 12; ++i) {
        hiker_place(rx + 25.0f * (float)i - 100.0f, rz + (float)(i * (3 * i + 37)) - 150.0f, hiker_state.yaw);
        map_explore_mark();
    }
    // The walk was there just to uncover map cells, so the hiker goes back to the ring before
    // anything is shown.
    hiker_place(rx, rz, camp_ring.yaw);
    gear_tiers[0] = 2;
}

static void weather_force(int state, float hours_left) {
    weather_state.state = state;
    weather_state.intensity = 1.0f;
    weather_state.left = hours_left;
    // With the same state as the next one, the weather has nothing different to change to.
    weather_state.next = state;
    weather_update(1049.0f / 65536.0f, 0.0f);
}

// The Records and Life list tabs on a trip some days under way, with an earlier run on the home's list.
static void journal_trip_under_way() {
    clock_day = 27;
    trip_nights = 5;
    trip_dist = 14650.0f;
    stat_wood = 23;
    stat_photos = 11;
    wildlife_masks.shot = 1 | 1 << 4 | 1 << 6;
    wildlife_masks.legend_shot = 1 << 1;
    trip_fish_n = 4;
    trip_fish_big = 38;
    trip_tracks = 6;
    rep = 18;
    money = 112;
    trip_qdone = 2;
    RecordsState& r = records_state;
    // Each row is the species index, day first seen, season of that day, sightings and best photo.
    // The seasons agree with the calendar: day 14 lies in month 1, season 0, and day 22 in month
    // 2, season 1. A changed day may need a changed season.
    const int seen[][5] = {{0, 3, 0, 9, 72}, {4, 14, 0, 2, 91}, {6, 22, 1, 5, 0}, {7, 24, 1, 1, 0}, {2, 25, 1, 1, 38}};
    for (const auto& s : seen) {
        const int i = s[0];
        r.first_day[i] = s[1];
        r.first_season[i] = s[2];
        r.seen[i] = s[3];
        // A species first met in season 0 gets bits 0 and 1, one first met in season 1 gets bit 1
        // alone.
        r.mask[i] = s[2] == 0 ? 3 : 2;
        r.best[i] = s[4];
    }
    r.fish[0] = 38;
    r.fish[1] = 27;
    r.longest = 4380.0f;
    r.nights = 5;
    r.best_nights = 5;
    HomeState& h = home_state;
    h.status = 0;
    h.mask[0] = 1 | 4;
    h.best[0] = 80;
    h.seen[0] = 12;
    h.mask[1] = 4 | 8;
    h.best[1] = 64;
    h.seen[1] = 7;
    h.fish[0] = 44;
    h.fish[3] = 71;
    h.runs = {"ledger"};
}

// Three party members in front of the hiker: Deniz walking with an axe, Ali mounted, Mira down.
static void dev_party_members(bool downshot) {
    const HikerState& h = hiker_state;
    const float fx = -std::sin(h.yaw), fz = -std::cos(h.yaw);
    static const char* names[3] = {"Deniz", "Ali", "Mira"};
    static const int menus[3] = {1, 4, 7};
    // The numbers 2 to 4 are the members' ids, and p - 2 indexes the two tables above. They stand
    // p + 3 metres ahead, that is 5, 6 and 7 m, moved by -2, 0 and 2 m along z, and turned to face
    // back along the hiker's view.
    for (int p = 2; p <= 4; ++p) {
        const int s = ply_add(p);
        // A member without a slot is left out and the others still come in. That is why the states
        // further down look each one up again by id.
        if (s < 0) continue;
        Player* r = ply_table[s];
        ply_set_name(s, names[p - 2], p);
        r->menu = menus[p - 2];
        r->vendor = 0;
        const float d = (float)(p + 3);
        float x = h.x + fx * d, z = h.z + fz * d + 2.0f * (float)(p - 3);
        float yaw = h.yaw + 3.14159265f;
        // Down close in front, lying across the view.
        if (p == 4 && downshot) {
            // (-fz, fx) is the hiker's right, so this spot is 3.5 m ahead and 1.2 m to the right;
            // the quarter turn in yaw puts the body across the view.
            x = h.x + fx * 3.5f - fz * 1.2f;
            z = h.z + fz * 3.5f + fx * 1.2f;
            yaw = h.yaw + 1.5707963f;
        }
        ply_set_pose(s, x, terrain_height(x, z), z, yaw, 0.0f, 0);
    }
    if (const int s = ply_find(2); s >= 0) {
        ply_table[s]->speed = 1.2f;
        ply_table[s]->hand = 13;
    }
    if (const int s = ply_find(3); s >= 0) ply_table[s]->still = 2;
    if (const int s = ply_find(4); s >= 0) ply_table[s]->down = 1;
}

// The party HUD scenes: an open vote and the chat bar ("partyhud"), or turned in ("sleepwait").
static void dev_party_hud(bool vote_and_chat) {
    // One call sets both halves of the scene: the turned-in flag is the opposite of the chat bar,
    // so changing from one scene to the other leaves nothing of the first on the screen.
    VoteState& v = vote_state;
    party_flags.turned_in = vote_and_chat ? 0 : 1;
    chat_open = vote_and_chat ? 1 : 0;
    chat_line = vote_and_chat ? "meet at the dock at noon" : "";
    if (!vote_and_chat) {
        // No time left means no open vote, so a vote from an earlier "partyhud" goes away.
        v.left = 0.0f;
        return;
    }
    // Raising the id makes this a different vote from the one an earlier call opened.
    v.id += 1;
    v.kind = 2;
    v.question = "Hand in the ranger's ledger";
    v.left = 24.0f;
    v.answer = -1;
}

static int dev_scenario_run_late(const std::string& n);

// Offers the name to both scene functions, whatever the first one says. The result is 1 when
// either of them handled it.
int dev_scenario_play(const char* name) {
    const std::string n = name ? name : "";
    const int a = dev_scenario_run(n.c_str());
    // The late function stands on the left of the || so that a success in a cannot skip the call.
    return dev_scenario_run_late(n) || a;
}

// Where a scene put the hiker, and whether the body overlaps any collider there.
static void dev_placement_report(const std::string& scene) {
    const HikerState& h = hiker_state;
    // The body is tested as an upright shape of 0.35 m radius, from the feet to 1.8 m above them.
    const bool inside = collider_overlap(h.x, h.z, 0.35f, h.y, h.y + 1.8f);
    printf("placement: %s puts the hiker at %d %d, %s\n", scene.c_str(), (int)h.x, (int)h.z,
           inside ? "inside a collider" : "clear of every collider");
}

static void dev_trail();

// The share of the ground seen in the rows from top to bottom (fractions of the height) that the map's
// forest layer marks as forest: a 64 x 24 grid of view rays, each followed to the ground it meets.
static void dev_forest_share(float top, float bottom) {
    const Mat4& inv = camera_matrices.inv_vp;
    int ground = 0, forest = 0, other = 0;
    for (int j = 0; j < 24; ++j)
        for (int i = 0; i < 64; ++i) {
            // Rays go through the middle of each grid cell: i = 0 gives -0.984, not the very edge
            // at -1.
            const float nx = 2.0f * ((float)i + 0.5f) / 64.0f - 1.0f;
            // Screen rows count downwards while clip space counts upwards, hence the 1 minus. For
            // rows 0 to 0.25, j = 0 gives about 0.99, close to the top edge.
            const float ny = 1.0f - 2.0f * (top + (bottom - top) * ((float)j + 0.5f) / 24.0f);
            Vec3 a, b;
            // The same screen point is taken back into the world at both ends of the depth range.
            // After the division by w, the two points span the view ray.
            const float wa = mat4_transform_point(&a, &inv, nx, ny, -1.0f);
            const float wb = mat4_transform_point(&b, &inv, nx, ny, 1.0f);
            a = Vec3{a.x / wa, a.y / wa, a.z / wa};
            b = Vec3{b.x / wb, b.y / wb, b.z / wb};
            Vec3 d = {b.x - a.x, b.y - a.y, b.z - a.z};
            const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            d = Vec3{d.x / l, d.y / l, d.z / l};
            bool hit = false;
            // The step grows with distance, from about 2 m near the eye to 4 m at 1000 m, which
            // keeps long rays affordable. The hit is therefore as exact as the step, and a ridge
            // narrower than that can be passed over.
            for (float t = 1.0f; t < 8000.0f; t += 2.0f + t * 0.002f) {
                const float x = a.x + d.x * t, y = a.y + d.y * t, z = a.z + d.z * t;
                const float g = terrain_height_bilinear(x, z);
                if (y > g) continue;
                hit = true;
                // Water standing over the ground hides it, so the sample does not count as ground
                // and does not lower the forest share.
                if (water_level_at(x, z) > g) ++other;
                else {
                    ++ground;
                    forest += ground_is_forest(x, z) ? 1 : 0;
                }
                break;
            }
            // A ray that meets nothing within 8000 m counts as sky. Each ray lands in exactly one
            // of the two counters, so ground and other add up to 64 x 24 = 1536.
            if (!hit) ++other;
        }
    printf("forest layer: %d of %d ground samples in rows %d..%d%% are forest; %d water or sky\n", forest, ground,
           (int)(top * 100.0f), (int)(bottom * 100.0f), other);
}

// Where the trunks of up to 60 trees in the rows from top to bottom (fractions of the height) meet the
// ground on the screen, as fractions x 10000 of its width and height: trees of every tree layer and
// far stand that the frame draws at their distance, whose foot the eye sees clear over the terrain.
static void dev_tree_roots(float top, float bottom) {
    const Mat4& vp = camera_matrices.vp;
    Vec3 eye;
    const Mat4& inv = camera_matrices.inv_vp;
    // The middle of the view at the near end of the depth range serves as the eye.
    const float we = mat4_transform_point(&eye, &inv, 0.0f, 0.0f, -1.0f);
    eye = Vec3{eye.x / we, eye.y / we, eye.z / we};
    std::vector<Layer*> layers = tree_layers;
    layers.insert(layers.end(), forest_far_layers.begin(), forest_far_layers.end());
    std::vector<std::pair<int, int>> roots;
    for (const Layer* l : layers) {
        if (!l) continue;
        for (int i = 0; i < l->count; ++i) {
            const float* p = &l->inst[(size_t)i * INST_FLOATS];
            const float x = p[0], z = p[2], y = terrain_height_bilinear(x, z);
            const float dist = std::hypot(x - eye.x, z - eye.z);
            // Clear of the distances where a layer starts or stops drawing.
            if (l->far_fill ? dist < FOREST_FAR_FROM + 30.0f : l->cull > 0.0f && dist > l->cull - 30.0f) continue;
            Vec3 c;
            const float w = mat4_transform_point(&c, &vp, x, y, z);
            // A point behind the camera has w at or below 0; dividing by it would mirror the point
            // back onto the screen.
            if (w <= 0.0f) continue;
            const float fx = 0.5f * (c.x / w + 1.0f), fy = 0.5f * (1.0f - c.y / w);
            if (fx < 0.01f || fx > 0.99f || fy < top || fy > bottom) continue;
            bool seen = true;
            // Walks from the root towards the eye, with t as the fraction of the way. At dist =
            // 100 it starts at 0.05, 5 m out, and moves by 0.02, or 2 m. The first metres are left
            // out because the line starts on the ground itself and would fail the height test
            // there.
            for (float t = 5.0f / dist; t < 1.0f && seen; t += 2.0f / dist) {
                const float sx = x + (eye.x - x) * t, sz = z + (eye.z - z) * t, sy = y + (eye.y - y) * t;
                // The line has to pass more than 0.5 m over the terrain, so a root that barely
                // shows over a crest is dropped.
                seen = sy > terrain_height_bilinear(sx, sz) + 0.5f;
            }
            if (seen) roots.push_back({(int)(fx * 10000.0f), (int)(fy * 10000.0f)});
        }
    }
    const size_t n = std::min<size_t>(roots.size(), 60);
    std::string list;
    for (size_t k = 0; k < n; ++k) {
        // Picks evenly through the whole list instead of taking its start, which would favour the
        // first layers. With 150 roots and n = 60 the picks begin at 0, 2, 5 and 7. An empty list
        // gives n = 0, and the loop with its division does not run.
        const std::pair<int, int>& r = roots[k * roots.size() / n];
        char item[32];
        snprintf(item, sizeof item, " %d,%d", r.first, r.second);
        list += item;
    }
    printf("tree roots: %zu of %zu seen in rows %d..%d%%:%s\n", n, roots.size(), (int)(top * 100.0f),
           (int)(bottom * 100.0f), list.c_str());
}

// Where the ground of the reflecting lake's banks shows on the screen, as fractions x 10000 of its
// width and height, on rays out of the lake's middle every degree: the middle point of the bank's
// foot, the face that climbs from the water by more than 0.35 m a metre or, where the bank slopes in
// more gently, its first 3 m from 0.5 m over the water, and of the 20 m of gentler ground above it,
// among the points 80 m off or more that the eye sees clear over the terrain; up to 150 rays with
// both.
static void dev_lake_bank() {
    const MapDef* m = map_current;
    // Body 0 and below count as no reflecting lake; nothing is printed then.
    if (!m || m->reflect_body <= 0) return;
    const int k = m->reflect_body;
    const float level = mapdef_body_level(m, k), cx = mapdef_body_cx(m, k), cz = mapdef_body_cz(m, k);
    const float ex = mapdef_body_ex(m, k), ez = mapdef_body_ez(m, k);
    const Mat4& vp = camera_matrices.vp;
    const Mat4& inv = camera_matrices.inv_vp;
    Vec3 eye;
    const float we = mat4_transform_point(&eye, &inv, 0.0f, 0.0f, -1.0f);
    eye = Vec3{eye.x / we, eye.y / we, eye.z / we};
    // The radius r is measured in units of the ellipse, so a step of one metre has to be
    // converted. With half-axes of 400 and 100 m the mean is 200 m and the step 0.005; along the
    // long axis that is really 2 m, along the short one 0.5 m.
    const float metre = 1.0f / std::sqrt(ex * ez);  // of the ellipse's radius, about
    std::vector<std::string> rays;
    for (int deg = 0; deg < 360; ++deg) {
        const float a = (float)deg * 3.14159265f / 180.0f, ux = std::cos(a), uz = std::sin(a);
        // Starts well inside the lake and moves out by quarter metres until the ground rises over
        // the water level. A ray that finds no shore before 1.5 radii skips the loop below and
        // adds nothing.
        float r = 0.6f;
        while (r < 1.5f && terrain_height_bilinear(cx + ex * r * ux, cz + ez * r * uz) <= level) r += metre * 0.25f;
        std::vector<std::pair<int, int>> face, beside;
        float last = 0.0f, face_end = -1.0f;
        int foot_start = -1;
        bool steep = false;
        for (int i = 0; i < 120 && r < 1.5f; ++i, r += metre) {
            const float x = cx + ex * r * ux, z = cz + ez * r * uz, y = terrain_height_bilinear(x, z);
            const float over = y - level, rise = over - last;
            // Stored before any continue, so that rise is the climb between neighbouring steps
            // even where the earlier step was skipped.
            last = over;
            bool on_face = false;
            if (face_end < 0.0f) {
                if (over < 0.5f) continue;
                if (foot_start < 0) foot_start = i;
                // A steep bank stays the face as long as it climbs more than 0.35 m a step. A
                // gentle one gets its first three steps whatever they climb: with foot_start = 4
                // these are steps 4, 5 and 6, and step 7 ends the face unless it is steep.
                on_face = rise > 0.35f || (!steep && i < foot_start + 3);
                // Steepness is decided once, at the first step of the foot. Later steps must not
                // change it, or a gentle bank would lose its three steps.
                if (on_face && i == foot_start) steep = rise > 0.35f;
                if (!on_face) face_end = (float)i;
            }
            // From the end of the face another 20 steps are looked at as the ground above it;
            // after that the ray is finished.
            if (face_end >= 0.0f && (float)i > face_end + 20.0f) break;
            Vec3 c;
            const float w = mat4_transform_point(&c, &vp, x, y, z);
            if (w <= 0.0f) continue;
            const float fx = 0.5f * (c.x / w + 1.0f), fy = 0.5f * (1.0f - c.y / w);
            if (fx < 0.01f || fx > 0.99f || fy < 0.01f || fy > 0.99f) continue;
            // Across the water, where no grass stands over the ground's own colour.
            const float dist = std::hypot(x - eye.x, z - eye.z);
            bool seen = dist > 80.0f;
            for (float t = 5.0f / dist; t < 1.0f && seen; t += 2.0f / dist) {
                const float sx = x + (eye.x - x) * t, sz = z + (eye.z - z) * t, sy = y + (eye.y - y) * t;
                seen = sy > terrain_height_bilinear(sx, sz) + 0.3f;
            }
            if (seen) (on_face ? face : beside).push_back({(int)(fx * 10000.0f), (int)(fy * 10000.0f)});
        }
        // A colour comparison needs a point on each side, so a ray that shows only the foot or
        // only the ground above gives nothing. The middle entry of each list keeps clear of the
        // edge between the two.
        if (face.empty() || beside.empty()) continue;
        const std::pair<int, int> f = face[face.size() / 2], u = beside[beside.size() / 2];
        char item[48];
        snprintf(item, sizeof item, " %d,%d,%d,%d", f.first, f.second, u.first, u.second);
        rays.push_back(item);
    }
    const size_t n = std::min<size_t>(rays.size(), 150);
    std::string list;
    for (size_t i = 0; i < n; ++i) list += rays[i * rays.size() / n];
    printf("lake bank: %zu of %zu rays (the bank's foot x,y and the ground above it x,y):%s\n", n, rays.size(), list.c_str());
}

// Lays a scene over the game that is already running, without a restart. The result is 1 when the
// scene was handled and 0 when the name is unknown or the state of the game does not allow it.
int dev_scenario_switch(const char* name) {
    const std::string n = name ? name : "";
    // "a+b": both scenes in that order.
    if (const size_t plus = n.find('+'); plus != std::string::npos) {
        const int a = dev_scenario_switch(n.substr(0, plus).c_str());
        // The rest may hold further plus signs: "a+b+c" runs a and then "b+c". The call stands
        // before && a so that the second scene runs even when the first one returned 0.
        return dev_scenario_switch(n.substr(plus + 1).c_str()) && a;
    }
    if (n == "partyhud" || n == "sleepwait") {
        // The party scenes need a party that is already up, so they are handled ahead of the test
        // below, which turns a party away.
        if (party_mode == 0) return 0;
        dev_party_hud(n == "partyhud");
        advice_timer = 0.0f;  // the advice rail is chosen again at the next frame, as at the start
        return 1;
    }
    if (party_active() || !dev_mode_active()) return 0;
    // The exposure meets the new view at once, as at the start of a run.
    exposure_reset = true;
    // Single-player steps over the running scene, each changing what the next shot adds to the one before.
    if (n == "people") {
        enter_play();
        people_scenario_row();
        return 1;
    }
    if (n == "treetint") {
        // Trees in the level-of-detail debug colours (again: back to their own), so a shot against the
        // one before shows every pixel they cover; with the forest layer's share of the far slope's
        // ground in the view and where trunks there meet the ground.
        lod_debug = !lod_debug;
        // The three reports belong to the tinted picture and are left out when the call turns the
        // tint off. They look at the top quarter of the screen, rows 0 to 25%, except the lake
        // report, which uses the whole height.
        if (lod_debug) {
            dev_forest_share(0.0f, 0.25f);
            dev_tree_roots(0.0f, 0.25f);
            dev_lake_bank();
        }
        return 1;
    }
    if (n == "noblades") {
        // One way: calling the scene again does not bring the grass back.
        grass_on = false;
        scatter_no_blades = 1;
        return 1;
    }
    if (n == "mapzoom") {
        // The zoomed map without the sample pins of "map".
        map_pins_clear();
        return dev_scenario_run_late(n);
    }
    // Scenarios that put the hiker somewhere new and set up what is shown there, without the toasts
    // of the scene before.
    if (n == "radial" || n == "reel" || n == "dock" || n == "cast" || n == "sign" || n == "town" || n == "cache" ||
        n == "herd")
        toast_clear();
    if (n == "radial" || n == "reel") return dev_scenario_run(name);
    if (n == "dock" || n == "cast") {
        const int r = dev_scenario_run(name);
        dev_placement_report(n);
        return r;
    }
    if (n == "sign") {
        // Arrival at the lake's trail sign, as the fishing and swimming scenes start.
        enter_play();
        Thing* sign = thing_first(6, 0);
        if (!sign) return 0;
        // The hiker stands right at the sign but takes the camp ring's yaw, as in the scenes that
        // go on to the water.
        hiker_place(sign->x, sign->z, camp_ring.yaw);
        dev_placement_report(n);
        return 1;
    }
    if (n == "town") {
        dev_scenario_run(name);
        // The scene before this enters play and uses its own viewpoint; this call then replaces
        // that with the place in front of the town, and its result is the one returned.
        const int r = dev_place_at("town");
        dev_placement_report(n);
        return r;
    }
    if (n == "cache") {
        // The old caches alone: a side job an earlier scene took is put back.
        for (int j = 0; j < SIDE_JOB_SLOTS; ++j)
            if (side_job_taken(j)) {
                // The cleanup runs while the job still counts as taken, and the state is cleared
                // afterwards. The other way round, the cleanup would find the job already reset.
                side_job_cleanup(j);
                side_job_state.state[j] = side_job_state.progress[j] = 0;
            }
        return dev_scenario_run_late(n);
    }
    if (n == "herd") {
        // The herd in place of the animals an earlier "zoo" or "herd" stood in a row.
        for (Animal* a : animal_list)
            if (a->alive && a->calm > 900.0f) {
                // A calm above 900 is the mark of an animal placed by a scene: the rows get 999,
                // and the stalk, photo and trail scenes give their deer 9999, so that deer goes
                // too.
                a->alive = 0;
                if (a->actor) a->actor->visible = 0;
            }
        return dev_scenario_run(name);
    }
    if (n == "trail") {
        dev_trail();
        return 1;
    }
    return 0;
}

// Handles the scenes that run ahead of the look switches. It returns 1 for a name it knows, often
// even when a sign, a tree or an animal was missing and the scene came out incomplete.
int dev_scenario_run(const char* name) {
    const std::string n = name ? name : "";
    if (n == "continue" || n == "continue_map") {
        // A failed load is printed and still returns 1, because the name was handled. The map is
        // opened only after a successful load.
        const bool loaded = trip_resume();
        printf("continue: loaded %d from format %d (migrated %d) status %d - day %d, $%d, rep %d, %d map cells seen, "
               "%d marks, chapter %d, walked %d%%\n",
               loaded ? 1 : 0, trip_load_status.format, trip_load_status.migrated, trip_load_status.status, clock_day,
               money, rep, map_explored_count(), map_pins.count, story_state.chapter + 1, map_explored_share());
        if (n == "continue_map" && loaded) {
            screen_to(9, true);
            map_dev_switches();
        }
        return 1;
    }
    if (n == "play") {
        enter_play();
        if (sw_set("R3D_GUIDE")) settings_guide = 1;
        return 1;
    }
    if (n == "track" || n == "forage") {
        enter_play();
        // The gear entry, 15 for tracks and 16 for forage, is raised before the sense is switched
        // on, so the toggle runs with the gear already in place.
        gear_tiers[n == "track" ? 15 : 16] = 3;
        if (n == "track") sense_ground_toggle();
        else sense_grows_toggle();
        // The scenario shows the view at full strength at once.
        senses_state.fade = 1.0f;
        return 1;
    }
    if (n == "kitchen") {
        enter_play();
        trip_wood = 6;
        pack_counts[0] = 6;
        float x, z;
        camp_ring_point(&x, &z);
        hiker_place(x, z, hiker_state.yaw);
        // The hiker was put on the ring just above, and the wood was filled in, so that the fire
        // can be tended from there.
        fire_tend();
        if (const Thing* stone = station_thing(3)) {
            const int outs[4] = {47, 3, 56, 48};
            // Recipes are found by the item they make, which keeps the scene independent of the
            // order of the recipe list.
            for (int s = 0; s < 4; ++s) station_slot_fill(3, s, recipe_for_output(outs[s]));
            // Entry 12 is station 3 x 4 slots + slot 0, so 12, 13 and 15 are slots 0, 1 and 3.
            // Different times put the slots at different stages, and the short tick afterwards
            // brings the station up to date with them.
            station_slots.t[12] = 2.0f;
            station_slots.t[13] = 9.0f;
            station_slots.t[15] = 16.0f;
            station_tick(4.0f / 60.0f);
            // The offsets are 2.2 m and 1.4 m, and the view is then searched for at a height of
            // 2.4 m.
            hiker_place(stone->x + 144179.0f / 65536.0f, stone->z + 91750.0f / 65536.0f, hiker_state.yaw);
            aim_find_view(stone->x, stone->z, 157286.0f / 65536.0f, 20);
        }
        return 1;
    }
    if (n == "tips") {
        enter_play();
        needs.water = 12.0f;
        needs.food = 32.0f;
        needs.warmth = 40.0f;
        needs.energy = 55.0f;
        pack_counts[38] = 2;
        pack_counts[4] = 0;
        advice_select(1.0f);
        advice_select(1.0f);
        if (sw_set("R3D_TIP")) {
            const int n = sw_int("R3D_TIP");
            // The rail holds as many tips as advice_select found, so a number outside it is
            // ignored and the selected tip stays.
            if (n >= 0 && n < advice_rail_count) {
                advice_rail_pos = n;
                advice_focus = advice_rail[n];
            }
        }
        return 1;
    }
    if (n == "pause") {
        enter_play();
        screen_to(2, false);
        return 1;
    }
    if (n == "radial") {
        enter_play();
        for (int& c : pack_counts) c = 2;
        pack_counts[25] = 0;
        hold_item(13);
        return 1;
    }
    if (n == "campnight") {
        // The camp at night: the tarp over the ring, the bear box, a chair and a bedroll, and the hiker
        // with a lit torch looking at them.
        enter_play();
        for (int k : {23, 24, 45, 46, 14}) pack_counts[k] = 1;
        float rx, rz;
        camp_ring_point(&rx, &rz);
        const int p = camp_own_pitch();
        const float bx = camp_bearbox_x(p), bz = camp_bearbox_z(p);
        float dx = rx - bx, dz = rz - bz;
        // The floor of 0.01 keeps the division defined should the box and the ring share one spot.
        const float len = fmaxf(sqrtf(dx * dx + dz * dz), 0.01f);
        dx /= len;
        dz /= len;
        // Objects go down in front of the hiker, so each one is placed by standing him at the
        // right spot and turning him. Here he is 1.5 m from the box on the ring's side, facing the
        // box.
        hiker_place(bx + dx * 1.5f, bz + dz * 1.5f, yaw_toward(bx + dx, bz + dz, bx, bz));
        camp_object_place(23);
        // Now 2.5 m to the side of the ring and facing it, so the next object lands at the ring.
        hiker_place(rx - dz * 2.5f, rz + dx * 2.5f, yaw_toward(rx - dz * 2.5f, rz + dx * 2.5f, rx, rz));
        camp_object_place(24);
        // f runs from the box through the ring, p across it; the chair and bedroll go down between the
        // tent and the ring, each 1.1 m ahead of a hiker facing the ring.
        const float px = -dz, pz = dx;
        const struct {
            float f, p;
            int item;
        } spots[2] = {{-2.4f, 3.4f, 46}, {-5.4f, 3.4f, 45}};
        for (const auto& o : spots) {
            const float ox = rx + dx * o.f + px * o.p, oz = rz + dz * o.f + pz * o.p;
            const float ol = fmaxf(sqrtf((ox - rx) * (ox - rx) + (oz - rz) * (oz - rz)), 0.01f);
            // Moves 1.1 m further out from the ring than the wanted spot. The first spot is about
            // 4.2 m from the ring, so the hiker stands at about 5.3 m, and facing the ring puts
            // the object back on the spot.
            const float sx = ox + (ox - rx) / ol * 1.1f, sz = oz + (oz - rz) / ol * 1.1f;
            hiker_place(sx, sz, yaw_toward(sx, sz, rx, rz));
            camp_object_place(o.item);
        }
        // The hiker stands past the box and looks back over it toward the ring.
        const float hx = rx - dx * 15.5f + px * 3.0f, hz = rz - dz * 15.5f + pz * 3.0f;
        hiker_place(hx, hz, yaw_toward(hx, hz, rx, rz));
        hold_item(14);
        held_item.light_on = 1;
        return 1;
    }
    if (n == "hudbusy") {
        enter_play();
        // Eight effects at once fill the row of effects; the distinct labels tell them apart.
        for (int k = 0; k < 8; ++k) effect_add(k, 1.0f, 60.0f, 0, ("busy " + std::to_string(k)).c_str());
        hiker_state.sneaking = 1;
        held_item.light_on = 1;
        held_item.radio_on = 1;
        jacket_worn = 1;
        // The switch is a percentage: 150 gives a scale of 1.5.
        if (sw_set("R3D_HUDSCALE")) settings_hud = (float)sw_int("R3D_HUDSCALE") / 100.0f;
        return 1;
    }
    if (n == "settings") {
        enter_play();
        settings_return_screen = 2;
        screen_to(3, false);
        return 1;
    }
    if (n == "over") {
        enter_play();
        end_text = "You got too cold and had to hike out.";
        screen_to(4, false);
        return 1;
    }
    if (n == "win") {
        enter_play();
        trip_nights = 3;
        screen_to(5, false);
        return 1;
    }
    if (n == "pack" || n == "craft") {
        enter_play();
        pack_counts[0] = 4;
        if (n == "pack") {
            pack_counts[1] = 5;
            pack_counts[2] = 2;
            pack_page = sw_int_or("R3D_TAB", 0);
            pack_selected = 1;
        } else {
            pack_counts[4] = 2;
            pack_counts[38] = 3;
            pack_page = 1;
            pack_selected = -1;
            // On the craft page the selection is an index into the recipe list, not an item
            // number, so the recipe that makes item 4 has to be searched for. Without one the
            // selection stays at -1.
            for (int r = 0; r < recipe_count(); ++r)
                if (recipe_list[(size_t)r] && recipe_list[(size_t)r]->out == 4) {
                    pack_selected = r;
                    break;
                }
        }
        screen_to(6, false);
        return 1;
    }
    if (n == "shop" || n == "ranger") {
        enter_play();
        vendor_open(n == "shop" ? 1 : 0);
        // Set after vendor_open, so that the page asked for is the one that stays. The switch is
        // held to pages 0 to 3, and page 2 is shown without it.
        if (n == "ranger") vendor_page = sw_set("R3D_TAB") ? std::clamp(sw_int("R3D_TAB"), 0, 3) : 2;
        return 1;
    }
    if (n == "host" || n == "join") {
        screen_to(n == "host" ? 18 : 19, false);
        party_page = sw_set("R3D_STEP") ? std::clamp(sw_int("R3D_STEP"), 0, 1) : 0;
        if (n == "join") join_text = join_code_encode(0xC0A80114u, NET_PORT_DEFAULT);
        return 1;
    }
    if (n == "netlost") {
        party_end_reason = "Lost the connection to the host.";
        net_role = 4;
        screen_to(16, false);
        return 1;
    }
    if (n == "party" || n == "partyhud" || n == "sleepwait") {
        enter_play();
        // Read before hosting: a party honours no developer switch but the network's.
        const bool downshot = sw_set("R3D_DOWNSHOT");
        // When hosting fails the scene goes on without members.
        if (party_host(0, 6)) dev_party_members(downshot);
        // The members' figures and plates are shot in play, the roster otherwise.
        if (n == "party") {
            if (!downshot) {
                settings_return_screen = 2;
                screen_to(17, true);
            }
        } else {
            dev_party_hud(n == "partyhud");
        }
        return 1;
    }
    if (n == "stash") {
        enter_play();
        pack_counts[0] = 6;
        pack_counts[1] = 4;
        pack_counts[2] = 2;
        // A few things already stored, and some dollars on both sides.
        stash_state.counts[0] = 8;
        stash_state.counts[4] = 2;
        stash_state.counts[5] = 3;
        stash_state.money = 25;
        if (sw_set("R3D_TENT")) {
            // A tent number outside 0..7 falls back to 0.
            const int t = sw_int("R3D_TENT");
            current_look.tent = t >= 0 && t < 8 ? t : 0;
        }
        screen_to(15, false);
        return 1;
    }
    if (n == "town") {
        enter_play();
        hiker_place(town_pos.x + 24.0f, town_pos.z + 22.0f, 54395.0f / 65536.0f);
        return 1;
    }
    if (n == "cast") {
        // From the lake's trail sign down to the water's edge, and the use key with the rod in hand.
        enter_play();
        pack_counts[11] = 1;
        // A larger count in the pack is kept; the cast just needs at least one.
        pack_counts[7] = std::max(pack_counts[7], 1);
        if (held_item.kind != 11) hold_item(11);
        Thing* sign = thing_first(6, 0);
        if (!sign) return 0;
        hiker_place(sign->x, sign->z, camp_ring.yaw);
        // Walks in steps of 0.05 s until water lies ahead or the hiker swims. The limit of 400
        // steps, 20 s of walking, ends the loop when no water is met.
        for (int i = 0; i < 400 && !fishing_water_ahead() && !hiker_state.swimming; ++i)
            hiker_move(0.0f, 0.4f, 0, 0, 0.0f, 0.0f, 0.05f);
        // The hiker moved without any frames being drawn, so the camera and then both aims are
        // brought up to date before the use key acts on what is in front.
        camera_orbit_update(1.0f);
        tree_aim_update();
        aim_update();
        use_dispatch();
        printf("fishing: cast from %d %d, line %s\n", (int)hiker_state.x, (int)hiker_state.z,
               fishing_state.state == 1 ? "out" : "not out");
        return 1;
    }
    if (n == "dock" || n == "reel") {
        // At the gangway foot looking out along the dock; "reel" stands on the pierhead mid-fight.
        enter_play();
        // Forward along the heading is (-sin, -cos), and along counts metres that way from the
        // deck's origin: -3 stands 3 m short of it, 5.5 stands out on the deck.
        const float p = dock_deck.heading, sp = sinf(p), cp = cosf(p);
        const float along = n == "dock" ? -3.0f : 5.5f;
        hiker_place(dock_deck.x - along * sp, dock_deck.z - along * cp, p);

        if (n == "reel") {
            pack_counts[11] = 1;
            hold_item(11);
            FishingState& f = fishing_state;
            f.state = 3;
            f.kind = 0;
            // A very long timer keeps the fight from ending while the scene is looked at. The
            // marker at 0.32 is set apart from the green zone at 0.58, so both can be seen.
            f.timer = 1.0e6f;
            f.reels = 1;
            f.reels_needed = 3;
            f.marker = 0.32f;
            f.marker_dir = 1.0f;
            f.green = 0.58f;
            f.bobber_x = hiker_state.x - 6.0f * sp;
            f.bobber_z = hiker_state.z - 6.0f * cp;
        }
        return 1;
    }
    if (n == "herd" || n == "zoo") {
        enter_play();
        const float hx = hiker_state.x, hz = hiker_state.z;
        const int count = n == "herd" ? 12 : 9;
        for (int i = 0; i < count; ++i) {
            // Both rows are centred on the hiker: the herd runs from -13.2 to +13.2 m in steps of
            // 2.4, the zoo from -10 to +10 m in steps of 2.5 with species 0 to 8.
            const float x = n == "herd" ? hx + ((float)i - 5.5f) * 2.4f : hx + (float)(i - 4) * 2.5f;
            Animal* a = animal_spawn(n == "herd" ? 0 : i, x, hz - 15.0f, 0);
            if (!a) continue;
            a->state = 0;
            // Besides keeping the animals quiet, this value is how dev_scenario_switch recognises
            // them when it clears an earlier row.
            a->calm = 999.0f;
            a->yaw = n == "herd" ? 3.14159265f / 2.0f : 0.0f;
            if (n == "herd") {
                a->variant = i;
                // The variant is changed after the spawn, so the tint has to be worked out again
                // for it, one colour channel at a time.
                for (int c = 0; c < 3; ++c) a->actor->tint[c] = species_tint(0) * species_variant_factor(i, c);
            }
            actor_place(a->actor, a->x, a->y, a->z, a->yaw);
        }
        hiker_place(hx, hz, 0.0f);
        // Hosting on any port, for a guest's view of the herd.
        if (sw_set("R3D_PARTY_HOST")) party_host(0, 4);
        return 1;
    }
    if (n == "stalk") {
        enter_play();
        const int alert = sw_int_or("R3D_ALERT", 72);
        if (Animal* a = deer_in_front(22.0f)) {
            a->alert = (float)alert;
            // An alertness of 61 or more goes with state 13, less with state 12. The default of 72
            // therefore gives 13.
            a->state = alert >= 61 ? 13 : 12;
            a->calm = 9999.0f;
        }
        // The wind box is up at once with that alertness on its bar.
        hud_wind.alert = (float)alert;
        hud_wind.alpha = 0.92f;
        return 1;
    }
    if (n == "photo") {
        enter_play();
        if (Animal* a = deer_in_front(14.0f)) {
            a->state = 0;
            a->calm = 9999.0f;
            // A quarter turn from the hiker's view shows the deer from the side. deer_in_front
            // placed the actor with the old yaw, so it has to be placed once more.
            a->yaw = hiker_state.yaw + PI / 2.0f;
            if (a->actor) actor_place(a->actor, a->x, a->y, a->z, a->yaw);
        }
        hold_item(18);
        viewfinder_state.yaw = hiker_state.yaw;
        viewfinder_state.pitch = -3.0f * PI / 180.0f;
        return 1;
    }
    if (n == "fish") {
        enter_play();
        pack_counts[11] = 1;
        hold_item(11);
        if (Thing* sign = thing_first(6, 0)) {
            hiker_place(sign->x, sign->z, camp_ring.yaw);
            // Walk to the water's edge, cast, let a fish bite and strike.
            for (int i = 0; i < 400 && !fishing_water_ahead() && !hiker_state.swimming; ++i)
                hiker_move(0.0f, 0.4f, 0, 0, 0.0f, 0.0f, 0.05f);
            fishing_use();
            // Sets the bite by hand instead of waiting for a fish, so the next use call is the
            // strike.
            fishing_state.state = 2;
            fishing_use();
            fishing_state.reels = 1;
            fishing_state.marker = 24904.0f / 65536.0f;
        }
        camera_orbit_update(1.0f);
        return 1;
    }
    if (n == "hold" || n == "aimprobe") {
        enter_play();
        tree_grid_build();
        if (n == "hold") {
            float x, z;
            camp_ring_point(&x, &z);
            // The search starts at the ring and ends at 400 m; a negative result means no tree,
            // and the scene then stays an ordinary view.
            const int t = tree_nearest(x, z, 400.0f);
            if (t >= 0) {
                hiker_place(tree_table.x[t] + 6.0f, tree_table.z[t] + 6.0f, hiker_state.yaw);
                aim_find_view(tree_table.x[t], tree_table.z[t], 2.0f, 29);
                Thing* work = nullptr;
                // A thing under the aim is worked on when it is in reach. From 10 m away, or with
                // nothing aimed at, the usable thing nearby takes its place; something aimed at
                // closer than 10 m but out of reach starts no work.
                if (aim_target.kind == 1 && aim_target.thing) {
                    if (aim_target.in_reach) work = aim_target.thing;
                    else if (aim_target.distance >= 10.0f) work = usable_thing();
                } else {
                    work = usable_thing();
                }
                if (work) {
                    // The work is started and moved on by 1.5 at once, so the picture shows it
                    // partly done.
                    hold_use_start(work);
                    hold_use_progress(1.5f);
                }
            }
        } else {
            printf(aim_probe() ? "aimprobe: OK\n" : "aimprobe: FAILED\n");
        }
        return 1;
    }
    if (n == "custom") {
        trip_restart();
        if (sw_set("R3D_TENT")) {
            const int t = sw_int("R3D_TENT");
            current_look.tent = t >= 0 && t < 8 ? t : 0;
        }
        look_apply();
        return 1;
    }
    return 0;
}

static void camera_turn_to(float tx, float ty, float tz);

// The hiker stands d metres from (tx, tz) on the side of (ax, az) and the camera looks at height h there.
static void dev_look_at(float tx, float tz, float ax, float az, float d, float h) {
    // Only the direction towards (ax, az) matters, since its length is divided out; the floor
    // keeps two equal points from dividing by zero.
    const float dx = ax - tx, dz = az - tz, l = fmaxf(sqrtf(dx * dx + dz * dz), 0.01f);
    const float sx = tx + dx / l * d, sz = tz + dz / l * d;
    hiker_place(sx, sz, yaw_toward(sx, sz, tx, tz));
    // camera_turn_to measures its angles from the camera target, so the update and the turn
    // alternate a few times until position and angles agree. The last update below applies the
    // final angles.
    for (int i = 0; i < 4; ++i) {
        camera_orbit_update(1.0f);
        camera_turn_to(tx, terrain_height(tx, tz) + h, tz);
    }
    camera_orbit_update(1.0f);
}

// The scenarios that come after the look overrides.
static int dev_scenario_run_late(const std::string& n) {
    if (n == "lost_hiker") {
        // Lost on the ridge taken: the hiker meets the lost hiker in the forest, face to face.
        enter_play();
        side_job_take(4);
        // The point one metre towards -z gives just a direction: the hiker stands 4.5 m away on
        // that side, looking at a height of 1 m.
        dev_look_at(side_hiker.x, side_hiker.z, side_hiker.x, side_hiker.z - 1.0f, 4.5f, 1.0f);
        printf("sidejob: lost hiker at %.1f %.1f, %.0f m from camp\n", side_hiker.x, side_hiker.z,
               hypotf(side_hiker.x - camp_spawn.x, side_hiker.z - camp_spawn.z));
        return 1;
    }
    if (n == "cache") {
        // The old caches taken: a crate in front, the trail sign it was measured from beyond it.
        enter_play();
        side_job_take(2);
        // The crate that lies nearest its sign.
        const Thing* c = nullptr;
        float sx = camp_spawn.x, sz = camp_spawn.z, best = 1e30f;
        for (size_t j = 0; j < side_crates.size() && j < 3; ++j) {
            // A crate whose sign is not on the map is measured from the camp spawn instead.
            const Thing* sign = thing_first(6, side_cache_signs[j]);
            const float bx = sign ? sign->x : camp_spawn.x, bz = sign ? sign->z : camp_spawn.z;
            const float d = hypotf(side_crates[j]->x - bx, side_crates[j]->z - bz);
            if (d < best) best = d, c = side_crates[j], sx = bx, sz = bz;
        }
        if (c) {
            // Twice the crate minus the sign is the sign mirrored through the crate. With the sign
            // at 0 and the crate at 10 that is 20, so the hiker stands at 13.5 and sees the crate
            // with the sign behind it.
            dev_look_at(c->x, c->z, 2.0f * c->x - sx, 2.0f * c->z - sz, 3.5f, 0.8f);
            printf("sidejob: crate at %.1f %.1f, %.0f m from its sign\n", c->x, c->z, hypotf(c->x - sx, c->z - sz));
        }
        return 1;
    }
    if (n == "mapzoom" || n == "map") {
        if (n == "mapzoom") enter_play();
        // Uncovers part of the map first, so the screen has something to show.
        look_walk_and_return();
        if (n == "mapzoom") {
            map_view.cx = camp_ring.x;
            map_view.cz = camp_ring.z;
            map_view.centre_set = true;
            map_view.zoom = 4.0f;
        }
        screen_to(9, true);
        if (n == "map") map_dev_switches();
        return 1;
    }
    if (n == "journal") {
        enter_play();
        story_state.ch_done = 3;
        if (quest_table) {
            quest_table[0].state = 1;
            quest_table[1].state = 1;
            quest_table[1].progress = 2;
        }
        wildlife_masks.seen = 63;
        if (sw_set("R3D_TAB")) journal_tab = sw_int("R3D_TAB");
        // Tabs below 3 do not need the longer trip. Without the switch the tab keeps its earlier
        // value, and that value decides here.
        if (journal_tab >= 3) journal_trip_under_way();
        screen_to(10, false);
        return 1;
    }
    if (n == "camera") {
        enter_play();
        hold_item(18);
        camera_raise();
        if (sw_set("R3D_APERTURE")) aperture = sw_int("R3D_APERTURE");
        // One long tick lets the focus settle on the view before the first picture.
        viewfinder_focus_tick(1.0f);
        return 1;
    }
    if (n == "gear" || n == "talk" || n == "offer") {
        enter_play();
        if (n == "gear") {
            money = 400;
            rep = 40;
            vendor_open(1);
            vendor_page = 2;
        } else if (n == "talk") {
            // Ada's Talk page: one quest to hand in, one under way, the rest on offer, and the
            // standing work with one contract ready.
            rep = 12;
            party_rep = 10;
            story_state.chapter = 2;
            if (quest_table) {
                quest_table[0].state = 1;
                quest_table[0].progress = 1;
                quest_table[1].state = 1;
                quest_table[1].progress = 2;
            }
            for (int s = 0; s < CONTRACT_SLOTS; ++s) contract_generate(s);
            if (contract_slots) {
                // Done after the loop above, because generating the contract afterwards would
                // replace the finished one. Progress equal to the count makes it ready to hand in.
                contract_slots[0].progress = contract_slots[0].count;
                contract_slots[0].state = 1;
            }
            ct_total = 4;
            story_state.chapter = 2;
            vendor_open(0);
            vendor_page = 3;
            // Scrolled down to the standing work; the list holds the offset to what fits.
            ui_scroll_table_make();
            ui_scroll_set(7, 100000);
        } else {
            if (!home_state.ledger_signed) home_ledger_sign();
            // A chapter equal to the count means that the main arc is finished, which together
            // with the signed ledger sets the stage for the offers.
            story_state.chapter = story_state.chapter_count;
            vendor_open(0);
            vendor_page = 3;
        }
        return 1;
    }
    if (n == "yard") {
        enter_play();
        home_state.ledger_signed = 1;
        home_state.purse = 350;
        for (int item : {0, 3}) {
            yard_items_init();
            // Buys like a real purchase: nothing is taken when the home is read-only or the purse
            // is too small, and each purchase is written to the home file.
            if (home_state.read_only || home_state.purse < yard_items.price[item]) continue;
            home_state.purse -= yard_items.price[item];
            home_state.owned[item] += 1;
            home_save();
        }
        yard_place(0, 0);
        yard_place(2, 3);
        house_tab = 1;
        yard_selected = 1;
        screen_to(13, false);
        return 1;
    }
    if (n == "summary" || n == "survey") {
        home_state.ledger_signed = 1;
        if (n == "summary") {
            // Survey 4 finished with two of its optional chapters done.
            run_set(1, 4);
            clock_day = 14;
            trip_nights = 12;
            wildlife_masks.shot = 127;
            trip_fish_n = 17;
            trip_qdone = 5;
            enter_play();
            story_state.chapter = story_state.chapter_count;
            // A value of 3 sets bits 0 and 1, the first two chapters. A survey with fewer than two
            // gets bit 0 alone, so no bit refers to a chapter that is not there.
            survey_optional.sv_opt = survey_optional.optional_count > 1 ? 3 : 1;
            survey_complete();
        } else {
            enter_play();
            screen_to(10, true);
        }
        return 1;
    }
    if (n == "home") {
        enter_play();
        home_state.ledger_signed = 1;
        home_state.ledger_day = 38;
        // The last argument is the grade, so the three trophies show bronze, silver and gold side
        // by side.
        home_trophy_add("survey:1", "The Raided Camp", 0);
        home_trophy_add("survey:2", "The Long Winter", 1);
        home_trophy_add("survey:3", "Smoke on the Ridge", 2);
        wall_photo_store(0, 82, "assets/app/backdrop.png");
        wall_photo_store(2, 64, "assets/app/icon.png");
        screen_to(13, false);
        return 1;
    }
    if (n == "hud") {
        enter_play();
        gear_tiers[0] = 3;
        pack_counts[11] = pack_counts[13] = pack_counts[15] = pack_counts[17] = 1;
        hold_item(18);
        // The HUD with the camera in hand: taking it raised the viewfinder, so lower it again.
        camera_lower();
        // The held camera's figure is shown again, so that the item appears in the hand.
        if (held_item_actor) held_item_actor->visible = 1;
        money = 128;
        rep = 22;
        return 1;
    }
    return 0;
}

// Each set switch goes into the current look unchecked; showing it falls back for a piece out of range.
static void dev_look_overrides() {
    Look& l = current_look.look;
    // Ties each switch to the field it writes. A further look switch needs just a row here, and
    // the fields are shown together by the one look_apply at the end.
    struct Entry {
        const char* sw;
        int* field;
    } entries[] = {{"R3D_SKIN", &l.skin},     {"R3D_HAIR", &l.hairc},   {"R3D_JACKET", &l.topc},
                   {"R3D_PANTS", &l.pantsc},  {"R3D_CAP", &current_look.cap}, {"R3D_BODY", &l.body},
                   {"R3D_HAIRSTYLE", &l.hair}, {"R3D_TOP", &l.top},      {"R3D_BOTTOM", &l.bottom},
                   {"R3D_SUIT", &l.suit},     {"R3D_SHOES", &l.shoes}};
    for (const Entry& e : entries)
        if (sw_set(e.sw)) *e.field = sw_int(e.sw);
    look_apply();
}

static void dev_game_overrides() {
    // The wetness switch is a percentage: 40 sets 0.4.
    if (sw_set("R3D_WETNESS")) weather_state.wetness = (float)sw_int("R3D_WETNESS") / 100.0f;
    if (sw_set("R3D_WX")) {
        const char* w = dev_switch_value("R3D_WX");
        int s = weather_state.state;
        if (!strcmp(w, "rain")) s = 2;
        else if (!strcmp(w, "storm")) s = 3;
        else if (!strcmp(w, "snow")) s = 4;
        else if (!strcmp(w, "cloud")) s = 1;
        // A word that matches none of the four keeps the current state, but that state is still
        // forced for 5 hours at full intensity.
        weather_force(s, 5.0f);
    }
    if (sw_set("R3D_COMPASS")) gear_tiers[0] = sw_int("R3D_COMPASS");
    if (sw_set("R3D_TORCH")) {
        // Gives a torch when the pack has none and leaves a larger count alone.
        pack_counts[14] = pack_counts[14] > 0 ? pack_counts[14] : 1;
        hold_item(14);
        held_item.light_on = 1;
    }
    if (sw_set("R3D_FPS")) {
        hiker_state.first_person = 1;
        settings_first_person = 1;
    }
    if (sw_set("R3D_FLASH")) {
        pack_counts[15] = 1;
        hold_item(15);
        held_item.light_on = 1;
    }
    if (sw_set("R3D_HOUR")) {
        // This switch takes a decimal, so 7.5 means 07:30. The sky does not read the clock by
        // itself here and has to be told as well.
        clock_hour = decimal_text_value(dev_switch_value("R3D_HOUR"));
        sky_set_hour(clock_hour);
    }
    if (sw_set("R3D_DAY")) {
        clock_day = sw_int("R3D_DAY");
        foliage_season_tint();
    }
    if (sw_set("R3D_MOON")) {
        moon_phase = (float)sw_int("R3D_MOON") / 100.0f;
        sky_set_moon_phase(moon_phase);
        // The sky is set for the same hour again, so that the new moon phase takes effect.
        sky_set_hour(clock_hour);
    }
    if (sw_set("R3D_FIRE")) {
        trip_wood = 6;
        pack_counts[0] = 6;
        float x, z;
        camp_ring_point(&x, &z);
        hiker_place(x, z, hiker_state.yaw);
        hiker_place(x + 3.0f, z + 3.0f, hiker_state.yaw);
        // 240 steps of about 0.033 s let the fire burn for nearly 8 s, so flames and smoke have
        // built up by the first picture.
        for (int i = 0; i < 240; ++i) {
            particles_fire_emit(2163.0f / 65536.0f);
            particles_update(2163.0f / 65536.0f);
        }
    }
    if (sw_set("R3D_STORM")) {
        weather_state.flash = 1.0f;
        weather_force(3, 4.0f);
        // Set a second time because weather_force runs a weather update in between, which may
        // already have begun to fade the flash.
        weather_state.flash = 1.0f;
    }
}

static void camera_turn_to(float tx, float ty, float tz) {
    // Measures from the camera target when there is one, else from eye height, 1.6 m over the
    // feet. A point 10 m away and 10 m higher gives a pitch of 45 degrees.
    const Vec3 c = hiker_state.cam_target ? *hiker_state.cam_target : Vec3{hiker_state.x, hiker_state.y + 1.6f, hiker_state.z};
    const float dx = tx - c.x, dz = tz - c.z;
    hiker_state.cam_yaw = atan2f(-dx, -dz);
    // The tiny floor keeps the distance above zero when the target is straight overhead or
    // underfoot.
    hiker_state.cam_pitch = atan2f(ty - c.y, fmaxf(sqrtf(dx * dx + dz * dz), 7.0f / 65536.0f));
}

int teleport_named(const char* name) {
    const std::string n = name ? name : "";
    // f is how far from the target the hiker stands and g how high over the ground there the
    // camera looks. The values here serve the town; the other targets set f, and the Things g as
    // well.
    float tx = 0, tz = 0, f = 22.0f, g = 1.0f;
    bool found = false;
    if (n == "town") {
        tx = town_pos.x;
        tz = town_pos.z;
        found = true;
    }
    static const char* const thing_names[] = {"branch", "bush", "tent", "fire", "log", "sign"};
    static const int thing_kinds[] = {4, 5, 1, 2, 3, 6};
    for (int i = 0; i < 6 && !found; ++i) {
        if (n != thing_names[i]) continue;
        if (Thing* t = thing_first(thing_kinds[i], -1)) {
            tx = t->x;
            tz = t->z;
            // Three quarters of the reach leaves the thing usable from where the hiker stands. The
            // camera looks at half the model's height, at least 0.15 m, or at 0.35 m without a
            // model.
            f = t->reach * 0.75f;
            g = t->actor && t->actor->model ? fmaxf(0.5f * t->actor->model->height, 0.15f) : 0.35f;
            found = true;
        }
    }
    if (!found && (n == "boat" || n == "horse")) {
        // Just the vehicles of owner 0 count, so one brought in for a party member is not picked.
        for (Vehicle* v : vehicle_list)
            if (v && v->owner == 0 && v->kind == (n == "boat" ? 3 : 1)) {
                tx = v->x;
                tz = v->z;
                f = n == "boat" ? 8.0f : 6.0f;
                found = true;
                break;
            }
    }
    if (!found) return 0;
    const float h = tx - camp_ring.x, l = tz - camp_ring.z;
    const float L = fmaxf(sqrtf(h * h + l * l), 1.0f);
    // The hiker stops on the camp's side of the target: for a target 100 m east of the ring and f
    // = 22 he stands 78 m east, looking on towards it.
    const float sx = tx - h / L * f, sz = tz - l / L * f;
    hiker_place(sx, sz, yaw_toward(sx, sz, tx, tz));
    const float ty = terrain_height(tx, tz) + g;
    // The same alternation as in dev_look_at, for the same reason: the angles depend on a camera
    // target that the update may move.
    for (int i = 0; i < 4; ++i) {
        camera_orbit_update(1.0f);
        camera_turn_to(tx, ty, tz);
    }
    camera_orbit_update(1.0f);
    return 1;
}

int dev_place_at(const char* place) {
    const std::string p = place ? place : "";
    if (p == "town") {
        const float fx = -sinf(town_pos.yaw), fz = -cosf(town_pos.yaw);
        // 16 m out on the side the town faces; the half turn makes the hiker look back at it.
        hiker_place(town_pos.x + fx * 16.0f, town_pos.z + fz * 16.0f, town_pos.yaw + PI);
        return 1;
    }
    if (p == "ada") {
        // Thing kind 11 with id 0 is the first vendor. The place counts as known even when she is
        // not on the map, and the hiker then stays put.
        if (Thing* t = thing_first(11, 0)) {
            const float fx = -sinf(t->yaw), fz = -cosf(t->yaw);
            hiker_place(t->x + fx * 6.0f, t->z + fz * 6.0f, t->yaw + PI);
        }
        return 1;
    }
    if (p == "tree" || p == "aspen") {
        tree_grid_build();
        float cx = camp_ring.x, cz = camp_ring.z;
        if (p == "tree") {
            // A negative switch value takes any trail sign. When the sign is not found, the search
            // for a tree starts at the camp ring.
            const int k = sw_int_or("R3D_TREE_SIGN", 3);
            if (Thing* sign = thing_first(6, k < 0 ? -1 : k)) {
                cx = sign->x;
                cz = sign->z;
            }
            const int t = tree_nearest(cx, cz, 400.0f);
            if (t >= 0) {
                hiker_place(tree_table.x[t] + 6.0f, tree_table.z[t] + 6.0f, hiker_state.yaw);
                aim_find_view(tree_table.x[t], tree_table.z[t], 2.0f, 29);
            }
        } else {
            int best = -1;
            float bd = 1e30f;
            for (int i = 0; i < tree_table.count; ++i) {
                const int layer = tree_table.layer[i];
                if (layer < 0 || layer >= (int)tree_table.layers.size() || !tree_table.layers[layer] ||
                    tree_table.layers[layer]->flutter == 0.0f)
                    continue;
                // The sum of both offsets serves as distance, which is cheap but not the straight
                // line: a tree 30 and 40 m off counts as 70 and loses to one 60 m off along one
                // axis.
                const float d = fabsf(tree_table.x[i] - cx) + fabsf(tree_table.z[i] - cz);
                if (d < bd) {
                    bd = d;
                    best = i;
                }
            }
            if (best >= 0) {
                hiker_place(tree_table.x[best] + 20.0f, tree_table.z[best] + 20.0f, hiker_state.yaw);
                aim_find_view(tree_table.x[best], tree_table.z[best], 16.0f, 29);
            }
            // Set after aim_find_view, so the upward look of 20 degrees replaces the pitch found
            // there.
            hiker_state.cam_pitch = 20.0f * PI / 180.0f;
        }
        return 1;
    }
    if (p == "dock" || p == "zoza" || p == "boat") {
        if (!town_dock.present) return 1;
        const float h = town_dock.heading, fx = -sinf(h), fz = -cosf(h);
        float x = town_dock.x, z = town_dock.z;
        if (p == "boat") {
            x += fx * 3.5f;
            z += fz * 3.5f;
        } else if (p == "zoza") {
            // The last point along the dock's line with wading water, 0.9 to 1.5 m deep.
            for (int d = 5; d <= 115; d += 5) {
                const float px = town_dock.x + fx * (float)d, pz = town_dock.z + fz * (float)d;
                // Depth is measured over the higher of ground and deck, so a point on the dock
                // itself does not pass as water to wade in.
                const float depth = water_level_at(px, pz) - std::max(terrain_height(px, pz), dock_deck_height(px, pz));
                if (depth > 0.9f && depth < 1.5f) {
                    x = px;
                    z = pz;
                }
            }
        }
        // Without a point of the right depth, x and z still hold the dock's own position.
        hiker_place(x, z, h);
        return 1;
    }
    static const char* const signs[] = {"overlook", "farshore", "summit"};
    for (int id = 1; id <= 3; ++id)
        if (p == signs[id - 1]) {
            if (Thing* s = thing_first(6, id))
                hiker_place(s->x + 3.0f, s->z + 3.0f, yaw_toward(s->x + 3.0f, s->z + 3.0f, camp_ring.x, camp_ring.z));
            return 1;
        }
    return 0;
}

void dev_party_campers(int n) {
    // n includes the hiker, so 4 adds three campers, with ids 501 to 503. Each brings a vehicle of
    // kind 3 and one of kind 1, the boat and the horse.
    for (int i = 1; i < n; ++i) {
        const int slot = ply_add(500 + i);
        if (slot < 0) continue;
        ply_set_name(slot, ("Camper " + std::to_string(i)).c_str(), i % 8);
        vehicle_bring(500 + i, 3, i);
        vehicle_bring(500 + i, 1, i);
    }
}

int dev_isle_survey() {
    const MapDef* m = map_current;
    if (!m) return 0;
    printf("isle: land is %d%% of the surveyed square\n", (int)(shore_land_share() * 100.0f));
    const float cx = m->isle_cx, cz = m->isle_cz, sea = m->sea;
    int found = 0, sum = 0, beach = 0, cliff = 0;
    for (int b = 0; b < 32; ++b) {
        const float a = (float)b * 2.0f * PI / 32.0f, ca = cosf(a), sa = sinf(a);
        float prev = 0.0f;
        bool have_prev = false;
        // Looks for the coast between 3000 and 4090 m from the middle, so an island of another
        // size needs other limits.
        for (float r = 3000.0f; r < 4090.0f; r += 10.0f) {
            const float s = terrain_height(cx + ca * r, cz + sa * r) - sea;
            // The coast is the first change from above the sea to below it going outwards. The
            // first sample has nothing to compare with, hence have_prev.
            if (have_prev && s < 0.0f && prev > 0.0f) {
                const float h0 = terrain_height(cx + ca * (r - 40.0f), cz + sa * (r - 40.0f));
                const float h1 = terrain_height(cx + ca * (r + 40.0f), cz + sa * (r + 40.0f));
                // The slope is the fall over the 80 m around the crossing: 20 m gives 14 degrees,
                // which counts as cliff. The cast drops the fraction, so 11.9 still counts as
                // beach.
                const int slope = (int)(atan2f(h0 - h1, 80.0f) * 180.0f / PI);
                printf("isle bearing %d: the coast is %d m out, %d degrees at the water\n", b * 360 / 32, (int)r, slope);
                ++found;
                sum += slope;
                if (slope < 12) ++beach;
                else ++cliff;
                break;
            }
            prev = s;
            have_prev = true;
        }
    }
    // Without a single coast the mean would divide by zero.
    if (found > 0)
        printf("isle: %d bearings reach the sea - mean %d degrees at the water line, %d of them beach (under 12), %d "
               "cliff\n",
               found, sum / found, beach, cliff);
    return found;
}

static void dev_look_moon() {
    enter_play();
    const Vec3 m = moon_dir;
    // Uses the moon's direction directly, since it has no position to measure from; the angles
    // follow the same rule as in camera_turn_to.
    hiker_state.cam_yaw = atan2f(-m.x, -m.z);
    hiker_state.cam_pitch = atan2f(m.y, fmaxf(sqrtf(m.x * m.x + m.z * m.z), 7.0f / 65536.0f));
    if (!camera_is_up()) hold_item(18);
}

static void dev_swim(int n) {
    enter_play();
    Thing* sign = thing_first(6, 0);
    if (!sign) return;
    hiker_place(sign->x, sign->z, camp_ring.yaw);
    // Walks until the hiker swims, for at most 20 s; the next loop then goes on for another 6 s to
    // get away from the shore. A value of 2 or more changes the way of swimming in that second
    // part.
    for (int i = 0; i < 400 && !hiker_state.swimming; ++i) hiker_move(0.0f, 1.0f, 0, 0, 0.0f, 0.0f, 0.05f);
    for (int i = 0; i < 120; ++i) hiker_move(0.0f, 1.0f, 0, n >= 2 ? 1 : 0, 0.0f, 0.0f, 0.05f);
    camera_orbit_update(1.0f);
}

// The trail scene: the first living mule deer held 17 m ahead of the hiker, and a line of deer tracks
// leading to it.
static void dev_trail() {
    gear_tiers[0] = 3;
    const HikerState& h = hiker_state;
    const float fx = -std::sin(h.yaw), fz = -std::cos(h.yaw), rx = std::cos(h.yaw), rz = -std::sin(h.yaw);
    for (size_t i = 0; i < animal_list.size(); ++i) {
        Animal* a = animal_list[i];
        if (!a->alive || a->sp != 0) continue;
        // Stores the deer's place in animal_list, so the index is right only while the list keeps
        // its order.
        behaviour_state.trail_pin = (int)i;
        a->x = h.x + fx * 17.0f;
        a->z = h.z + fz * 17.0f;
        a->y = terrain_height(a->x, a->z);
        a->state = 0;
        a->calm = 9999.0f;
        a->yaw = h.yaw + 1.2f;
        a->speed = 0.0f;
        if (a->actor) {
            a->actor->visible = 1;
            actor_place(a->actor, a->x, a->y, a->z, a->yaw);
        }
        for (int k = 0; k < 12; ++k) {
            // The prints run from 2 m to 15.2 m ahead, ending just short of the deer at 17 m. The
            // sine makes the line sway by up to 1.6 m to either side.
            const float t = 2.0f + 1.2f * (float)k, side = 1.6f * std::sin(0.45f * (float)k);
            track_lay(species_table.track_kind[0], h.x + fx * t + rx * side, h.z + fz * t + rz * side, h.yaw, 0, 0);
        }
        return;
    }
}

void dev_scenarios_run() {
    // Without developer mode, or in a party, the camera setting is taken over and no switch has
    // any effect.
    if (!dev_mode_active() || party_active()) {
        hiker_state.first_person = settings_first_person;
        return;
    }
    bool playtest = false;
    // A self-test run (its test root is set) stays on the title menu, where the suite starts.
    if (test_root.empty() && sw_set("R3D_PLAYTEST") && sw_int("R3D_PLAYTEST") > 0 && !sw_set("R3D_GAME")) {
        playtest = true;
        playtest_start(sw_int("R3D_PLAYTEST"));
        cursor_mode_refresh();
    }
    // A playtest and a named scene exclude each other, since both would set up the trip.
    if (!playtest && sw_set("R3D_GAME")) {
        const std::string g = dev_switch_value("R3D_GAME");
        dev_scenario_run(g.c_str());
        dev_look_overrides();
        dev_scenario_run_late(g);
        dev_game_overrides();
    }
    if (sw_set("R3D_LANG_TOUR")) lang_tour_start(dev_switch_value("R3D_LANG_TOUR"));
    if (sw_set("R3D_LOOK")) {
        enter_play();
        teleport_named(dev_switch_value("R3D_LOOK"));
    }
    if (sw_set("R3D_SIT")) {
        enter_play();
        hiker_sit();
    }
    if (sw_set("R3D_PARTY")) dev_party_campers(sw_int("R3D_PARTY"));
    // Placed after the R3D_LOOK jump, so R3D_AT decides where the hiker stands when both are set.
    // The trail and track scenes come later because they build around that place.
    if (sw_set("R3D_AT")) dev_place_at(dev_switch_value("R3D_AT"));
    // The setting is applied afresh after the scenes, and the switch then overrides it for this
    // run.
    hiker_state.first_person = settings_first_person;
    if (sw_set("R3D_FPS")) hiker_state.first_person = 1;
    if (sw_set("R3D_TRAIL")) dev_trail();
    if (sw_set("R3D_PEOPLE")) {
        enter_play();
        people_scenario_row();
    }
    if (sw_set("R3D_ISLE")) dev_isle_survey();
    if (sw_set("R3D_LOOKMOON")) dev_look_moon();
    if (sw_set("R3D_TRACK")) {
        enter_play();
        gear_tiers[0] = 3;
        // Up to eight animals that leave tracks round the hiker, each with five prints and droppings.
        int handled = 0;
        for (Animal* a : animal_list) {
            if (handled >= 8) break;
            // Kind 0 marks a species without tracks. It is skipped before the counter rises, so it
            // does not use up one of the eight places.
            const int kind = species_table.track_kind[a->sp];
            if (kind == 0) continue;
            ++handled;
            // A random direction and a distance of 4 to 20 m keep the animals off the hiker's own
            // spot.
            const float t = 2.0f * 3.14159265f * rand_unit(), d = 4.0f + 16.0f * rand_unit();
            a->x = hiker_state.x + std::cos(t) * d;
            a->z = hiker_state.z + std::sin(t) * d;
            a->y = terrain_height(a->x, a->z);
            if (a->actor) actor_place(a->actor, a->x, a->y, a->z, a->yaw);
            for (int j = 0; j < 5; ++j)
                track_lay(kind, a->x + 0.9f * (float)j, a->z + 0.4f * (float)j, a->yaw, a->sp, a->legend);
            animal_drop_scat(a, a->sp);
        }
        senses_state.ground = 1;
        // Full strength at once, so the tracks do not have to fade in before they can be seen.
        senses_state.fade = 1.0f;
        sense_fade_tick(1.0f);
    }
    if (sw_set("R3D_SWIM")) dev_swim(sw_int("R3D_SWIM"));
}
