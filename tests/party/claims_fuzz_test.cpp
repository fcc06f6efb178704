// Many malformed and edge-valued claim, station, crate, fire, placed-thing, sign and animal messages
// on both sides: nothing crashes, and no count, slot or holder leaves its range.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/hiker/use_dispatch.h"
#include "support/claims_world.h"

struct ClaimsFuzz : testing::Test {
    void TearDown() override { claims_world::clear(); }
};

TEST_F(ClaimsFuzz, MessagesKeepTheTablesInRange) {
    uint32_t r = 12345;
    auto next = [&] {
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        return r;
    };
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> bytes(1 + next() % 20);
        for (uint8_t& b : bytes) b = (uint8_t)next();
        claims_world::feed(bytes.data(), bytes.size());
        ASSERT_TRUE(pcrate_counts != nullptr);
        for (int k = 0; k < ITEM_KINDS; ++k) ASSERT_GE(pcrate_counts[k], 0) << round;
        ASSERT_GE(pcrate_money, 0) << round;
        for (int k = 0; k < ITEM_KINDS; ++k) ASSERT_GE(pack_counts[k], 0) << round;
        for (int s = 2; s <= 4; ++s) {
            const int i = s * 4;
            ASSERT_GE(station_slots.in[i], 0) << round;
            ASSERT_LE(station_slots.in[i], recipe_count()) << round;
            ASSERT_GE(station_slots.st[i], 0) << round;
            ASSERT_LE(station_slots.st[i], 2) << round;
        }
        ASSERT_GE(claim_state.tree, -1);
        ASSERT_LT(claim_state.tree, tree_table.count);
        hold_use.thing = nullptr;
    }
}
