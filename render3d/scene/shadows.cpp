#include "render3d/scene/shadows.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/prof.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/scatter.h"
#include "render3d/models/skin.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/r3d.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"
#include "runtime/pack.h"

int shadow_map_size = 2048;
bool shadows_on = true;
int shadow_size_refused = 0;
int shadow_maps = 0;
int shadow_fbo = 0;
Mat4* cascade_vp = nullptr;
float* cascade_split = nullptr;
float* cascade_range = nullptr;
float* cascade_texel = nullptr;
int cascade_cur = 0;
int cascade_force = -1;
int64_t shadow_mem_limit = 0;
int shadow_cascades_kept = 0;
int shadow_cascades_drawn = 0;
std::vector<float> shadow_readback;

static const float kSplitStart[SHADOW_CASCADES] = {16.0f, 60.0f, 250.0f, 1100.0f, 6000.0f};

// The far cascades' maps kept from pass to pass: their texels are a third of a metre or more, so the
// sway of the casters in the wind is lost in them anyway. A map is drawn again when what it shows may
// have changed: the casters (layers, streams, actors that came, went or moved within its box), the sun
// (by a tenth of a degree) or the view (by more than its box has room for). Small changes, and the
// instances of the same layers and actors changing in number (a stream that filled), make a map due,
// and due maps take turns, one a pass, the longest waiting first, so the work spreads over frames (a
// stream filling redrew all three far maps in the same pass, and the title's flight every 46 frames
// had two frames of them); a change twice as large, or another set of layers, redraws it that pass. A
// map is refreshed after kFarKeptPasses passes all the same.
constexpr int kFarFirst = 2;
constexpr int kFarKeptPasses = 30;
// The two near maps are finer: one is kept for a single pass at most, while the view moves within
// its box's room and nothing in it moves, sways in the wind by more than half a texel meanwhile, or
// changes (the sun's held light, the actors to a texel, the set of casters). Each pass then draws one
// near map and keeps the other.
constexpr int kNearKeptPasses = 1;
// How far the near maps' casters are kept past what the view needs, in texels: the room for the view
// to move while a near map is kept.
constexpr float kNearReachTexels = 32.0f;
// cos 0.1 and 0.2 degrees: the sun's turn that makes a kept map due, and that redraws it.
constexpr float kSunDueCos = 0.9999985f, kSunForcedCos = 0.9999939f;
struct FarKept {
    int valid;
    int passes;  // passes since it was drawn
    int maps_gen;
    bool casters;  // shadows_on when it was drawn
    uint64_t cast_sig;   // the set of layers
    uint64_t count_sig;  // their instances and the actors, in counts
    uint64_t actor_sig;  // the actors in its box, to a texel
    Vec3 eye;            // the camera it was fitted to
    float rot[9];        // and that camera's view rotation
    float centre_dist;   // the distance from that eye to the centre of its slice
    float sun[3];
    float time;  // the scene time it was drawn at
    Mat4 vp;
    float range, texel;
};
static FarKept far_kept[SHADOW_CASCADES] = {};

// The set of caster layers: a change (a new map, a scene switched) redraws the kept maps.
static uint64_t casters_signature() {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(layer_list.size());
    for (const Layer* l : layer_list) mix((uint64_t)(uintptr_t)l);
    return h;
}

// The casters as far as they show in counts: the layers' instances and the actors. A change (a
// stream that filled, an actor that came or went) makes the kept far maps due and redraws the near.
static uint64_t caster_counts_signature() {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (const Layer* l : layer_list) {
        mix((uint64_t)l->count);
        mix((uint64_t)l->n_sh);
    }
    mix(actor_list ? actor_list->size() : 0);
    mix((uint64_t)actor_last_id);
    return h;
}

// The casting actors whose sphere meets a light box, each by its model matrix and its bones to a
// texel (t metres) at its extent: one that walks, turns or moves a limb a texel changes it.
static uint64_t actors_signature(const Mat4& vp, float t) {
    uint64_t h = 1469598103934665603ull;
    if (!actor_list || !(t > 0.0f)) return h;
    auto mix = [&h](int64_t v) { h = (h ^ (uint64_t)v) * 1099511628211ull; };
    auto grid = [t](float v) { return (int64_t)std::floor(v / t); };
    for (const Actor* a : *actor_list) {
        if (!actor_visible(a, 1)) continue;
        const float r = std::fmax(a->radius, a->model->height) * a->scale;
        if (a->radius != 0.0f && !sphere_in_light_frustum(vp.m, a->x, a->y, a->z, 1.5f * r + t)) continue;
        mix(a->id);
        mix(actor_drawn_prims(a));
        for (int k = 0; k < 12; k++) mix(grid(a->mat[k] * r));
        for (int k = 12; k < 15; k++) mix(grid(a->mat[k]));
        if (const Skin* sk = actor_skin(a))
            for (int j = 0; j < sk->n_joints && sk->bones; j++)
                for (int k = 12; k < 15; k++) mix(grid(sk->bones[j].m[k] * a->scale));
    }
    return h;
}
static int maps_gen = 0;
// The light direction the cascades are fitted to and drawn with: the sun's, held until the sun has
// turned 0.05 degrees from it (a shadow's tip 2 cm at 20 m), so that while it creeps on the maps'
// matrices, and the cuts made for them, hold from frame to frame.
static float held_sun[3] = {};
constexpr float kSunHoldCos = 0.99999962f;
// The distance from the eye to the centre of each cascade's slice at its last fit.
static float fit_centre_dist[SHADOW_CASCADES] = {};
// View depth of a world point for the camera of the last fit: dot(xyz, p) + w (zero before the first
// pass, which makes the lit programs search every cascade).
static float fit_depth_row[4] = {};

// 1x1 single-layer depth array at 1.0: what the lit programs sample while the maps are not live.
static int shadow_lit_tex = 0;
// -1 not read, else the switch.
static int dbg_shadow = -1, force_read = 0, cast_all = -1;
static bool once_cascades = false, once_locs = false, once_values = false;
// Caster test cache, refreshed when the scatter view generation moves.
static int caster_gen = -1;
static float caster_h = 0.0f, caster_corner = 0.0f;

static int dbg_on() {
    if (dbg_shadow < 0) dbg_shadow = r3d_dev_has("R3D_DBGSHADOW") ? 1 : 0;
    return dbg_shadow;
}

int64_t shadow_fx(float v) { return (int64_t)((double)v * 65536.0); }

// ---- Maps ----

static void array_params(int id) {
    gpu_bind_texture(2, (uint32_t)id);
    gpu_tex_param(2, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR);
    gpu_tex_param(2, (int)GL_TEXTURE_MAG_FILTER, (int)GL_LINEAR);
    gpu_tex_param(2, (int)GL_TEXTURE_WRAP_S, (int)GL_CLAMP_TO_BORDER);
    gpu_tex_param(2, (int)GL_TEXTURE_WRAP_T, (int)GL_CLAMP_TO_BORDER);
    gpu_tex_param(2, (int)GL_TEXTURE_COMPARE_MODE, (int)GL_COMPARE_REF_TO_TEXTURE);
    gpu_tex_param(2, (int)GL_TEXTURE_COMPARE_FUNC, (int)GL_LEQUAL);
    static const float white[4] = {1, 1, 1, 1};
    gpu_tex_border_color(2, white);
}

// Every layer cleared to depth 1.0 (fully lit) until the first pass draws it.
static void shadow_maps_clear() {
    if (!shadow_fbo || !shadow_maps_ok()) return;
    int prev = gpu_fb_cur;
    gpu_fb_bind(shadow_fbo);
    for (int i = 0; i < SHADOW_CASCADES; i++) {
        gpu_fb_attach_depth_layer(shadow_maps, i);
        gpu_depth_write(1);
        gpu_clear((int)GL_DEPTH_BUFFER_BIT);
    }
    gpu_fb_bind(prev);
}

void shadow_maps_create() {
    maps_gen += 1;
    shadow_maps = gpu_tex_new();
    gpu_bind_texture(2, (uint32_t)shadow_maps);
    // 16-bit depth: half the memory of 32-bit float, and finer than the bias.
    int64_t bytes = (int64_t)SHADOW_CASCADES * shadow_map_size * shadow_map_size * 2;
    if (shadow_mem_limit > 0 && bytes > shadow_mem_limit) {
        // The device has no room: no image, and an id that nothing may sample.
        gpu_bind_texture(2, 0);
        gpu_tex_free(shadow_maps);
        shadow_maps = 0;
        return;
    }
    gpu_tex_upload_array((int)GL_DEPTH_COMPONENT16, shadow_map_size, shadow_map_size, SHADOW_CASCADES,
                         (int)GL_DEPTH_COMPONENT, (int)GL_UNSIGNED_SHORT, nullptr);
    if (!gpu_tex_valid(shadow_maps)) {
        // Leave no dead texture bound.
        gpu_bind_texture(2, 0);
        return;
    }
    array_params(shadow_maps);
    shadow_maps_clear();
}

int shadow_maps_ok() { return shadow_maps > 0 && gpu_tex_valid(shadow_maps) ? 1 : 0; }

void shadow_tables_make() {
    if (cascade_vp) return;
    cascade_vp = new Mat4[SHADOW_CASCADES];
    cascade_split = new float[SHADOW_CASCADES];
    cascade_range = new float[SHADOW_CASCADES];
    cascade_texel = new float[SHADOW_CASCADES];
    for (int i = 0; i < SHADOW_CASCADES; i++) {
        mat4_identity(&cascade_vp[i]);
        cascade_split[i] = kSplitStart[i];
        cascade_range[i] = 0.0f;
        cascade_texel[i] = 0.0f;
    }
}

void shadow_init() {
    shadow_fbo = gpu_fb_new();
    gpu_fb_bind(shadow_fbo);
    gpu_fb_no_color();
    gpu_fb_bind(0);
    shadow_maps_create();
    shadow_tables_make();
}

static void maps_free() {
    if (shadow_maps > 0) gpu_tex_free(shadow_maps);
    shadow_maps = 0;
}

void shadow_map_size_set(int size) {
    if (size < 256 || size == shadow_map_size) return;
    int old = shadow_map_size;
    shadow_map_size = size;
    if (shadow_maps == 0 && !shadow_fbo) return;  // shadow_init makes them at this size
    maps_free();
    shadow_maps_create();
    if (shadow_maps_ok()) return;
    shadow_size_refused = size;
    printf("r3d: shadows: no memory for %d x %d cascades; keeping %d\n", size, size, old);
    shadow_map_size = old;
    for (;;) {
        maps_free();
        shadow_maps_create();
        if (shadow_maps_ok()) return;
        if (shadow_map_size <= 512) return;
        shadow_map_size /= 2;
    }
}

// ---- Fit ----

float cascade_slice_radius(float fov, float aspect, float near_z, float far_z, Vec3* centre_view) {
    Mat4 p, inv;
    mat4_perspective(&p, fov, aspect, near_z, far_z);
    mat4_inverse(&inv, &p);
    Vec3 corner[8];
    Vec3 c = {0, 0, 0};
    for (int k = 0; k < 8; k++) {
        float x = (k & 1) ? 1.0f : -1.0f, y = (k & 2) ? 1.0f : -1.0f, z = k < 4 ? -1.0f : 1.0f;
        Vec3 v;
        float w = mat4_transform_point(&v, &inv, x, y, z);
        vec3_scale(&corner[k], &v, 1.0f / w);
        vec3_add(&c, &c, &corner[k]);
    }
    vec3_scale(&c, &c, 1.0f / 8.0f);
    float r = 0.0f;
    for (int k = 0; k < 8; k++) {
        float d = vec3_dist(&c, &corner[k]);
        if (d > r) r = d;
    }
    if (centre_view) *centre_view = c;
    return r * (68813.0f / 65536.0f);
}

void cascade_fit(int i, float near_z, float far_z) {
    shadow_tables_make();
    const CameraState& cam = camera_state;
    Vec3 cv;
    float R = cascade_slice_radius(cam.fov, cam.aspect, near_z, far_z, &cv);
    Mat4 inv_view;
    mat4_inverse(&inv_view, &camera_matrices.view);
    Vec3 C;
    mat4_transform_point(&C, &inv_view, cv.x, cv.y, cv.z);
    const float* sun = shadow_light_dir();
    Vec3 L = {sun[0], sun[1], sun[2]};
    float t = 2.0f * R / (float)shadow_map_size;
    // Keep the texel grid fixed in the world: the centre moves across the light only in whole
    // texels, so a camera that walks does not make the shadow edges crawl.
    Vec3 f, s, u, up = {0, 1, 0};
    vec3_scale(&f, &L, -1.0f);
    vec3_cross(&s, &f, &up);
    vec3_normalize(&s, &s);
    vec3_cross(&u, &s, &f);
    float ps = vec3_dot(&s, &C), pu = vec3_dot(&u, &C);
    if (t > 0.0f) {
        vec3_madd(&C, &C, &s, std::floor(ps / t) * t - ps);
        vec3_madd(&C, &C, &u, std::floor(pu / t) * t - pu);
    }
    Vec3 E;
    vec3_madd(&E, &C, &L, R + 900.0f);
    Mat4 V, O;
    mat4_look_at(&V, &E, &C, &up);
    mat4_ortho(&O, -R, R, -R, R, 1.0f, 2.0f * R + 1000.0f);
    cascade_range[i] = 2.0f * R + 999.0f;
    cascade_texel[i] = t;
    fit_centre_dist[i] = std::sqrt(cv.x * cv.x + cv.y * cv.y + cv.z * cv.z);
    mat4_mul(&cascade_vp[i], &O, &V);
}

// What far map i's box holds beyond the slice's sphere (R less R / 1.05), less five texels for the
// lookups' margin from the edges: how far the slice may move before the map must be drawn again.
static float far_box_slack(int i) {
    const float t = cascade_texel[i], R = 0.5f * t * (float)shadow_map_size;
    return std::fmax(R * (1.0f - 65536.0f / 68813.0f) - 5.0f * t, 0.0f);
}

float shadow_keep_reach(int i) {
    if (i < 0 || i >= SHADOW_CASCADES || !cascade_texel || !cascade_split) return 0.0f;
    if (i < kFarFirst) return std::fmin(2.0f * far_box_slack(i), kNearReachTexels * cascade_texel[i]);
    // Twice the box's slack, and no more than the caster test's room at the slice's near edge (its
    // 15 % and the least of its margins, 8 m and 5 m of eye height).
    const float caster = (1.0f - 55706.0f / 65536.0f) * cascade_split[i - 1] + 13.0f;
    return std::fmin(2.0f * far_box_slack(i), caster);
}

// The camera's view rotation, row by row.
static void view_rotation(float* r) {
    const float* v = camera_matrices.view.m;
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++) r[row * 3 + col] = v[col * 4 + row];
}

// How far the view has moved since far map i was drawn, as a fraction of what the map allows (1 and
// beyond: draw it again): its slice against the box's slack, and the receivers that read the map
// against the room the caster tests left round the view. A point at distance D moves by the eye's
// move and D times the chord of the turn (2 sin(a / 2), from the trace of the rotation between the
// two views). The slice's centre lies at the distance it was fitted at; the receivers lie in the box
// and no deeper than the next slice.
static float far_view_move(int i, const FarKept& k) {
    const CameraState& cam = camera_state;
    float rot[9], tr = 0.0f;
    view_rotation(rot);
    for (int n = 0; n < 9; n++) tr += rot[n] * k.rot[n];
    const float chord = std::sqrt(std::fmax(3.0f - tr, 0.0f));
    const float ty = std::tan(cam.fov * 0.5f), tx = ty * cam.aspect;
    const float corner = std::sqrt(1.0f + tx * tx + ty * ty);
    const float R = 0.5f * k.texel * (float)shadow_map_size;
    const int next = i + 1 < SHADOW_CASCADES ? i + 1 : i;
    const float receivers = std::fmin(k.centre_dist + 1.5f * R, cascade_split[next] * corner);
    const float eye = vec3_dist(&cam.position, &k.eye);
    const float slack = far_box_slack(i), room = shadow_keep_reach(i);
    const float box = slack > 0.0f ? (eye + chord * k.centre_dist) / slack : 2.0f;
    const float cast = room > 0.0f ? (eye + chord * receivers) / room : 2.0f;
    return std::fmax(box, cast);
}

// How fast any caster's point may move in the wind, in metres a second: the sway of the instance
// programs (at most 0.6 + 0.25 x 2.7 times wind x 1.3 a second, along (0.3, 0.2)) and the flutter
// along the normal (0.02 x flutter, at 9 a second plus the sway's share of its phase).
static float caster_sway_speed() {
    float wind = 0.0f, flutter = 0.0f;
    for (const Layer* l : layer_list) {
        wind = std::fmax(wind, std::fabs(l->wind));
        flutter = std::fmax(flutter, std::fabs(l->flutter));
    }
    const float sway = wind * (0.6f + 0.25f * 2.7f) * 1.3f * std::sqrt(0.3f * 0.3f + 0.2f * 0.2f);
    return sway + 0.02f * flutter * (9.0f + 4.22f * sway);
}

// What cascade i, just fitted again, may do with the map it was drawn with: 0 draw it now, 1 keep it
// but draw it when its turn comes (due), 2 keep it (until its kFarKeptPasses are up). It may keep it
// while drawn into these maps, at the same size, with the same casters switch and the same set of
// caster layers, under a sun within 0.2 degrees of now's, for a view within its reach; new counts of
// instances or actors make a far map due. A near map is at most due, and only under the same held
// light, the same actors and counts and the wind's sway since it was drawn within half its texel.
static int far_keep(int i, uint64_t sig, uint64_t counts, uint64_t actors, float sway) {
    const FarKept& k = far_kept[i];
    if (!k.valid || k.maps_gen != maps_gen || k.casters != shadows_on || k.cast_sig != sig) return 0;
    const float t = cascade_texel[i];
    if (std::fabs(t - k.texel) > t * 1e-4f) return 0;
    const float* d = shadow_light_dir();
    const float dot = d[0] * k.sun[0] + d[1] * k.sun[1] + d[2] * k.sun[2];
    const float len = std::sqrt((d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) *
                                (k.sun[0] * k.sun[0] + k.sun[1] * k.sun[1] + k.sun[2] * k.sun[2]));
    if (!(len > 0.0f && dot >= len * kSunForcedCos)) return 0;
    const float moved = far_view_move(i, k);
    if (!(moved <= 1.0f)) return 0;
    if (i < kFarFirst) {
        const bool same_sun = d[0] == k.sun[0] && d[1] == k.sun[1] && d[2] == k.sun[2];
        const float swayed = sway * std::fabs(app_scene_time() - k.time);
        return same_sun && actors == k.actor_sig && counts == k.count_sig && swayed <= 0.5f * t ? 1 : 0;
    }
    const bool due = dot < len * kSunDueCos || moved > 0.5f || actors != k.actor_sig || counts != k.count_sig;
    return due ? 1 : 2;
}

const float* shadow_light_dir() {
    const float* d = sun_state.dir;
    const float dot = d[0] * held_sun[0] + d[1] * held_sun[1] + d[2] * held_sun[2];
    const float len = std::sqrt((d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) *
                                (held_sun[0] * held_sun[0] + held_sun[1] * held_sun[1] + held_sun[2] * held_sun[2]));
    if (!(len > 0.0f && dot >= len * kSunHoldCos))
        for (int n = 0; n < 3; n++) held_sun[n] = d[n];
    return held_sun;
}

const float* shadow_cascade_matrix(int i) { return cascade_vp ? cascade_vp[i].m : nullptr; }

// ---- Pass ----

static void cascade_lines() {
    const CameraState& cam = camera_state;
    float x = cam.position.x + cam.forward.x * 5.0f, z = cam.position.z + cam.forward.z * 5.0f;
    float y = height_field ? terrain_height_bilinear(x, z) : 0.0f;
    for (int i = 0; i < SHADOW_CASCADES; i++) {
        Vec3 p;
        float w = mat4_transform_point(&p, &cascade_vp[i], x, y, z);
        const float* m = cascade_vp[i].m;
        printf("cascade %d: ndc %lld %lld %lld w %lld  m0 %lld m5 %lld m14 %lld\n", i, (long long)shadow_fx(p.x),
               (long long)shadow_fx(p.y), (long long)shadow_fx(p.z), (long long)shadow_fx(w),
               (long long)shadow_fx(m[0]), (long long)shadow_fx(m[5]), (long long)shadow_fx(m[14]));
    }
}

void shadow_pass(bool keep) {
    if (!shadow_fbo) return;
    shadow_tables_make();
    bool live = shadow_maps_ok();
    gpu_fb_bind(shadow_fbo);
    gpu_viewport(0, 0, shadow_map_size, shadow_map_size);
    gpu_depth_test(1);
    gpu_depth_func((int)GL_LESS);
    gpu_polygon_offset(2 << 16, 4 << 16);
    gpu_cull(0);
    float near_z = camera_state.near_z;
    shadow_cascades_kept = 0;
    shadow_cascades_drawn = 0;
    const float* v = camera_matrices.view.m;
    fit_depth_row[0] = -v[2], fit_depth_row[1] = -v[6], fit_depth_row[2] = -v[10], fit_depth_row[3] = -v[14];
    // Fit every cascade first, then choose the maps to keep: every far one that must be redrawn is,
    // and when none must, the due one (or the one past its kept passes) that has waited longest, so
    // one far refresh at most runs a pass; of the near maps one at most is kept, for one pass.
    for (int i = 0; i < SHADOW_CASCADES; i++) {
        cascade_cur = i;
        cascade_fit(i, near_z, cascade_split[i]);
        prof_phase("shadow fit");
        near_z = cascade_split[i];
    }
    // Maps that could not be made at any size: the tables are fitted, nothing is drawn.
    bool draw[SHADOW_CASCADES];
    const uint64_t sig = live ? casters_signature() : 0, counts = live ? caster_counts_signature() : 0;
    int due = -1, near_kept = -1;
    bool far_drawn = false;
    const float sway = caster_sway_speed();
    for (int i = 0; i < SHADOW_CASCADES; i++) {
        const FarKept& k = far_kept[i];
        const int how = keep && live && k.valid ? far_keep(i, sig, counts, actors_signature(k.vp, k.texel), sway) : 0;
        draw[i] = how == 0;
        if (i < kFarFirst) {
            // The one that was drawn last pass (the outer one of two such) may be kept.
            if (!draw[i] && k.passes < kNearKeptPasses) near_kept = i;
            draw[i] = true;
            continue;
        }
        if (draw[i]) far_drawn = true;
        const bool waiting = how == 1 || (how == 2 && k.passes + 1 >= kFarKeptPasses);
        if (waiting && (due < 0 || k.passes > far_kept[due].passes)) due = i;
    }
    if (near_kept >= 0) draw[near_kept] = false;
    if (due >= 0 && !far_drawn) draw[due] = true;
    for (int i = 0; live && i < SHADOW_CASCADES; i++) {
        cascade_cur = i;
        FarKept& k = far_kept[i];
        if (!draw[i]) {
            // The lit programs read the map through the matrix it was drawn with.
            cascade_vp[i] = k.vp;
            cascade_range[i] = k.range;
            cascade_texel[i] = k.texel;
            k.passes += 1;
            shadow_cascades_kept += 1;
            continue;
        }
        shadow_cascades_drawn |= 1 << i;
        k = FarKept{1, 0, maps_gen, shadows_on, sig, counts, 0, camera_state.position, {}, fit_centre_dist[i], {}, app_scene_time(),
                    cascade_vp[i], cascade_range[i], cascade_texel[i]};
        view_rotation(k.rot);
        for (int n = 0; n < 3; n++) k.sun[n] = shadow_light_dir()[n];
        k.actor_sig = actors_signature(k.vp, k.texel);
        gpu_fb_attach_depth_layer(shadow_maps, i);
        if (i == 0 && r3d_debug) printf("shadow fbo status %d\n", gpu_fb_status());
        gpu_clear((int)GL_DEPTH_BUFFER_BIT);
        if (shadows_on) {
            scatter_shadow_draw(cascade_vp[i].m);
            actors_shadow_draw(cascade_vp[i].m);
        }
    }
    gpu_polygon_offset(0, 0);
    gpu_fb_bind(0);
    prof_shadow_maps(shadow_cascades_drawn);
    if (dbg_on() && live) {
        shadow_probe_debug();
        if (!once_cascades) {
            once_cascades = true;
            cascade_lines();
        }
    }
}

// ---- Uniforms ----

int uniform_array_location(uint32_t program, const char* name) {
    char buf[96];
    snprintf(buf, sizeof buf, "%s[0]", name);
    int loc = gpu_uniform_location(program, buf);
    return loc < 0 ? gpu_uniform_location(program, name) : loc;
}

static int lit_fallback() {
    if (shadow_lit_tex > 0 && gpu_tex_valid(shadow_lit_tex)) return shadow_lit_tex;
    shadow_lit_tex = gpu_tex_new();
    gpu_bind_texture(2, (uint32_t)shadow_lit_tex);
    float one = 1.0f;
    gpu_tex_upload_array((int)GL_DEPTH_COMPONENT32F, 1, 1, 1, (int)GL_DEPTH_COMPONENT, (int)GL_FLOAT, &one);
    if (!gpu_tex_valid(shadow_lit_tex)) {
        gpu_bind_texture(2, 0);
        shadow_lit_tex = 0;
        return 0;
    }
    array_params(shadow_lit_tex);
    return shadow_lit_tex;
}

void shadow_uniforms_apply(uint32_t program) {
    shadow_tables_make();
    int maps = shadow_maps_ok() ? shadow_maps : lit_fallback();
    gpu_tex_bind(program, "u_shadow", 15, 2, maps);
    uint32_t ts = terrain_shadow_tex;
    gpu_tex_bind(program, "u_tershadow", 6, 1, (int)(ts ? ts : terrain_height_tex));
    if (terrain_height_tex) terrain_height_uniforms_apply(program);
    gpu_uniform1f(gpu_uniform_location(program, "u_ts_on"), ts ? 1.0f : 0.0f);
    // Shadows thin out as the cloud cover thickens and are gone under rain and storm clouds.
    const float t = std::fmin(std::fmax((sky_haze - 0.3f) / 0.45f, 0.0f), 1.0f);
    gpu_uniform1f(gpu_uniform_location(program, "u_shadow_fade"), t * t * (3.0f - 2.0f * t));
    int loc_vp = gpu_uniform_location(program, "u_cascade_vp[0]");
    if (loc_vp < 0) loc_vp = gpu_uniform_location(program, "u_cascade_vp");
    bool dbg = dbg_on();
    if (dbg && !once_locs) {
        once_locs = true;
        printf("cascade vp loc %d/%d  split loc %d shadow loc %d\n", loc_vp,
               gpu_uniform_location(program, "u_cascade_vp"), gpu_uniform_location(program, "u_cascade_split"),
               gpu_uniform_location(program, "u_shadow"));
    }
    gpu_uniform_mat4v(loc_vp, SHADOW_CASCADES, cascade_vp[0].m);
    gpu_uniform1fv(uniform_array_location(program, "u_cascade_split"), SHADOW_CASCADES, cascade_split);
    if (dbg && !once_values) {
        once_values = true;
        printf("range %lld %lld %lld %lld texel*1000 %lld %lld %lld %lld locs %d %d\n",
               (long long)shadow_fx(cascade_range[0]), (long long)shadow_fx(cascade_range[1]),
               (long long)shadow_fx(cascade_range[2]), (long long)shadow_fx(cascade_range[3]),
               (long long)shadow_fx(cascade_texel[0] * 1000.0f), (long long)shadow_fx(cascade_texel[1] * 1000.0f),
               (long long)shadow_fx(cascade_texel[2] * 1000.0f), (long long)shadow_fx(cascade_texel[3] * 1000.0f),
               gpu_uniform_location(program, "u_cascade_range"), gpu_uniform_location(program, "u_cascade_texel"));
    }
    gpu_uniform1fv(uniform_array_location(program, "u_cascade_range"), SHADOW_CASCADES, cascade_range);
    if (!force_read) {
        force_read = 1;
        if (r3d_dev_has("R3D_FORCE")) cascade_force = decimal_int(r3d_dev_getenv("R3D_FORCE"));
    }
    gpu_uniform1i(gpu_uniform_location(program, "u_force_cascade"), cascade_force);
    gpu_uniform1fv(uniform_array_location(program, "u_cascade_texel"), SHADOW_CASCADES, cascade_texel);
    const float* d = fit_depth_row;
    gpu_uniform4f(gpu_uniform_location(program, "u_shadow_depth"), d[0], d[1], d[2], d[3]);
}

// ---- Caster test ----

bool shadow_caster_test(float inner, float outer, float height) {
    if (cast_all < 0) cast_all = r3d_dev_has("R3D_CAST_ALL") ? 1 : 0;
    if (cast_all || !cascade_split) return true;
    int gen = scatter_view_gen;
    if (gen != caster_gen) {
        caster_gen = gen;
        const CameraState& cam = camera_state;
        float ground = height_field ? terrain_height_bilinear(cam.position.x, cam.position.z) : 0.0f;
        caster_h = std::fabs(cam.position.y - ground) + 5.0f;
        float t = std::tan(cam.fov * 0.5f);
        caster_corner = std::sqrt(1.0f + t * t + (t * cam.aspect) * (t * cam.aspect)) * (72090.0f / 65536.0f);
    }
    int c = cascade_cur;
    if (c < 0) c = 0;
    if (c >= SHADOW_CASCADES) c = SHADOW_CASCADES - 1;
    float near_c = c == 0 ? camera_state.near_z : (55706.0f / 65536.0f) * cascade_split[c - 1];
    float far_c = cascade_split[c];
    float margin = std::fmax(std::fmin(6.0f * height, 40.0f), 8.0f);
    if (outer != 0.0f && outer + margin + caster_h < near_c) return false;
    return !(far_c * caster_corner < inner - margin);
}

// ---- Debug output ----

void shadow_depth_range(const float* layer, int size, float* min_out, float* max_out) {
    float mn = 1.0f, mx = 0.0f;
    const float cut = 65470.0f / 65536.0f;
    int64_t n = (int64_t)size * size;
    for (int64_t k = 0; k < n; k += 97) {
        float d = layer[k];
        if (!(d < cut)) continue;
        if (d < mn) mn = d;
        if (mx < d) mx = d;
    }
    *min_out = mn;
    *max_out = mx;
}

void shadow_layer_ppm(const float* layer, int size, float dmin, float dmax, std::vector<uint8_t>* out) {
    static const char header[] = "P6\n512 512\n255\n";
    out->assign(header, header + 15);
    out->resize(15 + 512 * 1536);
    uint8_t* px = out->data() + 15;
    int s = size / 512;
    float span = dmax - dmin;
    if (span < 7.0f / 65536.0f) span = 7.0f / 65536.0f;
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++) {
            float d = layer[(int64_t)s * ((int64_t)y * size + x)];
            float v = (d - dmin) / span;
            v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
            uint8_t g = (uint8_t)(int)(v * 255.0f);
            uint8_t* p = px + (y * 512 + x) * 3;
            p[0] = p[1] = p[2] = g;
        }
}

void shadow_probe_debug() {
    if (!shadow_maps_ok()) return;
    int size = shadow_map_size;
    size_t need = (size_t)SHADOW_CASCADES * size * size;
    // Kept across frames: 80 MiB at 2048 is not something to allocate sixty times a second.
    if (shadow_readback.size() < need) shadow_readback.resize(need);
    gpu_bind_texture(2, (uint32_t)shadow_maps);
    gpu_tex_param(2, (int)GL_TEXTURE_COMPARE_MODE, 0);
    gpu_pixel_store((int)GL_PACK_ALIGNMENT, 4);
    gpu_tex_read(2, (int)GL_DEPTH_COMPONENT, (int)GL_FLOAT, shadow_readback.data());
    gpu_tex_param(2, (int)GL_TEXTURE_COMPARE_MODE, (int)GL_COMPARE_REF_TO_TEXTURE);
    // The texture table forgets the function with the mode; the Vulkan samplers are built from it.
    gpu_tex_param(2, (int)GL_TEXTURE_COMPARE_FUNC, (int)GL_LEQUAL);
    static std::vector<uint8_t> image;
    for (int i = 0; i < SHADOW_CASCADES; i++) {
        const float* layer = shadow_readback.data() + (size_t)i * size * size;
        float mn, mx;
        shadow_depth_range(layer, size, &mn, &mx);
        printf("cascade %d depth range %lld .. %lld\n", i, (long long)shadow_fx(mn), (long long)shadow_fx(mx));
        char name[40];
        snprintf(name, sizeof name, "build/dbg_shadow_%d.ppm", i);
        FILE* f = pack_fopen(name, "wb");
        if (!f) continue;
        shadow_layer_ppm(layer, size, mn, mx, &image);
        fwrite(image.data(), 1, image.size(), f);
        fclose(f);
    }
}

void shadow_state_reset() {
    if (shadow_maps > 0) gpu_tex_free(shadow_maps);
    if (shadow_fbo > 0) gpu_fb_free(shadow_fbo);
    if (shadow_lit_tex > 0) gpu_tex_free(shadow_lit_tex);
    shadow_maps = shadow_fbo = shadow_lit_tex = 0;
    shadow_map_size = 2048;
    shadows_on = true;
    shadow_size_refused = 0;
    delete[] cascade_vp;
    delete[] cascade_split;
    delete[] cascade_range;
    delete[] cascade_texel;
    cascade_vp = nullptr;
    cascade_split = cascade_range = cascade_texel = nullptr;
    cascade_cur = 0;
    cascade_force = -1;
    shadow_mem_limit = 0;
    dbg_shadow = -1;
    force_read = 0;
    cast_all = -1;
    caster_gen = -1;
    once_cascades = once_locs = once_values = false;
    for (FarKept& k : far_kept) k.valid = 0;
    for (float& d : held_sun) d = 0.0f;
    for (float& d : fit_depth_row) d = 0.0f;
    shadow_cascades_kept = shadow_cascades_drawn = 0;
    shadow_readback.clear();
    shadow_readback.shrink_to_fit();
}
