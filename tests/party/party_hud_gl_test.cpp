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

// One of the built game's party scenes at 1280 x 720 (the software renderer draws it in a fraction of
// the full-size time), kept in build/party_<scene>.ppm for looking at. Once the shot is whole the
// run's process group is killed: the game takes SIGTERM as a quit request, which waits on a frame.
void scenario_shot(const char* scene) {
    namespace fs = std::filesystem;
    tvtest::TmpDir tree((std::string("party-") + scene).c_str());
    std::error_code ec;
    for (const char* d : {"packages", "assets"}) fs::create_symlink(fs::path(TV_RUN_DIR) / d, tree / d, ec);
    fs::create_directories(tree / "build", ec);
    const std::string home = tree / "home";
    tvtest::write_interface_shot_settings(home);
    const std::string shot = tree.path + "/build/valley.ppm";
    const std::string whole = std::to_string(1280 * 720 * 3 + 16);  // "P6\n1280 720\n255\n" and the pixels
    const std::string cmd = "cd '" + tree.path + "' && env APPDATA='" + home + "' HOME='" + home +
                            "' SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=" + scene +
                            " R3D_WINTEST=1 R3D_SHOT=12 setsid timeout 1500 '" TV_GAME_SLOT "' '" TV_GAME_EXE
                            "' --play > game.log 2>&1 & T=$!\n"
                            "for i in $(seq 1 14000); do [ \"$(stat -c %s build/valley.ppm 2>/dev/null)\" = " + whole +
                            " ] && break; kill -0 $T 2>/dev/null || break; sleep 0.1; done\n"
                            "kill -s KILL -- -$T 2>/dev/null; wait $T; echo stopped";
    const tvtest::CmdRun r = tvtest::run_command(cmd);
    EXPECT_NE(r.out.find("stopped"), std::string::npos) << r.out;
    fs::copy_file(shot, std::string(TV_BINARY_DIR) + "/party_" + scene + ".ppm", fs::copy_options::overwrite_existing, ec);
    const tvtest::Shot s = tvtest::read_ppm(shot);
    ASSERT_EQ(s.w, 1280);
    ASSERT_EQ(s.h, 720);
}

// The two whole-game scenes outlast the test run's time limit on a loaded software renderer, so they
// run only when asked for (--gtest_also_run_disabled_tests); the pieces themselves are drawn above.
// The vote banner under the compass and the open chat bar near the bottom.
TEST(PartyHudGl, DISABLED_PartyHudScene) { scenario_shot("partyhud"); }

// The turned-in veil over the whole HUD.
TEST(PartyHudGl, DISABLED_SleepWaitScene) { scenario_shot("sleepwait"); }

}  // namespace
