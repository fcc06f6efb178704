#include "game/life/valley.h"

#include <cstddef>

#include "game/trip/world_step.h"
#include "render3d/models/actor.h"

// The parts of valley life not built yet: there are no vehicles, and these calls make none.
std::vector<Vehicle*> vehicle_list;
int ride_mode = 0;
Vehicle* vehicle_current = nullptr;

void vehicle_drive(float, float, int, float) {}

TownPos& town_point = town_pos;

void vehicles_idle_tick(float) {}

// Nobody rides yet, so there is nothing to get off.
void vehicle_get_off() {}

Vehicle* vehicle_mine(int kind) {
    for (Vehicle* v : vehicle_list)
        if (v && v->kind == kind && v->owner == 0) return v;
    return nullptr;
}

const char* vehicle_prompt(const Vehicle*) { return ""; }
Vehicle* vehicle_nearest() { return nullptr; }
void vehicle_use(Vehicle*) {}

void vehicles_drop_owner(int pid) {
    for (size_t i = 0; i < vehicle_list.size();) {
        Vehicle* v = vehicle_list[i];
        if (v && v->owner == pid) {
            if (v->actor) v->actor->visible = 0;
            if (vehicle_current == v) vehicle_current = nullptr;
            vehicle_list.erase(vehicle_list.begin() + (long)i);
        } else {
            ++i;
        }
    }
}

