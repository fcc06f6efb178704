#include "game/camp/gatherables.h"

#include <string>

#include "render3d/models/placement.h"

constexpr int PLANT_TYPES = 13;

// The thirteen plant types as parallel arrays.
struct PlantTable {
    int item[PLANT_TYPES];
    float hold[PLANT_TYPES];
    int regrow[PLANT_TYPES];  // days; 0 never comes back
    int ymin[PLANT_TYPES], ymax[PLANT_TYPES];
    std::string node[PLANT_TYPES];
    std::string label[PLANT_TYPES];
    int made;
};
static PlantTable plant_table;

void plant_type_set(int type, int item, float hold, int regrow, int ymin, int ymax, const char* node,
                    const char* label) {
    if (type < 0 || type >= PLANT_TYPES) return;
    plant_table.item[type] = item;
    plant_table.hold[type] = hold;
    plant_table.regrow[type] = regrow;
    plant_table.ymin[type] = ymin;
    plant_table.ymax[type] = ymax;
    plant_table.node[type] = node;
    plant_table.label[type] = label;
}

void plants_table_init() {
    plant_type_set(0, 30, 0.0f, 2, 1, 3, "strawberry", "Picking strawberries");
    plant_type_set(1, 31, q16(1.2), 2, 1, 2, "mushroom", "Cutting the mushroom");
    plant_type_set(2, 32, 1.5f, 3, 1, 1, "puffball", "Lifting the puffball");
    plant_type_set(3, 33, q16(2.2), 2, 1, 2, "onion", "Digging the onion out");
    plant_type_set(4, 34, 1.0f, 2, 1, 2, "yarrow", "Cutting yarrow");
    plant_type_set(5, 35, 0.0f, 1, 1, 3, "sprucetip", "Picking spruce tips");
    plant_type_set(6, 36, 3.5f, 3, 1, 2, "cattail", "Working the root free");
    plant_type_set(7, 37, 2.0f, 3, 1, 3, "mussel", "Prising the shells off");
    plant_type_set(8, 38, q16(2.6), 2, 1, 2, "willow", "Stripping the bark");
    plant_type_set(9, 39, 0.0f, 0, 1, 1, "flint", "");
    plant_type_set(10, 40, 3.0f, 3, 1, 1, "pitch", "Scraping the pitch off");
    plant_type_set(11, 41, 3.0f, 0, 1, 2, "clay", "Digging clay");
    plant_type_set(12, 63, q16(1.6), 2, 2, 4, "dogbane", "Pulling dogbane stems");
    plant_table.made = 1;
}

static bool plant_type_ok(int type) { return plant_table.made && type >= 0 && type < PLANT_TYPES; }

int plant_item(int type) { return plant_type_ok(type) ? plant_table.item[type] : -1; }
float plant_hold_seconds(int type) { return plant_type_ok(type) ? plant_table.hold[type] : 0.0f; }
const char* plant_hold_label(int type) { return plant_type_ok(type) ? plant_table.label[type].c_str() : "Working"; }

// The valley scatter, the habitats and the gathering uses are not built yet: no plant grows, and
// gathering gives nothing and says nothing.
bool plant_spot_ok(int, float, float) { return false; }
Thing* plant_new(int, float, float) { return nullptr; }
void gatherables_place(float, float) {}
void firewood_gather(Thing*) {}
void berries_pick(Thing*) {}
void plant_gather(Thing*) {}
