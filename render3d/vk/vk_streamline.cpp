/*
 * Drives NVIDIA Streamline through a module handle given to sl_module_set: entry points are found
 * by name, then streamline_init and streamline_features start it and record what the adapter
 * supports. Each frame is identified by a token that reflex_sleep obtains; the Reflex markers and
 * the DLSS calls all use that token. For DLSS, dlss_render_width and dlss_render_height give the
 * size to draw at, dlss_jitter_update picks the subpixel offset, and dlss_evaluate upscales the
 * scene and returns the texture to go on with. The state lives in globals, and the records handed
 * to the module point into them.
 */
#include "render3d/vk/vk_streamline.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render3d/gpu/camera.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/target.h"
#include "render3d/gpu/vecmath.h"
#include "render3d/scene/post.h"
#include "render3d/vk/gvk.h"
#include "render3d/vk/gvk_output.h"
#include "runtime/devswitch.h"

#ifndef TV_SL_PROJECT_ID
#define TV_SL_PROJECT_ID ""
#endif

StreamlineState streamline_state = {};
// The -1 matches no ordinary mode, so reflex_options_apply sends the options the first time even
// when the mode is 0.
ReflexState reflex_state = {0, -1, nullptr, nullptr};
// The -1 modes make the first size query and the first options call go through. reset starts at 1
// because there is no earlier frame to build on, and eval_ok starts at 1 because
// dlss_jitter_update gives no jitter without it.
static DlssState dlss_state_start() {
    DlssState d = {};
    d.opt_mode = d.size_mode = -1;
    d.reset = 1;
    d.eval_ok = 1;
    return d;
}
DlssState dlss_state = dlss_state_start();

// Entry points of the module, looked up by name on first use.
enum SlEntry { SL_INIT, SL_SHUTDOWN, SL_SUPPORTED, SL_FEATURE_FN, SL_TOKEN, SL_TAG, SL_CONSTANTS, SL_EVALUATE, SL_ENTRIES };
// Indexed by SlEntry, so the names must keep the order of the enum.
static const char* const sl_entry_names[SL_ENTRIES] = {
    "slInit",           "slShutdown",       "slIsFeatureSupported", "slGetFeatureFunction",
    "slGetNewFrameToken", "slSetTagForFrame", "slSetConstants",       "slEvaluateFeature"};
static struct {
    void* handle;
    void* fn[SL_ENTRIES];
    int init_failed;  // slInit failed: never tried again in the run
} sl_mod = {};

// dlsym returns untyped pointers, so these signatures have to match the module's exactly; the
// compiler cannot check them. Where a result is tested, 0 means success.
typedef int (*SlInitFn)(const SlPreferences*, uint64_t);
typedef int (*SlShutdownFn)();
typedef int (*SlSupportedFn)(uint32_t, const SlAdapterInfo*);
typedef int (*SlFeatureFnFn)(uint32_t, const char*, void**);
typedef int (*SlTokenFn)(SlFrameToken**, const uint32_t*);
typedef int (*SlTagFn)(const SlFrameToken*, const SlViewportHandle*, const SlResourceTag*, uint32_t, VkCommandBuffer);
typedef int (*SlConstantsFn)(const SlConstants*, const SlFrameToken*, const SlViewportHandle*);
typedef int (*SlEvaluateFn)(uint32_t, const SlFrameToken*, const SlHeader* const*, uint32_t, VkCommandBuffer);
typedef int (*SlReflexOptionsFn)(const SlReflexOptions*);
typedef int (*SlReflexSleepFn)(const SlFrameToken*);
typedef int (*SlMarkerFn)(uint32_t, const SlFrameToken*);
typedef int (*SlOptimalFn)(const SlDLSSOptions*, SlDLSSOptimalSettings*);
typedef int (*SlDlssOptionsFn)(const SlViewportHandle*, const SlDLSSOptions*);

// Structure-type identifiers of the records, as eight 16-bit pieces.
static const uint16_t guid_preferences[8] = {0x1ca1, 0x0ba1, 0x7a51, 0x47d3, 0x9b18, 0x1a77, 0x0000, 0x0001};
static const uint16_t guid_adapter[8] = {0x1ca1, 0x0ba1, 0x7a51, 0x47d3, 0x9b18, 0x1a77, 0x0000, 0x0002};
static const uint16_t guid_viewport[8] = {0x1ca1, 0x0ba1, 0x7a51, 0x47d3, 0x9b18, 0x1a77, 0x0000, 0x0003};
static const uint16_t guid_reflex[8] = {0x1ca1, 0x0ba1, 0x7a51, 0x47d3, 0x9b18, 0x1a77, 0x0000, 0x0004};
static const uint16_t guid_dlss_options[8] = {0x1ca1, 0x0ba1, 0x7a51, 0x47d3, 0x9b18, 0x1a77, 0x0000, 0x0005};
static const uint16_t guid_dlss_optimal[8] = {0x1ca1, 0x0ba1, 0x7a51, 0x47d3, 0x9b18, 0x1a77, 0x0000, 0x0006};
static const uint16_t guid_constants[8] = {0x1ca1, 0x0ba1, 0x7a51, 0x47d3, 0x9b18, 0x1a77, 0x0000, 0x0007};
static const uint16_t guid_resource[8] = {0x1ca1, 0x0ba1, 0x7a51, 0x47d3, 0x9b18, 0x1a77, 0x0000, 0x0008};
static const uint16_t guid_tag[8] = {0x1ca1, 0x0ba1, 0x7a51, 0x47d3, 0x9b18, 0x1a77, 0x0000, 0x0009};

static uint16_t swap16(uint16_t v) { return (uint16_t)((v >> 8) | (v << 8)); }

// Writes the eight pieces into the header's GUID fields and clears the chain pointer. The last
// four pieces become bytes with the high one first: on a little-endian machine 0x1234 is swapped
// to 0x3412, which lies in memory as 12 34.
void sl_guid_fill(SlHeader* h, const uint16_t p[8], uint32_t version) {
    h->next = nullptr;
    h->g1 = ((uint32_t)p[0] << 16) | p[1];
    h->g2 = p[2];
    h->g3 = p[3];
    for (int i = 0; i < 4; ++i) {
        uint16_t be = swap16(p[4 + i]);  // high byte first
        memcpy(h->g4 + 2 * i, &be, 2);
    }
    h->version = version;
}

// Packs 2, 14 and 1 into 16-bit fields from the top down, with 0xfedc in the lowest field.
// streamline_init passes the result to slInit.
uint64_t sl_sdk_version() { return (2ull << 48) | (14ull << 32) | (1ull << 16) | 0xfedc; }

// Clearing the whole record drops entry points that belong to the previous handle, and also lets
// slInit be tried again after a failure. The old handle is not closed here, so that stays with the
// caller.
void sl_module_set(void* handle) {
    sl_mod = {};
    sl_mod.handle = handle;
    gvk_streamline_loaded = handle ? 1 : 0;
}

void* sl_module() { return sl_mod.handle; }

// Null also marks a name not looked up yet, so a name that was not found is searched for again on
// the next call. Without a module the result is null, and callers must test it.
static void* sl_entry(SlEntry e) {
    if (!sl_mod.handle) return nullptr;
    if (!sl_mod.fn[e]) sl_mod.fn[e] = dlsym(sl_mod.handle, sl_entry_names[e]);
    return sl_mod.fn[e];
}

// A missing entry point counts as a failed call.
constexpr int SL_MISSING = -1;

// Feature functions come from slGetFeatureFunction rather than from dlsym. Nothing is cached here;
// the Reflex callers that run each frame keep the pointer in reflex_state.
void* sl_function(uint32_t feature, const char* name) {
    auto f = (SlFeatureFnFn)sl_entry(SL_FEATURE_FN);
    void* out = nullptr;
    if (!f || f(feature, name, &out) != 0) return nullptr;
    return out;
}

// Puts the globals back to their starting values without calling the module. If the module is up,
// streamline_shutdown has to run first, because it does nothing once up is 0.
void streamline_reset() {
    sl_mod = {};
    streamline_state = {};
    reflex_state = {0, -1, nullptr, nullptr};
    dlss_state = dlss_state_start();
    dlss_jitter = {0.0f, 0.0f};
}

// ---- start-up -------------------------------------------------------------------------------

void streamline_allow() {
    if (!r3d_dev_has("R3D_NO_STREAMLINE")) vk_streamline_want(1);
}

// Does nothing without a module, when already up, or after a failed slInit, so repeated calls are
// harmless. Only success sets up, which the feature queries and the frame functions depend on.
void streamline_init() {
    StreamlineState& s = streamline_state;
    if (s.up || !sl_mod.handle || sl_mod.init_failed) return;
    static const uint32_t features[5] = {SL_DLSS, SL_REFLEX, SL_PCL, SL_DLSS_RR, SL_DLSS_FG};
    SlPreferences p = {};
    sl_guid_fill(&p.h, guid_preferences, 1);
    p.show_console = 0;
    p.log_level = 0;
    if (r3d_dev_has("R3D_SL_LOG")) {
        const char* v = r3d_dev_getenv("R3D_SL_LOG");
        size_t n = v ? strlen(v) : 0;
        // Leaves room for the terminating 0 at index 1023 when the path is cut.
        if (n > 1023) n = 1023;
        // The copy goes into global state, so the path outlives this call. Going through uint8_t
        // keeps bytes above 127 from turning negative if the elements are wider than a char.
        for (size_t i = 0; i < n; ++i) s.log_path[i] = (uint8_t)v[i];
        s.log_path[n] = 0;
        p.log_level = 2;
        p.log_path = s.log_path;
    }
    // Command-list state tracking off (1) and frame-based resource tagging (128). Over-the-air
    // updates and downloaded plug-ins stay off: no code fetched at run time is loaded.
    p.flags = 1 | 128;
    p.features = features;
    p.feature_count = 5;
    p.application_id = 0;
    p.engine = 0;
    p.engine_version = "kavel render3d";
    p.project_id = TV_SL_PROJECT_ID;
    p.render_api = 2;
    auto f = (SlInitFn)sl_entry(SL_INIT);
    int r = f ? f(&p, sl_sdk_version()) : SL_MISSING;
    if (r != 0) {
        printf("r3d: streamline: slInit failed (%d); DLSS and Reflex are off\n", r);
        sl_mod.init_failed = 1;
        return;
    }
    s.up = 1;
    // This one viewport handle serves the DLSS options, constants, tags and evaluate input, so it
    // is filled once here.
    sl_guid_fill(&s.viewport.h, guid_viewport, 1);
    s.viewport.value = 0;
}

// Has to follow streamline_init, as it returns at once while up is 0. Each feature is asked for on
// its own, and a missing entry point or a nonzero result leaves its flag at 0, which keeps dlss_on
// or reflex_on false.
void streamline_features(VkPhysicalDevice phys) {
    StreamlineState& s = streamline_state;
    if (!s.up) return;
    SlAdapterInfo a = {};
    sl_guid_fill(&a.h, guid_adapter, 1);
    a.vk_physical_device = phys;
    auto f = (SlSupportedFn)sl_entry(SL_SUPPORTED);
    auto sup = [&](uint32_t feature) { return f && f(feature, &a) == 0 ? 1 : 0; };
    s.dlss = sup(SL_DLSS);
    s.dlss_rr = sup(SL_DLSS_RR);
    s.dlss_fg = sup(SL_DLSS_FG);
    s.reflex = sup(SL_REFLEX);
    s.pcl = sup(SL_PCL);
    printf("r3d: streamline: DLSS %d, ray reconstruction %d, frame generation %d, Reflex %d\n", s.dlss, s.dlss_rr,
           s.dlss_fg, s.reflex);
}

void streamline_shutdown() {
    if (!streamline_state.up) return;
    auto f = (SlShutdownFn)sl_entry(SL_SHUTDOWN);
    if (f) f();
    streamline_state.up = 0;
}

// ---- Reflex ---------------------------------------------------------------------------------

void reflex_mode_set(int value) {
    if (r3d_dev_has("R3D_REFLEX")) value = decimal_int(r3d_dev_getenv("R3D_REFLEX"));
    streamline_state.reflex_mode = value;
}

int reflex_on() { return streamline_state.reflex_mode > 0 && streamline_state.reflex && streamline_state.up; }

void reflex_options_apply() {
    StreamlineState& s = streamline_state;
    // Only support is tested, not whether the mode is on, so that switching to mode 0 is sent to
    // the module too.
    if (!s.reflex || s.reflex_mode == reflex_state.last_mode) return;
    auto f = (SlReflexOptionsFn)sl_function(SL_REFLEX, "slReflexSetOptions");
    if (!f) return;
    SlReflexOptions o = {};
    sl_guid_fill(&o.h, guid_reflex, 1);
    o.mode = s.reflex_mode;
    o.frame_limit_us = 0;
    o.use_markers = s.pcl ? 1 : 0;
    // The mode is remembered only on success, so a refused call is repeated in the next frame.
    if (f(&o) == 0) reflex_state.last_mode = s.reflex_mode;
}

// Sends one marker for the current token, and nothing if the token could not be had. In a full
// frame the order is 0 from reflex_sleep, 1 and 2 from reflex_sim_end, 3 and 4 from
// reflex_render_end, and 5 from reflex_present_end.
void reflex_marker(int marker) {
    StreamlineState& s = streamline_state;
    if (!s.pcl || !s.token) return;
    if (!reflex_state.marker_fn) reflex_state.marker_fn = sl_function(SL_PCL, "slPCLSetMarker");
    if (reflex_state.marker_fn) ((SlMarkerFn)reflex_state.marker_fn)((uint32_t)marker, s.token);
}

// Opens a new frame: takes the next token, applies pending options, sleeps if Reflex is on, then
// sends marker 0. The index advances and the old token is dropped before the request, so after a
// failure the frame has no token, markers are skipped and dlss_ready returns 0.
void reflex_sleep() {
    StreamlineState& s = streamline_state;
    if (!s.up) return;
    uint32_t index = s.frame_index;
    s.frame_index += 1;
    s.token = nullptr;
    reflex_state.slept = 1;
    auto f = (SlTokenFn)sl_entry(SL_TOKEN);
    SlFrameToken* t = nullptr;
    if (!f || f(&t, &index) != 0 || !t) return;
    s.token = t;
    reflex_options_apply();
    if (reflex_on()) {
        if (!reflex_state.sleep_fn) reflex_state.sleep_fn = sl_function(SL_REFLEX, "slReflexSleep");
        if (reflex_state.sleep_fn) ((SlReflexSleepFn)reflex_state.sleep_fn)(s.token);
    }
    reflex_marker(0);
}

void reflex_sim_end() {
    if (!streamline_state.up || !gpu_is_vulkan()) return;
    // Normally reflex_present_end has already slept for this frame. In the first frame, or when
    // that call was left out, slept is 0 and the token is fetched here instead.
    if (!reflex_state.slept) reflex_sleep();
    reflex_state.slept = 0;
    reflex_marker(1);
    reflex_marker(2);
}

void reflex_render_end() {
    reflex_marker(3);
    reflex_marker(4);
}

void reflex_present_end() {
    // Marker 5 belongs to the frame just presented, so it must go out before reflex_sleep replaces
    // the token.
    reflex_marker(5);
    reflex_sleep();
}

// ---- DLSS -----------------------------------------------------------------------------------

void dlss_mode_set(int value) {
    if (r3d_dev_has("R3D_DLSS")) value = decimal_int(r3d_dev_getenv("R3D_DLSS"));
    // A mode change makes the next evaluate tell the module to discard its history.
    if (value != streamline_state.dlss_mode) dlss_state.reset = 1;
    streamline_state.dlss_mode = value;
}

// Maps the setting to the module's mode number, which follows a different order: 1 becomes 6,
// while 4 becomes 1. Unlisted values give 0, which dlss_on treats as off.
int dlss_sl_mode(int value) {
    switch (value) {
        case 1: return 6;
        case 2: return 3;
        case 3: return 2;
        case 4: return 1;
        default: return 0;
    }
}

int dlss_on() {
    const StreamlineState& s = streamline_state;
    return gpu_is_vulkan() && dlss_sl_mode(s.dlss_mode) > 0 && s.dlss && s.up;
}

int dlss_ready() { return dlss_on() && streamline_state.token != nullptr; }

// Fills the shared options record for an output of w by h. Both the size query and dlss_evaluate
// call it just before passing the record on, so neither relies on what the other left there.
void dlss_options_fill(int w, int h) {
    SlDLSSOptions& o = dlss_state.options;
    o = {};
    sl_guid_fill(&o.h, guid_dlss_options, 3);
    o.mode = dlss_sl_mode(streamline_state.dlss_mode);
    o.output_width = (uint32_t)w;
    o.output_height = (uint32_t)h;
    o.sharpness = 0.0f;
    o.pre_exposure = 1.0f;
    o.exposure_scale = 1.0f;
    o.colour_hdr = 1;
    int preset = 11;
    if (r3d_dev_has("R3D_DLSS_PRESET")) {
        preset = atoi(r3d_dev_getenv("R3D_DLSS_PRESET"));
        // atoi gives 0 for text that is not a number, and negative values are brought to 0 as
        // well.
        if (preset <= 0) preset = 0;
    }
    for (uint32_t& p : o.presets) p = (uint32_t)preset;
    o.auto_exposure = 0;
    o.alpha_upscaling = 0;
}

static int output_w() { return gl_window.width; }
static int output_h() { return gl_window.height; }

// Asks the module which size to render at, once per combination of mode and output size. This
// keeps repeated calls cheap, such as those made through gvk_mip_bias at each sampler lookup.
void dlss_optimal_size() {
    DlssState& d = dlss_state;
    const int mode = streamline_state.dlss_mode, w = output_w(), h = output_h();
    if (mode == d.size_mode && w == d.size_w && h == d.size_h) return;
    // The combination is stored before the query, so a failed query is not repeated either. The
    // render size then stays at the output size, for which gvk_mip_bias_for returns 0.
    d.size_mode = mode;
    d.size_w = w;
    d.size_h = h;
    d.render_w = w;
    d.render_h = h;
    auto f = (SlOptimalFn)sl_function(SL_DLSS, "slDLSSGetOptimalSettings");
    if (!f) return;
    dlss_options_fill(w, h);
    SlDLSSOptimalSettings o = {};
    sl_guid_fill(&o.h, guid_dlss_optimal, 1);
    if (f(&d.options, &o) != 0) return;
    if (o.render_width > 0 && o.render_height > 0) {
        d.render_w = (int)o.render_width;
        d.render_h = (int)o.render_height;
    }
}

int dlss_render_width() {
    if (!dlss_on()) return output_w();
    dlss_optimal_size();
    return dlss_state.render_w;
}

int dlss_render_height() {
    if (!dlss_on()) return output_h();
    dlss_optimal_size();
    return dlss_state.render_h;
}

// Mirrors the base-b digits of i behind the point. For i = 6 and b = 2 the digits 110 become
// 0.011: the loop adds 0, 0.25 and 0.125, giving 0.375. b must be at least 2, since dividing by 1
// would never end the loop.
float halton(int i, int b) {
    float f = 1.0f, r = 0.0f;
    while (i > 0) {
        f = f / (float)b;
        r = r + f * (float)(i % b);
        i = i / b;
    }
    return r;
}

void dlss_jitter_of(uint32_t counter, int sw, int sh, float* px, float* py, float* cx, float* cy) {
    // Counts from 1 to 32 and then repeats. Index 0 is skipped because halton gives 0 there, which
    // would put the offset at -0.5 on both axes. Counter 0 gives n = 1, so px = 0.5 - 0.5 = 0 and
    // py = 1/3 - 0.5, about -0.167.
    int n = (int)(counter % 32) + 1;
    *px = halton(n, 2) - 0.5f;
    *py = halton(n, 3) - 0.5f;
    *cx = 2.0f * *px / (float)sw;
    *cy = 2.0f * *py / (float)sh;
}

void dlss_jitter_update() {
    DlssState& d = dlss_state;
    // Zeroing first means that each early return leaves the frame without jitter. That matters
    // after a failed evaluate, when the scene is used directly and jitter would show as shaking.
    d.jitter_px = d.jitter_py = d.jitter_cx = d.jitter_cy = 0.0f;
    dlss_jitter = {0.0f, 0.0f};
    if (!dlss_on() || !d.eval_ok || !streamline_state.token || post_w <= 0 || post_h <= 0) return;
    dlss_jitter_of(streamline_state.frame_index, post_w, post_h, &d.jitter_px, &d.jitter_py, &d.jitter_cx,
                   &d.jitter_cy);
    dlss_jitter = {d.jitter_cx, d.jitter_cy};
}

// Turns GL clip space into Vulkan's when multiplied on the left of a projection. Depth z = -w
// becomes -0.5w + 0.5w = 0, and z = w stays w.
void mat4_vk_clip(float out[16]) {
    // Column-major: y negated, z' = 0.5 z + 0.5 w.
    static const float c[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 1};
    memcpy(out, c, sizeof c);
}

// Row by row from the column-major matrix.
static void sl_put_mat4(float out[16], const Mat4& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r * 4 + c] = m.m[c * 4 + r];
}

static void sl_put_vec3(float out[3], const Vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

static Mat4 mat_of(const float m[16]) {
    Mat4 r;
    memcpy(r.m, m, sizeof r.m);
    return r;
}

// Builds the per-frame camera record, with the matrices in Vulkan clip space and written by rows.
// It reads the jitter from dlss_jitter_update and the previous matrix from the last dlss_evaluate,
// so it must run before that matrix is overwritten.
void dlss_constants() {
    DlssState& d = dlss_state;
    SlConstants& k = d.constants;
    k = {};
    sl_guid_fill(&k.h, guid_constants, 2);
    const CameraState& cs = camera_state;
    Mat4 p, c, cp, icp;
    mat4_perspective(&p, cs.fov, cs.aspect, cs.near_z, cs.far_z);
    float cm[16];
    mat4_vk_clip(cm);
    c = mat_of(cm);
    mat4_mul(&cp, &c, &p);
    mat4_inverse(&icp, &cp);
    sl_put_mat4(k.view_to_clip, cp);
    sl_put_mat4(k.clip_to_view, icp);
    Mat4 id = {};
    id.m[0] = id.m[5] = id.m[10] = id.m[15] = 1.0f;
    sl_put_mat4(k.clip_to_lens_clip, id);
    const Mat4& vp = camera_matrices.vp;
    // With no earlier frame the current matrix stands in for the previous one, so to_prev comes
    // out as the identity, apart from rounding.
    if (!d.have_prev) {
        memcpy(d.prev_vp, vp.m, sizeof d.prev_vp);
        d.have_prev = 1;
    }
    Mat4 prev = mat_of(d.prev_vp), cprev, cvp, icvp, to_prev, from_prev;
    mat4_mul(&cprev, &c, &prev);
    mat4_mul(&cvp, &c, &vp);
    mat4_inverse(&icvp, &cvp);
    // Read from right to left: the inverse takes current clip space back to the world, then cprev
    // projects it with the previous camera.
    mat4_mul(&to_prev, &cprev, &icvp);
    mat4_inverse(&from_prev, &to_prev);
    sl_put_mat4(k.clip_to_prev_clip, to_prev);
    sl_put_mat4(k.prev_clip_to_clip, from_prev);
    // The module gets the jitter in pixels of the render size, with the opposite sign to the
    // stored offset. A negative developer value flips one axis back.
    float jx = -d.jitter_px, jy = -d.jitter_py;
    if (r3d_dev_has("R3D_DLSS_JX") && atoi(r3d_dev_getenv("R3D_DLSS_JX")) < 0) jx = -jx;
    if (r3d_dev_has("R3D_DLSS_JY") && atoi(r3d_dev_getenv("R3D_DLSS_JY")) < 0) jy = -jy;
    k.jitter_offset[0] = jx;
    k.jitter_offset[1] = jy;
    k.mv_scale[0] = k.mv_scale[1] = 1.0f;
    sl_put_vec3(k.camera_pos, cs.position);
    Vec3 up;
    // The operand order decides the sign: with right on +x and forward on -z, right cross forward
    // gives +y.
    vec3_cross(&up, &cs.right, &cs.forward);
    sl_put_vec3(k.camera_up, up);
    sl_put_vec3(k.camera_right, cs.right);
    sl_put_vec3(k.camera_fwd, cs.forward);
    k.camera_near = cs.near_z;
    k.camera_far = cs.far_z;
    k.camera_fov = cs.fov;
    k.camera_aspect = cs.aspect;
    k.motion_invalid = 0.0f;
    k.reset = d.reset;
    k.min_separation = 40.0f;
}

static uint32_t sl_resource_usage(const GvkImage& im) {
    uint32_t u = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    if (gvk_is_depth_format(im.gl_format))
        u |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    else
        u |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    // Storage use is reported only for single-sample images in these two formats.
    if (im.samples <= 1 && (im.vk_format == VK_FORMAT_R16G16B16A16_SFLOAT || im.vk_format == VK_FORMAT_R32_SFLOAT))
        u |= VK_IMAGE_USAGE_STORAGE_BIT;
    return u;
}

static void sl_resource_fill(int i, uint32_t slot) {
    SlResource& r = dlss_state.resources[i];
    r = {};
    sl_guid_fill(&r.h, guid_resource, 1);
    r.type = 1;
    // For slot 0 or one beyond the image list, the record keeps its header and type but no image.
    if (slot == 0 || slot >= gvk_images.size()) return;
    const GvkImage& im = gvk_images[slot];
    r.native = im.image;
    r.memory = gvk_alloc_memory(im.alloc);
    r.view = im.view;
    // The layout is only reported, not changed here, so the image has to be in it when the
    // module's commands run.
    r.state = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    r.width = (uint32_t)im.width;
    r.height = (uint32_t)im.height;
    r.format = (uint32_t)im.vk_format;
    r.mips = (uint32_t)im.mips;
    r.layers = (uint32_t)im.layers;
    r.usage = sl_resource_usage(im);
}

static void sl_tag_fill(int i, uint32_t type, int w, int h) {
    SlResourceTag& t = dlss_state.tags[i];
    t = {};
    sl_guid_fill(&t.h, guid_tag, 1);
    // Tag i points at resource i inside dlss_state, which stays in place after this call returns.
    t.resource = &dlss_state.resources[i];
    t.type = type;
    t.lifecycle = 2;
    t.extent[0] = t.extent[1] = 0;
    t.extent[2] = (uint32_t)w;
    t.extent[3] = (uint32_t)h;
}

// A null target never fits, so first creation and resizing take the same path in
// dlss_targets_ensure.
static int target_fits(Target* t, int w, int h) { return t && t->w == w && t->h == h; }

void dlss_targets_ensure() {
    DlssState& d = dlss_state;
    if (!target_fits(d.mv, post_w, post_h)) {
        if (d.mv) {
            target_free(d.mv);
            delete d.mv;
        }
        d.mv = target_new(post_w, post_h, (int)GL_RG16F, (int)GL_RG, (int)GL_HALF_FLOAT, 0, (int)GL_NEAREST);
        // A new target has no link to earlier frames, so the history must be dropped. The same
        // goes for d.out below, but not for post_ldr, which is not handed to the module.
        d.reset = 1;
    }
    if (!target_fits(d.out, output_w(), output_h())) {
        if (d.out) {
            target_free(d.out);
            delete d.out;
        }
        d.out = target_new(output_w(), output_h(), (int)GL_RGBA16F, (int)GL_RGBA, (int)GL_HALF_FLOAT, 0, (int)GL_LINEAR);
        d.reset = 1;
    }
    if (!target_fits(post_ldr, output_w(), output_h())) {
        const int hdr = gvk_hdr_active() ? 1 : 0;
        if (post_ldr) {
            target_free(post_ldr);
            delete post_ldr;
        }
        post_ldr = target_new(output_w(), output_h(), hdr ? (int)GL_RGB10_A2 : (int)GL_RGBA8, (int)GL_RGBA,
                              (int)GL_UNSIGNED_BYTE, 0, (int)GL_LINEAR);
        // Records which format the target was made with.
        post_ldr_hdr = hdr;
    }
    if (!d.tags_made) {
        d.tags_made = 1;
        // The viewport is a global, so its address stays valid and setting it once is enough.
        d.inputs[0] = &streamline_state.viewport.h;
    }
}

// Runs the upscaler for the current token and returns the colour texture to go on with: d.out on
// success, the scene's own colour on failure, or 0 without a scene. Options, constants and tags
// have to reach the module before the evaluate call that uses them.
uint32_t dlss_evaluate() {
    DlssState& d = dlss_state;
    StreamlineState& s = streamline_state;
    dlss_targets_ensure();
    target_bind(d.mv);
    gpu_clear_color(0, 0, 0, 0);
    gpu_clear((int)GL_COLOR_BUFFER_BIT);
    VkCommandBuffer cmd = gvk_frame_cmd();
    const int ow = output_w(), oh = output_h();
    // Options are sent again only when the mode or output size differs from the last accepted set.
    // A refused call leaves the old values in place, so the next frame tries again.
    if (s.dlss_mode != d.opt_mode || ow != d.opt_w || oh != d.opt_h) {
        auto f = (SlDlssOptionsFn)sl_function(SL_DLSS, "slDLSSSetOptions");
        if (f) {
            dlss_options_fill(ow, oh);
            if (f(&s.viewport, &d.options) == 0) {
                d.opt_mode = s.dlss_mode;
                d.opt_w = ow;
                d.opt_h = oh;
            }
        }
    }
    dlss_constants();
    if (auto f = (SlConstantsFn)sl_entry(SL_CONSTANTS)) f(&d.constants, s.token, &s.viewport);
    // The slots are looked up anew in each call because targets may have been recreated. Slot 0
    // stands for a missing target.
    sl_resource_fill(0, post_scene ? post_scene->depth : 0);
    sl_resource_fill(1, d.mv ? d.mv->color : 0);
    sl_resource_fill(2, post_scene ? post_scene->color : 0);
    sl_resource_fill(3, d.out ? d.out->color : 0);
    // The first argument must match the resource index above; the second is the module's type
    // number, which skips 2. The three inputs cover the render size, and the last tag covers the
    // output size.
    sl_tag_fill(0, 0, post_w, post_h);
    sl_tag_fill(1, 1, post_w, post_h);
    sl_tag_fill(2, 3, post_w, post_h);
    sl_tag_fill(3, 4, ow, oh);
    if (auto f = (SlTagFn)sl_entry(SL_TAG)) f(s.token, &s.viewport, d.tags, 4, cmd);
    auto ev = (SlEvaluateFn)sl_entry(SL_EVALUATE);
    int r = ev ? ev(SL_DLSS, s.token, d.inputs, 1, cmd) : SL_MISSING;
    // Saved only after dlss_constants has used the old value, and also when the evaluate failed,
    // so the next frame compares with this one.
    memcpy(d.prev_vp, camera_matrices.vp.m, sizeof d.prev_vp);
    d.reset = 0;
    // A failure switches jitter off from the next dlss_jitter_update on; a later success switches
    // it back on.
    d.eval_ok = r == 0;
    if (r != 0) {
        if (!d.fail_told) {
            d.fail_told = 1;
            printf("r3d: streamline: DLSS evaluate failed (%d); drawing without it\n", r);
        }
        // Tells later passes the size of the returned image, which here is the render size and on
        // success the output size.
        post_source_w = post_w;
        post_source_h = post_h;
        return post_scene ? post_scene->color : 0;
    }
    post_source_w = ow;
    post_source_h = oh;
    return d.out->color;
}
