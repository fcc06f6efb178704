/*
 * Turns the rendered scene into the image shown in the window, and owns the targets, programs and
 * tunables this takes. post_targets_create builds the size-dependent resources together, with
 * post_scene non-null as the sign that they exist. A frame starts at scene_target_bind, is
 * resolved by msaa_resolve into single-sample colour and depth, and may be copied for water and
 * for the next frame's indirect light. It ends in tonemap_pass, which first adapts the exposure
 * from the scene's brightness, then grades into post_ldr, then sharpens that into the default
 * framebuffer. Programs, the fullscreen mesh and the two exposure targets outlive a change of
 * size, while several tunables go back to their defaults at each creation.
 */
#include "render3d/scene/post.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/r3d.h"
#include "render3d/vk/gvk.h"
#include "render3d/vk/gvk_output.h"
#include "runtime/devswitch.h"

static DevFlag no_fxaa = {"R3D_NOFXAA", -1, 0}, no_grain = {"R3D_NOGRAIN", -1, 0};

constexpr int kR32F = 0x822E;  // GL_R32F

int post_w = 0, post_h = 0;
Target* post_scene = nullptr;
// Stays 0 without multisampling or when its creation failed; the scene is then drawn straight into
// post_scene.
uint32_t post_msaa_fb = 0;
static uint32_t msaa_color_rb = 0, msaa_depth_rb = 0;
static bool prev_cleared = false;  // post_prev holds the clear colour, not a frame
Target* post_bloom[6] = {};
Target* post_ao_raw = nullptr;
Target* post_ao = nullptr;
Target* post_ldr = nullptr;
// 1 while post_ldr has the ten-bit format. tonemap_pass compares it with the current output and
// rebuilds the target when they differ.
int post_ldr_hdr = 0;
Target* post_depth_copy = nullptr;
Target* post_dof = nullptr;
Target* post_vol = nullptr;
Target* post_prev = nullptr;
Target* post_water_copy = nullptr;
Target* exposure_targets[2] = {};
// Index of the target holding the latest adapted value. exposure_adapt reads this one, writes the
// other and then flips the index, so a pass does not sample the target it writes.
int exposure_cur = 0;
// Tells the next adaptation, through u_reset, that the previous value means nothing;
// exposure_adapt clears it after that step.
bool exposure_reset = true;
// The scene's mean brightness as its mip chain's last level has it, in two passes: weighted
// luminance sums per column and part of the rows, then their total in the adaptation.
static Target* exposure_sums = nullptr;  // render width x kExposureParts, R32F
static int exposure_weights = 0;         // R32F, max(w, h) x 2: column weights, then row weights
static int exposure_rows[2] = {0, 0};    // the rows with weight: first, end
constexpr int kExposureParts = 4;
// Under OpenGL 4.3 one compute dispatch measures and adapts (adapt.frag's MEASURE variant): a work
// group a block of 64 columns and a part of the rows, their sums in exposure_blocks.
static DevFlag post_passes_flag = {"R3D_POST_PASSES", -1, 0};
static uint32_t exposure_measure_prog = 0;
static int exposure_measure_tried = 0;
static uint32_t exposure_blocks = 0;  // a count, then one sum a group
constexpr int kExposureGroup = 64;
Mesh* post_fullscreen = nullptr;
PostPrograms post_prog = {};

int post_samples = 1;
int post_levels = 1;
int post_frame = 0;
// The texture tonemap_pass recognises as the frame's source; post_source_w and post_source_h are
// looked at only when it is given this one.
uint32_t post_source = 0;
int post_source_w = 0, post_source_h = 0;

// Fractions over 65536 are 16.16 fixed-point values, here about 0.36. reset_parameters repeats
// many of these numbers at every target creation, so a default changed here alone lasts only until
// then. Tunables missing from that function, such as exposure_max, grade_wb and the vol_ values,
// keep what was last set.
float post_exposure = 23593 / 65536.0f;
float post_key = 12452 / 65536.0f;
float exposure_max = 20.0f;
float post_bloom_strength = 3932 / 65536.0f;
float post_vignette = 22938 / 65536.0f;
float grade_saturation = 68157 / 65536.0f;
float grade_contrast = 73400 / 65536.0f;
float grade_wb[3] = {1.02f, 1.0f, 0.97f};
float grade_lift[3] = {0.004f, 0.004f, 0.012f};
float grade_gain[3] = {0.99f, 0.995f, 1.0f};
float post_sharpen = 78643 / 65536.0f;
float post_grain = 1638 / 65536.0f;
float post_fxaa = 1.0f;
float post_ao_radius = 45875 / 65536.0f;
float post_gi_intensity = 91750 / 65536.0f;
float post_contact = 1.25f;
float post_ao_strength = 52429 / 65536.0f;
float post_gi_strength = 0.4f;
bool post_ssao_off = false;
float vol_steps = 24.0f;
float vol_density = 0.002f;
float vol_falloff = 0.005f;
float vol_far = 800.0f;
float vol_g = 0.6f;
float vol_mist = 0.0f;
float vol_mist_h = 40.0f;
float post_focus = 10.0f;
float post_aperture = 0.0f;
float post_max_coc = 12.0f;

// With set at 0 the stored values are ignored and the defaults stand.
PostPlayer post_player = {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// Programs are built once: a failed build is reported once, not at every recreation.
static struct {
    int bloom_down, bloom_up, tonemap, tonemap_hdr, ssgi, ssao_blur, dof, volumetric, sharpen, adapt, adapt_sums;
    int ssgi_ao, tonemap_scaled, tonemap_hdr_scaled, tonemap_no_ao;
} tried = {};

// The flag goes up before the build, so an id left at 0 by a failed build is not tried again on
// later calls. Each program variant therefore needs a flag of its own in tried, even where the
// shader file is shared.
static void program_once(uint32_t* id, int* tried_flag, const char* fs, const char* defines) {
    if (*id || *tried_flag) return;
    *tried_flag = 1;
    *id = program_build("fullscreen.vert", fs, defines);
}

// Runs inside post_targets_create, so values set by a caller are lost on a resize unless they are
// applied again afterwards, as post_targets_recreate does for the player's.
static void reset_parameters() {
    post_exposure = 23593 / 65536.0f;
    post_key = 12452 / 65536.0f;
    post_bloom_strength = 3932 / 65536.0f;
    post_vignette = 22938 / 65536.0f;
    grade_saturation = 68157 / 65536.0f;
    grade_contrast = 73400 / 65536.0f;
    post_sharpen = 78643 / 65536.0f;
    post_grain = 1638 / 65536.0f;
    post_ao_radius = 45875 / 65536.0f;
    post_gi_intensity = 91750 / 65536.0f;
    post_ao_strength = 52429 / 65536.0f;
}

// Keeps the values as well as applying them, because the next target creation overwrites the live
// tunables.
void post_player_set(float bloom_strength, float grain, float sharpen, float key, float ao_strength) {
    post_player = {1, bloom_strength, grain, sharpen, key, ao_strength};
    post_player_apply();
}

void post_player_apply() {
    if (!post_player.set) return;
    post_bloom_strength = post_player.bloom_strength;
    post_grain = post_player.grain;
    post_sharpen = post_player.sharpen;
    post_key = post_player.key;
    post_ao_strength = post_player.ao_strength;
}

// Counts the levels of a full mip chain from the longer side, halving with truncation: 1920 goes
// through 960, 480, 240, 120, 60, 30, 15, 7 and 3 to 1, which is 11 levels. A size of 0 or 1 gives
// 1.
int post_levels_for(int w, int h) {
    int n = w > h ? w : h;
    int levels = 1;
    while (n > 1) {
        n /= 2;
        levels++;
    }
    return levels;
}

// Finds how much each texel along one axis adds to the chain's last level, by running the
// downsampling backwards from that level. The weights sum to 1. For n = 4 and 3 levels the sizes
// are 4, 2, 1 and each texel gets 0.25; for n = 3 and 2 levels the single sample lands on the
// middle texel, giving 0, 1, 0.
std::vector<float> exposure_mip_weights(int n, int levels) {
    std::vector<int> sizes(1, n > 1 ? n : 1);
    // The shorter side of an image reaches 1 before the longer one and then stays there, so its
    // weights pass through the remaining levels unchanged.
    for (int i = 1; i < levels; ++i) sizes.push_back(sizes.back() / 2 > 1 ? sizes.back() / 2 : 1);
    // Down from the last level: a texel of level i takes level i - 1 bilinearly at its centre, the
    // edge texel standing in past the border.
    std::vector<double> w(sizes.back(), 1.0 / sizes.back());
    for (int i = (int)sizes.size() - 1; i > 0; --i) {
        int a = sizes[i - 1], b = sizes[i];
        std::vector<double> up(a, 0.0);
        for (int j = 0; j < b; ++j) {
            // Maps the centre of texel j into the larger level's texel coordinates. For a = 5 and
            // b = 2, j = 0 gives 0.5 * 2.5 - 0.5 = 0.75, so texel 0 takes a quarter of the weight
            // and texel 1 three quarters.
            double u = std::clamp((j + 0.5) * a / b - 0.5, 0.0, (double)(a - 1));
            int i0 = (int)std::floor(u), i1 = i0 + 1 < a ? i0 + 1 : a - 1;
            double f = u - i0;
            up[i0] += w[j] * (1.0 - f);
            up[i1] += w[j] * f;
        }
        w.swap(up);
    }
    return std::vector<float>(w.begin(), w.end());
}

// Needs post_levels already set for this size, since the weights depend on the length of the
// chain.
static void exposure_measure_create(int w, int h) {
    exposure_sums = target_new(w, kExposureParts, kR32F, (int)GL_RED, (int)GL_FLOAT, 0, (int)GL_NEAREST);
    std::vector<float> wx = exposure_mip_weights(w, post_levels), wy = exposure_mip_weights(h, post_levels);
    // A render size of 0 (no context yet) still gets one weight a row.
    const int n = std::max({w, h, 1});
    // Two rows of n floats: column weights from 0, row weights from n. At 1920 x 1080 the weight
    // of row y sits at 1920 + y, and the unused end of the shorter row stays 0.
    std::vector<float> px(2 * (size_t)n, 0.0f);
    // The chain this measure stands for stores every level in half floats, which a software device
    // rounds down: each store keeps on average ln 2 / 2^11 less of the value.
    double kept = gpu_software_device() ? std::pow(1.0 - std::log(2.0) / 2048.0, post_levels - 1) : 1.0;
    std::copy(wx.begin(), wx.end(), px.begin());
    // The rounding factor goes into the row weights alone. A texel's weight is the product of its
    // column and row weights, so putting it into both would apply it twice.
    for (int y = 0; y < h; ++y) px[(size_t)n + y] = (float)(wy[y] * kept);
    // Starts as an empty range that the loop widens to the first and last rows with weight. Row
    // weights of 0, 1, 0 give first 1 and end 2; weightless rows between two weighted ones stay
    // inside the range.
    exposure_rows[0] = h;
    exposure_rows[1] = 0;
    for (int y = 0; y < h; ++y)
        if (wy[y] > 0.0f) {
            if (exposure_rows[0] > y) exposure_rows[0] = y;
            exposure_rows[1] = y + 1;
        }
    exposure_weights = tex_render_new(n, 2, kR32F, (int)GL_RED, (int)GL_FLOAT, (int)GL_NEAREST);
    if (gpu_is_gl() && gl_compute_ready()) {
        // One word for the count plus one for each work group: a width of 1920 makes 30 blocks of
        // 64 columns, times 4 parts, so 121 words. The rounding up has to match the dispatch in
        // exposure_adapt, or groups would have no slot for their sum.
        std::vector<uint32_t> zero(1 + (size_t)((w + kExposureGroup - 1) / kExposureGroup) * kExposureParts, 0u);
        if (!exposure_blocks) exposure_blocks = gpu_buffer_new();
        gpu_buffer_data(exposure_blocks, (int64_t)(zero.size() * sizeof(uint32_t)), zero.data(), 0);
    }
    // Without the compute measure the two passes' programs are made with the others, not in a frame.
    if (!exposure_blocks) {
        program_once(&post_prog.adapt, &tried.adapt, "adapt.frag", "");
        program_once(&post_prog.adapt_sums, &tried.adapt_sums, "adapt.frag", "#define SUMS\n");
    }
    // The upload names no texture and goes to the bound one, so the bind has to come first.
    gpu_bind_texture(1, (uint32_t)exposure_weights);
    gpu_tex_upload(kR32F, n, 2, (int)GL_RED, (int)GL_FLOAT, px.data());
}

// Both the creation of post_ldr and the check for a changed output rely on this choice; ten-bit
// output needs Vulkan with HDR active.
int post_output_format() { return gpu_is_vulkan() && gvk_hdr_active() ? (int)GL_RGB10_A2 : (int)GL_RGBA8; }

// Never goes below 1, so small render sizes still give valid targets: 5 becomes 2 and 1 stays 1.
static int half_of(int v) { return v / 2 > 1 ? v / 2 : 1; }

static Target* hdr_target(int w, int h) {
    return target_new(w, h, (int)GL_RGBA16F, (int)GL_RGBA, (int)GL_HALF_FLOAT, 0, (int)GL_LINEAR);
}

static Target* ldr_target(int w, int h) {
    return target_new(w, h, post_output_format(), (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, 0, (int)GL_LINEAR);
}

// Targets that the tonemap samples before any pass has written them start neutral.
static void target_clear(const Target* t, float r, float g, float b, float a) {
    target_bind(t);
    // Clears obey the colour write mask, so a mask left off by an earlier pass would leave the
    // target's contents undefined.
    gpu_color_write(1);
    // The clear colour is passed in 16.16 fixed point, 1.0 being 65536. The target stays bound
    // afterwards, so callers have to bind what they need next.
    gpu_clear_color((int32_t)(r * 65536.0f), (int32_t)(g * 65536.0f), (int32_t)(b * 65536.0f),
                    (int32_t)(a * 65536.0f));
    gpu_clear((int)GL_COLOR_BUFFER_BIT);
}

static void msaa_fb_create(int w, int h) {
    post_msaa_fb = (uint32_t)gpu_fb_new();
    gpu_fb_bind((int)post_msaa_fb);
    msaa_color_rb = (uint32_t)gpu_rb_new();
    gpu_rb_storage((int)msaa_color_rb, (int)GL_RGBA16F, w, h, post_samples);
    gpu_fb_attach_rb(0, (int)msaa_color_rb);
    msaa_depth_rb = (uint32_t)gpu_rb_new();
    gpu_rb_storage((int)msaa_depth_rb, (int)GL_DEPTH_COMPONENT32F, w, h, post_samples);
    gpu_fb_attach_depth_rb((int)msaa_depth_rb);
    // An incomplete framebuffer is given up rather than used: with the ids back at 0,
    // scene_target_bind and msaa_resolve take the single-sample path. post_samples keeps the
    // requested count.
    if (gpu_is_gl()) {
        int status = gpu_fb_status();
        if (status != (int)GL_FRAMEBUFFER_COMPLETE) {
            printf("r3d: msaa framebuffer incomplete %d\n", status);
            gpu_fb_bind(0);
            gpu_fb_free((int)post_msaa_fb);
            gpu_rb_free((int)msaa_color_rb);
            gpu_rb_free((int)msaa_depth_rb);
            post_msaa_fb = msaa_color_rb = msaa_depth_rb = 0;
        }
    }
    gpu_fb_bind(0);
}

// Overwrites the target pointers without looking at them, so an existing set has to go through
// post_targets_free first. It leaves framebuffer 0 bound.
void post_targets_create(int w, int h) {
    post_w = w;
    post_h = h;
    post_scene = target_new(w, h, (int)GL_RGBA16F, (int)GL_RGBA, (int)GL_HALF_FLOAT, 1, (int)GL_LINEAR);
    if (post_samples > 1) msaa_fb_create(w, h);
    // Each bloom level halves the one before, the first being half the render size: 1920 x 1080
    // gives 960 x 540, 480 x 270, 240 x 135, 120 x 67, 60 x 33 and 30 x 16.
    int bw = w, bh = h;
    for (int i = 0; i < 6; ++i) {
        bw = half_of(bw);
        bh = half_of(bh);
        post_bloom[i] = hdr_target(bw, bh);
        target_clear(post_bloom[i], 0, 0, 0, 0);
    }
    program_once(&post_prog.bloom_down, &tried.bloom_down, "bloom_down.frag", "");
    program_once(&post_prog.bloom_up, &tried.bloom_up, "bloom_up.frag", "");
    program_once(&post_prog.tonemap, &tried.tonemap, "tonemap.frag", "");
    post_ao_raw = hdr_target(w, h);
    post_ao = hdr_target(w, h);
    target_clear(post_ao, 0, 0, 0, 1);
    program_once(&post_prog.ssgi, &tried.ssgi, "ssgi.frag", "");
    program_once(&post_prog.ssgi_ao, &tried.ssgi_ao, "ssgi.frag", "#define AO_ONLY\n");
    program_once(&post_prog.ssao_blur, &tried.ssao_blur, "ssao_blur.frag", "");
    post_ldr = ldr_target(w, h);
    post_ldr_hdr = post_output_format() == (int)GL_RGB10_A2;
    post_depth_copy = target_new(w, h, (int)GL_R8, (int)GL_RED, (int)GL_UNSIGNED_BYTE, 1, (int)GL_NEAREST);
    post_dof = hdr_target(w, h);
    program_once(&post_prog.dof, &tried.dof, "dof.frag", "");
    // The volumetric target has half the render size in each direction, a quarter of the pixels.
    post_vol = hdr_target(half_of(w), half_of(h));
    program_once(&post_prog.volumetric, &tried.volumetric, "volumetric.frag", "");
    post_prev = hdr_target(w, h);
    target_clear(post_prev, 0, 0, 0, 1);
    prev_cleared = true;
    post_water_copy = hdr_target(w, h);
    program_once(&post_prog.sharpen, &tried.sharpen, "sharpen.frag", "");
    reset_parameters();
    if (!post_fullscreen) post_fullscreen = mesh_fullscreen_new();
    // Must come before exposure_measure_create, which reads post_levels for its weights.
    post_levels = post_levels_for(w, h);
    exposure_measure_create(w, h);
    gpu_fb_bind(0);
}

// Takes the address of the pointer so that it can be nulled, which makes a second drop do nothing.
// target_free has to run before delete because it still uses the object.
static void target_drop(Target** t) {
    if (!*t) return;
    target_free(*t);
    delete *t;
    *t = nullptr;
}

// Leaves the programs, the fullscreen mesh and exposure_targets alone. The latter are 1 x 1
// whatever the render size, so the adapted brightness carries over a resize instead of starting
// again.
void post_targets_free() {
    if (!post_scene) return;
    if (post_msaa_fb) {
        gpu_fb_free((int)post_msaa_fb);
        gpu_rb_free((int)msaa_color_rb);
        gpu_rb_free((int)msaa_depth_rb);
        post_msaa_fb = msaa_color_rb = msaa_depth_rb = 0;
    }
    target_drop(&post_scene);
    target_drop(&post_ao_raw);
    target_drop(&post_ao);
    target_drop(&post_ldr);
    target_drop(&post_depth_copy);
    target_drop(&post_vol);
    target_drop(&post_prev);
    target_drop(&post_water_copy);
    target_drop(&post_dof);
    for (Target*& t : post_bloom) target_drop(&t);
    target_drop(&exposure_sums);
    if (exposure_blocks) gpu_buffer_free(exposure_blocks);
    // Zeroed so that the next creation makes a new buffer, and so that exposure_measure_ready
    // refuses the compute path until then.
    exposure_blocks = 0;
    if (exposure_weights) gpu_tex_free(exposure_weights);
    exposure_weights = 0;
}

// The order matters: creation resets the tunables, so the player's values go on last.
void post_targets_recreate(int w, int h) {
    post_targets_free();
    post_targets_create(w, h);
    post_player_apply();
}

// Anything below 2 means no multisampling and is stored as 1. A request above a known maximum is
// lowered to it, so 16 becomes 8 where 8 is the limit. A maximum of 0 limits nothing under OpenGL
// but turns multisampling off under Vulkan.
void msaa_set(int samples) {
    int max = gpu_max_samples();
    int n = samples < 2 ? 1 : samples;
    if (gpu_is_vulkan() && max < 2) n = 1;
    if (max > 0 && n > max) n = max;
    // Compares the clamped count, so asking again for an unreachable one does not rebuild the
    // targets.
    if (n == post_samples) return;
    post_samples = n;
    // Before the first creation the count is only stored, and post_targets_create picks it up.
    if (post_scene) post_targets_recreate(post_w, post_h);
}

bool msaa_available() { return !gpu_is_vulkan() || gpu_max_samples() > 1; }

void scene_target_bind() {
    if (!post_scene) return;
    target_bind(post_scene);
    if (post_msaa_fb) {
        gpu_fb_bind((int)post_msaa_fb);
        if (gpu_is_gl()) gpu_multisample(1);
    }
    // The state is set before the clear on purpose: a scissor rectangle would limit the clear to
    // part of the target, and a depth or colour mask left off would keep old values.
    gpu_scissor_off();
    gpu_depth_test(1);
    gpu_depth_func((int)GL_LESS);
    gpu_depth_write(1);
    gpu_cull(1);
    gpu_cull_face((int)GL_BACK);
    gpu_color_write(1);
    // Opaque black, with 65536 standing for 1.0.
    gpu_clear_color(0, 0, 0, 65536);
    gpu_clear((int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
}

// Copies the full render size without scaling, so both framebuffers need to be at least post_w by
// post_h. It changes the read and draw bindings, and each caller binds its own framebuffer
// afterwards.
static void blit(uint32_t from, uint32_t to, int mask) {
    gpu_fb_bind_read((int)from);
    gpu_fb_bind_draw((int)to);
    gpu_blit(post_w, post_h, mask);
}

// The depth copy is taken from post_scene, so with multisampling the resolve has to come first.
// Without it the scene was drawn into post_scene directly and only the depth copy is left to do.
void msaa_resolve() {
    if (!post_scene) return;
    if (post_msaa_fb) blit(post_msaa_fb, post_scene->fbo, (int)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    blit(post_scene->fbo, post_depth_copy->fbo, (int)GL_DEPTH_BUFFER_BIT);
    gpu_fb_bind(0);
}

// Reads post_scene, which under multisampling holds the frame only once msaa_resolve has run. It
// then binds post_scene again so that drawing can go on there.
void water_scene_copy() {
    if (!post_scene) return;
    blit(post_scene->fbo, post_water_copy->fbo, (int)GL_COLOR_BUFFER_BIT);
    target_bind(post_scene);
}

bool post_gi_on() { return !post_ssao_off && post_gi_strength != 0.0f; }

// Only the indirect light of the GI pass reads the previous colour. While it is off the copy is
// skipped and the target is cleared once, so the first GI frame after finds it as a new target
// starts, not a stale frame.
void prev_colour_copy() {
    if (!post_scene) return;
    if (post_gi_on()) {
        blit(post_scene->fbo, post_prev->fbo, (int)GL_COLOR_BUFFER_BIT);
        prev_cleared = false;
    } else if (!prev_cleared) {
        target_clear(post_prev, 0, 0, 0, 1);
        prev_cleared = true;
    }
    gpu_fb_bind(0);
    // Counts every call made while targets exist, whether or not the colour was copied.
    post_frame += 1;
}

static void set1(uint32_t p, const char* name, float v) { gpu_uniform1f(gpu_uniform_location(p, name), v); }
static void set3(uint32_t p, const char* name, const float* v) {
    gpu_uniform3f(gpu_uniform_location(p, name), v[0], v[1], v[2]);
}

// The measure's inputs and the adaptation's, for the SUMS pass and the compute variant.
static void exposure_measure_inputs(uint32_t c) {
    // Measures the scene at render size even when tonemap_pass is given an upscaled source,
    // because the weights were computed for that size. Units 0 and 1 are used here and unit 2 in
    // exposure_step_inputs, so the compute variant can hold both sets at once.
    gpu_tex_bind(c, "u_scene", 0, 1, (int)post_scene->color);
    gpu_tex_bind(c, "u_weights", 1, 1, exposure_weights);
    gpu_uniform2f(gpu_uniform_location(c, "u_rows"), (float)exposure_rows[0], (float)exposure_rows[1]);
    set1(c, "u_parts", (float)kExposureParts);
}

static void exposure_step_inputs(uint32_t p) {
    gpu_tex_bind(p, "u_prev", 2, 1, (int)exposure_targets[exposure_cur]->color);
    set1(p, "u_key", post_key);
    set1(p, "u_max", exposure_max);
    // About 0.08, applied once per call of exposure_adapt; no frame time is passed along with it.
    set1(p, "u_rate", 5243 / 65536.0f);
    set1(p, "u_reset", exposure_reset ? 1.0f : 0.0f);
    set1(p, "u_haze", std::clamp(sky_haze, 0.0f, 1.0f));
}

bool post_by_pass() { return r3d_dev_flag(&post_passes_flag); }

// Builds the compute program on first use and remembers the attempt, so a failed build settles on
// the two-pass path for good.
static bool exposure_measure_ready() {
    if (!gpu_is_gl() || post_by_pass() || !exposure_blocks) return false;
    if (!exposure_measure_tried) {
        exposure_measure_tried = 1;
        // GLSL wants the version line ahead of everything but comments and white space, so the
        // defines go in after it.
        const std::string cs =
            "#version 430 core\n" + shader_global_defines + "#define MEASURE\n" + shader_load("adapt.frag");
        exposure_measure_prog = gl_compute_build(cs.c_str());
    }
    return exposure_measure_prog != 0;
}

void exposure_adapt() {
    // Made on first use. New targets hold no previous brightness, hence the reset.
    if (!exposure_targets[0]) {
        for (Target*& t : exposure_targets)
            t = target_new(1, 1, kR32F, (int)GL_RED, (int)GL_FLOAT, 0, (int)GL_NEAREST);
        exposure_reset = true;
    }
    if (exposure_measure_ready()) {
        uint32_t m = exposure_measure_prog;
        gpu_use_program(m);
        exposure_measure_inputs(m);
        exposure_step_inputs(m);
        gl_image_bind(0, exposure_targets[1 - exposure_cur]->color, kR32F);
        gl_storage_bind(0, exposure_blocks);
        // One group for each block of 64 columns and each part of the rows, the last block
        // possibly partly outside the image: 1920 columns give 30 x 4 groups, 1930 give 31 x 4.
        gl_compute_dispatch((uint32_t)((post_w + kExposureGroup - 1) / kExposureGroup), kExposureParts, 1);
        // Sets every barrier bit, so the tonemap that samples the new value right afterwards sees
        // the image write.
        gl_compute_barrier(0xFFFFFFFFu);
        gl_storage_bind(0, 0);
    } else {
        // When exposure_blocks exists, creation skipped these two programs. They are needed here
        // if the compute build failed or the passes were asked for, so they are built at that
        // moment.
        program_once(&post_prog.adapt, &tried.adapt, "adapt.frag", "");
        program_once(&post_prog.adapt_sums, &tried.adapt_sums, "adapt.frag", "#define SUMS\n");
        gpu_depth_test(0);
        uint32_t c = post_prog.adapt_sums;
        target_bind(exposure_sums);
        gpu_use_program(c);
        exposure_measure_inputs(c);
        gpu_draw(post_fullscreen);

        // The second pass totals what the first left in exposure_sums, so the two cannot change
        // places.
        target_bind(exposure_targets[1 - exposure_cur]);
        uint32_t p = post_prog.adapt;
        gpu_use_program(p);
        gpu_tex_bind(p, "u_sums", 0, 1, (int)exposure_sums->color);
        exposure_step_inputs(p);
        gpu_draw(post_fullscreen);
    }
    exposure_reset = false;
    // From here exposure_cur names the value just written, which is the one tonemap_pass binds as
    // u_adapt.
    exposure_cur = 1 - exposure_cur;
}

// The tonemap program for the output format and for a source of the occlusion's size or another.
// Without occlusion or indirect light (both of strength 0) the SDR one of the occlusion's size reads
// neither: its nine taps of them were a fifth of the pass.
static uint32_t tonemap_program(bool hdr, bool scaled) {
    if (!hdr && !scaled && post_ao_strength == 0.0f && post_gi_strength == 0.0f) {
        program_once(&post_prog.tonemap_no_ao, &tried.tonemap_no_ao, "tonemap.frag", "#define NO_AO\n");
        // If this variant cannot be built, the full SDR program below takes over; with both
        // strengths at 0 it serves the same settings.
        if (post_prog.tonemap_no_ao) return post_prog.tonemap_no_ao;
    }
    if (!hdr && !scaled) return post_prog.tonemap;
    if (!scaled) {
        program_once(&post_prog.tonemap_hdr, &tried.tonemap_hdr, "tonemap.frag", "#define HDR10\n");
        return post_prog.tonemap_hdr;
    }
    if (!hdr) {
        program_once(&post_prog.tonemap_scaled, &tried.tonemap_scaled, "tonemap.frag", "#define AO_SCALED\n");
        return post_prog.tonemap_scaled;
    }
    program_once(&post_prog.tonemap_hdr_scaled, &tried.tonemap_hdr_scaled, "tonemap.frag",
                 "#define HDR10\n#define AO_SCALED\n");
    return post_prog.tonemap_hdr_scaled;
}

// Draws two fullscreen passes: the source graded into post_ldr, then post_ldr sharpened into the
// window.
void tonemap_pass(uint32_t src) {
    if (!post_scene) return;
    bool hdr = gpu_is_vulkan() && gvk_hdr_active();
    // Only the frame's source (an upscaler's output) can have a size other than the render size.
    bool scaled = src == post_source && (post_source_w != post_ao->w || post_source_h != post_ao->h);
    uint32_t p = tonemap_program(hdr, scaled);
    // The output can switch between SDR and HDR while running. The target is then rebuilt in the
    // new format at its old size, before anything binds it.
    if (post_ldr_hdr != (int)hdr) {
        int w = post_ldr->w, h = post_ldr->h;
        target_drop(&post_ldr);
        post_ldr = ldr_target(w, h);
        post_ldr_hdr = post_output_format() == (int)GL_RGB10_A2;
    }
    // Binds its own targets and programs, so it has to run before post_ldr and the tonemap program
    // are bound.
    exposure_adapt();

    target_bind(post_ldr);
    gpu_depth_test(0);
    gpu_blend(0);
    gpu_use_program(p);
    gpu_tex_bind(p, "u_hdr", 0, 1, (int)src);
    gpu_tex_bind(p, "u_bloom", 1, 1, (int)post_bloom[0]->color);
    gpu_tex_bind(p, "u_ao", 2, 1, (int)post_ao->color);
    set1(p, "u_ao_strength", post_ao_strength);
    set1(p, "u_gi_strength", post_gi_strength);
    set1(p, "u_exposure", post_exposure);
    gpu_tex_bind(p, "u_adapt", 3, 1, (int)exposure_targets[exposure_cur]->color);
    set1(p, "u_auto", 1.0f);
    set1(p, "u_bloom_strength", post_bloom_strength);
    set1(p, "u_vignette", post_vignette);
    set1(p, "u_saturation", grade_saturation);
    set1(p, "u_contrast", grade_contrast);
    set3(p, "u_wb", grade_wb);
    set3(p, "u_lift", grade_lift);
    set3(p, "u_gain", grade_gain);
    set1(p, "u_hdr_peak", gvk_hdr_peak);
    set1(p, "u_hdr_paper", gvk_hdr_paper_white);
    set1(p, "u_hdr_black", gvk_hdr_black);
    gpu_draw(post_fullscreen);

    gpu_fb_bind(gpu_default_fb());
    // The window can differ in size from post_ldr, so the viewport is set again here, while
    // u_texel below follows the size of the texture being read.
    gpu_viewport(0, 0, r3d_window_w(), r3d_window_h());
    uint32_t s = post_prog.sharpen;
    gpu_use_program(s);
    gpu_tex_bind(s, "u_src", 0, 1, (int)post_ldr->color);
    gpu_uniform2f(gpu_uniform_location(s, "u_texel"), 1.0f / (float)post_ldr->w, 1.0f / (float)post_ldr->h);
    set1(s, "u_amount", post_sharpen);
    // The developer switches work by passing a strength of 0, which leaves the stored tunables
    // untouched.
    set1(s, "u_fxaa", r3d_dev_flag(&no_fxaa) ? 0.0f : post_fxaa);
    set1(s, "u_grain", r3d_dev_flag(&no_grain) ? 0.0f : post_grain);
    set1(s, "u_time", scene_time);
    gpu_draw(post_fullscreen);
}
