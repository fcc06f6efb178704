// The whole game in this process, once on each backend at 960 x 540, through the day's light and the
// weather at the camp: the start view at noon, rain at noon, a storm with the frame before a bolt and
// the bolt's own, dawn, 23:00 with the fire out, with the torch in hand and with the fire lit, and the
// lake from the dock at noon, clear and in rain. Every
// view is kept as build/sky_<backend>_<view>.png, and the figures the checks measure are printed. Each
// start-up holds a game slot (TV_GAME_SLOT) while it runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/items/png_write.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/post.h"
#include "render3d/scene/r3d.h"
#include "render3d/scene/sun.h"
#include "runtime/devswitch.h"
#include "support/game_frames.h"
#include "support/text_contrast.h"
#include "support/tmpdir.h"

namespace {

float lum(const uint8_t* p) { return tvtest::srgb_lum(p); }

float mean_lum(const tvtest::Shot& s, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += lum(s.at(x, y));
    return (float)(sum / std::max(1, (x1 - x0) * (y1 - y0)));
}
float mean_lum(const tvtest::Shot& s) { return mean_lum(s, 0, 0, s.w, s.h); }

// Pixels where a rain streak crosses the box x0..x1, y0..y1: in the difference from the clear view, a
// thin step brighter and bluer than the pixels two to the left and two to the right, carried on by
// the rows above or below it (a near-vertical line). A grey or darker picture as a whole adds none.
int streak_pixels(const tvtest::Shot& clear, const tvtest::Shot& wet, int x0, int y0, int x1, int y1) {
    const int W = wet.w;
    auto d = [&](int x, int y, int c) { return (int)wet.at(x, y)[c] - (int)clear.at(x, y)[c]; };
    auto step = [&](int x, int y) {
        const int b = d(x, y, 2) - std::max(d(x - 2, y, 2), d(x + 2, y, 2));
        const int g = d(x, y, 1) - std::max(d(x - 2, y, 1), d(x + 2, y, 1));
        return b >= 10 && g >= 4 && d(x, y, 2) >= d(x, y, 1);
    };
    std::vector<uint8_t> m((size_t)W * wet.h, 0);
    for (int y = y0 - 2; y < y1 + 2; ++y)
        for (int x = x0 - 1; x < x1 + 1; ++x) m[(size_t)y * W + x] = step(x, y);
    auto near = [&](int x, int y) { return m[(size_t)y * W + x] || m[(size_t)y * W + x - 1] || m[(size_t)y * W + x + 1]; };
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (m[(size_t)y * W + x] && near(x, y - 1) + near(x, y - 2) + near(x, y + 1) + near(x, y + 2) >= 2) ++n;
    return n;
}

// The fine pattern of the box x0..x1, y0..y1: the mean step of each pixel's luminance from the mean of
// the pixels above and below it, over the box's mean luminance (so that a greyer or darker picture
// alone changes nothing). The luminance is first the median of five pixels along the row, which wipes
// out the rain's thin near-vertical streaks; rings on water seen at a slant are flat ellipses, wider
// than that and read across the rows.
float row_detail(const tvtest::Shot& s, int x0, int y0, int x1, int y1) {
    const int w = x1 - x0, h = y1 - y0 + 2;
    std::vector<float> m((size_t)w * h);
    double mean = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v[5];
            for (int k = 0; k < 5; ++k) v[k] = lum(s.at(x0 + x + k - 2, y0 + y - 1));
            std::nth_element(v, v + 2, v + 5);
            m[(size_t)y * w + x] = v[2];
            mean += v[2];
        }
    mean /= (double)w * h;
    double sum = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 0; x < w; ++x)
            sum += std::fabs(m[(size_t)y * w + x] - 0.5f * (m[(size_t)(y - 1) * w + x] + m[(size_t)(y + 1) * w + x]));
    return (float)(sum / ((double)w * (h - 2)) / std::max(1e-4, mean));
}

void keep_png(const tvtest::Shot& s, const std::string& name) {
    mkdir(TV_BINARY_DIR, 0755);
    png_write(std::string(TV_BINARY_DIR) + "/" + name + ".png", s.rgb.data(), s.w, s.h, name);
}

// The hour and the weather of a view, with the exposure met afresh as when a run starts there. The
// weather hands its haze to the sky before the hour is set, so the first frame, whose exposure is
// taken at once, already has the view's light rather than the last view's.
void set_view(float hour, int wx) {
    clock_hour = hour;
    weather_state.state = weather_state.next = wx;
    weather_state.left = 5.0f;
    weather_state.intensity = wx ? 1.0f : 0.0f;
    weather_state.flash = 0.0f;
    weather_state.bolt_timer = 1000.0f;
    weather_effects_step(0.0f);
    sky_set_hour(clock_hour);
    exposure_reset = true;
}

void sky_views(const char* backend) {
    const std::string tag = std::string("sky_") + backend + "_";
    tvtest::GameTree tree("tvskytree");
    tvtest::start_game_here();
    setenv("R3D_GAME", "play", 1);
    dev_switch_state = -1;
    dev_scenarios_run();
    ASSERT_EQ(screen_id, 1);
    ASSERT_EQ(r3d_window_w(), 960);
    time_rate = 0.0f;  // the views keep their hours
    const float hiker_yaw = hiker_state.yaw;

    // Noon, clear: the reference, and the HUD read back with its texts and without them.
    set_view(12.0f, 0);
    tvtest::run_frames(4);
    tvtest::text_recs.clear();
    overlay_record_hook = tvtest::keep_text_rec;
    const tvtest::Shot noon = tvtest::game_shot_after(2, (tag + "noon.ppm").c_str());
    overlay_record_hook = nullptr;
    const std::vector<tvtest::TextRec> texts = tvtest::text_recs;
    const int32_t cell = font_cell;
    font_cell = 0;  // glyphs of no size: the same layout, its texts left out
    const tvtest::Shot bare = tvtest::game_shot_after(2, (tag + "noon_bare.ppm").c_str());
    font_cell = cell;
    ASSERT_EQ(noon.w, 960);
    ASSERT_EQ(bare.w, 960);
    keep_png(noon, tag + "noon");

    // Every HUD text at least 11 px high, and its colour against what lies behind it (the scene and
    // any plate, read where the text is not drawn) at least 4.5:1 over nearly all of its box.
    ASSERT_FALSE(texts.empty());
    const tvtest::TextReading t = tvtest::read_texts(texts, bare);
    printf("%s: %zu HUD texts, smallest %d px, lowest contrast %.2f:1 (\"%s\"); %d under 11 px, %d under 4.5:1\n",
           backend, texts.size(), t.smallest, t.worst, t.worst_text.c_str(), t.small, t.faint);
    EXPECT_EQ(t.small + t.faint, 0) << t.bad;

    // Rain at noon: streaks over the view, not only a greyer picture.
    set_view(12.0f, 2);
    tvtest::run_frames(3);
    const tvtest::Shot rain = tvtest::game_shot_after(2, (tag + "rain.ppm").c_str());
    keep_png(rain, tag + "rain");
    // Counted over the far slope and the lake, above the meadow (whose blades the rain's wind moves)
    // and clear of the HUD: 720 x 85 pixels.
    const int streaks = streak_pixels(noon, rain, 3, 90, 720, 175);
    printf("%s: rain streak pixels %d (%.2f %% of the far slope)\n", backend, streaks, 100.0 * streaks / (717.0 * 85.0));
    EXPECT_GE(streaks, 717 * 85 / 100);
    // The lake below the far shore in the same view: the drops roughen its mirror out there too, where
    // their rings are too fine to draw (the streaks, a pixel or two wide, are left out by the measure).
    // Without that the rain's lake read 0.97 times the clear one here.
    const float lake_still = row_detail(noon, 100, 175, 600, 222), lake_rain = row_detail(rain, 100, 175, 600, 222);
    printf("%s: fine pattern of the lake from the camp %.4f clear, %.4f in rain\n", backend, lake_still, lake_rain);
    EXPECT_GT(lake_rain, 1.5f * lake_still);

    // A storm: the frame before a bolt and the bolt's, struck by the weather's own timer.
    set_view(12.0f, 3);
    tvtest::run_frames(3);
    const tvtest::Shot before = tvtest::game_shot_after(2, (tag + "storm.ppm").c_str());
    weather_state.bolt_timer = 0.0f;
    const tvtest::Shot bolt = tvtest::game_shot_after(2, (tag + "storm_bolt.ppm").c_str());
    keep_png(before, tag + "storm");
    keep_png(bolt, tag + "storm_bolt");
    const float lb = mean_lum(before), lbolt = mean_lum(bolt);
    // Under the storm's clouds the bench casts no hard shadow: the grass where its shadow falls at noon
    // is about as bright as the open grass beside it.
    auto shade = [](const tvtest::Shot& s) { return mean_lum(s, 520, 402, 610, 418) / mean_lum(s, 430, 330, 470, 360); };
    const float lnoon = mean_lum(noon);
    printf("%s: storm mean luminance %.4f (%.1f %% of clear noon), bolt frame %.4f; bench shadow over open grass %.2f "
           "at noon, %.2f in the storm\n",
           backend, lb, 100.0f * lb / lnoon, lbolt, shade(noon), shade(before));
    // The exposure does not lift the storm's light back to a clear noon's.
    EXPECT_LT(lb, 0.6f * lnoon);
    EXPECT_GT(lbolt, lb * 1.2f);
    EXPECT_LT(shade(noon), 0.7f);
    EXPECT_GT(shade(before), 0.9f);

    // Dawn: the sun at the horizon.
    set_view(6.0f, 0);
    tvtest::run_frames(3);
    const tvtest::Shot dawn = tvtest::game_shot_after(2, (tag + "dawn.ppm").c_str());
    keep_png(dawn, tag + "dawn");

    // 23:00 with the fire out and empty hands, then with the lit torch in hand, then the fire lit.
    set_view(23.0f, 0);
    hiker_state.yaw = hiker_yaw;
    tvtest::run_frames(3);
    const tvtest::Shot night = tvtest::game_shot_after(2, (tag + "night.ppm").c_str());
    keep_png(night, tag + "night");
    pack_counts[14] = 1;
    hold_item(14);
    held_item.light_on = 1;
    exposure_reset = true;
    tvtest::run_frames(3);
    const tvtest::Shot torch = tvtest::game_shot_after(2, (tag + "night_torch.ppm").c_str());
    keep_png(torch, tag + "night_torch");
    held_item.light_on = 0;
    hold_item(-1);
    fire_state.lit = 1;
    fire_state.fuel = 120.0f;
    exposure_reset = true;
    tvtest::run_frames(3);
    const tvtest::Shot fire = tvtest::game_shot_after(2, (tag + "night_fire.ppm").c_str());
    keep_png(fire, tag + "night_fire");

    const float ln = mean_lum(noon), lnight = mean_lum(night);
    // Near the hiker: the hiker and the bench beside them, below the horizon and above the HUD's
    // bottom row.
    const float near_dark = mean_lum(night, 220, 260, 700, 440), near_torch = mean_lum(torch, 220, 260, 700, 440);
    const float ring_dark = mean_lum(night, 240, 216, 720, 432), ring_fire = mean_lum(fire, 240, 216, 720, 432);
    printf("%s: mean luminance noon %.4f dawn %.4f rain %.4f 23:00 %.4f (%.1f %% of noon)\n", backend, ln,
           mean_lum(dawn), mean_lum(rain), lnight, 100.0f * lnight / ln);
    printf("%s: near the hiker %.4f dark, %.4f with the torch; round the ring %.4f dark, %.4f with the fire\n",
           backend, near_dark, near_torch, ring_dark, ring_fire);
    EXPECT_LE(lnight, 0.15f * ln);
    EXPECT_GT(near_torch, 1.5f * near_dark);
    EXPECT_GT(ring_fire, 1.5f * ring_dark);

    // The lake from the dock at noon, clear and in rain, without the film grain: the drops' rings break
    // up the water's mirror.
    fire_state.lit = 0;
    const float grain = post_grain;
    post_grain = 0.0f;
    ASSERT_EQ(dev_scenario_switch("dock"), 1);
    set_view(12.0f, 0);
    tvtest::run_frames(3);
    const tvtest::Shot dock = tvtest::game_shot_after(2, (tag + "dock.ppm").c_str());
    keep_png(dock, tag + "dock");
    set_view(12.0f, 2);
    tvtest::run_frames(3);
    const tvtest::Shot dock_rain = tvtest::game_shot_after(2, (tag + "dock_rain.ppm").c_str());
    keep_png(dock_rain, tag + "dock_rain");
    post_grain = grain;
    // The near open water left of the dock, above the HUD's corner (the rings fade out further off,
    // finer than a few pixels). Rain without rings reads about 1.1 times the clear water here.
    const float still = row_detail(dock, 10, 300, 150, 440), rung = row_detail(dock_rain, 10, 300, 150, 440);
    printf("%s: fine pattern of the water by the dock %.4f clear, %.4f in rain\n", backend, still, rung);
    EXPECT_GT(rung, 2.0f * still);
}

struct SkyViews : testing::Test {
    tvtest::TmpDir home{"tvskyviews"};
    tvtest::GameEnv env{home.path};
    tvtest::EnvGuard icd{"VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"};
    void settings(int renderer) {
        mkdir((home.path + "/Tavrin Vero").c_str(), 0755);
        FILE* f = fopen((home.path + "/Tavrin Vero/settings.json").c_str(), "w");
        ASSERT_NE(f, nullptr);
        fprintf(f,
                "{\"renderer\":%d,\"preset\":4,\"rscale\":1000,\"fps_target\":0,\"aniso\":0,\"shadow_q\":3,"
                "\"terrain_q\":2,\"veg_q\":2,\"grass_q\":2,\"water_q\":1,\"gi_q\":0,\"shadow_res\":1,\"lod_q\":1,"
                "\"aa\":0}\n",
                renderer);
        fclose(f);
    }
};

TEST_F(SkyViews, OpenGl) {
    settings(0);
    sky_views("gl");
}

TEST_F(SkyViews, Vulkan) {
    settings(1);
    sky_views("vulkan");
}

}  // namespace
