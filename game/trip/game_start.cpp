#include "game/trip/game_start.h"

#include "ui/settings.h"

// No game tables yet; the options are read and applied.
void game_module_init() { settings_load(); }
