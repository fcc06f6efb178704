// The one camera: position and angles, projection, the matrices derived from them and the four
// side planes of the view frustum.
#pragma once
#include "render3d/gpu/vecmath.h"

struct CameraState {
    Vec3 position;
    float yaw;    // radians; 0 looks along -z, positive turns towards -x
    float pitch;  // positive looks up
    float fov;    // vertical, radians
    float near_z, far_z;
    float aspect;
    Vec3 forward;
    Vec3 right;
};
extern CameraState camera_state;

struct CameraMatrices {
    Mat4 view;
    Mat4 proj;  // with the upscaler jitter
    Mat4 vp_jittered;
    Mat4 inv_vp_jittered;
    Mat4 inv_proj;
    Mat4 vp;  // without jitter
    Mat4 inv_vp;
    float* planes;  // left, right, bottom, top as (a, b, c, d); null until the first update
    float plane_store[16];
};
extern CameraMatrices camera_matrices;

void camera_init(float aspect);
void camera_set(float x, float y, float z, float yaw_deg, float pitch_deg);
void camera_update();
void camera_update_jittered();
void camera_frustum();
bool camera_sphere_visible(float x, float y, float z, float r);
void camera_fly(float forward, float right, float up, float dyaw, float dpitch);
