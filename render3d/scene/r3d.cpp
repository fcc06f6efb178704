#include "render3d/scene/r3d.h"

#include <malloc.h>

#include <cstdio>

#include "platform/window.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/hdr.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/shader.h"
#include "render3d/models/actor.h"
#include "render3d/models/impostor.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/frame_passes.h"
#include "render3d/scene/ground.h"
#include "render3d/scene/ortho.h"
#include "render3d/scene/post.h"
#include "render3d/scene/scene_params.h"
#include "render3d/scene/terrain_field.h"
#include "runtime/devswitch.h"

int r3d_ready = 0;
int r3d_no_shadow = 0;
int r3d_no_refl = 0;
int r3d_debug = 0;
int r3d_dbg_shadow = 0;
static int prepass_off_cache = -1;
// The heights' cache read asked for ahead of the steps, waiting for the context that names the device.
static bool heights_wanted = false;
uint32_t r3d_sky_program = 0;

extern SDL_Window* gl_game_window_sdl;

int r3d_window_w() { return gl_window.width; }
int r3d_window_h() { return gl_window.height; }

int r3d_aniso_level(int n) {
    if (n >= 16) return 16;
    if (n >= 8) return 8;
    if (n >= 4) return 4;
    if (n < 2) return 1;
    return 2;
}

void r3d_switches_read() {
    if (!r3d_dev()) {
        r3d_no_shadow = 0;
        r3d_no_refl = 0;
        scatter_no_trees = 0;
        scatter_no_blades = 0;
        scatter_no_cards = 0;
        lod_debug = 0;
        return;
    }
    r3d_no_shadow = r3d_dev_has("R3D_NOSHADOW");
    scatter_no_trees = r3d_dev_has("R3D_NOTREES");
    r3d_no_refl = r3d_dev_has("R3D_NOREFL");
    if (r3d_dev_has("R3D_DEBUG")) r3d_debug = 1;
    if (r3d_dev_has("R3D_DBGSHADOW")) r3d_dbg_shadow = 1;
    if (r3d_dev_has("R3D_NOGI")) {
        post_gi_strength = 0.0f;
        post_ao_strength = 0.0f;
        post_ssao_off = 1;
    }
    if (r3d_dev_has("R3D_MSAA")) post_samples = decimal_int(r3d_dev_getenv("R3D_MSAA"));
    scatter_no_blades = r3d_dev_has("R3D_NOBLADES");
    scatter_no_cards = r3d_dev_has("R3D_NOCARDS");
    lod_debug = r3d_dev_has("R3D_LODDBG");
    if (r3d_dev_has("R3D_ANISO")) tex_aniso_level = r3d_aniso_level(decimal_int(r3d_dev_getenv("R3D_ANISO"))) << 16;
}

int r3d_prepass_off() {
    if (prepass_off_cache < 0) prepass_off_cache = r3d_dev_has("R3D_NOPREPASS") ? 1 : 0;
    return prepass_off_cache;
}

void r3d_memory_setup() {
#ifdef __GLIBC__
    static bool done = false;
    if (done) return;
    done = true;
    mallopt(M_ARENA_MAX, 1);
#endif
}

// The heights' key names the device: their read starts once the context is up.
static void heights_prefetch_start() {
    if (!heights_wanted || !gpu_live()) return;
    heights_wanted = false;
    const MapRender& m = map_render;
    // The key reads the elevation range and origin.
    if (!m.dem.empty()) dem_place(m.dem_min, m.dem_max, m.dem_base, m.origin_x, m.origin_z);
    terrain_heights_prefetch(m.dem);
}

int r3d_context_create(int width, int height, const char* title) {
    r3d_memory_setup();
    r3d_switches_read();
    // The GPU layer draws on the window layer's game window.
    if (!gl_game_window_sdl) gl_game_window_sdl = window_handle();
    gpu_backend_choose();
    if (!gpu_context_create(width, height, title)) {
        printf("r3d: no OpenGL context\n");
        return 0;
    }
    if (r3d_dev_has("R3D_NOVSYNC")) gpu_vsync(0);
    printf("r3d: %dx%d on %s\n", r3d_window_w(), r3d_window_h(), gpu_renderer_name());
    prof_init();
    camera_init((float)r3d_window_w() / (float)r3d_window_h());
    heights_prefetch_start();
    return 1;
}

static std::string sky_hdri_path() { return shader_asset_root + "/hdri/kloofendal_48d_partly_cloudy_puresky_4k.hdr"; }

// Step 0: the sky and its light; a sky that cannot be read fails the step.
static int step_sky() {
    if (!sky_hdri_load(sky_hdri_path().c_str())) return 0;
    light_state_init();
    return 1;
}

// Step 1: the elevation and aerial images, then the height field.
// Heights made before from the same image, range and shape come from the bake cache, and the
// elevation image is then never decoded.
static void step_shape() {
    const MapRender& m = map_render;
    if (!m.dem.empty()) dem_place(m.dem_min, m.dem_max, m.dem_base, m.origin_x, m.origin_z);
    terrain_heights_from_cache(m.dem);
    if (terrain_heights_given && !m.dem.empty()) png_prefetch_forget(m.dem.c_str());
    if (!terrain_heights_given && !m.dem.empty()) {
        dem_load(m.dem.c_str(), m.dem_min, m.dem_max, m.dem_base, m.origin_x, m.origin_z);
        // Heights drawn without the image they are keyed on are not kept.
        if (!dem_tex) terrain_heights_key.clear();
    }
    if (!m.ortho.empty()) ortho_load(m.ortho.c_str());
    terrain_generate();
    dem_texture_free();
}

void r3d_images_prefetch() {
    r3d_memory_setup();
    // In the order the steps read them.
    std::vector<std::string> paths;
    if (!map_render.dem.empty()) paths.push_back(map_render.dem);
    if (!map_render.ortho.empty()) paths.push_back(map_render.ortho);
    for (const GroundTexFile& f : ground_tex_files) paths.push_back(shader_asset_root + "/textures/" + f.file);
    png_prefetch(paths, 2);
    hdr_prefetch(sky_hdri_path().c_str());
    heights_wanted = true;
    heights_prefetch_start();
}

void r3d_images_prefetch_end() {
    png_prefetch_drop();
    hdr_prefetch_drop();
    heights_wanted = false;
    terrain_heights_prefetch_drop();
    // The workers' arenas keep the pages of the files and streams they decoded.
    r3d_memory_trim();
}

int r3d_init_step(int step) {
    switch (step) {
    case 0:
        return step_sky();
    case 1:
        step_shape();
        return 1;
    case 2:
        // The terrain's shadow is baked by the first frame, under the sun it is drawn in (the sun path
        // is set after these steps, and nothing drawn before that frame reads the shadow): a bake here
        // would only be drawn over unseen.
        return 1;
    case 3:
        ground_materials_load();
        return 1;
    case 4:
        terrain_init();
        return 1;
    case 5:
        shadow_init();
        post_targets_create(r3d_window_w(), r3d_window_h());
        return 1;
    case 6:
        foliage_programs_init();
        actor_programs_init();
        return 1;
    case 7:
        grass_init();
        r3d_sky_program = program_build("fullscreen.vert", "sky.frag", "");
        fog_density = 13.0f / 65536.0f;
        fog_height_falloff = 131.0f / 65536.0f;
        r3d_ready = 1;
        if (gpu_is_gl()) gl_check_error("r3d init");
        return 1;
    default:
        return 1;
    }
}

int r3d_init_step_count() { return 8; }

void r3d_memory_trim() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void r3d_memory_hold() {
#ifdef __GLIBC__
    // A fixed threshold also stops glibc raising it on its own; the top pad grows the heap in large
    // steps, whose untouched pages cost nothing resident.
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
#endif
}

int r3d_init(int width, int height, const char* title) {
    if (!r3d_context_create(width, height, title)) return 0;
    int r = 1;
    for (int i = 0; i < r3d_init_step_count(); ++i) {
        r = r3d_init_step(i);
        if (!r) return 0;
    }
    return r;
}

int r3d_screenshot(const char* path) { return gpu_screenshot(path) ? 1 : 0; }

void r3d_present() { gpu_present(); }
