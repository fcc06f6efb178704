/*
 * Checks how shader text is found, assembled and logged. The first tests follow the search for the
 * shader root from the environment to shader_root, the next ones compare built sources with the
 * fixture files joined by hand, and the last reads back the program log. The root, the cached
 * includes and the log decision live in process-wide state, so the tests that touch them call
 * shader_state_reset before they begin and again at the end. Messages go to standard output, where
 * the tests capture and compare them.
 */
#include <gtest/gtest.h>

#include <string>

#include "render3d/gpu/shader.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;
using tvtest::TmpDir;

// Ends in packages/kavel.render3d, the same tail the search adds to the home directory, so this
// tree and the temporary home below have the same shape.
static const std::string kFixtureRoot = std::string(TV_SOURCE_DIR) + "/tests/fixtures/render3d/packages/kavel.render3d";

static std::string fixture(const char* name) { return file_read_text(kFixtureRoot + "/shaders/" + name); }

// An empty KAVEL_HOME counts as unset: both fall back to HOME with /.kavel added, while a set
// KAVEL_HOME is taken as it is. With neither variable the result is an empty string. A null in the
// table stands for an unset variable.
TEST(ShaderHome, KavelHomeThenHome) {
    struct Case {
        const char* kavel;
        const char* home;
        const char* want;
    } cases[] = {{"/opt/k", "/home/a", "/opt/k"},
                 {"", "/home/a", "/home/a/.kavel"},
                 {nullptr, "/home/a", "/home/a/.kavel"},
                 {nullptr, nullptr, ""}};
    for (const Case& c : cases) {
        EnvGuard k("KAVEL_HOME", c.kavel);
        EnvGuard h("HOME", c.home);
        EXPECT_EQ(shader_home(), c.want);
    }
}

TEST(ShaderRoot, SearchOrder) {
    TmpDir tmp;
    std::string home_root = tmp / "home/packages/kavel.render3d";
    mkdir_p(home_root + "/shaders");
    // This one file is enough for the search to accept the directory as a shader root.
    file_write_atomic(home_root + "/shaders/lighting.glsl", "// home lighting\n");
    {
        // The default root proves itself: KAVEL_HOME is never looked at.
        shader_state_reset();
        shader_roots_set(kFixtureRoot.c_str(), "assets/polyhaven");
        EnvGuard k("KAVEL_HOME", (tmp / "home").c_str());
        testing::internal::CaptureStdout();
        shader_root_find();
        // A search that succeeds prints nothing.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(shader_root, kFixtureRoot);
    }
    {
        shader_state_reset();
        shader_roots_set((tmp / "nowhere").c_str(), "assets/polyhaven");
        EnvGuard k("KAVEL_HOME", (tmp / "home").c_str());
        shader_root_find();
        EXPECT_EQ(shader_root, home_root);
        // Setting the roots again without a reset does not start a new search, so the root stays
        // at the nowhere path although KAVEL_HOME still names a usable one.
        shader_roots_set((tmp / "nowhere").c_str(), "x");
        shader_root_find();  // the search ran already
        EXPECT_EQ(shader_root, tmp / "nowhere");
    }
    {
        shader_state_reset();
        shader_roots_set((tmp / "nowhere").c_str(), "assets/polyhaven");
        EnvGuard k("KAVEL_HOME", (tmp / "empty").c_str());
        testing::internal::CaptureStdout();
        // No explicit search here: loading a file runs it first, which is why the search's message
        // comes before the one for the missing file.
        std::string text = shader_load("flat.frag");
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(text, "");
        EXPECT_EQ(out, "r3d: cannot find the renderer's shaders (looked in " + tmp / "nowhere" + "/shaders and " +
                           tmp / "empty" + "/packages/kavel.render3d/shaders)\n" + "r3d: missing shader " +
                           tmp / "nowhere" + "/shaders/flat.frag\n");
        // After a failed search the root falls back to the default, so later messages name that
        // path.
        EXPECT_EQ(shader_root, tmp / "nowhere");
    }
    {
        // Neither KAVEL_HOME nor HOME: only the first place is looked at.
        shader_state_reset();
        shader_roots_set((tmp / "nowhere").c_str(), "assets/polyhaven");
        EnvGuard k("KAVEL_HOME", nullptr);
        EnvGuard h("HOME", nullptr);
        testing::internal::CaptureStdout();
        shader_root_find();
        // Matches just the opening words, leaving the list of places looked at unchecked.
        EXPECT_NE(testing::internal::GetCapturedStdout().find("r3d: cannot find the renderer's shaders"),
                  std::string::npos);
    }
    shader_state_reset();
}

TEST(ShaderSource, StageAssembly) {
    shader_state_reset();
    shader_roots_set(kFixtureRoot.c_str(), "assets/polyhaven");
    std::string wind = fixture("wind.glsl"), noise = fixture("noise.glsl"), light = fixture("lighting.glsl");
    ASSERT_FALSE(wind.empty());
    // GLSL wants the version line first, so the defines follow it and come before the includes
    // that may test them. With false as the last argument only wind.glsl is put in front of the
    // stage.
    EXPECT_EQ(shader_source_build("grid.vert", "#define A\n", false),
              "#version 410 core\n#define A\n" + wind + fixture("grid.vert"));
    // With true the noise and lighting includes follow the wind text, in that order.
    EXPECT_EQ(shader_source_build("flat.frag", "", true),
              "#version 410 core\n" + wind + noise + light + fixture("flat.frag"));
    // Global defines go in front of the ones passed to the call; the string must be cleared again
    // or the next expected text would gain a line.
    shader_global_defines = "#define G\n";
    EXPECT_EQ(shader_source_build("flat.frag", "#define B\n", true),
              "#version 410 core\n#define G\n#define B\n" + wind + noise + light + fixture("flat.frag"));
    shader_global_defines.clear();

    // A missing stage file leaves its place empty and says which file.
    testing::internal::CaptureStdout();
    std::string s = shader_source_build("nope.vert", "", false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "r3d: missing shader " + kFixtureRoot + "/shaders/nope.vert\n");
    EXPECT_EQ(s, "#version 410 core\n" + wind);
    shader_state_reset();
}

TEST(ShaderSource, IncludesAreReadOnce) {
    TmpDir tmp;
    std::string root = tmp / "r";
    mkdir_p(root + "/shaders");
    // Each include holds its own name as its text, so the expected string shows the joining order
    // directly.
    for (const char* n : {"wind.glsl", "noise.glsl", "lighting.glsl"}) file_write_atomic(root + "/shaders/" + n, n);
    file_write_atomic(root + "/shaders/a.frag", "A1");
    shader_state_reset();
    shader_roots_set(root.c_str(), "assets/polyhaven");
    EXPECT_EQ(shader_source_build("a.frag", "", true), "#version 410 core\nwind.glslnoise.glsllighting.glslA1");
    // Both files change on disk between two builds with no reset: the include keeps its first
    // text, while the stage file is read again and gives A2.
    file_write_atomic(root + "/shaders/wind.glsl", "changed");
    file_write_atomic(root + "/shaders/a.frag", "A2");
    EXPECT_EQ(shader_source_build("a.frag", "", true), "#version 410 core\nwind.glslnoise.glsllighting.glslA2");
    shader_state_reset();
}

TEST(ProgramLog, OnlyInDeveloperMode) {
    TmpDir tmp;
    std::string log = tmp / "programs.txt";
    struct Case {
        const char* dev;
        std::string want;
    } cases[] = {{nullptr, ""},
                 {"0", ""},
                 {"1", "sky.vert|sky.frag|#define HDR10;\nsky.vert|sky.frag|\n"}};
    for (const Case& c : cases) {
        shader_state_reset();
        // Puts the cached developer switch back to undecided, so that the value set for this case
        // is the one read.
        r3d_dev_state = -1;
        file_delete(log);
        EnvGuard dev("R3D_DEV", c.dev);
        EnvGuard pl("R3D_PROGRAMS_LOG", log.c_str());
        program_log("sky.vert", "sky.frag", "#define HDR10\n");
        program_log("sky.vert", "sky.frag", "");
        EXPECT_EQ(file_read_text(log), c.want) << (c.dev ? c.dev : "(unset)");
    }
    {
        // The decision holds for the run: turning the gate on later changes nothing.
        shader_state_reset();
        r3d_dev_state = -1;
        file_delete(log);
        EnvGuard dev("R3D_DEV", nullptr);
        EnvGuard pl("R3D_PROGRAMS_LOG", log.c_str());
        program_log("a", "b", "");
        setenv("R3D_DEV", "1", 1);
        // Only the developer switch is made to forget its answer, not the shader state, so an
        // empty log proves that the log keeps a decision of its own.
        r3d_dev_state = -1;
        program_log("a", "b", "");
        EXPECT_EQ(file_read_text(log), "");
    }
    r3d_dev_state = -1;
    shader_state_reset();
}
