// Views for checks and scenarios: the best view of a target, the aim probe over thousands of views
// round the camp, and two placements for the self-tests.
#pragma once
#include "render3d/gpu/vecmath.h"

struct Thing;

// The last point view_point_ahead computed.
extern Vec3 view_point;

// Stands distance metres from (x, z) and keeps the view whose aim lands most centrally on a target
// (kind 0 any target, else only a Thing of that kind).
void aim_find_view(float x, float z, float distance, int kind);
// The aim checked against plain rays and the ground against a finer sampling; 1 when every check
// passed. Prints six lines.
int aim_probe();
void hiker_place_beside(const Thing* thing);
// The hiker on the campsite, the camera settled; the point d metres along the camera's forward
// direction becomes the view point; returns its z.
float view_point_ahead(float d);
