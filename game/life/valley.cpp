#include "game/life/valley.h"

#include <cstddef>

#include "game/trip/world_step.h"
#include "render3d/models/actor.h"

// The parts of valley life not built yet: there are no tracks, town, people, vehicles, shoal or
// legends, and these calls make none.
std::vector<Person*> person_list;
int person_live = 0;
std::vector<Vehicle*> vehicle_list;
int ride_mode = 0;
Vehicle* vehicle_current = nullptr;
Actor* bobber_actor = nullptr;
FishingState fishing_state = {};

float dock_deck_height(float, float) { return -100000.0f; }
void vehicle_drive(float, float, int, float) {}

void town_build(float, float, float) {}
void shoal_hide() {}

LegendState legend_state = {nullptr, nullptr, nullptr};
LegendSpots legend_spots = {};

const char* legend_name(int legend) {
    switch (legend) {
    case 0: return "Old Bruin";
    case 1: return "the Ghost Elk";
    case 2: return "the Silver Fox";
    default: return "Old Tavrin";
    }
}

const char* legend_radio_rumour() { return ""; }
// Birds have no behaviour of their own yet: they hold still.
void bird_update(Animal* a, float) {
    if (a) a->speed = 0.0f;
}

bool legend_active_hour(int sp) {
    const float h = clock_hour;
    if (sp == 1) return h > 4.75f && h < 7.5f;
    if (sp == 2) return h < 8.0f || h > 17.5f;
    return h > 20.0f || h < 6.0f;
}
TownPoint town_point = {0.0f, 0.0f, 0.0f};
const char* const vendor_names[3] = {"Ranger Ada", "Mateo (general store)", "June (marina)"};

void people_tick(float) {}
void vehicles_idle_tick(float) {}
void fishing_tick(float) {}
void legends_daily() {}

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
