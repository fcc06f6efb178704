// Graphics quality: the quality settings turned into the renderer's working values, scaling the
// renderer's own start-up values recorded once.
#pragma once
#include <cstddef>
#include <vector>

// Pushes the quality settings into the renderer; a second call with the same settings rebuilds nothing.
void quality_apply();
// Records the layers', streams', cascades' and post strengths' start-up values once the layers exist.
void quality_baseline_capture();
// The renderer's exposure key as the quality baseline recorded it; 0 until the baseline exists.
extern float quality_base_exposure;
// The "renderer" setting this run started with, -1 until recorded.
extern int renderer_at_start;
// The lighting quality the sky light was built with, -1 until recorded.
extern int light_q_baked;
// A scatter layer's level-of-detail handovers and cull distance as built, before any quality scaling;
// nothing (0) before the baseline exists.
const std::vector<float>* layer_base_dist(size_t layer);
float layer_base_cull(size_t layer);
// The renderer at start is recorded and differs from the "renderer" setting.
bool renderer_changed();
// The lighting quality the sky light was built with is recorded and differs from "light_q".
bool lighting_changed();
// Rebuilds the sky light at the chosen lighting quality behind a one-step loading screen.
void lighting_rebuild();
// Records the renderer and the lighting quality on the first call.
void quality_records_take();

// The value maps of the quality settings.
float veg_distance_factor(int v);
float lod_factor(int v);
float terrain_detail_distance(int v);
int air_light_steps(int v);
float shadow_distance_factor(int v);
int shadow_res_size(int v);
int aa_samples(int v);
int streaming_budget_us(int v);
int lighting_quality_size(int v);
int anisotropy_level(int v);
