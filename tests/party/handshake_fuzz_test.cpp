// Hosting, joining, the dispatcher and the pump against the test's own sockets, without a valley.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/town.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "net_fixture.h"
#include "party/fingerprint.h"
#include "party/handshake.h"
#include "party/net_state.h"
#include "party/party_hooks.h"
#include "party/party_play.h"
#include "party/players.h"
#include "party/pump.h"
#include "party/relay.h"
#include "game/camp/camp.h"
#include "game/trip/valley_events.h"
#include "game/quests/quests.h"
#include "ui/settings.h"

using Bytes = std::vector<uint8_t>;

// Fixture for tests that drive the party layer through its globals. A test usually hands a
// hand-built datagram to the layer with deliver, or lets net_update run, and then reads what came
// back on the test's own socket as well as the globals the layer changed.
struct PartyTest : NetLayerTest {
    // The base SetUp runs first, and the party state is then put back by hand because it lives in
    // globals that outlast a test. The map, name, look and tent set here are what a joiner's hello
    // carries, so JoinerHelloBytes depends on these exact values.
    void SetUp() override {
        NetLayerTest::SetUp();
        ply_init();
        ply_clear();
        map_current_id = "tavrin";
        current_look.name = "Guesto";
        current_look.look = Look{};
        current_look.tent = 1;
        party_key.clear();
        party_mode = 0;
        party_limit = 4;
        party_open = 1;
        join_grace = 0.0f;
        // All three timers stand at 0, so each is due in the first net_update;
        // HostPumpAndSilentGuests relies on that.
        pump_timers = {0.0f, 0.0f, 0.0f};
        vote_state = VoteState{0, 0, std::string(), 0.0f, 0, 0, -1, 0, {0}, 0, -1, 0};
        toast_clear();
        party_end_reason.clear();
    }
    // Messages of a datagram: kind, reliable flag and payload.
    struct Msg {
        int kind, rel;
        Bytes data;
    };
    // Walks the messages behind the 20-byte header, whose last word, at byte 16, is the message
    // count. A message is kind, reliable byte, a 4-byte id if reliable, a 2-byte little-endian
    // length and the payload. The count ends the walk, so the 8 bytes that close a datagram are
    // not taken for a message.
    static std::vector<Msg> messages(const Bytes& d) {
        std::vector<Msg> out;
        if (d.size() < 20) return out;
        size_t pos = 20;
        const uint32_t n = net_get_u32(d.data(), 16);
        for (uint32_t i = 0; i < n && pos + 4 <= d.size(); ++i) {
            Msg m{d[pos], d[pos + 1] == 1, {}};
            // The id is stepped over and not kept: a reliable message has 8 bytes ahead of its
            // payload, an unreliable one 4.
            pos += 2 + (m.rel ? 4 : 0);
            const size_t len = d[pos] | d[pos + 1] << 8;
            pos += 2;
            m.data.assign(d.begin() + (long)pos, d.begin() + (long)(pos + len));
            pos += len;
            out.push_back(m);
        }
        return out;
    }
    // Every message that reaches the test's socket within a short wait.
    std::vector<Msg> drain(double wait = 0.05) {
        std::vector<Msg> all;
        for (Bytes d = recv(wait); !d.empty(); d = recv(wait))
            for (Msg& m : messages(d)) all.push_back(m);
        return all;
    }
    static bool toasted(const std::string& text) {
        for (int i = 0; i < toast_lines.count; ++i)
            if (toast_lines.text[i] == text) return true;
        return false;
    }
    // A hello as a joiner writes it, fields replaceable.
    static Bytes hello(const std::string& version, int stamp, const std::string& map, uint32_t fp, bool cut = false) {
        msg_begin();
        msg_write_string(version);
        if (!cut) {
            msg_write_int(stamp);
            msg_write_string(map);
            msg_write_int((int)fp);
            msg_write_string("Joiner");
            // Twelve ints stand for the look and the tent; JoinerHelloBytes shows the tent as the
            // last of them.
            for (int i = 0; i < 12; ++i) msg_write_int(0);
        }
        return Bytes(msg_out.buf, msg_out.buf + msg_out.pos);
    }
};

// Pins the hello byte for byte. The payload is 9 for the version, 4 for the stamp, 10 for the map,
// 4 for the fingerprint, 10 for the name and 48 for twelve ints, 85 in all or 0x55. With 20 of
// header, 8 of message head and 8 at the end, that makes 121.
TEST_F(PartyTest, JoinerHelloBytes) {
    ASSERT_TRUE(party_join_direct(LOOPBACK, port));
    EXPECT_EQ(net_role, 2);
    net_update(0.016f);
    Bytes d = recv();
    ASSERT_EQ(d.size(), 121u);
    // The last 8 bytes are a zero word and then a CRC-32C over all that precedes it, the zero word
    // included.
    EXPECT_EQ(net_get_u32(d.data(), 113), 0u);
    EXPECT_EQ(net_get_u32(d.data(), 117), crc32c(d.data(), 117));
    uint8_t fp[4];
    // The fingerprint is taken from the running game and spliced into the expected text, since it
    // follows from the game's data and is not a constant of the format.
    net_put_u32(fp, 0, hello_fingerprint);
    // Numbers are little-endian: the stamp 418009 is 0x000660D9 and goes out as D9600600. The 88
    // zeros are 44 bytes, the eleven look fields, and the closing 01000000 is the tent.
    EXPECT_EQ(bytes_hex(d.data(), 113),
              std::string("544C0101" "00000000" "00000000" "00000000" "01000000") + "0101" "01000000" "5500" +
                  "05000000" "302E352E31" "D9600600" "06000000" "74617672696E" + bytes_hex(fp, 4) +
                  "06000000" "47756573746F" + std::string(88, '0') + "01000000");
}

// An unanswered join ends 10 seconds after it began plus whatever join_grace holds, so a grace of
// 20 gives 30. The role then goes from 2, joining, to 4, ended, with the reason in
// party_end_reason.
TEST_F(PartyTest, JoinGivesUp) {
    struct Case {
        float grace, ends_after;
    };
    for (Case c : {Case{0.0f, 10.0f}, Case{20.0f, 30.0f}, Case{50.0f, 60.0f}}) {
        net_role = 0;
        ASSERT_TRUE(party_join_direct(LOOPBACK, port));
        // Set after the join call, so that nothing the call does to the grace can decide the
        // outcome.
        join_grace = c.grace;
        // Time is measured from here because net_clock runs on from case to case. The loop stops
        // at 100 seconds even if the join never ends, and the tolerance of 0.15 leaves room for
        // one step of 0.1.
        const float start = net_clock;
        while (net_role == 2 && net_clock - start < 100.0f) net_update(0.1f);
        EXPECT_EQ(net_role, 4);
        EXPECT_NEAR(net_clock - start, c.ends_after, 0.15f) << c.grace;
        EXPECT_EQ(party_end_reason, "No answer from that address. Check the code, and that the host is hosting.");
        // The next round joins from a new socket, and the hellos piled up in the test's socket are
        // thrown away.
        net_socket = udp_bind(0);
        drain(0.01);
    }
}

// Sends one hello per reason to refuse and checks the code and text of the answer, then lets a
// good hello in. A refusal is a message of kind 3 holding an int code and a string; a welcome is
// of kind 2.
TEST_F(PartyTest, HostRefusals) {
    // The fixture's socket gives way to the one party_host binds. Port 0 lets the system choose,
    // so layer_port has to be read back before anything is delivered.
    udp_close(net_socket);
    net_socket = 0;
    ASSERT_TRUE(party_host(0, 4));
    layer_port = udp_local_port(net_socket);
    EXPECT_EQ(net_role, 1);
    EXPECT_GE(net_session, 1);
    const uint32_t fp = hello_fingerprint;
    struct Case {
        const char* what;
        Bytes payload;
        int open, limit, members;
        int code;  // -1 no answer
        std::string text;
    };
    // Each case spoils one thing, except the second: it has both a wrong stamp and a closed party,
    // and code 2 instead of 7 shows that the stamp is checked first. The text is the host's own
    // version for code 1 and the host's map for code 3, which the joiner needs for its message.
    const Case cases[] = {
        {"version", hello("0.5.2", 418009, "tavrin", fp), 1, 4, 0, 1, "0.5.1"},
        {"stamp to a closed party", hello("0.5.1", 1, "tavrin", fp), 0, 4, 0, 2, ""},
        {"closed", hello("0.5.1", 418009, "tavrin", fp), 0, 4, 0, 7, ""},
        {"full", hello("0.5.1", 418009, "tavrin", fp), 1, 2, 1, 5, ""},
        {"map", hello("0.5.1", 418009, "videz", fp), 1, 4, 0, 3, "tavrin"},
        {"fingerprint", hello("0.5.1", 418009, "tavrin", fp + 1), 1, 4, 0, 4, ""},
        {"cut after the version", hello("0.5.1", 0, "", 0, true), 1, 4, 0, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ply_clear();
        // The host counts towards the limit, so one member fills a party of two. Pids from 20 up
        // stay clear of the low ones the host hands out.
        for (int i = 0; i < c.members; ++i) ply_add(20 + i);
        party_open = c.open;
        party_limit = c.limit;
        testing::internal::CaptureStdout();
        deliver(dgram(0, 0, 0, 1, frame(1, 1, 1, c.payload)));
        const std::string out = testing::internal::GetCapturedStdout();
        // The slot is already free when the refusal is read, so a refused joiner does not hold a
        // place.
        EXPECT_EQ(net_peer_by_addr(LOOPBACK, port), -1) << "the peer is closed";
        std::vector<Msg> got = drain();
        if (c.code < 0) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, 3);
        msg_in_load(got[0].data.data(), (int)got[0].data.size());
        EXPECT_EQ(msg_read_int(), c.code);
        EXPECT_EQ(msg_read_string(), c.text);
        // over still at 0 shows that the code and the whole text lay inside the payload.
        EXPECT_EQ(msg_in.over, 0);
    }
    // Accepted: the welcome, with the world state and the key behind it.
    ply_clear();
    party_open = 1;
    party_limit = 4;
    deliver(dgram(0, 0, 0, 1, frame(1, 1, 1, hello("0.5.1", 418009, "tavrin", fp))));
    const int slot = net_peer_by_addr(LOOPBACK, port);
    ASSERT_GE(slot, 1);
    // Still 2 after the seven hellos that were turned away: a refused joiner uses up no pid.
    EXPECT_EQ(net_peers[slot].pid, 2);
    EXPECT_TRUE(toasted("Joiner joined the party."));
    net_flush_peer(slot);
    std::vector<Msg> got = drain();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].kind, 2);
    msg_in_load(got[0].data.data(), (int)got[0].data.size());
    // The welcome opens with the session and then the newcomer's own pid.
    EXPECT_EQ(msg_read_int(), net_session);
    EXPECT_EQ(msg_read_int(), 2);
    // A repeated hello from the welcomed guest is ignored.
    deliver(dgram(net_session, 2, 0, 1, frame(1, 1, 1, hello("0.5.2", 418009, "tavrin", fp))));
    net_flush_peer(slot);
    // The repeat names version 0.5.2, which earned a refusal in the first case, so a host that
    // judged it again would answer with kind 3.
    for (const Msg& m : drain()) EXPECT_NE(m.kind, 3);
    // Hosting again keeps the session.
    const int session = net_session;
    EXPECT_TRUE(party_host(0, 4));
    EXPECT_EQ(net_session, session);
}

// Checks the range of session ids, the failures of binding and the limits on party size.
TEST_F(PartyTest, SessionsAndPorts) {
    // The id is the draw modulo 2000000000, plus 1, so it is never 0 for these draws: 2147483647
    // leaves 147483647 and gives 147483648.
    EXPECT_EQ(party_id_from_draw(1999999999), 2000000000);
    EXPECT_EQ(party_id_from_draw(2000000000), 1);
    EXPECT_EQ(party_id_from_draw(0), 1);
    EXPECT_EQ(party_id_from_draw(2147483647), 147483648);
    // 70000 is above the highest port, 65535, and is reported with the same text as a busy port.
    EXPECT_FALSE(party_host(70000, 4));
    EXPECT_EQ(party_end_reason, "The port is in use. Close the other game or pick another port.");
    party_end_reason.clear();
    // The test's own socket holds this port, so the bind fails. The role and the old socket must
    // come through unchanged.
    EXPECT_FALSE(party_host(layer_port == port ? 0 : port, 4)) << "a busy port";
    EXPECT_EQ(party_end_reason, "The port is in use. Close the other game or pick another port.");
    EXPECT_EQ(net_role, 0);
    EXPECT_EQ(udp_local_port(net_socket), layer_port) << "a failed host keeps the socket it had";
    // The limit is brought into 2 to 12 and not refused: 1 becomes 2, and 20 becomes 12.
    EXPECT_TRUE(party_host(0, 1));
    EXPECT_EQ(party_limit, 2);
    // Back to role 0, so that the next call starts a party afresh and is not taken as hosting
    // again.
    net_role = 0;
    EXPECT_TRUE(party_host(0, 20));
    EXPECT_EQ(party_limit, 12);
    EXPECT_EQ(party_key.size(), 11u);
}

// The joiner's side of the refusals: each code turns into the sentence the player reads, and the
// join ends with role 4.
TEST_F(PartyTest, JoinerRefusedTexts) {
    struct Case {
        Bytes payload;
        std::string text;
    };
    auto refusal = [](int code, const std::string& text) {
        msg_begin();
        msg_write_int(code);
        msg_write_string(text);
        return Bytes(msg_out.buf, msg_out.buf + msg_out.pos);
    };
    // The last two payloads are malformed. One is 2 bytes, too short for the code; the other has
    // code 1 and a string length of 9 with no text behind it. Both fall back to the general
    // sentence, so a version message with a missing version is never shown.
    const Case cases[] = {
        {refusal(1, "0.6.0"), "The host is on version 0.6.0; this game is 0.5.1. Update the older one."},
        {refusal(2, ""), "The host's game reads saves differently. Update the older one."},
        {refusal(7, ""), "The host is not taking new players."},
        {refusal(5, ""), "The party is full."},
        {refusal(4, ""), "Your valley did not come out the same as the host's. Both games need the same version and files."},
        {refusal(3, "nowhere"), "The host is on a map this game does not have."},
        {refusal(6, ""), "The host could not take you."},
        {Bytes{1, 0}, "The host could not take you."},
        {Bytes{1, 0, 0, 0, 9, 0, 0, 0}, "The host could not take you."},
    };
    for (const Case& c : cases) {
        net_role = 0;
        // An ended join may leave no socket, so one is bound when needed, and layer_port is read
        // again in each round.
        if (!net_socket) net_socket = udp_bind(0);
        layer_port = udp_local_port(net_socket);
        ASSERT_TRUE(party_join_direct(LOOPBACK, port));
        deliver(dgram(0, 1, 0, 1, frame(3, 1, 1, c.payload)));
        EXPECT_EQ(net_role, 4);
        EXPECT_EQ(party_end_reason, c.text);
    }
}

// Checks what the host's first frame sends and how long a guest may stay silent before it is
// dropped.
TEST_F(PartyTest, HostPumpAndSilentGuests) {
    udp_close(net_socket);
    net_socket = 0;
    ASSERT_TRUE(party_host(0, 4));
    layer_port = udp_local_port(net_socket);
    const int s = ply_add(2);
    ply_set_name(s, "Guesto", 1);
    // The guest is put straight into slot 1 without a hello. Its pid 2 matches the player added
    // above, which is how the drop finds the player to remove and the name for the toast.
    net_peer_open(1, LOOPBACK, port, 2);
    net_update(0.016f);
    std::vector<Msg> got = drain();
    std::vector<int> kinds;
    for (const Msg& m : got) kinds.push_back(m.kind);
    EXPECT_EQ(kinds, (std::vector<int>{6, 7, 18})) << "the first pump sends all three";
    // Silent for 9.9 s: kept; past 10 s: dropped in that frame.
    while (net_clock < 9.9f) net_update(0.1f);
    EXPECT_TRUE(net_peers[1].on);
    // A long loading screen keeps the party.
    for (int i = 0; i < 15; ++i) {
        net_clock += 1.0f;
        net_keepalive_all();
    }
    net_update(0.016f);
    EXPECT_TRUE(net_peers[1].on);
    // The silence is counted from heard as it stands now, not from the start of the test. The loop
    // ends in the very frame that passes 10 seconds, and the guest must be gone in that one.
    const float heard = net_peers[1].heard;
    while (net_clock - heard <= 10.0f) net_update(0.1f);
    EXPECT_FALSE(net_peers[1].on);
    EXPECT_FALSE(ply_on(s));
    EXPECT_TRUE(toasted("Guesto lost the connection."));
}

// A player's first answer stands, and answers or outcomes with another vote's id are ignored.
TEST_F(PartyTest, VotesCountOncePerPlayer) {
    net_role = 1;
    net_peer_open(1, LOOPBACK, port, 2);
    vote_state.id = 5;
    vote_state.left = 10.0f;
    // The answer is two little-endian ints, the vote id and the choice. The choice is 0 or 1, so
    // setting its low byte is enough.
    auto answer = [](int id, int yes) {
        Bytes b(8, 0);
        net_put_u32(b.data(), 0, (uint32_t)id);
        b[4] = (uint8_t)yes;
        return b;
    };
    // The three answers have message ids 1, 2 and 3, so the reliable layer sees three new messages
    // and not resends. It is the vote itself that must hold the player to one answer; the later no
    // neither adds to the count nor changes the yes.
    deliver(dgram(0, 2, 0, 1, frame(15, 1, 1, answer(5, 1))));
    deliver(dgram(0, 2, 0, 1, frame(15, 1, 2, answer(5, 1))));
    deliver(dgram(0, 2, 0, 1, frame(15, 1, 3, answer(5, 0))));
    EXPECT_EQ(vote_state.yes, 1);
    EXPECT_EQ(vote_state.no, 0);
    // Vote 4 is not the open one, which is 5, so this answer is not counted.
    deliver(dgram(0, 2, 0, 1, frame(15, 1, 4, answer(4, 1))));
    vote_state.left = 0.0f;
    net_peer_open(2, LOOPBACK, port + 1, 3);
    EXPECT_EQ(vote_state.yes, 1);
    // On a guest, the outcome counts only for the open vote; the host is the guest's peer slot 0.
    net_role = 3;
    net_peer_close(1);
    net_peer_close(2);
    net_peer_open(0, LOOPBACK, port, 1);
    vote_state.left = 5.0f;
    vote_state.result = -1;
    // Kind 16 brings the outcome in the same layout, id and then result. For vote 4 both result
    // and left stay as they were; for vote 5 the result is taken and left drops to 0, which closes
    // the vote.
    deliver(dgram(0, 1, 0, 1, frame(16, 1, 1, answer(4, 1))));
    EXPECT_EQ(vote_state.result, -1);
    EXPECT_EQ(vote_state.left, 5.0f);
    deliver(dgram(0, 1, 0, 1, frame(16, 1, 2, answer(5, 1))));
    EXPECT_EQ(vote_state.result, 1);
    EXPECT_EQ(vote_state.left, 0.0f);
}

// Writes the hiker's state, reads it back onto another player's record, and then feeds in states
// that are foreign, short or out of range. A state is a pid, eight reals and an int of flags.
TEST_F(PartyTest, HikerStateFlagsAndFields) {
    hiker_state = {};
    hiker_state.sitting = 1;
    hiker_state.sit_kind = 1;
    held_item = {14, 1, 0};
    screen_id = 1;
    net_self_pid = 3;
    // The held kind is stored plus one from bit 23, so that 0 can mean an empty hand: 14 gives 15,
    // and 15 << 23 is 0x07800000. The other 0x00400102 comes from the remaining fields.
    EXPECT_EQ(hiker_state_flags(), 0x07C00102);
    // Kind 64 is stored as 65, which needs seven bits; a field of six would lose the top one.
    held_item = {64, 0, 0};
    msg_begin();
    hiker_state_write();
    const int s = ply_add(3);
    msg_in_load(msg_out.buf, msg_out.pos);
    // The argument is the pid the state must name, and 0 accepts whichever it names. The result is
    // the pid that was read, or -1 if the state is unusable.
    EXPECT_EQ(hiker_state_apply(0), 3);
    EXPECT_EQ(ply_hand(s), 64) << "Birdseed reads back whole";
    // The held kind as sent (kind + 1 from bit 23): none, the first, the last, and past the kinds.
    struct Hand {
        int sent, held;
    };
    for (Hand h : {Hand{0, -1}, Hand{1, 0}, Hand{ITEM_KINDS, ITEM_KINDS - 1}, Hand{ITEM_KINDS + 1, -1}, Hand{127, -1}}) {
        msg_begin();
        msg_write_int(3);
        for (int i = 0; i < 8; ++i) msg_write_real(1.0f);
        msg_write_int(h.sent << 23);
        msg_in_load(msg_out.buf, msg_out.pos);
        EXPECT_EQ(hiker_state_apply(0), 3);
        EXPECT_EQ(ply_hand(s), h.held) << h.sent;
    }
    // The states built by hand above carried nothing but a held kind in their flags, so the full
    // state is sent again before the resting fields are checked.
    msg_begin();
    hiker_state_write();
    msg_in_load(msg_out.buf, msg_out.pos);
    hiker_state_apply(0);
    EXPECT_EQ(ply_rest(s), 3.0f);
    EXPECT_EQ(ply_still(s), 2);
    // The vendor talked to goes only while its screen is open.
    vendor_current = 2;
    for (int scr : {7, 1}) {
        screen_id = scr;
        msg_begin();
        hiker_state_write();
        msg_in_load(msg_out.buf, msg_out.pos);
        hiker_state_apply(0);
        EXPECT_EQ(ply_vendor(s), scr == 7 ? 2 : -1) << scr;
    }
    vendor_current = -1;
    screen_id = 1;
    // Another player named, a short state, a real that is not finite: nothing changes.
    const float before = ply_table[s]->x;
    struct Case {
        const char* what;
        int required;
        int cut;
        float x;
        int want;
    };
    // Short takes 3 bytes off the closing flags, so x itself is still whole: apply has to read
    // everything before it stores anything. A state for another player still returns the pid it
    // names, 3, though nothing is stored.
    for (Case c : {Case{"another player", 4, 0, 5.0f, 3}, Case{"short", 0, 3, 5.0f, -1}, Case{"nan", 0, 0, NAN, -1}}) {
        hiker_state.x = c.x;
        msg_begin();
        hiker_state_write();
        msg_in_load(msg_out.buf, msg_out.pos - c.cut);
        EXPECT_EQ(hiker_state_apply(c.required), c.want) << c.what;
        EXPECT_EQ(ply_table[s]->x, before) << c.what;
    }
    // Out-of-range fields read as none and are kept in range.
    msg_begin();
    msg_write_int(3);
    for (float v : {1.0f, 2.0f, 3.0f, 0.0f, -4.0f, -1.0f, 2.0f, 9.0f}) msg_write_real(v);
    // Ride 2, vendor 9 and station 12 are beyond their ranges and read as 0, -1 and -1. Among the
    // reals, the closing 9 is brought down to a rest of 4, and the negative speed and noise come
    // up to 0.
    msg_write_int((2 << 2) | (9 << 14) | (12 << 18));
    msg_in_load(msg_out.buf, msg_out.pos);
    EXPECT_EQ(hiker_state_apply(0), 3);
    EXPECT_EQ(ply_ride(s), 0);
    EXPECT_EQ(ply_vendor(s), -1);
    EXPECT_EQ(ply_station(s), -1);
    EXPECT_EQ(ply_rest(s), 4.0f);
    EXPECT_EQ(ply_speed(s), 0.0f);
    EXPECT_EQ(ply_noise(s), 0.0f);
}

// Applying the world state is all or nothing. The host's message is cut at each possible length,
// and none of the pieces may change the guest.
TEST_F(PartyTest, WorldStateCutAnywhereChangesNothing) {
    party_mode = 1;
    clock_day = 4;
    clock_hour = 13.5f;
    weather_state.state = 2;
    weather_state.next = 3;
    fire_state.lit = 1;
    fire_state.fuel = 30.0f;
    valley_event.cur = 2;
    party_rep = 40;
    msg_begin();
    world_state_write();
    const Bytes full(msg_out.buf, msg_out.buf + msg_out.pos);
    // Mode 1 wrote the message as the host; mode 2 makes the same process the guest that applies
    // it.
    party_mode = 2;
    net_last_day = -1;
    auto reset_guest = [] {
        clock_day = 1;
        clock_hour = 8.0f;
        weather_state.state = 0;
        weather_state.next = 0;
        fire_state.lit = 0;
        fire_state.fuel = 0.0f;
        valley_event.cur = -1;
        party_rep = 0;
    };
    // Starts with an empty message and stops one byte short of the whole. The guest is reset in
    // each round, so a failure is reported with the length that caused it.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        reset_guest();
        msg_in_load(full.data(), (int)cut);
        world_state_apply();
        ASSERT_EQ(clock_day, 1) << cut;
        ASSERT_EQ(clock_hour, 8.0f) << cut;
        ASSERT_EQ(weather_state.state, 0) << cut;
        ASSERT_EQ(party_rep, 0) << cut;
    }
    reset_guest();
    toast_clear();
    msg_in_load(full.data(), (int)full.size());
    world_state_apply();
    EXPECT_EQ(clock_day, 4);
    EXPECT_EQ(clock_hour, 13.5f);
    EXPECT_EQ(weather_state.state, 2);
    EXPECT_EQ(fire_state.lit, 1);
    EXPECT_EQ(party_rep, 40);
    EXPECT_TRUE(toasted("Rain starts to fall on the lake."));
    // The next day turns once; the fire going out shows once.
    Bytes next = full;
    // Byte 0 holds the day. The altered message is applied twice, as a guest would get it when the
    // host repeats its state, and each toast may appear once.
    net_put_u32(next.data(), 0, 5);
    next[36] = 0;  // the fire flag
    toast_clear();
    msg_in_load(next.data(), (int)next.size());
    world_state_apply();
    msg_in_load(next.data(), (int)next.size());
    world_state_apply();
    int days = 0, fires = 0;
    for (int i = 0; i < toast_lines.count; ++i) {
        days += toast_lines.text[i] == "Day 5.";
        fires += toast_lines.text[i] == "The fire has gone out.";
    }
    EXPECT_EQ(days, 1);
    EXPECT_EQ(fires, 1);
    // Out-of-range values drop the message; on a host nothing changes.
    Bytes bad = full;
    // Just the word at byte 8 is spoiled. The day at byte 0 is still a good 4, so clock_day
    // staying at 1 shows that the ranges are checked before the first value is stored.
    net_put_u32(bad.data(), 8, 7);
    reset_guest();
    msg_in_load(bad.data(), (int)bad.size());
    world_state_apply();
    EXPECT_EQ(clock_day, 1);
    // Now the message is whole and valid, and the mode alone keeps it from being applied: the
    // host's own world is the one that counts.
    party_mode = 1;
    msg_in_load(full.data(), (int)full.size());
    world_state_apply();
    EXPECT_EQ(clock_day, 1);
}

// The host passes a guest's chat and states on to the other guests, not back to the sender, and
// drops those that name someone else. The queues of the peers are inspected directly, so B and C
// never have to read their sockets.
TEST_F(PartyTest, HostRelaysChatAndStates) {
    net_role = 1;
    net_self_pid = 1;
    // Three guests: the test's socket is A, two more sockets are B and C.
    int b = udp_bind(0), c = udp_bind(0);
    ASSERT_GT(b, 0);
    ASSERT_GT(c, 0);
    net_peer_open(1, LOOPBACK, port, 2);
    net_peer_open(2, LOOPBACK, udp_local_port(b), 3);
    net_peer_open(3, LOOPBACK, udp_local_port(c), 4);
    for (int pid : {2, 3, 4}) ply_add(pid);
    // A chat line is the speaker's pid and the text. The players were added without names, so the
    // host shows this one as another hiker.
    msg_begin();
    msg_write_int(2);
    msg_write_string("hi all");
    deliver(dgram(0, 2, 0, 1, frame(8, 1, 1, Bytes(msg_out.buf, msg_out.buf + msg_out.pos))));
    EXPECT_EQ(chat_last_line, "another hiker: hi all");
    // A line naming another player than its sender is neither shown nor passed on.
    msg_begin();
    msg_write_int(3);
    msg_write_string("forged");
    deliver(dgram(0, 2, 0, 1, frame(8, 1, 2, Bytes(msg_out.buf, msg_out.buf + msg_out.pos))));
    EXPECT_EQ(chat_last_line, "another hiker: hi all");
    std::vector<int> queued;
    for (int i = 1; i <= 3; ++i) {
        int chats = 0;
        for (NetMsg* m : net_peers[i].queue) chats += m->kind == 8;
        queued.push_back(chats);
    }
    // A, the sender, gets nothing back; B and C hold one line each, which also shows that the
    // forged one was not queued.
    EXPECT_EQ(queued, (std::vector<int>{0, 1, 1}));

    // States from A: C 200 m away gets every second one, B at 149 m every one.
    ply_set_pose(ply_find(2), 0, 0, 0, 0, 0, 0);
    ply_set_pose(ply_find(3), 149, 0, 0, 0, 0, 0);
    ply_set_pose(ply_find(4), 200, 0, 0, 0, 0, 0);
    for (int i = 1; i <= 3; ++i) {
        // The queue holds pointers, so each message is freed before the list is cleared. Without
        // this the chats would be counted among the states below.
        for (NetMsg* m : net_peers[i].queue) net_msg_free(m);
        net_peers[i].queue.clear();
    }
    for (int k = 0; k < 10; ++k) {
        msg_begin();
        msg_write_int(2);
        // All reals but the last are 0, so A stays at the origin and the distances of 149 and 200
        // hold through all ten states.
        for (int j = 0; j < 8; ++j) msg_write_real(j == 7 ? 1.0f : 0.0f);
        msg_write_int(1);
        deliver(dgram(0, 2, 0, 1, frame(6, 0, 0, Bytes(msg_out.buf, msg_out.buf + msg_out.pos))));
    }
    // One naming another player is dropped, not passed on.
    msg_begin();
    msg_write_int(3);
    for (int j = 0; j < 8; ++j) msg_write_real(1.0f);
    msg_write_int(1);
    deliver(dgram(0, 2, 0, 1, frame(6, 0, 0, Bytes(msg_out.buf, msg_out.buf + msg_out.pos))));
    // Ten states from A give B all 10 and C 5; a relayed forgery would make B's count 11.
    EXPECT_EQ(net_peers[2].queue.size(), 10u);
    EXPECT_EQ(net_peers[3].queue.size(), 5u);
    EXPECT_EQ(net_peers[1].queue.size(), 0u);
    udp_close(b);
    udp_close(c);
}

// A welcome must fit in one payload. When the member list would not fit, the members left over are
// announced in messages of their own, and the world state and the key are not cut.
TEST_F(PartyTest, FullWelcomeKeepsTheWorldStateAndTheKey) {
    udp_close(net_socket);
    net_socket = 0;
    ASSERT_TRUE(party_host(0, 12));
    layer_port = udp_local_port(net_socket);
    const uint32_t fp = hello_fingerprint;
    struct Case {
        int name_len;
        int members;          // already in
        bool all_in_welcome;  // else some members follow as announcements
    };
    // With the world state's sections in the welcome, ten members of short names no longer fit: five do.
    for (Case c : {Case{12, 5, true}, Case{12, 10, false}, Case{200, 10, false}}) {
        SCOPED_TRACE(c.name_len);
        SCOPED_TRACE(c.members);
        // All slots are closed between cases; otherwise the test's address would still be known as
        // the guest of the last round.
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        ply_clear();
        // Members already in; with ten the newcomer fills the party of twelve.
        for (int i = 0; i < c.members; ++i) {
            const int s = ply_add(20 + i);
            ASSERT_GE(s, 1);
            ply_set_name(s, std::string((size_t)c.name_len, (char)('a' + i)).c_str(), 1);
        }
        deliver(dgram(0, 0, 0, 1, frame(1, 1, 1, hello("0.5.1", 418009, "tavrin", fp))));
        const int slot = net_peer_by_addr(LOOPBACK, port);
        ASSERT_GE(slot, 1);
        net_flush_peer(slot);
        std::vector<Msg> got = drain();
        ASSERT_FALSE(got.empty());
        ASSERT_EQ(got[0].kind, 2);
        const Bytes& w = got[0].data;
        EXPECT_LE(w.size(), (size_t)NET_PAYLOAD_MAX);
        // The welcome closes with the key, whole.
        ASSERT_GE(w.size(), party_key.size() + 4);
        // The key is a string, 4 bytes of length and then its characters, so it is read from
        // exactly that many bytes before the end.
        msg_in_load(w.data() + w.size() - party_key.size() - 4, (int)party_key.size() + 4);
        EXPECT_EQ(msg_read_string(), party_key);
        EXPECT_EQ(msg_in.over, 0);
        // Every member once: listed in the welcome or announced right behind it.
        msg_in_load(w.data(), (int)w.size());
        for (int i = 0; i < 5; ++i) msg_read_int();
        EXPECT_EQ(msg_read_int(), 1);
        msg_read_int();
        net_skip_look();
        const int n = msg_read_int();
        std::vector<int> pids;
        for (int i = 0; i < n; ++i) {
            pids.push_back(msg_read_int());
            msg_read_int();
            EXPECT_EQ((int)msg_read_string().size(), c.name_len);
            for (int k = 0; k < LOOK_FIELDS + 1; ++k) msg_read_int();
        }
        EXPECT_EQ(msg_in.over, 0);
        int announced = 0;
        for (size_t i = 1; i < got.size(); ++i) {
            if (got[i].kind != 4) continue;
            msg_in_load(got[i].data.data(), (int)got[i].data.size());
            pids.push_back(msg_read_int());
            ++announced;
        }
        // Sorted because the split between list and announcements may change the order. Comparing
        // whole lists catches a missing member as well as one told twice.
        std::sort(pids.begin(), pids.end());
        std::vector<int> want;
        for (int i = 0; i < c.members; ++i) want.push_back(20 + i);
        EXPECT_EQ(pids, want);
        EXPECT_EQ(n == c.members, c.all_in_welcome) << n;
        EXPECT_EQ(announced, c.members - n);
    }
    ply_clear();
}

// The test's socket as the relay: a hello in a slot frame is welcomed, and the welcome goes back in a
// slot frame for that slot.
TEST_F(PartyTest, HostWelcomesAGuestThroughTheRelay) {
    // The relay test hosts on a socket of its own, and relay_addr then names the test's address,
    // so datagrams from there are treated as the relay's.
    udp_close(net_socket);
    net_socket = 0;
    ASSERT_TRUE(party_host(0, 4));
    layer_port = udp_local_port(net_socket);
    relay_addr = NetAddr{LOOPBACK, port};
    // A slot frame is four letters and a 2-byte slot with the high byte first, here 3, ahead of an
    // ordinary datagram.
    const Bytes frame_head = {'T', 'L', 'R', 'S', 0, 3};
    const Bytes d = cat({frame_head, dgram(0, 0, 0, 1, frame(1, 1, 1, hello("0.5.1", 418009, "tavrin", hello_fingerprint)))});
    send(d);
    int slot = -1;
    // Polls for up to 200 rounds of 2 ms, about 0.4 seconds, since the datagram may take a moment
    // to arrive.
    for (int k = 0; k < 200 && slot < 0; ++k) {
        net_receive_all();
        // Guests behind the relay share its address, so the port tells them apart: slot 3 is
        // looked up as port 60003.
        slot = net_peer_by_addr(LOOPBACK, RELAY_PORT_BASE + 3);
        if (slot < 0) usleep(2000);
    }
    ASSERT_GE(slot, 1) << "the guest stands at the relay's address, port 60000 + its slot";
    EXPECT_EQ(net_peers[slot].pid, 2);
    EXPECT_EQ(relay_peer(slot), 1);
    net_flush_peer(slot);
    Bytes w = recv();
    ASSERT_GT(w.size(), 26u);
    // The same six bytes come back in front, and the datagram's own opening 544C0101 follows. The
    // 26 above is those 6 plus the 20-byte header.
    EXPECT_EQ(bytes_hex(w.data(), 10), "544C52530003544C0101");
    const std::vector<Msg> got = messages(Bytes(w.begin() + 6, w.end()));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].kind, 2);
    // relay_addr is a global that the SetUp above does not clear, so the test puts it back itself.
    relay_addr = NetAddr{0, 0};
}

// A guest that follows the host to a new trip says hello again from the same address while the host's
// slot for it is still closing. That hello is answered with a welcome in a fresh slot; a late copy of
// the first hello, to a slot that is not closing, and anything but a hello leave the slot alone.
TEST_F(PartyTest, RejoinFromTheAddressOfAClosingSlot) {
    udp_close(net_socket);
    net_socket = 0;
    ASSERT_TRUE(party_host(0, 4));
    layer_port = udp_local_port(net_socket);
    const uint32_t fp = hello_fingerprint;
    struct Case {
        const char* what;
        int close_id;  // the old slot's; above 0 while it closes
        int kind;      // of the datagram's first message
        bool welcomed;
    };
    const Case cases[] = {
        {"hello while the old slot closes", 7, 1, true},
        {"hello to a slot that is not closing", 0, 1, false},
        {"keepalive while the old slot closes", 7, 18, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
        ply_clear();
        const int old = ply_add(2);
        ASSERT_GE(old, 1);
        // The next pid is fixed at 3, which tells a newly welcomed guest from the old one with pid
        // 2.
        next_guest_pid = 3;
        net_peer_open(1, LOOPBACK, port, 2);
        net_peers[1].next_id = 8;
        // close_id alone marks the slot as closing: the second case sets the same close_t but
        // leaves close_id at 0, and its hello is not answered.
        net_peers[1].close_id = c.close_id;
        net_peers[1].close_t = net_clock + 4.0f;
        const Bytes msg = c.kind == 1 ? frame(1, 1, 1, hello("0.5.1", 418009, "tavrin", fp)) : frame(18, 0, 0, {});
        deliver(dgram(0, 0, 0, 1, msg));
        const int slot = net_peer_by_addr(LOOPBACK, port);
        // In each case the address has a slot, either the old one or its replacement, so it is the
        // pid that shows which.
        ASSERT_GE(slot, 1);
        net_flush_peer(slot);
        bool welcome = false;
        for (const Msg& m : drain()) welcome = welcome || m.kind == 2;
        EXPECT_EQ(welcome, c.welcomed);
        EXPECT_EQ(net_peers[slot].pid, c.welcomed ? 3 : 2);
        EXPECT_EQ(ply_find(2) >= 0, !c.welcomed) << "the old player goes with its slot";
        EXPECT_EQ(ply_find(3) >= 0, c.welcomed);
    }
    ply_clear();
}

// While joining, the host's closing slot for this address may still send acknowledgements that count
// the earlier session's messages; the hello must go on being resent until the join gives up.
TEST_F(PartyTest, JoinerResendsItsHelloPastOldAcknowledgements) {
    ASSERT_TRUE(party_join_direct(LOOPBACK, port));
    join_grace = 50.0f;
    int hellos = 0;
    float last = -1.0f, widest = 0.0f;
    while (net_role == 2 && net_clock < 70.0f) {
        // The old slot: the same session as the host's new one, acknowledging id 1 of the old session.
        send(dgram(424242, 1, 1, 1, frame(18, 0, 0, {})));
        net_update(0.05f);
        // The wait is kept to 2 ms because 60 seconds in steps of 0.05 take about 1200 rounds.
        for (Bytes d = recv(0.002); !d.empty(); d = recv(0.002))
            for (const Msg& m : messages(d)) {
                if (m.kind != 1) continue;
                ++hellos;
                // Gaps are measured on net_clock, not real time, so a slow machine does not widen
                // them.
                if (last >= 0.0f) widest = std::max(widest, net_clock - last);
                last = net_clock;
            }
    }
    EXPECT_EQ(net_role, 4);
    // The stray acknowledgements do not count as an answer either: the join still ends at 10
    // seconds plus the grace of 50.
    EXPECT_NEAR(net_clock, 60.0f, 0.2f);
    EXPECT_GT(hellos, 1);
    EXPECT_GE(last, 59.0f) << "the hello went out until the end";
    EXPECT_LE(widest, 0.35f) << "on the reliable layer's schedule";
}
