// The compass point list and the compass convention: north is -z, east +x, the bearing of a point is
// atan2(-dx, -dz), and a positive bearing relative to the view lies to its left.
#pragma once
#include <string>

constexpr int COMPASS_POINTS = 64;

// Rebuilt every HUD frame in insertion order; the map screen reads what the last frame left.
struct CompassPoints {
    float x[COMPASS_POINTS], z[COMPASS_POINTS];
    int icon[COMPASS_POINTS];      // icon cell, -1 draws nothing
    int colour[COMPASS_POINTS];    // palette index
    int min_tier[COMPASS_POINTS];  // 1..4
    int id[COMPASS_POINTS];        // 0 a point, 1 a mark, 2 a target
    std::string name[COMPASS_POINTS];
    int count;
};
extern CompassPoints compass_points;

// The heading (radians) the last read tracks lead, and whether one is known.
struct TrackLead {
    float heading;
    int known;
};
extern TrackLead track_lead;

void compass_points_init();
void compass_points_clear();
// Offers the point to the objective guide, else appends it unless the list is full or the owned
// compass tier is below min_tier.
void compass_point_add(float x, float z, int icon, int colour, int min_tier, int id, const char* name);
void compass_party_points();
// The point's bearing relative to the camera yaw, -pi..pi, and its horizontal distance.
float compass_bearing(float x, float z);
float compass_distance(float x, float z);
// "87m", "1.2km".
std::string compass_distance_text(float d);
// Word n of the translated "N NE E SE S SW W NW", "" past the last.
std::string compass_letter(int n);
bool compass_has_disc();
int compass_disc_radius();
int compass_disc_top();
// Where point i stands on the radar disc; false when it is not drawn there.
bool compass_disc_point(int i, int* bx, int* by);
