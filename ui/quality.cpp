/*
 * Reads the quality settings and writes the renderer's globals from them, through small maps from
 * a setting's level to a working value. Layer, stream and cascade distances and the ambient
 * strengths are derived from a baseline recorded once, not from their current values, so applying
 * again does not compound. quality_apply can run before the layers exist: the capture is then
 * tried again on the next call, and the distances that depend on it are left alone. Costly changes
 * are guarded by the last applied value, and a later change of sky light size waits for
 * lighting_rebuild, which shows a loading frame first.
 */
#include "ui/quality.h"

#include <vector>

#include "platform/window.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/grass.h"
#include "render3d/models/scatter.h"
#include "render3d/models/streams.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/post.h"
#include "render3d/scene/r3d.h"
#include "render3d/scene/reflection.h"
#include "render3d/scene/shadows.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_draw.h"
#include "runtime/devswitch.h"
#include "ui/loading.h"
#include "ui/settings.h"

// The renderer's start-up values that every choice scales, taken once after the layers exist.
struct QualityBaseline {
    // Set last by the capture. While it is false the layer_base functions return null or 0 and the
    // scaling is skipped.
    bool taken = false;
    struct LayerBase {
        float cull, near;
        std::vector<float> lod_dist;
    };
    // Matched to layer_list by index, so the order of that list must not change after the capture.
    std::vector<LayerBase> layers;
    struct StreamBase {
        float reach, bands[4];
    };
    // Stays empty if stream_list was null at capture; streams that appear later then keep their
    // own values.
    std::vector<StreamBase> streams;
    float cascade_far[SHADOW_CASCADES] = {};
    float ao = 0, gi = 0, exposure = 0;
};
static QualityBaseline quality_base;

float quality_base_exposure = 0.0f;

int renderer_at_start = -1;
int light_q_baked = -1;
static int quality_display_last = -1;
static int quality_aniso_last = -1;
static int quality_refl_div_last = -1;

// Recorded as the cascade bases when cascade_split is still null at capture.
static const float kCascadeStart[SHADOW_CASCADES] = {16.0f, 60.0f, 250.0f, 1100.0f, 6000.0f};

// Fractions of 65536: 22938 is about 0.35, 36045 about 0.55 and 51118 about 0.78. Levels outside 0
// to 2 leave the distance unscaled.
float veg_distance_factor(int v) {
    switch (v) {
    case 0: return 22938.0f / 65536.0f;
    case 1: return 36045.0f / 65536.0f;
    case 2: return 51118.0f / 65536.0f;
    default: return 1.0f;
    }
}
// About 0.6, 0.8, 1 and 1.25: the top level pushes the handovers beyond their start-up distances.
float lod_factor(int v) {
    switch (v) {
    case 0: return 39322.0f / 65536.0f;
    case 1: return 52429.0f / 65536.0f;
    case 2: return 1.0f;
    default: return 81920.0f / 65536.0f;
    }
}
float terrain_detail_distance(int v) {
    switch (v) {
    case 0: return 45.0f;
    case 1: return 80.0f;
    case 2: return 150.0f;
    default: return 260.0f;
    }
}
int air_light_steps(int v) {
    switch (v) {
    case 1: return 12;
    case 2: return 24;
    case 3: return 40;
    default: return 0;
    }
}
// Level 0 also lands on 1.0; quality_apply turns the shadows off for it separately.
float shadow_distance_factor(int v) {
    switch (v) {
    case 1: return 19661.0f / 65536.0f;
    case 2: return 39322.0f / 65536.0f;
    default: return 1.0f;
    }
}
int shadow_res_size(int v) { return v == 0 ? 1024 : (v == 1 ? 2048 : 4096); }
// Level 0 gives one sample because quality_apply switches FXAA on for it instead.
int aa_samples(int v) { return v == 1 ? 2 : (v == 2 ? 4 : 1); }
int streaming_budget_us(int v) { return v == 0 ? 1500 : (v == 1 ? 2500 : 5000); }
int lighting_quality_size(int v) { return v == 0 ? 256 : (v == 1 ? 512 : 1024); }
int anisotropy_level(int v) { return v == 0 ? 1 : (v == 1 ? 4 : (v == 2 ? 8 : 16)); }

void quality_baseline_capture() {
    QualityBaseline& b = quality_base;
    // An empty layer list leaves taken false, so a later call tries again. Once taken, a repeat
    // must do nothing: the layers hold scaled values by then, which would be recorded as bases.
    if (b.taken || layer_list.empty()) return;
    for (const Layer* l : layer_list) b.layers.push_back({l->cull, l->near, l->lod_dist});
    if (stream_list)
        for (const Stream* s : *stream_list)
            b.streams.push_back({s->reach, {s->bands[0], s->bands[1], s->bands[2], s->bands[3]}});
    for (int i = 0; i < SHADOW_CASCADES; ++i) b.cascade_far[i] = cascade_split ? cascade_split[i] : kCascadeStart[i];
    b.ao = post_ao_strength;
    b.gi = post_gi_strength;
    b.exposure = post_key;
    quality_base_exposure = b.exposure;
    b.taken = true;
}

void quality_records_take() {
    if (renderer_at_start < 0) renderer_at_start = settings_renderer;
    if (light_q_baked < 0) light_q_baked = settings_light_q;
}

const std::vector<float>* layer_base_dist(size_t layer) {
    const QualityBaseline& b = quality_base;
    // The pointer goes into the baseline, which is not changed after the capture, so callers may
    // keep it.
    return b.taken && layer < b.layers.size() ? &b.layers[layer].lod_dist : nullptr;
}

float layer_base_cull(size_t layer) {
    const QualityBaseline& b = quality_base;
    return b.taken && layer < b.layers.size() ? b.layers[layer].cull : 0.0f;
}

// Scales the layers and streams from their recorded bases; one past the baseline keeps its own values.
static void quality_vegetation(float f, float g) {
    const QualityBaseline& b = quality_base;
    for (size_t i = 0; i < layer_list.size() && i < b.layers.size(); ++i) {
        Layer* l = layer_list[i];
        const QualityBaseline::LayerBase& lb = b.layers[i];
        // Multiplies the base: a cull of 200 at 0.35 gives 70 however often this runs, where
        // scaling l->cull itself would give 24.5 the second time.
        l->cull = lb.cull * f;
        l->near = lb.near * g;
        for (size_t k = 0; k < l->lod_dist.size() && k < lb.lod_dist.size(); ++k) l->lod_dist[k] = lb.lod_dist[k] * g;
    }
    if (!stream_list) return;
    for (size_t i = 0; i < stream_list->size() && i < b.streams.size(); ++i) {
        Stream* s = (*stream_list)[i];
        s->reach = b.streams[i].reach * f;
        for (int k = 0; k < 4; ++k) s->bands[k] = b.streams[i].bands[k] * f;
    }
}

static void sky_light_size(int size) {
    if (ibl_size == size) return;
    ibl_size = size;
    // Without a valid sky light there is nothing to redo, so just the size is stored.
    if (ibl_valid) sky_precompute();
}

void quality_apply() {
    // Display.
    if (settings_monitor != quality_display_last) {
        // Recorded even when that display does not exist, so the window moves at most once per
        // change of the setting and is not pulled back by later calls.
        quality_display_last = settings_monitor;
        if (settings_monitor >= 0 && settings_monitor < display_count()) window_center_on_display(settings_monitor);
    }
    quality_baseline_capture();
    const QualityBaseline& b = quality_base;
    if (b.taken) {
        const float f = veg_distance_factor(settings_veg_q);
        // The handovers shrink with the vegetation distance too: vegetation level 1 with detail
        // level 3 gives 0.55 * 1.25, about 0.69 of the base.
        quality_vegetation(f, f * lod_factor(settings_lod_q));
    }
    terrain_far_split = terrain_detail_distance(settings_terrain_q);
    terrain_far_band = terrain_far_split * 0.3f;
    vol_steps = (float)air_light_steps(settings_vol);
    post_fxaa = settings_aa == 0 ? 1.0f : 0.0f;
    grass_quality_apply(settings_grass_q, b.taken);
    // Comes after grass_quality_apply so that the developer switches override what the setting
    // chose.
    if (r3d_dev()) {
        if (r3d_dev_has("R3D_NOBLADES")) grass_on = false;
        if (r3d_dev_has("R3D_GRASS_R")) grass_radius = (float)decimal_int(r3d_dev_getenv("R3D_GRASS_R"));
    }
    shadows_on = settings_shadow_q != 0;
    shadow_map_size_set(shadow_res_size(settings_shadow_res));
    if (b.taken && cascade_split) {
        // The nearest cascade keeps its recorded distance. With bases of 16 and 60, the factor 0.3
        // brings the second to 18, still beyond the first.
        cascade_split[0] = b.cascade_far[0];
        const float k = shadow_distance_factor(settings_shadow_q);
        for (int i = 1; i < SHADOW_CASCADES; ++i) cascade_split[i] = b.cascade_far[i] * k;
    }
    // Reflections: the target is made again at a new divisor. The quarter-size target stays at half
    // size: under the software renderer a quarter-size mirror pass seen from high above the valley
    // takes minutes a frame, where the half-size one takes seconds.
    r3d_no_refl = settings_water_q == 0 || (r3d_dev() && r3d_dev_has("R3D_NOREFL"));
    const int div = 2;
    if (div != quality_refl_div_last) {
        quality_refl_div_last = div;
        water_refl_divider_set(div);
    }
    // Ambient light.
    post_ssao_off = settings_gi_q == 0 || (r3d_dev() && r3d_dev_has("R3D_NOGI"));
    const float ao = b.taken ? b.ao : 0.0f, gi = b.taken ? b.gi : 0.0f;
    post_ao_strength = settings_gi_q == 0 ? 0.0f : ao;
    // Level 1 keeps the ao strength without the gi one; level 2 has both.
    post_gi_strength = settings_gi_q == 2 ? gi : 0.0f;
    if (renderer_at_start < 0) renderer_at_start = settings_renderer;
    // MSAA within the backend's cap; the targets are rebuilt only on a change.
    const int cap = gpu_is_vulkan() ? gpu_max_samples() : 4;
    const int want = gpu_is_vulkan() && gpu_max_samples() < 2 ? 1 : aa_samples(settings_aa);
    // A cap of 0 or less counts as no limit. With a cap of 2, level 2 asks for 4 samples and gets
    // 2.
    msaa_set(cap <= 0 || want < cap ? want : cap);
    stream_budget_us = streaming_budget_us(settings_stream_q);
    fog_setting = settings_fog;
    // The sky light's size is set once here; later changes wait for lighting_rebuild.
    if (light_q_baked < 0) {
        light_q_baked = settings_light_q;
        sky_light_size(lighting_quality_size(settings_light_q));
    }
    if (settings_aniso != quality_aniso_last) {
        quality_aniso_last = settings_aniso;
        tex_anisotropy_set(anisotropy_level(settings_aniso));
    }
}

void lighting_rebuild() {
    if (!lighting_changed()) return;
    loading_begin(1);
    // Presents the title before the blocking rebuild, so it is on screen during the wait if the
    // overlay is ready.
    loading_step("Relighting the sky");
    // From here lighting_changed is false, so a second call returns at once.
    light_q_baked = settings_light_q;
    sky_light_size(lighting_quality_size(settings_light_q));
    loading_end();
}

bool renderer_changed() { return renderer_at_start >= 0 && renderer_at_start != settings_renderer; }
bool lighting_changed() { return light_q_baked >= 0 && light_q_baked != settings_light_q; }
