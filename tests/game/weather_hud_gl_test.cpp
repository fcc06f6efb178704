// Rain streaks, snow and the lightning flash drawn over a dusk-grey frame, read back and written to
// build/weather_rain.ppm, build/weather_snow.ppm and build/weather_flash.ppm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/texture_gl_fixture.h"
#include "render3d/gpu/shader.h"
#include "render3d/scene/overlay.h"
#include "ui/ui_frame.h"

namespace {

const int W = 320, H = 240;
const unsigned char BG[3] = {46, 52, 60};

struct WeatherHudGl : TexGl {
    void SetUp() override {
        TexGl::SetUp();
        overlay_ready = false;
        shader_state_reset();
        shader_roots_set(TV_SOURCE_DIR "/packages/kavel.render3d", "assets/polyhaven");
        ASSERT_EQ(overlay_init("no-font-here"), 1);
        weather_precip_table();
    }

    // Draws the weather over the grey frame; the frame's pixels, top row first, and the PPM beside.
    std::vector<unsigned char> draw(const char* name) {
        gpu_clear_color(BG[0] * 257, BG[1] * 257, BG[2] * 257, 65536);
        gpu_clear(16384);
        overlay_begin();
        weather_hud_draw();
        overlay_end();
        std::vector<unsigned char> px((size_t)W * H * 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        std::vector<unsigned char> rows(px.size());
        for (int y = 0; y < H; ++y)
            std::copy(px.begin() + (size_t)(H - 1 - y) * W * 4, px.begin() + (size_t)(H - y) * W * 4,
                      rows.begin() + (size_t)y * W * 4);
        gl_screenshot_ppm((std::string(TV_BINARY_DIR) + "/" + name).c_str());
        return rows;
    }

    // Pixels brighter than the background by more than d in every channel, and the bluest of them.
    static int lit(const std::vector<unsigned char>& px, int d, int* bluish) {
        int n = 0, b = 0;
        for (size_t i = 0; i < px.size(); i += 4) {
            if (px[i] > BG[0] + d && px[i + 1] > BG[1] + d && px[i + 2] > BG[2] + d) {
                ++n;
                if (px[i + 2] > px[i] + 2) ++b;
            }
        }
        if (bluish) *bluish = b;
        return n;
    }
};

}  // namespace

TEST_F(WeatherHudGl, RainSnowAndTheFlash) {
    clock_hour = 14.0f;
    ui_clock = 3.0f;

    weather_state.state = 0;
    weather_state.intensity = 1.0f;
    EXPECT_EQ(lit(draw("weather_clear.ppm"), 4, nullptr), 0);  // clear: nothing drawn

    weather_state.state = 2;
    weather_state.wind = 0.5f;
    int blue = 0;
    const int rain = lit(draw("weather_rain.ppm"), 4, &blue);
    EXPECT_GT(rain, 400);       // 220 slanted streaks, a few pixels each
    EXPECT_LT(rain, W * H / 5);  // light, not a veil
    EXPECT_GT(blue, rain / 2);  // cold blue-white

    weather_state.intensity = 0.3f;  // a lighter shower draws fewer, fainter streaks
    EXPECT_LT(lit(draw("weather_drizzle.ppm"), 4, nullptr), rain / 2);

    weather_state.state = 4;
    weather_state.intensity = 1.0f;
    const std::vector<unsigned char> snow = draw("weather_snow.ppm");
    const int flakes = lit(snow, 60, nullptr);
    EXPECT_GT(flakes, 220 * 4);  // bright discs
    EXPECT_LT(flakes, W * H / 4);

    weather_state.state = 0;
    weather_state.flash = 1.0f;
    const std::vector<unsigned char> flash = draw("weather_flash.ppm");
    // A white veil at 0.35 over the whole frame.
    for (int i : {0, W * H / 2, W * H - 1}) {
        EXPECT_NEAR(flash[(size_t)i * 4], BG[0] + (255 - BG[0]) * 0.35f, 3);
        EXPECT_NEAR(flash[(size_t)i * 4 + 2], BG[2] + (255 - BG[2]) * 0.35f, 3);
    }
    weather_state.flash = 0.04f;
    EXPECT_EQ(lit(draw("weather_noflash.ppm"), 4, nullptr), 0);
}
