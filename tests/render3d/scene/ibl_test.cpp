/*
 * Checks the light globals that the sky and image-light code share: what an init resets and keeps,
 * what the fire and hand light setters store, and which map sizes are accepted before a sky
 * exists. The tests need no GL context set up, and since the state is global, values written by
 * one test stay for the next in the same process.
 */
#include <gtest/gtest.h>

#include "render3d/scene/ibl.h"
#include "render3d/scene/sky.h"

namespace {

// Compares within 4 ULPs, so products such as 9.2 need not match bit for bit.
void expect_vec(const Vec3& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

TEST(LightState, DefaultsAfterInit) {
    // Non-default values go in first, so a reset that init skipped would show up below.
    sun_color = {2, 3, 4};
    sky_moon_phase = 0.25f;
    sky_haze = 0.5f;
    hand_light_set(1, 2, 3, 0, 1, 0, 0.5f, 4, 1, 1, 1);
    fire_light_set(1, 2, 3, 1);
    light_state_init();
    // Init takes the base from the sun_color set before it.
    expect_vec(sun_color_base, 2, 3, 4);
    expect_vec(ibl_scale, 1, 1, 1);
    expect_vec(moon_dir, 0, 1, 0);
    EXPECT_EQ(sky_daylight, 1.0f);
    expect_vec(fire_pos, 0, -1000, 0);
    expect_vec(fire_color, 0, 0, 0);
    expect_vec(hand_pos, 0, -1000, 0);
    expect_vec(hand_dir, 0, 0, -1);
    expect_vec(hand_color, 0, 0, 0);
    EXPECT_EQ(hand_cone, -2.0f);
    EXPECT_EQ(hand_reach, 12.0f);
    // The moon phase and the haze keep what they were given.
    EXPECT_EQ(sky_moon_phase, 0.25f);
    EXPECT_EQ(sky_haze, 0.5f);
}

TEST(LightState, LocalLightSetters) {
    fire_light_set(4, 5, 6, 2);
    expect_vec(fire_pos, 4, 5, 6);
    expect_vec(fire_color, 18, 9.2f, 2.8f);
    fire_light_set(7, 8, 9, 0);  // in place and black
    expect_vec(fire_pos, 7, 8, 9);
    expect_vec(fire_color, 0, 0, 0);
    hand_light_set(1, 2, 3, 0, 0, 1, 0.9f, 20, 0.5f, 0.6f, 0.7f);
    expect_vec(hand_pos, 1, 2, 3);
    expect_vec(hand_dir, 0, 0, 1);
    EXPECT_EQ(hand_cone, 0.9f);
    EXPECT_EQ(hand_reach, 20.0f);
    expect_vec(hand_color, 0.5f, 0.6f, 0.7f);
}

TEST(ImageLight, SizeSetterBeforeTheSky) {
    ASSERT_EQ(ibl_valid, 0);
    ASSERT_EQ(ibl_size, 512);
    ibl_size_set(32);
    EXPECT_EQ(ibl_size, 512);
    ibl_size_set(63);
    EXPECT_EQ(ibl_size, 512);
    ibl_size_set(1024);  // only recorded: there are no maps to rebuild
    EXPECT_EQ(ibl_size, 1024);
    EXPECT_EQ(ibl_valid, 0);
    EXPECT_EQ(ibl_irradiance, 0);
    // Restores the global size, which the assertion at the top needs if the test repeats in one
    // process.
    ibl_size_set(512);
}

}  // namespace
