/*
 * Checks how a backend name becomes a backend number, how the choice between OpenGL and Vulkan is
 * made, and which GL calls the state setters let through. The cache tests log GL calls inside a
 * glcount::Scope, so a switch or mode repeated with the same value must add none to the log. The
 * choice and the cache live in globals: each cache test starts from fresh_cache(), and tests put
 * changed globals back so that the next one doesn't depend on them. The last test reads the same
 * cache through the snapshot that Vulkan uses.
 */
#include <gtest/gtest.h>

#include "gl_counting.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;

// -1 equals no setting a test passes, so the next call of a setter has to reach GL. The list is
// positional, twelve integers and then two floats, so it must follow the field order of the cache.
static void fresh_cache() {
    gpu_state_cache = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0.0f, 0.0f};
}

TEST(GpuBackend, Names) {
    struct Case {
        const char* name;
        int backend;
    } cases[] = {{"vk", 2}, {"vulkan", 2}, {"gl", 1}, {"opengl", 1}, {"VK", 1}, {"vulkanx", 1}, {"", 1},
                 {nullptr, 1}};
    for (const Case& c : cases) {
        // Names match whole and in lower case: "VK" and "vulkanx" give 1, as do the empty and the
        // null name, so no input is an error.
        EXPECT_EQ(gpu_backend_from_name(c.name), c.backend) << (c.name ? c.name : "(null)");
        // Zeroed first, so a value left by the previous case can't pass for one stored by the
        // parse.
        gpu_backend_wanted = 0;
        EXPECT_EQ(gpu_backend_parse(c.name), c.backend);
        EXPECT_EQ(gpu_backend_wanted, c.backend);
    }
    EXPECT_STREQ(gpu_backend_label(2), "vulkan");
    EXPECT_STREQ(gpu_backend_label(0), "opengl");
    gpu_backend_wanted = 0;
}

TEST(GpuBackend, ChoiceIsMadeOnceAndVulkanFallsBack) {
    struct Case {
        const char* dev;
        const char* gfx;
        int wanted;
        bool fallback_line;
    } cases[] = {
        {nullptr, nullptr, 0, false},  // nothing asked: OpenGL
        {nullptr, "vk", 1, false},     // R3D_GFX needs developer mode
        {nullptr, nullptr, 2, true},   // the setting asks for Vulkan
        {"1", "vk", 1, true},          // R3D_GFX replaces the setting
        {"1", "gl", 2, false},
    };
    // The source tree's shaders have no SPIR-V manifest beside them, unlike the run folder's.
    shader_state_reset();
    shader_roots_set(TV_SOURCE_DIR "/packages/kavel.render3d", "");
    for (const Case& c : cases) {
        // -1 makes the developer switch be read again from this case's environment.
        r3d_dev_state = -1;
        EnvGuard dev("R3D_DEV", c.dev);
        EnvGuard gfx("R3D_GFX", c.gfx);
        // 0 means that no choice is made yet. Without this the first case's choice would be
        // returned for all the others.
        gpu_backend = 0;
        gpu_backend_wanted = c.wanted;
        testing::internal::CaptureStdout();
        EXPECT_EQ(gpu_backend_choose(), 1);
        std::string out = testing::internal::GetCapturedStdout();
        // A device that comes up prints its banner first; the fallback line ends the output.
        std::string line = "r3d: vulkan requested: " + gpu_vulkan_reason + "; using opengl\n";
        if (c.fallback_line)
            EXPECT_TRUE(out.size() >= line.size() && out.compare(out.size() - line.size(), line.size(), line) == 0)
                << out;
        else
            EXPECT_EQ(out, "");
        EXPECT_STREQ(gpu_backend_name(), "opengl");
        EXPECT_TRUE(gpu_is_gl());
        EXPECT_FALSE(gpu_is_vulkan());
        // Later calls return the choice without asking again.
        gpu_backend_wanted = 2;
        testing::internal::CaptureStdout();
        EXPECT_EQ(gpu_backend_choose(), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    EXPECT_FALSE(gpu_vulkan_reason.empty());
    shader_state_reset();
    r3d_dev_state = -1;
    gpu_backend = 0;
    gpu_backend_wanted = 0;
}

TEST(GpuStateCache, RepeatedSettingsMakeNoCall) {
    glcount::Scope scope;
    fresh_cache();
    gpu_blend(0);
    gpu_blend(0);
    EXPECT_EQ(glcount::count("glDisable"), 1);
    gpu_blend_func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gpu_blend_func(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(glcount::count("glBlendFunc"), 1);
    gpu_blend_func(GL_SRC_ALPHA, GL_ONE);  // one factor differs
    EXPECT_EQ(glcount::count("glBlendFunc"), 2);

    gpu_depth_test(5);
    gpu_depth_test(1);  // the same value as 5
    EXPECT_EQ(glcount::count("glEnable"), 1);
    EXPECT_EQ(glcount::last("glEnable")->args[0], GL_DEPTH_TEST);

    gpu_depth_write(0);
    gpu_depth_write(0);
    // 7 and 1 both mean on, so the second call changes nothing, and GL gets 1 for all four
    // channels rather than the 7.
    gpu_color_write(7);
    gpu_color_write(1);
    EXPECT_EQ(glcount::count("glDepthMask"), 1);
    ASSERT_EQ(glcount::count("glColorMask"), 1);
    EXPECT_EQ(glcount::last("glColorMask")->args, (std::vector<double>{1, 1, 1, 1}));

    gpu_cull_face(GL_BACK);
    gpu_cull_face(GL_BACK);
    EXPECT_EQ(glcount::count("glCullFace"), 1);
    // The reset forgets what was sent, so the same GL_BACK goes to GL a second time.
    gpu_state_reset();
    gpu_cull_face(GL_BACK);
    EXPECT_EQ(glcount::count("glCullFace"), 2);
    fresh_cache();
}

TEST(GpuStateCache, SwitchesReachTheirCapabilities) {
    struct Case {
        void (*set)(int);
        GLenum cap;
    } cases[] = {{gpu_depth_test, GL_DEPTH_TEST},
                 {gpu_blend, GL_BLEND},
                 {gpu_cull, GL_CULL_FACE},
                 {gpu_alpha_to_coverage, GL_SAMPLE_ALPHA_TO_COVERAGE}};
    for (const Case& c : cases) {
        glcount::Scope scope;
        fresh_cache();
        c.set(1);
        c.set(0);
        // From -1 both 1 and 0 are changes, so there are exactly two calls. Checking the size of
        // the whole log also catches a stray call of another kind.
        ASSERT_EQ(glcount::calls.size(), 2u);
        EXPECT_EQ(glcount::calls[0].name, "glEnable");
        EXPECT_EQ(glcount::calls[1].name, "glDisable");
        EXPECT_EQ(glcount::calls[0].args[0], c.cap);
        EXPECT_EQ(glcount::calls[1].args[0], c.cap);
    }
    fresh_cache();
}

TEST(GpuStateCache, ScissorFlipsAgainstTheDrawableHeight) {
    glcount::Scope scope;
    fresh_cache();
    gl_window.height = 1080;
    gpu_scissor(10, 20, 100, 50);
    gpu_scissor(10, 20, 100, 50);
    EXPECT_EQ(glcount::count("glEnable"), 1);  // the test is enabled once
    ASSERT_EQ(glcount::count("glScissor"), 2);  // the rectangle is passed every time
    // GL counts rows from the bottom edge, the caller from the top: 1080 - (20 + 50) = 1010.
    EXPECT_EQ(glcount::last("glScissor")->args, (std::vector<double>{10, 1010, 100, 50}));
    gpu_scissor_off();
    gpu_scissor_off();
    EXPECT_EQ(glcount::count("glDisable"), 1);

    fresh_cache();
    // Empties the log, or the glDisable counted above would make the next count 2.
    glcount::calls.clear();
    gpu_scissor_off();  // the cache held -1: the first call disables
    EXPECT_EQ(glcount::count("glDisable"), 1);
    gl_window.height = 0;
    fresh_cache();
}

TEST(GpuStateCache, PolygonOffset) {
    glcount::Scope scope;
    fresh_cache();
    // The arguments are 16.16 fixed point: 65536 is a factor of 1.0 and 131072 is 2.0 units.
    gpu_polygon_offset(65536, 131072);
    EXPECT_EQ(gpu_state_cache.bias, 1);
    EXPECT_EQ(gpu_state_cache.bias_factor, 1.0f);
    EXPECT_EQ(gpu_state_cache.bias_units, 2.0f);
    gpu_polygon_offset(65536, 131072);
    EXPECT_EQ(glcount::count("glEnable"), 1);
    EXPECT_EQ(glcount::count("glPolygonOffset"), 2);  // passed on every call while on
    EXPECT_EQ(glcount::last("glPolygonOffset")->args, (std::vector<double>{1.0, 2.0}));
    gpu_polygon_offset(0, 0);
    EXPECT_EQ(gpu_state_cache.bias, 0);
    EXPECT_EQ(gpu_state_cache.bias_factor, 0.0f);
    EXPECT_EQ(gpu_state_cache.bias_units, 0.0f);
    EXPECT_EQ(glcount::count("glDisable"), 1);
    // Turning the offset off only disables it; no zero offset is passed, so the count stays at 2.
    EXPECT_EQ(glcount::count("glPolygonOffset"), 2);
    fresh_cache();
}

// A cache full of -1 has to come out as GL's own initial state, not as -1: writes on, depth test
// and blending off, GL_LESS, GL_ONE with GL_ZERO, and GL_BACK.
TEST(GpuStateCache, VulkanReadsAFreshCache) {
    fresh_cache();
    GvkState s = gvk_state_snapshot();
    EXPECT_EQ(s.depth_write, 1);
    EXPECT_EQ(s.color_write, 1);
    EXPECT_EQ(s.depth_test, 0);
    EXPECT_EQ(s.blend, 0);
    EXPECT_EQ(s.depth_func, (int)GL_LESS);
    EXPECT_EQ(s.blend_src, (int)GL_ONE);
    EXPECT_EQ(s.blend_dst, (int)GL_ZERO);
    EXPECT_EQ(s.cull_face, (int)GL_BACK);
}
