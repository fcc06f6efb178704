// The shared scene uniforms as a lit program receives them.
#include <gtest/gtest.h>

#include <string>

#include "platform/window.h"
#include "render3d/gpu/gpu.h"
#include "render3d/scene/r3d.h"
#include "render3d/scene/scene_params.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;

namespace {

// The program is linked but never drawn with, so a constant position without attributes is enough.
const char* kVs = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
// Adding up all the uniforms keeps them active: a linker may drop one that does not affect the
// output, and it would then have no location to read back. One component of u_ground_alb is enough
// to keep the whole vector.
const char* kFs =
    "#version 410 core\n"
    "uniform float u_clip_y, u_spec_scale, u_fog_density, u_fog_base, u_cloud_shadow, u_time, u_ground_hi_y;\n"
    "uniform vec3 u_ground_alb;\n"
    "out vec4 frag;\n"
    "void main() { frag = vec4(u_clip_y + u_spec_scale + u_fog_density + u_fog_base + u_cloud_shadow + u_time +\n"
    "    u_ground_hi_y + u_ground_alb.x); }\n";

float uniform_value(uint32_t prog, const char* name, int component = 0) {
    using Fn = void (*)(GLuint, GLint, GLfloat*);
    Fn get = reinterpret_cast<Fn>(gl_fn[GLF_glGetUniformfv]);
    // A query that GL rejects writes nothing, so the -1 stays and fails the comparison, as no test
    // here expects -1.
    float v[4] = {-1, -1, -1, -1};
    get(prog, gpu_uniform_location(prog, name), v);
    return v[component];
}

class SceneUniformsGl : public ::testing::Test {
protected:
    void SetUp() override {
        window_open(64, 48, 1, "uniforms");
        testing::internal::CaptureStdout();
        int ok = r3d_context_create(64, 48, "Tavrin Vero");
        // The capture ends before the assertion, so a failed creation does not leave stdout
        // redirected.
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(ok, 1);
        prog = gpu_program_new(kVs, kFs, "test.vert", "test.frag", "");
        ASSERT_NE(prog, 0u);
        gpu_use_program(prog);
    }
    uint32_t prog = 0;
};

TEST_F(SceneUniformsGl, SharedValuesReachTheProgram) {
    EnvGuard dev("R3D_DEV", nullptr);
    EnvGuard cloud("R3D_NOCLOUD", "1");  // ignored outside developer mode
    // Drops the cached developer gate, so the guards above must already be in place.
    r3d_dev_state = -1;
    scene_time = 12.5f;
    fog_base = 30.0f;
    scene_uniforms_apply(prog);
    // The value is -2^31, a plane far below the scene, which amounts to no clipping.
    EXPECT_EQ(uniform_value(prog, "u_clip_y"), -2147483648.0f);
    EXPECT_EQ(uniform_value(prog, "u_spec_scale"), 1.0f);
    EXPECT_EQ(uniform_value(prog, "u_fog_base"), 30.0f);
    EXPECT_EQ(uniform_value(prog, "u_cloud_shadow"), 0.5f);
    EXPECT_EQ(uniform_value(prog, "u_time"), 12.5f);
    EXPECT_EQ(uniform_value(prog, "u_ground_hi_y"), 480.0f);
    EXPECT_FLOAT_EQ(uniform_value(prog, "u_ground_alb", 1), 0.34f);
}

TEST_F(SceneUniformsGl, NoCloudInDeveloperMode) {
    EnvGuard dev("R3D_DEV", "1");
    EnvGuard cloud("R3D_NOCLOUD", "0");  // presence counts
    r3d_dev_state = -1;
    reflection_clip_y = 4.95f;
    scene_uniforms_apply(prog);
    EXPECT_EQ(uniform_value(prog, "u_cloud_shadow"), 0.0f);
    EXPECT_EQ(uniform_value(prog, "u_clip_y"), 4.95f);
}

}  // namespace
