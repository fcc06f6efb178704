#include "game/camp/camp.h"

// Neither sense can be turned on yet.
SensesState senses_state = {0, 0, 0.0f};
