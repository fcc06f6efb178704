// Contract and quest keys as a damaged or edited trip hands them over: retired kinds and values no
// list holds are made anew, short arrays restore what they cover, and no text reads outside a list.
#include <gtest/gtest.h>

#include <string>

#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/trip/world_step.h"
#include "runtime/json.h"
#include "runtime/rnd.h"

namespace {

// Builds the species, quest and contract tables anew for each test, because the loaders and text
// calls below index into them. The tables are heap globals, so TearDown has to release them.
struct ContractLoadTest : ::testing::Test {
    void SetUp() override {
        species_init();
        quests_init();
        contracts_init();
        // Day 17 differs from the 12 stored in the slots, so a slot's day tells a restored
        // contract from a newly made one.
        clock_day = 17;
    }
    void TearDown() override {
        // The other suites run without the task tables, as before the game module starts.
        delete[] quest_table;
        // The pointer is cleared after the delete, so a later reader sees no table rather than
        // freed memory.
        quest_table = nullptr;
        delete[] contract_slots;
        contract_slots = nullptr;
    }
    // Each argument is one slot's eight numbers: kind, target, count, progress, money, rep, state,
    // day. The three are joined into one flat array, so slot 1 begins at element 8.
    static std::string slots(const std::string& a, const std::string& b, const std::string& c) {
        return "{\"ct_total\":6,\"contracts\":[" + a + "," + b + "," + c + "]}";
    }
};

TEST_F(ContractLoadTest, BadSlotsAreMadeAnewOnTheLoadedDay) {
    const std::string good = "3,-1,3,1,27,3,0,12";
    struct Case {
        const char* what;
        std::string slot0;
        bool kept;
    } cases[] = {
        {"a kept trout contract", good, true},
        {"retired kind 4", "4,2,3,0,20,3,0,12", false},
        {"retired kind 2", "2,0,1,0,20,3,1,12", false},
        {"kind 7", "7,0,1,0,20,3,0,12", false},
        {"kind 1 with target 12", "1,12,1,0,40,5,0,12", false},
        {"kind 0 with target -1", "0,-1,3,0,30,3,0,12", false},
        {"kind 5 with sign 4", "5,4,1,0,26,4,0,12", false},
        {"kind 5 with sign -1", "5,-1,1,0,26,4,0,12", false},
        {"state 3", "3,-1,3,1,27,3,3,12", false},
        {"an empty slot", "-1,0,0,0,0,0,0,0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only slot 0 varies. Sound neighbours show that replacing one slot neither shifts nor
        // replaces the next.
        contracts_load(json_parse(slots(c.slot0, good, good)));
        EXPECT_EQ(ct_total, 6);
        const ContractSlot& s = contract_slots[0];
        EXPECT_TRUE(contract_slot_valid(s));
        // A kept contract still has day 12 and a replaced one has the current day 17. The empty
        // slot counts as kept, but its own day is 0.
        EXPECT_EQ(s.day, c.kept ? (s.kind < 0 ? 0 : 12) : 17);
        EXPECT_EQ(contract_slots[1].day, 12);
        EXPECT_FALSE(contract_text(0).empty());
    }
}

TEST_F(ContractLoadTest, ShortArraysRestoreWhatTheyCover) {
    // Twenty numbers cover two slots of eight and half of a third. The four left over are not
    // enough for slot 2, and the absent ct_total reads as 0.
    contracts_load(json_parse("{\"contracts\":[3,-1,3,1,27,3,0,12,0,4,2,0,30,3,0,12,5,1,1,0]}"));
    EXPECT_EQ(contract_slots[0].kind, 3);
    EXPECT_EQ(contract_slots[1].kind, 0);
    EXPECT_EQ(contract_slots[1].target, 4);
    EXPECT_EQ(contract_slots[2].kind, -1) << "slot 2 waits for the next rollover";
    EXPECT_EQ(ct_total, 0);
    // Each of these must also clear what the load before it restored, so a missing or mistyped
    // list ends in empty slots, not in old ones.
    for (const char* t : {"{}", "{\"contracts\":7}", "{\"contracts\":[\"x\",{},[]]}", "[]"}) {
        contracts_load(json_parse(t));
        for (int s = 0; s < CONTRACT_SLOTS; ++s) EXPECT_EQ(contract_slots[s].kind, -1) << t;
    }
}

TEST_F(ContractLoadTest, RandomArraysNeverLeaveTheLists) {
    rnd_seed(31337);
    for (int round = 0; round < 3000; ++round) {
        // Subtracting 2^30 turns the smaller draws negative, so the total is tried on both sides
        // of zero.
        std::string a = "{\"ct_total\":" + std::to_string(rnd_next() - 1073741824) + ",\"contracts\":[";
        const int n = rnd_below(30);
        // Most values lie near the valid ranges, so some slots pass; the factor turns 12 into
        // 1199988 and -3 into -299997. Counts that are not a multiple of eight also cut slots
        // short.
        for (int k = 0; k < n; ++k) a += (k ? "," : "") + std::to_string(rnd_between(-3, 12) * (rnd_chance(10) ? 99999 : 1));
        a += "],\"quests\":[";
        for (int k = 0; k < n + 4; ++k) a += (k ? "," : "") + std::to_string(rnd_between(-5, 2147483) - 5);
        a += "]}";
        const Val v = json_parse(a);
        // Nothing is reset between rounds, so each load has to cope with whatever the last one
        // left behind.
        contracts_load(v);
        quests_load_solo(v);
        quests_load_party(v);
        for (int s = 0; s < CONTRACT_SLOTS; ++s) {
            ASSERT_TRUE(contract_slot_valid(contract_slots[s])) << a;
            // The returned texts are dropped on purpose: the calls only have to index their lists
            // with whatever the load let through.
            contract_text(s);
            contract_hint(s);
            contract_progress_text(s);
        }
        for (int i = 0; i < QUEST_COUNT; ++i) quest_label(i);
        quests_recheck();
        quest_radio_reminder();
    }
}

}  // namespace
