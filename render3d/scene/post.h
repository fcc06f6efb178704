// The post chain's render targets, parameters and per-frame copies, and the last passes: exposure
// adaptation, the tonemap into post_ldr and the pass into the window with sharpening, FXAA and grain.
#pragma once
#include <cstdint>
#include <vector>

struct Target;
struct Mesh;

// ---- Targets ----

extern int post_w, post_h;           // render size the targets were last made for
extern Target* post_scene;           // RGBA16F + depth: the lit HDR scene
extern uint32_t post_msaa_fb;        // multisampled scene framebuffer, 0 when not used
extern Target* post_bloom[6];        // half size and below
extern Target* post_ao_raw;
extern Target* post_ao;              // rgb: indirect light, a: ambient occlusion (1 open)
extern Target* post_ldr;             // the tonemapped image
extern int post_ldr_hdr;             // 1 when post_ldr was made in the HDR10 format
extern Target* post_depth_copy;      // the scene depth for the water surface
extern Target* post_dof;
extern Target* post_vol;             // half size
extern Target* post_prev;            // the previous frame's scene colour while the GI pass runs
extern Target* post_water_copy;      // the scene colour before the water surface
extern Target* exposure_targets[2];  // 1 x 1 R32F, ping-ponged, kept for the run
extern int exposure_cur;             // the one holding the newest exposure
extern bool exposure_reset;          // the next adaptation starts afresh
extern Mesh* post_fullscreen;

// Programs over fullscreen.vert, made once. ssgi_ao gathers no indirect light; the tonemap's
// _scaled ones filter the occlusion for a source of another size, and tonemap_no_ao reads none (for
// an occlusion and indirect light of strength 0).
struct PostPrograms {
    uint32_t bloom_down, bloom_up, tonemap, tonemap_hdr, ssgi, ssao_blur, dof, volumetric, sharpen, adapt, adapt_sums;
    uint32_t ssgi_ao, tonemap_scaled, tonemap_hdr_scaled, tonemap_no_ao;
};
extern PostPrograms post_prog;

extern int post_samples;  // scene sample count
extern int post_levels;   // mip levels of a render-size texture
extern int post_frame;    // +1 at every prev_colour_copy

// The colour texture the later passes read, and its size.
extern uint32_t post_source;
extern int post_source_w, post_source_h;

// ---- Parameters ("reset" ones return to their start values at every post_targets_create) ----

extern float post_exposure;        // reset
extern float post_key;             // reset
extern float exposure_max;
extern float post_bloom_strength;  // reset
extern float post_vignette;        // reset
extern float grade_saturation;     // reset
extern float grade_contrast;       // reset
extern float grade_wb[3];
extern float grade_lift[3];
extern float grade_gain[3];
extern float post_sharpen;         // reset
extern float post_grain;           // reset
extern float post_fxaa;
extern float post_ao_radius;       // reset
extern float post_gi_intensity;    // reset
extern float post_contact;
extern float post_ao_strength;     // reset
extern float post_gi_strength;
extern bool post_ssao_off;
extern float vol_steps;
extern float vol_density;
extern float vol_falloff;
extern float vol_far;
extern float vol_g;
extern float vol_mist;
extern float vol_mist_h;
extern float post_focus;
extern float post_aperture;
extern float post_max_coc;

// The player's post settings as the settings last wrote them. Target recreation resets the
// parameters behind them; the frame's resize and msaa_set write them back.
struct PostPlayer {
    int set;  // 0 until the settings have been applied
    float bloom_strength, grain, sharpen, key, ao_strength;
};
extern PostPlayer post_player;

// Records the player's values and writes them into the parameters.
void post_player_set(float bloom_strength, float grain, float sharpen, float key, float ao_strength);
void post_player_apply();

// ---- Operations ----

// 1 + the number of halvings of max(w, h) down to 1.
int post_levels_for(int w, int h);
// The weight of each of n texels in the last of levels mip levels, where every level samples the one
// above it bilinearly at its texel centres; they sum to 1. The exposure measure weighs the scene so.
std::vector<float> exposure_mip_weights(int n, int levels);
// RGB10_A2 with HDR10 output under Vulkan, else RGBA8.
int post_output_format();
void post_targets_create(int w, int h);
void post_targets_free();
// Free, create at w x h and put the player's post settings back.
void post_targets_recreate(int w, int h);
void msaa_set(int samples);
bool msaa_available();
void scene_target_bind();
void msaa_resolve();
void water_scene_copy();
void prev_colour_copy();
// The GI pass runs and the tonemap takes its indirect light: the only reader of post_prev.
bool post_gi_on();
// R3D_POST_PASSES: the chain runs pass by pass, without its compute dispatches.
bool post_by_pass();
void exposure_adapt();
void tonemap_pass(uint32_t src);
