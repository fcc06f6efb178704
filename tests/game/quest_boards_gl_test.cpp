// Ada's Talk page with the real theme and font at 1920 x 1080: the notice board with a quest to hand
// in, one under way and the offers, then the standing work with one contract ready. The frame is
// written to build/quest_boards.ppm and checked row by row.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "support/game_shot.h"
#include "support/gl_window.h"
#include "ui/bindings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

namespace {

const int W = 1920, H = 1080;

int bright(const tvtest::Shot& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = s.at(x, y);
            n += p[0] + p[1] + p[2] > 300;
        }
    return n;
}

TEST(QuestBoardsGl, AdasTalkPage) {
    ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("Tavrin Vero talk", W, H));
    tex_aniso_level = 1 << 16;
    ASSERT_EQ(overlay_init("assets/kit/font"), 1);
    ASSERT_NE(font_tex, 0) << "run from the run folder, after the asset generator";
    ui_theme_load();
    keys_default();
    species_init();
    quests_init();
    contracts_init();
    money = 212;
    rep = 12;
    party_rep = 10;
    clock_day = 4;
    quest_table[0].state = 1;
    quest_table[0].progress = 1;
    quest_table[1].state = 1;
    quest_table[1].progress = 2;
    contract_slots[0] = ContractSlot{0, 4, 3, 3, 36, 3, 1, 3};
    contract_slots[1] = ContractSlot{5, 3, 1, 0, 26, 4, 0, 3};
    contract_slots[2] = ContractSlot{1, 1, 1, 0, 60, 5, 0, 3};
    ct_total = 4;
    vendor_open(0);
    vendor_page = 3;  // Talk
    for (int frame = 0; frame < 30; frame++) {
        gpu_clear_color(6000, 9000, 7000, 65536);
        gpu_clear(16384);
        overlay_begin();
        ui_frame_begin(1.0f / 60.0f);
        EXPECT_EQ(vendor_screen(), 0);
        ui_frame_end();
        overlay_end();
    }
    const std::string path = std::string(TV_BINARY_DIR) + "/quest_boards.ppm";
    ASSERT_TRUE(gl_screenshot_ppm(path.c_str()));
    const tvtest::Shot shot = tvtest::read_ppm(path);
    ASSERT_EQ(shot.w, W);
    EXPECT_EQ(screen_id, 7);

    // Ada's offers at reputation 12 and party reputation 10: Meadow count (to hand in), Read the
    // ground (under way), Marmot tagging, Fox on film, Sky watch, Bear on film, Marmots on the rocks,
    // Fed and calm: rows of 94 below the notice board's heading, the first six within the page.
    const int pw = std::min(ui_px(1180), W - ui_px(48)), ph = std::min(ui_px(920), H - ui_px(48));
    const int x = W / 2 - pw / 2 + ui_px(36), lw = pw - ui_px(72) - ui_px(18);
    const int top = H / 2 - ph / 2, bottom = top + ph - ui_px(100);
    auto row_at = [&](int y) {
        return bright(shot, x + ui_px(80), y + ui_px(10), x + ui_px(420), y + ui_px(36)) > 40 &&
               bright(shot, x + lw - ui_px(230), y + ui_px(18), x + lw - ui_px(10), y + ui_px(66)) > 10;
    };
    int first = -1;
    // The first row is where it and the next two stand, 94 apart.
    for (int y = top + ui_px(200); y < bottom - 3 * ui_px(94) && first < 0; ++y)
        if (row_at(y) && row_at(y + ui_px(94)) && row_at(y + 2 * ui_px(94))) first = y;
    ASSERT_GE(first, 0) << "the notice board's rows with their actions";
    int rows = 0;
    for (int r = 0; first + (r + 1) * ui_px(94) < bottom; ++r) {
        bool found = false;
        for (int d = -3; d <= 3 && !found; ++d) found = row_at(first + r * ui_px(94) + d);
        EXPECT_TRUE(found) << "row " << r << " at " << first + r * ui_px(94) << " first " << first;
        rows += found;
    }
    EXPECT_GE(rows, 4);
    tvtest::gl_close();
}

}  // namespace
