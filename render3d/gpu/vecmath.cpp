/*
 * Does the vector and 4x4 matrix arithmetic behind model, view and projection transforms. There is
 * no shared state: results go into structs the caller passes, and only vec3_new and mat4_new
 * allocate. The matrix builders overwrite whatever the target held, so it needs no prior setup.
 * Matrices act on column vectors, so in a product the right-hand factor is applied first:
 * projection x view x model takes a model point to clip space, where mat4_transform_point leaves
 * the division by w to the caller.
 */
#include "render3d/gpu/vecmath.h"

#include <cmath>
#include <cstring>

// The caller owns the heap object and releases it with delete.
Vec3* vec3_new(float x, float y, float z) { return new Vec3{x, y, z}; }

void vec3_set(Vec3* v, float x, float y, float z) {
    v->x = x;
    v->y = y;
    v->z = z;
}

void vec3_copy(Vec3* dst, const Vec3* src) { *dst = *src; }

// The sums are computed before vec3_set stores anything, so out may be a or b. The same holds for
// vec3_sub, vec3_scale and vec3_madd.
void vec3_add(Vec3* out, const Vec3* a, const Vec3* b) {
    vec3_set(out, a->x + b->x, a->y + b->y, a->z + b->z);
}

void vec3_sub(Vec3* out, const Vec3* a, const Vec3* b) {
    vec3_set(out, a->x - b->x, a->y - b->y, a->z - b->z);
}

void vec3_scale(Vec3* out, const Vec3* a, float s) { vec3_set(out, a->x * s, a->y * s, a->z * s); }

void vec3_madd(Vec3* out, const Vec3* a, const Vec3* b, float s) {
    vec3_set(out, a->x + b->x * s, a->y + b->y * s, a->z + b->z * s);
}

float vec3_dot(const Vec3* a, const Vec3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

// Right-handed: X cross Y gives Z. The locals hold the full result before the store, so out may be
// an operand.
void vec3_cross(Vec3* out, const Vec3* a, const Vec3* b) {
    float x = a->y * b->z - a->z * b->y;
    float y = a->z * b->x - a->x * b->z;
    float z = a->x * b->y - a->y * b->x;
    vec3_set(out, x, y, z);
}

float vec3_length(const Vec3* v) { return std::sqrt(vec3_dot(v, v)); }

void vec3_normalize(Vec3* out, const Vec3* v) {
    float len = vec3_length(v);
    // Avoids dividing by zero. It also catches vectors so small that their squared components
    // underflow to 0.
    if (len == 0.0f) {
        vec3_set(out, 0, 0, 0);
        return;
    }
    float r = 1.0f / len;
    vec3_set(out, v->x * r, v->y * r, v->z * r);
}

float vec3_dist(const Vec3* a, const Vec3* b) {
    Vec3 d;
    vec3_sub(&d, a, b);
    return vec3_length(&d);
}

Mat4* mat4_new() {
    Mat4* m = new Mat4;
    // new leaves the floats uninitialised, so the identity is written before the pointer is handed
    // out.
    mat4_identity(m);
    return m;
}

void mat4_identity(Mat4* m) {
    std::memset(m->m, 0, sizeof m->m);
    m->m[0] = m->m[5] = m->m[10] = m->m[15] = 1.0f;
}

// dst and src must be different matrices, because memcpy does not allow overlap.
void mat4_copy(Mat4* dst, const Mat4* src) { std::memcpy(dst->m, src->m, sizeof dst->m); }

void mat4_mul(Mat4* out, const Mat4* a, const Mat4* b) {
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            float s = 0.0f;
            // Row r of a times column c of b. Both inputs are still being read after the first
            // store to out, hence the ban on aliasing.
            for (int k = 0; k < 4; k++) s += a->m[k * 4 + r] * b->m[c * 4 + k];
            out->m[c * 4 + r] = s;
        }
    }
}

// a becomes a x b, so b's transform now acts before the one a already held. The temporary keeps a
// intact while it is read.
void mat4_mul_into(Mat4* a, const Mat4* b) {
    Mat4 t;
    mat4_mul(&t, a, b);
    mat4_copy(a, &t);
}

void mat4_translation(Mat4* m, float x, float y, float z) {
    mat4_identity(m);
    m->m[12] = x;
    m->m[13] = y;
    m->m[14] = z;
}

void mat4_scaling(Mat4* m, float sx, float sy, float sz) {
    std::memset(m->m, 0, sizeof m->m);
    m->m[0] = sx;
    m->m[5] = sy;
    m->m[10] = sz;
    m->m[15] = 1.0f;
}

// Angles are in radians here and in the other two rotations. A positive angle turns +Y towards +Z.
void mat4_rotate_x(Mat4* m, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    mat4_identity(m);
    m->m[5] = c;
    m->m[6] = s;
    m->m[9] = -s;
    m->m[10] = c;
}

// A positive angle turns +Z towards +X: at a quarter turn (0, 0, 1) becomes (1, 0, 0).
void mat4_rotate_y(Mat4* m, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    mat4_identity(m);
    m->m[0] = c;
    m->m[2] = -s;
    m->m[8] = s;
    m->m[10] = c;
}

// A positive angle turns +X towards +Y.
void mat4_rotate_z(Mat4* m, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    mat4_identity(m);
    m->m[0] = c;
    m->m[1] = s;
    m->m[4] = -s;
    m->m[5] = c;
}

void mat4_model(Mat4* m, float x, float y, float z, float yaw, float scale) {
    mat4_rotate_y(m, yaw);
    // Scales the three axis columns only. The translation is set afterwards and stays unscaled:
    // with yaw 0, scale 2 and x = 5, the point (1, 0, 0) lands at x = 7.
    for (int i = 0; i < 12; i++) m->m[i] *= scale;
    m->m[12] = x;
    m->m[13] = y;
    m->m[14] = z;
}

// fovy is the full vertical angle in radians; near_z and far_z are positive, distinct distances.
void mat4_perspective(Mat4* m, float fovy, float aspect, float near_z, float far_z) {
    float f = 1.0f / std::tan(fovy * 0.5f);
    std::memset(m->m, 0, sizeof m->m);
    m->m[0] = f / aspect;
    m->m[5] = f;
    m->m[10] = (far_z + near_z) / (near_z - far_z);
    // Makes clip w equal to -z, the distance in front of the camera. With near 1 and far 3,
    // entries 10 and 14 are -2 and -3: z = -1 gives -1 / 1 = -1 and z = -3 gives 3 / 3 = 1.
    m->m[11] = -1.0f;
    m->m[14] = (2.0f * far_z * near_z) / (near_z - far_z);
}

// Maps the box linearly to -1..1 with w staying 1, so opposite bounds must differ. For left 0 and
// right 800, x = 800 gives 2 - 1 = 1.
void mat4_ortho(Mat4* m, float left, float right, float bottom, float top, float near_z, float far_z) {
    mat4_identity(m);
    m->m[0] = 2.0f / (right - left);
    m->m[5] = 2.0f / (top - bottom);
    m->m[10] = -2.0f / (far_z - near_z);
    m->m[12] = -(right + left) / (right - left);
    m->m[13] = -(top + bottom) / (top - bottom);
    m->m[14] = -(far_z + near_z) / (far_z - near_z);
}

// up need not be unit length or perpendicular to the view, but must not be parallel to it, and eye
// must differ from target; otherwise the cross product is zero and the axes collapse.
void mat4_look_at(Mat4* m, const Vec3* eye, const Vec3* target, const Vec3* up) {
    Vec3 d, f, s, u, t;
    vec3_sub(&d, target, eye);
    vec3_normalize(&f, &d);
    vec3_cross(&t, &f, up);
    vec3_normalize(&s, &t);
    // s and f are already unit length and perpendicular, so u needs no normalising.
    vec3_cross(&u, &s, &f);
    float* o = m->m;
    o[0] = s.x;
    o[4] = s.y;
    o[8] = s.z;
    o[12] = -vec3_dot(&s, eye);
    o[1] = u.x;
    o[5] = u.y;
    o[9] = u.z;
    o[13] = -vec3_dot(&u, eye);
    o[2] = -f.x;
    o[6] = -f.y;
    o[10] = -f.z;
    // The third row is -f, so its translation -(-f . eye) comes out positive, unlike the other
    // two.
    o[14] = vec3_dot(&f, eye);
    o[3] = 0.0f;
    o[7] = 0.0f;
    o[11] = 0.0f;
    o[15] = 1.0f;
}

int mat4_inverse(Mat4* out, const Mat4* src) {
    const float* m = src->m;
    float inv[16];
    // Builds the transposed cofactors in a local array, which is what lets out be the source
    // matrix.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Column 0 of m times row 0 of the cofactor result gives the determinant. For a uniform scale
    // of 2 that is 2 * 4 = 8, and inv[0] / 8 = 0.5.
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact zero counts as singular; callers must check the return value before using out.
    if (det == 0.0f) return 0;
    float d = 1.0f / det;
    for (int i = 0; i < 16; i++) out->m[i] = inv[i] * d;
    return 1;
}

// The return value is 1 for an affine matrix. After a perspective matrix, divide out by it to get
// normalised coordinates, first checking that it is positive, since points level with or behind
// the camera give zero or less.
float mat4_transform_point(Vec3* out, const Mat4* m, float x, float y, float z) {
    const float* a = m->m;
    float ox = a[0] * x + a[4] * y + a[8] * z + a[12];
    float oy = a[1] * x + a[5] * y + a[9] * z + a[13];
    float oz = a[2] * x + a[6] * y + a[10] * z + a[14];
    float w = a[3] * x + a[7] * y + a[11] * z + a[15];
    vec3_set(out, ox, oy, oz);
    return w;
}
