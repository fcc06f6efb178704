/*
 * Defines the playable maps and answers questions about the chosen one: its species, plants, fish,
 * lakes and sea. Registration builds the definitions and selects one, after which the queries read
 * that shared selection and mostly fall back to a default if there is none. Water bodies are
 * numbered with 0 for the sea and 1 upward for lakes, while the lake arrays start at 0, hence the
 * shifts by one. The water queries find the body by position, take its level and compare it with
 * the terrain height.
 */
#include "game/trip/maps.h"

#include <cstring>

#include "render3d/scene/terrain_height.h"
#include "runtime/devswitch.h"

// Holds pointers to separately allocated maps, so a MapDef pointer stays valid when the list
// grows.
std::vector<MapDef*> map_list;
MapDef* map_current = nullptr;
std::string map_current_id;

MapDef* mapdef_new(const std::string& key, const std::string& name, const std::string& blurb) {
    MapDef* m = new MapDef();
    m->key = key;
    m->name = name;
    m->blurb = blurb;
    map_list.push_back(m);
    return m;
}

// An index outside the species table is ignored, which protects the fixed arrays.
void mapdef_set_species(MapDef* m, int k, int ranges, int pop) {
    if (k < 0 || k >= MAP_SPECIES) return;
    m->ranges[k] = ranges;
    m->pop[k] = pop;
}

// Returns the lake count after adding, which is also the new lake's body number: the first lake
// returns 1. When the table is full the lake is dropped and the count comes back unchanged.
int mapdef_add_zoza(MapDef* m, const std::string& name, float level, float cx, float cz, float ex, float ez) {
    if (m->lk_n >= MAP_LAKES) return m->lk_n;
    int i = m->lk_n;
    m->lk_lvl[i] = level;
    m->lk_cx[i] = cx;
    m->lk_cz[i] = cz;
    m->lk_ex[i] = ex;
    m->lk_ez[i] = ez;
    m->lk_names.push_back(name);
    m->lk_n = i + 1;
    return m->lk_n;
}

// Turns a 16.16 fixed-point number into a float: 24213586 / 65536 is about 369.47.
static float fx(int v) { return (float)v / 65536.0f; }

static void map_tavrin() {
    MapDef* m = mapdef_new("tavrin", "Tavrin Vero",
                           "A lake in a high basin under the Tavrin Bells, ringed by talus and subalpine forest, "
                           "with a trailhead at the north end.");
    m->dem = "assets/usgs/tavrin_island.png";
    m->ortho = "assets/usgs/tavrin_island_ortho.png";
    m->dem_min = 2528.0f;
    m->dem_max = 4277.0f;
    m->dem_base = 2958.0f;
    m->origin_x = -921.0f;
    m->origin_z = 1040.0f;
    m->sea = -213.0f;
    m->sea_name = "Roaring Fork Sound";
    m->zoza_lvl = -38.5f;
    m->zoza_cx = 835.0f;
    m->zoza_cz = -231.0f;
    m->zoza_ex = 376.0f;
    m->zoza_ez = 216.0f;
    m->zoza_baked = true;
    // The main lake goes in first and so becomes body 1, the number reflect_body names below. Its
    // fields must be filled before this call, since they are passed by value.
    mapdef_add_zoza(m, m->name, m->zoza_lvl, m->zoza_cx, m->zoza_cz, m->zoza_ex, m->zoza_ez);
    mapdef_add_zoza(m, "Willow Vero", fx(24213586), -803.0f, -1684.0f, 282.0f, 172.0f);
    mapdef_add_zoza(m, "Crater Vero", fx(7612662), -1134.0f, 1036.0f, 302.0f, 391.0f);
    mapdef_add_zoza(m, "West Tarn", fx(-2903900), -4173.0f, 1717.0f, 105.0f, 120.0f);
    m->reflect_body = 1;
    // Comes to 0 here, because the lake lies at -38.5.
    m->fog_base = m->zoza_lvl + 38.5f;
    m->fog_noon = fx(13);
    m->snow_line = 1265.0f;
    m->isle_cx = m->origin_x;
    m->isle_cz = m->origin_z;
    m->coast_margin = 0.0f;
    m->coast_fall = 0.0f;
    m->swim_r = 900.0f;
    m->start_x = 1038.0f;
    m->start_z = -405.0f;
    m->start_yaw = 124;
    m->land_yaw = 124;
    m->landmark = "the Tavrin Bells";
    // Ranges per species, with the animals per range in the next table. Species 0 has 8 ranges of
    // 5, so 40 animals; a zero in both leaves the species off this map.
    static const int rg[MAP_SPECIES] = {8, 4, 4, 6, 9, 9, 8, 5, 3, 0};
    static const int pp[MAP_SPECIES] = {5, 6, 1, 2, 4, 3, 4, 3, 1, 0};
    for (int k = 0; k < MAP_SPECIES; ++k) mapdef_set_species(m, k, rg[k], pp[k]);
    m->half = 4096;
    m->tree_x0 = -4400.0f;
    m->tree_x1 = 3500.0f;
    m->tree_z0 = -3000.0f;
    m->tree_z1 = 3800.0f;
    m->fish = {"cutthroat trout", "rainbow trout", "brook trout"};
    m->legend = "Old Tavrin";
}

static void map_videz() {
    MapDef* m = mapdef_new("videz", "Videz Valley",
                           "A wide valley of grass and sage between forested benches, with a trout lake on the "
                           "bench above a sound that runs up the valley floor.");
    m->dem = "assets/usgs/videz_1m.png";
    m->ortho = "";
    m->cover = "assets/usgs/videz_cover.png";
    m->half = 2560;
    m->tree_x0 = -2460.0f;
    m->tree_x1 = 2460.0f;
    m->tree_z0 = -2460.0f;
    m->tree_z1 = 2460.0f;
    m->dem_min = fx(132243784);
    m->dem_max = fx(187167539);
    m->dem_base = 2958.0f;
    m->origin_x = 0.0f;
    m->origin_z = 0.0f;
    m->sea = -918.0f;
    m->sea_name = "Yellowstone Sound";
    // Measured from the sea on this map, not from the lake: -918 + 38.5 = -879.5.
    m->fog_base = m->sea + 38.5f;
    m->fog_noon = fx(20);
    m->snow_line = 330.0f;
    m->zoza_lvl = fx(-54934241);
    m->zoza_cx = 756.0f;
    m->zoza_cz = -804.0f;
    m->zoza_ex = 170.0f;
    m->zoza_ez = 160.0f;
    // The lake's level and extents are read from the fields just set, so this has to stay below
    // them.
    mapdef_add_zoza(m, "Trout Vero", m->zoza_lvl, m->zoza_cx, m->zoza_cz, m->zoza_ex, m->zoza_ez);
    m->isle_cx = m->origin_x;
    m->isle_cz = m->origin_z;
    m->coast_margin = 120.0f;
    m->coast_fall = 360.0f;
    m->swim_r = 400.0f;
    m->start_x = -960.0f;
    m->start_z = 1220.0f;
    m->start_yaw = 250;
    m->land_yaw = 26;
    m->landmark = "the ridge above Soda Butte";
    static const int rg[MAP_SPECIES] = {5, 4, 3, 4, 5, 5, 5, 3, 2, 0};
    static const int pp[MAP_SPECIES] = {4, 6, 1, 2, 3, 3, 3, 3, 1, 0};
    for (int k = 0; k < MAP_SPECIES; ++k) mapdef_set_species(m, k, rg[k], pp[k]);
    m->fish = {"Yellowstone cutthroat", "rainbow trout", "cutthroat-rainbow hybrid"};
    m->legend = "Old Soda Butte";
}

// Clearing first keeps a second call from listing each map twice. The default is the first map
// registered, so the order of the two calls and the id written here must agree.
void maps_register() {
    map_list.clear();
    map_tavrin();
    map_videz();
    map_current = map_list[0];
    map_current_id = "tavrin";
    if (dev_switch_set("R3D_MAP")) {
        const char* want = dev_switch_value("R3D_MAP");
        // A key that matches no map leaves the default selected.
        for (MapDef* m : map_list) {
            if (m->key == want) {
                map_current = m;
                map_current_id = want;
            }
        }
    }
}

MapDef* mapdef_find(const std::string& id) {
    for (MapDef* m : map_list)
        if (m->key == id) return m;
    return nullptr;
}

// A rolling hash kept below 1000003, so the result is never negative. "a" gives 7 x 131 + 97 =
// 1014, and an empty id gives 7. The unsigned char keeps bytes above 127 from counting as
// negative.
int map_id_hash(const std::string& id) {
    int h = 7;
    for (unsigned char c : id) h = (int)(((long long)h * 131 + c) % 1000003);
    return h;
}

const char* mapdef_name() { return map_current ? map_current->name.c_str() : "the valley"; }

float mapdef_sea_level() { return map_current ? map_current->sea : 0.0f; }

static bool species_ok(int k) { return map_current && k >= 0 && k < MAP_SPECIES; }

// Ranges times animals per range; 0 without a map or for an index out of range.
int mapdef_spawn_count(int k) { return species_ok(k) ? map_current->ranges[k] * map_current->pop[k] : 0; }

int mapdef_range_count(int k) { return species_ok(k) ? map_current->ranges[k] : 0; }

int mapdef_range_pop(int k) { return species_ok(k) ? map_current->pop[k] : 0; }

// Without a map every plant grows, whatever the index; with one, an index outside the table does
// not.
bool mapdef_plant_grows(int i) {
    if (!map_current) return true;
    if (i < 0 || i >= MAP_PLANTS) return false;
    return map_current->grows[i] != 0;
}

const char* mapdef_fish_name(int i) {
    if (!map_current || i < 0 || i >= (int)map_current->fish.size()) return "trout";
    return map_current->fish[i].c_str();
}

const char* mapdef_legend_fish() { return map_current ? map_current->legend.c_str() : "Old Tavrin"; }

// Clamps the stored count to the array size, so loops and index checks built on it stay inside the
// lake arrays.
int mapdef_lakes(const MapDef* m) { return m->lk_n < 0 ? 0 : (m->lk_n > MAP_LAKES ? MAP_LAKES : m->lk_n); }

static bool lake_ok(const MapDef* m, int i) { return i >= 1 && i <= mapdef_lakes(m); }

int mapdef_body_count(const MapDef* m) { return m->lk_n + 1; }

// Like the other body queries, takes a body number and treats anything that is not a lake, 0 or
// out of range, as the sea. The map pointer must not be null.
float mapdef_body_level(const MapDef* m, int i) { return lake_ok(m, i) ? m->lk_lvl[i - 1] : m->sea; }

float mapdef_body_cx(const MapDef* m, int i) { return lake_ok(m, i) ? m->lk_cx[i - 1] : m->origin_x; }

float mapdef_body_cz(const MapDef* m, int i) { return lake_ok(m, i) ? m->lk_cz[i - 1] : m->origin_z; }

// The sea has no measured extent, so a fixed, very wide one stands in for it.
float mapdef_body_ex(const MapDef* m, int i) { return lake_ok(m, i) ? m->lk_ex[i - 1] : 20000.0f; }

float mapdef_body_ez(const MapDef* m, int i) { return lake_ok(m, i) ? m->lk_ez[i - 1] : 20000.0f; }

const char* mapdef_body_name(const MapDef* m, int i) {
    // Names live in a vector apart from the fixed arrays, so their count is checked separately.
    if (lake_ok(m, i) && i - 1 < (int)m->lk_names.size()) return m->lk_names[i - 1].c_str();
    if (lake_ok(m, i)) return text_empty;
    return m->sea_name.c_str();
}

float mapdef_reflect_level(const MapDef* m) {
    if (!lake_ok(m, m->reflect_body)) return m->sea;
    return m->lk_lvl[m->reflect_body - 1];
}

// Each lake is an ellipse, and a point is inside when the squared scaled offsets sum to less than
// 1. For (1038, -405) on the first map, 203 / 376 and -174 / 216 give 0.29 + 0.65 = 0.94, so body
// 1. Where ellipses overlap the earlier lake wins. Extents must not be zero.
int water_body_at(float x, float z) {
    const MapDef* m = map_current;
    if (!m) return 0;
    for (int i = 0; i < mapdef_lakes(m); ++i) {
        float dx = (x - m->lk_cx[i]) / m->lk_ex[i];
        float dz = (z - m->lk_cz[i]) / m->lk_ez[i];
        if (dx * dx + dz * dz < 1.0f) return i + 1;
    }
    return 0;
}

float water_level_at(float x, float z) {
    if (!map_current) return 0.0f;
    int k = water_body_at(x, z);
    return k >= 1 ? map_current->lk_lvl[k - 1] : map_current->sea;
}

// Being inside a lake's ellipse is not enough; the ground must lie more than d below the surface.
// At a lake level of -38.5 and d of 1.5, that means terrain under -40.
bool under_water_at(float x, float z, float d) { return terrain_height(x, z) < water_level_at(x, z) - d; }

// Measured from the sea even beside a lake: the first map's main lake surface is at -38.5 + 213 =
// 174.5.
float height_over_sea(float x, float z) { return terrain_height(x, z) - mapdef_sea_level(); }
