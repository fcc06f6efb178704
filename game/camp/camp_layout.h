// The camp around the fire ring.
#pragma once

struct Actor;
struct Thing;

struct CampRing {
    float x, z, yaw;
    int has_camp;
    float rise;  // of the last ground score
    int wet;
    Thing* thing;  // the camp's fire ring, made by the world build
    Actor* flame;  // hidden until the fire burns; null without a model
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

// Spots round the ring: the point r metres on angle a (direction (-sin a, -cos a), larger angles left).
float camp_ring_offset_x(float a, float r);
float camp_ring_offset_z(float a, float r);
float camp_ring_yaw();
float camp_ring_dist2(float x, float z);
// Pitch p's angle: ring yaw + 42.5 + 25 m degrees, the pitches alternating either side of the front.
float camp_pitch_angle(int p);
float camp_tent_x(int p);
float camp_tent_z(int p);
float camp_pitch_front_x(int p);
float camp_pitch_front_z(int p);
float camp_crate_x(int p);
float camp_crate_z(int p);
float camp_bearbox_x(int p);
float camp_bearbox_z(int p);
float camp_stump_x();
float camp_stump_z();
// The four log seats round the ring with their colliders; the first seat.
Thing* camp_ring_seats();
