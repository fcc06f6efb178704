#include <gtest/gtest.h>

#include "render3d/gpu/camera.h"
#include "render3d/vk/gvk.h"

TEST(Camera, InitDefaults) {
    camera_init(16.0f / 9.0f);
    const CameraState& c = camera_state;
    EXPECT_EQ(c.position.x, 0);
    EXPECT_EQ(c.position.y, 2);
    EXPECT_EQ(c.position.z, 0);
    EXPECT_NEAR(c.forward.z, -1, 1e-6f);
    EXPECT_NEAR(c.forward.x, 0, 1e-6f);
    EXPECT_NEAR(c.right.x, 1, 1e-6f);
    EXPECT_FLOAT_EQ(c.fov, 0.7330383f);
    EXPECT_FLOAT_EQ(c.near_z, 0.30000305f);
    EXPECT_EQ(c.far_z, 14000.0f);
    ASSERT_NE(camera_matrices.planes, nullptr);
    // Without the upscaler the jittered matrices equal the plain ones.
    for (int i = 0; i < 16; i++) EXPECT_EQ(camera_matrices.vp.m[i], camera_matrices.vp_jittered.m[i]);
}

TEST(Camera, YawTurnsTowardsMinusX) {
    camera_init(1.0f);
    camera_set(0, 0, 0, 90, 0);
    EXPECT_NEAR(camera_state.forward.x, -1, 1e-6f);
    EXPECT_NEAR(camera_state.forward.z, 0, 1e-6f);
    EXPECT_NEAR(camera_state.right.x, 0, 1e-6f);
    EXPECT_NEAR(camera_state.right.z, -1, 1e-6f);
}

TEST(Camera, SphereAgainstTheSidePlanes) {
    camera_init(1.0f);
    camera_set(0, 0, 0, 0, 0);
    // The left plane at depth 10 sits at x = -10 * tan(fov / 2); its unit normal points inwards.
    const float* left = camera_matrices.planes;
    float px = -10.0f, pz = -10.0f;
    // Find the point on the left plane at z = -10, y = 0: a x + c z + d = 0.
    px = -(left[2] * pz + left[3]) / left[0];
    struct Case {
        float behind;
        bool visible;
    } cases[] = {{0.5f, true}, {1.5f, false}};
    for (const Case& c : cases) {
        float x = px - left[0] * c.behind, z = pz - left[2] * c.behind;
        EXPECT_EQ(camera_sphere_visible(x, 0, z, 1.0f), c.visible) << c.behind;
    }
    EXPECT_TRUE(camera_sphere_visible(0, 0, -20000, 0.1f));  // no far plane
    EXPECT_FALSE(camera_sphere_visible(0, 0, 50, 1.0f));       // behind the camera, outside a side plane
}

TEST(Camera, JitterShiftsOnlyTheJitteredMatrices) {
    camera_init(1.0f);
    dlss_jitter = {0.01f, -0.02f};
    camera_update();
    dlss_jitter = {0, 0};
    EXPECT_NE(camera_matrices.vp.m[8], camera_matrices.vp_jittered.m[8]);
    Mat4 p;
    mat4_perspective(&p, camera_state.fov, 1.0f, camera_state.near_z, camera_state.far_z);
    EXPECT_FLOAT_EQ(camera_matrices.proj.m[8], p.m[8] - 0.01f);
    EXPECT_FLOAT_EQ(camera_matrices.proj.m[9], p.m[9] + 0.02f);
    camera_update_jittered();  // the upscaler is off: the jitter steps back to zero
    for (int i = 0; i < 16; i++) EXPECT_EQ(camera_matrices.vp.m[i], camera_matrices.vp_jittered.m[i]);
}

TEST(Camera, FlyClampsPitchAndMovesAlongTheOldVectors) {
    camera_init(1.0f);
    camera_fly(0, 0, 0, 0, 10);
    EXPECT_EQ(camera_state.pitch, 1.5f);

    camera_init(1.0f);
    camera_fly(2, 0, 1, 1.5707964f, 0);  // moves along -z first, the turn counts from the next step
    EXPECT_NEAR(camera_state.position.z, -2, 1e-5f);
    EXPECT_NEAR(camera_state.position.x, 0, 1e-5f);
    EXPECT_NEAR(camera_state.position.y, 3, 1e-5f);
    camera_fly(1, 0, 0, 0, 0);
    EXPECT_NEAR(camera_state.position.x, -1, 1e-5f);
}
