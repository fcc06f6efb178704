// Ada's contracts: the draws that make them, the daily renewal, events, first light at a sign, the
// hand-in and its pay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/quests/records.h"
#include "game/story/story.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "runtime/rnd.h"

namespace {

// Copies the toast lines out, so a test can look at the newest one with back(). That needs at
// least one toast to be present.
std::vector<std::string> toasts() {
    return std::vector<std::string>(toast_lines.text, toast_lines.text + toast_lines.count);
}

// Starts each test from day 1 at eight in the morning, solo, with no money, rep, things or toasts.
// The contract code works on globals, so a value left by an earlier test would change the results
// here.
struct ContractTest : ::testing::Test {
    // The thing list holds a pointer to this member, so TearDown empties the list before the
    // fixture goes away.
    Thing sign{};
    void SetUp() override {
        species_init();
        quests_init();
        contracts_init();
        records_reset();
        rep = party_rep = money = 0;
        party_mode = net_role = 0;
        clock_day = 1;
        clock_hour = 8.0f;
        survey_state.arc = 0;
        survey_state = SurveyState{};
        hiker_state = {};
        thing_list.clear();
        toast_clear();
    }
    void TearDown() override {
        thing_list.clear();
        // The other suites run without the task tables, as before the game module starts.
        delete[] quest_table;
        quest_table = nullptr;
        delete[] contract_slots;
        contract_slots = nullptr;
    }
    // Writes an open slot directly, with progress and state 0 and today as its day, so a test does
    // not depend on the random draws.
    static void set(int slot, int kind, int target, int count, int money_, int rep_) {
        contract_slots[slot] = ContractSlot{kind, target, count, 0, money_, rep_, 0, clock_day};
    }
};

TEST_F(ContractTest, DrawsMakeTheSameOffersFromTheSameState) {
    struct Case {
        int day;
        const char* text[3];
        int money[3], rep[3];
    } cases[] = {
        {2, {"A good photo of elk", "Count 3 marmot", "A good photo of red fox"}, {60, 36, 40}, {5, 3, 5}},
        {95, {"A good photo of elk", "Count 3 marmot", "A good photo of red fox"}, {90, 54, 60}, {5, 3, 5}},
    };
    for (const Case& c : cases) {
        // The seed is set again for each case, so both days see identical draws and only the day
        // can change the pay.
        rnd_state = 0x12345678u;
        clock_day = c.day;
        for (int s = 0; s < 3; ++s) contract_generate(s);
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(contract_text(s), c.text[s]) << c.day << " slot " << s;
            EXPECT_EQ(contract_slots[s].money, c.money[s]) << c.day << " slot " << s;
            EXPECT_EQ(contract_slots[s].rep, c.rep[s]) << c.day << " slot " << s;
            EXPECT_EQ(contract_slots[s].day, c.day);
            EXPECT_EQ(contract_slots[s].state, 0);
        }
    }
    // Every draw over many states stays within the offer table; the eagle never asks for a photo.
    rnd_state = 99u;
    // The generator runs on across the three days, giving 1200 different offers in all.
    for (int day : {2, 55, 95}) {
        clock_day = day;
        for (int k = 0; k < 400; ++k) {
            contract_generate(0);
            const ContractSlot& c = contract_slots[0];
            ASSERT_TRUE(contract_slot_valid(c));
            if (c.kind == 1) {
                EXPECT_NE(c.target, 8);
            }
            if (c.kind == 3 && c.count == 5 && day == 95) {
                // Trout pay 9 each in the offers used here (18 for two, 27 for three), so five
                // make 45. Half as much again is 67.5, and the fraction is dropped.
                EXPECT_EQ(c.money, 67) << "deep-winter Catch 5 trout";
            }
            if (c.kind == 0 || c.kind == 1) {
                EXPECT_NE(c.target, 9);
            }
        }
    }
    // The draw number is not the kind: draws 2 and 3 give kinds 3 and 5, which steps over the
    // retired kinds 2 and 4.
    EXPECT_EQ(contract_kind_for_draw(0), 0);
    EXPECT_EQ(contract_kind_for_draw(2), 3);
    EXPECT_EQ(contract_kind_for_draw(3), 5);
}

TEST_F(ContractTest, SurveyEventsMoveFirstLightOffClosedRoutes) {
    survey_state.arc = 1;
    // Event 7 rules out sign 2 and event 8 rules out sign 3. Both start from the same seed, so the
    // event is what differs between the two runs.
    for (int ev : {7, 8}) {
        survey_state.event = ev;
        rnd_state = 4711u;
        for (int k = 0; k < 300; ++k) {
            contract_generate(1);
            // Only kind 5 names a sign in its target; for the other kinds the number means
            // something else.
            if (contract_slots[1].kind != 5) continue;
            EXPECT_NE(contract_slots[1].target, ev == 7 ? 2 : 3);
        }
    }
}

TEST_F(ContractTest, RenewalFillsEmptyHandedInAndOldSlots) {
    contracts_refresh();
    for (int s = 0; s < 3; ++s) EXPECT_GE(contract_slots[s].kind, 0) << "the first night fills them";
    // The reset empties the slots without drawing new offers, which is why the board then has
    // nothing to show.
    contracts_reset();
    EXPECT_EQ(contract_slots[0].kind, -1);
    EXPECT_EQ(contract_board(0, 0, 800), 0) << "day one: nothing on the board";

    clock_day = 3;
    contracts_refresh();
    // Slot 1 is made ready to show that readiness does not protect a contract from the age limit.
    contract_slots[1].state = 1;
    // On days 4 and 9 the contracts are one and six days old, so they stay. On day 10 they are 10
    // - 3 = 7 days old and all three are replaced.
    for (int day : {4, 9}) {
        clock_day = day;
        contracts_refresh();
        for (int s = 0; s < 3; ++s) EXPECT_EQ(contract_slots[s].day, 3) << day;
    }
    clock_day = 10;
    contracts_refresh();
    for (int s = 0; s < 3; ++s) EXPECT_EQ(contract_slots[s].day, 10) << "made 7 days ago, ready or not";
    // State 2 renews at the next refresh whatever its age: slot 2 is only one day old here, while
    // slot 0 of the same age stays.
    contract_slots[2].state = 2;
    clock_day = 11;
    contracts_refresh();
    EXPECT_EQ(contract_slots[2].day, 11);
    EXPECT_EQ(contract_slots[0].day, 10);
}

TEST_F(ContractTest, EventsCountForMatchingOpenSlots) {
    set(0, 0, 4, 3, 36, 3);
    set(1, 3, -1, 2, 18, 3);
    set(2, 3, -1, 4, 36, 3);
    // Three marmots in one sightings scan.
    for (int k = 0; k < 3; ++k) life_list_first_seen(4);
    EXPECT_EQ(contract_slots[0].state, 1);
    EXPECT_EQ(toasts().back(), "Ready to hand in: Count 3 marmot");
    life_list_first_seen(4);
    EXPECT_EQ(contract_slots[0].progress, 3) << "a ready slot takes no more";
    // Slots 1 and 2 are both open and of kind 3, so one fish moves each of them from 0 to 1.
    contract_event_trout();
    EXPECT_EQ(contract_slots[1].progress, 1);
    EXPECT_EQ(contract_slots[2].progress, 1) << "an event of -1 advances every open slot of the kind";
    // Out-of-table values from a peer and amounts above 1.
    contract_progress(3, -1, 50);
    EXPECT_EQ(contract_slots[2].progress, 2);
    EXPECT_EQ(contract_slots[1].state, 1);
    // Two targets outside the table, a retired kind, and amounts of zero and below. Slot 2 is
    // still open at 2 of 4, so a wrongly counted kind 3 event would show.
    struct Bad {
        int kind, target, amount;
    } bad[] = {{3, 10, 1}, {3, -2, 1}, {2, -1, 1}, {3, -1, 0}, {3, -1, -7}};
    for (const Bad& b : bad) {
        contract_progress(b.kind, b.target, b.amount);
        EXPECT_EQ(contract_slots[2].progress, 2) << b.kind << " " << b.target << " " << b.amount;
    }
    set(0, 1, 1, 1, 60, 5);
    // 54 and 55 stand on either side of the lowest score that counts. The 80 for species 0 shows
    // that a high score does not make up for the wrong target.
    contract_event_photo(1, 54);
    EXPECT_EQ(contract_slots[0].progress, 0) << "54 is not a good photo";
    contract_event_photo(0, 80);
    EXPECT_EQ(contract_slots[0].progress, 0) << "another species";
    contract_event_photo(1, 55);
    EXPECT_EQ(contract_slots[0].state, 1);
}

TEST_F(ContractTest, FirstLightAtTheSign) {
    sign.kind = 6;
    // The sign's id is what the slot's target is compared with, so target 3 means this sign.
    sign.id = 3;
    sign.active = 1;
    sign.x = 100.0f;
    sign.z = 50.0f;
    thing_list.push_back(&sign);
    struct Case {
        float hour, dist;
        // The hours test a window that is closed at 4.99 and again at 8.0 but open at 7.9. The
        // distances put the edge of the sign's reach between 29.9 and 31 metres.
        int ready;
    } cases[] = {{4.99f, 5.0f, 0}, {5.5f, 5.0f, 1}, {8.0f, 5.0f, 0}, {5.5f, 31.0f, 0}, {7.9f, 29.9f, 1}};
    for (const Case& c : cases) {
        set(0, 5, 3, 1, 26, 4);
        toast_clear();
        clock_hour = c.hour;
        // The offset is along x alone, so the distance to the sign is exactly c.dist.
        hiker_state.x = sign.x + c.dist;
        hiker_state.z = sign.z;
        contracts_tick();
        EXPECT_EQ(contract_slots[0].state, c.ready) << c.hour << " h, " << c.dist << " m";
        if (c.ready) {
            EXPECT_EQ(toasts().back(), "Ready to hand in: Be at the Summit sign at first light");
        }
    }
    set(0, 5, 2, 1, 26, 4);
    // Hour and place are both right now. The slot asks for sign 2 and the hiker stands at sign 3,
    // so the target alone keeps it open.
    hiker_state.x = sign.x;
    clock_hour = 6.0f;
    contracts_tick();
    EXPECT_EQ(contract_slots[0].state, 0) << "only the slot's own sign counts";
}

TEST_F(ContractTest, HandInPaysAsAPartyRewardAndRenews) {
    clock_day = 5;
    set(0, 3, -1, 3, 27, 5);
    contract_hand_in(0);
    EXPECT_EQ(money, 0) << "an open slot hands in nothing";
    // The state alone makes the slot payable here; progress is set to match so that it looks like
    // a finished contract.
    contract_slots[0].state = 1;
    contract_slots[0].progress = 3;
    contract_hand_in(0);
    EXPECT_EQ(money, 27);
    // The contract's rep of 5 goes to party_rep in full, while the hiker's own rep gains only 2.
    EXPECT_EQ(rep, 2);
    EXPECT_EQ(party_rep, 5);
    EXPECT_EQ(ct_total, 1);
    EXPECT_EQ(toasts().back(), "Catch 3 trout - done. $27 and Ada's thanks.");
    EXPECT_EQ(contract_slots[0].state, 0) << "a new contract at once";
    EXPECT_EQ(contract_slots[0].day, 5);
    // The count of the new contract is drawn at random, so the expected text is built from the
    // slot itself.
    EXPECT_EQ(contract_progress_text(0), "0/" + std::to_string(contract_slots[0].count));
    // Numbers on both sides of the valid slots 0 to 2 are ignored, and the total stays at 1.
    contract_hand_in(3);
    contract_hand_in(-1);
    EXPECT_EQ(ct_total, 1);
}

TEST_F(ContractTest, TextsHintsAndProgress) {
    set(0, 5, 0, 1, 26, 4);
    set(1, 0, 7, 2, 30, 3);
    set(2, 3, -1, 4, 36, 3);
    EXPECT_EQ(contract_text(0), "Be at the Lakeshore sign at first light");
    EXPECT_EQ(contract_hint(0), "Between five and eight in the morning.");
    EXPECT_EQ(contract_progress_text(0), "0/1");
    EXPECT_EQ(contract_text(1), "Count 2 raven");
    EXPECT_EQ(contract_hint(1), "Get a proper look at that many, at any distance you like.");
    EXPECT_EQ(contract_text(2), "Catch 4 trout");
    EXPECT_EQ(contract_hint(2), "Any trout counts. Old Tavrin counts for one.");
    contract_slots[2].state = 2;
    EXPECT_EQ(contract_progress_text(2), "ready to hand in");
}

}  // namespace
