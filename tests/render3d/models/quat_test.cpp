/*
 * Checks the quaternion functions by turning known vectors and comparing the results with ones
 * worked out by hand. Components are stored x, y, z, w, products apply the right factor first, and
 * matrices are column-major, so rotation, Euler order and matrix building must all agree on these
 * conventions.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render3d/models/quat.h"

static const float kHalfPi = 1.57079632679f;

static void expect_vec(const Vec3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
    EXPECT_NEAR(v.z, z, 1e-6f);
}

TEST(Quat, ProductAppliesRightFactorFirst) {
    float a[4], b[4], ab[4], ba[4];
    quat_axis_angle(a, 0, 1, 0, kHalfPi);
    quat_axis_angle(b, 1, 0, 0, kHalfPi);
    // With a turning about Y and b about X, ab sends up to (0, 0, 1) and then to (1, 0, 0). In ba
    // the Y turn leaves up alone and the X turn gives (0, 0, 1).
    quat_mul(ab, a, b);
    quat_mul(ba, b, a);
    Vec3 up{0, 1, 0}, out;
    quat_rotate(&out, ab, &up);
    expect_vec(out, 1, 0, 0);
    quat_rotate(&out, ba, &up);
    expect_vec(out, 0, 0, 1);
    // In place: out may be an input.
    quat_mul(a, a, b);
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(a[i], ab[i]);
    Vec3 v{0, 1, 0};
    quat_rotate(&v, ba, &v);
    expect_vec(v, 0, 0, 1);
}

TEST(Quat, IdentitiesAndEuler) {
    float q[4], id[4], r[4], e[4];
    quat_identity(id);
    quat_axis_angle(q, 0.6f, 0.0f, 0.8f, 1.1f);
    quat_mul(r, q, id);
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(r[i], q[i]);

    quat_from_euler(e, 0, 0, 0);
    EXPECT_FLOAT_EQ(e[0], 0);
    EXPECT_FLOAT_EQ(e[1], 0);
    EXPECT_FLOAT_EQ(e[2], 0);
    EXPECT_FLOAT_EQ(e[3], 1);
    quat_from_euler(e, 0, 0.7f, 0);
    quat_axis_angle(q, 0, 1, 0, 0.7f);
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(e[i], q[i]);

    // Z acts first, then X, then Y: (1, 0, 0) -Z90-> (0, 1, 0) -X90-> (0, 0, 1) -Y90-> (1, 0, 0).
    quat_from_euler(e, kHalfPi, kHalfPi, kHalfPi);
    Vec3 x{1, 0, 0}, out;
    quat_rotate(&out, e, &x);
    expect_vec(out, 1, 0, 0);
}

TEST(Quat, NormalizeAndBlend) {
    struct Case {
        float in[4], want[4];
    } cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1}},
        {{0, 0, 0, 2}, {0, 0, 0, 1}},
        {{0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}},
    };
    for (const Case& c : cases) {
        float q[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        quat_normalize(q);
        for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(q[i], c.want[i]);
    }
    float q[4], nq[4], out[4];
    quat_axis_angle(q, 0, 0, 1, 0.9f);
    // q and -q are the same rotation. The blend must flip one of them, or t = 0.5 would add up to
    // zero.
    for (int i = 0; i < 4; i++) nq[i] = -q[i];
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        quat_nlerp(out, q, nq, t);
        for (int i = 0; i < 4; i++) EXPECT_NEAR(out[i], q[i], 1e-6f) << t;
    }
    float a[4], b[4], mid[4], want[4];
    quat_identity(a);
    quat_axis_angle(b, 0, 1, 0, 1.0f);
    quat_nlerp(mid, a, b, 0.5f);
    // Halfway between two rotations the normalized blend has exactly half the angle.
    quat_axis_angle(want, 0, 1, 0, 0.5f);
    for (int i = 0; i < 4; i++) EXPECT_NEAR(mid[i], want[i], 1e-6f);
}

TEST(Quat, Matrices) {
    float id[4];
    quat_identity(id);
    Mat4 m;
    mat_from_trs(&m, 5, 6, 7, id, 2, 3, 4);
    const float want[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
    for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(m.m[i], want[i]) << i;

    // The matrix of q turns vectors as quat_rotate does; TRS maps p to T(R(S p)).
    float q[4];
    quat_axis_angle(q, 0, 1, 0, kHalfPi);
    mat_from_trs(&m, 1, 0, 0, q, 2, 1, 1);
    Vec3 p;
    mat4_transform_point(&p, &m, 1, 0, 0);
    // Scale gives (2, 0, 0), the quarter turn about Y gives (0, 0, -2), and the translation adds 1
    // to x.
    expect_vec(p, 1, 0, -2);
}
