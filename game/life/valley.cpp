#include "game/life/valley.h"

#include <cstddef>

#include "game/trip/world_step.h"
#include "render3d/models/actor.h"

// The parts of valley life not built yet: there are no town, vehicles or shoal, and these calls
// make none.
std::vector<Vehicle*> vehicle_list;
int ride_mode = 0;
Vehicle* vehicle_current = nullptr;
Actor* bobber_actor = nullptr;
FishingState fishing_state = {};

float dock_deck_height(float, float) { return -100000.0f; }
void vehicle_drive(float, float, int, float) {}

void town_build(float, float, float) {}
void shoal_hide() {}

TownPoint town_point = {0.0f, 0.0f, 0.0f};

void vehicles_idle_tick(float) {}
void fishing_tick(float) {}

// Nobody rides yet, so there is nothing to get off.
void vehicle_get_off() {}

const char* vehicle_prompt(const Vehicle*) { return ""; }
Vehicle* vehicle_nearest() { return nullptr; }
void vehicle_use(Vehicle*) {}
void fishing_use() {}
// No fish shoal is built yet.
void shoals_update(float) {}
int fishing_water_ahead() { return 0; }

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

DockPoint dock_point = {0.0f, 0.0f};
// No fishing display yet.
void fishing_hud() {}
