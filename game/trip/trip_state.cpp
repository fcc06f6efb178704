#include "game/trip/trip_state.h"

// Nothing walks yet.
float trip_dist = 0.0f;
// The calendar does not run yet: every trip stays on its first day.
int clock_day = 1;
