// The player's hiker: one set of module variables that every part of the game reads, and the
// operations that put the hiker somewhere, seat it and find clear ground for its body.
#pragma once
#include <string>

#include "render3d/gpu/vecmath.h"

struct Actor;
struct Model;
struct Skin;

struct HikerState {
    Actor* actor;   // null until hiker_init found a skinned model
    Skin* skin;     // the model's skin, posed directly
    int walk_mode;  // 1 when the frame runs the game input, 0 in developer free flight
    int control;    // the player steers the hiker this frame
    float x, y, z;  // feet, metres
    float yaw;      // facing, radians; the facing direction is (-sin yaw, -cos yaw)
    float speed;    // ground speed, m/s
    float gait;     // gait phase 0..2 pi
    float move_blend, run_blend;
    float clock;      // seconds of hiker time
    int walk_script;  // R3D_HIKER_WALK
    float water_plane;  // level of the map's reflecting water body
    float water_here;   // water level at (x, z)
    float walk_speed, run_speed;
    float vy;  // vertical speed in the air
    int jumping;
    float vx, vz;  // horizontal velocity in the air
    float land_timer;
    float blocked_timer;  // held at 1.2 s after a step was too steep
    int jumped;           // set when a jump starts; the needs update clears it
    int sitting;
    int sit_kind;  // 0 on a seat, 1 on the ground
    float sit_blend;
    float seat_x, seat_z, seat_yaw;
    int swimming, diving;
    float dive_depth;  // below the swimming line
    float breath;      // seconds of air
    float swim_effort;
    float swim_float;  // 0..1: rises while the swimmer lies still, 0 once it strokes
    float stroke;  // swim stroke phase 0..2 pi
    float current_notice;
    float moved;  // metres of the last movement step
    int run_latch;
    int sneaking;
    float cam_yaw, cam_pitch;
    float cam_dist;
    int first_person;
    float fp_bob;
    Vec3* cam_target;  // the eased point the camera follows; null before hiker_init
    int mouse_look;
    int orbit_lock;
    float safe_x, safe_z;  // the last spot body_safe_spot found
};
extern HikerState hiker_state;

// Energy, food, warmth and water allow running and jumping; the needs update writes it.
extern int can_run;

constexpr int HIKER_JOINTS = 16;
enum HikerJoint {
    J_HIPS,
    J_SPINE,
    J_CHEST,
    J_NECK,
    J_HEAD,
    J_UPPER_ARM_L,
    J_FOREARM_L,
    J_UPPER_ARM_R,
    J_FOREARM_R,
    J_THIGH_L,
    J_SHIN_L,
    J_FOOT_L,
    J_THIGH_R,
    J_SHIN_R,
    J_FOOT_R,
    J_HAND_R,
};
extern const char* const hiker_joint_names[HIKER_JOINTS];
// Skin node index of each joint, -1 until bound or when the skin lacks it.
extern int hiker_joints[HIKER_JOINTS];

// Whether hiker_init made the hiker.
extern int hiker_exists;
// Creates the hiker at the start point; 1, or 0 (with a log line) when no skinned model exists.
int hiker_init(float x, float z, int yaw_degrees, float water_level);
// Puts another model on the hiker's actor; nothing for a missing or skinless model or the same one.
void hiker_set_model(Model* model);
void hiker_bind_joints(Model* model);
// Node index of the first joint of the skin with that node name; -1 with a log line when none.
int skin_joint_index(const Skin* skin, const char* name);
// The same search without the log line.
int skin_joint_find(const Skin* skin, const char* name);

// The terrain or the town dock's deck, whichever is higher.
float hiker_ground_height(float x, float z);
// The height a hiker at height y stands at on (x, z): a collider top within a 0.55 m step, else the ground.
float hiker_standing_height(float x, float z, float y);
// Puts the hiker at (x, z) on the ground facing yaw (radians), ending every motion.
void hiker_place(float x, float z, float yaw);
void hiker_water_refresh();

void hiker_sit_at(float x, float z, float yaw);
void hiker_sit_here(float x, float z, float yaw, int kind);
void hiker_sit_update(float dt);
// The Sit down action: 1 when the state changed; a refusal is toasted.
int hiker_sit();
void hiker_stand_up();

// Room for the body at (x, z): ground near y, water no deeper than max_depth, no collider, even ground.
int body_spot_ok(float x, float z, float y, float max_depth);
// The spot itself or the first clear one on nine rings out to 9.6 m, left in safe_x, safe_z; 0 when none.
int body_safe_spot(float x, float z, float y, float max_depth);
// World position of the right hand, or a point 0.8 m above the feet without that joint.
void hiker_hand_pos(Vec3* out);

// Into [-pi, pi].
float angle_wrap(float a);
// The yaw that faces from (fx, fz) toward (tx, tz): atan2(-(tx - fx), -(tz - fz)).
float yaw_toward(float fx, float fz, float tx, float tz);
float smoothstep01(float a);
float approach(float a, float b, float step);
