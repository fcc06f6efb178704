// Vec3 and column-major Mat4 in 32-bit floats, OpenGL conventions (Y up, camera looks down -Z,
// clip depth -1..1). Operations write into outputs the caller provides.
#pragma once

struct Vec3 {
    float x, y, z;
};

// Element (row r, column c) is m[c * 4 + r]; 12, 13, 14 hold a translation.
struct Mat4 {
    float m[16];
};

Vec3* vec3_new(float x, float y, float z);
void vec3_set(Vec3* v, float x, float y, float z);
void vec3_copy(Vec3* dst, const Vec3* src);
void vec3_add(Vec3* out, const Vec3* a, const Vec3* b);
void vec3_sub(Vec3* out, const Vec3* a, const Vec3* b);
void vec3_scale(Vec3* out, const Vec3* a, float s);
void vec3_madd(Vec3* out, const Vec3* a, const Vec3* b, float s);
float vec3_dot(const Vec3* a, const Vec3* b);
void vec3_cross(Vec3* out, const Vec3* a, const Vec3* b);
float vec3_length(const Vec3* v);
// A zero vector stays zero.
void vec3_normalize(Vec3* out, const Vec3* v);
float vec3_dist(const Vec3* a, const Vec3* b);

Mat4* mat4_new();
void mat4_identity(Mat4* m);
void mat4_copy(Mat4* dst, const Mat4* src);
// out must be neither a nor b.
void mat4_mul(Mat4* out, const Mat4* a, const Mat4* b);
void mat4_mul_into(Mat4* a, const Mat4* b);
void mat4_translation(Mat4* m, float x, float y, float z);
void mat4_scaling(Mat4* m, float sx, float sy, float sz);
void mat4_rotate_x(Mat4* m, float angle);
void mat4_rotate_y(Mat4* m, float angle);
void mat4_rotate_z(Mat4* m, float angle);
// translation x rotation about +Y x uniform scale
void mat4_model(Mat4* m, float x, float y, float z, float yaw, float scale);
void mat4_perspective(Mat4* m, float fovy, float aspect, float near_z, float far_z);
void mat4_ortho(Mat4* m, float left, float right, float bottom, float top, float near_z, float far_z);
void mat4_look_at(Mat4* m, const Vec3* eye, const Vec3* target, const Vec3* up);
// 1 and out = inverse; 0 for a singular m, out untouched. out may be m.
int mat4_inverse(Mat4* out, const Mat4* m);
// out = rows 0..2 of m x (x, y, z, 1); returns row 3 undivided.
float mat4_transform_point(Vec3* out, const Mat4* m, float x, float y, float z);
