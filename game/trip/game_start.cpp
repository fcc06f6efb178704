#include "game/trip/game_start.h"

// No game tables yet.
void game_module_init() {}
