// Screen particles in world space (flame, spark, smoke, splash), the lightning bolt and the glow
// sprite texture shared with the field senses and the gather glint. Random draws come from lane 1.
#pragma once

constexpr int PARTICLE_MAX = 160;

// Ten parallel arrays; removal moves the last particle into the freed slot.
struct ParticleList {
    float x[PARTICLE_MAX], y[PARTICLE_MAX], z[PARTICLE_MAX];
    float vx[PARTICLE_MAX], vy[PARTICLE_MAX], vz[PARTICLE_MAX];
    float life[PARTICLE_MAX], max_life[PARTICLE_MAX];  // seconds
    float kind[PARTICLE_MAX];                          // 0 flame, 1 spark, 2 smoke, 3 splash
    float size[PARTICLE_MAX];                          // world radius, metres
    int count;
};
extern ParticleList particle_list;

// The last projection of fx_world_to_screen.
struct FxProjected {
    float x, y, w;
};
extern FxProjected fx_projected;

// The flash level the bolt was drawn for, its place as a fraction of the width and its phase.
struct LightningBolt {
    float level, p, q;
};
extern LightningBolt lightning_bolt;

// The glow sprite, 0 until loaded (or when assets/kit/ui/glow.png could not be read, tried once a run).
extern int glow_texture;
int glow_texture_get();

void particles_init();
float particle_random();
void particle_add(int kind, float x, float y, float z, float vx, float vy, float vz, float life, float size);
void particle_remove(int i);
void particles_flame(float x, float y, float z, float rate, float dt, float size);
void particles_sparks(float x, float y, float z, int count);
void particles_splash(float x, float y, float z, int count, float strength);
// 1 with fx_projected set; 0 behind or nearer than w 0.05, or beyond 80 px off the window.
int fx_world_to_screen(float x, float y, float z);
// The sprite radius in pixels of a world radius at depth w with focal length fp: 2 .. 90.
int particle_radius(float size, float w, float fp);
// Colour and alpha of particle i by its kind and life.
void particle_colour(int i, float* rgba);
