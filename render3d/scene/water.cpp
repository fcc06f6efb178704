/*
 * Keeps the list of water bodies and draws them as copies of one quad. Registering a body fills
 * the arrays and picks the reflecting plane, which needs no GPU; the program and mesh are made
 * once a context exists, at the latest by water_draw. water_draw sets the shared uniforms and
 * textures once, then the level, centre and extent of each body before its draw call.
 */
#include "render3d/scene/water.h"

#include "game/trip/maps.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/post.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/shadows.h"

WaterBodies water_bodies = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0};
WaterPlane water_plane = {-1, 0, 0, 0, 0, 0};
int water_flag = 0;
uint32_t water_prog = 0;
Mesh* water_mesh = nullptr;
float water_wade[3] = {0, 0, 0};
float water_rain = 0.0f;

static bool water_gpu_made = false;

void water_programs_init() {
    // The arrays are allocated once and kept; clearing only resets the count, so their pointers
    // stay valid from map to map.
    if (!water_bodies.level) {
        water_bodies.level = new float[WATER_MAX];
        water_bodies.cx = new float[WATER_MAX];
        water_bodies.cz = new float[WATER_MAX];
        water_bodies.ex = new float[WATER_MAX];
        water_bodies.ez = new float[WATER_MAX];
        water_bodies.reflects = new int[WATER_MAX];
        water_bodies.count = 0;
    }
    // The program and the quad wait for a context; the bodies do not.
    if (water_gpu_made || !(gpu_is_vulkan() || (gpu_backend == 1 && gl_window.context))) return;
    // Set before the build, so the build is tried once: if it yields no program, water_draw keeps
    // returning early.
    water_gpu_made = true;
    water_prog = program_build("water.vert", "water.frag", "");
    water_mesh = mesh_grid_new(2, 0.5f);
}

void water_bodies_clear() {
    water_bodies.count = 0;
    // The plane holds an index into the arrays, so it must go with the bodies; otherwise the next
    // reflecting body would not be taken.
    water_plane.index = -1;
    water_rects_stale();
    water_flag = 0;
}

int water_body_add(float level, float cx, float cz, float ex, float ez, bool reflects) {
    water_programs_init();
    WaterBodies& b = water_bodies;
    // A full list leaves the bodies, the plane and the flag untouched.
    if (b.count >= WATER_MAX) return -1;
    int i = b.count++;
    b.level[i] = level;
    b.cx[i] = cx;
    b.cz[i] = cz;
    b.ex[i] = ex;
    b.ez[i] = ez;
    b.reflects[i] = reflects ? 1 : 0;
    water_flag = 1;
    // The first reflecting body becomes the plane. A later one still gets its reflects entry, but
    // water_draw gives it no reflection, since that goes by the plane's index.
    if (reflects && water_plane.index < 0) {
        water_plane = {i, level, cx, cz, ex, ez};
        water_rects_stale();
    }
    return i;
}

void water_body_set_only(float level, float cx, float cz, float ex, float ez) {
    water_bodies_clear();
    water_body_add(level, cx, cz, ex, ez, true);
}

// A null map leaves the list empty and returns 0. For a map with more than WATER_MAX bodies the
// surplus is dropped, so the result can be lower than the map's own count.
int water_bodies_from_map(const MapDef* map) {
    water_bodies_clear();
    if (!map) return 0;
    int n = mapdef_body_count(map);
    for (int i = 0; i < n; i++)
        water_body_add(mapdef_body_level(map, i), mapdef_body_cx(map, i), mapdef_body_cz(map, i),
                       mapdef_body_ex(map, i), mapdef_body_ez(map, i), i == map->reflect_body);
    return water_bodies.count;
}

float water_clip_ellipse(int i) {
    if (i != water_plane.index) return 1.0f;
    // The longer half axis decides: the sea's 20000 gives 0, while a reflecting lake of 900 by 400
    // gives 1, as does exactly 10000.
    float e = water_bodies.ex[i] > water_bodies.ez[i] ? water_bodies.ex[i] : water_bodies.ez[i];
    return e > 10000.0f ? 0.0f : 1.0f;
}

void water_draw(uint32_t depth_tex) {
    if (!water_flag || water_bodies.count == 0) return;
    // Bodies may have been added before there was a context, so the program is asked for again
    // here.
    if (!water_prog) water_programs_init();
    if (!water_prog || !water_mesh) return;
    uint32_t p = water_prog;
    gpu_use_program(p);
    const CameraMatrices& cm = camera_matrices;
    gpu_uniform_mat4(gpu_uniform_location(p, "u_view"), cm.view.m);
    gpu_uniform_mat4(gpu_uniform_location(p, "u_proj"), cm.proj.m);
    gpu_uniform_mat4(gpu_uniform_location(p, "u_inv_vp"), cm.inv_vp_jittered.m);
    float sw = (float)post_w;
    float sh = (float)post_h;
    gpu_uniform2f(gpu_uniform_location(p, "u_screen"), sw, sh);
    gpu_uniform3f(gpu_uniform_location(p, "u_wade"), water_wade[0], water_wade[1], water_wade[2]);
    gpu_uniform1f(gpu_uniform_location(p, "u_rain"), water_rain);
    float refl = 0.0f;
    if (water_refl && water_plane.index >= 0) {
        gpu_tex_bind(p, "u_refl", 1, 1, (int)water_refl->color);
        gpu_bind_texture(1, water_refl->color);
        gpu_tex_param(1, (int)GL_TEXTURE_MIN_FILTER, (int)GL_LINEAR_MIPMAP_LINEAR);
        // The minifying filter set above reads the smaller levels, so they are rebuilt from the
        // current reflection image before the draw.
        gpu_tex_mipmaps(1);
        refl = 1.0f;
    }
    gpu_tex_bind(p, "u_depth", 0, 1, (int)depth_tex);
    int scene = post_water_copy ? (int)post_water_copy->color : 0;
    gpu_tex_bind(p, "u_scene", 2, 1, scene);
    light_uniforms_apply(p);
    shadow_uniforms_apply(p);
    scene_uniforms_apply(p);
    gpu_blend(0);
    gpu_blend_func((int)GL_SRC_ALPHA, (int)GL_ONE_MINUS_SRC_ALPHA);
    gpu_depth_write(1);
    gpu_cull(0);
    // Locations belong to the program, not to a body, so one lookup serves the whole loop.
    int l_level = gpu_uniform_location(p, "u_level"), l_center = gpu_uniform_location(p, "u_center");
    int l_extent = gpu_uniform_location(p, "u_extent"), l_on = gpu_uniform_location(p, "u_refl_on");
    int l_clip = gpu_uniform_location(p, "u_clip_ellipse");
    const WaterBodies& b = water_bodies;
    for (int i = 0; i < b.count; i++) {
        gpu_uniform1f(l_level, b.level[i]);
        gpu_uniform2f(l_center, b.cx[i], b.cz[i]);
        gpu_uniform2f(l_extent, b.ex[i], b.ez[i]);
        // The reflection image is made for one plane only, so the other bodies draw with it off;
        // refl is also 0 when there is no reflection target.
        gpu_uniform1f(l_on, i == water_plane.index ? refl : 0.0f);
        gpu_uniform1f(l_clip, water_clip_ellipse(i));
        gpu_draw(water_mesh);
    }
    gpu_blend(0);
}
