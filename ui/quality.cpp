#include "ui/quality.h"

#include "ui/settings.h"

// No baseline is taken yet: the renderer keeps its start-up values and the exposure base stays 0.
float quality_base_exposure = 0.0f;

// First-call records: the renderer the game started with and the lighting quality built.
static int quality_renderer_start = -1;
static int quality_light_built = -1;

void quality_records_take() {
    if (quality_renderer_start < 0) quality_renderer_start = settings_renderer;
    if (quality_light_built < 0) quality_light_built = settings_light_q;
}

void quality_apply() { quality_records_take(); }

bool renderer_changed() { return quality_renderer_start >= 0 && quality_renderer_start != settings_renderer; }
bool lighting_changed() { return quality_light_built >= 0 && quality_light_built != settings_light_q; }
