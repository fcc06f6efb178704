/*
 * Tests the device capability record, the extension lookup and the list of program names. The
 * capability tests clear gpu_caps by hand before each fake or probe, since a filled record is not
 * probed again, and set r3d_dev_state to -1 so that the developer switch is read afresh. The
 * program test uses the counting GL table to see which calls reach GL.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gl_counting.h"
#include "render3d/gpu/gpu.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;

// A digit right after "RTX " gives the generation as that digit times ten, so 4090 yields 40. With
// no digit there, as in "RTX A6000" or a name that ends after "RTX ", the result is 30, and
// without RTX it is 0.
TEST(GpuFrame, RtxGeneration) {
    struct Case {
        const char* name;
        int gen;
    } cases[] = {{"NVIDIA GeForce RTX 4090", 40},
                 {"NVIDIA GeForce RTX A6000", 30},
                 {"NVIDIA GeForce GTX 1080", 0},
                 {"RTX ", 30},
                 {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(gpu_rtx_generation(c.name), c.gen) << c.name;
}

// The faked name goes by the same generation rule: "rtx5" ends in "RTX 5" and gives 50, while
// plain "rt" leaves no digit and gives 30.
TEST(GpuFrame, FakedCaps) {
    struct Case {
        const char* value;
        const char* name;
        int vulkan, nvidia, rt, reflex, rtx;
    } cases[] = {
        {"none", "none", 0, 0, 0, 0, 0},
        {"amd", "test amd GPU", 1, 0, 1, 0, 0},
        {"intel", "test intel GPU", 1, 0, 1, 0, 0},
        {"rtx30", "test NVIDIA GeForce RTX 30", 1, 1, 1, 1, 30},
        {"rtx5", "test NVIDIA GeForce RTX 5", 1, 1, 1, 1, 50},
        {"rt", "test NVIDIA GeForce RTX ", 1, 1, 1, 1, 30},
    };
    for (const Case& c : cases) {
        gpu_caps = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", 0};
        EXPECT_STREQ(gpu_caps_fake(c.value), c.name) << c.value;
        EXPECT_EQ(gpu_caps.valid, 1);
        EXPECT_EQ(gpu_caps.vulkan, c.vulkan);
        // The table has no columns for floor, hdr and mesh: the first two must equal vulkan, and
        // mesh must equal rt.
        EXPECT_EQ(gpu_caps.floor, c.vulkan);
        EXPECT_EQ(gpu_caps.hdr, c.vulkan);
        EXPECT_EQ(gpu_caps.nvidia, c.nvidia);
        EXPECT_EQ(gpu_caps.rt, c.rt);
        EXPECT_EQ(gpu_caps.mesh, c.rt);
        EXPECT_EQ(gpu_caps.reflex, c.reflex);
        EXPECT_EQ(gpu_caps.rtx, c.rtx);
    }
}

TEST(GpuFrame, ProbeRunsOnceAndTakesTheDeveloperValue) {
    r3d_dev_state = -1;
    {
        EnvGuard dev("R3D_DEV", "1");
        EnvGuard caps("R3D_CAPS", "rtx40");
        // The zeroed record has valid at 0, which lets the probe run.
        gpu_caps = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", 0};
        testing::internal::CaptureStdout();
        gpu_caps_probe();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no caps line for a faked probe
        EXPECT_EQ(gpu_caps.rtx, 40);
        EXPECT_EQ(gpu_caps.name, "test NVIDIA GeForce RTX 40");
        // A second probe that did run would take "amd" and set rtx to 0, so the 40 below shows
        // that the filled record was kept.
        setenv("R3D_CAPS", "amd", 1);
        gpu_caps_probe();
        EXPECT_EQ(gpu_caps.rtx, 40);
    }
    r3d_dev_state = -1;
    {
        // Without a Vulkan library only `valid` is set, and nothing is printed.
        EnvGuard dev("R3D_DEV", nullptr);
        // Kept so that the library name can be put back by hand below. The checks in between are
        // EXPECTs, which do not return, so the restore is reached even when one fails.
        const char* real = gpu_caps_vulkan_library;
        gpu_caps_vulkan_library = "libvulkan-hidden-for-the-test.so.1";
        gpu_caps = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", 0};
        testing::internal::CaptureStdout();
        gpu_caps_probe();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(gpu_caps.valid, 1);
        EXPECT_EQ(gpu_caps.vulkan, 0);
        gpu_caps_vulkan_library = real;

        // With the loader and a device (lavapipe here), the record comes from the device and one
        // line says what it found.
        gpu_caps = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", 0};
        testing::internal::CaptureStdout();
        gpu_caps_probe();
        std::string line = testing::internal::GetCapturedStdout();
        // rfind with position 0 can match only at the start, so this tests the prefix of the line.
        EXPECT_EQ(line.rfind("r3d: gpu caps: ", 0), 0u) << line;
        EXPECT_EQ(gpu_caps.vulkan, 1) << line;
        EXPECT_FALSE(gpu_caps.name.empty());
        EXPECT_NE(line.find(gpu_caps.name + " vulkan 1 floor " + std::to_string(gpu_caps.floor) + " rt "), std::string::npos)
            << line;
        EXPECT_EQ(line.back(), '\n');
    }
    // Makes the next reader look at the environment again, now that the guards are gone.
    r3d_dev_state = -1;
}

TEST(GpuFrame, ExtensionRecords) {
    // Three records laid out like VkExtensionProperties: 256 bytes of name and a 4-byte version,
    // so they start at 0, 260 and 520. The zero fill ends each name.
    std::vector<char> recs(3 * 260, 0);
    strcpy(&recs[0], "VK_KHR_surface");
    strcpy(&recs[260], "VK_EXT_swapchain_colorspace");
    strcpy(&recs[520], "VK_EXT_mesh_shader");
    EXPECT_TRUE(gpu_ext_listed(recs.data(), 3, "VK_EXT_swapchain_colorspace"));
    EXPECT_TRUE(gpu_ext_listed(recs.data(), 3, "VK_EXT_mesh_shader"));
    // With a count of 2 the third record must not be looked at, although it is there in memory.
    EXPECT_FALSE(gpu_ext_listed(recs.data(), 2, "VK_EXT_mesh_shader"));
    // The start of a listed name is not a match.
    EXPECT_FALSE(gpu_ext_listed(recs.data(), 3, "VK_KHR_surf"));
}

TEST(GpuPrograms, NamesList) {
    // Each newline in the defines is stored as a semicolon, which keeps a program's name on one
    // line.
    gpu_program_names_add(41, "overlay.vert", "overlay.frag", "#define HDR10\n");
    gpu_program_names_add(42, "sky.vert", "sky.frag", "");
    gpu_program_names_add(43, "a.vert", "b.frag", "#define A\n#define B 2\n");
    EXPECT_STREQ(gpu_program_name(41), "overlay.vert|overlay.frag|#define HDR10;");
    EXPECT_STREQ(gpu_program_name(42), "sky.vert|sky.frag|");
    EXPECT_STREQ(gpu_program_name(43), "a.vert|b.frag|#define A;#define B 2;");
    // An unknown program gives an empty string rather than null, so the result can be printed
    // directly.
    EXPECT_STREQ(gpu_program_name(77), "");

    glcount::Scope scope;
    // Freeing the program in use must also reset gpu_program_cur, or it would go on naming a
    // deleted program.
    gpu_program_cur = 42;
    gpu_program_free(42);
    EXPECT_EQ(gpu_program_cur, 0u);
    EXPECT_STREQ(gpu_program_name(42), "");
    EXPECT_STREQ(gpu_program_name(43), "a.vert|b.frag|#define A;#define B 2;");  // later entries keep place
    EXPECT_EQ(glcount::count("glDeleteProgram"), 1);
    // Program 0 means none, so no delete reaches GL and the count stays at 1.
    gpu_program_free(0);
    EXPECT_EQ(glcount::count("glDeleteProgram"), 1);

    gpu_use_program(43);
    gpu_use_program(43);  // issued again for the current program
    EXPECT_EQ(glcount::count("glUseProgram"), 2);
    EXPECT_EQ(gpu_program_cur, 43u);
    // Leaves no made-up program current for later tests.
    gpu_use_program(0);
}
