// The storage screen through the recording overlay, on a fresh trip: the capacity line, the tiles
// and their popup, "Empty the pack", money and the tent-colour row, clicked with the mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/camp/stash.h"
#include "game/camp/storage_screen.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/trip/toast.h"
#include "trip_fixture.h"
#include "ui/ui_record.h"

namespace {

struct Drawn {
    std::string text;
    int x, y, size;
    float r, g, b;
};
std::vector<Drawn> drawn;
void keep(const OverlayRecord& r) {
    if (r.kind == OVERLAY_REC_TEXT && r.text)
        drawn.push_back(Drawn{r.text, (int)r.x0, (int)r.y0, r.size, r.r, r.g, r.b});
}

// The trip fixture's state without its own test body.
struct FreshTrip : TripTest {
    void TestBody() override {}
};

struct StorageScreenTest : uirec::UiTest {
    FreshTrip trip;
    int frames_result = 0;
    void SetUp() override {
        UiTest::SetUp();
        trip.SetUp();
        items_init();
        gear_table_init();
        for (int& c : pack_counts) c = 0;
        for (int& t : gear_tiers) t = 0;
        stash_clear();
        pcrate_clear();
        store_flag = 0;
        money = 0;
        storage_state = StorageScreen{-1, -1, 0, 0};
        toast_clear();
        overlay_record_hook = keep;
    }
    void TearDown() override {
        overlay_record_hook = nullptr;
        stash_clear();
        pcrate_clear();
        store_flag = 0;
    }
    // One frame of the screen; its result.
    int frame() {
        drawn.clear();
        begin();
        const int r = storage_screen();
        end();
        return r;
    }
    const Drawn* find(const std::string& t) const {
        for (const Drawn& d : drawn)
            if (d.text == t) return &d;
        return nullptr;
    }
    // Whether the text was drawn in that palette colour (a shadow or a tooltip may draw it again).
    bool drawn_in(const std::string& t, int pal) const {
        for (const Drawn& d : drawn)
            if (d.text == t && std::fabs(d.r - ui_palette_r(pal)) < 1e-4f && std::fabs(d.g - ui_palette_g(pal)) < 1e-4f &&
                std::fabs(d.b - ui_palette_b(pal)) < 1e-4f)
                return true;
        return false;
    }
    // Points at a drawn text, then presses and lets go there; the result of the pressing frame.
    int click(const std::string& t) {
        frame();
        const Drawn* d = find(t);
        EXPECT_NE(d, nullptr) << t;
        if (!d) return 0;
        const int x = d->x + 3, y = d->y + d->size / 2;
        mouse(x, y);
        frame();
        mouse(x, y, true);
        const int r = frame();
        mouse(x, y);
        frame();
        return r;
    }
    void click_at(int x, int y) {
        mouse(x, y);
        frame();
        mouse(x, y, true);
        frame();
        mouse(x, y);
        frame();
    }
};

}  // namespace

TEST_F(StorageScreenTest, TheCapacityLineNamesTheStoreAndItsTier) {
    stash_state.counts[0] = 12;
    struct Case {
        int flag, tier;
        const char* line;
    } cases[] = {
        {0, 0, "12 of 40 spaces used. A plain crate; Mateo sells bigger ones."},
        {0, 1, "12 of 90 spaces used. Bigger crate; Mateo sells bigger ones."},
        {0, 3, "12 of 300 spaces used. Camp locker, the biggest there is."},
        {0, 5, "12 of 300 spaces used. Camp locker, the biggest there is."},
        {1, 0, "0 of 200 spaces used. Everybody's: what goes in is the party's, and what comes out is first come."},
    };
    for (const Case& c : cases) {
        store_flag = c.flag;
        gear_tiers[14] = c.tier;
        EXPECT_EQ(storage_capacity_line(), c.line) << c.tier;
        frame();
        const Drawn* d = find(c.line);
        ASSERT_NE(d, nullptr) << c.line;
        EXPECT_EQ(d->size, 20);
        EXPECT_TRUE(drawn_in(c.line, 5));
    }
}

TEST_F(StorageScreenTest, AFullStashRefusesStoringButStillGives) {
    stash_state.counts[5] = 40;  // Cloth: all 40 spaces
    pack_counts[4] = 3;          // Rope, room for 3 more
    click("Rope");
    ASSERT_EQ(storage_state.pack_sel, 4);
    frame();
    ASSERT_NE(find("Store"), nullptr) << "the pack tile's popup";
    EXPECT_TRUE(drawn_in("Store", 5)) << "disabled";
    EXPECT_FALSE(drawn_in("Store", 4));
    EXPECT_TRUE(drawn_in("Store all 3", 5));
    EXPECT_TRUE(drawn_in("Empty the pack", 5));
    click("Store");
    click("Store all 3");
    click("Empty the pack");
    EXPECT_EQ(pack_counts[4], 3);
    EXPECT_EQ(stash_state.counts[4], 0);

    // A store tile takes the selection from the pack tile.
    click("Cloth");
    EXPECT_EQ(storage_state.store_sel, 5);
    EXPECT_EQ(storage_state.pack_sel, -1);
    frame();
    EXPECT_TRUE(drawn_in("Take", 4)) << "enabled";
    EXPECT_TRUE(drawn_in("Rope", 4)) << "the pack tile no longer selected or dimmed";
    EXPECT_EQ(find("Store"), nullptr) << "only the store tile's popup";
    click("Take");
    EXPECT_EQ(pack_counts[5], 1);
    EXPECT_EQ(stash_state.counts[5], 39);
    click("Take all 39");
    EXPECT_EQ(pack_counts[5], carry_capacity(5));

    // A click outside the popup clears the selection; the same tile again clears it too.
    click_at(5, 5);
    EXPECT_EQ(storage_state.store_sel, -1);
    click("Rope");
    click("Rope");
    EXPECT_EQ(storage_state.pack_sel, -1);
}

TEST_F(StorageScreenTest, EmptyingThePackToastsTheCountThenTheFullLine) {
    stash_state.counts[5] = 30;  // 10 spaces left
    const int pack[][2] = {{0, 12}, {1, 20}, {4, 6}, {6, 12}};
    for (const auto& p : pack) pack_counts[p[0]] = p[1];
    ASSERT_EQ(pack_total(), 50);
    click("Empty the pack");
    EXPECT_EQ(stash_total(), 40);
    EXPECT_EQ(pack_total(), 40);
    EXPECT_EQ(toast_texts(), (std::vector<std::string>{"10 things into the stash.",
                                                       "The stash is full. The rest stays in the pack."}));

    // Only a Supply crate left over, with room to spare: the count alone.
    stash_clear();
    toast_clear();
    for (int& c : pack_counts) c = 0;
    pack_counts[0] = 3;
    pack_counts[25] = 1;
    click("Empty the pack");
    EXPECT_EQ(toast_texts(), (std::vector<std::string>{"3 things into the stash."}));
    EXPECT_EQ(pack_counts[25], 1);

    // The crate alone: dimmed, and its popup cannot store it.
    click("Supply crate");
    EXPECT_TRUE(drawn_in("Supply crate", 5));
    EXPECT_TRUE(drawn_in("Store", 5));
    EXPECT_FALSE(drawn_in("Store", 4));
    click("Store");
    EXPECT_EQ(pack_counts[25], 1);
}

TEST_F(StorageScreenTest, TheCrateHasNoColourRowAndItsOwnTexts) {
    frame();
    EXPECT_NE(find("Tent colour"), nullptr);
    EXPECT_NE(find("Your stash"), nullptr);
    EXPECT_NE(find("In the stash"), nullptr);
    EXPECT_NE(find("The pack is empty."), nullptr);
    EXPECT_NE(find("Nothing stored yet."), nullptr);
    EXPECT_NE(find("What is stored is safe: a collapse costs only what you carry.   Esc closes"), nullptr);
    store_flag = 1;
    frame();
    EXPECT_EQ(find("Tent colour"), nullptr);
    EXPECT_NE(find("The party crate"), nullptr);
    EXPECT_NE(find("In the crate"), nullptr);
    EXPECT_NE(find("Anyone in the party can take from this crate.   Esc closes"), nullptr);
}

TEST_F(StorageScreenTest, MoneyMovesByTheSteppersAndCloseEndsTheScreen) {
    money = 30;
    frame();
    EXPECT_NE(find("stored $0"), nullptr);
    EXPECT_NE(find("carried $30"), nullptr);
    EXPECT_TRUE(drawn_in("Take $0", 5)) << "nothing stored: a disabled stepper and no take";
    click("Store $1");
    EXPECT_EQ(money, 29);
    EXPECT_EQ(stash_state.money, 1);
    click("Take $1");
    EXPECT_EQ(money, 30);
    EXPECT_EQ(stash_state.money, 0);
    EXPECT_NE(click("Close"), 0);
}
