// The solo party harness: stances taken by hand, faked players, and the loopback from the message
// writer to the reader.
#include <gtest/gtest.h>

#include <vector>

#include "game/camp/world_things.h"
#include "game/life/species.h"
#include "game/trip/trip_state.h"
#include "party/animal_copies.h"
#include "party/claims.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/placed_things.h"
#include "party/players.h"
#include "selftest/party_harness.h"

namespace {

// Each test starts with an empty thing_list, no claims, role 0 and the solo stance. A thing that a
// test puts into thing_list also goes into own, which decides what gets deleted at the end;
// saved_things holds pointers for the way back and deletes nothing.
struct PartyHarnessTest : ::testing::Test {
    std::vector<Thing*> saved_things;
    std::vector<Thing*> own;
    void SetUp() override {
        saved_things = thing_list;
        thing_list.clear();
        claims_reset();
        net_role = 0;
        selftest_party_solo();
    }
    void TearDown() override {
        // The party is left and the claims are reset while the test's things still exist. The
        // saved list goes back before the deletes, so thing_list holds no pointer to a freed
        // thing.
        party_leave();
        claims_reset();
        thing_list = saved_things;
        for (Thing* t : own) delete t;
    }
};

TEST_F(PartyHarnessTest, LoopbackCopiesTheWriterUpToItsPosition) {
    struct Case {
        int words;      // words written
        int len;        // the reader's length after the loopback
        int readable;   // words read back before the overflow
    };
    // A word takes 4 bytes, so 3 words give a length of 12. The length stops at 1200 bytes: 310
    // words would need 1240, and the reader gets the first 300 of them.
    const Case cases[] = {{0, 0, 0}, {3, 12, 3}, {300, 1200, 300}, {310, 1200, 300}};
    for (const Case& c : cases) {
        msg_begin();
        for (int i = 0; i < c.words; ++i) msg_write_int(1000 + i);
        // The reader starts out overflowed and part way through, so the zeros expected below can
        // only come from the loopback's own reset.
        msg_in.over = 1;
        msg_in.pos = 7;
        selftest_net_loopback();
        EXPECT_EQ(msg_in.len, c.len) << c.words;
        EXPECT_EQ(msg_in.pos, 0) << c.words;
        EXPECT_EQ(msg_in.over, 0) << c.words;
        for (int i = 0; i < c.readable; ++i) ASSERT_EQ(msg_read_int(), 1000 + i) << c.words;
        EXPECT_EQ(msg_in.over, 0) << c.words;
        // One read past the end gives 0 and sets over; the reads up to the end left it clear.
        EXPECT_EQ(msg_read_int(), 0) << c.words;
        EXPECT_EQ(msg_in.over, 1) << c.words;
    }
}

TEST_F(PartyHarnessTest, RosterFillsInOrderRefusesTheTwelfthAndReusesAFreedSlot) {
    EXPECT_EQ(ply_count(), 1);
    EXPECT_FALSE(ply_on(1));
    // The player already there takes one of the twelve places, so eleven adds fill slots 1 to 11
    // with pids 11 to 21, and the next add gets -1.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(ply_add(11 + i), 1 + i);
    EXPECT_EQ(ply_add(22), -1);
    EXPECT_EQ(ply_count(), 12);
    EXPECT_EQ(ply_add(0), -1);
    // Slot 5 held pid 15. It is the one free slot now, so pid 300 must land there and not behind
    // slot 11.
    ply_remove(5);
    EXPECT_EQ(ply_count(), 11);
    EXPECT_EQ(ply_add(300), 5);
    EXPECT_EQ(ply_table[5]->pid, 300);
    EXPECT_EQ(ply_table[5]->name, "another hiker");
    selftest_party_solo();
    EXPECT_EQ(ply_count(), 1);
    EXPECT_EQ(party_mode, 0);
}

TEST_F(PartyHarnessTest, StancesAndTheWayOut) {
    struct Case {
        SelftestStance stance;
        int role, mode, pid;
    };
    const Case cases[] = {{SELFTEST_HOST, 1, 1, 1}, {SELFTEST_GUEST, 3, 2, 2}};
    for (const Case& c : cases) {
        net_init();
        net_peer_open(3, 0x7F000001u, 40003, 7);  // a row left on by earlier play
        selftest_party_take(c.stance);
        EXPECT_EQ(net_role, c.role);
        EXPECT_EQ(party_mode, c.mode);
        EXPECT_EQ(net_self_pid, c.pid);
        // Taking a stance must switch off the row opened above as well, or a solo test would still
        // have a peer to send to.
        for (int i = 0; i < NET_PEERS; ++i) EXPECT_FALSE(net_peers[i].on) << i;
        ply_add(21);
        ply_add(22);
        // Leaving has to undo the stance and also drop the two players just added, which brings
        // the count from 3 back to 1.
        party_leave();
        EXPECT_EQ(net_role, 0);
        EXPECT_EQ(party_mode, 0);
        EXPECT_EQ(net_self_pid, 0);
        EXPECT_EQ(ply_count(), 1);
    }
}

TEST_F(PartyHarnessTest, AHostsClaimChangesLocalStateAndQueuesNothing) {
    Thing* wood = new Thing{};
    wood->kind = 4;
    wood->active = 1;
    wood->owner = -1;
    wood->uid = ++thing_serial;
    thing_list.push_back(wood);
    own.push_back(wood);
    net_init();
    net_peer_open(1, 0x7F000001u, 40001, 2);  // a guest's row from earlier play
    selftest_party_take(SELFTEST_HOST);
    ply_add(2);
    const int cid = claim_id_of(wood);
    // The id is used to ask for the holder below, so the test stops here if the thing has none.
    ASSERT_GE(cid, 0);
    EXPECT_EQ(claim_hold_start(wood), 1);
    // The holder is given as a pid: 1 is the host's own, and 0 after the hold ends means nobody.
    EXPECT_EQ(claim_holder(cid), 1);
    claim_hold_end();
    EXPECT_EQ(claim_holder(cid), 0);
    // The roster has a second player, but the stance left no net row on, so the claim must work on
    // local state alone.
    EXPECT_EQ(selftest_party_queued(), 0);
}

// A guest's handlers of the host's animal record (32), its nearby animals (33) and its snare word
// (37), each fed a payload one word short: the reader overflows and nothing is taken.
TEST_F(PartyHarnessTest, ShortAnimalPayloadsAreDropped) {
    const std::vector<Animal*> saved_animals = animal_list;
    animal_list.clear();
    // The nearby payload below names this nid, 9999, with other coordinates, so a record taken by
    // mistake would show as a change in copy.
    Animal copy{};
    copy.nid = 9999;
    copy.x = 10.0f;
    copy.z = 20.0f;
    copy.alive = 1;
    animal_list.push_back(&copy);
    // The feed lies at 30, 40, the very spot the snare payload names, so a handler that acted on
    // the short word would have a target here.
    Thing* feed = new Thing{};
    feed->kind = 7;
    feed->active = 1;
    feed->owner = 0;
    feed->x = 30.0f;
    feed->z = 40.0f;
    feed->uid = ++thing_serial;
    thing_list.push_back(feed);
    own.push_back(feed);
    selftest_party_take(SELFTEST_GUEST);
    trip_fed = 0;
    const int fed_mask = wildlife_masks.fed_mask;

    Animal host{};
    host.nid = 5;
    host.sp = 0;
    host.scale = 1.0f;
    host.x = 50.0f;
    host.z = 60.0f;
    host.alive = 1;
    // One message kind with the code that fills msg_out and the guest's handler that reads it
    // back. The lambdas capture nothing, which lets them convert to plain function pointers.
    struct Case {
        int kind;
        void (*write)(const Animal* host);
        void (*handle)();
    };
    const Case cases[] = {
        {32, [](const Animal* h) { animal_write_full(h); }, [] { animal_on_snapshot(); }},
        {33,
         [](const Animal*) {
             // Eight words in all: a 1, the nid, five reals and a packed word. The shift binds
             // before the or, so the last word is 1 in the low byte and 3 in the next, 769.
             msg_begin();
             msg_write_int(1);
             msg_write_int(9999);
             for (float v : {70.0f, 0.0f, 80.0f, 0.0f, 1.5f}) msg_write_real(v);
             msg_write_int(1 | 3 << 8);
         },
         [] { animal_on_nearby(); }},
        {37,
         [](const Animal*) {
             msg_begin();
             msg_write_int(1);
             msg_write_int(0);
             msg_write_real(30.0f);
             msg_write_real(40.0f);
         },
         [] { snare_on_catch(0); }},
    };
    for (const Case& c : cases) {
        c.write(&host);
        // Moving the writer back 4 bytes cuts off the last word, as the loopback copies up to that
        // position. The nearby payload goes from 32 bytes to 28, so its handler has read good
        // coordinates before it meets the overflow and must still drop them.
        msg_out.pos -= 4;
        selftest_net_loopback();
        c.handle();
        EXPECT_EQ(msg_in.over, 1) << c.kind;
        EXPECT_EQ(animal_copies_on(), 0) << c.kind;
        ASSERT_EQ(animal_list.size(), 1u) << c.kind;
        EXPECT_EQ(copy.net_on, 0) << c.kind;
        EXPECT_EQ(copy.x, 10.0f) << c.kind;
        EXPECT_EQ(copy.state, 0) << c.kind;
        EXPECT_EQ(trip_fed, 0) << c.kind;
        EXPECT_EQ(wildlife_masks.fed_mask, fed_mask) << c.kind;
        EXPECT_EQ(feed->active, 1) << c.kind;
    }
    animal_list = saved_animals;
}

}  // namespace
