// The map registry: the two playable maps, the current map and the water at a point.
#pragma once
#include <string>
#include <vector>

constexpr int MAP_SPECIES = 10;
constexpr int MAP_PLANTS = 13;
constexpr int MAP_LAKES = 4;

struct MapDef {
    std::string key;
    std::string name;
    std::string blurb;
    std::string dem;
    std::string ortho;
    std::string cover;
    float dem_min = 0, dem_max = 0, dem_base = 0;
    float origin_x = 0, origin_z = 0;
    int half = 4096;
    float tree_x0 = 0, tree_x1 = 0, tree_z0 = 0, tree_z1 = 0;
    float sea = 0;
    std::string sea_name;
    float fog_base = 0, fog_noon = 0, snow_line = 0;
    int reflect_body = 0;
    float zoza_lvl = 0, zoza_cx = 0, zoza_cz = 0, zoza_ex = 0, zoza_ez = 0;
    bool zoza_baked = false;
    float isle_cx = 0, isle_cz = 0;
    float coast_margin = 0, coast_fall = 0;
    float swim_r = 0;
    float start_x = 0, start_z = 0;
    int start_yaw = 0;
    int land_yaw = 0;
    std::string landmark;
    int pop[MAP_SPECIES] = {};
    int ranges[MAP_SPECIES] = {};
    int grows[MAP_PLANTS] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float lk_lvl[MAP_LAKES] = {}, lk_cx[MAP_LAKES] = {}, lk_cz[MAP_LAKES] = {};
    float lk_ex[MAP_LAKES] = {}, lk_ez[MAP_LAKES] = {};
    int lk_n = 0;
    std::vector<std::string> lk_names;
    std::vector<std::string> fish;
    std::string legend;
};

// Registration order: "tavrin", then "videz". Records live for the whole run.
extern std::vector<MapDef*> map_list;
// The current map (null before maps_register) and its id text.
extern MapDef* map_current;
extern std::string map_current_id;

MapDef* mapdef_new(const std::string& key, const std::string& name, const std::string& blurb);
// Builds the registry once; later calls keep the records already built.
void maps_register();
MapDef* mapdef_find(const std::string& id);
// h = (h * 131 + byte) mod 1000003 from 7.
int map_id_hash(const std::string& id);

// Current-map lookups, each with its fallback when no map is current.
const char* mapdef_name();
float mapdef_sea_level();
int mapdef_spawn_count(int k);
int mapdef_range_count(int k);
int mapdef_range_pop(int k);
bool mapdef_plant_grows(int i);
const char* mapdef_fish_name(int i);
const char* mapdef_legend_fish();

// The lakes a map's arrays hold: lk_n within 0..MAP_LAKES.
int mapdef_lakes(const MapDef* m);
// Water bodies of a map: 0 the sea, k >= 1 lake k.
int mapdef_body_count(const MapDef* m);
float mapdef_body_level(const MapDef* m, int i);
float mapdef_body_cx(const MapDef* m, int i);
float mapdef_body_cz(const MapDef* m, int i);
float mapdef_body_ex(const MapDef* m, int i);
float mapdef_body_ez(const MapDef* m, int i);
const char* mapdef_body_name(const MapDef* m, int i);
float mapdef_reflect_level(const MapDef* m);

// 1-based index of the first lake of the current map whose ellipse holds (x, z) strictly; 0 the sea.
int water_body_at(float x, float z);
float water_level_at(float x, float z);
bool under_water_at(float x, float z, float d);
// terrain_height at (x, z) minus the current map's sea.
float height_over_sea(float x, float z);

void mapdef_set_species(MapDef* m, int k, int ranges, int pop);
// Appends a lake; a fifth lake is refused and the count stays.
int mapdef_add_zoza(MapDef* m, const std::string& name, float level, float cx, float cz, float ex, float ez);
