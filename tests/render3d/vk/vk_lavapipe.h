// The Vulkan backend on Mesa's lavapipe, under the Khronos validation layer with synchronisation
// validation. Every message the layer writes lands in a log file; a test fails on any of them.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"

namespace vklava {

inline std::string log_path() {
    return std::string(TV_BINARY_DIR) + "/vk_validation_" + std::to_string(getpid()) + ".log";
}

// Pins the ICD and the layer before the loader is opened. Call before anything touches Vulkan.
inline void environment() {
    setenv("VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json", 1);
    setenv("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation", 1);
    const std::string settings = std::string(TV_BINARY_DIR) + "/vk_layer_settings_" + std::to_string(getpid());
    {
        std::ofstream f(settings + ".txt");
        f << "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG\n"
          << "khronos_validation.report_flags = error,warn\n"
          << "khronos_validation.log_filename = " << log_path() << "\n"
          << "khronos_validation.enables = VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT\n";
    }
    setenv("VK_LAYER_SETTINGS_PATH", (settings + ".txt").c_str(), 1);
    std::remove(log_path().c_str());
}

inline std::string messages() {
    std::ifstream f(log_path());
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Brings the device up once per process (offscreen unless a surface is asked for).
inline bool device(int surface = 0) {
    if (gvk_ready) return true;
    environment();
    gvk_want_surface = surface;
    return gvk_device_init();
}

// The game's Vulkan programs on the device: shaders from the source tree, the SPIR-V manifest, the
// descriptor sets and a w x h back buffer. False when any of them fails.
inline bool programs_ready(int w, int h) {
    gpu_backend = 2;
    shader_state_reset();
    shader_roots_set(TV_SOURCE_DIR "/packages/kavel.render3d", "");
    gvk_spv_dir = std::string(TV_BINARY_DIR) + "/spv";
    return gvk_manifest_read(gvk_spv_dir + "/manifest.txt") > 0 && gvk_descriptors_init() && gvk_backbuffer_new(w, h);
}

// Fails the running test on any validation message.
struct Clean : public ::testing::Test {
    void TearDown() override {
        if (gvk_frame.cmd) gvk_flush();
        EXPECT_EQ(messages(), "");
    }
};

}  // namespace vklava
