// Outlines around aimed-at actors and one-frame outline requests, and the developer's actor census.
#pragma once
#include <vector>

struct Model;
struct Actor;
struct AcProg;

struct OutlineReq {
    Model* model;
    float* mat;  // own copy, 16 floats
    float width;
    float r, g, b;
};

extern std::vector<OutlineReq*> outline_list;  // a pool: records are reused frame after frame
extern int outline_count;
extern int outline_drawn;
extern int census_frame;      // -2 not read, -1 off, else the actor pass of the census
extern int shadow_census[4];  // actors, draws, skinned draws, cutout draws

void outline_request(Model* model, const float* mat, float width, float r, float g, float b);
void outlines_clear();
void outlines_frame_begin();
void outlines_draw();
void actor_outline_draw(Actor* a, const AcProg* p);
// Reads R3D_ACTOR_CENSUS once and prints the lit census when this pass is the chosen one.
void actor_census_check();
void actor_census();
// True while the shadow census counts (the census pass is the current actor pass).
bool actor_census_due();
void actor_shadow_census_count(const Actor* a);
void actor_shadow_census_print(int cascade);
