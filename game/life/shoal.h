// The fish shoal: 28 small fish circling under the surface within 26 m of the hiker, placed again
// after every 13 m the hiker walks. Scenery only.
#pragma once

struct Actor;

constexpr int SHOAL_FISH = 28;

struct ShoalState {
    Actor* actor[SHOAL_FISH];  // null without the fish model
    float cx[SHOAL_FISH], cz[SHOAL_FISH];
    float radius[SHOAL_FISH];  // 0: not placed
    float phase[SHOAL_FISH];
    float speed[SHOAL_FISH];  // radians per second; the sign is the direction
    float depth[SHOAL_FISH];
    float scale[SHOAL_FISH];
    float px, pz;  // where the shoal was last placed
    int loaded;    // the fish model loaded
    int ready;
};
extern ShoalState shoal_state;

void shoal_init();
void shoals_update(float dt);
void shoal_place();
bool shoal_fish_place(int i);
void shoal_hide();
float fish_heading(float phase, float speed);
bool shoal_heading_ok(float phase, float speed);
