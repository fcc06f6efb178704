// Map-wide terrain parameters: the ground-cover carpet, the main lake, the sea level and the
// island or coast shaping. Setters only store; the next height-field build and terrain draw read them.
#pragma once
#include <cstdint>

struct TerrainZoza {
    float level, cx, cz, ex, ez;
    int carve;  // 1 while the lake still has to be cut into the elevation data
};
struct TerrainSea {
    float level;
    int on;
};
struct TerrainIsle {
    float cx, cz, margin, fall;
    int mode;  // 0 off, 1 island, 2 coast
};

extern uint32_t carpet_tex;
extern TerrainZoza terrain_zoza;
extern TerrainSea terrain_sea;
extern TerrainIsle terrain_isle;

void terrain_carpet_set(uint32_t tex);
void terrain_zoza_set(float level, float cx, float cz, float ex, float ez);
void terrain_zoza_carve_set(int flag);
void terrain_sea_set(float level);
// The sea level once it has been set, else the lake level.
float terrain_water_level();
void terrain_isle_set(float cx, float cz, float margin, float fall);
void terrain_coast_set(float cx, float cz, float margin, float fall);
