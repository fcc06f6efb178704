// The solo party harness: stances taken by hand, faked players, and the loopback from the message
// writer to the reader.
#include <gtest/gtest.h>

#include <vector>

#include "game/camp/world_things.h"
#include "party/claims.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/players.h"
#include "selftest/party_harness.h"

namespace {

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
    const Case cases[] = {{0, 0, 0}, {3, 12, 3}, {300, 1200, 300}, {310, 1200, 300}};
    for (const Case& c : cases) {
        msg_begin();
        for (int i = 0; i < c.words; ++i) msg_write_int(1000 + i);
        msg_in.over = 1;
        msg_in.pos = 7;
        selftest_net_loopback();
        EXPECT_EQ(msg_in.len, c.len) << c.words;
        EXPECT_EQ(msg_in.pos, 0) << c.words;
        EXPECT_EQ(msg_in.over, 0) << c.words;
        for (int i = 0; i < c.readable; ++i) ASSERT_EQ(msg_read_int(), 1000 + i) << c.words;
        EXPECT_EQ(msg_in.over, 0) << c.words;
        EXPECT_EQ(msg_read_int(), 0) << c.words;
        EXPECT_EQ(msg_in.over, 1) << c.words;
    }
}

TEST_F(PartyHarnessTest, RosterFillsInOrderRefusesTheTwelfthAndReusesAFreedSlot) {
    EXPECT_EQ(ply_count(), 1);
    EXPECT_FALSE(ply_on(1));
    for (int i = 0; i < 11; ++i) EXPECT_EQ(ply_add(11 + i), 1 + i);
    EXPECT_EQ(ply_add(22), -1);
    EXPECT_EQ(ply_count(), 12);
    EXPECT_EQ(ply_add(0), -1);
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
        for (int i = 0; i < NET_PEERS; ++i) EXPECT_FALSE(net_peers[i].on) << i;
        ply_add(21);
        ply_add(22);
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
    ASSERT_GE(cid, 0);
    EXPECT_EQ(claim_hold_start(wood), 1);
    EXPECT_EQ(claim_holder(cid), 1);
    claim_hold_end();
    EXPECT_EQ(claim_holder(cid), 0);
    EXPECT_EQ(selftest_party_queued(), 0);
}

}  // namespace
