// The camp around the fire ring.
#pragma once

struct CampRing {
    float x, z, yaw;
    int has_camp;
    float rise;  // of the last ground score
    int wet;
};
extern CampRing camp_ring;

// Chooses the fire-ring centre near the start point and logs it.
void camp_layout_choose(float x, float z, int yaw_degrees);
// Lower is better: the ground's rise over the ring plus penalties for water and slope.
float camp_ground_score(float x, float z);
// 1 when a camp exists and (x, z) lies closer than 14 + margin metres to the ring centre.
int camp_contains(float x, float z, float margin);
// Ground-cover fade around the ring: 0 within 10 m, 1 from 13 m; flag keeps a thin 0.08.
float camp_fade(float x, float z, int flag);
