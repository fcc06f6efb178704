#include "game/life/valley.h"

#include "game/life/species.h"
#include "render3d/models/actor.h"
#include "render3d/scene/terrain_height.h"

// Valley life is not built yet: there are no species, tracks, town, animals, people, vehicles or
// shoal, and these calls make none.
std::vector<Person*> person_list;
int person_live = 0;
std::vector<Vehicle*> vehicle_list;
int ride_mode = 0;
Vehicle* vehicle_current = nullptr;
Actor* bobber_actor = nullptr;
FishingState fishing_state = {};

float dock_deck_height(float, float) { return -100000.0f; }
void vehicle_drive(float, float, int, float) {}

void species_init() {}
void tracks_init() {}
void town_build(float, float, float) {}
void animals_populate(float, float) {}
void shoal_hide() {}

LegendState legend_state = {nullptr, nullptr, nullptr};
TownPoint town_point = {0.0f, 0.0f, 0.0f};

void animals_tick(float, float) {}
void people_tick(float) {}
void vehicles_idle_tick(float) {}
void fishing_tick(float) {}
void ranges_discover(float, float) {}
void ranges_drift() {}
void ranges_refill() {}
void legends_daily() {}

// Nobody rides yet, so there is nothing to get off.
void vehicle_get_off() {}


std::vector<Animal*> animal_list;
const char* animal_name(const Animal*) { return "animal"; }

const char* legend_name(int index) {
    switch (index) {
    case 0: return "Old Bruin";
    case 1: return "the Ghost Elk";
    case 2: return "the Silver Fox";
    default: return "Old Tavrin";
    }
}

// No species models yet: the animal stands as an actor without a model, so it is never drawn.
Animal* animal_spawn(int sp, float x, float z, int legend) {
    if (sp < 0 || sp >= SPECIES_COUNT) return nullptr;
    Animal* a = new Animal{};
    a->sp = sp;
    a->x = x;
    a->z = z;
    a->y = terrain_height(x, z);
    a->legend = legend ? 1 : 0;
    a->scale = species_table.base_scale[sp];
    a->alive = 1;
    a->state = species_table.bird[sp] ? 7 : 0;
    a->actor = actor_new(nullptr);
    if (a->actor) {
        a->actor->visible = 1;
        a->actor->scale = a->scale;
        actor_place(a->actor, x, a->y, z, 0.0f);
    }
    animal_list.push_back(a);
    return a;
}
const char* vehicle_prompt(const Vehicle*) { return ""; }
Vehicle* vehicle_nearest() { return nullptr; }
void vehicle_use(Vehicle*) {}
void fishing_use() {}
int fishing_water_ahead() { return 0; }
int track_nearest() { return 0; }
void track_read() {}
