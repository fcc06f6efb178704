/*
 * Checks the vector and matrix helpers against values worked out by hand. Matrices are 16 floats
 * in column-major order, element column * 4 + row, and act on column vectors, so a translation
 * sits in elements 12 to 14. Most matrix tests build a matrix and then send points through
 * mat4_transform_point, which pins down handedness and product order better than comparing
 * elements. The degenerate inputs, such as a zero vector or a singular matrix, have fixed results
 * that are tested too.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render3d/gpu/vecmath.h"

// The array reference makes the compiler insist on exactly 16 expected values, which are listed
// column by column.
static void expect_mat(const Mat4& m, const float (&want)[16], float eps = 1e-5f) {
    for (int i = 0; i < 16; i++) EXPECT_NEAR(m.m[i], want[i], eps) << "element " << i;
}

TEST(Vec3, NormalizeAndProducts) {
    // out starts at 9 so that a normalise that returned early without writing would be noticed.
    Vec3 z = {0, 0, 0}, out = {9, 9, 9};
    vec3_normalize(&out, &z);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);

    Vec3 a = {3, 0, 4};
    vec3_normalize(&out, &a);
    // The length is 5, so the result is 3/5 and 4/5.
    EXPECT_NEAR(out.x, 0.6f, 1e-6f);
    EXPECT_NEAR(out.z, 0.8f, 1e-6f);

    Vec3 x = {1, 0, 0}, y = {0, 1, 0}, c;
    vec3_cross(&c, &x, &y);
    // X cross Y is +Z, the right-handed convention.
    EXPECT_EQ(c.z, 1.0f);
    vec3_cross(&x, &x, &y);  // output may alias an input
    EXPECT_EQ(x.x, 0.0f);
    EXPECT_EQ(x.z, 1.0f);

    Vec3 p = {1, 2, 3}, q = {4, 6, 3};
    // The difference is (3, 4, 0), of length 5.
    EXPECT_FLOAT_EQ(vec3_dist(&p, &q), 5.0f);
    vec3_madd(&out, &p, &q, 2.0f);
    // p + q * 2: for y, 2 + 6 * 2 = 14.
    EXPECT_FLOAT_EQ(out.y, 14.0f);
}

TEST(Mat4, LookAt) {
    Vec3 eye = {0, 0, 5}, target = {0, 0, 0}, up = {0, 1, 0};
    Mat4 m;
    mat4_look_at(&m, &eye, &target, &up);
    Mat4 t;
    // An eye at z = 5 looking down -Z needs no rotation, so the view matrix is just a move by -5.
    mat4_translation(&t, 0, 0, -5);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(m.m[i], t.m[i], 1e-6f) << i;

    // Target on the eye: rows 0..2 are zero (normalising zero gives zero).
    mat4_look_at(&m, &eye, &eye, &up);
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 3; r++) EXPECT_EQ(m.m[c * 4 + r], 0.0f);
    EXPECT_EQ(m.m[15], 1.0f);

    // Up along the view direction: rows 0 and 1 zero, row 2 still -f.
    Vec3 above = {0, 10, 5};
    mat4_look_at(&m, &eye, &above, &up);
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(m.m[c * 4 + 0], 0.0f);
        EXPECT_EQ(m.m[c * 4 + 1], 0.0f);
    }
    // Element 6 is column 1, row 2. The view direction f is (0, 1, 0), so -f puts -1 there.
    EXPECT_FLOAT_EQ(m.m[6], -1.0f);
}

TEST(Mat4, PerspectiveAndTransform) {
    Mat4 p;
    mat4_perspective(&p, 3.14159265f / 2, 1.0f, 1.0f, 3.0f);
    // With a 90 degree angle the scale 1 / tan(45 degrees) is 1. For near 1 and far 3, element 10
    // is (3 + 1) / (1 - 3) = -2 and element 14 is 2 * 3 * 1 / (1 - 3) = -3.
    const float want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0};
    expect_mat(p, want);

    Vec3 out;
    // The function returns w and leaves out undivided, so the caller does the perspective divide.
    float w = mat4_transform_point(&out, &p, 0.5f, 0.25f, -2.0f);
    EXPECT_FLOAT_EQ(w, 2.0f);  // -z of the view-space point
    w = mat4_transform_point(&out, &p, 0, 0, -1.0f);
    EXPECT_NEAR(out.z / w, -1.0f, 1e-6f);  // near plane at clip depth -1
    w = mat4_transform_point(&out, &p, 0, 0, -3.0f);
    // At the far plane z is -2 * -3 - 3 = 3 and w is 3, giving depth 1.
    EXPECT_NEAR(out.z / w, 1.0f, 1e-6f);
}

TEST(Mat4, OrthoMapsTheBoxToClipSpace) {
    Mat4 o;
    // Near and far are distances in front of the viewer, so 1 and 11 stand for z = -1 and z = -11.
    // The third case is the centre of the box: (2, 1, -6).
    mat4_ortho(&o, -2, 6, -1, 3, 1, 11);
    struct Case {
        float x, y, z, cx, cy, cz;
    } cases[] = {{-2, -1, -1, -1, -1, -1}, {6, 3, -11, 1, 1, 1}, {2, 1, -6, 0, 0, 0}};
    for (const Case& c : cases) {
        Vec3 out;
        EXPECT_FLOAT_EQ(mat4_transform_point(&out, &o, c.x, c.y, c.z), 1.0f);
        EXPECT_NEAR(out.x, c.cx, 1e-6f);
        EXPECT_NEAR(out.y, c.cy, 1e-6f);
        EXPECT_NEAR(out.z, c.cz, 1e-6f);
    }
}

TEST(Mat4, RotationsTurnCounterClockwise) {
    struct Case {
        int axis;
        float x, y, z, ex, ey, ez;
    } cases[] = {
        {0, 0, 1, 0, 0, 0, 1},  // X: +Y to +Z
        {1, 0, 0, 1, 1, 0, 0},  // Y: +Z to +X
        {2, 1, 0, 0, 0, 1, 0},  // Z: +X to +Y
    };
    for (const Case& c : cases) {
        Mat4 r;
        if (c.axis == 0) mat4_rotate_x(&r, 3.14159265f / 2);
        if (c.axis == 1) mat4_rotate_y(&r, 3.14159265f / 2);
        if (c.axis == 2) mat4_rotate_z(&r, 3.14159265f / 2);
        Vec3 o;
        mat4_transform_point(&o, &r, c.x, c.y, c.z);
        EXPECT_NEAR(o.x, c.ex, 1e-6f) << c.axis;
        EXPECT_NEAR(o.y, c.ey, 1e-6f) << c.axis;
        EXPECT_NEAR(o.z, c.ez, 1e-6f) << c.axis;
    }
}

TEST(Mat4, ModelMatrix) {
    Mat4 m, s;
    mat4_model(&m, 0, 0, 0, 0, 2);
    mat4_scaling(&s, 2, 2, 2);
    // Exact comparison works because an angle of 0 has sine 0 and cosine 1.
    for (int i = 0; i < 16; i++) EXPECT_EQ(m.m[i], s.m[i]) << i;

    // Placed at (10, 20, 30) and turned 90 degrees about Y, model +X lands on (10, 20, 29) and
    // model +Z on (11, 20, 30).
    mat4_model(&m, 10, 20, 30, 3.14159265f / 2, 1);
    Vec3 o;
    mat4_transform_point(&o, &m, 1, 0, 0);  // model +X to world -Z
    EXPECT_NEAR(o.x, 10, 1e-5f);
    EXPECT_NEAR(o.z, 29, 1e-5f);
    mat4_transform_point(&o, &m, 0, 0, 1);  // model +Z to world +X
    EXPECT_NEAR(o.x, 11, 1e-5f);
    EXPECT_NEAR(o.y, 20, 1e-5f);
}

TEST(Mat4, Inverse) {
    Mat4 zero = {}, out;
    mat4_identity(&out);
    // A marker that shows whether a failed inverse writes to its output.
    out.m[3] = 7;
    EXPECT_EQ(mat4_inverse(&out, &zero), 0);
    EXPECT_EQ(out.m[3], 7.0f);  // untouched
    EXPECT_EQ(out.m[0], 1.0f);

    Mat4 t, ti;
    mat4_translation(&t, 1, 2, 3);
    ASSERT_EQ(mat4_inverse(&ti, &t), 1);
    EXPECT_FLOAT_EQ(ti.m[12], -1);
    EXPECT_FLOAT_EQ(ti.m[13], -2);
    EXPECT_FLOAT_EQ(ti.m[14], -3);

    // The inverse of a translation x rotation x scale, times itself, is the identity; also in place.
    Mat4 trs, rot, sc, tmp;
    mat4_translation(&trs, 4, -2, 7);
    mat4_rotate_x(&rot, 0.7f);
    mat4_mul_into(&trs, &rot);
    mat4_rotate_z(&rot, -1.3f);
    mat4_mul_into(&trs, &rot);
    mat4_scaling(&sc, 2, 0.5f, 3);
    mat4_mul_into(&trs, &sc);
    Mat4 inv;
    mat4_copy(&inv, &trs);
    // Input and output are the same matrix, so the inverse must not overwrite elements it still
    // has to read. trs keeps the original for the products below.
    ASSERT_EQ(mat4_inverse(&inv, &inv), 1);
    mat4_mul(&tmp, &inv, &trs);
    const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expect_mat(tmp, id, 1e-5f);
    mat4_mul(&tmp, &trs, &inv);
    expect_mat(tmp, id, 1e-5f);
}

TEST(Mat4, ProductOrder) {
    // translation x scaling scales first, then moves.
    Mat4 t, s, ts;
    mat4_translation(&t, 1, 0, 0);
    mat4_scaling(&s, 3, 3, 3);
    mat4_mul(&ts, &t, &s);
    Vec3 o;
    mat4_transform_point(&o, &ts, 1, 0, 0);
    // 1 * 3 + 1 = 4; the other order would give (1 + 1) * 3 = 6.
    EXPECT_FLOAT_EQ(o.x, 4);
}
