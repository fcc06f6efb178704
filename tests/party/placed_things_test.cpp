// Feed, lures and snares shared with the party, the host's snare and feed events and the animal
// signs, on a hand-made world; the messages a handler queues are read back from the peers' outboxes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/camp/animal_sign.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/life/behaviour.h"
#include "game/life/species.h"
#include "game/life/tracks.h"
#include "game/quests/standing.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/dispatch.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_play.h"
#include "game/items/items.h"
#include "party/placed_things.h"
#include "party/players.h"
#include "queued_words.h"
#include "render3d/models/scatter.h"

namespace {

using namespace partytest;


struct PlacedTest : ::testing::Test {
    std::vector<Thing*> saved;

    void SetUp() override {
        species_init();
        saved = thing_list;
        thing_list.clear();
        net_init();
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        ply_init();
        ply_clear();
        toast_lines.count = 0;
        animal_sign = AnimalSign{};
        wildlife_masks = WildlifeMasks{};
        trip_fed = 0;
        rep = 99;
        party_rep = 50;
        clock_hour = 2.0f;
    }
    void TearDown() override {
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        ply_clear();
        net_role = 0;
        party_mode = 0;
        net_self_pid = 0;
        thing_list = saved;
    }
    void as_host() {
        net_role = 1;
        party_mode = 1;
        net_self_pid = 1;
        net_peer_open(1, 0x7F000001u, 40001, 2);
        net_peer_open(2, 0x7F000001u, 40002, 3);
    }
    void as_guest() {
        net_role = 3;
        party_mode = 2;
        net_self_pid = 2;
        net_peer_open(0, 0x7F000001u, 40000, 1);
    }
    Thing* placed(int kind, float x, float z, int owner) {
        Thing* t = thing_new(kind, "", x, z, 0.0f, 0.0f, 2.0f, 0);
        t->owner = owner;
        return t;
    }
    static std::vector<int> placed_words(int pid, int kind, float x, float z, int id, float timer) {
        return {pid, kind, bits_of(x), bits_of(z), bits_of(0.5f), id, bits_of(timer)};
    }
};

TEST_F(PlacedTest, AnnouncedOnceAndCopiedByOwner) {
    Thing* feed = placed(7, 3.0f, 4.0f, 0);
    feed->id = 6;
    feed->timer = 120.0f;
    feed->yaw = 0.5f;
    placed_send(feed);
    EXPECT_EQ(feed->rep, 0) << "solo";
    as_host();
    placed_send(feed);
    EXPECT_EQ(feed->rep, 1);
    for (int slot : {1, 2}) {
        const std::vector<Sent> s = sent(slot);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].kind, 35);
        EXPECT_EQ(s[0].w, placed_words(1, 7, 3.0f, 4.0f, 6, 120.0f));
    }
    // Another player's copy is never announced again.
    placed_send(placed(9, 0, 0, 3));
    EXPECT_TRUE(sent(1).empty());
    // A guest's own snare: copied with its owner and passed on to the other guest only.
    const size_t before = thing_list.size();
    struct Case {
        int slot;
        std::vector<int> words;
        bool copied;
    };
    const std::vector<Case> cases = {
        {1, placed_words(2, 9, 8.0f, 9.0f, 0, 0.0f), true},
        {1, placed_words(3, 7, 8.0f, 9.0f, 6, 120.0f), false},  // forged for another player
        {1, placed_words(1, 7, 8.0f, 9.0f, 6, 120.0f), false},  // the host's own echo
        {1, placed_words(2, 10, 8.0f, 9.0f, 6, 120.0f), false},
        {1, {2, 9, 0}, false},
    };
    for (const Case& c : cases) {
        const size_t n = thing_list.size();
        receive(c.words);
        net_dispatch(c.slot, (int)c.words.size() * 4, 35);
        EXPECT_EQ(thing_list.size(), n + (c.copied ? 1 : 0)) << c.words[0] << " " << c.words[1];
        const std::vector<Sent> other = sent(2);
        EXPECT_EQ(other.size(), c.copied ? 1u : 0u);
        if (c.copied) {
            EXPECT_EQ(other[0].w, c.words);
        }
        EXPECT_TRUE(sent(1).empty());
    }
    ASSERT_EQ(thing_list.size(), before + 1);
    const Thing* copy = thing_list.back();
    EXPECT_EQ(copy->kind, 9);
    EXPECT_EQ(copy->owner, 2);
    EXPECT_EQ(copy->rep, 1);
    EXPECT_FLOAT_EQ(copy->x, 8.0f);
}

// A guest cannot fill the host's world: its copies of each kind stop at what one hiker could set down,
// each owner has its own allowance, and one that is gone makes room again. The host's kind 36 of the
// last copy still finds it among thousands of other things.
TEST_F(PlacedTest, CopiesAreCappedPerOwner) {
    as_host();
    for (int i = 0; i < 3000; ++i) placed(27, (float)i, -50.0f, -1);
    const int cap = placed_owner_cap(9, 0);
    ASSERT_GE(cap, 3 * carry_capacity(10)) << "at least three packs full";
    ASSERT_LT(cap, 200);
    auto copies = [](int pid) {
        int n = 0;
        for (const Thing* t : thing_list) n += t->kind == 9 && t->owner == pid && t->active;
        return n;
    };
    int relayed = 0;
    for (int i = 0; i < cap + 200; ++i) {
        receive(placed_words(2, 9, 1.0f + (float)i, 5.0f, 0, 0.0f));
        net_dispatch(1, 28, 35);
        relayed += (int)sent(2).size();
    }
    EXPECT_EQ(copies(2), cap);
    EXPECT_EQ(relayed, cap) << "what is refused goes no further";
    receive(placed_words(3, 9, 1.0f, 6.0f, 0, 0.0f));
    net_dispatch(2, 28, 35);
    EXPECT_EQ(copies(3), 1);
    // Gone from the owner: found, hidden, and room for one more.
    receive({2, 9, bits_of((float)cap), bits_of(5.0f)});
    net_dispatch(1, 16, 36);
    EXPECT_EQ(copies(2), cap - 1);
    receive(placed_words(2, 9, 900.0f, 5.0f, 0, 0.0f));
    net_dispatch(1, 28, 35);
    EXPECT_EQ(copies(2), cap);
    EXPECT_NE(placed_find(2, 9, 900.0f, 5.0f), nullptr);
    EXPECT_EQ(placed_find(3, 9, 900.0f, 5.0f), nullptr);
}

TEST_F(PlacedTest, GoneThingsAnnouncedOnce) {
    as_guest();
    Thing* lure = placed(8, 1.0f, 2.0f, 0);
    Thing* other = placed(7, 5.0f, 6.0f, 3);
    placed_send(lure);
    sent(0);
    other->rep = 1;
    thing_hide(lure);
    thing_hide(other);
    placed_sync(0.2f);  // a whole 0.2 s period, whatever an earlier party left on the timer
    std::vector<Sent> s = sent(0);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].w, (std::vector<int>{2, 8, bits_of(1.0f), bits_of(2.0f)}));
    EXPECT_EQ(s[1].w, (std::vector<int>{3, 7, bits_of(5.0f), bits_of(6.0f)}));
    // Batched every 0.2 s, and never twice.
    Thing* snare = placed(9, 0, 0, 0);
    snare->rep = 1;
    thing_hide(snare);
    placed_sync(0.1f);
    EXPECT_TRUE(sent(0).empty());
    placed_sync(0.1f);
    EXPECT_EQ(sent(0).size(), 1u);
    placed_sync(0.3f);
    EXPECT_TRUE(sent(0).empty());
}

TEST_F(PlacedTest, GoneMessagesFindTheCopy) {
    as_host();
    Thing* feed = placed(7, 10.0f, 10.0f, 2);
    Thing* own = placed(7, 20.0f, 20.0f, -1);
    struct Case {
        std::vector<int> words;
        int feed_active, own_active;
    };
    const std::vector<Case> cases = {
        {{2, 7, bits_of(10.06f), bits_of(10.0f)}, 1, 1},  // too far off in x
        // Only the owner says its thing is gone: another player's, or the host's, named by a guest
        // change nothing and go no further.
        {{3, 7, bits_of(10.0f), bits_of(10.0f)}, 1, 1},
        {{1, 7, bits_of(20.04f), bits_of(19.96f)}, 1, 1},
        {{2, 7, bits_of(10.04f), bits_of(9.96f)}, 0, 1},
    };
    for (const Case& c : cases) {
        receive(c.words);
        net_dispatch(1, 16, 36);
        EXPECT_EQ(feed->active, c.feed_active) << c.words[0];
        EXPECT_EQ(own->active, c.own_active) << c.words[0];
        // The owner's own is passed on whether found or not.
        const std::vector<Sent> s = sent(2);
        ASSERT_EQ(s.size(), c.words[0] == 2 ? 1u : 0u) << c.words[0];
        if (!s.empty()) {
            EXPECT_EQ(s[0].w, c.words);
        }
        EXPECT_TRUE(sent(1).empty());
    }
}

TEST_F(PlacedTest, SnareAndFeedEvents) {
    as_guest();
    Thing* snare = placed(9, 4.0f, 4.0f, 0);
    Thing* feed = placed(7, 6.0f, 6.0f, 0);
    feed->rep = 1;
    const std::string deer = species_table.long_name[0];
    receive({2, 0, bits_of(4.0f), bits_of(4.0f)});
    net_dispatch(0, 16, 37);
    EXPECT_EQ(snare->id, 1);
    EXPECT_EQ(last_toast(), "Something is in your snare: a " + deer + ".");
    for (int k = 0; k < 2; ++k) {
        receive({1, 3, bits_of(6.0f), bits_of(6.0f)});
        net_dispatch(0, 16, 37);
    }
    EXPECT_EQ(feed->active, 0);
    EXPECT_EQ(feed->rep, 0);
    EXPECT_EQ(wildlife_masks.fed_mask, 1 << 3);
    EXPECT_EQ(trip_fed, 1);
    EXPECT_EQ(rep, 100) << "capped";
    EXPECT_EQ(party_rep, 52) << "found or not, each event pays";
    EXPECT_EQ(last_toast(), "The " + std::string(species_table.long_name[3]) + " ate what you left and settled.");
    // Species outside the table, other events and short messages change nothing.
    const int toasts = toast_lines.count;
    for (std::vector<int> w : {std::vector<int>{2, -1, bits_of(4.0f), bits_of(4.0f)}, std::vector<int>{1, 10, 0, 0},
                               std::vector<int>{3, 2, 0, 0}, std::vector<int>{2, 2, 0}}) {
        receive(w);
        net_dispatch(0, (int)w.size() * 4, 37);
    }
    EXPECT_EQ(toast_lines.count, toasts);
    EXPECT_EQ(snare->id, 1);
}

TEST_F(PlacedTest, SignsOnAGuest) {
    as_guest();
    // Droppings take the host's hour.
    receive({1, bits_of(1.0f), bits_of(2.0f), bits_of(0.3f), 2, 1, bits_of(1.0f), bits_of(17.5f)});
    net_dispatch(0, 32, 39);
    ASSERT_FALSE(thing_list.empty());
    EXPECT_EQ(thing_list.back()->kind, 27);
    EXPECT_FLOAT_EQ(thing_list.back()->timer, 17.5f);
    // The 25th crushed grass makes nothing and changes no hour.
    animal_sign.grass = 24;
    Thing* last = placed(28, 0, 0, -1);
    last->timer = 3.0f;
    const size_t n = thing_list.size();
    receive({2, bits_of(1.0f), bits_of(2.0f), 0, 2, 0, bits_of(1.0f), bits_of(9.0f)});
    net_dispatch(0, 32, 39);
    EXPECT_EQ(thing_list.size(), n);
    EXPECT_FLOAT_EQ(last->timer, 3.0f);
    animal_sign.grass = 2;
    receive({2, bits_of(1.0f), bits_of(2.0f), 0, 2, 0, bits_of(1.0f), bits_of(9.0f)});
    net_dispatch(0, 32, 39);
    ASSERT_EQ(thing_list.size(), n + 1);
    EXPECT_FLOAT_EQ(thing_list.back()->timer, 9.0f);
    // A species outside the table or another type makes nothing.
    for (std::vector<int> w : {std::vector<int>{1, 0, 0, 0, -1, 0, bits_of(1.0f), 0}, std::vector<int>{2, 0, 0, 0, 10, 0, 0, 0},
                               std::vector<int>{5, 0, 0, 0, 2, 0, 0, 0}, std::vector<int>{14, 0, 0, 0, 2, 0, 0, 0}}) {
        receive(w);
        net_dispatch(0, 32, 39);
    }
    EXPECT_EQ(thing_list.size(), n + 1);
}

TEST_F(PlacedTest, SnapshotOfSigns) {
    as_host();
    Thing* old = placed(27, 1.0f, 1.0f, -1);
    old->id = 2;
    old->n = 3;
    old->timer = 5.0f;
    Thing* grass = placed(28, 2.0f, 2.0f, -1);
    grass->id = 4;
    grass->timer = 13.0f;
    Thing* gone = placed(27, 3.0f, 3.0f, -1);
    thing_hide(gone);
    // Tracks at 22:00 and 13:00, seen at 02:00.
    TrackRing& r = track_rings[1];
    Layer* saved_layer = r.layer;
    Layer layer{};
    layer.inst.assign(2 * INST_FLOATS, 0.0f);
    layer.count = 2;
    layer.inst[0] = 7.0f;
    layer.inst[2] = 8.0f;
    r.layer = &layer;
    r.hour[0] = 22.0f;
    r.species[0] = 1;
    r.legend[0] = 1;
    r.hour[1] = 13.0f;
    signs_send_all(2);
    const std::vector<Sent> s = sent(2);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].w, (std::vector<int>{1, bits_of(1.0f), bits_of(1.0f), 0, 2, 3, bits_of(1.0f), bits_of(5.0f)}));
    EXPECT_EQ(s[1].w[0], 2);
    EXPECT_EQ(s[1].w[4], 4);
    EXPECT_EQ(float_of(s[1].w[7]), 13.0f);
    EXPECT_EQ(s[2].w, (std::vector<int>{11, bits_of(7.0f), bits_of(8.0f), bits_of(r.heading[0]), 1, 1, bits_of(1.0f),
                                         bits_of(22.0f)}));
    EXPECT_TRUE(sent(1).empty());
    r.layer = saved_layer;
}

}  // namespace

namespace {

// A host's deer eats a guest's feed: the copy goes on the host, the owner is told, and the gone feed
// is announced to every guest.
TEST_F(PlacedTest, HostDeerEatsAGuestsFeed) {
    as_host();
    hiker_state = {};
    const std::vector<int> words = placed_words(2, 7, 500.0f, 500.0f, 6, 120.0f);
    receive(words);
    net_dispatch(1, (int)words.size() * 4, 35);
    sent(2);
    ASSERT_FALSE(thing_list.empty());
    Thing* feed = thing_list.back();
    ASSERT_EQ(feed->owner, 2);
    Animal deer{};
    deer.sp = 0;
    deer.alive = 1;
    deer.scale = 1.0f;
    deer.x = deer.tx = deer.home_x = 500.5f;
    deer.z = deer.tz = deer.home_z = 500.0f;
    deer.rg = -1;
    deer.state = 4;
    deer.timer = -1.0f;
    deer.target = feed;
    const int rep_before = rep, party_before = party_rep;
    animal_update(&deer, 0.016f, 0.016f / 3600.0f);
    EXPECT_EQ(feed->active, 0);
    EXPECT_EQ(deer.target, nullptr);
    EXPECT_EQ(rep, rep_before) << "the owner's thanks, not the host's";
    EXPECT_EQ(party_rep, party_before);
    std::vector<Sent> owner = sent(1);
    ASSERT_EQ(owner.size(), 1u);
    EXPECT_EQ(owner[0].kind, 37);
    EXPECT_EQ(owner[0].w, (std::vector<int>{1, 0, bits_of(500.0f), bits_of(500.0f)}));
    EXPECT_TRUE(sent(2).empty()) << "only the owner hears of it";
    placed_sync(0.25f);
    for (int slot : {1, 2}) {
        const std::vector<Sent> gone = sent(slot);
        ASSERT_EQ(gone.size(), 1u) << slot;
        EXPECT_EQ(gone[0].kind, 36);
        EXPECT_EQ(gone[0].w, (std::vector<int>{2, 7, bits_of(500.0f), bits_of(500.0f)}));
    }
}

}  // namespace
