// Water bodies and the water surface: at most eight flat axis-aligned ellipses at fixed levels, the
// reflecting one as the plane of the planar reflection, and the pass that draws them over the lit
// scene.
#pragma once
#include <cstdint>

struct Mesh;
struct MapDef;

constexpr int WATER_MAX = 8;

// Six parallel arrays of WATER_MAX, null until the first add.
struct WaterBodies {
    float* level;
    float* cx;
    float* cz;
    float* ex;
    float* ez;
    int* reflects;
    int count;
};
extern WaterBodies water_bodies;

// The reflecting body (index -1: none) and a copy of its values.
struct WaterPlane {
    int index;
    float level, cx, cz, ex, ez;
};
extern WaterPlane water_plane;

extern int water_flag;        // set by every add, cleared by the clear
extern uint32_t water_prog;   // water.vert + water.frag
extern Mesh* water_mesh;      // one quad over -0.5..0.5
extern float water_wade[3];   // hiker x, z and ripple strength 0..1, written by the world step
extern float water_rain;      // rain on the water 0..1 (its drops' rings), written by the weather step

void water_programs_init();
void water_bodies_clear();
// Index of the new body, -1 when WATER_MAX exist.
int water_body_add(float level, float cx, float cz, float ex, float ez, bool reflects);
void water_body_set_only(float level, float cx, float cz, float ex, float ez);
// A map's water: cleared, then the sea (20 km half axes about the origin) and each lake in order,
// the map's reflect_body reflecting. Returns the number of bodies registered.
int water_bodies_from_map(const MapDef* map);
// u_clip_ellipse of a body: 0 for a reflecting body larger than 10 km (the sea), else 1.
float water_clip_ellipse(int i);
void water_draw(uint32_t depth_tex);
