// Graphics quality: the quality settings turned into the renderer's working values.
#pragma once

// Pushes the quality settings into the renderer.
void quality_apply();
// The renderer's exposure key as the quality baseline recorded it; 0 until the baseline exists.
extern float quality_base_exposure;
// The renderer at start is recorded and differs from the "renderer" setting.
bool renderer_changed();
// The lighting quality the sky light was built with is recorded and differs from "light_q".
bool lighting_changed();
// Records the renderer and the lighting quality on the first call.
void quality_records_take();
