/*
 * Holds the map-wide terrain values that the setters overwrite in place. Island and coast share
 * one record, so the later call replaces the earlier.
 */
#include "render3d/scene/terrain_params.h"

uint32_t carpet_tex = 0;
TerrainZoza terrain_zoza = {0, 0, 0, 0, 0, 1};
TerrainSea terrain_sea = {0, 0};
TerrainIsle terrain_isle = {0, 0, 0, 0, 0};

void terrain_carpet_set(uint32_t tex) { carpet_tex = tex; }

void terrain_zoza_set(float level, float cx, float cz, float ex, float ez) {
    terrain_zoza.level = level;
    terrain_zoza.cx = cx;
    terrain_zoza.cz = cz;
    terrain_zoza.ex = ex;
    terrain_zoza.ez = ez;
}

// Kept apart from terrain_zoza_set, which leaves the carve flag as it was.
void terrain_zoza_carve_set(int flag) { terrain_zoza.carve = flag; }

void terrain_sea_set(float level) {
    terrain_sea.level = level;
    // A separate flag, because 0 is a valid sea level.
    terrain_sea.on = 1;
}

float terrain_water_level() { return terrain_sea.on ? terrain_sea.level : terrain_zoza.level; }

static void isle_store(float cx, float cz, float margin, float fall, int mode) {
    // A margin of 0 stores mode 0, which turns the shaping off.
    terrain_isle = TerrainIsle{cx, cz, margin, fall, margin != 0.0f ? mode : 0};
}

void terrain_isle_set(float cx, float cz, float margin, float fall) { isle_store(cx, cz, margin, fall, 1); }
void terrain_coast_set(float cx, float cz, float margin, float fall) { isle_store(cx, cz, margin, fall, 2); }
