// The video options without a screen: presets and the Custom rule, value names, the availability of
// the hardware features on the cards the rules name, and the HDR calibration ladders.
#include <gtest/gtest.h>

#include <string>

#include "render3d/gpu/gpu.h"
#include "ui/advanced_video.h"
#include "ui/settings.h"
#include "ui/video_page.h"

namespace {

TEST(VideoPresets, TableAndCustomRule) {
    video_preset_apply(3);
    EXPECT_EQ(settings_preset, 3);
    EXPECT_FLOAT_EQ(settings_rscale, 1.0f);
    EXPECT_STREQ(dynres_target_name(settings_fps_target), "Off (fixed scale)");
    video_preset_apply(1);
    EXPECT_FLOAT_EQ(settings_rscale, 51118.0f / 65536.0f);
    EXPECT_STREQ(dynres_target_name(settings_fps_target), "60 fps");
    EXPECT_EQ(settings_shadow_q, 2);
    video_preset_apply(0);
    EXPECT_EQ(settings_water_q, 0);
    EXPECT_EQ(settings_light_q, 0);
    // Custom changes nothing; an unknown number is stored without setting a key.
    video_preset_apply(4);
    EXPECT_EQ(settings_preset, 0);
    video_preset_apply(9);
    EXPECT_EQ(settings_preset, 9);
    EXPECT_STREQ(preset_name(9), "Custom");

    // Rows no preset sets still make the preset Custom; untouched rows keep its name.
    int* rows[] = {&settings_fps_cap, &settings_aa, &settings_stream_q, &settings_vol, &settings_veg_q};
    for (int* r : rows) {
        video_preset_apply(2);
        VideoSnapshot s = video_snapshot_take();
        video_custom_rule(s);
        EXPECT_EQ(settings_preset, 2);
        *r = (*r + 1) % 3;
        video_custom_rule(s);
        EXPECT_EQ(settings_preset, 4);
    }
}

TEST(VideoPresets, ValueNames) {
    EXPECT_STREQ(fps_cap_name(7), "Off");
    EXPECT_STREQ(fps_cap_name(4), "144 fps");
    EXPECT_STREQ(aa_name(0), "FXAA");
    EXPECT_STREQ(aa_name(2), "MSAA 4x");
    EXPECT_STREQ(air_light_name(4), "Off");
    EXPECT_STREQ(shadow_res_name(5), "High (4096)");
    EXPECT_STREQ(zoza_reflection_name(1), "Quarter resolution");
    EXPECT_STREQ(lod_name(3), "Ultra");
}

struct Features : testing::Test {
    void SetUp() override {
        gpu_caps_clear();
        gpu_caps.platform = 1;
        settings_renderer = 0;
        settings_rt_shadows = settings_rt_refl = settings_rt_ao = 0;
    }
    static std::string reason(int f) {
        feature_unavailable_reason(f);
        return feature_availability[f].reason;
    }
    static int on(int f) {
        feature_unavailable_reason(f);
        return feature_availability[f].enabled;
    }
};

TEST_F(Features, RulesByCard) {
    // No Vulkan 1.3 device: every row, the renderer included.
    for (int f : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10}) {
        EXPECT_EQ(reason(f), "Needs a Vulkan 1.3 graphics card and driver.") << f;
        EXPECT_EQ(on(f), 0);
    }
    // An RTX 30 card with ray tracing, on OpenGL: all but the renderer need Vulkan.
    gpu_caps.vulkan = gpu_caps.floor = gpu_caps.rt = 1;
    gpu_caps.rtx = 30;
    EXPECT_EQ(on(0), 1);
    EXPECT_EQ(reason(0), "Applies on the next start.");
    for (int f : {1, 4, 5, 6, 8, 9, 10}) EXPECT_EQ(reason(f), "Needs the Vulkan renderer.") << f;
    settings_renderer = 1;
    EXPECT_EQ(on(4), 1);
    EXPECT_EQ(reason(4), "");
    EXPECT_EQ(reason(6), "Needs an RTX 40-series card or newer.");
    EXPECT_EQ(reason(5), "Turn on a ray-traced effect first.");
    settings_rt_ao = 1;
    EXPECT_EQ(on(5), 1);
    EXPECT_EQ(reason(9), "Needs an HDR display and driver.");
    EXPECT_EQ(reason(8), "Needs an NVIDIA graphics card.");
    EXPECT_EQ(reason(10), "Needs a graphics card with mesh shaders.");
    // Frame generation choices by generation, never fewer than the stored value needs.
    gpu_caps.rtx = 40;
    EXPECT_EQ(frame_gen_choices(0), 2);
    EXPECT_EQ(frame_gen_choices(3), 4);
    gpu_caps.rtx = 50;
    EXPECT_EQ(frame_gen_choices(0), 4);
}

TEST(HdrLadders, NearestAndBlack) {
    EXPECT_EQ(hdr_peak_choice(hdr_choice_nearest(1050, true)), 1000);
    EXPECT_EQ(hdr_peak_choice(hdr_choice_nearest(900, true)), 800) << "a tie keeps the lower choice";
    EXPECT_EQ(hdr_paper_choice(hdr_choice_nearest(190, false)), 180);
    EXPECT_EQ(hdr_black_choice(0.3f), 1);
    EXPECT_FLOAT_EQ(hdr_black_value(hdr_black_choice(0.3f) + 1), 0.5f);
    EXPECT_EQ(hdr_peak_choice(-3), 400);
    EXPECT_EQ(hdr_paper_choice(12), 400);
    EXPECT_EQ(number_or_off(0), "Off");
    EXPECT_EQ(number_or_off(7), "7");
}

}  // namespace

#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "services/boot_counter.h"
#include "support/tmpdir.h"
#include "ui/settings_screen.h"

namespace {

// Safe mode runs on safe settings: closing a settings page leaves the file as it was, Vulkan choice included.
TEST(SettingsScreen, SafeModeLeavesTheFileAlone) {
    tvtest::TmpDir tmp{"vidsafe"};
    tvtest::EnvGuard app{"APPDATA", tmp.path.c_str()};
    dev_switch_state = -1;
    const std::string text = "{\"sver\":2,\"renderer\":1}";
    ASSERT_TRUE(file_write_atomic(settings_path(), text));
    safe_mode = 1;
    safe_keep = 0;
    settings_renderer = 0;
    hdr_calibration_is_open = 1;
    settings_subpage_close();
    EXPECT_EQ(hdr_calibration_is_open, 0);
    EXPECT_EQ(file_read_text(settings_path()), text);
    // "Keep safe settings" lets the write through.
    safe_keep = 1;
    settings_subpage_close();
    EXPECT_NE(file_read_text(settings_path()), text);
    safe_mode = safe_keep = 0;
    settings_defaults();
}

}  // namespace
