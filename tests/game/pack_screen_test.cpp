// The pack screen and the album through the recording overlay: the Items grid and its footer, the
// held Make button, and the album's paging.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/camp/camp.h"
#include "game/hiker/game_input.h"
#include "game/items/album.h"
#include "game/items/hand_tools.h"
#include "game/items/items.h"
#include "game/items/pack_screen.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/items/recipes.h"
#include "game/trip/toast.h"
#include "ui/ui_record.h"
#include "tests/support/tmpdir.h"

namespace {

struct PackScreen : uirec::UiTest {
    tvtest::TmpDir dir{"tv-pack"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    Recipe rope{4, 2, 38, 4, -1, 0, -1, 0, 0, 0, 0, 1};
    Recipe torch{14, 1, 0, 1, 5, 1, -1, 0, 0, 0, 0, 1};
    void SetUp() override {
        UiTest::SetUp();
        setenv("APPDATA", dir.path.c_str(), 1);
        items_init();
        for (int& c : pack_counts) c = 0;
        held_item = HeldItem{-1, 0, 0};
        jacket_worn = 0;
        bear_box_fish = 0;
        tool_state = ToolState{60.0f, 100.0f, 100.0f};
        photos_init();
        photos_reset();
        album_state.page = 0;
        album_state.sort = 0;
        pack_page = 0;
        pack_selected = -1;
        craft_filter_makeable = 0;
        craft_hold = CraftHold{-1, 0.0f};
        recipe_list = {&rope, &torch};
        toast_clear();
    }
    void TearDown() override { recipe_list.clear(); }
    // One frame of the pack screen; the quads it drew.
    std::vector<uirec::Quad> draw(float dt = 1.0f / 60.0f) {
        begin(dt);
        craft_hold_tick(dt);
        pack_screen();
        std::vector<uirec::Quad> q = uirec::quads();
        end();
        return q;
    }
    // The rows of the tile labels (each drawn with its shadow a pixel away).
    static std::set<int> rows_of(const std::vector<uirec::Quad>& q, int size) {
        std::set<int> ys;
        for (const uirec::Text& t : uirec::texts(q))
            if (t.size == size) ys.insert(t.y / 8);
        return ys;
    }
    static int count_of(const std::vector<uirec::Quad>& q, int size) {
        int n = 0;
        for (const uirec::Text& t : uirec::texts(q)) n += t.size == size;
        return n;
    }
};

TEST_F(PackScreen, ElevenKindsMakeThreeRowsAndTheFooterNamesTheTorch) {
    for (int k : {0, 1, 4, 5, 6, 7, 10, 11, 13, 14, 18}) pack_counts[k] = 1;
    draw();
    const auto q = draw();
    EXPECT_EQ(rows_of(q, 17).size(), 3u) << "5, 5 and 1 tiles";
    EXPECT_EQ(pack_status_line, "Torch 60 min      -   ");
    pack_counts[15] = pack_counts[23] = 1;
    bear_box_fish = 3;
    tool_state.flash = 80.6f;
    EXPECT_EQ(pack_status_text(), "Flashlight 80%   Torch 60 min   Bear box: 3 fish   -   ");
    for (int& c : pack_counts) c = 0;
    EXPECT_EQ(pack_status_text(), "");
}

TEST_F(PackScreen, HoldingMakeMakesRopeAfterItsTime) {
    pack_counts[38] = 8;
    pack_page = 1;
    craft_hold_begin(0);
    EXPECT_EQ(craft_hold.recipe, 0);
    input_state.mouse_buttons = 1;
    // 2.5 s held and let go: nothing.
    for (int i = 0; i < 25; ++i) craft_hold_tick(0.1f);
    EXPECT_EQ(pack_counts[4], 0);
    input_state.mouse_buttons = 0;
    craft_hold_tick(0.1f);
    EXPECT_EQ(craft_hold.recipe, -1);
    // Again from 0: made on the first frame the hold passes 2.6 s.
    craft_hold_begin(0);
    input_state.mouse_buttons = 1;
    int frames = 0;
    while (pack_counts[4] == 0 && frames < 100) {
        craft_hold_tick(0.1f);
        ++frames;
    }
    EXPECT_EQ(frames, 27);
    EXPECT_EQ(pack_counts[4], 2);
    EXPECT_EQ(pack_counts[38], 4);
    EXPECT_EQ(toast_lines.text[toast_lines.count - 1], "Made Rope.");
    // A recipe without a hold time is made on one press.
    pack_counts[0] = pack_counts[5] = 1;
    craft_hold_begin(1);
    EXPECT_EQ(pack_counts[14], 1);
    input_state.mouse_buttons = 0;

    // The filter leaves out a group with nothing makeable.
    for (int& c : pack_counts) c = 0;
    rope.tier = 1;
    draw();
    EXPECT_EQ(count_of(draw(), 20), 2) << "Tools and Camp headings";
    craft_filter_makeable = 1;
    EXPECT_EQ(count_of(draw(), 20), 0);
    EXPECT_STREQ(craft_filter_label(), "Showing: what you can make");
}

TEST_F(PackScreen, EightPhotosFitOnePage) {
    pack_page = 2;
    for (int i = 0; i < 8; ++i) {
        photo_eval = PhotoEval{"elk", 2, 0, 60, "", -1, 0};
        photo_register("");
    }
    draw();
    auto q = draw();
    EXPECT_EQ(count_of(q, 17), 8);
    const int eight = count_of(q, 20);
    photo_register("");
    draw();
    EXPECT_GT(count_of(draw(), 20), eight) << "the page line comes with the ninth";
    album_state.page = 1;
    q = draw();
    EXPECT_EQ(count_of(q, 17), 1) << "the ninth photo alone on page 2";
}

}  // namespace
