#include "ui/ui_frame.h"

// Nothing advances the interface clock yet.
float ui_clock = 0.0f;
