// The party's shared progress on small fixtures: task reports and announcements through the real
// dispatcher and message reader, the task watch, the task, objectives, side-job and contract sections
// of the world state, the party's rule per step kind, and legend catches told to the party.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/collapse.h"
#include "game/trip/home.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party_roles.h"
#include "party/dispatch.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/net_state.h"
#include "party/party_hooks.h"
#include "party/party_legends.h"
#include "party/party_objectives.h"
#include "party/party_play.h"
#include "party/party_sync.h"
#include "party/players.h"
#include "party/sidejob_sync.h"
#include "party/task_boards.h"
#include "queued_words.h"
#include "support/tmpdir.h"
#include "ui/settings.h"

namespace {

using namespace partytest;

// Counts the toast lines that contain the text at least once, so a line holding it twice still
// adds 1. Matching is by substring, which lets a test count a whole family of toasts such as "took
// on:".
int toasts_with(const std::string& text) {
    int n = 0;
    for (int i = 0; i < toast_lines.count; ++i) n += toast_lines.text[i].find(text) != std::string::npos;
    return n;
}

// Fixture over the program's own globals. SetUp puts the boards, purse, clocks and party state
// into a known alone state, and a test then picks a side with as_host or as_guest. Several tests
// call TearDown and SetUp by hand to change sides or start the next case, so a value a test
// depends on has to be set again after that pair.
struct ProgressTest : ::testing::Test {
    std::vector<Thing*> saved_things, saved_crates, own;

    void SetUp() override {
        // The live lists are put aside and emptied, so a test that counts or searches figures
        // meets just the ones it made itself.
        saved_things = thing_list;
        saved_crates = side_crates;
        thing_list.clear();
        side_crates.clear();
        net_init();
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        ply_init();
        ply_clear();
        quests_init();
        quests_reset();
        // Sharing is off for every quest, and below for every side job, whatever the init calls
        // set. Each test then turns on the few slots it needs, and a change on another slot shows
        // a fault in the sharing check.
        for (int i = 0; i < QUEST_COUNT; ++i) quest_table[i].party = 0;
        side_jobs_init();
        side_jobs_reset();
        for (int j = 0; j < SIDE_JOB_SLOTS; ++j) side_job_table.party[j] = 0;
        contracts_init();
        contracts_reset();
        ct_total = 0;
        money = 0;
        rep = party_rep = 0;
        settings_autosave_every = 0;
        story_banner = {"", 0.0f};
        // The clock starts well above 0, and the day is 3 to match the last field of the contract
        // slots used below. Tests on refused world states look for this 3 to see that the day did
        // not move.
        net_clock = 100.0f;
        clock_day = 3;
        current_look.name = "Self";
        wildlife_masks = WildlifeMasks{};
        legend_fish_party = 0;
        trip_fish_legend = 0;
        sp_seed = 1;
        sp_party_seed = 0;
        sp_leader = 0;
        hiker_state.x = 5.0f;
        hiker_state.z = 6.0f;
        party_sync_reset();
        toast_clear();
    }
    void TearDown() override {
        // Peers and players go first, then the role, so the next SetUp starts from no party at
        // all.
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        ply_clear();
        net_role = 0;
        party_mode = 0;
        net_self_pid = 0;
        party_sync_reset();
        // The saved lists come back before the figures are deleted, so thing_list does not hold
        // freed pointers afterwards.
        thing_list = saved_things;
        side_crates = saved_crates;
        for (Thing* t : own) delete t;
    }

    // Makes an active figure, puts it in thing_list and records it in own, which deletes it at
    // TearDown. A test that keeps the pointer in a global must clear that global before it ends.
    Thing* thing(int kind, int id) {
        Thing* t = new Thing{};
        t->kind = kind;
        t->id = id;
        t->active = 1;
        t->owner = -1;
        thing_list.push_back(t);
        own.push_back(t);
        return t;
    }
    // On the host side two guests are ready: slot 1 is Ana with pid 2 and slot 2 is Ben with pid
    // 3, while the host itself reports as pid 1.
    void as_host() { party_roles_host(); }
    // On the guest side the host is peer slot 0 and the local hiker has pid 2. Ben is still known
    // as player 3.
    void as_guest() { party_roles_guest(); }
    void member(int slot, int pid, const char* name) { party_roles_member(slot, pid, name); }
    // A message of words as received from a peer slot, through the dispatcher.
    static void feed(int slot, int kind, const std::vector<int>& words) {
        // The dispatcher is given the payload length in bytes, hence 4 per word. A case with too
        // few words therefore arrives as a truly short message.
        receive(words);
        net_dispatch(slot, (int)words.size() * 4, kind);
    }
    // Takes raw bytes rather than words, for payloads with text in them or cut at a chosen byte.
    static void feed_bytes(int slot, int kind, const std::vector<uint8_t>& b) {
        msg_in_load(b.data(), (int)b.size());
        net_dispatch(slot, (int)b.size(), kind);
    }
    static void clear_outboxes() {
        for (int i = 0; i < NET_PEERS; ++i) sent(i);
    }
    // A task section with every slot not shared but the given job, read as a guest reads it.
    static void task_section_job(int job, int st, int pr) {
        // The section is a flat run of pairs, state then progress, with the quests first and the
        // side jobs after them. Job j therefore sits at pair QUEST_COUNT + j, and a state of -1
        // marks a slot the host does not share.
        std::vector<int> w;
        for (int i = 0; i < QUEST_COUNT + SIDE_JOB_SLOTS; ++i) {
            const bool it = i == QUEST_COUNT + job;
            w.push_back(it ? st : -1);
            w.push_back(it ? pr : 0);
        }
        receive(w);
        party_task_state_read(1);
    }
    // What world_state_write queued, loaded as received.
    static std::vector<uint8_t> world_state_bytes() {
        // The bytes are copied out of msg_out because the next msg_begin reuses that buffer. The
        // copy lets a test write as host, restart as guest and then read the same state.
        msg_begin();
        world_state_write();
        return std::vector<uint8_t>(msg_out.buf, msg_out.buf + msg_out.pos);
    }
};

// ---- task reports ----

TEST_F(ProgressTest, TaskReportsOnTheHost) {
    as_host();
    quest_table[3].party = 1;
    quest_table[5].party = 1;
    quest_table[5].state = 1;
    quest_table[5].progress = quest_table[5].count;
    quest_table[9].party = 1;
    quest_table[9].state = 1;  // not yet at its count
    quest_table[1].party = 1;
    quest_table[1].state = 1;  // Read the ground: kind 1, any species, count 5
    // Jobs 1 and 2 carry bit masks, job 9 is the fire watch that the host alone counts, and job 5
    // starts done. Together they cover the merge, the host's own progress and the refusal to
    // reopen a job.
    for (int j : {1, 2, 4, 5, 9}) side_job_table.party[j] = 1;
    side_job_state.state[1] = side_job_state.state[9] = 1;
    side_job_state.progress[9] = 4;
    side_job_state.state[5] = 2;
    side_job_state.progress[5] = 1;
    // The fields run kind, target, count, progress, money, rep, state, day. Slot 0 needs one dawn,
    // slot 1 wants three of species 2, and slot 2 has another kind with target -1, so one event
    // can match slot 1 alone.
    contract_slots[0] = ContractSlot{5, 1, 1, 0, 30, 4, 0, 3};
    contract_slots[1] = ContractSlot{0, 2, 3, 0, 20, 2, 0, 3};
    contract_slots[2] = ContractSlot{3, -1, 2, 0, 25, 2, 0, 3};
    struct Case {
        const char* what;
        int slot;
        std::vector<int> words;
    };
    // The first word selects the report: 1 takes a quest, 2 hands one in, 3 is a quest event, 5
    // carries a side job's state and progress, 7 is a contract event and 8 a dawn. The cases run
    // on the same boards without a reset, so their order counts: "taken twice" needs the take
    // before it, and "ready over taken" needs job 9 still at state 1.
    const Case cases[] = {
        {"short", 1, {5, 1, 1}},
        {"quest out of range", 1, {1, 16, 0, 0}},
        {"quest not shared", 1, {1, 0, 0, 0}},
        {"quest taken", 1, {1, 3, 0, 0}},
        {"taken twice", 2, {1, 3, 0, 0}},
        {"hand-in short of the count", 1, {2, 9, 0, 0}},
        {"hand-in", 2, {2, 5, 0, 0}},
        {"species outside the table", 1, {3, 1, 10, 1}},
        {"species below -1", 1, {3, 1, -2, 1}},
        {"no amount", 1, {3, 1, -1, 0}},
        {"event kind outside the table", 1, {3, 9, -1, 1}},
        {"quest event", 1, {3, 1, -1, 1}},
        {"mask 2", 1, {5, 1, 1, 2}},
        {"mask 16", 2, {5, 1, 1, 16}},
        {"larger fire watch", 1, {5, 9, 1, 9}},
        {"ready over taken", 1, {5, 9, 3, 9}},
        {"a done job", 2, {5, 5, 3, 7}},
        {"job out of range", 1, {5, 11, 3, 7}},
        {"contract kind outside the table", 1, {7, 2, 2, 1}},
        {"contract species outside the table", 1, {7, 0, 12, 1}},
        {"contract event", 1, {7, 0, 2, 1}},
        {"dawn on a sightings slot", 1, {8, 1, 0, 0}},
        {"dawn slot out of range", 1, {8, 3, 0, 0}},
        {"dawn", 2, {8, 0, 0, 0}},
        {"unknown report", 1, {10, 0, 0, 0}},
    };
    for (const Case& c : cases) feed(c.slot, 26, c.words);
    EXPECT_EQ(quest_table[3].state, 1);
    EXPECT_EQ(toasts_with("Ana took on: " + std::string(quest_table[3].title)), 1);
    EXPECT_EQ(toasts_with("took on:"), 1) << "the second take changes nothing";
    EXPECT_EQ(quest_table[0].state, 0);
    EXPECT_EQ(quest_table[9].state, 1);
    EXPECT_EQ(quest_table[5].state, 2);
    // Quest 1 accepts any species, so the refused events fail on their own bad field and not for
    // lack of a match. Had one of them slipped through, the progress would be above 1.
    EXPECT_EQ(quest_table[1].progress, 1) << "only the one valid event counts";
    // Mask 2 from one guest and 16 from the other join as bits: 2 | 16 = 18.
    EXPECT_EQ(side_job_state.progress[1], 18);
    EXPECT_EQ(side_job_state.progress[9], 4) << "the fire watch is the host's own";
    // The state and the progress of a report are judged apart. The guest's state 3 is taken over
    // the host's 1, while its progress of 9 is dropped in favour of the host's 4.
    EXPECT_EQ(side_job_state.state[9], 3);
    EXPECT_EQ(side_job_state.state[5], 2);
    EXPECT_EQ(side_job_state.progress[5], 1);
    // The event for kind 0 and species 2 reaches slot 1 and leaves slot 2 at 0. One of three is
    // not enough, so the state stays open.
    EXPECT_EQ(contract_slots[1].progress, 1);
    EXPECT_EQ(contract_slots[1].state, 0);
    EXPECT_EQ(contract_slots[2].progress, 0);
    // The one dawn fills a count of 1, and the slot turns ready in the same step.
    EXPECT_EQ(contract_slots[0].state, 1);
    EXPECT_EQ(contract_slots[0].progress, 1);
    // The hand-in pays and announces to both guests; reports are never answered.
    for (int slot : {1, 2}) {
        // Reading an outbox empties it, so each slot is read once into a local. One message per
        // guest also shows that the take and the merges sent no announcement.
        const std::vector<Sent> out = sent(slot);
        ASSERT_EQ(out.size(), 1u) << slot;
        EXPECT_EQ(out[0].kind, 27);
        EXPECT_EQ(out[0].w[0], quest_table[5].money);
        // The reputation told to the party is half the quest's, by integer division, while the
        // money is told in full.
        EXPECT_EQ(out[0].w[1], quest_table[5].rep / 2);
    }
}

TEST_F(ProgressTest, MasksMergeInEitherOrder) {
    as_host();
    side_job_table.party[1] = 1;
    // Both orders start from progress 0 and must end at 18, since the guests' reports can reach
    // the host in either order.
    for (const std::vector<int>& order : {std::vector<int>{2, 16}, std::vector<int>{16, 2}}) {
        side_job_state.state[1] = 1;
        side_job_state.progress[1] = 0;
        feed(1, 26, {5, 1, 1, order[0]});
        feed(2, 26, {5, 1, 1, order[1]});
        EXPECT_EQ(side_job_state.progress[1], 18) << order[0];
    }
}

TEST_F(ProgressTest, MergeRule) {
    struct Case {
        int job, own, other, merged;
    };
    // Jobs 1 and 2 join bits: 5 and 2 give 7, where the larger value would give 5. Job 9 keeps the
    // first argument whichever is larger, so callers must pass their own value first only when it
    // is the one to keep. The other rows come out as the larger value, negatives included: -4 and
    // -2 give -2.
    for (Case c : {Case{1, 2, 16, 18}, Case{2, 5, 2, 7}, Case{5, 1, 1, 1}, Case{9, 3, 8, 3}, Case{9, 8, 3, 8},
                   Case{4, 0, 1, 1}, Case{6, 3, 2, 3}, Case{0, -4, -2, -2}})
        EXPECT_EQ(party_task_merge(c.job, c.own, c.other), c.merged) << c.job << " " << c.own << " " << c.other;
}

TEST_F(ProgressTest, ReportsReachOnlyTheirSide) {
    // A guest ignores reports; the host ignores announcements and a peer not yet welcomed.
    as_guest();
    side_job_table.party[1] = 1;
    side_job_state.state[1] = 1;
    feed(0, 26, {5, 1, 1, 8});
    EXPECT_EQ(side_job_state.progress[1], 0);
    // A role is set up from a clean party, so changing sides within one test takes the whole
    // TearDown and SetUp pair.
    TearDown();
    SetUp();
    as_host();
    side_job_table.party[1] = 1;
    side_job_state.state[1] = 1;
    // The last argument is the peer's pid. With 0 the connection is open but the peer has not been
    // welcomed, and its otherwise valid report must change nothing.
    net_peer_open(3, 0x7F000001u, 40003, 0);
    feed(3, 26, {5, 1, 1, 8});
    EXPECT_EQ(side_job_state.progress[1], 0);
    // An odd small sum, so that the 40 of the announcement would be plain to see if the host took
    // its own kind of message from a guest.
    money = 7;
    msg_begin();
    msg_write_int(40);
    msg_write_int(5);
    msg_write_string("x");
    feed_bytes(1, 27, std::vector<uint8_t>(msg_out.buf, msg_out.buf + msg_out.pos));
    EXPECT_EQ(money, 7);
}

// ---- announcements ----

TEST_F(ProgressTest, AnnouncementsOnAGuest) {
    // Longer than the 200 characters that a banner keeps, to show that the text is cut and the
    // reward still paid.
    const std::string long_text(250, 'a');
    struct Case {
        const char* what;
        int slot;
        int money_given, rep_given;
        std::string text;
        bool cut;  // the payload ends before the text
        int money_after, rep_after;
        std::string banner;
    };
    // Each case starts with money 100 and reputation 3. A change of -5 stops at 0 and one of 200
    // stops at 100. The last two cases must leave every value as it was.
    const Case cases[] = {
        {"paid", 0, 40, -5, "Well done", false, 140, 0, "Well done"},
        {"reputation tops out", 0, 10, 200, "Up", false, 110, 100, "Up"},
        {"long text", 0, 1, 0, long_text, false, 101, 3, std::string(200, 'a')},
        {"short", 0, 40, -5, "x", true, 100, 3, ""},
        {"not from the host", 1, 40, -5, "x", false, 100, 3, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        as_guest();
        // Slot 1 is opened as a real party member, so the last case is refused for not being the
        // host and not for coming from a closed slot.
        net_peer_open(1, 0x7F000001u, 40009, 3);
        money = 100;
        rep = 3;
        party_rep = 50;
        // The host's own writer, as party_task_announce fills it.
        msg_begin();
        msg_write_int(c.money_given);
        msg_write_int(c.rep_given);
        msg_write_string(c.text);
        // 8 bytes are exactly the two numbers. The guest has them in full and still may not pay
        // them, because the announcement is taken whole or not at all.
        std::vector<uint8_t> b(msg_out.buf, msg_out.buf + (c.cut ? 8 : msg_out.pos));
        feed_bytes(c.slot, 27, b);
        EXPECT_EQ(money, c.money_after) << c.what;
        EXPECT_EQ(rep, c.rep_after) << c.what;
        // An announcement moves the hiker's own rep. The party's value is not touched by it, or
        // the reward would count twice on a guest.
        EXPECT_EQ(party_rep, 50) << c.what;
        EXPECT_EQ(story_banner.text, c.banner) << c.what;
        EXPECT_FLOAT_EQ(story_banner.left, c.banner.empty() ? 0.0f : 6.0f) << c.what;
        TearDown();
    }
    // The loop ends on a TearDown, so the fixture is set up once more for the TearDown that the
    // framework runs after the test.
    SetUp();
}

TEST_F(ProgressTest, HostAnnouncesToEveryPeerThatIsOn) {
    as_host();
    // A slot that was open and has closed again must be skipped, even though it once had a pid.
    net_peer_open(5, 0x7F000001u, 40005, 6);
    net_peer_close(5);
    party_task_announce(40, -5, std::string(250, 'b'));
    for (int slot : {1, 2}) {
        const std::vector<Sent> out = sent(slot);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, 27);
        EXPECT_EQ(out[0].w[0], 40);
        EXPECT_EQ(out[0].w[1], -5);
        EXPECT_EQ(out[0].w[2], 200);
        // Two numbers, the text length and the text: 200 bytes fill 50 words, which makes 53. The
        // 250 characters were therefore cut before sending, not just on arrival.
        EXPECT_EQ(out[0].w.size(), 3u + 50u);
    }
    EXPECT_TRUE(sent(5).empty());
    // Off the host nothing goes out.
    party_mode = 2;
    party_task_announce(1, 1, "x");
    EXPECT_TRUE(sent(1).empty());
}

TEST_F(ProgressTest, PursesAndCountsStopAtTheLargestInt) {
    // A guest's purse near the largest int takes a reward without wrapping.
    as_guest();
    // Adding 40 to INT_MAX - 10 would overflow a signed int, which is undefined in C++. The sum
    // has to be limited before the addition, or done in a wider type.
    money = INT_MAX - 10;
    msg_begin();
    msg_write_int(40);
    msg_write_int(0);
    msg_write_string("x");
    feed_bytes(0, 27, std::vector<uint8_t>(msg_out.buf, msg_out.buf + msg_out.pos));
    EXPECT_EQ(money, INT_MAX);
    TearDown();
    SetUp();
    // The host pays a guest's hand-in of a quest and a contract into a full purse and a full count.
    as_host();
    quest_table[5].party = 1;
    quest_table[5].state = 1;
    quest_table[5].progress = quest_table[5].count;
    // Kind 3 with progress 2 of 2 and state 1, so the slot is ready to hand in and pays 25.
    contract_slots[0] = ContractSlot{3, -1, 2, 2, 25, 2, 1, 3};
    // One below the limit: the quest's pay fills the purse, and the contract's 25 then has to
    // leave it full.
    money = INT_MAX - 1;
    ct_total = INT_MAX;
    feed(1, 26, {2, 5, 0, 0});
    EXPECT_EQ(money, INT_MAX);
    // Report 9 hands in the contract slot named by its second word. The count of contracts is
    // already at the limit and must stay there instead of turning negative.
    feed(1, 26, {9, 0, 0, 0});
    EXPECT_EQ(contract_slots[0].state == 1, false) << "handed in";
    EXPECT_EQ(ct_total, INT_MAX);
    EXPECT_EQ(money, INT_MAX);
}

// ---- the task watch ----

TEST_F(ProgressTest, WatchReportsChangesOnceAndNotTheHostsOwn) {
    as_guest();
    // Job 3 is changed later as well but is not shared, so it must never show up in the outbox.
    side_job_table.party[1] = side_job_table.party[4] = 1;
    side_job_state.state[1] = 1;
    side_job_state.progress[1] = 2;
    side_job_state.state[3] = 1;  // not a party job
    party_task_watch();
    EXPECT_TRUE(sent(0).empty()) << "the first call only takes the copies";
    side_job_state.progress[1] = 6;
    side_job_state.progress[3] = 9;
    party_task_watch();
    // The second call in a row shows that sending also renews the copy. Without that the same
    // change would go out on every frame.
    party_task_watch();
    std::vector<Sent> out = sent(0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, 26);
    // Report 5, job 1, state 1 and the whole progress of 6, not the difference from 2. The host
    // merges whole values, so a repeated report does no harm.
    EXPECT_EQ(out[0].w, (std::vector<int>{5, 1, 1, 6}));
    // A world state that changes the job updates the copies: nothing echoes back.
    task_section_job(1, 1, 16);
    party_task_watch();
    // The host's 16 joins the guest's 6, and 6 | 16 = 22. The copies take the merged value too,
    // otherwise the guest would see its own merge as a new change and report it back.
    EXPECT_EQ(side_job_state.progress[1], 22);
    EXPECT_TRUE(sent(0).empty());
    // A change of the guest's own that the next world state overwrites before the watch runs (the
    // frame reads the network, watches, then steps the world) still reaches the host, once.
    side_job_state.progress[1] = 23;
    side_job_state.state[1] = 3;
    task_section_job(1, 1, 16);
    // The host still has the job at state 1 and the section wins on the guest's board for now. The
    // guest's state 3 must be remembered before it is overwritten, or the finished job would be
    // lost.
    EXPECT_EQ(side_job_state.state[1], 1);
    party_task_watch();
    out = sent(0);
    ASSERT_EQ(out.size(), 1u);
    // The report carries state 3 from before the section together with progress 23, which already
    // contains the section's 16.
    EXPECT_EQ(out[0].w, (std::vector<int>{5, 1, 3, 23}));
    party_task_watch();
    EXPECT_TRUE(sent(0).empty());
    // The copies go with the party: the next party's first call takes them afresh.
    party_sync_reset();
    side_job_state.progress[1] = 30;
    party_task_watch();
    EXPECT_TRUE(sent(0).empty());
}

// ---- the task section ----

TEST_F(ProgressTest, TaskSectionFromHostToGuest) {
    // The host's boards.
    as_host();
    quest_table[2].party = 1;
    quest_table[2].state = 1;
    quest_table[2].progress = 1;
    for (int j : {1, 4, 9}) side_job_table.party[j] = 1;
    side_job_state.state[1] = 1;
    side_job_state.progress[1] = 18;
    side_job_state.state[9] = 1;
    side_job_state.progress[9] = 2;
    side_job_state.state[4] = 0;  // the host dropped the lost hiker
    quest_table[7].state = 1;     // a quest of the host's own
    quest_table[7].progress = 1;
    msg_begin();
    party_task_state_write();
    // Two words for each of the 27 slots, 16 quests and 11 side jobs. The size is fixed, so slots
    // that are not shared are still written.
    ASSERT_EQ(msg_out.pos, 54 * 4);
    std::vector<int> w;
    for (int k = 0; k < msg_out.pos; k += 4) w.push_back((int)net_get_u32(msg_out.buf, k));
    // Quest i takes words 2i and 2i + 1, so quest 7 is at 14 and 15. It is in progress on the host
    // but not shared, and goes out as -1 and 0 so that nothing of it is told.
    EXPECT_EQ(w[14], -1);
    EXPECT_EQ(w[15], 0);
    EXPECT_EQ(w[4], 1);
    EXPECT_EQ(w[5], 1);
    TearDown();
    SetUp();
    // The guest: its own copies before the state arrives.
    as_guest();
    quest_table[2].party = 1;
    quest_table[7].state = 2;
    quest_table[7].progress = 5;
    for (int j : {1, 4, 9}) side_job_table.party[j] = 1;
    side_job_state.state[1] = 1;
    side_job_state.progress[1] = 4;
    side_job_state.state[9] = 1;
    side_job_state.progress[9] = 7;
    side_job_state.state[4] = 1;
    // The figure is tied to the lost hiker's job on this side. When the section drops the job to
    // state 0, the figure has to go with it.
    Thing* lost = thing(14, 0);
    side_hiker.thing = lost;
    receive(w);
    // Without the apply flag (the host itself) nothing changes.
    EXPECT_EQ(party_task_state_read(0), 1);
    EXPECT_EQ(quest_table[2].state, 0);
    // Reading moves through the message, so the words are loaded again for the second pass.
    receive(w);
    EXPECT_EQ(party_task_state_read(1), 1);
    EXPECT_EQ(quest_table[2].state, 1);
    EXPECT_EQ(quest_table[2].progress, 1);
    EXPECT_EQ(quest_table[7].state, 2) << "a slot that is not shared is left alone";
    EXPECT_EQ(quest_table[7].progress, 5);
    // The guest's 4 and the host's 18 join to 22. A plain copy would lose the guest's bit until
    // its report came back.
    EXPECT_EQ(side_job_state.progress[1], 22);
    EXPECT_EQ(side_job_state.progress[9], 2) << "the fire watch takes the host's";
    EXPECT_EQ(side_job_state.state[4], 0);
    EXPECT_EQ(lost->active, 0) << "the dropped job's figure is removed";
    // The fixture deletes the figure at TearDown, so the global pointer is cleared while it is
    // still valid.
    side_hiker.thing = nullptr;
}

TEST_F(ProgressTest, TaskSectionStatesOutsideTheTableAreIgnored) {
    as_guest();
    quest_table[0].party = 1;
    side_job_table.party[3] = 1;
    side_job_state.state[3] = 1;
    std::vector<int> w;
    for (int i = 0; i < QUEST_COUNT + SIDE_JOB_SLOTS; ++i) {
        // Quest states run from 0 to 2 and side-job states from 0 to 3, so 7 and 4 are out of
        // range. The 9 beside them must not be taken either: a bad state drops the whole pair.
        w.push_back(i == 0 ? 7 : i == QUEST_COUNT + 3 ? 4 : -1);
        w.push_back(9);
    }
    receive(w);
    party_task_state_read(1);
    EXPECT_EQ(quest_table[0].state, 0);
    EXPECT_EQ(quest_table[0].progress, 0);
    EXPECT_EQ(side_job_state.state[3], 1);
}

TEST_F(ProgressTest, CutWorldStateAppliesNothingAfterTheCut) {
    // Host side: every section filled.
    as_host();
    quest_table[2].party = 1;
    quest_table[2].state = 1;
    side_job_table.party[1] = side_job_table.party[4] = 1;
    side_job_state.state[1] = 1;
    side_job_state.progress[1] = 8;
    wildlife_masks.legends_party = 2;
    sp_party_seed = 55;
    clock_day = 9;
    const std::vector<uint8_t> full = world_state_bytes();
    // 122 words in all. The last 25 are the contracts, three slots of eight fields and the running
    // total, so a cut of one word loses only that total.
    ASSERT_EQ((int)full.size(), (19 + 5 + 12 + 54 + 2 + 5 + 25) * 4);
    struct Case {
        const char* what;
        int len;
        int quest_state, job_progress, legends, seed, day;
    };
    // The task section begins after 36 words, at byte 144.
    const int task_at = (19 + 5 + 12) * 4;
    // The first cut falls 10 words into the task section. Quest 2 sits at words 4 and 5 and has
    // fully arrived, yet it is not applied, because a section counts only when all of it is there.
    // With only the last word missing, the boards and the seed are taken while the legends and the
    // day stay as they were.
    const Case cases[] = {
        {"inside the task section", task_at + 40, 0, 0, 0, 0, 3},
        {"inside the contracts", (int)full.size() - 4, 1, 8, 0, 55, 3},
        {"whole", (int)full.size(), 1, 8, 2, 55, 9},
    };
    for (const Case& c : cases) {
        // Each length is tried on a fresh guest, since a value left by the case before would pass
        // for one that was applied.
        TearDown();
        SetUp();
        as_guest();
        quest_table[2].party = 1;
        side_job_table.party[1] = side_job_table.party[4] = 1;
        side_job_state.state[1] = 1;
        net_last_day = -1;
        msg_in_load(full.data(), c.len);
        // The same bytes serve all three cases and only the length passed to the reader differs.
        world_state_apply();
        EXPECT_EQ(quest_table[2].state, c.quest_state) << c.what;
        EXPECT_EQ(side_job_state.progress[1], c.job_progress) << c.what;
        EXPECT_EQ(wildlife_masks.legends_party, c.legends) << c.what;
        EXPECT_EQ(sp_party_seed, c.seed) << c.what;
        EXPECT_EQ(clock_day, c.day) << c.what;
    }
}

// ---- objectives ----

struct ObjectiveTest : ProgressTest {
    void SetUp() override {
        ProgressTest::SetUp();
        // The story globals lie outside the base fixture, so they are saved here and put back
        // before the base TearDown runs.
        saved_story = story_state;
        story_arc_new();
        story_state.chapter = 0;
        story_state.ch_done = 0;
        stat_wood = 0;
        trip_signs = 0;
        trip_nights = 0;
        // With the gear tiers at 0, a step of kind 5 with nothing asked is met by the local hiker,
        // and the other tests start from no wood, signs, nights or flags.
        for (int& g : gear_tiers) g = 0;
        story_flags = 0;
    }
    void TearDown() override {
        story_state = saved_story;
        ProgressTest::TearDown();
    }
    StoryState saved_story;
    // One chapter with the given steps (kind, sub, count); a second chapter follows it.
    void chapter(const std::vector<std::vector<int>>& steps) {
        story_arc_new();
        story_add_chapter("First light", "The valley wakes.", 10, 2);
        for (const auto& s : steps) story_add_step(s[0], s[1], s[2], "step " + std::to_string(s[0]), "");
        story_add_chapter("High water", "The river rises.", 10, 2);
        story_add_step(0, 0, 99, "more wood", "");
        story_state.chapter = 0;
        story_state.ch_done = 0;
    }
    // Puts the current chapter in front of the six step values, as the host drops a report for any
    // other chapter.
    static void report(int slot, const std::vector<int>& row) {
        std::vector<int> w = {story_state.chapter};
        w.insert(w.end(), row.begin(), row.end());
        feed(slot, 47, w);
    }
};

TEST_F(ObjectiveTest, SignsWantedByTheSubKind) {
    as_host();
    // For kind 8 the sub value is the mask of signs wanted, here the three bits of 7, and the
    // count is not what decides. The host's 1 and the guest's 2 make 3, two of the three signs.
    // The other guest's 4 completes the mask.
    chapter({{8, 7, 0}});
    trip_signs = 1;
    report(1, {2, 0, 0, 0, 0, 0});
    report(2, {0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(party_obj_step_done(0));
    EXPECT_EQ(party_obj_step_value(0), 2);
    report(2, {4, 0, 0, 0, 0, 0});
    EXPECT_TRUE(party_obj_step_done(0));
    EXPECT_EQ(party_obj_step_value(0), 3);
}

TEST_F(ObjectiveTest, KindsCombineByTheirRule) {
    struct Case {
        const char* what;
        int kind, sub, count;
        int own;                  // the counter the local hiker has
        int ana, ben;             // the two guests' shared values
        int met, value;
    };
    // Wood is a sum, 3 + 4 + 3 = 10, and reputation the largest value, 31. People met are masks: 1
    // | 3 | 4 = 7 is three people, while 1 | 3 | 1 = 3 is two, so someone met by two hikers counts
    // once. A value of -1 means there is no party number to show. For nights the guests' 5 and 5
    // are ignored and the host's own 1 stands.
    const Case cases[] = {
        {"sum of firewood", 0, 0, 10, 3, 4, 3, 1, 10},
        {"sum short", 0, 0, 11, 3, 4, 3, 0, 10},
        {"largest reputation", 12, 0, 30, 5, 31, 2, 1, 31},
        {"largest short", 12, 0, 32, 5, 31, 2, 0, 31},
        {"anyone's flag", 1, 2, 1, 0, 0, 1, 1, -1},
        {"nobody's flag", 1, 2, 1, 0, 0, 0, 0, -1},
        {"distinct people met", 3, 0, 3, 1, 3, 4, 1, 3},
        {"distinct people short", 3, 0, 4, 1, 3, 1, 0, 2},
        {"empty union, count 0", 7, 0, 0, 0, 0, 0, 1, 0},
        {"nights: the own check", 2, 0, 2, 1, 5, 5, 0, 1},
        {"a kind above 23: the own check", 30, 0, 0, 0, 1, 1, 0, -1},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        as_host();
        chapter({{c.kind, c.sub, c.count}});
        switch (c.kind) {
        case 0: stat_wood = c.own; break;
        case 12: rep = c.own; break;
        // The local flag is a bit in story_flags at the position given by sub, while a guest's row
        // carries just 0 or 1 for the step.
        case 1: story_flags = c.own ? 1 << c.sub : 0; break;
        case 3: story_state.talked = c.own; break;
        case 2: trip_nights = c.own; break;
        default: break;
        }
        // The first value of the row belongs to step 0, the only step of the chapter, and the
        // others are padding to the fixed length.
        report(1, {c.ana, 0, 0, 0, 0, 0});
        report(2, {c.ben, 0, 0, 0, 0, 0});
        EXPECT_EQ(party_obj_step_done(0), c.met) << c.what;
        EXPECT_EQ(party_obj_step_value(0), c.value) << c.what;
    }
}

TEST_F(ObjectiveTest, EveryoneStepsCountMembersAndNameTheMissing) {
    as_host();
    // Kind 5 has to be met by each member. The host meets it itself and Ana reports 1, so two of
    // three are counted and Ben is the one to wait for.
    chapter({{5, 0, 0}, {0, 0, 5}});
    report(1, {1, 0, 0, 0, 0, 0});
    report(2, {0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(party_obj_step_done(0));
    EXPECT_EQ(party_obj_step_text(0), "2/3");
    EXPECT_EQ(story_step_progress_text(0, 0), "2/3 in the party");
    EXPECT_EQ(party_obj_waiting_names(0), "Ben");
    EXPECT_EQ(party_obj_step_text(1), "") << "only the kinds everyone must meet";
    EXPECT_EQ(party_obj_waiting_names(1), "");
    // The host's own row is missing too once its tier drops.
    report(1, {0, 0, 0, 0, 0, 0});
    EXPECT_EQ(party_obj_waiting_names(0), "Ana, Ben");
    report(1, {1, 0, 0, 0, 0, 0});
    report(2, {1, 0, 0, 0, 0, 0});
    EXPECT_TRUE(party_obj_step_done(0));
    EXPECT_EQ(party_obj_waiting_names(0), "");
    // 3/3 through the world state to a guest.
    const std::vector<uint8_t> state = world_state_bytes();
    TearDown();
    SetUp();
    as_guest();
    // The world state carries the counts but not the steps, so the guest needs the same chapter in
    // place before it reads them.
    chapter({{5, 0, 0}, {0, 0, 5}});
    msg_in_load(state.data(), (int)state.size());
    world_state_apply();
    EXPECT_EQ(party_obj_counts.members, 3);
    EXPECT_EQ(party_obj_step_text(0), "3/3");
    EXPECT_EQ(party_obj_first_step(), 0);
    EXPECT_EQ(party_obj_waiting_names(0), "") << "only the host names hikers";
}

TEST_F(ObjectiveTest, ALeaverStopsCounting) {
    as_host();
    chapter({{5, 0, 0}});
    report(1, {1, 0, 0, 0, 0, 0});
    report(2, {0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(party_obj_step_done(0));
    // Ben was the one holding the step up. Once he is removed his row must count neither as a
    // member nor as missing, so 2/3 becomes 2/2 without a new report.
    ply_remove(ply_find(3));
    party_obj_summary();
    EXPECT_EQ(party_obj_counts.members, 2);
    EXPECT_TRUE(party_obj_step_done(0));
    EXPECT_EQ(party_obj_step_text(0), "2/2");
}

TEST_F(ObjectiveTest, ReportsTheHostDrops) {
    as_host();
    chapter({{0, 0, 50}});
    net_peer_open(4, 0x7F000001u, 40004, 9);  // a peer without a Player slot
    struct Case {
        const char* what;
        int slot;
        std::vector<int> words;
    };
    // A report is the chapter and six values, seven words. Each case breaks one condition and asks
    // for 20 wood, so a row that slipped through would show in the sum.
    const Case cases[] = {
        {"short", 1, {0, 20, 0, 0, 0, 0}},
        {"another chapter", 1, {1, 20, 0, 0, 0, 0, 0}},
        {"no player slot", 4, {0, 20, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        feed(c.slot, 47, c.words);
        EXPECT_EQ(party_obj_step_value(0), 0) << c.what;
    }
    // The same row from a known player is taken, which shows that the cases above failed for their
    // own fault.
    feed(1, 47, {0, 20, 0, 0, 0, 0, 0});
    EXPECT_EQ(party_obj_step_value(0), 20);
    // A new chapter clears the table at its first use.
    story_state.chapter = 1;
    EXPECT_EQ(party_obj_step_value(0), 0);
}

TEST_F(ObjectiveTest, GuestReportsOnlyChangesAtMostFourASecond) {
    as_guest();
    chapter({{0, 0, 50}});
    // One second at 60 frames. The first row goes out although it is all zeros, since the host has
    // nothing from this guest yet.
    for (int f = 0; f < 60; ++f) {
        net_clock = 100.0f + f / 60.0f;
        party_obj_report();
    }
    std::vector<Sent> out = sent(0);
    ASSERT_EQ(out.size(), 1u) << "the first row goes out, then nothing while it does not change";
    EXPECT_EQ(out[0].kind, 47);
    EXPECT_EQ(out[0].w, (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
    for (int f = 60; f < 120; ++f) {
        net_clock = 100.0f + f / 60.0f;
        stat_wood = f;
        party_obj_report();
    }
    out = sent(0);
    // The row changes on every frame, so only the time limit holds it back. Three or four fit in
    // the second, depending on where the first falls after the earlier report.
    EXPECT_LE(out.size(), 4u);
    EXPECT_GE(out.size(), 3u);
    // The last change goes out later.
    net_clock += 0.3f;
    party_obj_report();
    out = sent(0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].w[1], 119);
}

TEST_F(ObjectiveTest, GuestShowsTheHostsValueOfTheFirstOpenStep) {
    as_guest();
    chapter({{0, 0, 10}, {0, 0, 20}});
    stat_wood = 2;
    // The last two words name the first open step and the party's value for it, here step 0 at 7.
    // Step 1 gets no number from the host and so answers -1.
    receive({0, 0, 3 << 24, 0, 7});
    party_obj_state_read(1);
    EXPECT_EQ(story_step_count_text(0, 0), "7/10") << "the party's sum, not the own 2";
    EXPECT_EQ(party_obj_step_value(1), -1);
    // With -1 for the step the host gives no value, and the text falls back to the hiker's own 2
    // of 10.
    receive({0, 0, 3 << 24, -1, -1});
    party_obj_state_read(1);
    EXPECT_EQ(story_step_count_text(0, 0), "2/10");
}

TEST_F(ObjectiveTest, ANewPartyReportsAtOnce) {
    as_guest();
    chapter({{0, 0, 50}});
    net_clock = 500.0f;
    party_obj_report();
    EXPECT_EQ(sent(0).size(), 1u);
    // The next party's clock starts again from 0.
    party_sync_reset();
    net_clock = 1.0f;
    party_obj_report();
    EXPECT_EQ(sent(0).size(), 1u);
}

TEST_F(ObjectiveTest, AloneEveryStepIsTheOwnCheck) {
    // No role is set here, so the party functions pass on the plain story checks and offer no
    // party text, value or names.
    chapter({{5, 0, 1}, {0, 0, 3}});
    stat_wood = 3;
    EXPECT_EQ(party_obj_step_done(0), story_step_met(0, 0));
    EXPECT_TRUE(party_obj_step_done(1));
    EXPECT_EQ(party_obj_step_text(0), "");
    EXPECT_EQ(party_obj_step_value(1), -1);
    EXPECT_EQ(party_obj_waiting_names(0), "");
}

TEST_F(ObjectiveTest, GuestToastsNewChaptersAndNewSteps) {
    as_guest();
    chapter({{0, 0, 50}, {0, 0, 60}, {0, 0, 70}});
    auto section = [](int chapter_index, int done) {
        receive({chapter_index, done, 3 << 24, -1, -1});
        party_obj_state_read(1);
    };
    // Bits 0 and 2 are set at once. The steps share one text as they are all of kind 0, so two
    // matching toasts mean one for each bit.
    section(0, 1 | 4);
    EXPECT_EQ(toasts_with("Ledger: step 0"), 2) << "one toast per newly set bit";
    EXPECT_EQ(toast_lines.count, 2);
    EXPECT_EQ(story_state.ch_done, 5);
    section(0, 5);
    EXPECT_EQ(toast_lines.count, 2) << "no bit is new";
    section(1, 0);
    EXPECT_EQ(story_state.chapter, 1);
    // The heading counts from 1, so chapter index 1 is told as "Chapter 2".
    EXPECT_EQ(toasts_with("Chapter 2: High water: The river rises."), 1);
    section(1, 0);
    EXPECT_EQ(toasts_with("Chapter 2: "), 1);
    // Chapters the arc does not have are not taken.
    for (int c : {-1, 3, 1000}) {
        section(c, 0);
        EXPECT_EQ(story_state.chapter, 1) << c;
    }
    // The arc's end (the chapter count) is taken without a heading.
    const int before = toast_lines.count;
    section(2, 0);
    EXPECT_EQ(story_state.chapter, 2);
    EXPECT_EQ(toast_lines.count, before);
}

TEST_F(ObjectiveTest, ArcDoneOnAGuest) {
    // Both data directories point into a temporary one for the length of this test, so a save made
    // under them when the arc ends does not touch real files.
    tvtest::TmpDir tmp("arcdone");
    tvtest::EnvGuard data("XDG_DATA_HOME", tmp.path.c_str());
    tvtest::EnvGuard appdata("APPDATA", tmp.path.c_str());
    struct Case {
        const char* what;
        int slot;
        int survey;
        int signed_before, signed_after, purse_after, finished;
    };
    // Signing pays 100 once: a ledger that is already signed finishes the trip without a second
    // pay. In a survey the trip also finishes, but the home ledger and purse stay as they are.
    const Case cases[] = {
        {"outside a survey", 0, 0, 0, 1, 100, 1},
        {"already signed", 0, 0, 1, 1, 0, 1},
        {"in a survey", 0, 1, 0, 0, 0, 1},
        {"not from the host", 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        as_guest();
        net_peer_open(1, 0x7F000001u, 40009, 3);
        home_state.ledger_signed = c.signed_before;
        home_state.purse = 0;
        survey_state = SurveyState{};
        survey_state.arc = c.survey;
        survey_state.survey_n = c.survey ? 3 : 0;
        trip_finished = 0;
        screen_id = 1;
        // The message has no payload. Its kind and the slot it came from are all that counts.
        feed(c.slot, 29, {});
        EXPECT_EQ(home_state.ledger_signed, c.signed_after) << c.what;
        EXPECT_EQ(home_state.purse, c.purse_after) << c.what;
        EXPECT_EQ(trip_finished, c.finished) << c.what;
    }
    // The survey, the control flag and the screen are not covered by the fixture, so they are put
    // back here for the tests that follow.
    survey_state = SurveyState{};
    hiker_state.control = 1;
    screen_id = 1;
}

// ---- legends ----

TEST_F(ProgressTest, LegendCatchesOnTheHost) {
    as_host();
    struct Case {
        const char* what;
        int slot;
        std::vector<int> words;
        int toasts;  // of the lucky hiker's line so far
        bool relayed;
    };
    // The words are the catcher's pid, the mask of legends and the trout flag. A toast comes only
    // when something is new to the party, but a valid record is passed on even when it adds
    // nothing. Ben's report under Ana's pid is refused outright, neither told nor passed on.
    const Case cases[] = {
        {"Ana's legend 1", 1, {2, 2, 0}, 1, true},
        {"Ben on the same legend", 2, {3, 2, 0}, 1, true},
        {"Ben names Ana", 2, {2, 8, 1}, 1, false},
        {"short", 1, {2, 8}, 1, false},
        {"Ana's trout", 1, {2, 2, 1}, 2, true},
        {"the trout again", 2, {3, 0, 1}, 2, true},
    };
    for (const Case& c : cases) {
        feed(c.slot, 30, c.words);
        EXPECT_EQ(toasts_with(" got one of the valley's legends."), c.toasts) << c.what;
        // The record must reach the guest who did not send it, and the outbox of the sender stays
        // empty so that nothing comes back.
        const int other = c.slot == 1 ? 2 : 1;
        const std::vector<Sent> out = sent(other);
        EXPECT_EQ(out.size(), c.relayed ? 1u : 0u) << c.what;
        if (c.relayed && !out.empty()) {
            EXPECT_EQ(out[0].kind, 30);
            EXPECT_EQ(out[0].w, c.words) << c.what;
        }
        EXPECT_TRUE(sent(c.slot).empty()) << c.what;
    }
    EXPECT_EQ(toasts_with("Ana got one of the valley's legends."), 2);
    // Still 2: the mask of 8 in the two refused reports left no trace.
    EXPECT_EQ(wildlife_masks.legends_party, 2);
    EXPECT_EQ(legend_fish_party, 1);
}

TEST_F(ProgressTest, LegendCatchesOnAGuest) {
    as_guest();
    feed(0, 30, {3, 2, 0});
    EXPECT_EQ(toasts_with("Ben got one of the valley's legends."), 1);
    // Pid 2 is the local hiker. The catch joins the party's record, 2 | 4 = 6, but the hiker has
    // already seen it and gets no toast.
    feed(0, 30, {2, 4, 0});
    EXPECT_EQ(toast_lines.count, 1) << "the own catch is not told";
    EXPECT_EQ(wildlife_masks.legends_party, 6);
    EXPECT_TRUE(sent(0).empty()) << "a guest passes nothing on";
}

TEST_F(ProgressTest, LegendRecordGoesOutOnceWhenItChanges) {
    // The copies of what was last sent are not part of the party reset, so this test clears them
    // at its start and its end.
    legend_sent = {0, 0};
    wildlife_masks.legend_shot = 2;
    as_guest();
    legend_caught_send();
    legend_caught_send();
    std::vector<Sent> out = sent(0);
    ASSERT_EQ(out.size(), 1u) << "an old record goes out in the party's first frame";
    EXPECT_EQ(out[0].kind, 30);
    EXPECT_EQ(out[0].w, (std::vector<int>{2, 2, 0}));
    EXPECT_EQ(wildlife_masks.legends_party, 2);
    // The copies outlast the party.
    TearDown();
    SetUp();
    // SetUp cleared the masks. Setting the same record again makes it equal to the copy, so
    // joining another party sends nothing.
    wildlife_masks.legend_shot = 2;
    as_host();
    legend_caught_send();
    EXPECT_TRUE(sent(1).empty());
    trip_fish_legend = 1;
    legend_caught_send();
    for (int slot : {1, 2}) {
        out = sent(slot);
        ASSERT_EQ(out.size(), 1u);
        // The whole record goes out, not just the new trout: the host's pid 1, the old mask of 2
        // and the flag.
        EXPECT_EQ(out[0].w, (std::vector<int>{1, 2, 1}));
    }
    EXPECT_EQ(legend_fish_party, 1);
    legend_sent = {0, 0};
}

// ---- side jobs and contracts ----

TEST_F(ProgressTest, SideJobSection) {
    as_guest();
    side_job_table.party[2] = side_job_table.party[4] = 1;
    side_job_state.state[2] = 1;
    // One bit for each cache, so 2 marks the one at index 1.
    side_job_state.progress[2] = 2;  // the second cache is open
    // Writes the five values in the order the reader expects and returns its result. The seed
    // decides the layout of the caches, while the position only matters once the lost hiker's job
    // is taken.
    auto section = [](int seed, int leader, float x, float z, int walked) {
        msg_begin();
        msg_write_int(seed);
        msg_write_int(leader);
        msg_write_real(x);
        msg_write_real(z);
        msg_write_bool(walked);
        msg_in_load(msg_out.buf, msg_out.pos);
        return sidejob_state_read(1);
    };
    side_hiker.x = side_hiker.z = 0.0f;
    EXPECT_EQ(section(77, 3, 10.0f, 20.0f, 1), 1);
    EXPECT_EQ(sp_party_seed, 77);
    EXPECT_EQ(sp_leader, 3);
    ASSERT_EQ(side_crates.size(), 3u) << "the caches are laid out from the new seed";
    // The caches were created by the code under test, so they are handed to the fixture to be
    // deleted.
    for (Thing* c : side_crates) own.push_back(c);
    EXPECT_EQ(side_crates[0]->active, 1);
    EXPECT_EQ(side_crates[1]->active, 0) << "the opened cache stays hidden";
    const Thing* first = side_crates[0];
    EXPECT_FLOAT_EQ(side_hiker.x, 0.0f) << "the lost hiker's job is not taken here";
    section(77, 3, 10.0f, 20.0f, 1);
    // The pointer is compared, not the position. A world state comes again and again, and laying
    // the caches out each time would replace figures that are in use.
    EXPECT_EQ(side_crates[0], first) << "the same seed lays nothing out";
    side_job_state.state[4] = 1;
    section(77, 3, 10.0f, 20.0f, 1);
    EXPECT_FLOAT_EQ(side_hiker.x, 10.0f);
    EXPECT_FLOAT_EQ(side_hiker.z, 20.0f);
    EXPECT_EQ(sidejob_figure_walking, 1);
    section(77, 3, std::nanf(""), 20.0f, 0);
    // One bad coordinate is enough to refuse the position, and the hiker stays where the last good
    // one put it.
    EXPECT_FLOAT_EQ(side_hiker.x, 10.0f) << "a position that is not finite is not taken";
    for (Thing* c : side_crates) c->active = 0;
    // The list is emptied while the caches still exist, and the fixture deletes them afterwards
    // through own.
    side_crates.clear();
    sidejob_figure_walking = 0;
}

TEST_F(ProgressTest, LostHikerFacesItsLeader) {
    as_guest();
    ply_set_pose(ply_find(3), 40.0f, 0.0f, 50.0f, 0.0f, 0.0f, 0);
    struct Case {
        int leader;
        float x, z;
    };
    // Leader 3 is Ben, whose pose was just set. The own pid 2, an unknown 9 and no leader at all
    // fall back to the local hiker at 5 and 6, so the figure has somewhere to face in each case.
    for (Case c : {Case{3, 40.0f, 50.0f}, Case{2, 5.0f, 6.0f}, Case{9, 5.0f, 6.0f}, Case{0, 5.0f, 6.0f}}) {
        sp_leader = c.leader;
        EXPECT_FLOAT_EQ(lost_hiker_leader_x(), c.x) << c.leader;
        EXPECT_FLOAT_EQ(lost_hiker_leader_z(), c.z) << c.leader;
    }
}

TEST_F(ProgressTest, ContractSection) {
    as_guest();
    struct Case {
        const char* what;
        ContractSlot mine, host;
        int toasts;
        bool taken;
    };
    // The toast needs a slot that goes from open to ready and keeps its kind. A slot replaced by
    // another contract is taken silently, and one that was ready before is not told again. A slot
    // with a bad kind or species is refused as a whole, so the guest keeps its own.
    const Case cases[] = {
        {"ready, same kind", {0, 2, 3, 2, 20, 2, 0, 3}, {0, 2, 3, 3, 20, 2, 1, 3}, 1, true},
        {"ready, another kind", {0, 2, 3, 2, 20, 2, 0, 3}, {3, -1, 2, 2, 25, 2, 1, 4}, 0, true},
        {"still open", {0, 2, 3, 1, 20, 2, 0, 3}, {0, 2, 3, 2, 20, 2, 0, 3}, 0, true},
        {"already ready", {0, 2, 3, 3, 20, 2, 1, 3}, {0, 2, 3, 3, 20, 2, 1, 3}, 0, true},
        {"a kind the board cannot show", {0, 2, 3, 1, 20, 2, 0, 3}, {4, 2, 3, 3, 20, 2, 1, 3}, 0, false},
        {"a species out of range", {0, 2, 3, 1, 20, 2, 0, 3}, {0, 99, 3, 3, 20, 2, 1, 3}, 0, false},
    };
    for (const Case& c : cases) {
        toast_clear();
        contract_slots[1] = c.mine;
        // Taken before the read, since the slot is overwritten by it.
        const std::string text = contract_text(1);
        msg_begin();
        for (int i = 0; i < CONTRACT_SLOTS; ++i) {
            const ContractSlot s = i == 1 ? c.host : contract_slots[i];
            // Eight fields per slot in this fixed order. The other two slots are sent back
            // unchanged, so only slot 1 can raise a toast.
            for (int v : {s.kind, s.target, s.count, s.progress, s.money, s.rep, s.state, s.day}) msg_write_int(v);
        }
        msg_write_int(4);
        msg_in_load(msg_out.buf, msg_out.pos);
        sidejob_slots_read(1);
        EXPECT_EQ(toasts_with("Ready to hand in: "), c.toasts) << c.what;
        if (c.toasts) {
            EXPECT_EQ(last_toast(), "Ready to hand in: " + text) << c.what;
        }
        EXPECT_EQ(contract_slots[1].kind, c.taken ? c.host.kind : c.mine.kind) << c.what;
        EXPECT_EQ(contract_slots[1].state, c.taken ? c.host.state : c.mine.state) << c.what;
        // The total follows the slots and is taken even when one of them was refused.
        EXPECT_EQ(ct_total, 4) << c.what;
    }
}

TEST_F(ProgressTest, SeedsByJob) {
    side_job_table.party[2] = 1;
    sp_seed = 11;
    sp_party_seed = 22;
    // Shared jobs draw on the party's seed, so that all members get the same layout. Other jobs
    // use the hiker's own seed, and so do the indexes -1 and 11, which must not be looked up in
    // the table.
    EXPECT_EQ(side_job_seed(2), 22);
    EXPECT_EQ(side_job_seed(3), 11);
    EXPECT_EQ(side_job_seed(-1), 11);
    EXPECT_EQ(side_job_seed(11), 11);
}

}  // namespace
