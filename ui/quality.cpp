#include "ui/quality.h"

// No baseline is taken yet: the renderer keeps its start-up values and the exposure base stays 0.
float quality_base_exposure = 0.0f;

void quality_apply() {}
