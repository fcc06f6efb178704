// The vendor trade screen through the recording overlay: opening and its refusals, the Buy page's
// prices, room and purchase, the Sell page's offers, selling all of a kind, Ada's photographs and
// the pages' own lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/prices.h"
#include "game/items/recipes.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/toast.h"
#include "tests/game/trade_screen_clicks.h"
#include "trip_fixture.h"

namespace {

using tradeclicks::Drawn;
using tradeclicks::drawn;

// Plays the vendor trade screen as a player would: clicks land where captured text was drawn, and
// the checks read the global money, pack, story and photo state afterwards. The fixture puts those
// globals into a known state and hooks the overlay so that drawn text is recorded with its
// position and colour. A test opens a vendor, switches to a tab, then finds or clicks labels. A
// changed global shows in the record only after another frame, so frame() has to run between a
// change and a look at the page.
struct FreshTrip : TripTest {
    void TestBody() override {}
};

struct TradeScreen : tradeclicks::TradeClicks {
    FreshTrip trip;
    void SetUp() override {
        UiTest::SetUp();
        // The trip fixture is a plain member, so the test framework does not run its SetUp; it has
        // to be called by hand.
        trip.SetUp();
        items_init();
        recipes_init();
        gear_table_init();
        species_init();
        vendor_stock_init();
        for (int& c : pack_counts) c = 0;
        for (int& t : gear_tiers) t = 0;
        photo_roll.count = 0;
        money = 0;
        rep = party_rep = 0;
        story_state.talked = 0;
        story_flags = 0;
        daily_task_flags.visited = daily_task_flags.sold = 0;
        vendor_current = -1;
        toast_clear();
        overlay_record_hook = tradeclicks::keep;
    }
    void TearDown() override {
        // The hook is a global pointer; left set, it would go on recording in whatever test runs
        // next.
        overlay_record_hook = nullptr;
        vendor_current = -1;
        photo_roll.count = 0;
        screen_id = 1;
        wanted_state.week = -1;
    }
    // True when at least one drawn piece of text matches both the exact string and the palette
    // colour. The same string drawn elsewhere in another colour does not spoil the match.
    bool drawn_in(const std::string& t, int pal) const {
        for (const Drawn& d : drawn)
            if (d.text == t && std::fabs(d.r - ui_palette_r(pal)) < 1e-4f && std::fabs(d.g - ui_palette_g(pal)) < 1e-4f &&
                std::fabs(d.b - ui_palette_b(pal)) < 1e-4f)
                return true;
        return false;
    }
    // Draws a fresh frame first so that the position is current, then clicks just inside the left
    // edge of the text, halfway down its height. Text that is not found is recorded as a failure
    // and gives 0, but the test carries on.
    int click(const std::string& t) {
        frame();
        const Drawn* d = find(t);
        EXPECT_NE(d, nullptr) << t;
        if (!d) return 0;
        return click_at(d->x + 3, d->y + d->size / 2);
    }
    // Takes 0 to 3 in tab order. The ASSERT leaves only this helper, so a caller continues even if
    // the tab did not change.
    void page(int p) {
        static const char* const tabs[4] = {"Buy", "Sell", "Gear", "Talk"};
        click(tabs[p]);
        ASSERT_EQ(vendor_page, p);
    }
};

}  // namespace

TEST_F(TradeScreen, WinterAndTheRoadCrewShutTheStoreAndTheMarina) {
    clock_day = 91;  // the tenth month
    vendor_open(1);
    EXPECT_EQ(screen_id, 1);
    EXPECT_EQ(vendor_current, -1);
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"The road is shut for the winter. Only Ada is still up here, at the station."});
    vendor_open(0);
    EXPECT_EQ(screen_id, 7);
    EXPECT_EQ(vendor_current, 0);
    // Each vendor has a bit in talked: Ada, vendor 0, sets 1 << 0 = 1, and June, vendor 2, sets 1
    // << 2 = 4.
    EXPECT_EQ(story_state.talked, 1);
    EXPECT_EQ(daily_task_flags.visited, 1);
    EXPECT_EQ(vendor_page, 0);

    clock_day = 1;
    screen_id = 1;
    vendor_current = -1;
    story_state.talked = 0;
    survey_state.arc = 1;
    survey_state.rule = 2;
    // Chapters count from 0 here and from 1 in the toast, so 0 and 1 are refused and 2, the
    // player's chapter 3, opens the marina.
    for (int chapter = 0; chapter < 3; ++chapter) {
        toast_clear();
        story_state.chapter = chapter;
        vendor_open(2);
        if (chapter < 2) {
            EXPECT_EQ(screen_id, 1) << chapter;
            EXPECT_EQ(toast_texts(), std::vector<std::string>{"June (marina) is not open until the road crew has been "
                                                              "through - chapter 3 of this survey."});
            EXPECT_EQ(story_state.talked, 4) << "her bit is set all the same";
        } else {
            EXPECT_EQ(screen_id, 7);
            EXPECT_EQ(vendor_current, 2);
        }
    }
    survey_state = SurveyState{};
}

TEST_F(TradeScreen, ThePanelTabsAndFooter) {
    vendor_open(1);
    frame();
    for (const char* t : {"Mateo (general store)", "Buy", "Sell", "Gear", "Talk", "Esc leaves   wheel scrolls", "Leave",
                          "$0", "rep 0"})
        EXPECT_NE(find(t), nullptr) << t;
    // Leave closes the screen through the router's steps.
    EXPECT_EQ(click("Leave"), 1);
}

TEST_F(TradeScreen, BuyShowsTheAskAndTheRoomAndBuysOne) {
    vendor_open(1);
    money = 20;
    frame();
    EXPECT_NE(find("$8"), nullptr) << "Mateo's Battery at reputation 0";
    EXPECT_EQ(item_shop_price(16), 8);
    click("Battery");
    // vendor_pick holds the item number, not a position on the page; -1 means no popup is open.
    ASSERT_EQ(vendor_pick, 16);
    frame();
    EXPECT_NE(find("have 0/8"), nullptr);
    // Fails only when the label is drawn in colour 5 and nowhere in colour 4.
    EXPECT_TRUE(drawn_in("Buy $8", 4) || !drawn_in("Buy $8", 5)) << "enabled";
    click("Buy $8");
    EXPECT_EQ(pack_counts[16], 1);
    EXPECT_EQ(money, 12);
    frame();
    EXPECT_NE(find("have 1/8"), nullptr);

    // Short of money: the tile is dimmed and the button refuses.
    money = 7;
    // The popup is still open on the Battery after the first purchase. At 7 against a price of 8
    // the click still lands, and the unchanged count and money show the refusal.
    click("Buy $8");
    EXPECT_EQ(pack_counts[16], 1);
    EXPECT_EQ(money, 7);

    // A full pack: "full" on the tile and no purchase even with money.
    money = 100;
    pack_counts[4] = carry_capacity(4);
    frame();
    EXPECT_NE(find("full"), nullptr);
    click_at(5, 5);  // the open popup goes first
    EXPECT_EQ(vendor_pick, -1);
    click("Rope");
    ASSERT_EQ(vendor_pick, 4);
    click("Buy $" + std::to_string(item_shop_price(4)));
    EXPECT_EQ(pack_counts[4], carry_capacity(4));
    EXPECT_EQ(money, 100);
}

TEST_F(TradeScreen, SellOffersWantedMarksAndSellingAllRemovesTheTile) {
    vendor_open(2);
    // Runs before the table is edited, so the values set by hand below are the last ones written.
    weekly_wanted();
    // June wants raw trout this week and is full of grubs.
    int* slots = wanted_state.table + 2 * 3;
    // Each vendor has three slots, so June's begin at 2 * 3 = 6. The first asks for item 2, the
    // raw trout, and -1 leaves the other two empty.
    slots[0] = 2;
    slots[1] = slots[2] = -1;
    // Indexed by vendor and holding an item number: the 6 is the grubs, not an amount.
    wanted_state.overstock[2] = 6;
    pack_counts[2] = 3;
    pack_counts[6] = 2;
    pack_counts[4] = 1;  // June does not buy rope
    page(1);
    frame();
    EXPECT_NE(find("Wanted this week: Trout (raw)"), nullptr);
    // The plus sign marks a wanted item on its tile; the Sell button below shows the same price
    // without it.
    const std::string trout = "$" + std::to_string(item_offer_price(2)) + "+";
    EXPECT_NE(find(trout), nullptr) << trout;
    EXPECT_NE(find("Grubs"), nullptr);
    EXPECT_EQ(find("Rope"), nullptr);
    click("Trout (raw)");
    ASSERT_EQ(vendor_pick, 2);
    const int offer = item_offer_price(2);
    click("Sell one $" + std::to_string(offer));
    EXPECT_EQ(pack_counts[2], 2);
    EXPECT_EQ(money, offer);
    EXPECT_EQ(daily_task_flags.sold, 1);
    EXPECT_EQ(story_flags >> 2 & 1, 1);
    // Two of the three trout are left, so the button asks for twice the offer. The sold counter
    // goes from 1 to 3 because it counts items, not clicks.
    click("Sell all $" + std::to_string(offer * 2));
    EXPECT_EQ(pack_counts[2], 0);
    EXPECT_EQ(money, offer * 3);
    EXPECT_EQ(daily_task_flags.sold, 3);
    frame();
    EXPECT_EQ(find("Trout (raw)"), nullptr) << "the tile is gone the next frame";
    EXPECT_EQ(vendor_pick, -1);
    EXPECT_EQ(find("Sell one $" + std::to_string(offer)), nullptr);

    // Nothing left that June buys.
    click("Grubs");
    click("Sell all $" + std::to_string(item_offer_price(6) * 2));
    frame();
    // The rope is still in the pack, so the line depends on what June buys and not on an empty
    // pack.
    EXPECT_TRUE(drawn_in("Nothing they'd buy in the pack.", 5));
}

TEST_F(TradeScreen, AdaBuysThePhotographsAtTheirTurn) {
    // Mule deer and fox together are worth 30, a jay alone 12, graded 1.0.
    auto shoot = [](int i, int mask) {
        // The mask has one bit for each species in the frame: bits 0 and 3 are the deer and the
        // fox, bit 6 the jay.
        photo_roll.mask[i] = mask;
        photo_roll.legend[i] = 0;
        photo_roll.sold[i] = 0;
        photo_roll.grade[i] = 40;
    };
    photo_roll.count = 2;
    shoot(0, 1 << 0 | 1 << 3);
    shoot(1, 1 << 6);
    vendor_open(0);
    page(1);
    frame();
    // The pack itself is empty; unsold photographs are enough to keep this line away.
    EXPECT_EQ(find("Nothing they'd buy in the pack."), nullptr);
    EXPECT_NE(find("Wildlife photographs worth $42"), nullptr);
    click("Sell photos");
    EXPECT_EQ(money, 42);
    EXPECT_EQ(rep, 4);
    EXPECT_EQ(photo_roll.sold[0] + photo_roll.sold[1], 2);
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"Ada pays $42 for the photographs."});
    frame();
    EXPECT_NE(find("Wildlife photographs worth $0"), nullptr);

    // The second frame shows only the first's fox: shown at 42, paid 30.
    money = rep = party_rep = 0;
    toast_clear();
    // Shooting into the same slots also clears their sold marks, so both frames are for sale
    // again.
    shoot(0, 1 << 0 | 1 << 3);
    shoot(1, 1 << 3);
    frame();
    EXPECT_NE(find("Wildlife photographs worth $42"), nullptr);
    click("Sell photos");
    // The page values each frame as if nothing had been sold yet, 30 + 12 = 42. The sale goes
    // frame by frame: the first pays 30 and uses up the fox, so the second adds nothing and stays
    // unsold.
    EXPECT_EQ(money, 30);
    EXPECT_EQ(photo_roll.sold[0], 1);
    EXPECT_EQ(photo_roll.sold[1], 0);
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"Ada pays $30 for the photographs."});
}

TEST_F(TradeScreen, TalkLinesForecastAndTheLedger) {
    weather_state.forecast = 3;
    story_state.chapter = 0;
    vendor_open(0);
    page(3);
    frame();
    EXPECT_NE(find("Forecast: thunderstorms likely; stay off the water and off the ridge."), nullptr);
    EXPECT_NE(find("The notice board"), nullptr);
    EXPECT_EQ(find("Hand Ada the ledger"), nullptr);
    story_state.chapter = 8;
    frame();
    click("Hand Ada the ledger");
    EXPECT_EQ(story_flags >> 8 & 1, 1);
    frame();
    EXPECT_EQ(find("Hand Ada the ledger"), nullptr) << "handed in";

    // A guest is told it is the host's to put to the party.
    story_flags = 0;
    party_mode = 2;
    net_role = 3;
    click("Hand Ada the ledger");
    EXPECT_EQ(story_flags >> 8 & 1, 0);
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"That is for the host to put to the party."});
    party_mode = 0;
    net_role = 0;

    struct Case {
        int vendor, chapter;
        const char* starts;
    } cases[] = {
        {1, 0, "Mateo: \"Batteries, fuel, rope"}, {2, 0, "June: \"Rods, bait"},
        {0, 4, "Ada: \"Mule deer on the meadow"}, {0, 5, "Ada: \"You've read the valley"},
        {0, 9, "Ada: \"That's everything."},
    };
    for (const Case& c : cases) {
        story_state.chapter = c.chapter;
        // rfind with position 0 can match only at the very start, so this is a starts-with test; a
        // miss gives npos.
        EXPECT_EQ(vendor_talk_line(c.vendor).rfind(c.starts, 0), 0u) << c.vendor << " " << c.chapter;
    }
    story_state.chapter = 0;
}

// With the whole notice board above them, Ada's last longer jobs are still reached by scrolling the
// Talk page to its end.
TEST_F(TradeScreen, TheTalkPageScrollsToAdasLastLongerJob) {
    quests_init();
    quests_reset();
    side_jobs_init();
    side_jobs_reset();
    // High reputation and a late chapter open up enough of Ada's jobs to make the page long.
    rep = party_rep = 100;
    story_state.chapter = 7;
    vendor_open(0);
    page(3);
    std::vector<int> jobs;
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j)
        if (side_job_table.giver[j] == 0 && side_job_available(j)) jobs.push_back(j);
    // With few or no jobs the loops below would pass without proving that the page scrolls.
    ASSERT_GE(jobs.size(), 5u);
    std::vector<int> seen(SIDE_JOB_SLOTS, 0);
    for (int n = 0; n < 80; ++n) {
        mouse(960, 600, false, -1);
        frame();
        // A title may scroll out of view again, so a sighting in one frame is kept through the
        // rest of the 80 wheel steps.
        for (int j : jobs) seen[(size_t)j] |= find(side_job_title(j)) != nullptr;
    }
    for (int j : jobs) EXPECT_TRUE(seen[(size_t)j]) << side_job_title(j);
    story_state.chapter = 0;
    rep = party_rep = 0;
}
