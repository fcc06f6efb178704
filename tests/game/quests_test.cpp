// Standing and rewards, the sixteen quests with their events, re-checks and hand-ins, a guest's task
// reports, and the quests' trip keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/trip/game_start.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "party/net_role.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "tests/support/tmpdir.h"
#include "ui/settings.h"

namespace {

// Copies only the first count entries, so a test can hold on to the list while later calls clear
// or refill toast_lines.
std::vector<std::string> toasts() {
    return std::vector<std::string>(toast_lines.text, toast_lines.text + toast_lines.count);
}

// Matches a whole line at any position, so other toasts raised by the same call do not disturb a
// test, but one changed character in a message does.
bool toasted(const std::string& t) {
    for (const std::string& s : toasts())
        if (s == t) return true;
    return false;
}

// Quests, contracts, meters, photo roll and roles are all globals, so SetUp puts each one back to
// its start before every test and TearDown deletes the two tables. A test that swaps quest_table
// must put it back before it ends, or TearDown frees the wrong pointer.
struct QuestTest : ::testing::Test {
    void SetUp() override {
        species_init();
        quests_init();
        contracts_init();
        rep = party_rep = 0;
        money = 0;
        photo_roll.count = 0;
        trip_tracks = trip_fish_n = trip_fish_legend = trip_qdone = 0;
        wildlife_masks.fed_mask = 0;
        party_mode = 0;
        net_role = 0;
        // With autosave off a hand-in leaves the trip file alone, which the hand-in test checks
        // byte by byte.
        settings_autosave_every = 0;
        toast_clear();
    }
    void TearDown() override {
        party_mode = 0;
        net_role = 0;
        // The other suites run without the task tables, as before the game module starts.
        delete[] quest_table;
        // The pointer is cleared as well as freed because null is how the quest code tells that no
        // table exists yet.
        quest_table = nullptr;
        delete[] contract_slots;
        contract_slots = nullptr;
    }
    // Gives the table index of an exact title, or -1. Most callers use the result as an index
    // straight away, so a title changed in the table has to be changed here too.
    static int find(const char* title) {
        for (int i = 0; i < QUEST_COUNT; ++i)
            if (!strcmp(quest_table[i].title, title)) return i;
        return -1;
    }
    // Writes straight to the roll, one bit per species (bit 0 the deer, bit 1 the elk). No quest
    // event goes out, so progress moves only when something recounts the roll.
    static void photo(int species_mask, int legend_mask) {
        const int i = photo_roll.count++;
        photo_roll.mask[i] = species_mask;
        photo_roll.legend[i] = legend_mask;
    }
};

// Each case starts from its own two meter values, makes one call and compares money and both
// meters. Splitting a party reward is integer division that drops the fraction: 15 points on 10
// and 10 give 25 to the party and 10 + 7 = 17 to rep, and -5 gives 5 and 10 - 2 = 8.
TEST_F(QuestTest, MetersClampAndRewardsPayByKind) {
    struct Case {
        const char* what;
        int rep0, party0, kind, points;  // kind -1 standing_add, -2 rep_add, -3 party_rep_add, else reward_pay
        int money, rep1, party1;
    } cases[] = {
        {"standing_add caps at 100", 98, 0, -1, 5, 0, 100, 5},
        {"rep_add never below 0", 3, 0, -2, -5, 0, 0, 0},
        {"standing_add of a loss leaves the party meter", 10, 10, -1, -3, 0, 7, 10},
        {"party_rep_add caps at 100", 10, 95, -3, 10, 0, 10, 100},
        {"party reward: full to party, half to rep", 10, 10, 1, 15, 20, 17, 25},
        {"personal reward: full to both", 10, 10, 0, 15, 20, 25, 25},
        {"party reward of 1: half is 0", 10, 10, 1, 1, 0, 10, 11},
        {"party reward of -5: half is -2", 10, 10, 1, -5, 0, 8, 5},
        {"personal loss stays off the party meter", 10, 10, 0, -4, 0, 6, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rep = c.rep0;
        party_rep = c.party0;
        // Cleared for every case because the two paying cases would otherwise add up.
        money = 0;
        if (c.kind == -1) standing_add(c.points);
        else if (c.kind == -2) rep_add(c.points);
        else if (c.kind == -3) party_rep_add(c.points);
        else reward_pay(c.kind, c.money, c.points);
        EXPECT_EQ(money, c.money);
        EXPECT_EQ(rep, c.rep1);
        EXPECT_EQ(party_rep, c.party1);
        // The argument picks the meter: 1 reads the party's, 0 the player's own.
        EXPECT_EQ(standing_get(1), c.party1);
        EXPECT_EQ(standing_get(0), c.rep1);
    }
    rep = 50;
    // 50 plus the largest int does not fit in an int, so the clamp has to work without first
    // forming that sum.
    rep_add(2147483647);
    EXPECT_EQ(rep, 100) << "a huge count from a peer saturates";
    EXPECT_EQ(reward_text(1, 30), "+30 party rep");
    EXPECT_EQ(reward_text(0, 8), "+8 rep");
}

TEST_F(QuestTest, TableHoldsTheSixteenPaidAmountsAndTwoPartyQuests) {
    // In table order, because saves and task reports name a quest by its index; moving a row would
    // change the meaning of both.
    const int paid[QUEST_COUNT] = {20, 16, 30, 26, 20, 53, 133, 100, 40, 20, 46, 26, 146, 73, 63, 93};
    for (int i = 0; i < QUEST_COUNT; ++i) {
        EXPECT_EQ(quest_table[i].money, paid[i]) << quest_table[i].title;
        // Only 10 and 11 belong to the party, and the save test relies on those same two indices.
        EXPECT_EQ(quest_table[i].party, i == 10 || i == 11 ? 1 : 0) << i;
        EXPECT_EQ(quest_table[i].state, 0);
    }
    EXPECT_EQ(quest_table[1].giver, 0);
    EXPECT_EQ(quest_table[4].giver, 2);
    const std::string t13 = quest_table[13].text;
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // check.
    EXPECT_EQ(t13.rfind("Ada: \"", 0), 0u);
    EXPECT_EQ(t13.back(), '"');
    EXPECT_EQ(quest_label(10), "Ten trout (party)");
    // The count is added to the label once the quest is active; the same label in state 0, just
    // above, has none.
    quest_table[10].state = 1;
    quest_table[10].progress = 3;
    EXPECT_EQ(quest_label(10), "Ten trout (party)  (3/10)");
}

TEST_F(QuestTest, OffersFollowTheGatingMeter) {
    rep = 4;
    party_rep = 0;
    std::vector<std::string> offered;
    // Collected in table order and limited to giver 0, so the list below also fixes the order of
    // the offers.
    for (int i = 0; i < QUEST_COUNT; ++i)
        if (quest_table[i].giver == 0 && quest_available(i)) offered.push_back(quest_table[i].title);
    EXPECT_EQ(offered, (std::vector<std::string>{"Meadow count", "Read the ground", "Marmots on the rocks"}));
    rep = 100;
    // Even a full personal meter does not open it while the party meter is 0; the checks at 6 and
    // 10 place its threshold above 6 and no higher than 10.
    EXPECT_FALSE(quest_available(find("Ten trout"))) << "party quests follow the party meter";
    party_rep = 6;
    EXPECT_TRUE(quest_available(find("Fed and calm")));
    EXPECT_FALSE(quest_available(find("Ten trout")));
    party_rep = 10;
    EXPECT_TRUE(quest_available(find("Ten trout")));
    // Out-of-range indices are simply not available, including the -1 that find returns for an
    // unknown title.
    EXPECT_FALSE(quest_available(-1));
    EXPECT_FALSE(quest_available(16));
}

TEST_F(QuestTest, EventsAndRechecksAdvanceTheRightQuests) {
    // Accepting with a deer already on the roll: ready at once.
    photo(1 << 0, 0);
    quest_accept(find("Meadow count"));
    EXPECT_TRUE(toasted("Quest: Meadow count"));
    EXPECT_TRUE(toasted("Quest ready to turn in: Meadow count"));

    // A poor elk photo sends no good-photo event, but the re-check counts every elk on the roll.
    const int elk = find("An elk for the wall");
    // Setting the state by hand skips the toast and the recount that come with quest_accept, so
    // each step below shows one source of progress alone.
    quest_table[elk].state = 1;
    // An event of kind 0 for species 1 names the elk but is of a kind this quest does not listen
    // to, so nothing moves.
    quest_progress(0, 1, 1);
    EXPECT_EQ(quest_table[elk].progress, 0);
    photo(1 << 1, 0);
    toast_clear();
    quests_recheck();
    EXPECT_EQ(quest_table[elk].progress, 1);
    EXPECT_TRUE(toasted("Quest ready to turn in: An elk for the wall"));

    // The legendary trout landed from the shore sends no event; the next re-check counts it.
    const int tavrin = find("Old Tavrin");
    quest_table[tavrin].state = 1;
    trip_fish_legend = 1;
    EXPECT_EQ(quest_table[tavrin].progress, 0);
    quests_recheck();
    EXPECT_EQ(quest_table[tavrin].progress, 1);

    // Three horse feeds complete "Fed and calm" by events; a re-check counts only wild species fed.
    const int fed = find("Fed and calm");
    quest_table[fed].state = 1;
    // Arguments are kind, target and amount: three feedings of species 9, the horse, one at a
    // time.
    for (int k = 0; k < 3; ++k) quest_progress(7, 9, 1);
    EXPECT_EQ(quest_table[fed].progress, 3);
    // Put back by hand because a re-check can only raise progress; left at 3, the count of 2 would
    // not show.
    quest_table[fed].progress = 0;
    // Two bits set means two species fed, however often each was fed, so the tally gives 2 and not
    // a number of feedings.
    wildlife_masks.fed_mask = (1 << 0) | (1 << 3);
    quests_recheck();
    EXPECT_EQ(quest_table[fed].progress, 2);
    EXPECT_EQ(quest_tally(7, -1), 2);

    // A fourth fish on a complete "First catch" repeats the ready toast and keeps the progress.
    const int first = find("First catch");
    quest_table[first].state = 1;
    for (int k = 0; k < 3; ++k) quest_progress(4, 0, 1);
    // Removes the ready toast of the third fish, so the one found below must come from the fourth.
    toast_clear();
    quest_progress(4, 0, 1);
    EXPECT_EQ(quest_table[first].progress, 3);
    EXPECT_TRUE(toasted("Quest ready to turn in: First catch"));

    // A re-check never lowers progress; targets: -1 on the quest takes any species, -1 on the event
    // only quests of -1.
    quest_table[first].progress = 3;
    // The recount now finds 0 fish against a stored 3, and the larger number has to stay.
    trip_fish_n = 0;
    quests_recheck();
    EXPECT_EQ(quest_table[first].progress, 3);
    const int fox = find("Fox on film"), good = find("Three good photos");
    quest_table[fox].state = quest_table[good].state = 1;
    // An event without a species does not satisfy a quest that asks for the fox, while the event
    // for species 4 below counts for the quest that takes any species.
    quest_progress(0, -1, 1);
    EXPECT_EQ(quest_table[fox].progress, 0);
    quest_progress(8, 4, 1);
    EXPECT_EQ(quest_table[good].progress, 1);
    quest_progress(0, 3, 1);
    EXPECT_EQ(quest_table[fox].progress, 1);
}

TEST_F(QuestTest, HandInPaysAndSavesOnlyWithAutosave) {
    tvtest::TmpDir dir("tv-quests");
    // Points saving at a file of known content, so any write during the hand-in shows up as a
    // difference.
    trip_path_override = dir / "trip.json";
    const std::string before = "{\"day\":1}";
    ASSERT_TRUE(file_write_atomic(trip_path_override, before));

    const int ten = find("Ten trout");
    rep = party_rep = 0;
    quest_table[ten].state = 1;
    // Set to the goal of ten, as the hand-in is for a completed quest.
    quest_table[ten].progress = 10;
    quest_hand_in(ten);
    EXPECT_EQ(money, 46);
    // A party quest pays its 12 points in full to the party and half, 6, to the player.
    EXPECT_EQ(party_rep, 12);
    EXPECT_EQ(rep, 6);
    // State runs from 0, not taken, over 1, active, to 2, handed in.
    EXPECT_EQ(quest_table[ten].state, 2);
    EXPECT_EQ(trip_qdone, 1);
    EXPECT_TRUE(toasted("Ten trout: $46 and thanks."));

    const int meadow = find("Meadow count");
    quest_table[meadow].state = 1;
    quest_table[meadow].progress = 1;
    quest_hand_in(meadow);
    EXPECT_TRUE(toasted("Meadow count: $20 and thanks."));
    // A solo quest pays its 10 points in full to both meters: 6 + 10 = 16 here and 12 + 10 = 22
    // for the party.
    EXPECT_EQ(rep, 16);
    EXPECT_EQ(party_rep, 22);

    std::string after;
    ASSERT_TRUE(file_read_all(trip_path_override, &after));
    EXPECT_EQ(after, before) << "\"autosave_every\" 0: the hand-in writes nothing";
    // The override is global and would otherwise still name a path in this test's own directory
    // when later tests run.
    trip_path_override.clear();
}

// A guest with its host at peer 0: the four words of each queued task report.
struct GuestTest : QuestTest {
    // The base SetUp sets both roles to 0, so the guest's roles have to be set after it.
    void SetUp() override {
        QuestTest::SetUp();
        net_peer_open(0, 0x7F000001u, 27415, 1);
        party_mode = 2;
        net_role = 3;
    }
    void TearDown() override {
        net_peer_close(0);
        QuestTest::TearDown();
    }
    // Renders the newest message queued for the host as hex bytes in groups of four. Words are
    // little-endian, so quest 10 reads 0A000000. An empty queue gives an empty string, and a
    // message of another kind or one not marked reliable gives its kind, which makes a failed
    // comparison readable.
    static std::string last_report() {
        const NetPeer& p = net_peers[0];
        if (p.queue.empty()) return "";
        const NetMsg* m = p.queue.back();
        if (m->kind != 26 || !m->rel) return "kind " + std::to_string(m->kind);
        std::string hex;
        static const char* digits = "0123456789ABCDEF";
        for (int i = 0; i < m->len; ++i) {
            if (i && i % 4 == 0) hex += ' ';
            hex += digits[m->data[i] >> 4];
            hex += digits[m->data[i] & 15];
        }
        return hex;
    }
};

// The first word of a report tells what happened: 1 accepted, 2 handed in, 3 an event. The first
// two carry the quest index in the second word; an event carries kind, target and amount in the
// other three.
TEST_F(GuestTest, ReportsGoToTheHostAndOnlySoloQuestsCountHere) {
    const int ten = find("Ten trout"), first = find("First catch");
    quest_accept(ten);
    EXPECT_EQ(last_report(), "01000000 0A000000 00000000 00000000");
    EXPECT_EQ(quest_table[ten].state, 1);
    // Set directly, so no accept report for this quest gets into the queue.
    quest_table[first].state = 1;
    quest_progress(4, 0, 1);
    // The event is reported even though the solo quest also counts it here, because the guest
    // leaves party quests to the host.
    EXPECT_EQ(last_report(), "03000000 04000000 00000000 01000000");
    EXPECT_EQ(quest_table[first].progress, 1);
    EXPECT_EQ(quest_table[ten].progress, 0) << "the host counts the party quest";

    // Filled in by hand, since on a guest the event above left this count at 0.
    quest_table[ten].progress = 10;
    money = 0;
    quest_hand_in(ten);
    EXPECT_EQ(last_report(), "02000000 0A000000 00000000 00000000");
    EXPECT_EQ(quest_table[ten].state, 1) << "the host pays and sends the new state";
    EXPECT_EQ(money, 0);
    EXPECT_TRUE(toasted("Ten trout: handed in for the party."));
}

// The cases share one running count: the first brings it to 5, the next five must leave it there,
// and the last must stop at 10 although 5 plus the largest int would overflow.
TEST_F(QuestTest, HostCountsGuestEventsForPartyQuestsWithinTheTables) {
    party_mode = 1;
    net_role = 1;
    const int ten = find("Ten trout"), first = find("First catch");
    quest_table[ten].state = quest_table[first].state = 1;
    struct Case {
        int kind, target, amount, ten_after;
    } cases[] = {
        {4, 0, 5, 5},             // a teammate's catch of five counts five
        {4, 12, 1, 5},            // a target outside the species
        {9, 0, 1, 5},             // a kind outside the table
        {-1, 0, 1, 5},            //
        {4, 0, 0, 5},             // no event at all
        {4, 0, -3, 5},            // a negative amount takes nothing away
        {4, -1, 2147483647, 10},  // any species; the progress stops at the goal
    };
    for (const Case& c : cases) {
        party_quest_progress(c.kind, c.target, c.amount);
        EXPECT_EQ(quest_table[ten].progress, c.ten_after) << c.kind << " " << c.target << " " << c.amount;
    }
    EXPECT_EQ(quest_table[first].progress, 0) << "solo quests are the guest's own";
    // One short of the goal, so a single event completes the quest and raises the party's ready
    // toast.
    quest_table[ten].progress = 9;
    toast_clear();
    party_quest_progress(4, 0, 1);
    EXPECT_TRUE(toasted("Party quest ready to turn in: Ten trout"));
}

TEST_F(QuestTest, NothingCountsBeforeTheTableExists) {
    // The table is set aside instead of freed, so that TearDown still has it to delete.
    QuestSlot* keep = quest_table;
    quest_table = nullptr;
    quest_progress(4, 0, 1);
    party_quest_progress(4, 0, 1);
    quests_recheck();
    quest_accept(0);
    quest_hand_in(0);
    // Without a table there is no quest to remind of, and the radio falls back to its general
    // line.
    EXPECT_EQ(quest_radio_reminder(), "the notice board at the trailhead has work for a careful camper.");
    // Restored ahead of the last checks, which read only the toasts and the money.
    quest_table = keep;
    EXPECT_EQ(toast_lines.count, 0);
    EXPECT_EQ(money, 0);
}

// Takes the quests through the real save and load, with APPDATA pointing at a temporary directory
// so that no player's trip is touched.
struct QuestKeysTest : QuestTest {
    tvtest::TmpDir dir{"tv-quest-keys"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    void SetUp() override {
        setenv("APPDATA", dir.path.c_str(), 1);
        trip_path_override.clear();
        maps_register();
        map_current = map_list[0];
        map_current_id = map_list[0]->key;
        home_reset();
        QuestTest::SetUp();
        trip_state_reset();
    }
    static Val saved() {
        trip_save();
        std::string text;
        file_read_all(trip_path(), &text);
        return json_parse(text);
    }
    // The ASSERT macros need a function returning void and leave only this helper, so after a
    // failed load the test itself still runs on.
    static void load(const Val& obj) {
        ASSERT_TRUE(file_write_atomic(trip_path(), json_write(obj)));
        ASSERT_TRUE(trip_load());
    }
};

TEST_F(QuestKeysTest, RoundTripAndOlderShapes) {
    // Every quest gets a different progress, so a pair restored to the wrong index is noticed.
    for (int i = 0; i < QUEST_COUNT; ++i) {
        quest_table[i].state = i % 3;
        quest_table[i].progress = i + 1;
    }
    rep = 33;
    Val obj = saved();
    // Two integers for each of the sixteen quests, flat: quest i has its state at 2i and its
    // progress at 2i + 1.
    ASSERT_EQ(json_len(json_object_get(obj, "quests")), 32);
    ASSERT_EQ(json_len(json_object_get(obj, "party_quests")), 32);
    // Quest 10 has state 10 % 3 = 1, yet its place at index 20 here holds 0; the real pair is in
    // the other array, where index 21 is its progress of 11.
    EXPECT_EQ(json_as_int(json_at(json_object_get(obj, "quests"), 20)), 0) << "quest 10's pair is a party pair";
    EXPECT_EQ(json_as_int(json_at(json_object_get(obj, "party_quests"), 21)), 11);
    // Clears the table first, so the values checked below can only come from the file.
    quests_reset();
    load(obj);
    for (int i = 0; i < QUEST_COUNT; ++i) {
        EXPECT_EQ(quest_table[i].state, i % 3) << i;
        EXPECT_EQ(quest_table[i].progress, i + 1) << i;
    }

    // Without "party_quests" the party pairs come from "quests"; without "party_rep", the party
    // meter is the trip's "rep".
    Val old = obj;
    // A reference into the copy, so the two edits below are what the loop then carries into
    // trimmed.
    Val& q = json_object_get(old, "quests");
    q.kids[20] = json_int(1);
    q.kids[21] = json_int(7);
    Val trimmed = json_object();
    for (int k = 0; k < json_len(old); ++k)
        if (old.keys[k] != "party_quests" && old.keys[k] != "party_rep") json_object_set(trimmed, old.keys[k], old.kids[k]);
    load(trimmed);
    EXPECT_EQ(quest_table[10].state, 1);
    EXPECT_EQ(quest_table[10].progress, 7);
    EXPECT_EQ(party_rep, 33);

    // Twenty integers restore quests 0..9 and leave 12..15 at (0, 0).
    Val short_q = json_array();
    // Even places hold state 1 and odd ones progress 4, which makes ten full pairs.
    for (int k = 0; k < 20; ++k) json_array_push(short_q, json_int(k % 2 ? 4 : 1));
    json_object_set(trimmed, "quests", std::move(short_q));
    load(trimmed);
    for (int i = 0; i < QUEST_COUNT; ++i) {
        // The party pairs follow their own rule, described above, so only solo quests are
        // compared.
        if (quest_table[i].party) continue;
        EXPECT_EQ(quest_table[i].state, i < 10 ? 1 : 0) << i;
        EXPECT_EQ(quest_table[i].progress, i < 10 ? 4 : 0) << i;
    }
}

}  // namespace
