#include "party/net_role.h"

#include "runtime/userdir.h"

int net_role = 0;
int party_mode = 0;

void hand_over_take_valley() {
    trip_path_override = user_data_dir() + "/handoff/trip.json";
}

void party_leave() {
    trip_path_override.clear();
}
