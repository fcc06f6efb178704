// The host, join, roster and party-over screens and the HUD roster on a GL 4.1 context at 1920 x 1080
// over the title backdrop, each written to build/ for looking at and checked where its panel falls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "party/handshake.h"
#include "party/net_role.h"
#include "party/party_lobby.h"
#include "party/party_play.h"
#include "party/party_roster.h"
#include "party/players.h"
#include "platform/input.h"
#include "platform/window.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/overlay.h"
#include "support/game_shot.h"
#include "support/gl_window.h"
#include "support/overlay_frames.h"
#include "ui/bindings.h"
#include "ui/screens.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

namespace {

const int W = 1920, H = 1080;

bool differs(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 24;
}

// The first and last row of column x where the shot differs from the bare backdrop, and the same
// for the columns of row y.
void span_y(const tvtest::Shot& s, const tvtest::Shot& bare, int x, int* y0, int* y1) {
    *y0 = *y1 = -1;
    for (int y = 0; y < s.h; ++y)
        if (differs(s.at(x, y), bare.at(x, y))) {
            if (*y0 < 0) *y0 = y;
            *y1 = y;
        }
}
void span_x(const tvtest::Shot& s, const tvtest::Shot& bare, int y, int* x0, int* x1) {
    *x0 = *x1 = -1;
    for (int x = 0; x < s.w; ++x)
        if (differs(s.at(x, y), bare.at(x, y))) {
            if (*x0 < 0) *x0 = x;
            *x1 = x;
        }
}

TEST(LobbyGl, ScreensAndHudRoster) {
    ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("Tavrin Vero party screens", W, H));
    ASSERT_EQ(overlay_init("assets/kit/font"), 1);
    testing::internal::CaptureStdout();
    ui_theme_load();
    testing::internal::GetCapturedStdout();
    keys_default();
    const int backdrop = tex_from_png("assets/app/backdrop.png", false);
    ASSERT_NE(backdrop, 0);
    current_look.name = "Sam";
    current_look.tent = 1;
    saved_trip = SavedTripSummary{};
    const tvtest::Shot bare = tvtest::overlay_frames("lobby_bare", backdrop, W, H, [] {}, 2);
    ASSERT_EQ(bare.w, W);

    // The host's party step: the panel's right edge 32 px in, 580 px high, centred.
    party_page = 1;
    const tvtest::Shot host = tvtest::overlay_frames("lobby_host_party", backdrop, W, H, [] { host_screen(); }, 4);
    int x0, x1, y0, y1;
    span_x(host, bare, H / 2, &x0, &x1);
    EXPECT_NEAR(x1, W - 32 - 1, 6) << "the right edge 32 px in (a shadow may reach past it)";
    // Each panel's top, its amber bar, stands half its height above the middle.
    span_y(host, bare, W - 32 - 200, &y0, &y1);
    EXPECT_NEAR(y0, (H - 580) / 2, 3);
    EXPECT_GT(y1, H / 2 + 580 / 2 - 40);

    // The join screen's party step with a join code, and the same while joining: 470 and 360 high.
    join_text = "DMC79-SAAAB";
    const tvtest::Shot join = tvtest::overlay_frames("lobby_join_party", backdrop, W, H, [] { join_screen(); }, 4);
    span_y(join, bare, W - 32 - 200, &y0, &y1);
    EXPECT_NEAR(y0, (H - 470) / 2, 3);
    net_role = 2;
    host_addr = NetAddr{0x7F000001u, 27415};
    ui_screen_reset(19);
    const tvtest::Shot asking = tvtest::overlay_frames("lobby_join_asking", backdrop, W, H, [] { join_screen(); }, 40);
    span_y(asking, bare, W - 32 - 200, &y0, &y1);
    EXPECT_NEAR(y0, (H - 360) / 2, 3);
    net_role = 0;

    // The host's roster of four: 900 x 880 centred.
    ply_init();
    ply_clear();
    net_role = 1;
    party_mode = 1;
    net_self_pid = 1;
    party_limit = 6;
    const char* names[] = {"Deniz", "Ali", "Mira"};
    const int menus[] = {1, 4, 7};
    for (int i = 0; i < 3; ++i) {
        const int s = ply_add(i + 2);
        ply_set_name(s, names[i], i + 2);
        ply_table[(size_t)s]->menu = menus[i];
        ply_table[(size_t)s]->vendor = 0;
    }
    ply_table[(size_t)ply_find(4)]->down = 1;
    // Opened as the game opens it: the focus back on the first widget, the fade and the focus glow
    // given the frames to settle (the glow slides over from the join screen's widget).
    ui_screen_reset(17);
    const tvtest::Shot roster = tvtest::overlay_frames("lobby_roster", backdrop, W, H, [] { party_roster_screen(); }, 30);
    span_x(roster, bare, 60, &x0, &x1);
    EXPECT_GE(x0, 0) << "the screen is dimmed";
    // Inside the panel the dark body differs from the dimmed backdrop less than the veil; measure the
    // panel by its amber accent bar along the top.
    int top = -1;
    for (int y = 0; y < H && top < 0; ++y) {
        const uint8_t* p = roster.at(W / 2, y);
        if (p[0] > 180 && p[1] > 120 && p[2] < 90) top = y;
    }
    EXPECT_NEAR(top, (H - 880) / 2, 4);
    // The focus frame sits on "New players", the first widget, and nothing amber floats over the rows
    // below it (the swatches left of the names and the amber Close button are outside the band).
    EXPECT_EQ(ui_input.focus, 0);
    EXPECT_EQ((int)ui_glow_rect.y, ui_input.focus_top);
    EXPECT_EQ((int)ui_glow_rect.h, ui_input.focus_h);
    const int rows_top = ui_input.focus_top + ui_input.focus_h + 8, rows_bottom = (H + 880) / 2 - 154;
    int amber = 0, amber_y = -1;
    for (int y = rows_top; y < rows_bottom; ++y)
        for (int x = W / 2 - 450 + 36 + 66; x < W / 2 + 450 - 36; ++x) {
            const uint8_t* p = roster.at(x, y);
            if (p[0] > 80 && p[0] - p[2] > 50 && p[1] - p[2] > 25) {
                if (amber++ == 0) amber_y = y;
            }
        }
    EXPECT_EQ(amber, 0) << "a focus frame over the rows, first at y " << amber_y;

    // Enter on the first guest's "Hand over": nobody here can take the valley, and the refusal stays
    // on the roster's own line between the rows and the end button, in the warning colour.
    ui_input.focus = 1;
    input_state.keys_now[KEY_ENTER / 32] |= 1u << (KEY_ENTER % 32);
    overlay_begin();
    ui_frame_begin(1.0f / 60.0f);
    party_roster_screen();
    ui_frame_end();
    overlay_end();
    input_state.keys_now[KEY_ENTER / 32] = 0;
    input_state.keys_before[KEY_ENTER / 32] = 0;
    ui_input.focus = 0;
    const tvtest::Shot refused =
        tvtest::overlay_frames("lobby_roster_refused", backdrop, W, H, [] { party_roster_screen(); }, 4);
    const int line_y = (H + 880) / 2 - 194;
    int warm = 0;
    for (int y = line_y; y < line_y + 26; ++y)
        for (int x = W / 2 - 450 + 36; x < W / 2 + 450 - 36; ++x) warm += differs(refused.at(x, y), roster.at(x, y));
    EXPECT_GT(warm, 400) << "no refusal line above the end button";

    // The HUD roster: three rows of 300 x 30 in the left column.
    screen_id = 1;
    const tvtest::Shot hud = tvtest::overlay_frames("lobby_hud_roster", backdrop, W, H, [] { party_hud_roster(27); }, 4);
    const int first = 27 + 134 + 76;
    for (int i = 0; i < 3; ++i) {
        span_x(hud, bare, first + i * 34 + 15, &x0, &x1);
        EXPECT_NEAR(x0, 27, 2) << i;
        EXPECT_NEAR(x1, 27 + 300 - 1, 2) << i;
    }
    span_x(hud, bare, first + 3 * 34 + 15, &x0, &x1);
    EXPECT_LT(x0, 0) << "no fourth row";

    // The party-over panel: 700 x 360, centred, the reason inside.
    ply_clear();
    net_role = 4;
    party_mode = 0;
    party_end_reason = "The host removed you from the party.";
    const tvtest::Shot over = tvtest::overlay_frames("lobby_party_over", backdrop, W, H, [] { party_over_screen(); }, 4);
    top = -1;
    int left = -1, right = -1;
    for (int y = 0; y < H && top < 0; ++y) {
        const uint8_t* p = over.at(W / 2, y);
        if (p[0] > 180 && p[1] > 120 && p[2] < 90) top = y;
    }
    ASSERT_GE(top, 0);
    for (int x = 0; x < W; ++x) {
        const uint8_t* p = over.at(x, top + 1);
        if (p[0] > 180 && p[1] > 120 && p[2] < 90) {
            if (left < 0) left = x;
            right = x;
        }
    }
    EXPECT_NEAR(top, (H - 360) / 2, 4);
    EXPECT_GT(right - left + 1, 600) << "the bar runs along most of the 700 px";
    EXPECT_LE(right - left + 1, 700);
    EXPECT_NEAR((left + right) / 2, W / 2, 4);

    // A guest whose own things could not be saved on the way out: the reason says so, and so does
    // the footer.
    party_own_unsaved = 1;
    party_end_reason = "You left the party. Your own things could not be saved.";
    const tvtest::Shot unsaved =
        tvtest::overlay_frames("lobby_party_over_unsaved", backdrop, W, H, [] { party_over_screen(); }, 4);
    int changed = 0;
    for (int y = (H - 360) / 2; y < (H + 360) / 2; ++y)
        for (int x = (W - 700) / 2; x < (W + 700) / 2; ++x) changed += differs(unsaved.at(x, y), over.at(x, y));
    EXPECT_GT(changed, 200);
    party_own_unsaved = 0;
    net_role = 0;
    tvtest::gl_close();
}

}  // namespace
