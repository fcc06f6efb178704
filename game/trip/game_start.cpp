#include "game/trip/game_start.h"

#include "game/items/items.h"
#include "ui/settings.h"

// The game tables are built once; the options are read and applied.
void game_module_init() {
    items_init();
    settings_load();
}
