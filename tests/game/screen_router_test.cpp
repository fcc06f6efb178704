// The creator's stage: the hiker beside its own tent, facing the sun's side, and the camera in front
// of it, shifted so the hiker stands in the room the panel leaves.
#include <gtest/gtest.h>

#include <cmath>

#include "game/camp/pitches.h"
#include "game/camp/world_things.h"
#include "game/hiker/creator.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "tests/support/ground.h"
#include "ui/ui_frame.h"

namespace {

struct CreatorStage : testing::Test {
    CampPitches saved_pitches{};
    GlWindow saved_window{};
    float saved_scale = 1.0f, saved_aspect = 1.0f;
    Thing tent{};
    void SetUp() override {
        saved_pitches = camp_pitches;
        saved_window = gl_window;
        saved_scale = ui_scale;
        saved_aspect = camera_state.aspect;
        hiker_state = HikerState{};
        hiker_state.x = 50.0f;
        hiker_state.z = 60.0f;
        tent = Thing{};
        tent.x = 10.0f;
        tent.z = -20.0f;
        tent.active = 1;
        camp_pitches.made = 1;
        camp_pitches.own = 3;
        camp_pitches.slot[3].tent = &tent;
        ui_scale = 1.0f;
        camera_state.aspect = 16.0f / 9.0f;
    }
    void TearDown() override {
        camp_pitches = saved_pitches;
        gl_window = saved_window;
        ui_scale = saved_scale;
        camera_state.aspect = saved_aspect;
    }
};

TEST_F(CreatorStage, TheHikerStandsBesideTheTentAndTheCameraFacesIt) {
    // A slope, so the hiker's height is the ground's where it stands.
    tvtest::Ground slope(256, 0.0f, 0.0f, [](float x, float z) { return 0.1f * x - 0.05f * z; });
    struct Case {
        const char* what;
        int width;
        bool shifted;
    };
    const Case cases[] = {{"a 1920-wide window", 1920, true}, {"no window yet", 0, false}};
    for (const Case& c : cases) {
        gl_window.width = c.width;
        gl_window.height = c.width ? 1080 : 0;
        creator_camera();
        const HikerState& h = hiker_state;
        const float fx = -std::sin(h.yaw), fz = -std::cos(h.yaw);  // the hiker's facing
        const float rx = std::cos(h.yaw), rz = -std::sin(h.yaw);   // its right hand
        // The tent 3.2 m behind the hiker and 1.6 m to its right: the hiker stands out front, left.
        const float tx = tent.x - h.x, tz = tent.z - h.z;
        EXPECT_NEAR(tx * fx + tz * fz, -3.2f, 1e-3f) << c.what;
        EXPECT_NEAR(tx * rx + tz * rz, 1.6f, 1e-3f) << c.what;
        EXPECT_NEAR(h.y, hiker_ground_height(h.x, h.z), 1e-4f) << c.what;

        const CameraState& cam = camera_state;
        EXPECT_NEAR(std::sin(cam.yaw), -std::sin(h.yaw), 1e-5f) << c.what << ": the camera faces the hiker";
        EXPECT_NEAR(std::cos(cam.yaw), -std::cos(h.yaw), 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(cam.pitch, -0.04f) << c.what;
        EXPECT_NEAR(cam.position.y, h.y + 1.05f, 1e-4f) << c.what;
        const float cx = cam.position.x - h.x, cz = cam.position.z - h.z;
        EXPECT_NEAR(cx * fx + cz * fz, 3.4f, 1e-3f) << c.what << ": 3.4 m in front of the hiker";
        // Along the camera's right hand (the hiker's left), so the hiker shows left of the panel.
        const float side = -(cx * rx + cz * rz);
        if (c.shifted) {
            const float want = (float)(creator_panel_width() + 32) / 1920.0f * 3.4f * 0.384f * (16.0f / 9.0f);
            EXPECT_GT(side, 0.5f) << c.what;
            EXPECT_NEAR(side, want, 1e-3f) << c.what;
        } else {
            EXPECT_NEAR(side, 0.0f, 1e-4f) << c.what;
        }
    }
}

TEST_F(CreatorStage, WithoutTheCampsPitchesTheHikerStaysPut) {
    gl_window.width = 0;
    for (int made : {0, 1}) {
        camp_pitches.made = made;
        camp_pitches.slot[3].tent = made ? nullptr : &tent;
        hiker_state.x = 50.0f;
        hiker_state.z = 60.0f;
        creator_camera();
        EXPECT_FLOAT_EQ(hiker_state.x, 50.0f) << made;
        EXPECT_FLOAT_EQ(hiker_state.z, 60.0f) << made;
    }
}

}  // namespace
