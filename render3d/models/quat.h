// Rotations on unit quaternions (x, y, z, w; w last) and 4x4 transform building, in 32-bit floats.
// Every operation writes through its first argument.
#pragma once
#include "render3d/gpu/vecmath.h"

// A quaternion is 4 floats; a quaternion array packs them back to back, element i at float 4i.
float* quat_new();
void quat_identity(float* q);
void quat_set(float* q, float x, float y, float z, float w);
void quat_copy(float* dst, const float* src);
void quat_load(float* dst, const float* array, int i);
void quat_store(float* array, int i, const float* q);
// The axis is taken as given (not normalised).
void quat_axis_angle(float* out, float ax, float ay, float az, float angle);
// out = a b: b applies first. out may alias a or b.
void quat_mul(float* out, const float* a, const float* b);
void quat_conjugate(float* out, const float* q);
// A zero quaternion becomes the identity.
void quat_normalize(float* q);
// Normalised linear blend along the shorter arc.
void quat_nlerp(float* out, const float* a, const float* b, float t);
// out may alias v.
void quat_rotate(Vec3* out, const float* q, const Vec3* v);
// Z turns first, then X, then Y.
void quat_from_euler(float* out, float ax, float ay, float az);
void mat_from_quat(Mat4* m, const float* q);
// translation x rotation x scale
void mat_from_trs(Mat4* m, float tx, float ty, float tz, const float* q, float sx, float sy, float sz);
