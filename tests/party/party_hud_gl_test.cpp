// The party's HUD pieces on a GL 4.1 context over the title backdrop: the vote banner, the chat bar,
// the turned-in veil and the downed panel, each written to build/ for looking at and checked where
// its boxes and veils fall; and the built game's "partyhud" and "sleepwait" scenes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/hud/hud.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_life.h"
#include "party/party_play.h"
#include "party/players.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/overlay.h"
#include "support/game_shot.h"
#include "support/gl_window.h"
#include "support/overlay_frames.h"
#include "ui/bindings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

namespace {

const int W = 1600, H = 900;

int backdrop = 0;

bool differs(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24;
}

// The first and last column of row y where the shot differs from the bare backdrop.
void changed_span(const tvtest::Shot& s, const tvtest::Shot& bare, int y, int* x0, int* x1) {
    *x0 = -1;
    *x1 = -1;
    for (int x = 0; x < s.w; ++x)
        if (differs(s.at(x, y), bare.at(x, y))) {
            if (*x0 < 0) *x0 = x;
            *x1 = x;
        }
}

TEST(PartyHudGl, BannerBarVeilAndDownedPanel) {
    ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("Tavrin Vero party HUD", W, H));
    ASSERT_EQ(overlay_init("assets/kit/font"), 1);
    testing::internal::CaptureStdout();
    ui_theme_load();
    testing::internal::GetCapturedStdout();
    keys_default();
    backdrop = tex_from_png("assets/app/backdrop.png", false);
    ASSERT_NE(backdrop, 0);
    ply_init();
    net_role = 1;
    party_mode = 1;
    net_self_pid = 1;
    for (int pid = 2; pid <= 3; ++pid) ply_add(pid);
    ply_set_name(ply_find(2), "Deniz", 2);
    ply_set_name(ply_find(3), "Mira", 4);

    const tvtest::Shot bare = tvtest::overlay_frames("party_bare", backdrop, W, H, [] {}, 2);
    ASSERT_EQ(bare.w, W);

    // The vote banner: a box centred at the banner line, the text inside it.
    vote_state.question = "Hand Ada the ledger";
    vote_state.left = 24.0f;
    vote_state.answer = -1;
    const tvtest::Shot vote = tvtest::overlay_frames("party_vote_banner", backdrop, W, H, [] { vote_hud(); }, 4);
    const int banner_y = hud_top_margin() + ui_px(108);
    int x0, x1;
    changed_span(vote, bare, banner_y + ui_px(4), &x0, &x1);
    ASSERT_GE(x0, 0) << "no banner box";
    EXPECT_NEAR((x0 + x1) / 2, W / 2, 2);
    EXPECT_GT(x1 - x0, ui_px(300));
    changed_span(vote, bare, banner_y + ui_px(44), &x0, &x1);
    EXPECT_LT(x0, 0) << "the box is 40 px high";
    vote_state.left = 0.0f;

    // The chat bar: 760 px wide, centred, its top 130 px above the bottom margin.
    chat_open = 1;
    chat_line = "meet at the dock at noon";
    const tvtest::Shot chat =
        tvtest::overlay_frames("party_chat_bar", backdrop, W, H, [] { chat_entry_draw(hud_top_margin()); }, 4);
    const int bar_y = H - hud_top_margin() - ui_px(130);
    changed_span(chat, bare, bar_y + ui_px(20), &x0, &x1);
    ASSERT_GE(x0, 0) << "no chat bar";
    EXPECT_NEAR(x1 - x0 + 1, ui_px(760), 4);
    EXPECT_NEAR((x0 + x1) / 2, W / 2, 2);
    chat_open = 0;
    chat_line.clear();

    // The turned-in veil: black at 0.55 over the whole window, the waiting line and who is still up.
    party_flags.turned_in = 1;
    const tvtest::Shot veil = tvtest::overlay_frames("party_sleep_veil", backdrop, W, H, [] { party_sleep_hud(); }, 4);
    for (int y : {10, H - 10}) {
        const uint8_t *v = veil.at(20, y), *b = bare.at(20, y);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(v[c], b[c] * 0.45, 4) << "row " << y << " channel " << c;
    }
    changed_span(veil, bare, H / 2 - ui_px(30) + ui_px(15), &x0, &x1);
    EXPECT_GE(x0, 0);
    party_flags.turned_in = 0;

    // The downed panel: a dark red veil at 0.45 and the three lines.
    party_flags.downed = 1;
    party_flags.down_left = 90.0f;
    const tvtest::Shot down = tvtest::overlay_frames("party_downed_panel", backdrop, W, H, [] { downed_hud(); }, 4);
    {
        const uint8_t *v = down.at(20, 10), *b = bare.at(20, 10);
        EXPECT_NEAR(v[0], b[0] * 0.55 + 0.45 * 0.18 * 255, 5);
        EXPECT_NEAR(v[1], b[1] * 0.55, 4);
        EXPECT_NEAR(v[2], b[2] * 0.55, 4);
    }
    // Each line is centred on the window: the text stands out of the veiled backdrop.
    for (int y : {H / 2 - ui_px(40) + ui_px(15), H / 2 + ui_px(10) + ui_px(10), H / 2 + ui_px(52) + ui_px(8)}) {
        int a0 = -1, a1 = -1;
        for (int x = 0; x < W; ++x) {
            const uint8_t *p = down.at(x, y), *b = bare.at(x, y);
            const double veiled[3] = {b[0] * 0.55 + 0.45 * 0.18 * 255, b[1] * 0.55, b[2] * 0.55};
            if (std::abs(p[0] - veiled[0]) + std::abs(p[1] - veiled[1]) + std::abs(p[2] - veiled[2]) > 90) {
                if (a0 < 0) a0 = x;
                a1 = x;
            }
        }
        ASSERT_GE(a0, 0) << "no text on row " << y;
        EXPECT_NEAR((a0 + a1) / 2, W / 2, 12) << "row " << y;
    }
    party_flags.downed = 0;
    tvtest::gl_close();
}

// The built game's two party scenes from one start-up at 1280 x 720 (the software renderer draws it
// in a fraction of the full-size time): turned in under the veil, shot at frame 8, then the open vote
// and the chat bar over the same party from frame 9, shot at frame 12. Kept in
// build/party_sleepwait.ppm and build/party_partyhud.ppm for looking at.
struct PartyScenes : testing::Test {
    static tvtest::Shot sleep, hud;
    static std::string out;

    static void SetUpTestSuite() {
        tvtest::TmpDir tree("party-scenes");
        out = tvtest::run_game_in(tree,
                                  "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=sleepwait R3D_WINTEST=1 R3D_SHOT=8 "
                                  "R3D_NEXT=partyhud R3D_NEXT_SHOT=12 R3D_BENCH=12 timeout 600",
                                  "--play", tvtest::ShotScene::interface)
                  .out;
        std::error_code ec;
        namespace fs = std::filesystem;
        fs::copy_file(tree / "build/valley.ppm", std::string(TV_BINARY_DIR) + "/party_sleepwait.ppm",
                      fs::copy_options::overwrite_existing, ec);
        fs::copy_file(tree / "build/valley-next.ppm", std::string(TV_BINARY_DIR) + "/party_partyhud.ppm",
                      fs::copy_options::overwrite_existing, ec);
        sleep = tvtest::read_ppm(tree / "build/valley.ppm");
        hud = tvtest::read_ppm(tree / "build/valley-next.ppm");
    }
};
tvtest::Shot PartyScenes::sleep, PartyScenes::hud;
std::string PartyScenes::out;

double mean_luma(const tvtest::Shot& s, int x0, int x1, int y0, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = s.at(x, y);
            sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        }
    return sum / ((double)(x1 - x0) * (y1 - y0));
}

// The veil over the whole HUD: the grass and the sky keep 0.45 of their light.
TEST_F(PartyScenes, SleepWaitScene) {
    ASSERT_EQ(sleep.w, 1280) << out;
    ASSERT_EQ(sleep.h, 720);
    ASSERT_EQ(hud.w, 1280) << out;
    for (const int y0 : {230, 690}) {
        const double veiled = mean_luma(sleep, 560, 720, y0, y0 + 20), open = mean_luma(hud, 560, 720, y0, y0 + 20);
        EXPECT_NEAR(veiled / open, 0.45, 0.08) << "rows from " << y0;
    }
}

// The vote banner under the compass: its light text centred on the window near the top. The middle
// half of the window only: the objective tracker's orange icon and headings stand at the right, and
// the banner's thin text takes some of the ground's colour through its backdrop.
TEST_F(PartyScenes, PartyHudScene) {
    ASSERT_EQ(hud.w, 1280) << out;
    ASSERT_EQ(hud.h, 720);
    long n = 0, sx = 0;
    for (int y = 0; y < hud.h / 5; ++y)
        for (int x = hud.w / 4; x < hud.w * 3 / 4; ++x) {
            const uint8_t* p = hud.at(x, y);
            if (p[0] > 170 && p[1] > 140 && p[0] - p[2] > 70) {
                ++n;
                sx += x;
            }
        }
    ASSERT_GT(n, 100) << "no banner text";
    EXPECT_NEAR((double)sx / n, 640.0, 24.0);
}

}  // namespace
