// Contested things through the host on a small hand-made world: the claim table, the claim messages
// of host and guests, the shared cooking stations, the party crate and the camp fire requests. The
// messages a handler queues are read back from the peers' outboxes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/campfire.h"
#include "game/camp/stash.h"
#include "game/camp/stations.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/hiker/use_dispatch.h"
#include "game/items/items.h"
#include "game/items/recipes.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/surveys.h"
#include "game/trip/toast.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party_roles.h"
#include "party/claims.h"
#include "party/crate_requests.h"
#include "party/dispatch.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_play.h"
#include "party/players.h"
#include "queued_words.h"
#include "party/shared_stations.h"

namespace {

using namespace partytest;


// These tests drive the claim, station, crate and fire handlers against a small world that each
// test builds itself. SetUp swaps the global thing list for an empty one, pins the clocks and
// zeroes the shared state, and TearDown puts the saved lists back. A test makes its things, takes
// the host or guest role, loads one message body with receive and runs it with net_dispatch, given
// the peer slot, the length in bytes and the message kind. What the handler queued is then read
// with sent, which also empties that slot's outbox, so a later empty check covers only what
// happened since.
struct ClaimsTest : ::testing::Test {
    std::vector<Thing*> saved_things;
    // Things made by thing(); the fixture owns them and deletes them in TearDown.
    std::vector<Thing*> own;
    // The side-job crates are a second global list of pointers, so they are saved and restored
    // like the things.
    std::vector<Thing*> saved_crates;

    // The game state is global and outlives a test, so whatever a test reads without setting it
    // first has to be reset here.
    void SetUp() override {
        items_init();
        recipes_init();
        saved_things = thing_list;
        saved_crates = side_crates;
        thing_list.clear();
        side_crates.clear();
        tree_index_init();
        net_init();
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        ply_init();
        ply_clear();
        // Holds and pending requests are aged against this clock; a round start value keeps the 3
        // s and 8 s limits easy to follow.
        net_clock = 100.0f;
        // Together with the hour this is 3 * 24 + 10 = 82 hours, the base of the regrowth times in
        // the tree test.
        clock_day = 3;
        clock_hour = 10.0f;
        side_job_state = SideJobState{};
        sp_leader = 0;
        for (int& c : pack_counts) c = 0;
        money = 0;
        pcrate_clear();
        stations_init();
        stations_clear();
        fire_state.lit = 0;
        fire_state.fuel = 0.0f;
        fire_request.pending = 0;
        tarp_up = 0;
        weather_state.state = 0;
        weather_state.intensity = 0.0f;
        valley_events_reset();
        screen_id = 1;
        // Some tests compare this count before and after a message to prove that no toast was
        // shown.
        toast_lines.count = 0;
        hold_use = HoldUse{nullptr, 0.0f, 0.0f, "", 0.0f};
        // The name pid_name gives for the player's own pid, checked in HolderText.
        current_look.name = "Self";
        // Comes last, with the world already empty. The tests then create their things before the
        // first claim call, because ids cover only the things present when the list is built.
        claims_reset();
    }
    // The role and pid go back to solo values, so the next test starts without a party unless it
    // asks for one.
    void TearDown() override {
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        ply_clear();
        net_role = 0;
        party_mode = 0;
        net_self_pid = 0;
        claims_reset();
        stations_init();
        // The old list returns before the test's own things are deleted, so the global list never
        // holds a freed pointer.
        thing_list = saved_things;
        side_crates = saved_crates;
        for (Thing* t : own) delete t;
    }

    // Adds an active thing to the global list. The default owner of -1 leaves it open to claims; a
    // plant made with owner 0 gets no claim id. Each thing takes a fresh uid from the running
    // serial.
    Thing* thing(int kind, float x = 0.0f, float z = 0.0f, int owner = -1) {
        Thing* t = new Thing{};
        t->kind = kind;
        t->x = x;
        t->z = z;
        t->active = 1;
        t->owner = owner;
        t->uid = ++thing_serial;
        thing_list.push_back(t);
        own.push_back(t);
        return t;
    }

    // As host the player is pid 1, peer slot 1 speaks for pid 2 and slot 2 for pid 3, so slot and
    // pid differ by one. As guest the host is reached through slot 0.
    void as_host() { party_roles_host(); }
    void as_guest() { party_roles_guest(); }
    void member(int slot, int pid, const char* name) { party_roles_member(slot, pid, name); }

};

// Ids of listed things count the contested ones in list order, skipping the rest: wood 0, bush 1,
// stump 2. Side-job things stay out of that count and have fixed ids of their own.
TEST_F(ClaimsTest, ListIdsAndThings) {
    Thing* wood = thing(4);
    thing(2);  // a fire ring is not contested
    Thing* bush = thing(5);
    Thing* placed = thing(23, 0, 0, 0);
    Thing* stump = thing(10);
    Thing* crate = thing(13);
    // A crate's claim id is 2000032 plus its own id, so this one becomes 2000033.
    crate->id = 1;
    Thing* lost = thing(14);
    EXPECT_EQ(claim_count(), 3);
    EXPECT_EQ(claim_id_of(wood), 0);
    EXPECT_EQ(claim_id_of(bush), 1);
    EXPECT_EQ(claim_id_of(stump), 2);
    EXPECT_EQ(claim_id_of(placed), -1);
    EXPECT_EQ(claim_id_of(nullptr), -1);
    EXPECT_EQ(claim_id_of(crate), 2000033);
    EXPECT_EQ(claim_id_of(lost), 2000064);
    // Things made after the build are not contested until the next one.
    Thing* late = thing(5);
    EXPECT_EQ(claim_id_of(late), -1);
    claim_list_build();
    EXPECT_EQ(claim_id_of(late), 3);
    // The id's Thing, and none outside the list.
    EXPECT_EQ(claim_thing(1), bush);
    // With four listed things, 4 is the first index past the end. 2000047 would be crate 15, which
    // this world does not have.
    for (int id : {-1, 4, 999999, 2000000, 2000047, 2000080}) EXPECT_EQ(claim_thing(id), nullptr) << id;
}

// The limit is inclusive: a hold aged exactly 8 s still stands, and one aged 8.01 s is gone.
TEST_F(ClaimsTest, HoldsLapseAfterEightSeconds) {
    thing(5);
    struct Case {
        float age;
        int holder;
    };
    for (Case c : {Case{0.0f, 3}, Case{8.0f, 3}, Case{8.01f, 0}}) {
        net_clock = 100.0f;
        claim_set_holder(0, 3);
        net_clock = 100.0f + c.age;
        EXPECT_EQ(claim_holder(0), c.holder) << c.age;
        // Turning the clock back tells a stored hold from a lapsed one. At ages 0 and 8 the holder
        // is still there, while at 8.01 it stays 0, since the read that found the hold lapsed also
        // removed it.
        net_clock = 100.0f;
        EXPECT_EQ(claim_holder(0), c.holder) << "reading cleared it, age " << c.age;
    }
    // Side-job ids never have a holder.
    claim_set_holder(2000033, 3);
    EXPECT_EQ(claim_holder(2000033), 0);
}

// The value passed when marking matters only to some kinds: a plant keeps it as its regrowth day,
// while a stump is just flagged as used and wood is hidden.
TEST_F(ClaimsTest, MarkingTakes) {
    Thing* stump = thing(10);
    Thing* plant = thing(23);
    Thing* wood = thing(4);
    for (int id : {0, 1, 2}) EXPECT_TRUE(claim_available(id)) << id;
    claim_mark_taken(0, 0);
    claim_mark_taken(1, 17);
    claim_mark_taken(2, 0);
    EXPECT_EQ(stump->used, 1);
    EXPECT_EQ(stump->active, 1) << "a split stump stays";
    EXPECT_FALSE(claim_available(0));
    EXPECT_EQ(plant->active, 0);
    EXPECT_EQ(plant->timer, 17.0f);
    EXPECT_EQ(claim_value(1), 17);
    EXPECT_EQ(wood->active, 0);
    EXPECT_FALSE(claim_available(2));
    // Ids out of range change nothing.
    for (int id : {-1, 3, 1999999, 2000001}) {
        EXPECT_FALSE(claim_available(id));
        claim_mark_taken(id, 5);
    }
}

// Trees have no Thing each. Their ids are 1000000 plus the tree's index, and claim_thing lends out
// one shared proxy whose n it sets to that index.
TEST_F(ClaimsTest, TreesAndTheProxy) {
    Thing proxy{};
    proxy.kind = 29;
    Thing* saved = tree_proxy;
    // The proxy is local to this test, so the last line has to put the old pointer back.
    tree_proxy = &proxy;
    tree_add(1, 1, 0, 0);
    tree_add(5, 5, 0, 0);
    tree_add(9, 9, 0, 0);
    EXPECT_TRUE(claim_available(1000002));
    EXPECT_EQ(claim_thing(1000002), &proxy);
    // A lookup writes to the proxy, so a caller must use the result before it looks up another
    // tree. The failed lookups below must leave this 2 in place.
    EXPECT_EQ(proxy.n, 2);
    // A tree number the table does not have names nothing, and the proxy is left alone.
    for (int id : {1000003, 1999999}) {
        EXPECT_EQ(claim_thing(id), nullptr) << id;
        EXPECT_FALSE(claim_available(id));
    }
    EXPECT_EQ(proxy.n, 2);
    // Day 3, 10:00: the deadwood comes back 14 to 26 hours on.
    for (int k = 0; k < 200; ++k) {
        const float back = float_of(claim_grant_value(1000001, 2));
        ASSERT_GE(back, 96.0f);
        ASSERT_LT(back, 108.0f);
    }
    // A tree's value is a time in hours, sent as the bits of a float inside an int; reading it as
    // a plain number would give nonsense.
    claim_mark_taken(1000001, bits_of(100.5f));
    EXPECT_FALSE(claim_available(1000001));
    EXPECT_EQ(float_of(claim_value(1000001)), 100.5f);
    clock_hour = 4.5f;  // 76.5
    clock_day = 5;      // 124.5
    // The clock now stands at 5 * 24 + 4.5 = 124.5 hours, past the 100.5 stored for the tree, so
    // it can be taken again without any message.
    EXPECT_TRUE(claim_available(1000001));
    // One tree slot: a hold on a second tree replaces the first, and never lapses.
    claim_set_holder(1000000, 3);
    claim_set_holder(1000001, 2);
    EXPECT_EQ(claim_holder(1000000), 0);
    EXPECT_EQ(claim_holder(1000001), 2);
    net_clock += 60.0f;
    EXPECT_EQ(claim_holder(1000001), 2);
    // A release counts only when it names the tree that is held, so a late release of an earlier
    // tree cannot drop the newer hold.
    claim_set_holder(1000000, 0);
    EXPECT_EQ(claim_holder(1000001), 2) << "clearing another tree";
    // The table has trees 0 to 2, so number 3 must be turned away before it reaches the single
    // hold slot.
    claim_set_holder(1000003, 3);
    EXPECT_EQ(claim_holder(1000001), 2) << "a tree past the table pushes nothing out";
    EXPECT_EQ(claim_holder(1000003), 0);
    tree_proxy = saved;
}

// Crates record their taking as bits in progress[2], the lost hiker as progress[4] and the
// leader's pid. Neither can be claimed until its job's state is 1.
TEST_F(ClaimsTest, SideJobCratesAndTheLostHiker) {
    for (int k = 0; k < 3; ++k) {
        Thing* c = thing(13);
        c->id = k;
        side_crates.push_back(c);
    }
    Thing* lost = thing(14);
    side_hiker.thing = lost;
    EXPECT_FALSE(claim_available(2000033)) << "job not taken";
    side_job_state.state[2] = 1;
    side_job_state.state[4] = 1;
    EXPECT_TRUE(claim_available(2000033));
    // For side-job things the granted value is the pid of the hiker who asked, unlike the regrowth
    // times of plants and trees.
    EXPECT_EQ(claim_grant_value(2000033, 3), 3);
    claim_mark_taken(2000033, 3);
    // Crate 1 sets bit 1, so the progress becomes 1 << 1 = 2.
    EXPECT_EQ(side_job_state.progress[2], 2);
    EXPECT_EQ(side_crates[1]->active, 0);
    EXPECT_EQ(side_crates[0]->active, 1);
    EXPECT_FALSE(claim_available(2000033));
    EXPECT_EQ(claim_thing(2000047), nullptr) << "crate 15 with three crates";
    claim_mark_taken(2000047, 0);
    // Progress can arrive for a crate this world has not placed. The bit is stored all the same: 2
    // | 32768.
    EXPECT_EQ(side_job_state.progress[2], 2 | (1 << 15)) << "the bit is kept without a crate";
    EXPECT_TRUE(claim_available(2000064));
    EXPECT_EQ(claim_thing(2000064), lost);
    claim_mark_taken(2000064, 3);
    EXPECT_EQ(side_job_state.progress[4], 1);
    // The value marks who leads the hiker, and claim_value reads the same pid back.
    EXPECT_EQ(sp_leader, 3);
    EXPECT_EQ(claim_value(2000064), 3);
    EXPECT_FALSE(claim_available(2000064));
    // TearDown deletes the hiker's Thing, so the global must not keep pointing at it.
    side_hiker.thing = nullptr;
}

// The text is empty when solo, even with another pid stored as holder, and empty for one's own
// hold. Any other hold names the holder.
TEST_F(ClaimsTest, HolderText) {
    Thing* bush = thing(5);
    claim_set_holder(0, 3);
    EXPECT_STREQ(claim_holder_text(bush), "") << "solo";
    as_host();
    EXPECT_STREQ(claim_holder_text(bush), "Ben is gathering this");
    claim_set_holder(0, 1);
    EXPECT_STREQ(claim_holder_text(bush), "") << "one's own hold";
    // No member has pid 9, so the text falls back to a general wording.
    claim_set_holder(0, 9);
    EXPECT_STREQ(claim_holder_text(bush), "another hiker is gathering this");
    EXPECT_STREQ(pid_name(1), "Self");
    EXPECT_STREQ(pid_name(3), "Ben");
}

// Without a party a request is granted on the spot by returning 1, and no holder is recorded, so
// the calling code needs no separate solo path.
TEST_F(ClaimsTest, SoloAsksNothing) {
    Thing* bush = thing(5);
    EXPECT_EQ(claim_request(bush), 1);
    EXPECT_EQ(claim_hold_start(bush), 1);
    claim_hold_end();
    claim_done();
    EXPECT_EQ(claim_holder(0), 0);
}

// Two guests ask for one bush: the first request read wins.
TEST_F(ClaimsTest, HostDecidesTwoRequests) {
    Thing* bush = thing(5);
    as_host();
    // The request carries the claim id and a flag but no pid; the host knows who asks from the
    // slot the message came in on.
    receive({0, 1});
    net_dispatch(1, 8, 19);
    receive({0, 1});
    net_dispatch(2, 8, 19);
    // The host marks the bush taken while it handles the first request, which is why the second
    // finds it gone.
    EXPECT_EQ(bush->active, 0);
    const std::vector<Sent> a = sent(1), b = sent(2);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].kind, 20);
    // An answer holds the id, granted or not, the value and the current holder. The winner gets
    // only this, since its own use marks the thing.
    EXPECT_EQ(a[0].w, (std::vector<int>{0, 1, 0, 0}));
    // The second guest heard of the take, then was refused.
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].kind, 21);
    EXPECT_EQ(b[1].kind, 22);
    EXPECT_EQ(b[1].w, (std::vector<int>{0, 0}));
    EXPECT_EQ(b[2].kind, 20);
    // The holder word is 0 because the bush is gone, not held; the guest then words its toast
    // without a name.
    EXPECT_EQ(b[2].w, (std::vector<int>{0, 0, 0, 0}));
    // A short request gets no answer.
    receive({0});
    // One word of four bytes where two are needed: the message is dropped before anything is
    // decided.
    net_dispatch(1, 4, 19);
    EXPECT_TRUE(sent(1).empty());
}

TEST_F(ClaimsTest, HostRefusesWhileAnotherHolds) {
    Thing* stump = thing(10);
    Thing* plant = thing(23);
    as_host();
    // Guest 3 starts a hold: stored and passed on to guest 2 only.
    receive({0, 1});
    net_dispatch(2, 8, 22);
    EXPECT_EQ(claim_holder(0), 3);
    std::vector<Sent> a = sent(1);
    ASSERT_EQ(a.size(), 1u);
    // The relayed hold names the holder's pid where the incoming message had only a flag.
    EXPECT_EQ(a[0].w, (std::vector<int>{0, 3}));
    EXPECT_TRUE(sent(2).empty());
    // Guest 2 cannot take it over, nor let go of it.
    for (int flag : {1, 0}) {
        receive({0, flag});
        net_dispatch(1, 8, 22);
        EXPECT_EQ(claim_holder(0), 3) << flag;
    }
    EXPECT_TRUE(sent(1).empty());
    receive({0, 1});
    net_dispatch(1, 8, 19);
    a = sent(1);
    ASSERT_EQ(a.size(), 1u);
    // The stump is still there, so this refusal carries pid 3 and the guest can name who was
    // first.
    EXPECT_EQ(a[0].w, (std::vector<int>{0, 0, 0, 3}));
    EXPECT_EQ(stump->used, 0);
    // The host's own press is refused with the holder's name.
    EXPECT_EQ(claim_request(stump), 0);
    EXPECT_EQ(last_toast(), "Ben is already gathering that.");
    EXPECT_EQ(claim_hold_start(stump), 0);
    // The host's plant with a full pack stays, and nothing is sent.
    EXPECT_EQ(claim_request(plant), 1);
    // claim_done looks at the plant itself. It is still active, so the pick did not happen and the
    // guests are told nothing.
    claim_done();
    EXPECT_TRUE(sent(1).empty());
    EXPECT_TRUE(sent(2).empty());
    // Taken: its regrow day, then nobody holds it.
    EXPECT_EQ(claim_request(plant), 1);
    // Stands in for a finished pick: the plant is hidden and its regrowth day set, which
    // claim_done then reads and sends.
    thing_hide(plant);
    plant->timer = 9.0f;
    claim_done();
    for (int slot : {1, 2}) {
        const std::vector<Sent> s = sent(slot);
        ASSERT_EQ(s.size(), 2u);
        // The take goes out before the release, so no guest sees the plant as both free and still
        // standing.
        EXPECT_EQ(s[0].kind, 21);
        EXPECT_EQ(s[0].w, (std::vector<int>{1, 9}));
        EXPECT_EQ(s[1].kind, 22);
        EXPECT_EQ(s[1].w, (std::vector<int>{1, 0}));
    }
}

TEST_F(ClaimsTest, GuestWaitsForTheHost) {
    Thing* bush = thing(5);
    Thing* stump = thing(10);
    as_guest();
    // A guest's request returns 0 even when nothing stands in its way: the use runs later, when
    // the host's answer arrives.
    EXPECT_EQ(claim_request(bush), 0);
    std::vector<Sent> s = sent(0);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].kind, 19);
    EXPECT_EQ(s[0].w, (std::vector<int>{0, 1}));
    EXPECT_EQ(claim_waiting(), 0);
    // A second press while waiting sends nothing; after 3 s it asks again.
    net_clock += 3.0f;
    EXPECT_EQ(claim_request(bush), 0);
    EXPECT_TRUE(sent(0).empty());
    net_clock += 0.01f;
    EXPECT_EQ(claim_waiting(), -1);
    EXPECT_EQ(claim_request(bush), 0);
    EXPECT_EQ(sent(0).size(), 1u);
    // Refused: the holder's name, else "Somebody".
    struct Case {
        int holder;
        const char* text;
    };
    // Only pid 3 is named here; holders 0 and 2 both give the general text.
    for (Case c : {Case{0, "Somebody got there first."}, Case{3, "Ben got there first."}, Case{2, "Somebody got there first."}}) {
        // These refusals are for id 1 while the guest waits for id 0, so the pending request has
        // to survive them.
        receive({1, 0, 0, c.holder});
        net_dispatch(0, 16, 20);
        EXPECT_EQ(last_toast(), c.text) << c.holder;
    }
    EXPECT_EQ(stump->used, 0);
    // Granted: the use runs, and the host's value marks it.
    EXPECT_EQ(claim_waiting(), 0);
    receive({0, 1, 0, 0});
    net_dispatch(0, 16, 20);
    // The grant ends the wait and runs the bush's use inside the dispatch, with no second key
    // press.
    EXPECT_EQ(claim_waiting(), -1);
    EXPECT_EQ(bush->active, 0);
    EXPECT_TRUE(sent(0).empty()) << "a guest's use tells nobody";
    // Another hiker's hold refuses a press at once.
    receive({1, 3});
    net_dispatch(0, 8, 22);
    EXPECT_EQ(claim_request(stump), 0);
    EXPECT_EQ(last_toast(), "Ben is already gathering that.");
    EXPECT_TRUE(sent(0).empty());
}

// A guest starts holding at once and loses the hold if the host reports another holder or a take.
// The toast text depends on how long the key was held: 0.5 s earns a refusal, 0.1 s ends silently.
TEST_F(ClaimsTest, GuestHoldTakenAway) {
    Thing* plant = thing(23);
    as_guest();
    struct Case {
        float held;
        int kind;
        std::vector<int> words;
        const char* refusal;
    };
    const std::vector<Case> cases = {
        {0.5f, 22, {0, 3}, "Ben got there first."},
        {0.1f, 22, {0, 3}, ""},
        {0.5f, 21, {0, 12}, "Somebody got there first."},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh list: the one before left pid 3 as holder, and the clock has not
        // moved for that hold to lapse.
        claim_list_build();
        plant->active = 1;
        ASSERT_EQ(claim_hold_start(plant), 1);
        std::vector<Sent> s = sent(0);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].w, (std::vector<int>{0, 1}));
        // Sets the progress of the hold directly instead of stepping time.
        hold_use = HoldUse{plant, c.held, 2.0f, "", 0.0f};
        receive(c.words);
        net_dispatch(0, 8, c.kind);
        EXPECT_EQ(hold_use.thing, nullptr) << c.kind;
        EXPECT_EQ(hold_use.refusal, c.refusal) << c.held;
        EXPECT_EQ(claim_state.local_hold, -1);
        s = sent(0);
        ASSERT_EQ(s.size(), 1u) << "the let-go";
        // The guest releases its hold even though it lost it, so the host is not left with a stale
        // holder.
        EXPECT_EQ(s[0].w, (std::vector<int>{0, 0}));
        hold_use.refusal = "";
    }
    // The last case was a take with value 12, which became the plant's regrowth day.
    EXPECT_EQ(plant->timer, 12.0f);
    EXPECT_EQ(plant->active, 0);
}

// A joiner gets the position of every plant, taken or not, but a take message only for what is
// gone. Bushes have ids 0 to 4 and plants 5 to 14.
TEST_F(ClaimsTest, SnapshotForAJoiner) {
    std::vector<Thing*> bushes, plants;
    for (int k = 0; k < 5; ++k) bushes.push_back(thing(5));
    // z is twice x, so each position message can be checked by itself without knowing which plant
    // it is for.
    for (int k = 0; k < 10; ++k) plants.push_back(thing(23, (float)k, 2.0f * k));
    for (int k = 0; k < 6; ++k) tree_add((float)k, 0, 0, 0);
    as_host();
    for (int k = 0; k < 3; ++k) claim_mark_taken(k, 0);
    claim_mark_taken(5 + 4, 20);
    claim_mark_taken(5 + 7, 21);
    // Hour 200 lies well past the current 82, so these trees still count as gone when the snapshot
    // is made.
    for (int t : {0, 2, 3, 5}) claim_mark_taken(1000000 + t, bits_of(200.0f));
    claim_snapshot_send(1);
    int taken21 = 0, plants23 = 0, trees21 = 0;
    for (const Sent& s : sent(1)) {
        if (s.kind == 23) {
            ++plants23;
            EXPECT_EQ(float_of(s.w[2]), 2.0f * float_of(s.w[1]));
        } else if (s.kind == 21 && s.w[0] >= 1000000) {
            ++trees21;
            EXPECT_EQ(float_of(s.w[1]), 200.0f);
        } else if (s.kind == 21) {
            ++taken21;
        }
    }
    EXPECT_EQ(plants23, 10);
    EXPECT_EQ(taken21, 5) << "three bushes and two plants";
    EXPECT_EQ(trees21, 4);
    // The snapshot is for the joiner alone; the other guest already has this state.
    EXPECT_TRUE(sent(2).empty());
}

TEST_F(ClaimsTest, MovedPlants) {
    std::vector<Thing*> plants;
    for (int k = 0; k < 6; ++k) plants.push_back(thing(23, (float)k, 0.0f));
    as_host();
    std::vector<float> xs, zs;
    // Old positions in list order, which claim_moved_send compares with the present ones to send
    // only the plants that moved.
    for (Thing* p : plants) xs.push_back(p->x), zs.push_back(p->z);
    plants[1]->x += 30.0f;
    plants[4]->z -= 12.0f;
    claim_moved_send(xs.data(), zs.data());
    const std::vector<Sent> s = sent(2);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].w[0], 1);
    EXPECT_EQ(float_of(s[0].w[1]), 31.0f);
    EXPECT_EQ(s[1].w[0], 4);
    EXPECT_EQ(float_of(s[1].w[2]), -12.0f);
    // A guest moves its copy; an index outside the list or a position that is not finite is dropped.
    sent(1);
    // Closes the guests' slots before the same process changes role, so that none of the host's
    // peers carry over.
    for (int i = 1; i < NET_PEERS; ++i) net_peer_close(i);
    as_guest();
    receive({2, bits_of(7.5f), bits_of(-3.0f)});
    net_dispatch(0, 12, 23);
    EXPECT_EQ(plants[2]->x, 7.5f);
    EXPECT_EQ(plants[2]->z, -3.0f);
    // There are six plants, so index 6 is the first one outside the list.
    receive({6, bits_of(1.0f), bits_of(1.0f)});
    net_dispatch(0, 12, 23);
    // Dividing by zero gives infinity here. The plant must keep its x of 3, as an infinite
    // position would spoil later ground lookups.
    receive({3, bits_of(1.0f / 0.0f), bits_of(1.0f)});
    net_dispatch(0, 12, 23);
    EXPECT_EQ(plants[3]->x, 3.0f);
}

// ---- Stations

TEST_F(ClaimsTest, StationNamesAndUsers) {
    struct Name {
        int station;
        const char* name;
    };
    for (Name n : {Name{1, "work bench"}, Name{2, "pot"}, Name{3, "flat stone"}, Name{4, "smoker"}, Name{5, "work bench"},
                   Name{9, "work bench"}})
        EXPECT_STREQ(bench_station_name(n.station), n.name) << n.station;
    as_guest();
    ply_table[(size_t)ply_find(3)]->station = 3;
    EXPECT_EQ(bench_user_pid(3), 3);
    EXPECT_STREQ(bench_user_text(3), "Ben is working at the flat stone.");
    EXPECT_EQ(bench_user_pid(1), 0);
    Thing* stone = thing(20);
    station_thing_set(3, stone);
    fire_state.lit = 1;
    // The stone is placed and the fire is lit, so the member working there is the only thing that
    // blocks it.
    EXPECT_FALSE(station_usable(3));
    // One's own station never blocks.
    ply_table[(size_t)ply_find(3)]->station = -1;
    station_working = 3;
    EXPECT_STREQ(bench_user_text(3), "");
    screen_id = 6;
    // The station counts as in use only while screen 6 is open; on another screen station_working
    // keeps its value but is not reported.
    EXPECT_EQ(bench_in_use_now(), 3);
    screen_id = 1;
    EXPECT_EQ(bench_in_use_now(), -1);
}

TEST_F(ClaimsTest, HostAnswersStationRequests) {
    Thing* pot = thing(19);
    Thing* smoker = thing(21);
    Thing* bench = thing(22);
    station_thing_set(2, pot);
    station_thing_set(4, smoker);
    station_thing_set(5, bench);
    as_host();
    // Sends one request as the guest in slot 1 and returns the words of the first answer, or an
    // empty list if the host stayed silent. An answer holds action, station, recipe, success,
    // item, count and condition.
    auto ask = [&](int action, int station, int recipe) {
        receive({action, station, recipe});
        net_dispatch(1, 12, 24);
        const std::vector<Sent> s = sent(1);
        return s.empty() ? std::vector<int>{} : s[0].w;
    };
    // Puts: two on the pot, then it is full; never on the bench; a bad recipe or station refused.
    EXPECT_EQ(ask(1, 2, 22), (std::vector<int>{1, 2, 22, 1, -1, 0, 0}));
    EXPECT_EQ(ask(1, 2, 23), (std::vector<int>{1, 2, 23, 1, -1, 0, 0}));
    EXPECT_EQ(ask(1, 2, 29)[3], 0) << "full pot";
    EXPECT_EQ(ask(1, 5, 12)[3], 0) << "work bench";
    EXPECT_EQ(ask(1, 3, 27)[3], 0) << "no flat stone here";
    EXPECT_EQ(ask(1, 4, 32)[3], 0) << "recipe past the table";
    EXPECT_EQ(ask(1, 4, -1)[3], 0);
    EXPECT_TRUE(ask(1, 6, 26).empty()) << "no answer outside 1..5";
    EXPECT_TRUE(ask(1, 0, 26).empty());
    // Takes: the first ready slot, else the first burnt.
    EXPECT_EQ(ask(2, 2, 0)[3], 0) << "nothing ready";
    // Slots are stored at station * 4 + slot, so the pot's two are 8 and 9. State 1 is ready and 2
    // is burnt.
    station_slots.st[2 * 4 + 0] = 2;
    station_slots.st[2 * 4 + 1] = 1;
    // Slot 1 is served before the burnt slot 0. The second take then gets the burnt dish as item
    // 57 with condition 2.
    EXPECT_EQ(ask(2, 2, 0), (std::vector<int>{2, 2, 0, 1, 50, 1, 0}));
    EXPECT_EQ(ask(2, 2, 0), (std::vector<int>{2, 2, 0, 1, 57, 1, 2}));
    EXPECT_EQ(ask(2, 2, 0)[3], 0) << "the second take finds nothing";
    // The smoker: one feed gives cooked trout, two the dish.
    for (int feeds : {1, 2}) {
        // The slot is refilled each round because a take empties it.
        station_slot_fill(4, 0, 26);
        station_slots.st[4 * 4] = 1;
        station_slots.fd[4 * 4] = feeds;
        const std::vector<int> w = ask(2, 4, 0);
        EXPECT_EQ(w, (std::vector<int>{2, 4, 0, 1, feeds < 2 ? 3 : 53, 2, feeds < 2 ? 1 : 0})) << feeds;
        EXPECT_EQ(station_slots.in[4 * 4], 0);
    }
}

// A guest pays a dish's inputs when it asks, so a refusal has to hand them back, while an accepted
// put only shows the cooking time.
TEST_F(ClaimsTest, GuestActsOnStationAnswers) {
    Thing* pot = thing(19);
    station_thing_set(2, pot);
    as_guest();
    // A refused put gives the inputs back: Mushroom stew takes 2 mushrooms, an onion and water.
    receive({1, 2, 22, 0, -1, 0, 0});
    net_dispatch(0, 28, 25);
    EXPECT_EQ(last_toast(), "Somebody got a dish on the pot first. Your things are back in the pack.");
    EXPECT_EQ(pack_counts[31], 2);
    EXPECT_EQ(pack_counts[33], 1);
    receive({1, 2, 22, 1, -1, 0, 0});
    net_dispatch(0, 28, 25);
    EXPECT_EQ(last_toast(), std::string(item_name(49)) + ": 25 minutes in the pot.");
    struct Take {
        std::vector<int> words;
        std::string text;
        int kind, count;
    };
    // The rows build on each other: the refusal must leave item 3 at 0 before the next row adds 2
    // of it. The last word picks the text: 0 fine, 1 underfed smoker, 2 burnt.
    const std::vector<Take> takes = {
        {{2, 2, 0, 0, -1, 0, 0}, "Somebody has already taken it.", 3, 0},
        {{2, 4, 0, 1, 3, 2, 1}, "The smoke died back. Dried, not smoked - eat these first.", 3, 2},
        {{2, 3, 0, 1, 57, 2, 2}, "Burnt. Still food, of a kind.", 57, 2},
        {{2, 2, 0, 1, 49, 1, 0}, std::string(item_name(49)) + ", off the heat.", 49, 1},
    };
    for (const Take& t : takes) {
        receive(t.words);
        net_dispatch(0, 28, 25);
        EXPECT_EQ(last_toast(), t.text);
        EXPECT_EQ(pack_counts[t.kind], t.count) << t.text;
    }
    // Dropped whole: a station outside 1..5, a recipe or an item outside its table, a short answer.
    const int before = toast_lines.count;
    for (std::vector<int> w : std::vector<std::vector<int>>{
             {1, 7, 22, 0, -1, 0, 0}, {1, 2, 32, 0, -1, 0, 0}, {1, 2, -5, 0, -1, 0, 0}, {2, 2, 0, 1, 65, 3, 0},
             {2, 2, 0, 1, -2, 3, 0}, {2, 2, 0, 1, 49}}) {
        receive(w);
        net_dispatch(0, (int)w.size() * 4, 25);
    }
    EXPECT_EQ(toast_lines.count, before);
    EXPECT_EQ(pack_counts[31], 2);
}

TEST_F(ClaimsTest, StationsSection) {
    Thing* pot = thing(19);
    Thing* smoker = thing(21);
    station_thing_set(2, pot);
    station_thing_set(4, smoker);
    station_slot_fill(2, 0, 22);
    station_slots.t[2 * 4] = 4.5f;
    msg_begin();
    bench_state_write();
    std::vector<int> w;
    for (int k = 0; k < msg_out.pos; k += 4) w.push_back((int)net_get_u32(msg_out.buf, k));
    ASSERT_EQ(w.size(), 12u);
    // The slot stores the recipe plus one, 22 + 1 = 23, which leaves 0 free to mean empty.
    EXPECT_EQ(w[0], 23);
    EXPECT_EQ(w[1], 0);
    EXPECT_EQ(float_of(w[2]), 4.5f);
    EXPECT_EQ(std::vector<int>(w.begin() + 4, w.begin() + 8), std::vector<int>(4, 0)) << "no flat stone";
    // A guest: the ready toast once, on the change from cooking to done.
    stations_clear();
    station_slot_fill(2, 0, 22);
    // Loads a section and reads it; with flag 0 the words are read but nothing is stored.
    auto apply = [&](std::vector<int> words, int flag = 1) {
        receive(words);
        return bench_state_read(flag);
    };
    std::vector<int> done = {23, 1, bits_of(40.0f), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    toast_lines.count = 0;
    apply(done, 0);
    EXPECT_EQ(station_slots.st[2 * 4], 0) << "not applied without the flag";
    apply(done);
    apply(done);
    // The second pass finds the slot already done, so there is no change to announce.
    EXPECT_EQ(toast_lines.count, 1);
    EXPECT_EQ(last_toast(), std::string(item_name(49)) + " is ready in the pot.");
    // A slot this game cannot read is stored empty.
    for (std::vector<int> bad : {std::vector<int>{33, 1, 0, 0}, std::vector<int>{-1, 0, 0, 0}, std::vector<int>{5, 3, 0, 0}}) {
        std::vector<int> words = bad;
        words.resize(12, 0);
        apply(words);
        EXPECT_EQ(station_slots.in[2 * 4], 0) << bad[0] << " " << bad[1];
        EXPECT_EQ(station_slots.st[2 * 4], 0);
    }
    // An overrun section changes nothing.
    station_slot_fill(2, 0, 22);
    // Three words instead of twelve. The slot keeps the 23 it was filled with, so the length is
    // settled before anything is stored.
    apply({24, 1, 0});
    EXPECT_EQ(station_slots.in[2 * 4], 23);
}

// ---- The party crate and the fire

TEST_F(ClaimsTest, CrateTakesThroughTheHost) {
    as_host();
    pcrate_counts[0] = 5;
    pcrate_counts[7] = 4;
    pcrate_money = 30;
    struct Ask {
        // A granted value of -1 marks a deposit, for which no answer is expected; left is the
        // host's count afterwards.
        int slot;
        std::vector<int> words;
        int granted, left;
    };
    // The rows run in order on one crate. Five of kind 0 go to the first asker and none to the
    // second, ten of kind 7 are cut to the 4 there, and money goes 30 - 12 = 18, then 18 + 4 = 22.
    const std::vector<Ask> asks = {
        {1, {0, 0, 5}, 5, 0},  {2, {0, 0, 5}, 0, 0}, {1, {0, 7, 10}, 4, 0},
        {1, {1, 0, 12}, 12, 18},
        // A negative take is a deposit: added to the host's own count and told to all, unanswered; two
        // guests depositing at once add up.
        {2, {1, 0, -4}, -1, 22}, {1, {0, 7, -3}, -1, 3}, {2, {0, 7, -2}, -1, 5},
    };
    for (const Ask& a : asks) {
        receive(a.words);
        net_dispatch(a.slot, 12, 48);
        std::vector<Sent> s = sent(a.slot);
        if (a.granted >= 0) {
            ASSERT_EQ(s.size(), 2u);
            EXPECT_EQ(s[0].kind, 49) << "the answer comes before the change";
            EXPECT_EQ(s[0].w[2], a.granted);
            // Removes the answer so that takes and deposits share the checks below. Even a grant
            // of 0 is followed by a change message.
            s.erase(s.begin());
        }
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].kind, 50);
        EXPECT_EQ(s[0].w[2], a.left);
        const std::vector<Sent> other = sent(a.slot == 1 ? 2 : 1);
        ASSERT_EQ(other.size(), 1u);
        EXPECT_EQ(other[0].w, s[0].w);
    }
    // Known values for the rest of the test, where none of the messages may alter them.
    pcrate_counts[7] = 0;
    pcrate_money = 18;
    // Kinds outside the table are ignored; a guest's change is stored and passed on, a negative one is not.
    for (std::vector<int> w : {std::vector<int>{0, -1, 3}, std::vector<int>{0, 65, 3}}) {
        receive(w);
        net_dispatch(1, 12, 48);
        receive(w);
        net_dispatch(1, 12, 50);
    }
    EXPECT_TRUE(sent(1).empty());
    EXPECT_TRUE(sent(2).empty());
    for (std::vector<int> w : {std::vector<int>{0, 7, -3}, std::vector<int>{1, 0, -3}}) {
        receive(w);
        net_dispatch(1, 12, 50);
    }
    EXPECT_EQ(pcrate_counts[7], 0);
    EXPECT_EQ(pcrate_money, 18);
    EXPECT_TRUE(sent(2).empty());
    // A guest's count is never taken as the host's: it would wipe what another guest put in.
    receive({0, 7, 3});
    net_dispatch(1, 12, 50);
    EXPECT_EQ(pcrate_counts[7], 0);
    EXPECT_TRUE(sent(1).empty());
    EXPECT_TRUE(sent(2).empty());
}

// A guest's store into the party crate reaches the host as an amount (a take of minus that much), never
// as the guest's idea of the count; its copy shows the store until the host's count arrives.
TEST_F(ClaimsTest, GuestCrateStoresGoAsAmounts) {
    as_guest();
    // With this set, the store calls work on the party crate. The fixture does not reset it
    // directly, so the test clears it at the end.
    store_flag = 1;
    pcrate_alloc();
    pcrate_counts[7] = 4;
    pack_counts[7] = 3;
    money = 20;
    EXPECT_EQ(stash_store(7, 3), 3);
    EXPECT_EQ(store_money_put(5), 5);
    EXPECT_EQ(pack_counts[7], 0);
    EXPECT_EQ(pcrate_counts[7], 7);
    const std::vector<Sent> s = sent(0);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].kind, 48);
    // The first word tells items (0) from money (1); the kind is 0 for money.
    EXPECT_EQ(s[0].w, (std::vector<int>{0, 7, -3}));
    EXPECT_EQ(s[1].kind, 48);
    EXPECT_EQ(s[1].w, (std::vector<int>{1, 0, -5}));
    // The host's count, with another guest's store in it, wins.
    receive({0, 7, 9});
    net_dispatch(0, 12, 50);
    // The host's count replaces the local 4 + 3 = 7 and is not added to it.
    EXPECT_EQ(pcrate_counts[7], 9);
    store_flag = 0;
}

TEST_F(ClaimsTest, GuestCrateAnswers) {
    as_guest();
    pack_counts[0] = 0;
    // A grant of 0 is a refusal.
    receive({0, 0, 0});
    net_dispatch(0, 12, 49);
    EXPECT_EQ(last_toast(), "Somebody got there first.");
    receive({0, 0, 4});
    net_dispatch(0, 12, 49);
    EXPECT_EQ(pack_counts[0], 4);
    EXPECT_EQ(pcrate_counts[0], 0);
    EXPECT_NE(last_toast().find("4 "), std::string::npos) << last_toast();
    receive({1, 0, 12});
    net_dispatch(0, 12, 49);
    EXPECT_EQ(money, 12);
    EXPECT_EQ(last_toast(), "$12 out of the party crate.");
    // A grant past the largest purse or count stops there.
    receive({1, 0, INT_MAX - 5});
    net_dispatch(0, 12, 49);
    EXPECT_EQ(money, INT_MAX);
    pcrate_counts[3] = 10;
    // Adding this grant to a count of 10 would wrap below zero, which is what the check rules out.
    receive({0, 3, INT_MAX});
    net_dispatch(0, 12, 49);
    EXPECT_GE(pcrate_counts[3], 0);
    money = 12;
    // The host's kinds outside the table change nothing.
    const int before = toast_lines.count;
    for (int kind : {-1, 65}) {
        receive({0, kind, 3});
        net_dispatch(0, 12, 49);
        receive({0, kind, 3});
        net_dispatch(0, 12, 50);
    }
    EXPECT_EQ(toast_lines.count, before);
    // The copy learns counts from changes, the last one winning.
    receive({0, 9, 6});
    net_dispatch(0, 12, 50);
    receive({0, 9, 2});
    net_dispatch(0, 12, 50);
    EXPECT_EQ(pcrate_counts[9], 2);
    EXPECT_TRUE(sent(0).empty()) << "a guest relays nothing";
    // Asking: no more than the pack's room.
    crate_take_items(0, 100);
    const std::vector<Sent> s = sent(0);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].kind, 48);
    // The pack already holds 4 from the earlier grant, so the request for 100 is cut to the room
    // that is left.
    EXPECT_EQ(s[0].w, (std::vector<int>{0, 0, carry_capacity(0) - 4}));
}

// The host decides with its own fire, weather and tarp, and takes only the wood count from the
// guest. Outcome 0 is too little wood, 1 no wood for a lit fire, 2 a fire ban, 3 rain, 4 lit with
// three pieces and 5 one piece added.
TEST_F(ClaimsTest, FireRule) {
    as_host();
    struct Case {
        int lit, wood, ban, weather;
        float rain;
        int tarp, outcome, used;
    };
    // The last two rows frame the rain limit: without a tarp, 0.3 still lets the fire catch and
    // 0.31 does not. The tarp overrides it, as the two rows with 0.5 show.
    const Case cases[] = {
        {1, 0, 0, 0, 0.0f, 0, 1, 0}, {1, 4, 0, 0, 0.0f, 0, 5, 1}, {0, 5, 1, 0, 0.0f, 0, 2, 0},
        {0, 2, 0, 0, 0.0f, 0, 0, 0}, {0, 3, 0, 2, 0.5f, 0, 3, 0}, {0, 3, 0, 2, 0.5f, 1, 4, 3},
        {0, 3, 0, 3, 0.3f, 0, 4, 3}, {0, 3, 0, 4, 0.31f, 0, 3, 0},
    };
    for (const Case& c : cases) {
        fire_state.lit = c.lit;
        fire_state.fuel = c.lit ? 30.0f : 0.0f;
        valley_event.cur = c.ban ? 3 : -1;
        weather_state.state = c.weather;
        weather_state.intensity = c.rain;
        tarp_up = c.tarp;
        receive({c.wood});
        net_dispatch(1, 4, 45);
        const std::vector<Sent> s = sent(1);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].kind, 46);
        EXPECT_EQ(s[0].w, (std::vector<int>{c.outcome, c.used})) << c.wood << " " << c.rain;
        // One added piece gives 30 + 60 = 90 minutes and a new fire starts at 120. The other
        // outcomes must leave the fuel alone.
        const float fuel = c.outcome == 5 ? 90.0f : c.outcome == 4 ? 120.0f : c.lit ? 30.0f : 0.0f;
        EXPECT_EQ(fire_state.fuel, fuel);
    }
}

TEST_F(ClaimsTest, GuestFireRequests) {
    as_guest();
    pack_counts[0] = 3;
    fire_add_wood();
    std::vector<Sent> s = sent(0);
    ASSERT_EQ(s.size(), 1u);
    // The guest sends how much wood it carries and keeps it until the host says how much was used.
    EXPECT_EQ(s[0].w, (std::vector<int>{3}));
    net_clock += 3.0f;
    fire_add_wood();
    EXPECT_TRUE(sent(0).empty()) << "within 3 s";
    receive({4, 3});
    net_dispatch(0, 8, 46);
    EXPECT_EQ(pack_counts[0], 0);
    EXPECT_EQ(last_toast(), "The campfire catches. Two hours of wood.");
    // The pack is empty now, yet the request still goes out, since the host is the one to decide.
    fire_add_wood();
    EXPECT_EQ(sent(0).size(), 1u) << "the answer cleared the request";
    net_clock += 3.01f;
    fire_add_wood();
    EXPECT_EQ(sent(0).size(), 1u) << "lapsed after 3 s";
    // Wood the pack no longer holds is not taken.
    pack_counts[0] = 2;
    receive({4, 3});
    net_dispatch(0, 8, 46);
    // The answer wants 3 and the pack has 2, so nothing is removed, not even the 2.
    EXPECT_EQ(pack_counts[0], 2);
    receive({1, 0});
    net_dispatch(0, 8, 46);
    EXPECT_EQ(last_toast(), "No wood left to add.");
}

}  // namespace
