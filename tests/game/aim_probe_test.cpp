// The view helpers without anything to aim at: the stand point, the facing and the pitch kept, the
// placement beside a thing, the view point ahead, and a probe that sees nothing failing.
#include <gtest/gtest.h>

#include <cmath>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/aim_probe.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "render3d/gpu/camera.h"

namespace {

TEST(AimProbe, FindViewWithNothingInSightKeepsTheStandPointAndPitch) {
    thing_list.clear();
    screen_id = 1;
    hiker_state = {};
    hiker_place(10.0f, 0.0f, 0.0f);
    hiker_state.cam_pitch = -0.2f;
    aim_find_view(0.0f, 0.0f, 3.0f, 2);
    EXPECT_NEAR(hiker_state.x, 3.0f, 1e-4f);
    EXPECT_NEAR(hiker_state.z, 0.0f, 1e-4f);
    EXPECT_NEAR(hiker_state.yaw, std::atan2(3.0f, 0.0f), 1e-4f);  // faces the target: (-sin, -cos) = (-1, 0)
    EXPECT_NEAR(hiker_state.cam_pitch, -0.2f, 1e-5f);
    EXPECT_EQ(aim_target.kind, 0);
}

TEST(AimProbe, PlacementsBesideAThingAndAhead) {
    Thing t{};
    t.x = 5.0f;
    t.z = -2.0f;
    hiker_state.yaw = 0.7f;
    hiker_place_beside(&t);
    EXPECT_NEAR(hiker_state.x, 5.9f, 1e-4f);
    EXPECT_NEAR(hiker_state.z, -1.1f, 1e-4f);
    EXPECT_NEAR(hiker_state.yaw, 0.7f, 1e-5f);
    hiker_place_beside(nullptr);
    campsite = Campsite{20.0f, 30.0f, 0.0f};
    const float z = view_point_ahead(10.0f);
    EXPECT_NEAR(hiker_state.x, 20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(z, view_point.z);
    EXPECT_NEAR(view_point.z, camera_state.position.z + camera_state.forward.z * 10.0f, 1e-3f);
}

TEST(AimProbe, AProbeThatSeesNothingFails) {
    thing_list.clear();
    screen_id = 1;
    campsite = Campsite{0.0f, 0.0f, 0.0f};
    testing::internal::CaptureStdout();
    EXPECT_EQ(aim_probe(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("aimprobe: 6480 of 6480 views agree"), std::string::npos) << out;
    EXPECT_NE(out.find("picked with no ray behind it 0, ray but no pick 0, picked the wrong thing 0"), std::string::npos);
}

}  // namespace
