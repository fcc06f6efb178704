// The host's people records and nearby updates, and a guest's copies of them (looks from the run
// folder's kit); queued messages are read from the outboxes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/life/people.h"
#include "game/trip/world_step.h"
#include "party/dispatch.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/people_copies.h"
#include "party/players.h"
#include "queued_words.h"
#include "render3d/models/actor.h"

namespace {

using namespace partytest;


struct PeopleCopiesTest : ::testing::Test {
    std::vector<Person*> saved;

    void SetUp() override {
        looks_init();
        saved = person_list;
        person_list.clear();
        net_init();
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        net_clock = 20.0f;
        hiker_state = {};
    }
    void TearDown() override {
        people_sync_reset();
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        net_role = 0;
        party_mode = 0;
        net_self_pid = 0;
        person_list = saved;
    }
    Person* host_person(int nid, float x, float z) {
        Person* p = person_record_new();
        p->nid = nid;
        p->active = true;
        p->x = x;
        p->z = z;
        p->name = "Wren";
        person_list.push_back(p);
        return p;
    }
    static void load(const std::vector<uint8_t>& b) { msg_in_load(b.data(), (int)b.size()); }
    static std::vector<uint8_t> record(int index, int nid, int active, int kind, int look_seed, const std::string& name) {
        msg_begin();
        msg_write_int(index);
        msg_write_int(nid);
        msg_write_bool(active);
        msg_write_int(kind);
        msg_write_int(0);
        msg_write_int(look_seed);
        msg_write_real(3.0f);
        msg_write_string(name);
        msg_write_real(10.0f);
        msg_write_real(20.0f);
        msg_write_real(0.5f);
        return std::vector<uint8_t>(msg_out.buf, msg_out.buf + msg_out.pos);
    }
    static std::vector<uint8_t> nearby(std::vector<std::vector<int>> entries) {
        std::vector<int> w = {(int)entries.size()};
        for (auto& e : entries) w.insert(w.end(), e.begin(), e.end());
        std::vector<uint8_t> b(w.size() * 4);
        for (size_t i = 0; i < w.size(); ++i) net_put_u32(b.data(), (int)i * 4, (uint32_t)w[i]);
        return b;
    }
    static std::vector<int> entry(int index, float x, float z, int act) {
        return {index, bits_of(x), 0, bits_of(z), 0, 0, act};
    }
};

TEST_F(PeopleCopiesTest, HostSendsChangesAndNearby) {
    net_role = 1;
    party_mode = 1;
    net_self_pid = 1;
    net_peer_open(1, 0x7F000001u, 40001, 2);
    Person* a = host_person(5, 700.0f, 0.0f);
    Person* b = host_person(6, 700.01f, 0.0f);
    people_sync_host();
    std::vector<Sent> s = sent(1);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].kind, 40);
    EXPECT_EQ((std::vector<int>(s[0].w.begin(), s[0].w.begin() + 3)), (std::vector<int>{0, 5, 1}));
    people_sync_host();
    EXPECT_TRUE(sent(1).empty()) << "nothing changed";
    // One leaving sends one inactive record; a new person in the slot goes with its new id.
    b->active = false;
    people_sync_host();
    people_sync_host();
    s = sent(1);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ((std::vector<int>(s[0].w.begin(), s[0].w.begin() + 3)), (std::vector<int>{1, 6, 0}));
    // Exactly 700 m away is streamed; moved people only, unless all.
    b->active = true;
    people_mark_moved();
    people_write_nearby(1, 0.0f, 0.0f, false);
    s = sent(1);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].kind, 41);
    EXPECT_EQ(s[0].w[0], 1);
    EXPECT_EQ(s[0].w[1], 0);
    people_mark_moved();
    people_write_nearby(1, 0.0f, 0.0f, false);
    EXPECT_TRUE(sent(1).empty());
    people_write_nearby(1, 0.0f, 0.0f, true);
    EXPECT_EQ(sent(1).size(), 1u);
    (void)a;
}

TEST_F(PeopleCopiesTest, GuestCopies) {
    net_role = 3;
    party_mode = 2;
    net_self_pid = 2;
    net_peer_open(0, 0x7F000001u, 40000, 1);
    Person* own = host_person(77, 0, 0);
    // A record past the list grows it with blank slots; the valley's own people go.
    load(record(3, 40, 1, 1, 123, "Juno"));
    net_dispatch(0, msg_in.len, 40);
    EXPECT_FALSE(own->active);
    ASSERT_EQ(person_list.size(), 4u);
    for (int i : {1, 2}) EXPECT_FALSE(person_list[(size_t)i]->active);
    Person* p = person_list[3];
    if (!p->active) GTEST_SKIP() << "no figure models in this folder";
    EXPECT_EQ(p->name, "Juno");
    EXPECT_FLOAT_EQ(p->x, 10.0f);
    EXPECT_EQ(p->actor->visible, 0) << "hidden until a position comes";
    // The same id again changes nothing; a new id replaces name and look.
    p->name = "kept";
    load(record(3, 40, 1, 1, 123, "Juno"));
    net_dispatch(0, msg_in.len, 40);
    EXPECT_EQ(p->name, "kept");
    load(record(3, 41, 1, 0, 321, "Ash"));
    net_dispatch(0, msg_in.len, 40);
    EXPECT_EQ(p->name, "Ash");
    EXPECT_EQ(p->look_seed, 321);
    // Indexes and kinds outside their tables are dropped.
    for (auto r : {record(-3, 50, 1, 1, 5, "X"), record(10, 50, 1, 1, 5, "X"), record(2, 50, 1, 5, 5, "X"),
                   record(2, 50, 1, -1, 5, "X")}) {
        load(r);
        net_dispatch(0, msg_in.len, 40);
    }
    EXPECT_EQ(person_list.size(), 4u);
    EXPECT_FALSE(person_list[2]->active);
    // Nearby: an inactive slot is skipped, the rest apply; the first position snaps, then glides.
    load(nearby({entry(2, 5, 5, 0), entry(3, 30.0f, 40.0f, 0)}));
    net_dispatch(0, msg_in.len, 41);
    EXPECT_FLOAT_EQ(p->x, 30.0f);
    load(nearby({entry(3, 40.0f, 40.0f, 0), entry(9, 0, 0, 0), entry(3, 0, 0, 0)}));
    net_dispatch(0, msg_in.len, 41);
    EXPECT_FLOAT_EQ(p->nx, 40.0f) << "an index past the list ends the message";
    people_copies_update(0.05f);
    EXPECT_NEAR(p->x, 34.0f, 1e-4f);
    EXPECT_EQ(p->actor->visible, 1);
    EXPECT_EQ(p->thing->active, 1);
    EXPECT_NEAR(p->phase, 2.6f * 4.0f, 1e-3f);
    net_clock += 6.01f;
    people_copies_update(0.05f);
    EXPECT_EQ(p->actor->visible, 0);
    EXPECT_EQ(p->thing->active, 0);
    // Leaving: one inactive record despawns the copy.
    load(record(3, 41, 0, 0, 321, "Ash"));
    net_dispatch(0, msg_in.len, 40);
    EXPECT_FALSE(p->active);
    // After the party the valley tops up at its next step.
    clock_hour = 9.0f;
    people_sync_reset();
    EXPECT_FLOAT_EQ(people_topup_hour, 14.0f);
    for (Person* q : person_list) EXPECT_EQ(q->sent_nid, -1);
}

}  // namespace
