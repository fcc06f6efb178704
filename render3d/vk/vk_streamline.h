// NVIDIA Streamline on the Vulkan path: start-up and features, Reflex frame tokens, sleep and latency
// markers, and DLSS upscaling with its jitter, constants and resource tags. The records below are
// our own declarations of only the fields the program fills. On this platform no interposer
// exists, so Streamline stays down and every feature reads as absent.
#pragma once
#include <cstdint>

#include "render3d/vk/vk_api.h"

// Record header: next pointer (always empty), structure-type GUID, structure version.
struct SlHeader {
    const void* next;
    uint32_t g1;
    uint16_t g2, g3;
    uint8_t g4[8];
    uint32_t version;
};

enum : uint32_t { SL_DLSS = 0, SL_REFLEX = 3, SL_PCL = 4, SL_DLSS_FG = 1000, SL_DLSS_RR = 1001 };

struct SlPreferences {
    SlHeader h;
    int show_console;
    int log_level;  // 0 off, 2 verbose
    const uint16_t* log_path;
    const char* const* plugin_paths;
    uint32_t plugin_path_count;
    void* alloc_cb;
    void* release_cb;
    void* log_cb;
    uint64_t flags;
    const uint32_t* features;
    uint32_t feature_count;
    uint32_t application_id;
    uint32_t engine;
    const char* engine_version;
    const char* project_id;
    uint32_t render_api;
};

struct SlAdapterInfo {
    SlHeader h;
    const void* luid;
    uint32_t luid_size;
    VkPhysicalDevice vk_physical_device;
};

struct SlViewportHandle {
    SlHeader h;
    uint32_t value;
};

struct SlFrameToken;  // opaque, Streamline's own

struct SlReflexOptions {
    SlHeader h;
    int mode;
    uint32_t frame_limit_us;
    int use_markers;
    uint16_t virtual_key;
    uint32_t thread_id;
};

struct SlDLSSOptions {
    SlHeader h;
    int mode;
    uint32_t output_width, output_height;
    float sharpness, pre_exposure, exposure_scale;
    int colour_hdr;
    int indicator_invert_x, indicator_invert_y;
    uint32_t presets[6];  // DLAA, quality, balanced, performance, ultra performance, ultra quality
    int auto_exposure;
    int alpha_upscaling;
};

struct SlDLSSOptimalSettings {
    SlHeader h;
    uint32_t render_width, render_height;
    float sharpness;
    uint32_t min_width, min_height, max_width, max_height;
};

struct SlConstants {
    SlHeader h;
    float view_to_clip[16], clip_to_view[16], clip_to_lens_clip[16];
    float clip_to_prev_clip[16], prev_clip_to_clip[16];
    float jitter_offset[2], mv_scale[2], pinhole_offset[2];
    float camera_pos[3], camera_up[3], camera_right[3], camera_fwd[3];
    float camera_near, camera_far, camera_fov, camera_aspect;
    float motion_invalid;
    int depth_inverted, camera_motion_included, motion_3d, reset, orthographic, mv_dilated, mv_jittered;
    float min_separation;
};

struct SlResource {
    SlHeader h;
    uint32_t type;  // 1 2D texture
    VkImage native;
    VkDeviceMemory memory;
    VkImageView view;
    uint32_t state;
    uint32_t width, height;
    uint32_t format;
    uint32_t mips, layers;
    uint32_t usage;
};

struct SlResourceTag {
    SlHeader h;
    const SlResource* resource;
    uint32_t type;
    uint32_t lifecycle;
    uint32_t extent[4];
};

// The Streamline state of the run.
struct StreamlineState {
    int up;
    int dlss, dlss_rr, dlss_fg, reflex, pcl;  // supported flags
    int dlss_mode;                              // the setting value 0..4
    int reflex_mode;
    SlFrameToken* token;  // this frame's, null none
    uint32_t frame_index;  // tokens asked for so far
    SlViewportHandle viewport;
    uint16_t log_path[1024];
};
extern StreamlineState streamline_state;

struct ReflexState {
    int slept;         // the sleep step ran since the renderer frame last started
    int last_mode;     // -1 before the first successful options call
    void* sleep_fn;
    void* marker_fn;
};
extern ReflexState reflex_state;

struct DlssState {
    SlDLSSOptions options;
    int opt_mode, opt_w, opt_h;        // key of the last accepted options
    int size_mode, size_w, size_h;     // key of the optimal size
    int render_w, render_h;
    float jitter_px, jitter_py, jitter_cx, jitter_cy;
    SlConstants constants;
    SlResource resources[4];
    SlResourceTag tags[4];
    const SlHeader* inputs[1];
    int tags_made;
    float prev_vp[16];
    int have_prev;
    int reset;
    int eval_ok;
    int fail_told;
    struct Target* mv;
    struct Target* out;
};
extern DlssState dlss_state;

// The Streamline module: the interposer when it is the loaded Vulkan library; a test module handed
// over by sl_module_set. Entry points are looked up by name on first use; a failed lookup is
// tried again next time and the call fails with a non-zero result.
void sl_module_set(void* handle);
void* sl_module();
// Back to the state at program start (tests).
void streamline_reset();

void sl_guid_fill(SlHeader* h, const uint16_t pieces[8], uint32_t version);
uint64_t sl_sdk_version();
void* sl_function(uint32_t feature, const char* name);

void streamline_allow();
void streamline_init();
void streamline_features(VkPhysicalDevice phys);
void streamline_shutdown();

void reflex_mode_set(int value);
int reflex_on();
void reflex_sleep();
void reflex_options_apply();
void reflex_marker(int marker);
// The renderer frame start: the sleep step when none ran, markers 1 and 2.
void reflex_sim_end();
// Around the present: markers 3 and 4 before it; marker 5 and the next sleep step after it.
void reflex_render_end();
void reflex_present_end();

void dlss_mode_set(int value);
int dlss_sl_mode(int value);
int dlss_on();
int dlss_ready();
void dlss_options_fill(int w, int h);
void dlss_optimal_size();
int dlss_render_width();
int dlss_render_height();
float halton(int i, int b);
void dlss_jitter_update();
// The jitter for a frame index counter and scene size (the pattern of dlss_jitter_update).
void dlss_jitter_of(uint32_t counter, int scene_w, int scene_h, float* px, float* py, float* cx, float* cy);
void mat4_vk_clip(float out[16]);
void dlss_targets_ensure();
void dlss_constants();
// The texture the post chain continues from; sets the post chain's input size.
uint32_t dlss_evaluate();
