#include "game/trip/trip_state.h"

// Nothing walks yet.
float trip_dist = 0.0f;
