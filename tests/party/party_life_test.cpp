// Party life on one machine against the test's own loopback sockets: the shared night, votes,
// gifts, the chat line and downed hikers, as host and as guest.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/items/items.h"
#include "game/life/vehicles.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/trip/needs.h"
#include "game/trip/sleep.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "net_fixture.h"
#include "party/party_hooks.h"
#include "party/nettest.h"
#include "party/party_life.h"
#include "party/party_play.h"
#include "party/players.h"
#include "party/pump.h"
#include "support/tmpdir.h"
#include "ui/settings.h"
#include "ui/ui_frame.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes words(std::initializer_list<int> ws) {
    Bytes b;
    for (int w : ws)
        for (int k = 0; k < 4; ++k) b.push_back((uint8_t)((uint32_t)w >> (8 * k)));
    return b;
}

Bytes text_payload(int pid, const std::string& text) {
    Bytes b = words({pid, (int)text.size()});
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

struct LifeTest : NetLayerTest {
    int socks[4] = {0, 0, 0, 0};  // socks[0] is the fixture's own
    int next_id[4] = {1, 1, 1, 1};

    void SetUp() override {
        NetLayerTest::SetUp();
        ply_init();
        ply_clear();
        socks[0] = sock;
        for (int& id : next_id) id = 1;
        for (int i = 1; i < 4; ++i) {
            socks[i] = udp_bind(0);
            ASSERT_GT(socks[i], 0);
        }
        current_look.name = "Selfa";
        party_mode = 0;
        party_flags = {0, 0.0f, 0};
        downed_state = {std::string(), 0, 0.0f, std::string(), 0.0f};
        vote_state = VoteState{0, 0, std::string(), 0.0f, 0, 0, -1, 0, {0}, 0, -1, 0};
        chat_open = 0;
        chat_line.clear();
        nettest_role = -1;
        nettest_cues.clear();
        nettest_last_line.clear();
        settings_autosave_every = 0;
        clock_day = 1;
        clock_hour = 20.0f;
        needs = {100.0f, 100.0f, 70.0f, 85.0f};
        collapse_countdown = {0.0f, 0};
        fire_state = {0, 0.0f};
        thing_list.clear();
        hiker_state = {};
        held_item = {-1, 0, 0};
        for (int& c : pack_counts) c = 0;
        for (int& t : gear_tiers) t = 0;
        effects_clear();
        ride_mode = 0;
        trip_collapses = 0;
        story_flags = 0;
        rep = 50;
        toast_clear();
    }
    void TearDown() override {
        for (int i = 1; i < 4; ++i) udp_close(socks[i]);
        ply_clear();
        party_mode = 0;
        NetLayerTest::TearDown();
    }

    // The host with n guests: peer slots 1..n hold player ids 2..n+1, named Ana, Ben, Cai.
    void host(int n) {
        net_role = 1;
        party_mode = 1;
        net_self_pid = 1;
        static const char* names[3] = {"Ana", "Ben", "Cai"};
        for (int i = 0; i < n; ++i) {
            net_peer_open(i + 1, LOOPBACK, udp_local_port(socks[i]), i + 2);
            ply_set_name(ply_add(i + 2), names[i], i);
        }
    }
    // A guest (player id 2) whose host (slot 0, player id 1) is Hosta; Ben (3) is another guest.
    void guest() {
        net_role = 3;
        party_mode = 2;
        net_self_pid = 2;
        net_peer_open(0, LOOPBACK, port, 1);
        ply_set_name(ply_add(1), "Hosta", 0);
        ply_set_name(ply_add(3), "Ben", 1);
    }
    // Ben's (player id 3) leave notice.
    Bytes leave_words() {
        msg_begin();
        msg_write_int(3);
        msg_write_string("left");
        return Bytes(msg_out.buf, msg_out.buf + msg_out.pos);
    }
    // One reliable message from the socket that peer slot `from` uses (the host's peer on a guest).
    void from(int slot, int kind, const Bytes& payload) {
        const int i = net_role == 1 ? slot - 1 : 0;
        const int pid = net_peers[slot].pid;
        const Bytes d = dgram(net_session, pid, 0, 1, frame(kind, 1, next_id[i]++, payload));
        udp_send_to(socks[i], LOOPBACK, layer_port, d.data(), (int)d.size());
        for (int k = 0; k < 200; ++k) {
            UdpFrom f;
            const int n = udp_recv_from(net_socket, net_recv_buf, NET_BUF, &f);
            if (n > 0) {
                net_handle_datagram(n, f.ip, f.port);
                return;
            }
            struct timespec ts = {0, 500000};
            nanosleep(&ts, nullptr);
        }
        ADD_FAILURE() << "the datagram never reached the layer";
    }
    // The payloads of one kind queued to a peer slot.
    static std::vector<Bytes> queued(int slot, int kind) {
        std::vector<Bytes> out;
        for (NetMsg* m : net_peers[slot].queue)
            if (m->kind == kind) out.emplace_back(m->data, m->data + m->len);
        return out;
    }
    static void unqueue() {
        for (NetPeer& p : net_peers) {
            for (NetMsg* m : p.queue) net_msg_free(m);
            p.queue.clear();
        }
    }
    static bool toasted(const std::string& text) {
        for (int i = 0; i < toast_lines.count; ++i)
            if (toast_lines.text[i] == text) return true;
        return false;
    }
    static std::string last_toast() { return toast_lines.count > 0 ? toast_lines.text[toast_lines.count - 1] : ""; }
    static void row(int pid, float x, float z, int sleeping, int down) {
        const int s = ply_find(pid);
        ASSERT_GE(s, 0);
        ply_table[s]->x = x;
        ply_table[s]->z = z;
        ply_table[s]->sleeping = sleeping;
        ply_table[s]->down = down;
    }
};

// ---- The shared night ----

TEST_F(LifeTest, HostPassesTheNightWhenEveryoneIsIn) {
    host(2);
    // A guest first: the host is still up, so nothing passes.
    from(1, 12, words({1}));
    EXPECT_EQ(party_turned_in[1], 1);
    EXPECT_TRUE(queued(1, 13).empty());
    // The host turns in; the other guest is up and holds the night.
    row(2, 0, 0, 1, 0);
    EXPECT_TRUE(sleep_now());
    EXPECT_EQ(last_toast(), "Turned in. Waiting for one more.");
    EXPECT_EQ(clock_day, 1);
    // The first guest gets up again, and Ben's turning in no longer passes it.
    from(1, 12, words({0}));
    from(2, 12, words({7}));
    EXPECT_EQ(party_turned_in[1], 0);
    EXPECT_EQ(party_turned_in[2], 1);
    EXPECT_EQ(clock_day, 1);
    // A joiner starts cleared and holds the night as well.
    net_peer_open(3, LOOPBACK, udp_local_port(socks[2]), 4);
    from(1, 12, words({1}));
    EXPECT_EQ(clock_day, 1);
    EXPECT_EQ(party_flags.turned_in, 1);
    net_peer_close(3);
    // The next kind 12 checks again: everyone connected is in.
    from(1, 12, words({1}));
    EXPECT_EQ(clock_day, 2);
    EXPECT_FLOAT_EQ(clock_hour, 6.5f);
    EXPECT_EQ(party_flags.turned_in, 0);
    EXPECT_EQ(party_turned_in[1], 0);
    EXPECT_EQ(party_turned_in[2], 0);
    for (int s : {1, 2}) {
        ASSERT_EQ(queued(s, 13).size(), 1u) << s;
        EXPECT_EQ(queued(s, 13)[0], words({2})) << s;
        EXPECT_EQ(queued(s, 7).size(), 1u) << s;
    }
    EXPECT_TRUE(toasted("Day 2. You slept well."));
}

// The host turned in and the last one still up goes, in any of the ways a hiker leaves: the night
// passes for the ones who stay, instead of leaving the host under the veil.
TEST_F(LifeTest, TheLastOneUpLeavingPassesTheNight) {
    struct Case {
        const char* how;
        void (*leave)(LifeTest&);
    };
    const Case cases[] = {
        {"leaves", [](LifeTest& t) { t.from(2, 5, t.leave_words()); }},
        {"loses the connection", [](LifeTest&) {
             net_peers[1].heard = net_clock + 11.0f;  // the one who stays is heard
             net_clock += 10.5f;
             net_update(0.0f);
         }},
        {"is removed", [](LifeTest&) { party_kick(3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TearDown();
        SetUp();
        host(2);
        from(1, 12, words({1}));
        row(2, 0, 0, 1, 0);
        EXPECT_TRUE(sleep_now());
        EXPECT_EQ(clock_day, 1);
        unqueue();
        c.leave(*this);
        EXPECT_FALSE(net_peers[2].on);
        EXPECT_EQ(clock_day, 2);
        EXPECT_EQ(party_flags.turned_in, 0);
        EXPECT_EQ(queued(1, 13).size(), 1u);
    }
}

TEST_F(LifeTest, HostTurningInLastAndTooEarly) {
    host(1);
    clock_hour = 17.0f;
    EXPECT_FALSE(sleep_now());
    EXPECT_EQ(last_toast(), "Too early to sleep. Wait for the evening.");
    EXPECT_EQ(party_flags.turned_in, 0);
    clock_hour = 21.0f;
    from(1, 12, words({1}));
    row(2, 0, 0, 1, 0);
    EXPECT_TRUE(sleep_now());
    EXPECT_EQ(toast_lines.text[1], "Everyone is in. The night goes by.");
    EXPECT_EQ(clock_day, 2);
    // Already in: true and nothing else.
    party_flags.turned_in = 1;
    toast_clear();
    EXPECT_TRUE(party_turn_in());
    EXPECT_EQ(toast_lines.count, 0);
}

TEST_F(LifeTest, GuestTurnsInGetsUpAndSleepsThroughTheHostsNight) {
    guest();
    EXPECT_TRUE(sleep_now());
    EXPECT_EQ(last_toast(), "Turned in. Waiting for 2 more.");
    EXPECT_EQ(queued(0, 12), std::vector<Bytes>{words({1})});
    EXPECT_EQ(hiker_state.control, 0);
    party_get_up();
    EXPECT_EQ(last_toast(), "You get up again.");
    EXPECT_EQ(queued(0, 12), (std::vector<Bytes>{words({1}), words({0})}));
    party_get_up();  // not turned in: nothing
    EXPECT_EQ(queued(0, 12).size(), 2u);
    party_turn_in();
    from(0, 13, words({2}));
    EXPECT_EQ(party_flags.turned_in, 0);
    EXPECT_TRUE(toasted("You slept well."));
    // The guest takes the day from the host's world state, not from the night.
    EXPECT_EQ(clock_day, 1);
    // A 12 reaching a guest is not its to handle.
    from(0, 12, words({1}));
    EXPECT_EQ(party_turned_in[0], 0);
}

TEST_F(LifeTest, WaitingLineAndWhoIsStillUp) {
    host(3);
    struct Case {
        int self_in, ana, ben, cai;
        int awake;
        const char* line;
    } cases[] = {
        {1, 1, 1, 1, 0, "Everyone is in. The night goes by."},
        {1, 0, 1, 1, 1, "Turned in. Waiting for one more."},
        {0, 1, 1, 1, 1, "Turned in. Waiting for one more."},
        {1, 0, 0, 1, 2, "Turned in. Waiting for 2 more."},
        {0, 0, 0, 0, 4, "Turned in. Waiting for 4 more."},
    };
    for (const Case& c : cases) {
        party_flags.turned_in = c.self_in;
        row(2, 0, 0, c.ana, 0);
        row(3, 0, 0, c.ben, 0);
        row(4, 0, 0, c.cai, 0);
        EXPECT_EQ(party_count_awake(), c.awake);
        EXPECT_STREQ(party_sleep_text(), c.line);
    }
    // A down guest who has not turned in is still up.
    row(2, 0, 0, 0, 1);
    row(3, 0, 0, 1, 0);
    row(4, 0, 0, 0, 0);
    EXPECT_EQ(party_still_up_names(), "Ana, Cai");
    ply_table[ply_find(4)]->on = 0;  // off rows are not named
    EXPECT_EQ(party_still_up_names(), "Ana");
}

// ---- Votes ----

TEST_F(LifeTest, VoteOutcomesByPartySize) {
    struct Answer {
        int slot, yes;
    };
    struct Case {
        const char* name;
        int guests;
        std::vector<Answer> answers;
        int leaver;      // peer slot that leaves before the last answer, 0 none
        bool run_out;    // the 30 s pass after the answers
        int open_after;  // 1 the vote is still open after the answers
        int agreed;      // when decided
    } cases[] = {
        {"two: the host's yes alone waits", 1, {}, 0, false, 1, 0},
        {"two: the guest's yes passes", 1, {{1, 1}}, 0, false, 0, 1},
        {"two: the guest's no refuses", 1, {{1, 0}}, 0, false, 0, 0},
        {"two: silence refuses at 30 s", 1, {}, 0, true, 0, 0},
        {"three: two yes pass at once", 2, {{1, 1}}, 0, false, 0, 1},
        {"four: one no stays open", 3, {{1, 0}}, 0, false, 1, 0},
        {"four: a second no refuses", 3, {{1, 0}, {2, 0}}, 0, false, 0, 0},
        {"four: a crafted second answer counts once", 3, {{1, 0}, {1, 0}}, 0, false, 1, 0},
        {"four: yes, yes, no waits", 3, {{1, 1}, {2, 0}}, 0, false, 1, 0},
        {"a leaver lowers the count", 3, {{1, 1}, {2, 0}}, 3, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        host(c.guests);
        EXPECT_FALSE(vote_ask(2, 0, "Hand Ada the ledger"));
        EXPECT_EQ(last_toast(), "You asked the party: Hand Ada the ledger");
        for (int s = 1; s <= c.guests; ++s) {
            Bytes open = words({1, 2, 19});
            const std::string q = "Hand Ada the ledger";
            open.insert(open.end(), q.begin(), q.end());
            EXPECT_EQ(queued(s, 14), std::vector<Bytes>{open});
        }
        for (size_t i = 0; i < c.answers.size(); ++i) {
            if (c.leaver && i + 1 == c.answers.size()) {
                ply_remove(ply_find(net_peers[c.leaver].pid));
                net_peer_close(c.leaver);
            }
            from(c.answers[i].slot, 15, words({1, c.answers[i].yes}));
        }
        if (c.run_out)
            for (int k = 0; k < 30; ++k) vote_timer_tick(1.0f);
        EXPECT_EQ(vote_state.left > 0.0f, c.open_after == 1);
        if (c.open_after) {
            EXPECT_TRUE(queued(1, 16).empty());
            continue;
        }
        EXPECT_EQ(queued(1, 16), std::vector<Bytes>{words({1, c.agreed})});
        EXPECT_EQ(last_toast(), std::string(c.agreed ? "The party agreed: " : "The party said no: ") + "Hand Ada the ledger");
        EXPECT_EQ((story_flags >> 8 & 1) != 0, c.agreed == 1);
    }
}

TEST_F(LifeTest, WhoMayAskAndOneVoteAtATime) {
    // Solo and a host alone take the step themselves.
    EXPECT_TRUE(vote_ask(1, 3, "Sign on for Survey 3"));
    host(0);
    EXPECT_TRUE(vote_ask(1, 3, "Sign on for Survey 3"));
    EXPECT_FALSE(vote_state.left > 0.0f);
    TearDown();
    SetUp();
    guest();
    EXPECT_FALSE(vote_ask(2, 0, "Hand Ada the ledger"));
    EXPECT_EQ(last_toast(), "That is for the host to put to the party.");
    EXPECT_TRUE(queued(0, 14).empty());
    EXPECT_FALSE(vote_open(2, 0, "Hand Ada the ledger"));
    TearDown();
    SetUp();
    host(1);
    EXPECT_TRUE(vote_open(3, 0, "Report to Ada"));
    EXPECT_FALSE(vote_open(2, 0, "Hand Ada the ledger"));
    EXPECT_EQ(last_toast(), "A vote is already open.");
    EXPECT_EQ(vote_state.question, "Report to Ada");
    // An answer for another vote number changes nothing.
    from(1, 15, words({9, 1}));
    EXPECT_EQ(vote_state.yes, 1);
    from(1, 15, words({1, 1}));
    EXPECT_EQ(story_flags >> 12 & 1, 1);
}

TEST_F(LifeTest, GuestAnswersOnceAndFollowsTheHost) {
    guest();
    Bytes open = words({4, 2, 19});
    const std::string q = "Hand Ada the ledger";
    open.insert(open.end(), q.begin(), q.end());
    from(0, 14, open);
    EXPECT_EQ(vote_state.id, 4);
    EXPECT_FLOAT_EQ(vote_state.left, 30.0f);
    EXPECT_EQ(vote_state.answer, -1);
    EXPECT_EQ(last_toast(), "A vote: Hand Ada the ledger - open the menu to answer.");
    vote_answer(true);
    vote_answer(true);
    vote_answer(false);
    EXPECT_EQ(queued(0, 15), std::vector<Bytes>{words({4, 1})});
    // The banner at 24.0 s.
    vote_timer_tick(6.0f);
    EXPECT_EQ(vote_banner_text(), "The party is asked: Hand Ada the ledger   You said yes.  (24 s)");
    vote_state.answer = -1;
    EXPECT_EQ(vote_banner_text(), "The party is asked: Hand Ada the ledger   [Y] yes  [N] no  (24 s)");
    vote_state.answer = 0;
    vote_timer_tick(0.5f);
    EXPECT_EQ(vote_banner_text(), "The party is asked: Hand Ada the ledger   You said no.  (23 s)");
    EXPECT_TRUE(vote_banner_shown());
    // Another vote's outcome is ignored; this one's closes it without a word.
    const int toasts = toast_lines.count;
    from(0, 16, words({3, 1}));
    EXPECT_TRUE(vote_state.left > 0.0f);
    from(0, 16, words({4, 1}));
    EXPECT_FALSE(vote_state.left > 0.0f);
    EXPECT_FALSE(vote_banner_shown());
    EXPECT_EQ(toast_lines.count, toasts);
    // A guest's timer only counts down and sends nothing.
    from(0, 14, open);
    for (int k = 0; k < 31; ++k) vote_timer_tick(1.0f);
    EXPECT_FALSE(vote_state.left > 0.0f);
    EXPECT_TRUE(queued(0, 16).empty());
    // No vote open: the keys do nothing.
    vote_answer(true);
    EXPECT_EQ(queued(0, 15).size(), 1u);
    // Leaving closes a running vote.
    from(0, 14, open);
    party_life_reset();
    EXPECT_FALSE(vote_banner_shown());
}

// ---- Gifts ----

TEST_F(LifeTest, GivingTakesFromThePack) {
    host(1);
    const int k = 0;
    const std::string item = item_name(k);
    // The last one in the hand: the hand is emptied first.
    pack_counts[k] = 1;
    held_item.kind = k;
    EXPECT_TRUE(gift_give(2, k, 1));
    EXPECT_EQ(held_item.kind, -1);
    EXPECT_EQ(pack_counts[k], 0);
    EXPECT_EQ(queued(1, 17), std::vector<Bytes>{words({1, 2, k, 1, 0})});
    EXPECT_EQ(last_toast(), "You gave Ana 1 " + item + ".");
    // More asked than held gives what there is; the hand keeps a kind that is not all gone.
    unqueue();
    pack_counts[k] = 3;
    held_item.kind = k;
    EXPECT_TRUE(gift_give(2, k, 2));
    EXPECT_EQ(held_item.kind, k);
    EXPECT_TRUE(gift_give(2, k, 5));
    EXPECT_EQ(pack_counts[k], 0);
    EXPECT_EQ(queued(1, 17), (std::vector<Bytes>{words({1, 2, k, 2, 0}), words({1, 2, k, 1, 0})}));
    // Refusals change nothing and send nothing.
    unqueue();
    pack_counts[25] = 1;
    pack_counts[k] = 2;
    struct Refused {
        int kind, count;
    } refused[] = {{k, 0}, {k, -1}, {25, 1}, {65, 1}, {-1, 1}, {3, 1}};
    for (const Refused& r : refused) EXPECT_FALSE(gift_give(2, r.kind, r.count)) << r.kind << " x " << r.count;
    net_role = 0;
    EXPECT_FALSE(gift_give(2, k, 1));
    EXPECT_EQ(pack_counts[k], 2);
    EXPECT_TRUE(queued(1, 17).empty());
}

TEST_F(LifeTest, ReceivingKeepsWhatFitsAndSendsTheRestBack) {
    host(1);
    const int k = 0, cap = carry_capacity(k);
    ASSERT_GT(cap, 3);
    const std::string item = item_name(k);
    struct Case {
        const char* name;
        int room, count, returned;
        int kept;
        std::vector<Bytes> sent;
        std::string toast;
    } cases[] = {
        {"all fits", 9, 2, 0, 2, {}, "Ana gave you 2 " + item + "."},
        {"a full pack sends everything back", 0, 4, 0, 0, {words({1, 2, k, 4, 1})}, ""},
        {"room 2 of 5", 2, 5, 0, 2, {words({1, 2, k, 3, 1})}, "Ana gave you 2 " + item + "."},
        {"a return that fits", 9, 3, 1, 3, {}, "Ana had no room for 3 " + item + "; it is back in your pack."},
        {"the giver filled up meanwhile", 1, 3, 1, 1, {}, "Ana had no room for 1 " + item + "; it is back in your pack."},
        {"nothing of a return fits", 0, 3, 1, 0, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unqueue();
        toast_clear();
        pack_counts[k] = cap - std::min(c.room, cap);
        const int before = pack_counts[k];
        from(1, 17, words({2, 1, k, c.count, c.returned}));
        EXPECT_EQ(pack_counts[k] - before, c.kept);
        EXPECT_EQ(queued(1, 17), c.sent);
        EXPECT_EQ(last_toast(), c.toast);
    }
}

// A host that keeps sending but never takes what the guest sends is a lost link for the guest, with the
// time-out's own words, although the link itself looks alive.
TEST_F(LifeTest, AStalledStreamEndsTheParty) {
    tvtest::TmpDir home{"stalled"};  // the guest writes its save as the party ends
    tvtest::EnvGuard xdg{"XDG_DATA_HOME", home.path.c_str()};
    guest();
    chat_send("anyone?");
    for (int i = 0; i < 24 && net_role == 3; ++i) {
        send(dgram(net_session, 1, 0, 0, {}));
        struct timespec ts = {0, 2000000};
        nanosleep(&ts, nullptr);
        net_update(0.5f);
        EXPECT_NEAR(net_peers[0].heard, net_clock, 0.6f);
    }
    EXPECT_EQ(net_role, 4);
    EXPECT_EQ(party_end_reason, "Lost the connection to the host.");
    EXPECT_GT(net_clock, NET_LINK_TIMEOUT);
    EXPECT_LT(net_clock, NET_LINK_TIMEOUT + 1.5f);
}

// A gift for a hiker who is not in the party is refused before anything leaves the pack, on the host
// and on a guest.
TEST_F(LifeTest, GiftsToNobodyAreRefused) {
    const int k = 0;
    struct Case {
        bool as_host;
        int to;
        bool given;
    };
    for (const Case& c : {Case{true, 2, true}, Case{true, 9, false}, Case{false, 3, true}, Case{false, 9, false},
                          Case{false, 2, false}}) {
        TearDown();
        SetUp();
        if (c.as_host) host(1);
        else guest();
        pack_counts[k] = 3;
        EXPECT_EQ(gift_give(c.to, k, 1), c.given) << c.as_host << " " << c.to;
        EXPECT_EQ(pack_counts[k], c.given ? 2 : 3) << c.as_host << " " << c.to;
    }
}

TEST_F(LifeTest, TheHostRelaysGiftsAndDropsForgedOnes) {
    host(2);
    const int k = 0;
    // Guest to guest and the return, each passed on unchanged.
    const Bytes gift = words({2, 3, k, 2, 0}), back = words({3, 2, k, 2, 1});
    from(1, 17, gift);
    EXPECT_EQ(queued(2, 17), std::vector<Bytes>{gift});
    from(2, 17, back);
    EXPECT_EQ(queued(1, 17), std::vector<Bytes>{back});
    EXPECT_EQ(pack_counts[k], 0);
    unqueue();
    struct Case {
        const char* name;
        Bytes payload;
    } dropped[] = {
        {"a return forged from another hiker", words({3, 1, k, 2, 1})},
        {"a gift forged from another hiker", words({3, 1, k, 2, 0})},
        {"a kind past the table", words({2, 1, 65, 2, 0})},
        {"a negative kind", words({2, 1, -1, 2, 0})},
        {"no items", words({2, 1, k, 0, 0})},
        {"cut short", words({2, 1, k, 2})},
    };
    for (const Case& c : dropped) {
        from(1, 17, c.payload);
        EXPECT_EQ(pack_counts[k], 0) << c.name;
        for (int s = 0; s < NET_PEERS; ++s) EXPECT_TRUE(queued(s, 17).empty()) << c.name;
    }
    // A gift for a hiker who has gone, and items sent back to one, return to the sender.
    for (int returned : {0, 1}) {
        from(1, 17, words({2, 9, k, 2, returned}));
        const std::vector<Bytes> back = queued(1, 17);
        ASSERT_EQ(back.size(), 1u) << returned;
        EXPECT_EQ(back[0], words({9, 2, k, 2, 1})) << returned;
        unqueue();
    }
    // A guest ignores a gift for another hiker.
    TearDown();
    SetUp();
    guest();
    from(0, 17, words({1, 3, k, 2, 0}));
    EXPECT_EQ(pack_counts[k], 0);
    from(0, 17, words({1, 2, k, 2, 0}));
    EXPECT_EQ(pack_counts[k], 2);
    EXPECT_EQ(last_toast(), "Hosta gave you 2 " + std::string(item_name(k)) + ".");
}

TEST_F(LifeTest, WhoIsAtHand) {
    struct Case {
        const char* name;
        float ana, ben;  // distances along x
        int ben_on;
        int expect;
    } cases[] = {
        {"2.5 m beats 2.9 m", 2.9f, 2.5f, 1, 3},
        {"exactly 3.0 m is nobody", 3.0f, 3.0f, 1, -1},
        {"a tie keeps the earlier slot", 1.0f, 1.0f, 1, 2},
        {"a row that is off", 5.0f, 1.0f, 0, -1},
    };
    host(2);
    const int ben = ply_find(3);
    for (const Case& c : cases) {
        row(2, c.ana, 0, 0, 0);
        row(3, 0, c.ben, 0, 0);
        ply_table[ben]->on = c.ben_on;
        EXPECT_EQ(party_hiker_at_hand(), c.expect) << c.name;
        ply_table[ben]->on = 1;
    }
    net_role = 0;
    EXPECT_EQ(party_hiker_at_hand(), -1);
}

// ---- The chat line ----

TEST_F(LifeTest, TypingTheLine) {
    host(1);
    struct Frame {
        std::string typed;
        bool erase, confirm;
    };
    const std::string b89(89, 'a'), b90(90, 'a');
    struct Case {
        const char* name;
        std::string start;
        std::vector<Frame> frames;
        std::string line;  // after the frames, while open
        std::string sent;  // "" nothing
    } cases[] = {
        {"89 bytes then xy appends", b89, {{"xy", false, false}}, b89 + "xy", ""},
        {"from 90 nothing", b90, {{"z", false, false}}, b90, ""},
        {"Enter still sends a long line", b90, {{"z", false, true}}, "", b90},
        {"Enter on empty sends nothing", "", {{"", false, true}}, "", ""},
        {"Space adds one blank", "hi", {{" ", false, false}}, "hi ", ""},
        {"erase after e-acute removes both bytes", "caf\xc3\xa9", {{"", true, false}}, "caf", ""},
        {"erase then type in one frame", "ab", {{"c", true, false}}, "ac", ""},
        {"erase of a plain byte", "ab", {{"", true, false}}, "a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unqueue();
        toast_clear();
        chat_open = 1;
        chat_line = c.start;
        for (const Frame& f : c.frames) {
            ui_input.typed = f.typed;
            ui_input.erase = f.erase;
            ui_input.confirm = f.confirm;
            chat_entry(false);
        }
        ui_input.typed.clear();
        ui_input.erase = ui_input.confirm = false;
        const bool sent = !c.sent.empty();
        EXPECT_EQ(chat_open, sent || c.frames.back().confirm ? 0 : 1);
        EXPECT_EQ(chat_line, c.line);
        EXPECT_EQ(queued(1, 8).size(), sent ? 1u : 0u);
        if (sent) {
            EXPECT_EQ(queued(1, 8)[0], text_payload(1, c.sent));
        }
        chat_open = 0;
        chat_line.clear();
    }
    // Esc drops the line.
    chat_open = 1;
    chat_line = "never";
    chat_entry(true);
    EXPECT_EQ(chat_open, 0);
    EXPECT_EQ(chat_line, "");
    EXPECT_EQ(chat_bar_text(0.2f), "Say: _");
    EXPECT_EQ(chat_bar_text(0.7f), "Say: ");
}

TEST_F(LifeTest, ChatReachesEveryoneOnce) {
    host(2);
    // The host's own line: shown with its own name and sent to every guest once.
    chat_send("hello all");
    EXPECT_EQ(last_toast(), "Selfa: hello all");
    EXPECT_EQ(nettest_last_line, "");
    for (int s : {1, 2}) EXPECT_EQ(queued(s, 8), std::vector<Bytes>{text_payload(1, "hello all")});
    unqueue();
    // A guest's line: shown and passed to the other guest only.
    from(1, 8, text_payload(2, "from ana"));
    EXPECT_EQ(last_toast(), "Ana: from ana");
    EXPECT_EQ(nettest_last_line, "from ana");
    EXPECT_TRUE(queued(1, 8).empty());
    EXPECT_EQ(queued(2, 8), std::vector<Bytes>{text_payload(2, "from ana")});
    unqueue();
    // A forged player id reaches nobody.
    from(1, 8, text_payload(3, "forged"));
    EXPECT_EQ(last_toast(), "Ana: from ana");
    for (int s : {1, 2}) EXPECT_TRUE(queued(s, 8).empty());
    // Cut short: dropped.
    from(1, 8, words({2, 50, 0x41414141}));
    EXPECT_EQ(last_toast(), "Ana: from ana");
    EXPECT_TRUE(queued(2, 8).empty());
    // Outside a party nothing shows, not even the own line.
    net_role = 0;
    toast_clear();
    chat_send("alone");
    EXPECT_EQ(toast_lines.count, 0);
}

TEST_F(LifeTest, GuestChatAndTestCues) {
    guest();
    from(0, 8, text_payload(3, "relayed from ben"));
    EXPECT_EQ(last_toast(), "Ben: relayed from ben");
    EXPECT_EQ(nettest_last_line, "relayed from ben");
    EXPECT_TRUE(queued(0, 8).empty());
    from(0, 8, text_payload(7, "who"));
    EXPECT_EQ(last_toast(), "another hiker: who");
    chat_send("mine");
    EXPECT_EQ(last_toast(), "Selfa: mine");
    EXPECT_EQ(nettest_last_line, "who");
    EXPECT_EQ(queued(0, 8), std::vector<Bytes>{text_payload(2, "mine")});
    // During a network test "cue:" lines are queued for the driver and never shown.
    nettest_role = 1;
    toast_clear();
    from(0, 8, text_payload(1, "cue:take"));
    chat_send("cue:mine");
    EXPECT_EQ(nettest_cues, std::vector<std::string>{"cue:take"});
    EXPECT_EQ(toast_lines.count, 0);
    EXPECT_EQ(nettest_last_line, "who");
    // Outside a test the same text is a line like any other.
    nettest_role = -1;
    from(0, 8, text_payload(1, "cue:take"));
    EXPECT_EQ(last_toast(), "Hosta: cue:take");
}

// ---- Downed hikers ----

TEST_F(LifeTest, GoingDownAndTheRanger) {
    host(1);
    collapse_countdown = {5.0f, 1};
    downed_start("You are too cold to go on.");
    EXPECT_EQ(party_flags.downed, 1);
    EXPECT_EQ(trip_collapses, 1);
    EXPECT_EQ(collapse_countdown.left, 0.0f);
    EXPECT_EQ(last_toast(), "You are down. You are too cold to go on.");
    EXPECT_EQ(downed_panel_line(), "A teammate can help you up. A ranger comes in 90 s.");
    downed_ranger_tick(0.5f, false);
    EXPECT_EQ(downed_panel_line(), "A teammate can help you up. A ranger comes in 89 s.");
    for (int k = 0; k < 89; ++k) downed_ranger_tick(1.0f, false);
    EXPECT_EQ(party_flags.downed, 1);
    downed_ranger_tick(1.0f, false);
    EXPECT_EQ(party_flags.downed, 0);
    EXPECT_TRUE(toasted("A ranger found you and walked you back to your tent."));
    // Esc brings the ranger at once.
    downed_start("Too hungry.");
    downed_ranger_tick(0.016f, true);
    EXPECT_EQ(party_flags.downed, 0);
}

TEST_F(LifeTest, HoldingToHelpUp) {
    host(2);
    struct Case {
        const char* name;
        float ana, ben;  // distances along x of two downed teammates
        int self_down;
        int expect;
    } nearest[] = {
        {"2 m beats 2.5 m", 2.5f, 2.0f, 0, 3},
        {"3 m is out", 3.0f, 3.5f, 0, 0},
        {"a down hiker helps nobody", 1.0f, 1.0f, 1, 0},
    };
    for (const Case& c : nearest) {
        row(2, c.ana, 0, 0, 1);
        row(3, 0, c.ben, 0, 1);
        party_flags.downed = c.self_down;
        EXPECT_EQ(downed_nearest(), c.expect) << c.name;
    }
    party_flags.downed = 0;
    row(2, 2.0f, 0, 0, 1);
    row(3, 0, 9.0f, 0, 1);
    EXPECT_EQ(downed_help_prompt(), "[E / L click] Hold to help Ana up");
    // 2.9 s and a release: nothing.
    for (int k = 0; k < 29; ++k) EXPECT_EQ(downed_help_hold(0.1f, true), 1);
    EXPECT_EQ(downed_help_prompt(), "Helping Ana up...");
    EXPECT_EQ(downed_help_hold(0.1f, false), 0);
    EXPECT_EQ(downed_state.help_time, 0.0f);
    EXPECT_TRUE(queued(1, 31).empty());
    // 3 s: one 31 to every peer, the row up, the hold reset.
    for (int k = 0; k < 12; ++k) downed_help_hold(0.25f, true);
    EXPECT_EQ(downed_help_hold(0.25f, true), 0);
    for (int s : {1, 2}) EXPECT_EQ(queued(s, 31), std::vector<Bytes>{words({1, 2})});
    EXPECT_EQ(ply_table[ply_find(2)]->down, 0);
    EXPECT_EQ(downed_state.help_target, 0);
    EXPECT_EQ(rep, 51);
    EXPECT_EQ(last_toast(), "You help Ana up.");
    // Another nearest teammate starts the hold afresh.
    row(2, 2.0f, 0, 0, 1);
    downed_help_hold(2.0f, true);
    row(3, 0, 1.0f, 0, 1);
    downed_help_hold(1.5f, true);
    EXPECT_EQ(downed_state.help_target, 3);
    EXPECT_EQ(downed_state.help_time, 1.5f);
}

TEST_F(LifeTest, HelpedUpThroughTheHost) {
    host(2);
    row(3, 0, 0, 0, 1);
    // Ana helps Ben: the host clears his row and passes the message to Ben only.
    from(1, 31, words({2, 3}));
    EXPECT_EQ(ply_table[ply_find(3)]->down, 0);
    EXPECT_TRUE(queued(1, 31).empty());
    EXPECT_EQ(queued(2, 31), std::vector<Bytes>{words({2, 3})});
    unqueue();
    // Ana claiming a hand from Ben is dropped and passed to nobody.
    row(3, 0, 0, 0, 1);
    from(1, 31, words({3, 3}));
    EXPECT_EQ(ply_table[ply_find(3)]->down, 1);
    for (int s : {1, 2}) EXPECT_TRUE(queued(s, 31).empty());
    from(1, 31, words({2}));
    EXPECT_EQ(ply_table[ply_find(3)]->down, 1);

    // On the downed guest: up weak, with the helper's name and the lowest need.
    TearDown();
    SetUp();
    guest();
    needs = {10.0f, 30.0f, 50.0f, 19.0f};
    party_flags.downed = 1;
    from(0, 31, words({3, 2}));
    EXPECT_EQ(party_flags.downed, 0);
    EXPECT_EQ(needs.warmth, 20.0f);
    EXPECT_EQ(needs.energy, 20.0f);
    EXPECT_EQ(needs.food, 35.0f);
    EXPECT_EQ(needs.water, 20.0f);
    EXPECT_EQ(downed_state.last_rescuer, "Ben");
    EXPECT_EQ(downed_state.lowest_need, 20.0f);
    EXPECT_EQ(last_toast(), "Ben helps you up. You are weak, but walking.");
    EXPECT_TRUE(queued(0, 31).empty());
    // Naming the local hiker while it is up changes nothing.
    toast_clear();
    from(0, 31, words({3, 2}));
    EXPECT_EQ(toast_lines.count, 0);
    EXPECT_EQ(needs.warmth, 20.0f);
}

}  // namespace
