#include "game/trip/game_start.h"

#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "ui/settings.h"

// No game tables yet; the options are read and applied, and the hiker wears the current look.
void game_module_init() {
    look_palettes_init();
    looks_init();
    settings_load();
    hiker_state.first_person = settings_first_person;
    look_apply();
}
