// Scatter drawing: near meshes per level, far impostor billboards, shadow casters and the depth-only
// foliage prepass.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/prof.h"
#include "render3d/models/foliage.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/impostor_ground.h"
#include "render3d/models/impostor_horizon.h"
#include "render3d/models/lod.h"
#include "render3d/models/scatter.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/post.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_field.h"
#include "render3d/scene/terrain_height.h"
#include "render3d/scene/water.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"

IndirectDraw indirect_draw = {-1, 1, 4};
int lod_level_cur = -1;
const int foliage_a2c = 1;
int scatter_no_blades = 0, scatter_no_cards = 0, scatter_no_trees = 0;

static const float SPEC_FOLIAGE = 3277.0f / 65536.0f;

static void lod_debug_tint(int level, float* out) {
    static const float t[5][3] = {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {3, 3, 0}, {3, 0, 3}};
    const int i = level < 0 ? 4 : (level > 3 ? 3 : level);
    out[0] = t[i][0], out[1] = t[i][1], out[2] = t[i][2];
}

static int loc(uint32_t prog, const char* name) { return gpu_uniform_location(prog, name); }

int layer_program(const Layer* layer, bool shadow, bool card) {
    if (card && shadow) return FP_CARD_SHADOW;
    if (card && layer->cheap) return FP_CHEAP_CARD;
    if (card) return FP_CARD;
    if (shadow && layer->foliage && !layer->blade && !layer->flower) return FP_FOLIAGE_SHADOW;
    if (shadow && layer->wind != 0) return FP_WIND_SHADOW;
    if (shadow) return FP_SHADOW;
    if (layer->blade) return FP_BLADE;
    if (layer->flower) return FP_FLOWER;
    if (layer->foliage && foliage_progs[FP_EQUAL] != 0 && prepass_done) return FP_EQUAL;
    if (layer->foliage) return FP_FOLIAGE;
    if (layer->wind != 0) return FP_WIND;
    return FP_PLAIN;
}

static void camera_uniforms(uint32_t prog) {
    gpu_uniform_mat4(loc(prog, "u_view"), camera_matrices.view.m);
    gpu_uniform_mat4(loc(prog, "u_proj"), camera_matrices.proj.m);
    const Vec3& c = camera_state.position;
    gpu_uniform3f(loc(prog, "u_cam_pos"), c.x, c.y, c.z);
}

// While queued draws are drawn: the program whose uniforms shared by the whole pass (camera, light,
// shadows, scene) are set, so that the next draw of the same program leaves them.
static uint32_t shared_set_prog = 0;
static bool draining = false;

// While queued draws are drawn, the alpha-to-coverage and equal-depth states a draw wants stay set
// after it, for the next draw wanting the same; draw_states_set gives each draw its own, and
// draw_states_restore returns to what a draw drawn alone leaves.
static bool left_a2c = false, left_equal = false;

static void draw_states_restore() {
    if (left_a2c) gpu_alpha_to_coverage(0);
    if (left_equal) gpu_depth_func((int)GL_LESS), gpu_depth_write(1);
    left_a2c = left_equal = false;
}

static void draw_states_set(bool a2c, bool equal) {
    if (left_a2c && !a2c) gpu_alpha_to_coverage(0);
    if (left_equal && !equal) gpu_depth_func((int)GL_LESS), gpu_depth_write(1);
    if (equal) gpu_depth_func((int)GL_EQUAL), gpu_depth_write(0);
    if (a2c) gpu_alpha_to_coverage(1);
    left_a2c = a2c, left_equal = equal;
}

static void draw_states_done() {
    if (!draining) draw_states_restore();
}

static bool shared_uniforms_set(uint32_t prog) {
    if (draining && shared_set_prog == prog) return true;
    if (draining) shared_set_prog = prog;
    return false;
}

// shared: the pass's shared uniforms are set on prog already.
static void lit_uniforms(uint32_t prog, const Layer* layer, bool shared) {
    if (!shared) {
        camera_uniforms(prog);
        light_uniforms_apply(prog);
        shadow_uniforms_apply(prog);
        scene_uniforms_apply(prog);
    }
    // Per layer: a draw of the same program after a foliage layer's keeps the shared uniforms only.
    gpu_uniform1f(loc(prog, "u_spec_scale"), layer->foliage ? SPEC_FOLIAGE : 1.0f);
}

// An instanced draw of count instances, or in the indirect mode the layer's commands for prim i.
static void draw_prim_instances(const Layer* layer, const Prim* p, int i, int count) {
    if (indirect_draw.first < 0) {
        gpu_draw_instanced(p->mesh, count);
        return;
    }
    const int cmd = indirect_draw.first + indirect_draw.per_prim * i;
    gpu_draw_indirect(p->mesh, layer->g_cmds, (uint64_t)cmd * CULL_CMD_BYTES, indirect_draw.count, 0, 0);
}

static void indirect_set(int first, int count, int per_prim) { indirect_draw = {first, count, per_prim}; }

// ---- Draws queued by program ----

// While a pass queues, each mesh or impostor draw of a layer is kept with what it needs and drawn
// once the pass has cut every list, grouped by program and then by texture, so that each program
// and texture is set once where it can be (see jobs_draw).
enum : int { JOB_MESHES, JOB_IMPOSTORS, JOB_IMPOSTOR_SHADOWS };
struct ScatterJob {
    int kind;
    int program;  // index into foliage_progs
    int tex;      // the first texture the draw binds
    Layer* layer;
    Model* model;
    uint32_t buffer;
    int count;
    bool card, shadow;
    int lod;
    IndirectDraw indirect;
};
static std::vector<ScatterJob> scatter_jobs;
static bool scatter_queue = false;
static const float* queue_light_vp = nullptr;

static void job_push(const ScatterJob& j) { scatter_jobs.push_back(j); }
static void jobs_draw(bool keep_layer_order);

// Screen pixels per radian of the view's vertical field: what the lit cards are sized on the screen by.
static float card_px_rad() { return 0.5f * (float)post_h * camera_matrices.proj.m[5]; }

void layer_draw_meshes(Layer* layer, Model* model, uint32_t buffer, int count, bool card, bool shadow,
                       const float* light_vp) {
    if (count <= 0 || !model) return;
    const int which = layer_program(layer, shadow, card);
    const uint32_t prog = foliage_progs[which];
    if (!prog) return;
    if (scatter_queue) {
        const int tex = card && layer->atlas ? layer->atlas->albedo : model->prims.empty() ? 0 : model->prims[0]->diff;
        job_push({JOB_MESHES, which, tex, layer, model, buffer, count, card, shadow, lod_level_cur, indirect_draw});
        return;
    }
    gpu_use_program(prog);
    // After the prepass the depth is already there: the lit pass only tests it.
    const bool equal = which == FP_EQUAL;
    gpu_uniform1f(loc(prog, "u_ground"), layer->grounded ? 1.0f : 0.0f);
    gpu_uniform1f(loc(prog, "u_time"), app_scene_time());
    gpu_uniform1f(loc(prog, "u_wind"), layer->wind);
    gpu_uniform1f(loc(prog, "u_flutter"), layer->flutter);
    gpu_uniform1f(loc(prog, "u_model_h"), (card || !layer->foliage) ? 0.0f : model->height);
    bool a2c = false;
    if (card && layer->atlas) {
        gpu_uniform1f(loc(prog, "u_card_w"), 2 * layer->atlas->radius);
        gpu_uniform1f(loc(prog, "u_card_h"), layer->atlas->height);
        gpu_tex_bind(prog, "u_diff", 0, 1, layer->atlas->albedo);
        gpu_tex_bind(prog, "u_nrm", 1, 1, layer->atlas->normal);
        a2c = true;
    } else if (layer->foliage && !shadow) {
        a2c = true;
    }
    draw_states_set(a2c && foliage_a2c, equal);
    if (shadow) {
        gpu_uniform_mat4(loc(prog, "u_light_vp"), light_vp);
    } else {
        float tint[3] = {layer->tint[0], layer->tint[1], layer->tint[2]};
        if (lod_debug && lod_level_cur >= 0) lod_debug_tint(lod_level_cur, tint);
        gpu_uniform3fv(loc(prog, "u_tint"), tint);
        gpu_uniform1f(loc(prog, "u_rough_scale"), layer->rough);
        if (layer->blade) {
            gpu_uniform3fv(loc(prog, "u_blade_base"), blade_base_color);
            gpu_uniform3fv(loc(prog, "u_blade_tip"), blade_tip_color);
        }
        gpu_uniform1f(loc(prog, "u_cull"), layer->cull);
        // Cards too small on the screen to show more than a speck are dropped by the vertex stage.
        if (card) gpu_uniform1f(loc(prog, "u_px_rad"), card_px_rad());
        lit_uniforms(prog, layer, shared_uniforms_set(prog));
    }
    gpu_cull(0);
    for (size_t i = 0; i < model->prims.size(); i++) {
        Prim* p = model->prims[i];
        mesh_bind_instances(p->mesh, buffer);
        if (!card) {
            gpu_tex_bind(prog, "u_diff", 0, 1, p->diff);
            if (!shadow) {
                gpu_tex_bind(prog, "u_nrm", 1, 1, p->nrm);
                gpu_tex_bind(prog, "u_arm", 2, 1, p->arm);
            }
        }
        draw_prim_instances(layer, p, (int)i, count);
    }
    draw_states_done();
}

static void impostor_common(uint32_t prog, const Impostor* imp) {
    gpu_uniform1f(loc(prog, "u_radius"), imp->radius);
    gpu_uniform1f(loc(prog, "u_height"), imp->height);
    gpu_uniform1f(loc(prog, "u_tiles"), (float)imp->tiles);
    gpu_tex_bind(prog, "u_atlas_albedo", 0, 1, imp->albedo);
}

// ---- Lists cut to a cascade or to the view ----

// Instances copied out for one cascade's list, and the grid's cell ranges that can reach it; shared
// by every layer.
static std::vector<float> cascade_scratch;
static std::vector<int> cascade_sel;

// Whether a box (centre c, half extents h) can reach the clip volume of an orthographic light
// matrix: the box's clip-space extent is |M| h about M c.
static bool box_meets_light(const float* m, const float* c, const float* h) {
    for (int k = 0; k < 3; k++) {
        const float mid = m[k] * c[0] + m[4 + k] * c[1] + m[8 + k] * c[2] + m[12 + k];
        const float ext = fabsf(m[k]) * h[0] + fabsf(m[4 + k]) * h[1] + fabsf(m[8 + k]) * h[2];
        if (mid - ext > 1.0f || mid + ext < -1.0f) return false;
    }
    return true;
}

static bool light_is_ortho(const float* m) { return m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f && m[15] == 1.0f; }

// What a caster can reach from its base, in units of its scale: r sideways, lo .. hi in height, and
// pad metres more on every side (sway, rounding).
struct CasterReach {
    float r, lo, hi, pad;
    float drop = 0.0f;  // metres more below the base
};

static CasterReach model_reach(const Layer* l, const Model* m) {
    const float lo = fminf(m->ymin, 0.0f);
    return {m->radius, lo, fmaxf(m->ymin, 0.0f) + m->height, fabsf(l->wind) + fabsf(l->flutter) * 0.05f + 1.0f};
}

// The receivers a cascade serves, as planes (a, b, c, d) with a x + b y + c z + d >= 0 inside: the
// view's four sides and the view depth from which points read the cascade. A caster counts when the box it sweeps along the
// light, away from the sun, can enter them, or their mirror image in the reflecting water.
struct CasterView {
    bool on;
    float plane[5][4];
    bool mirror;
    float level;
    float fall[3];  // the direction shadows fall in
};
static CasterView caster_view;

// Whether a box (centre c, half extents h) swept from c along dir without end can enter every plane
// of the list: each plane the box starts wholly outside of and the sweep leaves alone rules it out.
static bool sweep_meets_planes(const float (*pl)[4], int n, const float* c, const float* h, const float* dir) {
    for (int i = 0; i < n; i++) {
        const float* q = pl[i];
        if (q[0] * dir[0] + q[1] * dir[1] + q[2] * dir[2] > 0.0f) continue;
        const float reach = fabsf(q[0]) * h[0] + fabsf(q[1]) * h[1] + fabsf(q[2]) * h[2];
        if (q[0] * c[0] + q[1] * c[1] + q[2] * c[2] + q[3] + reach < 0.0f) return false;
    }
    return true;
}

bool caster_reaches_view(const float* c, const float* h) {
    const CasterView& v = caster_view;
    if (!v.on || sweep_meets_planes(v.plane, 5, c, h, v.fall)) return true;
    if (!v.mirror) return false;
    const float mc[3] = {c[0], 2.0f * v.level - c[1], c[2]}, md[3] = {v.fall[0], -v.fall[1], v.fall[2]};
    return sweep_meets_planes(v.plane, 4, mc, h, md);
}

// The receivers of the cascade about to be drawn, from the camera the cascades were fitted to. Off
// (every caster counts) with a forced cascade, without a frustum, or with the sun at or below the
// horizon.
void caster_view_set() {
    CasterView& v = caster_view;
    v.on = false;
    const float* sp = camera_matrices.planes;
    const float* L = shadow_light_dir();
    const float len = sqrtf(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
    if (!sp || !cascade_split || !cascade_texel || cascade_force >= 0 || !(len > 0.0f) || L[1] <= 0.0f) return;
    const int c = cascade_cur < 0 ? 0 : (cascade_cur > 4 ? 4 : cascade_cur);
    // Room for the receiver's push off its surface, the filter's reach and the kept maps, which are
    // redrawn before the view has moved further than their keep reach.
    const float margin = 8.0f * cascade_texel[c] + 1.0f + shadow_keep_reach(c);
    for (int i = 0; i < 4; i++) {
        for (int k = 0; k < 4; k++) v.plane[i][k] = sp[i * 4 + k];
        v.plane[i][3] += margin;
    }
    // View depth: -(row 2 of the view matrix) . (p, 1).
    const float* m = camera_matrices.view.m;
    const float row[4] = {-m[2], -m[6], -m[10], -m[14]};
    // A point reads the cascade of its own slice or a later one (the slice before its own first, then
    // on; a terrain patch wholly in a nearer cascade's box reads that one, which is still not nearer
    // than its slice), so nothing nearer than the slice before cascade c reads c. How far out a
    // cascade is read is left to its box.
    const float lo = c == 0 ? 0.0f : cascade_split[c - 1];
    for (int k = 0; k < 4; k++) v.plane[4][k] = row[k];
    v.plane[4][3] += margin - lo;
    for (int k = 0; k < 3; k++) v.fall[k] = -L[k] / len;
    v.mirror = water_plane.index >= 0;
    v.level = water_plane.level;
    v.on = true;
}

// The grid cells of a layer that can reach the light's box: start, end pairs into gsorted, joined
// where they run on.
static void grid_cells_meeting(const Layer* l, const float* light_vp, const CasterReach& c) {
    const float half = l->gcell * 0.5f, s = l->gscale_max;
    const float reach = c.r * s + c.pad, down = -c.lo * s + c.pad, up = c.hi * s + c.pad;
    cascade_sel.clear();
    for (int i = 0; i < l->gnz; i++)
        for (int j = 0; j < l->gnx; j++) {
            const int n = j + i * l->gnx;
            const int a = l->gstart[(size_t)n], b = l->gstart[(size_t)n + 1];
            if (a == b) continue;
            const float lo = l->gymin[(size_t)n] - down, hi = l->gymax[(size_t)n] + up;
            const float centre[3] = {l->gx0 + (float)j * l->gcell + half, (lo + hi) * 0.5f,
                                     l->gz0 + (float)i * l->gcell + half};
            const float ext[3] = {half + reach, (hi - lo) * 0.5f, half + reach};
            if (!box_meets_light(light_vp, centre, ext) || !caster_reaches_view(centre, ext)) continue;
            if (!cascade_sel.empty() && cascade_sel.back() == a) cascade_sel.back() = b;
            else cascade_sel.push_back(a), cascade_sel.push_back(b);
        }
}

// Whether a box (centre c, half extents h) can reach the eye's view: its four sides, a metre wider.
static bool box_in_view(const float* c, const float* h) {
    const float* p = camera_matrices.planes;
    if (!p) return true;
    for (int i = 0; i < 4; i++) {
        const float* q = p + i * 4;
        const float reach = fabsf(q[0]) * h[0] + fabsf(q[1]) * h[1] + fabsf(q[2]) * h[2];
        if (q[0] * c[0] + q[1] * c[1] + q[2] * c[2] + q[3] + reach + 1.0f < 0.0f) return false;
    }
    return true;
}

// Whether the ground hides the top of a box (centre c, half extents h) in the mirrored view. The
// mirrored camera stands at the eye's image under the water, and the pass clips away the ground
// below the water: a line of sight from there comes out of the water and is stopped where it then
// runs from the air into the ground. A line that comes out inside a hill sees on through it (the
// clipped ground has no surface there), so only the entry counts. A hidden top hides every lower
// point of the box too. The margin takes in the box's width and the coarser ground the far terrain
// draws.
static bool mirror_ground_hides(const float* c, const float* h) {
    const Vec3& e = camera_state.position;
    const float L = water_plane.level, top = c[1] + h[1];
    if (!(e.y < L) || !(top > L)) return false;
    const float dx = c[0] - e.x, dz = c[2] - e.z;
    const float margin = 1.0f + 0.01f * sqrtf(dx * dx + dz * dz) + fmaxf(h[0], h[2]);
    const float t0 = (L - e.y) / (top - e.y);
    bool air = terrain_height_bilinear(e.x + dx * t0, e.z + dz * t0) + margin < L;
    for (int i = 1; i < 16; i++) {
        const float t = t0 + (1.0f - t0) * (float)i / 16.0f, y = e.y + (top - e.y) * t;
        const float g = terrain_height_bilinear(e.x + dx * t, e.z + dz * t);
        if (y + margin < g) {
            if (air) return true;
        } else if (y > g + margin) {
            air = true;
        }
    }
    return false;
}

// Whether a box can show in the water's mirrored view: the pass clips away all below its clip height,
// and the mirrored camera sees a point where the eye sees its image in the plane.
static bool box_in_mirror(const float* c, const float* h) {
    const float hi = c[1] + h[1], lo = fmaxf(c[1] - h[1], reflection_clip_y);
    if (hi < lo) return false;
    const float m[3] = {c[0], 2.0f * water_plane.level - 0.5f * (lo + hi), c[2]}, e[3] = {h[0], 0.5f * (hi - lo), h[2]};
    return box_in_view(m, e) && !mirror_ground_hides(c, h);
}

static uint64_t cut_key(const Layer* l, const float* m, const float* src, int n, int slot) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    uint32_t w[16];
    memcpy(w, m, sizeof w);
    for (uint32_t v : w) mix(v);
    mix((uint64_t)(uintptr_t)src);
    mix((uint64_t)n);
    mix((uint64_t)slot);
    mix((uint64_t)l->part_runs);
    // Only a cascade's cut reads the receivers: the view's would otherwise be remade whenever
    // another cascade was drawn in between.
    if (slot < CASTER_SLOTS * CUT_VIEW) {
        uint32_t pv[5 * 4 + 3];
        memcpy(pv, caster_view.plane, sizeof(float) * 20);
        memcpy(pv + 20, caster_view.fall, sizeof(float) * 3);
        for (uint32_t v : pv) mix(v);
        mix((uint64_t)caster_view.on + 2 * (uint64_t)caster_view.mirror);
    }
    if (slot >= CASTER_SLOTS * CUT_MIRROR) {
        float mv[2] = {water_plane.level, reflection_clip_y};
        uint32_t mw[2];
        memcpy(mw, mv, sizeof mw);
        mix(mw[0]);
        mix(mw[1]);
    }
    return h | 1;
}

// A lit card as tall as card_h times its scale, seen from the view, as the vertex stage sizes it:
// pixels, or (0 card_h) more than any card drops at.
static float card_tall_px(const float* p, float card_h, float px_rad) {
    if (card_h <= 0.0f) return 1e30f;
    const float* v = camera_matrices.view.m;
    const float* pr = camera_matrices.proj.m;
    float e[3];
    for (int k = 0; k < 3; k++) e[k] = v[k] * p[0] + v[4 + k] * p[1] + v[8 + k] * p[2] + v[12 + k];
    const float w = pr[3] * e[0] + pr[7] * e[1] + pr[11] * e[2] + pr[15];
    return card_h * p[3] * px_rad / fmaxf(w, 1e-3f);
}

// The part of a list that can show: for a cascade (light_vp given), the instances whose box (from
// the caster's reach) meets the light matrix's box and whose shadow can fall into the view; for the
// eye's view (light_vp null), the instances whose box meets the view, and while the water reflection
// draws, those whose box can show in the mirrored view. What is left out would be
// clipped away or fall where nothing reads it, so the picture is the same. src holds the list's n
// instances as buffer holds them; a gridded layer's whole shadow list (src null) is read from its
// grid. The cut is kept while the list and the matrix hold, so a still view tests nothing.
// An impostor list (ground) always gets a buffer of its own: each instance's last float becomes the
// depth its card reaches below its base, seen from the eye. card_h: the list is the view's of cards
// that tall (their atlas height; 0 for other lists), which leaves out those the vertex stage would
// drop as too few pixels tall to show.
static void list_cut(Layer* l, int slot, const float* light_vp, const CasterReach& c, const float* src, int n,
                     uint32_t* buf, int* count, bool joined = false, bool ground = false, float card_h = 0.0f) {
    const bool grid = !src;
    if (n <= 0 || slot >= CASTER_SLOTS || (grid && (l->gcell == 0 || l->gnx <= 0 || !light_vp))) return;
    if (light_vp && !light_is_ortho(light_vp)) return;
    const int cas = cascade_cur < 0 ? 0 : (cascade_cur > 4 ? 4 : cascade_cur);
    const bool mirror = !light_vp && scatter_frozen;
    const int set = light_vp ? cas : mirror ? CUT_MIRROR : CUT_VIEW;
    if (l->sh_cut.empty()) l->sh_cut.resize((size_t)CUT_SETS * CASTER_SLOTS);
    CasterCut& cut = l->sh_cut[(size_t)set * CASTER_SLOTS + (size_t)slot];
    uint64_t key = cut_key(l, light_vp ? light_vp : camera_matrices.vp.m, grid ? l->gsorted.data() : src, n,
                           slot + CASTER_SLOTS * set);
    if (ground) key = (key ^ (uint64_t)(uintptr_t)height_field ^ ((uint64_t)(uint32_t)terrain_field_serial << 1)) *
                          1099511628211ull | 1;
    const float px_rad = card_h > 0.0f && !light_vp && !mirror ? card_px_rad() : 0.0f;
    if (!(px_rad > 0.0f)) card_h = 0.0f;  // the vertex stage keeps every card then
    if (card_h > 0.0f) {
        uint32_t u[2];
        memcpy(&u[0], &card_h, 4);
        memcpy(&u[1], &px_rad, 4);
        key = ((key ^ u[0]) * 1099511628211ull ^ u[1]) * 1099511628211ull | 1;
    }
    if (cut.key != key) {
        cut.key = key;
        if (grid) {
            grid_cells_meeting(l, light_vp, c);
        } else {
            cascade_sel.assign({0, n});
        }
        const float* from = grid ? l->gsorted.data() : src;
        if (cascade_scratch.size() < (size_t)n * INST_FLOATS) cascade_scratch.resize((size_t)n * INST_FLOATS);
        // The far cards also leave out what the terrain's horizon hides from the eye or its image.
        const bool horizon = ground && !light_vp && !mirror;
        const Vec3& e = camera_state.position;
        const int hgen = horizon ? impostor_horizon_generation(e.x, e.y, e.z) : -1;
        if (hgen >= 0 && (cut.hz_gen != hgen || cut.hz_src != from || cut.hz_n != n || cut.hz_runs != l->part_runs)) {
            cut.hz_hidden.assign((size_t)n, 0);
            cut.hz_gen = hgen, cut.hz_src = from, cut.hz_n = n, cut.hz_runs = l->part_runs;
        }
        int k = 0;
        for (size_t r = 0; r < cascade_sel.size(); r += 2)
            for (int i = cascade_sel[r]; i < cascade_sel[r + 1]; i++) {
                const float* p = from + (size_t)i * INST_FLOATS;
                const float s = fabsf(p[3]);
                const float lo = p[1] + c.lo * s - c.pad - c.drop, hi = p[1] + c.hi * s + c.pad;
                const float centre[3] = {p[0], (lo + hi) * 0.5f, p[2]};
                const float ext[3] = {c.r * s + c.pad, (hi - lo) * 0.5f, c.r * s + c.pad};
                const bool keep = light_vp ? box_meets_light(light_vp, centre, ext) && caster_reaches_view(centre, ext)
                                  : mirror ? box_in_mirror(centre, ext)
                                           : box_in_view(centre, ext);
                if (!keep) continue;
                // The vertex stage drops a card under 3 to 6 pixels tall; those clearly under 3 go here.
                if (card_tall_px(p, card_h, px_rad) < 3.0f * 0.999f) continue;
                if (hgen >= 0) {
                    uint8_t& f = cut.hz_hidden[(size_t)i];
                    if (!f) f = impostor_horizon_hides_within_reach(p[0], p[1] + c.hi * s, p[2], c.r * s + c.pad) ? 2 : 1;
                    if (f == 2) continue;
                }
                float* q = &cascade_scratch[(size_t)k * INST_FLOATS];
                memcpy(q, p, INST_BYTES);
                if (ground && mirror) {
                    // The card as drawn, down to the ground under it; the mirrored pass's camera
                    // stands at the eye's image.
                    impostor_ground_fill(q, 1, e.x, e.y, e.z);
                    if (impostor_horizon_hides_mirrored(p[0], hi, p[1] - q[7] - c.pad, p[2], c.r * s + c.pad, e.x,
                                                        2.0f * water_plane.level - e.y, e.z, water_plane.level,
                                                        reflection_clip_y))
                        continue;
                }
                k++;
            }
        if (ground && !mirror) impostor_ground_fill(cascade_scratch.data(), k, e.x, e.y, e.z);
        cut.whole = k == n && !joined && !ground;
        cut.n = k;
        if (!cut.whole && k > 0) {
            if (!cut.buf) cut.buf = gpu_buffer_new();
            gpu_buffer_data(cut.buf, (int64_t)k * INST_BYTES, cascade_scratch.data(), 1);
        }
    }
    if (cut.whole) return;
    *buf = cut.buf;
    *count = cut.n;
}

// The buffer and count of a layer's shadow list for the cascade being drawn.
static void shadow_list_cut(Layer* l, const float* light_vp, const CasterReach& c, uint32_t* buf, int* count) {
    if (l->streamed) return;
    list_cut(l, 0, light_vp, c, l->gcell != 0 ? nullptr : l->inst.data(), l->n_sh, buf, count);
}

// What one mesh draw of a layer can reach: a card's from its atlas, else the model's.
static CasterReach draw_reach(const Layer* l, const Model* m, bool card) {
    CasterReach c = model_reach(l, m);
    if (card && l->atlas) c.r = l->atlas->radius, c.lo = 0.0f, c.hi = l->atlas->height;
    return c;
}

// A single-model layer's near list as buf holds it: a stream that draws all it holds sent its
// instance array, every other layer the front of the partition's output.
static const float* near_list_src(const Layer* l) {
    return l->streamed && !l->imp && l->near == 0 ? l->inst.data() : l->scratch.data();
}

// The same for level lv's list from the last partition, for a cascade or (light_vp null) the view.
static void level_list_cut(Layer* l, int lv, const Model* m, bool card, const float* light_vp, uint32_t* buf,
                           int* count) {
    if (!m || (size_t)lv >= l->lod_start.size() || l->g_on) return;
    const float* src = &l->scratch[(size_t)l->lod_start[(size_t)lv] * INST_FLOATS];
    list_cut(l, 1 + lv, light_vp, draw_reach(l, m, card), src, l->n_lod[(size_t)lv], buf, count, false, false,
             card && l->atlas ? l->atlas->height : 0.0f);
}

// Levels 0 .. n-1 of the last partition (one after another in scratch) as one list for a cascade,
// every one cast with model m: always in a buffer of its own, as no level's buffer holds them all.
// count is left as it was when no cut can be made (a light matrix that is not orthographic).
static void levels_list_cut(Layer* l, int n, const Model* m, const float* light_vp, uint32_t* buf, int* count) {
    if (!m || (size_t)n >= l->lod_start.size() || l->g_on) return;
    const int first = l->lod_start[0], total = l->lod_start[(size_t)n] - first;
    list_cut(l, 1, light_vp, draw_reach(l, m, false), &l->scratch[(size_t)first * INST_FLOATS], total, buf, count,
             true);
}

// The slot of a layer's impostor list among its cuts.
constexpr int kImpostorSlot = CASTER_SLOTS - 1;

static void impostors_draw(Layer* layer, uint32_t buf, int count);

void layer_draw_impostors(Layer* layer) {
    if (!layer->imp || !(layer->n_far > 0 || layer->g_on) || !card_mesh) return;
    uint32_t buf = layer->imp_buf;
    int count = layer->n_far;
    if (!layer->g_on) {
        // A card reaches down to the lowest ground drawn under it, at most 40 m below its base.
        const int L = layer->n_lods;
        const size_t at = L >= 2 ? ((size_t)L < layer->lod_start.size() ? (size_t)layer->lod_start[(size_t)L] : 0)
                                 : (size_t)layer->far_start;
        const CasterReach c = {layer->imp->radius, 0.0f, layer->imp->height, 1.0f, 41.0f};
        list_cut(layer, kImpostorSlot, nullptr, c, &layer->scratch[at * INST_FLOATS], count, &buf, &count, false, true);
        if (count <= 0) return;
    }
    // The GPU cull's lists carry no ground depth: those cards read it from the height field.
    const int fp = layer->g_on ? FP_IMPOSTOR_LOOKUP : FP_IMPOSTOR;
    if (!foliage_progs[fp]) return;
    if (scatter_queue) {
        job_push({JOB_IMPOSTORS, fp, layer->imp->albedo, layer, nullptr, buf, count, true, false, -1, indirect_draw});
        return;
    }
    impostors_draw(layer, buf, count);
}

static void impostors_draw(Layer* layer, uint32_t buf, int count) {
    const uint32_t prog = foliage_progs[layer->g_on ? FP_IMPOSTOR_LOOKUP : FP_IMPOSTOR];
    gpu_use_program(prog);
    impostor_common(prog, layer->imp);
    float tint[3] = {layer->tint[0], layer->tint[1], layer->tint[2]};
    if (lod_debug) lod_debug_tint(-1, tint);
    gpu_uniform3fv(loc(prog, "u_tint"), tint);
    gpu_tex_bind(prog, "u_atlas_normal", 1, 1, layer->imp->normal);
    const bool shared = shared_uniforms_set(prog);
    if (!shared) {
        Mat4 vp;
        mat4_mul(&vp, &camera_matrices.proj, &camera_matrices.view);
        gpu_uniform_mat4(loc(prog, "u_view_proj"), vp.m);
    }
    if (!shared && layer->g_on) {
        // The cards reach down to the ground the terrain's coarse patches draw under them.
        terrain_height_uniforms_apply(prog);
        gpu_uniform2f(loc(prog, "u_ter_lod"), cdlod_ranges[0], cdlod_node_size(0) / (float)CDLOD_GRID);
    }
    lit_uniforms(prog, layer, shared);
    gpu_uniform1f(loc(prog, "u_foliage"), layer->foliage ? 1.0f : 0.0f);
    gpu_cull(0);
    draw_states_set(true, false);
    if (layer->g_on) {
        mesh_bind_instances(card_mesh, layer->g_dst);
        gpu_draw_indirect(card_mesh, layer->g_cmds, (uint64_t)CULL_CMD_IMP * CULL_CMD_BYTES, 1, 0, 0);
    } else {
        mesh_bind_instances(card_mesh, buf);
        gpu_draw_instanced(card_mesh, count);
    }
    draw_states_done();
}

static void impostor_shadows_draw(Layer* layer, const float* light_vp, uint32_t buf, int count);

void layer_impostor_shadows(Layer* layer, const float* light_vp) {
    if (layer->n_sh <= 0 || !layer->imp || !card_mesh || layer->far_fill) return;
    uint32_t buf = layer->sh_buf;
    int count = layer->n_sh;
    shadow_list_cut(layer, light_vp, {layer->imp->radius, 0.0f, layer->imp->height, 1.0f}, &buf, &count);
    if (count <= 0 || !foliage_progs[FP_IMPOSTOR_SHADOW]) return;
    if (scatter_queue) {
        job_push({JOB_IMPOSTOR_SHADOWS, FP_IMPOSTOR_SHADOW, layer->imp->albedo, layer, nullptr, buf, count, true, true,
                  -1, indirect_draw});
        return;
    }
    impostor_shadows_draw(layer, light_vp, buf, count);
}

static void impostor_shadows_draw(Layer* layer, const float* light_vp, uint32_t buf, int count) {
    const uint32_t prog = foliage_progs[FP_IMPOSTOR_SHADOW];
    gpu_use_program(prog);
    impostor_common(prog, layer->imp);
    gpu_uniform_mat4(loc(prog, "u_light_vp"), light_vp);
    const float* sun = shadow_light_dir();
    gpu_uniform3f(loc(prog, "u_face_dir"), sun[0], sun[1], sun[2]);
    const Vec3& c = camera_state.position;
    gpu_uniform3f(loc(prog, "u_cam_pos"), c.x, c.y, c.z);
    gpu_cull(0);
    draw_states_set(false, false);
    mesh_bind_instances(card_mesh, buf);
    gpu_draw_instanced(card_mesh, count);
}

bool layer_lod_casts(const Layer* layer, int level) {
    if (layer->lod_dist.empty()) return true;
    const float inner = level == 0 ? 0.0f : layer->lod_dist[(size_t)level - 1];
    const Model* m = layer->lods[(size_t)level];
    return shadow_caster_test(inner, layer->lod_dist[(size_t)level], m ? m->height : 0.0f);
}

void layer_draw(Layer* layer, bool shadow, const float* light_vp, bool use_shadow_list) {
    if (layer->n_lods < 2) {
        uint32_t buffer = layer->buf;
        int count = layer->n_near;
        if (use_shadow_list && !layer->streamed) buffer = layer->sh_buf, count = layer->n_sh;
        const Model* m = layer->model;
        if (m) {
            const CasterReach c = draw_reach(layer, m, layer->card);
            if (use_shadow_list && !layer->streamed) shadow_list_cut(layer, light_vp, c, &buffer, &count);
            else
                list_cut(layer, 0, shadow ? light_vp : nullptr, c, near_list_src(layer), count, &buffer, &count, false,
                         false, !shadow && layer->card && layer->atlas ? layer->atlas->height : 0.0f);
            if (count <= 0) return;
        }
        layer_draw_meshes(layer, layer->model, buffer, count, layer->card, shadow, light_vp);
        return;
    }
    if (layer->g_on && !shadow) {
        indirect_set(0, layer->n_lods, 4);
        layer_draw_meshes(layer, layer->g_model, layer->g_dst, 1, false, false, light_vp);
        indirect_set(-1, 1, 4);
        return;
    }
    for (int i = 0; i < layer->n_lods; i++) {
        if (shadow && !layer_lod_casts(layer, i)) continue;
        lod_level_cur = i;
        Model* m = layer->lods[(size_t)i];
        uint32_t buffer = layer->lod_buf[(size_t)i];
        int count = layer->n_lod[(size_t)i];
        const bool card = layer->lod_card[(size_t)i] == 1;
        level_list_cut(layer, i, m, card, shadow ? light_vp : nullptr, &buffer, &count);
        layer_draw_meshes(layer, m, buffer, count, card, shadow, light_vp);
    }
    lod_level_cur = -1;
}

static void shadow_lists_queue(const float* light_vp);

static bool layer_skipped(const Layer* l) {
    if (l->blade && scatter_no_blades) return true;
    if (l->card && scatter_no_cards) return true;
    if (l->imp && !l->card && scatter_no_trees) return true;
    return false;
}

static bool job_before(const ScatterJob& a, const ScatterJob& b) {
    return a.program != b.program ? a.program < b.program : a.tex < b.tex;
}

// The queue grouped by program, each layer's draws kept in their order: a layer's levels can draw
// the same instance where they fade into each other, and which of them comes first decides the
// pixels they tie on. Takes the next draw of the program drawing, else the least head.
static void jobs_order_by_layer() {
    static std::vector<ScatterJob> out;
    static std::vector<size_t> head, end;
    head.clear(), end.clear(), out.clear();
    for (size_t i = 0; i < scatter_jobs.size(); i++)
        if (i == 0 || scatter_jobs[i].layer != scatter_jobs[i - 1].layer) head.push_back(i), end.push_back(i + 1);
        else end.back() = i + 1;
    int cur = -1;
    while (out.size() < scatter_jobs.size()) {
        size_t pick = head.size();
        for (size_t k = 0; k < head.size(); k++) {
            if (head[k] == end[k]) continue;
            const ScatterJob& j = scatter_jobs[head[k]];
            if (j.program == cur) {
                pick = k;
                break;
            }
            if (pick == head.size() || job_before(j, scatter_jobs[head[pick]])) pick = k;
        }
        out.push_back(scatter_jobs[head[pick]++]);
        cur = out.back().program;
    }
    scatter_jobs.swap(out);
}

// keep_layer_order: each layer's draws stay in their order (a pass that blends or tests depth ties
// in draw order); else the whole queue is sorted (a depth-only pass, where order cannot matter).
static void jobs_draw(bool keep_layer_order) {
    if (keep_layer_order) jobs_order_by_layer();
    else std::stable_sort(scatter_jobs.begin(), scatter_jobs.end(), job_before);
    draining = true;
    shared_set_prog = 0;
    for (const ScatterJob& j : scatter_jobs) {
        switch (j.kind) {
            case JOB_MESHES:
                lod_level_cur = j.lod;
                indirect_draw = j.indirect;
                layer_draw_meshes(j.layer, j.model, j.buffer, j.count, j.card, j.shadow, queue_light_vp);
                break;
            case JOB_IMPOSTORS: impostors_draw(j.layer, j.buffer, j.count); break;
            case JOB_IMPOSTOR_SHADOWS: impostor_shadows_draw(j.layer, queue_light_vp, j.buffer, j.count); break;
            default: break;
        }
    }
    draining = false;
    draw_states_restore();
    lod_level_cur = -1;
    indirect_set(-1, 1, 4);
    scatter_jobs.clear();
}

// Queues the draws of body(), then draws them.
template <class Body>
static void queued(const float* light_vp, Body body) {
    const bool depth_only = light_vp != nullptr;
    scatter_jobs.clear();
    scatter_queue = true;
    queue_light_vp = light_vp;
    body();
    scatter_queue = false;
    jobs_draw(!depth_only);
    queue_light_vp = nullptr;
}

void scatter_draw() {
    queued(nullptr, [] {
        for (Layer* l : layer_list) {
            if (layer_skipped(l)) continue;
            layer_partition_update(l);
            layer_draw(l, false, nullptr, false);
            layer_draw_impostors(l);
        }
    });
    gpu_cull(1);
}

void scatter_shadow_draw(const float* light_vp) {
    caster_view_set();
    queued(light_vp, [light_vp] { shadow_lists_queue(light_vp); });
    prof_phase("shadow scatter");
}

static void shadow_lists_queue(const float* light_vp) {
    for (Layer* l : layer_list) {
        if (layer_skipped(l)) continue;
        layer_partition_update(l);
        if (l->imp) {
            layer_impostor_shadows(l, light_vp);
            if (l->n_lods > 2 && l->g_on) {
                indirect_set(CULL_CMD_SHADOW, 3, 3);
                layer_draw_meshes(l, l->g_model_sh, l->g_dst, 1, false, true, light_vp);
                indirect_set(-1, 1, 4);
            } else if (l->n_lods > 2) {
                // The first three levels all cast with level 2's model: one list, one draw.
                uint32_t buffer = 0;
                int count = -1;
                levels_list_cut(l, 3, l->lods[2], light_vp, &buffer, &count);
                if (count >= 0) layer_draw_meshes(l, l->lods[2], buffer, count, false, true, light_vp);
                for (int i = 0; count < 0 && i < 3; i++)
                    layer_draw_meshes(l, l->lods[2], l->lod_buf[(size_t)i], l->n_lod[(size_t)i], false, true, light_vp);
            }
        } else {
            layer_draw(l, true, light_vp, true);
        }
    }
}

void layer_draw_depth(Layer* layer, Model* model, uint32_t buffer, int count) {
    if (!buffer || !model || count <= 0) return;
    const uint32_t prog = foliage_progs[FP_FOLIAGE_DEPTH];
    gpu_use_program(prog);
    gpu_uniform1f(loc(prog, "u_ground"), layer->grounded ? 1.0f : 0.0f);
    gpu_uniform1f(loc(prog, "u_time"), app_scene_time());
    gpu_uniform1f(loc(prog, "u_wind"), layer->wind);
    gpu_uniform1f(loc(prog, "u_flutter"), layer->flutter);
    gpu_uniform1f(loc(prog, "u_model_h"), model->height);
    camera_uniforms(prog);
    gpu_uniform1f(loc(prog, "u_clip_y"), -1.0e30f);
    gpu_cull(0);
    for (size_t i = 0; i < model->prims.size(); i++) {
        const Prim* p = model->prims[i];
        mesh_bind_instances(p->mesh, buffer);
        gpu_tex_bind(prog, "u_diff", 0, 1, p->diff);
        draw_prim_instances(layer, p, (int)i, count);
    }
}

void foliage_prepass() {
    if (!foliage_progs[FP_FOLIAGE_DEPTH]) return;
    for (Layer* l : layer_list) {
        // Depth only for layers the scene pass draws too, or the skipped ones would leave holes.
        if (!l->foliage || l->blade || l->flower || layer_skipped(l)) continue;
        layer_partition_update(l);
        if (l->n_lods > 1 && l->g_on) {
            indirect_set(0, l->n_lods, 4);
            layer_draw_depth(l, l->g_model, l->g_dst, 1);
            indirect_set(-1, 1, 4);
        } else if (l->n_lods > 1) {
            // The view's cuts, as the scene pass then draws them: the equal depth test needs the same.
            for (int i = 0; i < l->n_lods; i++) {
                if (l->lod_card[(size_t)i]) continue;
                uint32_t buffer = l->lod_buf[(size_t)i];
                int count = l->n_lod[(size_t)i];
                level_list_cut(l, i, l->lods[(size_t)i], false, nullptr, &buffer, &count);
                layer_draw_depth(l, l->lods[(size_t)i], buffer, count);
            }
        } else if (!l->card && l->model) {
            uint32_t buffer = l->buf;
            int count = l->n_near;
            list_cut(l, 0, nullptr, draw_reach(l, l->model, false), near_list_src(l), count, &buffer, &count);
            layer_draw_depth(l, l->model, buffer, count);
        }
    }
    gpu_cull(1);
}
