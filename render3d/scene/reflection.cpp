/*
 * Decides whether the water plane needs its mirror image this frame and draws that image into
 * water_refl. water_reflection_test looks through a list of wet rectangles, built at its first
 * call after water_rects_stale, and skips those out of view or behind the ground.
 * water_reflection_passes mirrors the shared camera about the water level, draws terrain, scatter,
 * actors and sky with it, then puts the camera back. The rectangles, the target and its divider
 * are kept between frames until they are marked stale, dropped or reset.
 */
#include "render3d/scene/reflection.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/prof.h"
#include "render3d/models/actor.h"
#include "render3d/models/scatter.h"
#include "render3d/scene/post.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/sky.h"
#include "render3d/scene/terrain_draw.h"
#include "render3d/scene/terrain_height.h"
#include "render3d/scene/water.h"
#include "runtime/devswitch.h"

static DevFlag dump_refl = {"R3D_DUMP_REFL", -1, 0};

// A count of -1 means not built yet; 0 means built and found dry, so the test then answers false.
WaterRects water_rects = {{}, -1, {}, 0, 0, 0.0f, 0, 0};
Target* water_refl = nullptr;
int water_refl_div = 2;
int terrain_in_reflection = 0;

// Saved camera: view, jittered view-projection and its inverse.
static Mat4* refl_saved = nullptr;
static bool refl_dumped = false;
// -1 not read, 0 off, 1 on; the debug switch also 2 once its line is out.
static int refl_always = -1, refl_dbg = -1;

// -2^31, lower than any ground: the clip height outside the reflection.
static constexpr float kNoClip = -2147483648.0f;

// Must follow a change of the water plane or the terrain heights, since the test rebuilds only on
// a negative count.
void water_rects_stale() { water_rects.count = -1; }

void water_rect_add(float x0, float z0, float x1, float z1) {
    WaterRects& w = water_rects;
    if (w.count < 0) w.count = 0;
    // Cutting to count first drops the floats of an older list, so four floats per rectangle
    // always match the count.
    w.rects.resize((size_t)w.count * 4);
    w.rects.insert(w.rects.end(), {x0, z0, x1, z1});
    w.count++;
}

// A block is its box plus the half-open range of rectangles added since first, so one box test can
// skip them all. A block that gained none is not stored.
void water_block_add(float x0, float z0, float x1, float z1, int first) {
    WaterRects& w = water_rects;
    if (w.count <= first) return;
    w.blocks.resize((size_t)w.n_blocks * 6);
    w.blocks.insert(w.blocks.end(), {x0, z0, x1, z1, (float)first, (float)w.count});
    w.n_blocks++;
}

// Tests the centre, then four points o away on both axes, so that a shore crossing only a corner
// still counts as wet. An o of 0 tests the centre alone.
int water_cell_wet(float x, float z, float o) {
    float L = water_plane.level;
    if (terrain_height_bilinear(x, z) < L) return 1;
    if (o == 0.0f) return 0;
    const float d[4][2] = {{-o, -o}, {o, -o}, {-o, o}, {o, o}};
    for (const auto& p : d)
        if (terrain_height_bilinear(x + p[0], z + p[1]) < L) return 1;
    return 0;
}

void water_rects_build() {
    WaterRects& w = water_rects;
    const WaterPlane& pl = water_plane;
    float L = pl.level;
    float half = (float)terrain_frame.half;
    float bx0 = pl.cx - pl.ex, bx1 = pl.cx + pl.ex, bz0 = pl.cz - pl.ez, bz1 = pl.cz + pl.ez;
    float x0 = std::fmax(bx0, terrain_frame.origin_x - half), x1 = std::fmin(bx1, terrain_frame.origin_x + half);
    float z0 = std::fmax(bz0, terrain_frame.origin_z - half), z1 = std::fmin(bz1, terrain_frame.origin_z + half);
    bool fine = x0 < x1 && z0 < z1;
    int nx = 0, nz = 0;
    float cell = 32.0f;
    if (fine) {
        float longer = std::fmax(x1 - x0, z1 - z0);
        // At most 512 cells fit the longer side: 20480 units would need 640 cells of 32, so the
        // cell becomes 40.
        if (longer / 32.0f > 512.0f) cell = longer / 512.0f;
        // The extra cell covers the remainder: 100 units at cell 32 give 3 + 1 cells, reaching to
        // 128.
        nx = (int)((x1 - x0) / cell) + 1;
        nz = (int)((z1 - z0) / cell) + 1;
    }
    w.cell = fine ? cell : 0.0f;
    w.nx = nx;
    w.nz = nz;
    w.count = 0;
    w.n_blocks = 0;
    w.rects.clear();
    w.blocks.clear();
    // The 4096 is the 64 x 64 coarse cells added below; the one extra block is theirs.
    w.rects.reserve(((size_t)nx * nz + 4096) * 4);
    w.blocks.reserve(((size_t)((nx + 7) / 8) * ((nz + 7) / 8) + 1) * 6);
    for (int bz = 0; bz < nz; bz += 8)
        for (int bx = 0; bx < nx; bx += 8) {
            int first = w.count;
            for (int j = bz; j < bz + 8 && j < nz; j++)
                for (int i = bx; i < bx + 8 && i < nx; i++) {
                    float cx0 = x0 + (float)i * cell, cz0 = z0 + (float)j * cell;
                    if (water_cell_wet(cx0 + cell * 0.5f, cz0 + cell * 0.5f, 0.45f * cell))
                        water_rect_add(cx0, cz0, cx0 + cell, cz0 + cell);
                }
            float ox = x0 + (float)bx * cell, oz = z0 + (float)bz * cell;
            water_block_add(ox, oz, ox + 8.0f * cell, oz + 8.0f * cell, first);
        }
    // Water outside the terrain square gets a coarse 64 x 64 grid over the whole plane, kept as a
    // single last block.
    int first = w.count;
    float sx = 2.0f * pl.ex / 64.0f, sz = 2.0f * pl.ez / 64.0f;
    for (int j = 0; j < 64; j++)
        for (int i = 0; i < 64; i++) {
            float cx0 = bx0 + (float)i * sx, cz0 = bz0 + (float)j * sz;
            float cx1 = cx0 + sx, cz1 = cz0 + sz;
            // Only cells wholly inside the fine area are left out; one straddling its edge stays,
            // so overlap is possible but a gap is not.
            if (fine && cx0 >= x0 && cx1 <= x1 && cz0 >= z0 && cz1 <= z1) continue;
            if (terrain_height_bilinear(cx0 + sx * 0.5f, cz0 + sz * 0.5f) < L) water_rect_add(cx0, cz0, cx1, cz1);
        }
    water_block_add(bx0, bz0, bx1, bz1, first);
}

// Outside means all four corners lie behind the same one of the first four planes. A rectangle
// that misses the view only past a corner still passes, which errs towards drawing.
bool water_rect_in_view(float x0, float z0, float x1, float z1) {
    const float* p = camera_matrices.planes;
    if (!p) return true;
    float L = water_plane.level;
    for (int k = 0; k < 4; k++) {
        const float* q = p + k * 4;
        float by = q[1] * L + q[3];
        if (q[0] * x0 + by + q[2] * z0 < 0 && q[0] * x1 + by + q[2] * z0 < 0 && q[0] * x0 + by + q[2] * z1 < 0 &&
            q[0] * x1 + by + q[2] * z1 < 0)
            return false;
    }
    return true;
}

bool water_rect_index_in_view(int i) {
    const float* r = &water_rects.rects[(size_t)i * 4];
    return water_rect_in_view(r[0], r[1], r[2], r[3]);
}

int water_point_hidden(float x, float z) {
    float L = water_plane.level;
    float g = terrain_height_bilinear(x, z);
    if (L + 0.05f < g || !camera_sphere_visible(x, L, z, 0.5f)) return 1;
    const Vec3& c = camera_state.position;
    if (!(c.y > L)) return 0;
    float dx = x - c.x, dz = z - c.z;
    // The margin grows with distance, about 0.004 per unit: 1000 units away it is 0.5 + 4.0 = 4.5.
    // Ground must rise above the sight line by more than this to hide the point.
    float m = 0.5f + std::sqrt(dx * dx + dz * dz) * (262.0f / 65536.0f);
    for (int i = 1; i <= 7; i++) {
        float t = (float)i / 8.0f;
        float y = c.y + (L - c.y) * t;
        if (y + m < terrain_height_bilinear(c.x + dx * t, c.z + dz * t)) return 1;
    }
    return 0;
}

// Hidden only when the centre and four points near the corners all are; the first visible one ends
// the search.
int water_rect_hidden(int i) {
    const float* r = &water_rects.rects[(size_t)i * 4];
    float fx = (r[0] + r[2]) * 0.5f, fz = (r[1] + r[3]) * 0.5f;
    float hx = 0.45f * (r[2] - r[0]), hz = 0.45f * (r[3] - r[1]);
    if (!water_point_hidden(fx, fz)) return 0;
    const float d[4][2] = {{-hx, -hz}, {hx, -hz}, {-hx, hz}, {hx, hz}};
    for (const auto& p : d)
        if (!water_point_hidden(fx + p[0], fz + p[1])) return 0;
    return 1;
}

// Every doubtful case answers true, as a needless reflection costs time but a missing one shows.
bool water_reflection_test() {
    if (water_plane.index < 0) return false;
    if (refl_always < 0) refl_always = r3d_dev_has("R3D_REFL_ALWAYS") ? 1 : 0;
    if (refl_always) return true;
    if (!height_field) return true;
    WaterRects& w = water_rects;
    if (w.count < 0) {
        uint64_t t0 = clock_us();
        water_rects_build();
        w.build_us = (int64_t)(clock_us() - t0);
    }
    if (refl_dbg < 0) refl_dbg = r3d_dev_has("R3D_REFL_DBG") ? 1 : 0;
    if (refl_dbg == 1) {
        refl_dbg = 2;
        int in_view = 0, hidden = 0;
        for (int i = 0; i < w.count; i++) {
            if (!water_rect_index_in_view(i)) continue;
            in_view++;
            hidden += water_rect_hidden(i);
        }
        printf("water reflection test: %d wet rectangles in %d blocks (built in %lld us), %d in view, %d of them "
               "behind the ground\n",
               w.count, w.n_blocks, (long long)w.build_us, in_view, hidden);
    }
    int tested = 0;
    for (int b = 0; b < w.n_blocks; b++) {
        const float* k = &w.blocks[(size_t)b * 6];
        if (!water_rect_in_view(k[0], k[1], k[2], k[3])) continue;
        for (int i = (int)k[4]; i < (int)k[5]; i++) {
            if (!water_rect_index_in_view(i)) continue;
            // Bounds the cost: with 16 rectangles found hidden, a 17th in view is taken as visible
            // untested.
            if (tested >= 16) return true;
            if (!water_rect_hidden(i)) return true;
            tested++;
        }
    }
    return false;
}

int water_refl_div_parse(const char* text, int current) {
    if (!text) return current;
    int n = decimal_int(text);
    return n >= 1 ? n : current;
}

void water_reflection_drop() {
    if (!water_refl) return;
    target_free(water_refl);
    delete water_refl;
    water_refl = nullptr;
}

// Dropping the target makes the next pass create it at the new size.
void water_refl_divider_set(int div) {
    if (div < 1 || div == water_refl_div) return;
    water_refl_div = div;
    water_reflection_drop();
}

static void phase(const char* name) {
    prof_phase(name);
}

void water_reflection_passes() {
    if (water_plane.index < 0) return;
    if (!water_refl) {
        if (r3d_dev_has("R3D_REFLDIV")) {
            int d = water_refl_div_parse(r3d_dev_getenv("R3D_REFLDIV"), water_refl_div);
            if (d != decimal_int(r3d_dev_getenv("R3D_REFLDIV")))
                printf("r3d: R3D_REFLDIV below 1 ignored; the reflection keeps divider %d\n", water_refl_div);
            water_refl_div = d;
        }
        int rw = post_w, rh = post_h;
        // The size is fixed here, so a new render size shows only after a drop. The floor of 1
        // keeps a large divider from giving an empty target.
        int w = rw / water_refl_div, h = rh / water_refl_div;
        water_refl = target_new(w > 0 ? w : 1, h > 0 ? h : 1, (int)GL_RGBA16F, (int)GL_RGBA, (int)GL_HALF_FLOAT, 1,
                                (int)GL_LINEAR);
        if (!refl_saved) refl_saved = new Mat4[3];
    }
    CameraMatrices& cm = camera_matrices;
    mat4_copy(&refl_saved[0], &cm.view);
    mat4_copy(&refl_saved[1], &cm.vp_jittered);
    mat4_copy(&refl_saved[2], &cm.inv_vp_jittered);
    Vec3 saved_pos = camera_state.position;
    float L = water_plane.level;
    // M maps y to 2L - y: at level 10, a point at 13 lands at 7. The camera position below is
    // mirrored the same way.
    Mat4 M;
    mat4_identity(&M);
    M.m[5] = -1.0f;
    M.m[13] = 2.0f * L;
    mat4_mul(&cm.view, &refl_saved[0], &M);
    mat4_mul(&cm.vp_jittered, &cm.proj, &cm.view);
    mat4_inverse(&cm.inv_vp_jittered, &cm.vp_jittered);
    camera_state.position.y = 2.0f * L - saved_pos.y;
    // 3277 / 65536 is 0.05, so the clip height lies just under the water level.
    reflection_clip_y = L - 3277.0f / 65536.0f;
    target_bind(water_refl);
    gpu_depth_test(1);
    gpu_depth_func((int)GL_LESS);
    gpu_depth_write(1);
    gpu_cull(1);
    // Mirroring reverses the triangles' winding, so the faces to drop are now the front ones.
    gpu_cull_face((int)GL_FRONT);
    gpu_clear_color(0, 0, 0, 65536);
    gpu_clear((int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    terrain_in_reflection = 1;
    // Kept because a developer switch may already have turned the blades off.
    int blades = scatter_no_blades;
    scatter_no_blades = 1;
    scatter_frozen = 1;
    phase("reflection setup");
    gpu_clip_plane(1);
    terrain_draw();
    phase("reflection terrain");
    scatter_draw();
    actor_refl_on = 1;
    actor_refl_level = L;
    actors_draw();
    actor_refl_on = 0;
    gpu_clip_plane(0);
    phase("reflection scene");
    sky_draw();
    phase("reflection sky");
    terrain_in_reflection = 0;
    scatter_no_blades = blades;
    scatter_frozen = 0;
    gpu_cull_face((int)GL_BACK);
    if (!refl_dumped && r3d_dev_flag(&dump_refl)) {
        refl_dumped = true;
        tex_write_ppm((int)water_refl->color, water_refl->w, water_refl->h, "build/dbg_refl.ppm");
    }
    reflection_clip_y = kNoClip;
    mat4_copy(&cm.view, &refl_saved[0]);
    mat4_copy(&cm.vp_jittered, &refl_saved[1]);
    mat4_copy(&cm.inv_vp_jittered, &refl_saved[2]);
    camera_state.position = saved_pos;
    // The default framebuffer is left bound, so the caller must bind its own target before drawing
    // the scene.
    gpu_fb_bind(gpu_default_fb());
}

// The next test reads the developer switches again and rebuilds the rectangles; the saved-matrix
// storage is kept for reuse.
void water_reflection_reset() {
    water_reflection_drop();
    water_rects = {{}, -1, {}, 0, 0, 0.0f, 0, 0};
    water_refl_div = 2;
    refl_dumped = false;
    refl_always = refl_dbg = -1;
    terrain_in_reflection = 0;
}
