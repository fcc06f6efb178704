#include "game/trip/game_start.h"

#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/home.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "ui/settings.h"

// The game tables are built once; the options, the home and the trip state follow, then the
// developer switches.
void game_module_init() {
    items_init();
    gear_table_init();
    settings_load();
    home_load();
    saved_trip_present = file_exists(trip_path()) ? 1 : 0;
    trip_state_reset();
    dev_scenarios_run();
}
