// Many malformed and edge-valued task, announcement, legend, objective and world-state section
// payloads on both sides: nothing crashes, and every state, reputation and chapter stays in range.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/items/items.h"
#include "game/quests/quests.h"
#include "support/progress_world.h"

TEST(ProgressFuzz, MessagesKeepTheBoardsInRange) {
    uint32_t r = 424242;
    auto next = [&] {
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        return r;
    };
    // Words near the edges: small values, -1, the largest and smallest ints.
    static const uint32_t edge[8] = {0u, 1u, 2u, 3u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 200u};
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> bytes(1 + 4 * (next() % 40) + next() % 4);
        bytes[0] = (uint8_t)next();
        for (size_t i = 1; i + 3 < bytes.size(); i += 4) {
            const uint32_t w = next() % 3 ? edge[next() % 8] : next();
            for (int k = 0; k < 4; ++k) bytes[i + (size_t)k] = (uint8_t)(w >> (8 * k));
        }
        progress_world::feed(bytes.data(), bytes.size());
        for (int i = 0; i < QUEST_COUNT; ++i) {
            ASSERT_GE(quest_table[i].state, 0) << round;
            ASSERT_LE(quest_table[i].state, 2) << round;
        }
        for (int j = 0; j < SIDE_JOB_SLOTS; ++j) {
            ASSERT_GE(side_job_state.state[j], 0) << round;
            ASSERT_LE(side_job_state.state[j], 3) << round;
        }
        for (int s = 0; s < CONTRACT_SLOTS; ++s) ASSERT_TRUE(contract_slot_valid(contract_slots[s])) << round;
        ASSERT_GE(rep, 0);
        ASSERT_LE(rep, 100);
        ASSERT_GE(money, 0);
        ASSERT_GE(story_state.chapter, 0);
        ASSERT_LE(story_state.chapter, story_state.chapter_count);
    }
}
