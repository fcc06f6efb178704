// A test's own user folder for trip files: APPDATA points at it, the first map is current, the home
// and the trip are fresh and no trip is saved.
#pragma once
#include <cstdlib>

#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "party/net_role.h"
#include "runtime/userdir.h"
#include "tests/support/tmpdir.h"

namespace tvtest {

inline void trip_folder_setup(const TmpDir& dir) {
    setenv("APPDATA", dir.path.c_str(), 1);
    trip_path_override.clear();
    maps_register();
    map_current = map_list[0];
    map_current_id = map_list[0]->key;
    party_mode = 0;
    home_reset();
    trip_state_reset();
    saved_trip_present = 0;
}

}  // namespace tvtest
