#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/scene/post.h"
#include "render3d/vk/gvk.h"
#include "render3d/vk/vk_streamline.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;

namespace {

// The stand-in module with its scripting calls.
struct SlModule {
    void* h = nullptr;
    void (*reset)() = nullptr;
    void (*set)(const char*, int) = nullptr;
    void (*optimal)(uint32_t, uint32_t) = nullptr;
    const char* (*log)() = nullptr;
    // When the load fails the handle and all the function pointers stay null; SetUp asserts on the
    // handle before any of them is called.
    SlModule() {
        h = dlopen(TV_SL_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (!h) return;
        reset = (void (*)())dlsym(h, "slt_reset");
        set = (void (*)(const char*, int))dlsym(h, "slt_set");
        optimal = (void (*)(uint32_t, uint32_t))dlsym(h, "slt_optimal");
        log = (const char* (*)())dlsym(h, "slt_log");
    }
    ~SlModule() {
        if (h) dlclose(h);
    }
    // Splits the module's whole log into lines, oldest first. Everything since the last reset() is
    // included, so a test that compares exact lists resets just before the calls it cares about.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::istringstream in(log());
        std::string l;
        while (std::getline(in, l)) out.push_back(l);
        return out;
    }
    // The calls whose line begins with prefix.
    std::vector<std::string> calls(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& l : lines())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

// mod is the first member, so it is destroyed last: the module is still loaded while TearDown
// resets the layer that holds its handle.
struct StreamlineTest : ::testing::Test {
    SlModule mod;
    EnvGuard dev{"R3D_DEV", nullptr};
    int saved_backend = 0;
    GlWindow saved_window{};

    // A failed assertion here keeps the test body from running, so the tests can use the module's
    // pointers without checking them.
    void SetUp() override {
        ASSERT_NE(mod.h, nullptr) << dlerror();
        mod.reset();
        // -1 drops the remembered developer-mode answer, so the next question reads R3D_DEV again.
        // Tests that change the variable must repeat this.
        r3d_dev_state = -1;
        streamline_reset();
        saved_backend = gpu_backend;
        saved_window = gl_window;
        gpu_backend = 2;
        gl_window.width = 1920;
        gl_window.height = 1080;
    }
    void TearDown() override {
        streamline_reset();
        gpu_backend = saved_backend;
        gl_window = saved_window;
        r3d_dev_state = -1;
    }
    // Up with every feature supported (the module answers 0 unless scripted otherwise).
    void start() {
        // The module must be set before the init call, and the features are asked for after it.
        // The last reset empties the log, so a test sees only its own calls and not those of
        // start-up.
        sl_module_set(mod.h);
        streamline_init();
        streamline_features(nullptr);
        mod.reset();
    }
};

// No module is set here, so each entry point must be harmless by itself: nothing printed, no
// token, no jitter, and a render size equal to the 1920x1080 window.
TEST_F(StreamlineTest, AbsentWithoutModule) {
    testing::internal::CaptureStdout();
    streamline_init();
    streamline_features(nullptr);
    reflex_sim_end();
    reflex_render_end();
    reflex_present_end();
    dlss_mode_set(2);
    reflex_mode_set(1);
    dlss_jitter_update();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("r3d: streamline:"), std::string::npos) << out;
    EXPECT_EQ(streamline_state.up, 0);
    EXPECT_EQ(dlss_on(), 0);
    EXPECT_EQ(dlss_render_width(), 1920);
    EXPECT_EQ(dlss_render_height(), 1080);
    EXPECT_EQ(dlss_jitter.jx, 0.0f);
    EXPECT_EQ(streamline_state.token, nullptr);
    EXPECT_EQ(gvk_mip_bias(), 0.0f);
}

TEST_F(StreamlineTest, InitPreferencesAndFeatures) {
    sl_module_set(mod.h);
    // A non-zero answer means not supported. Refusing 1001 and 1000 turns ray reconstruction and
    // frame generation to 0 in the banner, while DLSS and Reflex stay at 1.
    mod.set("supported:1001", 1);
    mod.set("supported:1000", 1);
    testing::internal::CaptureStdout();
    streamline_init();
    streamline_features(nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    auto init = mod.calls("slInit");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0],
              "slInit v1 flags=129 features=0,3,4,1001,1000 sdk=563010083094236 engine=0:kavel render3d app=0 api=2 "
              "console=0 log=0 path= plugins=0");
    EXPECT_EQ(sl_sdk_version(), 563010083094236ull);
    EXPECT_NE(out.find("r3d: streamline: DLSS 1, ray reconstruction 0, frame generation 0, Reflex 1\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(streamline_state.pcl, 1);
    // One question for each of the five features listed in the slInit line, including the refused
    // ones.
    EXPECT_EQ(mod.calls("slIsFeatureSupported").size(), 5u);
    // Up once: a second init does nothing.
    streamline_init();
    EXPECT_EQ(mod.calls("slInit").size(), 1u);
}

TEST_F(StreamlineTest, InitFailureIsFinal) {
    sl_module_set(mod.h);
    mod.set("slInit", 5);
    testing::internal::CaptureStdout();
    streamline_init();
    streamline_init();
    streamline_features(nullptr);
    reflex_sim_end();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "r3d: streamline: slInit failed (5); DLSS and Reflex are off\n");
    // The single line is the first slInit. The second init does not try again, and neither the
    // feature check nor the frame start reaches the module.
    EXPECT_EQ(mod.lines().size(), 1u);
}

TEST_F(StreamlineTest, DeveloperSwitchesNeedDeveloperMode) {
    {
        // The switch alone changes nothing: without developer mode streamline_allow() still sets
        // the wish to 1. With R3D_DEV at 1 the same switch keeps it at 0. The wish is cleared
        // before each call so that an old 1 cannot pass for a new one.
        EnvGuard ns("R3D_NO_STREAMLINE", "1");
        r3d_dev_state = -1;
        gvk_streamline_wanted = 0;
        streamline_allow();
        EXPECT_EQ(gvk_streamline_wanted, 1);
        EnvGuard d("R3D_DEV", "1");
        r3d_dev_state = -1;
        gvk_streamline_wanted = 0;
        streamline_allow();
        EXPECT_EQ(gvk_streamline_wanted, 0);
    }
    // The space in the path checks that it reaches the module whole.
    EnvGuard d("R3D_DEV", "1"), log("R3D_SL_LOG", "/tmp/sl logs");
    r3d_dev_state = -1;
    sl_module_set(mod.h);
    streamline_init();
    auto init = mod.calls("slInit");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_NE(init[0].find("log=2 path=/tmp/sl logs"), std::string::npos) << init[0];
    // The path is kept in 16-bit units, hence the cast.
    EXPECT_EQ(streamline_state.log_path[0], (uint16_t)'/');
}

TEST_F(StreamlineTest, ReflexTokensSleepAndMarkers) {
    start();
    // Mode 0 still has to be sent once, as the options line in the list below shows.
    reflex_mode_set(0);
    // The first frame: the frame start runs the sleep step for index 0, then markers 0, 1, 2.
    reflex_sim_end();
    // The list is exact: the token comes before the options and markers that belong to it. Each
    // slGetFeatureFunction lookup stands just before the first use of its function and does not
    // return in the next frame's list.
    EXPECT_EQ(mod.lines(), (std::vector<std::string>{"slGetNewFrameToken 0", "slGetFeatureFunction 3 slReflexSetOptions",
                                                     "slReflexSetOptions v1 mode=0 limit=0 markers=1",
                                                     "slGetFeatureFunction 4 slPCLSetMarker", "slPCLSetMarker 0 0",
                                                     "slPCLSetMarker 1 0", "slPCLSetMarker 2 0"}));
    // Mode 0: no sleep, six markers a frame, a fresh token each frame.
    mod.reset();
    reflex_render_end();
    reflex_present_end();
    reflex_sim_end();
    // Markers 3, 4 and 5 close frame 0 under its own token. Only then is token 1 taken, and the
    // frame start that follows uses it for markers 0, 1 and 2 without asking for another.
    EXPECT_EQ(mod.lines(), (std::vector<std::string>{"slPCLSetMarker 3 0", "slPCLSetMarker 4 0", "slPCLSetMarker 5 0",
                                                     "slGetNewFrameToken 1", "slPCLSetMarker 0 1", "slPCLSetMarker 1 1",
                                                     "slPCLSetMarker 2 1"}));
    EXPECT_TRUE(mod.calls("slReflexSleep").empty());

    // 1 then 2 before the next sleep step: exactly one options call, with the newest mode.
    reflex_mode_set(1);
    reflex_mode_set(2);
    mod.reset();
    reflex_render_end();
    reflex_present_end();
    auto opts = mod.calls("slReflexSetOptions");
    ASSERT_EQ(opts.size(), 1u);
    EXPECT_NE(opts[0].find("mode=2"), std::string::npos);
    EXPECT_EQ(mod.calls("slReflexSleep").size(), 1u);
    mod.reset();
    reflex_render_end();
    reflex_present_end();
    EXPECT_TRUE(mod.calls("slReflexSetOptions").empty());

    // A frame not presented: no 3, 4, 5; the next token comes at the frame start.
    reflex_sim_end();
    mod.reset();
    reflex_sim_end();
    EXPECT_EQ(mod.lines().front(), "slGetNewFrameToken 4");
    EXPECT_TRUE(mod.calls("slPCLSetMarker 3").empty());

    // Failed options are sent again at the next sleep step.
    reflex_mode_set(1);
    mod.set("slReflexSetOptions", 7);
    // The module answers 7, so the mode is not recorded as sent. The next present sends it again,
    // which makes two calls, and last_mode becomes 1 once the module accepts it.
    reflex_present_end();
    mod.set("slReflexSetOptions", 0);
    reflex_present_end();
    EXPECT_EQ(mod.calls("slReflexSetOptions").size(), 2u);
    EXPECT_EQ(reflex_state.last_mode, 1);

    // No token: nothing more this frame, DLSS not ready.
    mod.reset();
    mod.set("no-token", 1);
    dlss_mode_set(2);
    reflex_present_end();
    // Token 6 is still valid for the closing marker 5. The request for token 7 then fails, and
    // neither options nor sleep follow it.
    EXPECT_EQ(mod.lines(), (std::vector<std::string>{"slPCLSetMarker 5 6", "slGetNewFrameToken 7"}));
    EXPECT_EQ(dlss_ready(), 0);
}

// In developer mode R3D_REFLEX wins over whatever the caller asks for: both 0 and 1 end up as 2.
TEST_F(StreamlineTest, ReflexSettingOverride) {
    EnvGuard d("R3D_DEV", "1"), r("R3D_REFLEX", "2");
    r3d_dev_state = -1;
    reflex_mode_set(0);
    EXPECT_EQ(streamline_state.reflex_mode, 2);
    reflex_mode_set(1);
    EXPECT_EQ(streamline_state.reflex_mode, 2);
}

TEST_F(StreamlineTest, DlssModesSizesAndJitter) {
    // Pairs of a setting and the module's mode number. The two orders differ, and settings outside
    // 0 to 4, such as 5 and -1, count as off.
    struct Mode {
        int setting, sl;
    } modes[] = {{0, 0}, {1, 6}, {2, 3}, {3, 2}, {4, 1}, {5, 0}, {-1, 0}};
    for (const Mode& m : modes) EXPECT_EQ(dlss_sl_mode(m.setting), m.sl) << m.setting;

    // halton(index, base) mirrors the index's digits behind the point: 3 is 11 in base 2, which
    // gives 0.11, or 0.75.
    EXPECT_FLOAT_EQ(halton(1, 2), 0.5f);
    EXPECT_FLOAT_EQ(halton(1, 3), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(halton(3, 2), 0.75f);
    float px, py, cx, cy;
    dlss_jitter_of(0, 1000, 500, &px, &py, &cx, &cy);
    // Index 0 uses sequence number 1, since the index is raised by one. The offsets are centred by
    // taking off a half: 1/2 - 1/2 = 0 and 1/3 - 1/2 = -1/6.
    EXPECT_FLOAT_EQ(px, 0.0f);
    EXPECT_FLOAT_EQ(py, -1.0f / 6.0f);
    float px31, py31, px32, py32;
    dlss_jitter_of(31, 1000, 500, &px31, &py31, &cx, &cy);
    // The sequence repeats after 32 steps: index 31 uses number 32, and index 32 starts over at
    // number 1.
    EXPECT_FLOAT_EQ(px31, halton(32, 2) - 0.5f);
    dlss_jitter_of(32, 1000, 500, &px32, &py32, &cx, &cy);
    EXPECT_FLOAT_EQ(px32, 0.0f);  // n back to 1
    // Pixel 0.25 at a scene width of 1000: clip 0.0005.
    dlss_jitter_of(2, 1000, 500, &px, &py, &cx, &cy);
    EXPECT_FLOAT_EQ(px, 0.25f);
    // Clip space is 2 wide, so the offset is 2 * 0.25 / 1000.
    EXPECT_FLOAT_EQ(cx, 0.0005f);

    start();
    mod.optimal(1280, 720);
    dlss_mode_set(2);
    EXPECT_EQ(dlss_on(), 1);
    EXPECT_EQ(dlss_render_width(), 1280);
    EXPECT_EQ(dlss_render_height(), 720);
    dlss_render_width();
    EXPECT_EQ(mod.calls("slDLSSGetOptimalSettings").size(), 1u);  // once per mode and size
    EXPECT_EQ(mod.calls("slDLSSGetOptimalSettings")[0], "slDLSSGetOptimalSettings mode=3 out=1920x1080");
    // The bias is log2(render width / output width) - 1: log2(1280 / 1920) is about -0.585, which
    // gives -1.585.
    EXPECT_NEAR(gvk_mip_bias(), -1.585f, 0.001f);
    // A failing answer keeps the output size for that mode and size.
    mod.set("slDLSSGetOptimalSettings", 1);
    dlss_mode_set(4);
    // The failure is remembered as well: the two width calls add one query, for two in total.
    EXPECT_EQ(dlss_render_width(), 1920);
    dlss_render_width();
    EXPECT_EQ(mod.calls("slDLSSGetOptimalSettings").size(), 2u);

    // The jitter runs only with a token and a good last evaluation.
    post_w = 1000;
    post_h = 500;
    dlss_jitter_update();
    EXPECT_EQ(dlss_jitter.jx, 0.0f);
    reflex_sleep();  // token for index 0; the counter is now 1
    dlss_jitter_update();
    // The counter of 1 selects sequence number 2: halton(2, 2) is 0.25, so the pixel offset is
    // -0.25 and the clip offset -0.0005.
    EXPECT_FLOAT_EQ(dlss_state.jitter_px, halton(2, 2) - 0.5f);
    EXPECT_FLOAT_EQ(dlss_jitter.jx, 2.0f * dlss_state.jitter_px / 1000.0f);
    dlss_state.eval_ok = 0;
    dlss_jitter_update();
    EXPECT_EQ(dlss_jitter.jx, 0.0f);
    dlss_state.eval_ok = 1;
    // A mode change asks for a reset.
    dlss_state.reset = 0;
    // Mode 4 is already set, so choosing it again must not ask for a reset; only the change to 3
    // does.
    dlss_mode_set(4);
    EXPECT_EQ(dlss_state.reset, 0);
    dlss_mode_set(3);
    EXPECT_EQ(dlss_state.reset, 1);
    post_w = post_h = 0;
}

TEST_F(StreamlineTest, DlssOptionsAndConstants) {
    // The module is never started here: filling the options and constants only writes to
    // dlss_state.
    dlss_mode_set(1);
    dlss_options_fill(2560, 1440);
    const SlDLSSOptions& o = dlss_state.options;
    EXPECT_EQ(o.h.version, 3u);
    EXPECT_EQ(o.mode, 6);
    EXPECT_EQ(o.output_width, 2560u);
    EXPECT_EQ(o.presets[0], 11u);
    EXPECT_EQ(o.presets[5], 11u);
    EXPECT_EQ(o.pre_exposure, 1.0f);
    EXPECT_EQ(o.colour_hdr, 1);
    {
        // A negative preset from the developer override is stored as 0, not wrapped into a huge
        // unsigned number.
        EnvGuard d("R3D_DEV", "1"), p("R3D_DLSS_PRESET", "-3");
        r3d_dev_state = -1;
        dlss_options_fill(2560, 1440);
        EXPECT_EQ(dlss_state.options.presets[2], 0u);
    }
    float c[16];
    mat4_vk_clip(c);
    // Column-major: (0, 0, 1, 1) in GL clip goes to z' = 1 (w 1).
    float z = c[2] * 0 + c[6] * 0 + c[10] * 1 + c[14] * 1;
    // The third row is elements 2, 6, 10 and 14, so z' is c[10] + c[14]. The far plane stays at 1
    // when depth goes from -1..1 to 0..1, and c[5] = -1 turns y over.
    EXPECT_FLOAT_EQ(z, 1.0f);
    EXPECT_FLOAT_EQ(c[5], -1.0f);

    dlss_state.jitter_px = 0.25f;
    dlss_state.jitter_py = -0.125f;
    dlss_constants();
    // The module receives the jitter with both signs reversed: 0.25 becomes -0.25 and -0.125
    // becomes 0.125.
    EXPECT_EQ(dlss_state.constants.jitter_offset[0], -0.25f);
    EXPECT_EQ(dlss_state.constants.jitter_offset[1], 0.125f);
    EXPECT_EQ(dlss_state.constants.min_separation, 40.0f);
    EXPECT_EQ(dlss_state.constants.h.version, 2u);
    EnvGuard d("R3D_DEV", "1"), jx("R3D_DLSS_JX", "-1");
    r3d_dev_state = -1;
    dlss_constants();
    // R3D_DLSS_JX of -1 flips x once more, back to 0.25, and leaves y alone.
    EXPECT_EQ(dlss_state.constants.jitter_offset[0], 0.25f);
    EXPECT_EQ(dlss_state.constants.jitter_offset[1], 0.125f);
}

TEST_F(StreamlineTest, GuidPieces) {
    SlHeader h;
    const uint16_t p[8] = {0x1234, 0x5678, 0x9abc, 0xdef0, 0x0102, 0x0304, 0x0506, 0x0708};
    sl_guid_fill(&h, p, 3);
    // The first two pieces join with the first one on top: 0x1234 and 0x5678 make 0x12345678. The
    // last four are split high byte first, so 0x0102 gives the bytes 1, 2.
    EXPECT_EQ(h.g1, 0x12345678u);
    EXPECT_EQ(h.g2, 0x9abc);
    EXPECT_EQ(h.g3, 0xdef0);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(memcmp(h.g4, bytes, 8), 0);
    EXPECT_EQ(h.version, 3u);
    EXPECT_EQ(h.next, nullptr);
}

}  // namespace
