// Many malformed and edge-valued claim, station, crate, fire, placed-thing, sign and animal messages
// on both sides: nothing crashes, and no count, slot or holder leaves its range.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/hiker/use_dispatch.h"
#include "party/claims.h"
#include "render3d/scene/terrain_height.h"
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

// Reals from a peer that would overflow the ground's cell lookup, and a plant's regrowth day that
// the trip file's thousandths cannot hold, are dropped with their message.
TEST_F(ClaimsFuzz, FarPointsAndHugeDaysAreDropped) {
    claims_world::make();
    ASSERT_NE(height_field, nullptr);
    Thing* plant = nullptr;
    for (Thing* t : thing_list)
        if (t->kind == 23 && claim_id_of(t) >= 0) plant = t;
    ASSERT_NE(plant, nullptr);
    const uint8_t cid = (uint8_t)claim_id_of(plant);
    plant->x = 3.0f;
    plant->timer = 0.0f;
    const size_t things = thing_list.size();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        // Kind 35 from the host: pid 5 places a feed bag at x = 1e30.
        {"placement at x = 1e30", {0x1C, 0x00, 0x05, 0x00, 0x07, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"placement at z = -3.4e38", {0x1C, 0x00, 0x05, 0x00, 0x07, 0x00, 0x00, 0xC3, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        // Kind 23 from the host: the plant moved to x = 1e30, then to z = 100001.
        {"claim move to x = 1e30", {0x14, 0x00, cid, 0xC0, 0x00, 0x00, 0x00}},
        {"claim move to z = 100001", {0x14, 0x00, cid, 0x00, 0x00, 0xC6, 0x00}},
        // Kind 21 from the host: the plant taken until day 2143289344.
        {"plant taken until a day past the file's range", {0x12, 0x00, cid, 0x8D, 0x00}},
    };
    for (const Case& c : cases) {
        claims_world::feed(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(thing_list.size(), things) << c.what;
        EXPECT_EQ(plant->x, 3.0f) << c.what;
        EXPECT_EQ(plant->timer, 0.0f) << c.what;
    }
    // In range, the same messages land.
    const std::vector<uint8_t> move = {0x14, 0x00, cid, 0xC8, 0x00, 0x00, 0x00};
    claims_world::feed(move.data(), move.size());
    EXPECT_EQ(plant->x, 99999.0f);
    const std::vector<uint8_t> taken = {0x12, 0x00, cid, 0x01, 0x00};
    claims_world::feed(taken.data(), taken.size());
    EXPECT_EQ(plant->timer, 7.0f);
}
