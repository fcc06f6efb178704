// What the vendors ask and pay: classes, the reputation factors, the survey's multipliers, the
// weekly factor of the open vendor and the cap below the ask for a kind it stocks.
#include <gtest/gtest.h>

#include "game/items/items.h"
#include "game/items/prices.h"
#include "game/items/recipes.h"
#include "game/life/town.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/world_step.h"

namespace {

struct Prices : ::testing::Test {
    void SetUp() override {
        items_init();
        recipes_init();
        vendor_stock_init();
        survey_tables_init();
        survey_state = SurveyState{};
        story_state.chapter = 0;
        vendor_current = -1;
        rep = 0;
        clock_day = 1;
    }
    void TearDown() override {
        vendor_current = -1;
        survey_state = SurveyState{};
        wanted_state.week = -1;  // the next reader draws the week afresh
    }
    // Makes the kind the open vendor's first wanted kind (or its overstocked kind) this week.
    static void want(int vendor, int kind, bool wanted) {
        weekly_wanted();
        for (int i = 0; i < 3; ++i) wanted_state.table[vendor * 3 + i] = -1;
        wanted_state.overstock[vendor] = -1;
        if (wanted)
            wanted_state.table[vendor * 3] = kind;
        else
            wanted_state.overstock[vendor] = kind;
    }
};

}  // namespace

TEST_F(Prices, ClassesInTheirOrder) {
    struct Case {
        int kind, cls;
    } cases[] = {
        {0, 0},  {1, 0},  {2, 0},  {6, 0},  {22, 0}, {30, 0}, {37, 0}, {38, 0}, {41, 0}, {63, 0},
        {26, 2}, {29, 2}, {12, 2}, {16, 2}, {20, 2}, {64, 2},  // store goods, even the edible ones
        {60, 1}, {61, 1}, {62, 1},                            // finds
        {3, 1},                                               // cooked trout: a recipe makes it
        {18, 2}, {17, 2}, {25, 2},                            // kit without food or recipe
    };
    for (const Case& c : cases) EXPECT_EQ(item_price_class(c.kind), c.cls) << item_name(c.kind);
    // Anything a recipe makes is class 1; a food nobody makes is class 1 by its food value.
    for (int k = 0; k < ITEM_KINDS; ++k) {
        if (item_price_class(k) == 2 && k != 26 && k != 27 && k != 28 && k != 29 && k != 12 && k != 16 &&
            k != 20 && k != 64) {
            EXPECT_EQ(recipe_for_output(k), -1) << item_name(k);
        }
    }
    EXPECT_FLOAT_EQ(price_class_factor(0), 0.5f);
    EXPECT_FLOAT_EQ(price_class_factor(1), 75366.0f / 65536.0f);
    EXPECT_FLOAT_EQ(price_class_factor(2), 36045.0f / 65536.0f);
    EXPECT_FLOAT_EQ(price_class_factor(7), 36045.0f / 65536.0f);
}

TEST_F(Prices, AsksAndOffersWithNoVendorOpen) {
    struct Case {
        int rep, kind, ask, offer;
    } cases[] = {
        {0, 18, 103, 31},   // the Camera: 103.49945 rounds down to 103
        {0, 1, 2, 1},       // Huckleberries
        {0, 25, 1, 1},      // the Supply crate has no base price
        {100, 25, 1, 1},
        {0, 6, 1, 1},       // Grubs
        {50, 6, 1, 1},
        {100, 6, 1, 1},
        {0, 3, 14, 9},      // cooked trout: 7.4399414 x 1.15 + 0.5
        {0, 16, 8, 2},      // Battery
        {100, 18, 83, 42},  // 90 x 0.9199982 and 90 x 0.8499908 x 0.55
    };
    for (const Case& c : cases) {
        rep = c.rep;
        EXPECT_EQ(item_shop_price(c.kind), c.ask) << item_name(c.kind) << " rep " << c.rep;
        EXPECT_EQ(item_offer_price(c.kind), c.offer) << item_name(c.kind) << " rep " << c.rep;
    }
    // The factors at full reputation, seen through a base price of 100000.
    item_table.price[19] = 100000;
    rep = 100;
    EXPECT_EQ(item_shop_price(19), (int)(100000.0f * 0.9199982f + 0.5f));
    EXPECT_EQ(item_shop_price(19), 92000);
    EXPECT_EQ(item_offer_price(19), (int)(100000.0f * 0.8499908f * (36045.0f / 65536.0f) + 0.5f));
}

TEST_F(Prices, TheSurveysYearAndEventRaiseTheAsk) {
    survey_state.arc = 1;
    survey_state.condition = 4;  // a Dear Store, x 1.2
    survey_state.event = 3;      // the Washed-Out Road, x 1.35
    survey_state.event_until = 2;
    story_state.chapter = 2;
    EXPECT_EQ(item_shop_price(18), 168);  // 103.49945 x 1.62
    story_state.chapter = 3;              // the event is over
    EXPECT_EQ(item_shop_price(18), 124);
    EXPECT_EQ(item_offer_price(18), 31) << "the offer reads no survey";
    survey_state.arc = 0;
    EXPECT_EQ(item_shop_price(18), 103);
}

TEST_F(Prices, TheOpenVendorsWeekAndTheCapBelowItsAsk) {
    vendor_current = 2;  // June stocks Bait and buys it
    want(2, 20, true);   // something else wanted
    rep = 100;
    EXPECT_EQ(item_shop_price(7), 4);
    EXPECT_EQ(item_offer_price(7), 3) << "4 computed, cut below the ask";
    rep = 0;
    EXPECT_EQ(item_shop_price(7), 5);
    EXPECT_EQ(item_offer_price(7), 3);
    rep = 50;
    want(2, 7, true);
    EXPECT_EQ(item_shop_price(7), 4);
    EXPECT_EQ(item_offer_price(7), 3) << "5 computed when wanted, cut to 3";

    // Raw trout June does not stock: wanted pays half again, overstocked pays less, none open pays the plain offer.
    rep = 0;
    want(2, 2, true);
    EXPECT_EQ(item_offer_price(2), 4);  // 9 x 0.62 x (0.5 x 1.5)
    want(2, 2, false);
    EXPECT_EQ(item_offer_price(2), 2);  // 9 x 0.62 x (0.5 x 0.6)
    vendor_current = -1;
    EXPECT_EQ(item_offer_price(2), 3);

    // A stocked kind asked at 1 is bought for 1.
    vendor_current = 1;
    item_table.price[26] = 1;
    EXPECT_EQ(item_shop_price(26), 1);
    EXPECT_EQ(item_offer_price(26), 1);
}
