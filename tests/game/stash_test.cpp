// The stash and the party crate: storing and taking with their limits, money, the guest's granted
// take and the saved keys.
#include <gtest/gtest.h>

#include "game/camp/stash.h"
#include "game/items/items.h"
#include "trip_fixture.h"

namespace {

// Moves items and dollars between the pack and a store, and checks the amount each call reports as
// moved. The own stash and the party crate share stash_store, and store_flag picks the target: 0
// the stash, 1 the crate. A move is cut to the least of what is asked, what the source holds and
// what the target has room for. The fixture empties the pack, both stores and the money after the
// base setup, so a test sets just the counts it needs.
struct Stash : TripTest {
    void SetUp() override {
        TripTest::SetUp();
        items_init();
        for (int& c : pack_counts) c = 0;
        stash_clear();
        pcrate_clear();
        store_flag = 0;
        money = 0;
    }
};

}  // namespace

TEST_F(Stash, StoringIsClampedToHeldAndRoom) {
    EXPECT_EQ(stash_capacity(), 40);
    stash_state.counts[5] = 38;  // 2 spaces left
    pack_counts[0] = 3;
    EXPECT_EQ(stash_store(0, 3), 2);
    EXPECT_EQ(pack_counts[0], 1);
    EXPECT_EQ(stash_state.counts[0], 2);
    EXPECT_EQ(stash_store(0, 1), 0) << "a full stash of 40 takes nothing more";
    EXPECT_EQ(stash_room_left(), 0);
    gear_tiers[14] = 1;
    EXPECT_EQ(stash_capacity(), 90);
    // Tier 5 gives the same 300 as tier 3: the capacity stops growing there.
    for (const auto& [tier, cap] : {std::pair{2, 160}, {3, 300}, {5, 300}}) {
        gear_tiers[14] = tier;
        EXPECT_EQ(stash_capacity(), cap) << tier;
    }
    // Never the Supply crate; never a kind outside the table.
    pack_counts[25] = 1;
    EXPECT_FALSE(storable(25));
    EXPECT_EQ(stash_store(25, 1), 0);
    // Kinds run from 0 to 64, so -1 and 65 are the nearest ones outside.
    for (int k : {-1, 65, 1000}) {
        EXPECT_EQ(stash_store(k, 1), 0) << k;
        EXPECT_EQ(stash_take(k, 1), 0) << k;
    }
}

TEST_F(Stash, StoringTheLastHeldToolOrTheWornJacket) {
    pack_counts[13] = 1;
    hold_item(13);
    ASSERT_EQ(held_item.kind, 13);
    EXPECT_EQ(stash_store(13, 1), 1);
    // With the last one gone from the pack, the hand must be empty and, below, the jacket off.
    EXPECT_EQ(held_item.kind, -1);
    pack_counts[19] = 1;
    jacket_worn = 1;
    EXPECT_EQ(stash_store(19, 5), 1);
    EXPECT_EQ(jacket_worn, 0);
}

TEST_F(Stash, TakingIsClampedToTheStoreAndThePacksRoom) {
    stash_state.counts[4] = 10;  // Rope, cap 6
    pack_counts[4] = 3;
    // Ten are asked for and ten are there, but the pack has room for 6 - 3 = 3.
    EXPECT_EQ(stash_take(4, 10), 3);
    EXPECT_EQ(pack_counts[4], 6);
    EXPECT_EQ(stash_state.counts[4], 7);
    EXPECT_EQ(stash_take(4, 10), 0) << "a full pack takes nothing";
    // store_all in kind order, then the crate's own capacity of 200.
    pack_counts[0] = 5;
    pack_counts[1] = 4;
    // The pack holds 6 + 5 + 4 = 15 and the stash, with 7 in it, has room for 33, so all of it
    // goes.
    EXPECT_EQ(store_all(), 15);
    store_flag = 1;
    pcrate_counts[2] = 199;
    pack_counts[3] = 4;
    EXPECT_EQ(stash_store(3, 4), 1);
    EXPECT_EQ(pcrate_room_left(), 0);
}

TEST_F(Stash, MoneyAndTheGrantedTake) {
    money = 25;
    EXPECT_EQ(store_money_put(30), 25);
    EXPECT_EQ(money, 0);
    EXPECT_EQ(stash_state.money, 25);
    EXPECT_EQ(store_money_take(10), 10);
    EXPECT_EQ(money, 10);
    EXPECT_EQ(store_money_put(0), 0);

    pcrate_counts[4] = 5;
    pcrate_take_granted(4, 2);
    EXPECT_EQ(pack_counts[4], 2);
    EXPECT_EQ(pcrate_counts[4], 3);
    EXPECT_EQ(toast_texts().back(), "2 Rope out of the party crate.");
    // Cleared so that the count of 0 below proves the refused calls say nothing.
    toast_clear();
    for (int k : {-1, 65}) pcrate_take_granted(k, 2);
    pcrate_take_granted(4, 0);
    EXPECT_EQ(toast_lines.count, 0);
    EXPECT_EQ(pack_counts[4], 2);
}

TEST_F(Stash, SavedKeys) {
    // The first and the last kind, so an array cut short at either end would show.
    stash_state.counts[0] = 4;
    stash_state.counts[64] = 2;
    stash_state.money = 17;
    pcrate_counts[7] = 9;
    pcrate_money = 3;
    Val obj = json_object();
    stash_to_json(obj);
    pcrate_to_json(obj);
    EXPECT_EQ(json_len(json_object_get(obj, "stash")), 65);
    // Both stores are emptied in between, so the values checked can only come from the saved
    // object.
    stash_clear();
    pcrate_clear();
    stash_from_json(obj);
    pcrate_from_json(obj);
    EXPECT_EQ(stash_state.counts[0], 4);
    EXPECT_EQ(stash_state.counts[64], 2);
    EXPECT_EQ(stash_state.money, 17);
    EXPECT_EQ(pcrate_counts[7], 9);
    EXPECT_EQ(pcrate_money, 3);
    // Without "stash": an empty stash with the saved money; a short array fills what it holds.
    Val only = json_object();
    json_object_set(only, "stash_money", json_int(8));
    // The stash still holds six items here; the total of 0 shows that loading empties it first.
    stash_from_json(only);
    EXPECT_EQ(stash_total(), 0);
    EXPECT_EQ(stash_state.money, 8);
    Val shortarr = json_object();
    Val a = json_array();
    json_array_push(a, json_int(3));
    json_object_set(shortarr, "stash", std::move(a));
    stash_from_json(shortarr);
    EXPECT_EQ(stash_state.counts[0], 3);
    EXPECT_EQ(stash_total(), 3);
}
