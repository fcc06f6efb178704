// The host's animal records and nearby updates, and a guest's copies of them, on hand-made animals
// (the species models come from the run folder's kit); queued messages are read from the outboxes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/life/legends.h"
#include "game/life/species.h"
#include "party/animal_copies.h"
#include "party/dispatch.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/players.h"
#include "queued_words.h"
#include "render3d/models/actor.h"

namespace {

using namespace partytest;


struct AnimalCopiesTest : ::testing::Test {
    std::vector<Animal*> saved;
    LegendState saved_legends{};

    void SetUp() override {
        species_init();
        saved = animal_list;
        saved_legends = legend_state;
        animal_list.clear();
        legend_state = LegendState{nullptr, nullptr, nullptr};
        net_init();
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        ply_init();
        ply_clear();
        net_clock = 50.0f;
        hiker_state = {};
    }
    void TearDown() override {
        animals_sync_reset();
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        ply_clear();
        net_role = 0;
        party_mode = 0;
        net_self_pid = 0;
        animal_list = saved;
        legend_state = saved_legends;
    }
    void as_host(int guests) {
        net_role = 1;
        party_mode = 1;
        net_self_pid = 1;
        for (int s = 1; s <= guests; ++s) {
            net_peer_open(s, 0x7F000001u, 40000 + s, s + 1);
            ply_set_pose(ply_add(s + 1), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
        }
    }
    void as_guest() {
        net_role = 3;
        party_mode = 2;
        net_self_pid = 2;
        net_peer_open(0, 0x7F000001u, 40000, 1);
    }
    Animal* host_animal(int nid, float x, float z) {
        Animal* a = new Animal();
        a->sp = 0;
        a->nid = nid;
        a->x = x;
        a->z = z;
        a->alive = 1;
        a->scale = 1.0f;
        a->lstate = -1;
        animal_list.push_back(a);
        return a;
    }
    static std::vector<int> record(int nid, int sp, int legend, float x, float z, int alive) {
        return {nid, sp, legend, 0, bits_of(1.0f), bits_of(0.0f), bits_of(x), bits_of(z), alive};
    }
    static std::vector<int> nearby(std::vector<std::vector<int>> entries) {
        std::vector<int> w = {(int)entries.size()};
        for (auto& e : entries) w.insert(w.end(), e.begin(), e.end());
        return w;
    }
    static std::vector<int> entry(int nid, float x, float z, int state, int vis, int alive) {
        return {nid, bits_of(x), bits_of(0.0f), bits_of(z), bits_of(0.0f), bits_of(0.0f), state | vis << 8 | alive << 9};
    }
};

TEST_F(AnimalCopiesTest, HostSelectsMovedAnimalsAndRotates) {
    as_host(1);
    for (int k = 0; k < 40; ++k) host_animal(100 + k, (float)k, 0.0f);
    host_animal(500, 5000.0f, 0.0f);
    // The first frame sends every record once.
    animal_sync_host(0.016f);
    std::vector<Sent> s = sent(1);
    ASSERT_EQ(s.size(), 42u) << "41 records and the first tick's update";
    EXPECT_EQ(s[0].kind, 32);
    EXPECT_EQ(s[0].w, (std::vector<int>{100, 0, 0, 0, bits_of(1.0f), 0, 0, 0, 1}));
    EXPECT_EQ(s[41].kind, 33);
    EXPECT_EQ(s[41].w[0], 36) << "the first 36 moved animals in list order";
    EXPECT_EQ(s[41].w[1], 100);
    EXPECT_EQ(s[41].w[1 + 35 * 7], 135);
    // Nothing moved since: a quiet tick; a slow frame still makes one tick.
    animal_sync_host(0.3f);
    EXPECT_TRUE(sent(1).empty());
    animal_sync_host(0.016f);
    EXPECT_TRUE(sent(1).empty()) << "within the 0.1 s";
    // Ticks 3, 4 quiet; tick 5 rotates over every animal within 700 m from where it stopped.
    for (int k = 0; k < 3; ++k) animal_sync_host(0.1f);
    s = sent(1);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].w[0], 36);
    EXPECT_EQ(s[0].w[1], 100);
    for (int k = 0; k < 5; ++k) animal_sync_host(0.1f);
    s = sent(1);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].w[0], 36);
    EXPECT_EQ(s[0].w[1], 136) << "from where the last pass stopped";
    EXPECT_EQ(s[0].w[1 + 4 * 7], 100) << "past the far one, wrapping";
    // A dead animal that moves is not in the moved pass.
    animal_list[0]->alive = 0;
    animal_list[0]->x += 1.0f;
    animal_list[1]->x += 1.0f;
    animal_sync_host(0.1f);
    s = sent(1);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].w, (std::vector<int>{1, 101, bits_of(2.0f), 0, 0, 0, 0, 1 << 9}));
    for (Animal* a : animal_list) delete a;
    animal_list.clear();
}

TEST_F(AnimalCopiesTest, GuestCopiesSnapAndGlide) {
    Animal* own = host_animal(7, 0.0f, 0.0f);
    as_guest();
    receive(record(40, 2, 1, 10.0f, 20.0f, 1));
    net_dispatch(0, 36, 32);
    ASSERT_TRUE(animal_copies_on());
    if (animal_list.empty()) GTEST_SKIP() << "no species models in this folder";
    ASSERT_EQ(animal_list.size(), 1u) << "the valley's own animals are set aside";
    Animal* c = animal_list[0];
    EXPECT_EQ(legend_state.bear, c);
    EXPECT_EQ(c->actor->visible, 0);
    // A repeated record, a species outside the table and a short record change nothing.
    for (std::vector<int> w : {record(40, 2, 1, 0, 0, 1), record(41, -1, 0, 0, 0, 1), record(42, 10, 0, 0, 0, 1),
                               std::vector<int>{43, 0, 0}}) {
        receive(w);
        net_dispatch(0, (int)w.size() * 4, 32);
    }
    EXPECT_EQ(animal_list.size(), 1u);
    EXPECT_FLOAT_EQ(c->x, 10.0f);
    // The first update snaps; an unknown nid and a state past the table are skipped.
    receive(nearby({entry(99, 0, 0, 1, 1, 1), entry(40, 30.0f, 40.0f, 1, 1, 1), entry(40, 0, 0, 15, 1, 1)}));
    net_dispatch(0, 4 + 3 * 28, 33);
    EXPECT_FLOAT_EQ(c->x, 30.0f);
    EXPECT_FLOAT_EQ(c->z, 40.0f);
    animal_copies_update(0.05f);
    EXPECT_EQ(c->actor->visible, 1);
    // Later ones glide at 8 a second of what is left.
    receive(nearby({entry(40, 40.0f, 40.0f, 1, 1, 1)}));
    net_dispatch(0, 32, 33);
    animal_copies_update(0.05f);
    EXPECT_NEAR(c->x, 34.0f, 1e-4f);
    // Silent for more than 6 s: hidden; heard again: shown, gliding from where it was.
    net_clock += 6.01f;
    animal_copies_update(0.05f);
    EXPECT_EQ(c->actor->visible, 0);
    receive(nearby({entry(40, 50.0f, 40.0f, 1, 1, 1)}));
    net_dispatch(0, 32, 33);
    animal_copies_update(0.05f);
    EXPECT_EQ(c->actor->visible, 1);
    EXPECT_NEAR(c->x, 34.0f + 16.0f * 0.4f, 1e-3f);
    // Counts outside 1..36 are dropped; a death hides the copy and clears its legend.
    for (int n : {0, 37, -1}) {
        std::vector<int> w = nearby({entry(40, 0, 0, 1, 1, 0)});
        w[0] = n;
        receive(w);
        net_dispatch(0, 32, 33);
    }
    EXPECT_EQ(c->alive, 1);
    receive(nearby({entry(40, 50.0f, 40.0f, 2, 1, 0)}));
    net_dispatch(0, 32, 33);
    EXPECT_EQ(legend_state.bear, nullptr);
    animal_copies_update(0.05f);
    EXPECT_EQ(c->actor->visible, 0);
    // However many records a host sends, the copies stop at the cap.
    for (int nid = 1000; nid < 1000 + ANIMAL_COPIES_MAX + 10; ++nid) {
        receive(record(nid, 0, 0, 1.0f, 1.0f, 1));
        net_dispatch(0, 36, 32);
    }
    EXPECT_EQ(animal_list.size(), (size_t)ANIMAL_COPIES_MAX);
    // After the party the valley's own animals are back.
    animals_sync_reset();
    ASSERT_EQ(animal_list.size(), 1u);
    EXPECT_EQ(animal_list[0], own);
    animal_list.clear();
    delete own;
}

// A new trip's own animals after a party's copies: the next party sets them aside, not the old ones.
TEST_F(AnimalCopiesTest, ANewTripForgetsTheCopies) {
    Animal* old_own = host_animal(1, 0, 0);
    as_guest();
    receive(record(40, 0, 0, 0, 0, 1));
    net_dispatch(0, 36, 32);
    ASSERT_TRUE(animal_copies_on());
    animal_list.clear();
    Animal* new_own = host_animal(2, 0, 0);
    animal_copies_forget();
    EXPECT_FALSE(animal_copies_on());
    ASSERT_EQ(animal_list.size(), 1u);
    receive(record(41, 0, 0, 0, 0, 1));
    net_dispatch(0, 36, 32);
    animals_sync_reset();
    ASSERT_EQ(animal_list.size(), 1u);
    EXPECT_EQ(animal_list[0], new_own);
    animal_list.clear();
    delete old_own;
    delete new_own;
}

TEST_F(AnimalCopiesTest, ReleasesOnlyASnaredAnimal) {
    as_host(1);
    Animal* a = host_animal(9, 0, 0);
    Thing snare{};
    snare.kind = 9;
    snare.id = 1;
    struct Case {
        int state;
        int freed;
    };
    for (Case c : {Case{1, 0}, Case{2, 0}, Case{5, 1}}) {
        a->state = c.state;
        a->target = &snare;
        a->timer = 30.0f;
        receive({9});
        net_dispatch(1, 4, 34);
        EXPECT_EQ(a->state, c.freed ? 2 : c.state);
        EXPECT_EQ(a->target, c.freed ? nullptr : &snare);
        EXPECT_FLOAT_EQ(a->timer, c.freed ? 4.0f : 30.0f);
    }
    EXPECT_EQ(snare.id, 0);
    receive({123});
    net_dispatch(1, 4, 34);
    animal_list.clear();
    delete a;
}

}  // namespace
