// Aim and pick: what the crosshair is on, rebuilt every frame of play, its outline and prompt, and
// the Thing queries by kind.
#pragma once
#include <string>

struct Thing;
struct Animal;
struct Vehicle;
struct Actor;

struct AimTarget {
    int kind;  // 0 nothing, 1 Thing, 2 Animal, 3 Vehicle
    Thing* thing;
    Animal* animal;
    Vehicle* vehicle;
    float distance;    // horizontal, hiker to body
    int in_reach;
    float off_centre;  // ray's miss of the axis in widened radii
    float ray;         // along the view ray to the body
};
extern AimTarget aim_target;

void aim_update();
std::string aim_prompt_text();
// What the use key acts on.
Thing* aim_thing();
Vehicle* aim_vehicle();
// Clears and forgets the outlined Actor; returns it.
Actor* aim_outline_clear();
void aim_highlight();

// Along the view ray into the upright cylinder of radius r round (x, z) from y0 to y1; 0 with the
// eye inside; -1 on a miss.
float ray_body_distance(float x, float y0, float y1, float z, float r);
// The terrain leaves the point visible from the eye.
bool line_of_sight(float x, float y, float z);
float aim_off_centre(float x, float z, float r);
// The Thing hit nearest along the ray alone.
Thing* thing_on_ray(bool forgiving, bool need_sight);

Thing* thing_nearest_of_kind(int kind);
Thing* thing_nearest_plant(int plant_type);
// id below 0: any id.
Thing* thing_find(int kind, int id);

float thing_use_reach(const Thing* t);
// The width of 12 pixels of a 1080-pixel-high view at distance d.
float pick_growth(float d);
float hiker_distance_to(float x, float z);
float thing_pick_radius(const Thing* t);
float thing_pick_height(const Thing* t);
