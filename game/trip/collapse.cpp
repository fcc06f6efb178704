#include "game/trip/collapse.h"

#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "platform/input.h"
#include "runtime/json.h"
#include "services/telemetry.h"
#include "ui/settings.h"

std::string last_collapse_text;

void collapse(const char* text) {
    const char* why = text ? text : "";
    // 1.
    if (viewfinder_state.up) hold_item(-1);
    // 2.
    if (party_mode != 0) {
        downed_start(why);
        return;
    }
    // 3.
    last_collapse_text = why;
    trip_collapses += 1;
    Val props = json_object();
    json_object_set(props, "why", json_str(why));
    telemetry_common_props(props);
    telemetry_needs_props(props);
    telemetry_event("collapse", props);
    // 4.
    screen_id = 4;
    hiker_state.control = 0;
    input_cursor_mode_set(0);
    // 5.
    if (settings_autosave_every != 0) trip_save();
}
