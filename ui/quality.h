// Graphics quality: the quality settings turned into the renderer's working values.
#pragma once

// Pushes the quality settings into the renderer.
void quality_apply();
// The renderer's exposure key as the quality baseline recorded it; 0 until the baseline exists.
extern float quality_base_exposure;
