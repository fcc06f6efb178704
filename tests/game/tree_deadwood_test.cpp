// The tree proxy and deadwood: which tree the proxy stands for, what a take gives, regrowth and the
// refusals.
#include <gtest/gtest.h>

#include <string>

#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/items/items.h"
#include "game/trip/rng_streams.h"
#include "game/trip/trip_state.h"
#include "trip_fixture.h"

namespace {

// Fixture with three trees, the hiker at the origin and one proxy thing that stands in for
// whichever tree is near. tree_aim_update points the proxy at a tree, then deadwood_take works
// through the proxy: it fills the pack, stamps the tree's regrowth time and raises a toast that
// last() reads back.
struct Deadwood : TripTest {
    Thing proxy{};
    void SetUp() override {
        TripTest::SetUp();
        items_init();
        for (int& c : pack_counts) c = 0;
        tree_index_init();
        tree_add(7.99f, 0.0f, 0, 0);   // 0
        tree_add(0.0f, 8.0f, 0, 1);    // 1, exactly 8 m
        tree_add(40.0f, 40.0f, 0, 2);  // 2
        testing::internal::CaptureStdout();
        tree_grid_build();
        testing::internal::GetCapturedStdout();
        proxy = Thing{};
        proxy.kind = 29;
        proxy.owner = -1;
        tree_proxy = &proxy;
        deadwood_reset_all();
        hiker_state.x = hiker_state.z = 0.0f;
        stat_wood = 0;
        survey_state = SurveyState{};
        rng_seed(0, 7);
    }
    // The proxy is a member of the fixture and dies with it, so the global pointer must not
    // outlive the test.
    void TearDown() override { tree_proxy = nullptr; }
    std::string last() { return toast_lines.count ? toast_texts().back() : ""; }
};

}  // namespace

TEST_F(Deadwood, ProxyTakesTheNearestTreeStrictlyInsideEightMetres) {
    tree_aim_update();
    EXPECT_EQ(proxy.active, 1);
    EXPECT_EQ(proxy.n, 0);
    EXPECT_EQ(tree_near, 0);
    EXPECT_FLOAT_EQ(proxy.x, 7.99f);
    // With tree 0 gone far off, only tree 1 at exactly 8 m is left near.
    tree_table.x[0] = 100.0f;
    // The move wrote straight to the table; the grid is rebuilt so the next search sees it.
    testing::internal::CaptureStdout();
    tree_grid_build();
    testing::internal::GetCapturedStdout();
    tree_aim_update();
    EXPECT_EQ(proxy.active, 0);
    EXPECT_EQ(tree_near, -1);
    hiker_state.x = 39.0f;
    hiker_state.z = 39.0f;
    tree_aim_update();
    EXPECT_EQ(proxy.n, 2);
    // Ids are 1000000 plus the tree index. Pointing ignores the eight metres: tree 1 is about 50 m
    // from the hiker here.
    EXPECT_TRUE(tree_proxy_point(1000000 + 1));
    EXPECT_EQ(proxy.n, 1);
    // With three trees, 1000003 is the first id past the end and 999999 the last below the base. A
    // refusal leaves the proxy on tree 1.
    for (int bad : {1000000 + 3, 999999, -1, 2000000000}) EXPECT_FALSE(tree_proxy_point(bad)) << bad;
    EXPECT_EQ(proxy.n, 1);
}

TEST_F(Deadwood, TakesByRoomAndAxe) {
    const struct {
        int axe;
        int wood_before;  // of a cap of 12
        int lo, hi;
    } rows[] = {{1, 4, 2, 3}, {0, 4, 1, 2}, {1, 11, 1, 1}};
    for (const auto& r : rows) {
        for (int trial = 0; trial < 12; ++trial) {
            SCOPED_TRACE(r.axe * 100 + r.wood_before);
            pack_counts[0] = r.wood_before;
            pack_counts[13] = r.axe;
            held_item.kind = r.axe ? 13 : -1;
            // A zero stamp makes the tree ready again, so each trial starts with wood on it.
            tree_table.back[0] = 0.0f;
            tree_aim_update();
            deadwood_take(&proxy);
            const int got = pack_counts[0] - r.wood_before;
            EXPECT_GE(got, r.lo);
            EXPECT_LE(got, r.hi);
            EXPECT_EQ(last().rfind("+" + std::to_string(got) + " firewood", 0), 0u) << last();
            EXPECT_EQ(trip_wood, pack_counts[0]);
            EXPECT_EQ(proxy.used, 1);
        }
    }
    pack_counts[0] = 12;
    tree_table.back[0] = 0.0f;
    // proxy.used is still 1 from the last trial, yet the take gets as far as the room check. Being
    // refused costs the tree nothing.
    deadwood_take(&proxy);
    EXPECT_EQ(last(), "You can't carry more wood.");
    EXPECT_TRUE(tree_has_deadwood(0));
}

TEST_F(Deadwood, RegrowsFourteenToTwentySixHoursLater) {
    for (int trial = 0; trial < 20; ++trial) {
        deadwood_reset_all();
        pack_counts[0] = 0;
        clock_day = 1;
        clock_hour = 8.0f;
        tree_aim_update();
        deadwood_take(&proxy);
        const float back = tree_table.back[0];
        EXPECT_GE(back - hour_stamp(), 14.0f);
        EXPECT_LE(back - hour_stamp(), 26.0f);
        EXPECT_FALSE(tree_has_deadwood(0));
        EXPECT_TRUE(tree_has_deadwood(2)) << "other trees keep theirs";
        deadwood_take(&proxy);
        EXPECT_EQ(last(), "Nothing dead left on this one.");
        // If back is 52, twenty hours after day 1 at 8:00 (stamp 32), the hour becomes 28 and the
        // loop turns it into day 2, 4:00.
        clock_hour = back - 24.0f;  // day 1 + this hour is the back stamp
        clock_day = 1;
        while (clock_hour >= 24.0f) {
            clock_hour -= 24.0f;
            clock_day += 1;
        }
        EXPECT_TRUE(tree_has_deadwood(0));
        // The used flag is refreshed by aiming, not by the clock.
        tree_aim_update();
        EXPECT_EQ(proxy.used, 0);
    }
    EXPECT_FALSE(tree_has_deadwood(-1));
    EXPECT_FALSE(tree_has_deadwood(3));
}

TEST_F(Deadwood, BeetleKillAndAFullBarkPouch) {
    // This survey state cuts the take to a single piece, even with the axe in hand.
    survey_state.arc = 1;
    survey_state.event = 9;
    held_item.kind = 13;
    pack_counts[13] = 1;
    pack_counts[38] = carry_capacity(38);
    for (int trial = 0; trial < 30; ++trial) {
        pack_counts[0] = 0;
        tree_table.back[0] = 0.0f;
        tree_aim_update();
        deadwood_take(&proxy);
        EXPECT_EQ(pack_counts[0], 1);
        EXPECT_EQ(last().find("bark"), std::string::npos) << last();
    }
    // Thirty takes of one piece; the running total is untouched by emptying the pack between
    // trials.
    EXPECT_EQ(stat_wood, 30);
}
