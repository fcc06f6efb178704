// Quaternion arithmetic and TRS matrices.
#include "render3d/models/quat.h"

#include <cmath>

// Four scratch quaternions of quat_from_euler, made on its first call.
static float* quat_scratch = nullptr;

// The caller owns the array and frees it with delete[].
float* quat_new() {
    float* q = new float[4];
    quat_identity(q);
    return q;
}

void quat_identity(float* q) { quat_set(q, 0.0f, 0.0f, 0.0f, 1.0f); }

void quat_set(float* q, float x, float y, float z, float w) {
    q[0] = x;
    q[1] = y;
    q[2] = z;
    q[3] = w;
}

void quat_copy(float* dst, const float* src) {
    for (int i = 0; i < 4; i++) dst[i] = src[i];
}

void quat_load(float* dst, const float* array, int i) { quat_copy(dst, array + 4 * i); }

void quat_store(float* array, int i, const float* q) { quat_copy(array + 4 * i, q); }

// Uses half the angle: 90 degrees about (0, 1, 0) gives roughly (0, 0.707, 0, 0.707). An axis that
// is not of unit length gives a quaternion that is not either.
void quat_axis_angle(float* out, float ax, float ay, float az, float angle) {
    float h = angle * 0.5f;
    float s = sinf(h);
    quat_set(out, ax * s, ay * s, az * s, cosf(h));
}

void quat_mul(float* out, const float* a, const float* b) {
    // Both inputs are read in full before out is written, which is what permits aliasing.
    float x1 = a[0], y1 = a[1], z1 = a[2], w1 = a[3];
    float x2 = b[0], y2 = b[1], z2 = b[2], w2 = b[3];
    out[0] = w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2;
    out[1] = w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2;
    out[2] = w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2;
    out[3] = w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2;
}

// For a unit quaternion this is the inverse rotation. The values are passed by copy, so out may be
// q itself.
void quat_conjugate(float* out, const float* q) { quat_set(out, -q[0], -q[1], -q[2], q[3]); }

void quat_normalize(float* q) {
    float len = sqrtf(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Guards the division below.
    if (len == 0.0f) {
        quat_identity(q);
        return;
    }
    float k = 1.0f / len;
    for (int i = 0; i < 4; i++) q[i] *= k;
}

void quat_nlerp(float* out, const float* a, const float* b, float t) {
    // q and -q are the same rotation, so a negative dot product flips b to take the shorter way.
    // Blending (0, 0, 0, 1) with (0, 0, 0, -1) therefore stays at the identity instead of passing
    // through zero. t is not clamped.
    float d = (a[0] * b[0] + a[1] * b[1]) + (a[2] * b[2] + a[3] * b[3]);
    float s = d < 0.0f ? -1.0f : 1.0f;
    // Blending into a temporary keeps a and b intact if out is one of them.
    float r[4];
    for (int i = 0; i < 4; i++) r[i] = a[i] + (s * b[i] - a[i]) * t;
    quat_copy(out, r);
    quat_normalize(out);
}

// Gives the same result as q v q* with two cross products, and expects a unit q; other lengths
// distort the vector.
void quat_rotate(Vec3* out, const float* q, const Vec3* v) {
    float ux = q[0], uy = q[1], uz = q[2], w = q[3];
    float vx = v->x, vy = v->y, vz = v->z;
    // t = 2 (u x v)
    float tx = 2.0f * (uy * vz - uz * vy);
    float ty = 2.0f * (uz * vx - ux * vz);
    float tz = 2.0f * (ux * vy - uy * vx);
    // v + w t + u x t
    out->x = vx + w * tx + (uy * tz - uz * ty);
    out->y = vy + w * ty + (uz * tx - ux * tz);
    out->z = vz + w * tz + (ux * ty - uy * tx);
}

// The scratch is shared by all calls and kept for the life of the program, so calls must not
// overlap on two threads.
void quat_from_euler(float* out, float ax, float ay, float az) {
    if (!quat_scratch) {
        quat_scratch = new float[16];
        for (int i = 0; i < 4; i++) quat_identity(quat_scratch + 4 * i);
    }
    float* qx = quat_scratch;
    float* qy = quat_scratch + 4;
    float* qz = quat_scratch + 8;
    float* r = quat_scratch + 12;
    quat_axis_angle(qx, 1.0f, 0.0f, 0.0f, ax);
    quat_axis_angle(qy, 0.0f, 1.0f, 0.0f, ay);
    quat_axis_angle(qz, 0.0f, 0.0f, 1.0f, az);
    quat_mul(r, qy, qx);
    quat_mul(out, r, qz);
}

// Stored by columns: e[0] to e[2] is where the X axis goes. For 90 degrees about Z, e[0] is 0 and
// e[1] is 1, so X turns to Y. q must be of unit length.
void mat_from_quat(Mat4* m, const float* q) {
    float x = q[0], y = q[1], z = q[2], w = q[3];
    float* e = m->m;
    e[0] = 1.0f - 2.0f * (y * y + z * z);
    e[1] = 2.0f * (x * y + w * z);
    e[2] = 2.0f * (x * z - w * y);
    e[3] = 0.0f;
    e[4] = 2.0f * (x * y - w * z);
    e[5] = 1.0f - 2.0f * (x * x + z * z);
    e[6] = 2.0f * (y * z + w * x);
    e[7] = 0.0f;
    e[8] = 2.0f * (x * z + w * y);
    e[9] = 2.0f * (y * z - w * x);
    e[10] = 1.0f - 2.0f * (x * x + y * y);
    e[11] = 0.0f;
    e[12] = 0.0f;
    e[13] = 0.0f;
    e[14] = 0.0f;
    e[15] = 1.0f;
}

void mat_from_trs(Mat4* m, float tx, float ty, float tz, const float* q, float sx, float sy, float sz) {
    mat_from_quat(m, q);
    float* e = m->m;
    // Scaling whole columns applies the scale before the rotation, along the object's own axes.
    for (int r = 0; r < 3; r++) {
        e[r] *= sx;
        e[4 + r] *= sy;
        e[8 + r] *= sz;
    }
    e[12] = tx;
    e[13] = ty;
    e[14] = tz;
    e[15] = 1.0f;
}
