// The frame: the fixed pass list from the resize check to the copy of this frame's colour, and the
// resize of the camera and the screen targets.
#include <cstdio>
#include <cstdlib>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/gpu.h"
#include "render3d/models/actor.h"
#include "render3d/models/outline.h"
#include "render3d/scene/frame_passes.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/post.h"
#include "render3d/scene/r3d.h"
#include "render3d/vk/gvk.h"
#include "render3d/vk/gvk_output.h"
#include "runtime/devswitch.h"
#include "platform/clock.h"

int r3d_frame_number = 0;
float scene_time = 0.0f;
int prepass_done = 0;
static int resize_cycle_start = 0;
static int cam_log_cache = -1;
static bool keep_free_pages = false;  // the next frame does not give the allocator's free pages back

// The leading decimal integer of a text, with its sign.
static int lead_int(const char* s) {
    if (!s) return 0;
    int sign = 1;
    if (*s == '-') {
        sign = -1;
        ++s;
    } else if (*s == '+') {
        ++s;
    }
    return sign * decimal_int(s);
}

static void pass_begin(const char* name) { prof_pass_begin(name); }
static void pass_end() { prof_pass_end(); }
static void phase(const char* name) { prof_phase(name); }

void r3d_resize_cycle_size(int f, int* w, int* h) {
    static const int sizes[4][2] = {{1920, 1080}, {1440, 810}, {2560, 1440}, {1281, 721}};
    int k = (f / 4) % 4;
    *w = sizes[k][0];
    *h = sizes[k][1];
}

void r3d_resize() {
    int w = r3d_window_w(), h = r3d_window_h();
    camera_state.aspect = (float)w / (float)h;
    camera_update();
    post_targets_recreate(w, h);
    if (water_refl) {
        target_free(water_refl);
        delete water_refl;
        water_refl = nullptr;
    }
    printf("r3d: resized to %dx%d\n", w, h);
}

static void resize_cycle() {
    if (resize_cycle_start == 0 && r3d_dev_has("R3D_RESIZE_AT"))
        resize_cycle_start = lead_int(r3d_dev_getenv("R3D_RESIZE_AT"));
    int f = r3d_frame_number;
    if (resize_cycle_start <= 0 || f % 4 != 0 || f < resize_cycle_start) return;
    int w, h;
    r3d_resize_cycle_size(f, &w, &h);
    gl_drawable_set(w, h);
    r3d_resize();
}

static void camera_log() {
    if (cam_log_cache < 0) cam_log_cache = r3d_dev_has("R3D_CAM_LOG") ? 1 : 0;
    if (!cam_log_cache) return;
    const CameraState& c = camera_state;
    printf("cam %d pos %d %d %d yaw %d pitch %d jitter %d %d render %dx%d reset %d evalok %d fresh %d\n",
           r3d_frame_number, (int)(c.position.x * 1000.0f), (int)(c.position.y * 1000.0f),
           (int)(c.position.z * 1000.0f), (int)(c.yaw * 1000.0f), (int)(c.pitch * 1000.0f),
           (int)(dlss_jitter.jx * 1000000.0f), (int)(dlss_jitter.jy * 1000000.0f), post_w, post_h, dlss_state.reset,
           dlss_state.eval_ok, reflex_state.slept);
}

// The terrain shadow follows the sun once it has moved far enough (or, before the sun path, the sky).
static void shadow_rebake() {
    if (!((sun_path_on == 0 && sky_rot != terrain_shadow_rot) || sun_moves != terrain_shadow_gen)) return;
    terrain_shadow_gen = sun_moves;
    uint64_t t0 = clock_us();
    terrain_shadow_bake();
    prof_bake_add((int64_t)(clock_us() - t0));
}

R3dFrameCounters r3d_frame_counters() { return R3dFrameCounters{r3d_frame_number, post_frame, exposure_reset}; }

void r3d_frame_counters_set(const R3dFrameCounters& c) {
    // The frames drawn before the first shown one gave the free pages back as they began: the shown
    // frame would only fault the same pages in again.
    keep_free_pages = c.frame_number < r3d_frame_number;
    r3d_frame_number = c.frame_number;
    post_frame = c.post_frame;
    exposure_reset = c.exposure_reset;
}

void r3d_frame_undrawn() {
    if (r3d_ready && gpu_resize_check()) r3d_resize();
    camera_update();
}

static void lit_terrain_pass() {
    pass_begin("terrain");
    terrain_draw();
    pass_end();
    phase("terrain");
}

void r3d_frame(float t) {
    gpu_check("the time between frames");
    outlines_frame_begin();
    // The sky light that the sky's turning asked for since the last drawn frame.
    ibl_pending_build();
    if (!r3d_ready) return;

    // The GPU layer's resize check runs its own GL check after it.
    if (gpu_resize_check()) r3d_resize();
    // The frames before this one freed their first draws' scratch (and Vulkan's warm-up frames too).
    if (r3d_frame_number < 4 && !keep_free_pages) r3d_memory_trim();
    keep_free_pages = false;
    if (r3d_frame_number == 4) r3d_memory_hold();
    r3d_frame_number += 1;
    resize_cycle();
    scene_time = t;

    reflex_sim_end();
    prof_frame_record();
    prof_frame_begin();
    dlss_jitter_update();
    camera_update();
    camera_log();

    shadow_rebake();
    scatter_view_update();
    phase("shadow rebake");
    streams_update();
    phase("streaming");
    // OpenGL culls the grass after the foliage prepass, below.
    if (!gpu_is_gl()) {
        grass_cull_prepare();
        phase("grass cull");
    }

    if (!r3d_no_shadow) {
        pass_begin("shadow");
        shadow_pass(true);
        pass_end();
    }
    phase("shadow pass");

    bool water = water_flag != 0;
    if (water && !r3d_no_refl && water_reflection_test()) {
        pass_begin("water reflection");
        water_reflection_passes();
        pass_end();
        phase("reflection");
    }

    scene_target_bind();
    if (!r3d_prepass_off()) {
        pass_begin("foliage prepass");
        gpu_color_write(0);
        foliage_prepass();
        gpu_color_write(1);
        pass_end();
        prepass_done = 1;
        phase("foliage prepass");
    }
    // A software renderer runs the cull on its compute threads while the shadow maps and the prepass
    // are still rasterizing, and the barrier after it waits for them as the terrain's sun pass would:
    // at the start of the frame the main thread waited for the cull and then again for the raster.
    if (gpu_is_gl()) {
        grass_cull_prepare();
        phase("grass cull");
    }

    pass_begin("terrain sun");
    terrain_sun_prepare();
    pass_end();
    gpu_submit_queued();

    // Ground over the depth the sun pass laid waits until the vegetation stands on it, and then shades
    // only what it leaves in sight. It goes before the grass: a software renderer shades the ground
    // while the main thread sets the blades up, where after them it was the last raster the frame
    // waited for (the blades then cover ground already shaded; the picture is the same).
    const bool ground_last = terrain_lit_after_scene();
    // The sun pass counts to the terrain's phase either way.
    if (ground_last) phase("terrain");
    else lit_terrain_pass();

    // llvmpipe rasterizes a target's draws only once they are handed over (when the target changes or
    // is read): each part of the scene goes as it is set up, and is drawn while the next is.
    pass_begin("scene (vegetation)");
    scatter_draw();
    actors_draw();
    pass_end();
    prepass_done = 0;
    gpu_submit_queued();
    phase("vegetation");
    if (ground_last) {
        lit_terrain_pass();
        gpu_submit_queued();
    }

    pass_begin("grass");
    grass_draw();
    pass_end();
    gpu_submit_queued();
    phase("grass");

    pass_begin("sky");
    sky_draw();
    pass_end();

    pass_begin("resolve MSAA");
    msaa_resolve();
    pass_end();

    if (water) {
        pass_begin("water surface");
        water_scene_copy();
        target_bind(post_scene);
        gpu_depth_test(1);
        gpu_depth_func((int)GL_LESS);
        water_draw(post_depth_copy->depth);
        pass_end();
    }

    post_source = post_scene->color;
    post_source_w = post_w;
    post_source_h = post_h;

    if (dlss_ready()) {
        pass_begin("DLSS");
        post_source = dlss_evaluate();
        pass_end();
    }

    pass_begin("volumetric");
    volumetric_pass();
    pass_end();
    pass_begin("dof");
    dof_pass();
    pass_end();
    if (!post_ssao_off) {
        pass_begin("SSAO/GI");
        ssao_pass();
        pass_end();
    }
    pass_begin("bloom");
    bloom_pass();
    pass_end();

    pass_begin("tonemap+exposure");
    tonemap_pass(post_source);
    pass_end();
    phase("post");

    pass_begin("prev-colour copy");
    prev_colour_copy();
    pass_end();

    prof_collect();
    if (gpu_is_gl()) gl_check_error("frame");
}
