// DLSS evaluation on lavapipe against the stand-in Streamline module: the targets, the tags the
// module receives, the reset flag and the one-time failure line.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/target.h"
#include "render3d/scene/post.h"
#include "render3d/vk/gvk.h"
#include "render3d/vk/vk_streamline.h"
#include "vk_lavapipe.h"

namespace {

// Returns the lines of text that begin with prefix. rfind with start position 0 can match only at
// the line's first character, so a call name that appears later in a line is not counted.
std::vector<std::string> lines_of(const char* text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

}  // namespace

TEST(VkStreamline, EvaluateTagsResetAndFailure) {
    // RTLD_LOCAL keeps the module's symbols out of the global scope, so each scripting call has to
    // be looked up through this handle.
    void* mod = dlopen(TV_SL_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(mod, nullptr) << dlerror();
    auto reset = (void (*)())dlsym(mod, "slt_reset");
    auto set = (void (*)(const char*, int))dlsym(mod, "slt_set");
    auto optimal = (void (*)(uint32_t, uint32_t))dlsym(mod, "slt_optimal");
    auto log = (const char* (*)())dlsym(mod, "slt_log");

    streamline_reset();
    // The module has to be set before the device is made: Streamline comes up during
    // vklava::device(), and its state and banner are checked straight afterwards.
    sl_module_set(mod);
    testing::internal::CaptureStdout();
    bool up = vklava::device();
    std::string start = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(up) << gvk_fail_reason;
    ASSERT_EQ(streamline_state.up, 1) << start;
    EXPECT_NE(start.find("r3d: streamline: DLSS 1, ray reconstruction 1, frame generation 1, Reflex 1"),
              std::string::npos);
    gpu_backend = 2;
    gl_window.width = 320;
    gl_window.height = 180;
    reset();
    // The render size differs from the 320x180 output, so each later check shows which of the two
    // sizes was used.
    optimal(212, 120);
    dlss_mode_set(2);
    ASSERT_EQ(dlss_render_width(), 212);
    // The scene target takes the size DLSS asked for, and the tags checked below repeat that size.
    post_w = dlss_render_width();
    post_h = dlss_render_height();
    post_scene = target_new(post_w, post_h, (int)GL_RGBA16F, (int)GL_RGBA, (int)GL_HALF_FLOAT, 1, (int)GL_LINEAR);

    // Two good frames: reset only on the first.
    for (int f = 0; f < 2; ++f) {
        // The frame's token must be in hand before dlss_ready() is asked; without a token DLSS is
        // not ready.
        reflex_sim_end();
        ASSERT_EQ(dlss_ready(), 1);
        uint32_t tex = dlss_evaluate();
        EXPECT_EQ(tex, dlss_state.out->color);
        EXPECT_EQ(post_source_w, 320);
        gvk_flush();
        reflex_render_end();
        reflex_present_end();
    }
    auto consts = lines_of(log(), "slSetConstants");
    ASSERT_EQ(consts.size(), 2u);
    EXPECT_NE(consts[0].find("reset=1"), std::string::npos) << consts[0];
    EXPECT_NE(consts[1].find("reset=0"), std::string::npos) << consts[1];
    auto tags = lines_of(log(), "slSetTagForFrame");
    ASSERT_EQ(tags.size(), 2u);
    // Tags 0, 1 and 3 carry the render size and tag 4 the output size. resources[2], checked
    // below, is therefore the third tag sent, not tag number 2.
    EXPECT_EQ(tags[0], "slSetTagForFrame n=4 0:212x120/2 1:212x120/2 3:212x120/2 4:320x180/2");
    // Two frames with the same mode and size need the options only once.
    EXPECT_EQ(lines_of(log(), "slDLSSSetOptions").size(), 1u);
    EXPECT_EQ(dlss_state.resources[2].width, 212u);
    EXPECT_NE(dlss_state.resources[0].native, nullptr);
    EXPECT_EQ(dlss_state.mv->w, 212);
    EXPECT_EQ(dlss_state.out->w, 320);
    EXPECT_EQ(post_ldr->w, 320);

    // Two failing frames: one line; the jitter is off the frame after.
    set("slEvaluateFeature", 9);
    testing::internal::CaptureStdout();
    for (int f = 0; f < 2; ++f) {
        reflex_sim_end();
        dlss_jitter_update();
        uint32_t tex = dlss_evaluate();
        // On failure the caller gets the scene's own colour texture, and post_source_w drops back
        // to the render width, 212, so later passes sample the right size.
        EXPECT_EQ(tex, post_scene->color);
        EXPECT_EQ(post_source_w, 212);
        gvk_flush();
        reflex_render_end();
        reflex_present_end();
    }
    std::string out = testing::internal::GetCapturedStdout();
    // The whole output is compared, which also proves that the second failure printed nothing.
    EXPECT_EQ(out, "r3d: streamline: DLSS evaluate failed (9); drawing without it\n");
    reflex_sim_end();
    dlss_jitter_update();
    EXPECT_EQ(dlss_jitter.jx, 0.0f);
    EXPECT_EQ(vklava::messages(), "");
    gpu_backend = 1;
}
