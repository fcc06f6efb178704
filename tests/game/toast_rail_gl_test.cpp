// Long toasts under a full advice rail in the game's own frames at 960 x 540 (the "tips" start, whose
// needs fill the rail): no toast box meets a card, and the frame is kept as build/toast_rail_960.ppm
// to be looked at. The start-up holds a game slot (TV_GAME_SLOT) while it runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hiker/screen_router.h"
#include "game/hud/advice.h"
#include "game/hud/hud.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "support/game_frames.h"
#include "support/tmpdir.h"

namespace {

TEST(ToastRail, LongToastsBesideTheRailAt960) {
    tvtest::TmpDir home{"tvtoastrail"};
    tvtest::GameEnv env{home.path, "960x540", "tips"};
    tvtest::GameTree tree("tvtoastrailtree");
    tvtest::start_game_here();
    ASSERT_EQ(screen_id, 1);
    time_rate = 0.0f;
    toast_clear();
    toast("The Trailhead: Behind the camp the trail climbs to the store, the ranger's board and June's dock. "
          "Introduce yourself.");
    toast("In the night something tore into the pack. The fish are gone. Mateo sells a bear box.");
    toast("You stow the Fishing rod before you swim.");
    toast("Hidden: Water. Settings, Game brings the hidden tips back.");
    const tvtest::Shot s = tvtest::game_shot("toast_rail_960.ppm");
    ASSERT_EQ(s.w, 960);
    ASSERT_GE(advice_rail_count, 2);
    std::vector<HudRect> cards, toasts;
    for (int i = 0; i < hud_layout_count; ++i) {
        if (hud_layout[i].piece == HUD_PIECE_ADVICE) cards.push_back(hud_layout[i]);
        if (hud_layout[i].piece == HUD_PIECE_TOAST) toasts.push_back(hud_layout[i]);
    }
    EXPECT_EQ(toasts.size(), 4u);
    for (const HudRect& t : toasts)
        for (const HudRect& k : cards)
            EXPECT_FALSE(t.x < k.x + k.w && k.x < t.x + t.w && t.y < k.y + k.h && k.y < t.y + t.h)
                << "toast " << t.x << "," << t.y << " " << t.w << "x" << t.h << " meets card " << k.x << "," << k.y
                << " " << k.w << "x" << k.h;
    printf("toastrail: %s", hud_layout_overlaps().c_str());
}

}  // namespace
