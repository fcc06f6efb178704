#include "game/trip/game_start.h"

#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/home.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "services/boot_counter.h"
#include "ui/screens.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

// The game tables are built once; the options, the profile, the home and the trip state follow,
// then the title screen and the developer switches.
void game_module_init() {
    toast_clear();
    time_rate = 60.0f;
    ply_init();
    ui_theme_load();
    items_init();
    gear_table_init();
    settings_load();
    profile_read();
    home_load();
    saved_trip_present = file_exists(trip_path()) ? 1 : 0;
    if (saved_trip_present) saved_trip_summary();
    trip_state_reset();
    look_apply();
    screen_id = 0;
    ui_screen_reset(0);
    if (safe_mode) safe_mode_dialog_pending = 1;
    dev_scenarios_run();
    cursor_mode_refresh();
}
