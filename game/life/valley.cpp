#include "game/life/valley.h"

#include <cstddef>

#include "game/trip/world_step.h"
#include "render3d/models/actor.h"

// The parts of valley life not built yet: there are no vehicles or legends, and these calls make none.
std::vector<Vehicle*> vehicle_list;
int ride_mode = 0;
Vehicle* vehicle_current = nullptr;

void vehicle_drive(float, float, int, float) {}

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
std::string legend_hiker_rumour() { return ""; }
int legend_species(int legend) { return legend == 0 ? 2 : legend == 1 ? 1 : legend == 2 ? 3 : -1; }
bool legend_on_film(int legend) {
    const int sp = legend_species(legend);
    return sp >= 0 && (((wildlife_masks.legend_shot | wildlife_masks.legends_party) >> sp) & 1) != 0;
}
bool legend_has_spot(int legend) {
    return legend >= 0 && legend < 3 && (legend_spots.x[legend] != 0.0f || legend_spots.z[legend] != 0.0f);
}
std::string legend_where(int) { return ""; }
std::string legend_landmark_phrase(int) { return ""; }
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
TownPos& town_point = town_pos;

void vehicles_idle_tick(float) {}
void legends_daily() {}

// Nobody rides yet, so there is nothing to get off.
void vehicle_get_off() {}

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

