// Leaving and removal, the end of a party, marks, the guest save, the new-trip and hand-over messages
// and the per-frame party step, on the party layer against the test's own loopback sockets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/camp/campfire.h"
#include "game/camp/pitches.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/story/story.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "net_fixture.h"
#include "party/guest_save.h"
#include "party/hand_over.h"
#include "party/handshake.h"
#include "party/marks.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/new_trip.h"
#include "party/party_play.h"
#include "party/party_sync.h"
#include "party/players.h"
#include "party/relay.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "support/tmpdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One message taken out of a datagram. The payload is a copy, so it stays valid after the receive
// buffer is reused. The reliable flag and the id are dropped, because the tests compare only kind
// and content.
struct Frame {
    int kind;
    Bytes payload;
};

// The framed messages of a party datagram (header of 20 bytes, then kind, reliable flag, the id of a
// reliable one, a 16-bit length and the payload).
std::vector<Frame> frames_in(const Bytes& d) {
    // The smallest datagram it reads is 28 bytes, a 20-byte header and an 8-byte trailer; a
    // shorter one gives an empty list. Ahead of its payload an unreliable message takes 4 bytes
    // (kind, flag, length) and a reliable one 8, since the id lies between flag and length. That
    // is why the room for the length is tested again after the id is skipped.
    std::vector<Frame> out;
    size_t at = 20;
    // The messages the header counts, ahead of the 8-byte trailer.
    const uint32_t count = d.size() >= 28 ? (uint32_t)(d[16] | d[17] << 8 | d[18] << 16 | (uint32_t)d[19] << 24) : 0;
    const size_t end = d.size() >= 28 ? d.size() - 8 : 0;
    while (out.size() < count && at + 4 <= end) {
        const int kind = d[at], rel = d[at + 1];
        at += 2 + (rel ? 4 : 0);
        if (at + 2 > end) break;
        const size_t n = d[at] | d[at + 1] << 8;
        at += 2;
        // A length that runs into the trailer stops the walk. The messages already read are kept,
        // and nothing past the end is copied.
        if (at + n > end) break;
        out.push_back(Frame{kind, Bytes(d.begin() + (long)at, d.begin() + (long)(at + n))});
        at += n;
    }
    return out;
}

// Reads four bytes, lowest first, and gives 0 when fewer than four are left at that offset.
uint32_t u32_at(const Bytes& b, size_t at) {
    return at + 4 <= b.size() ? (uint32_t)(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24) : 0;
}

// A string is a 32-bit length followed by its bytes. A missing or short one comes back as "<cut>",
// so it can't pass for an empty text: an empty payload read at 0 has length 0 but fails the 4-byte
// test, while four zero bytes give "".
std::string string_at(const Bytes& b, size_t at) {
    const uint32_t n = u32_at(b, at);
    return at + 4 + n <= b.size() ? std::string((const char*)b.data() + at + 4, n) : std::string("<cut>");
}

// Looks for the whole line among the toasts held now, not just the newest. Toasts pile up within a
// test, so a match may come from any earlier step since the last clear.
bool toasted(const std::string& text) {
    for (int i = 0; i < toast_lines.count; ++i)
        if (toast_lines.text[i] == text) return true;
    return false;
}

// A received message for a handler: the writer's bytes loaded into the reader.
void load_written() { msg_in_load(msg_out.buf, msg_out.pos); }

std::string read_text(const std::string& path) {
    std::string s;
    file_read_all(path, &s);
    return s;
}

}  // namespace

// The party layer keeps its state in globals, so each test starts by putting them back. The member
// order matters: home must exist before xdg takes its path, and both are built before SetUp runs,
// so saves go to the temporary folder from the start.
struct LeaveTest : NetLayerTest {
    tvtest::TmpDir home{"leave"};
    tvtest::EnvGuard xdg{"XDG_DATA_HOME", home.path.c_str()};
    int sock2 = 0, port2 = 0;

    void SetUp() override {
        NetLayerTest::SetUp();
        ply_init();
        ply_clear();
        toast_clear();
        party_mode = 0;
        party_key.clear();
        host_name.clear();
        trip_path_override.clear();
        hand_over_pending = 0;
        hand_over_chunks.clear();
        hand_over_count = 0;
        relay_addr = NetAddr{0, 0};
        relay_on = 0;
        for (PartyMark& m : mark_table) m = PartyMark{0, 0, 0, 0};
        // Binding to port 0 lets the system choose a free port, which is then read back. This
        // second socket plays another guest, so a test can tell what each of two peers receives.
        sock2 = udp_bind(0);
        ASSERT_GT(sock2, 0);
        port2 = udp_local_port(sock2);
    }
    void TearDown() override {
        udp_close(sock2);
        party_mode = 0;
        trip_path_override.clear();
        NetLayerTest::TearDown();
    }
    // party_leave closes the layer's socket: a fresh one for the next case.
    void rebind() {
        // Binds only when the layer has no socket, so a call with one still open merely reads its
        // port again. Tests also call it at their end, after a leave has set net_socket to 0.
        if (!net_socket) net_socket = udp_bind(0);
        layer_port = udp_local_port(net_socket);
    }
    // Every frame that reaches a socket within a short wait.
    std::vector<Frame> frames_at(int s, double wait = 0.2) {
        std::vector<Frame> out;
        uint8_t buf[2048];
        // The full wait is always used, even after frames have come in. Tests that expect an exact
        // number, or none, depend on this, because a surplus frame may arrive late.
        const double end = net_test_now() + wait;
        while (net_test_now() < end) {
            UdpFrom from;
            const int n = udp_recv_from(s, buf, sizeof buf, &from);
            if (n > 0) {
                for (Frame& f : frames_in(Bytes(buf, buf + n))) out.push_back(f);
                continue;
            }
            // Nothing was waiting: sleep half a millisecond rather than spin until the deadline.
            timespec ts = {0, 500000};
            nanosleep(&ts, nullptr);
        }
        return out;
    }
    // A guest of pid 3 in a party whose host is the test's socket.
    void be_guest() {
        // Role 3 with mode 2 is a guest that has been welcomed and has its pid. The host sits in
        // peer slot 0 with pid 1, and its address is the test's own socket, so what the guest
        // sends can be read at sock.
        net_role = 3;
        party_mode = 2;
        net_self_pid = 3;
        host_addr = NetAddr{LOOPBACK, port};
        net_peer_open(0, LOOPBACK, port, 1);
    }
    // A host with the test's two sockets as guests pid 2 "Guesto" (slot 1) and pid 3 "Guestb" (slot 2).
    void be_host() {
        // Peer slots and pids differ by one here: slot 1 holds pid 2 and slot 2 holds pid 3. Queue
        // and flush calls take the slot, while party_kick and party_hand_over take the pid.
        net_role = 1;
        party_mode = 1;
        net_self_pid = 1;
        net_peer_open(1, LOOPBACK, port, 2);
        net_peer_open(2, LOOPBACK, port2, 3);
        ply_set_name(ply_add(2), "Guesto", 1);
        ply_set_name(ply_add(3), "Guestb", 2);
    }
};

TEST_F(LeaveTest, QuitTellsThePeersOnlyFromAParty) {
    // Each row gives a role and what quitting in it must send and save. Roles 0 and 4 have no peer
    // and send nothing. Role 2 has a peer but no pid yet, so its notice carries pid 0 and no guest
    // save is written. A reason of 250 letters goes out cut to 200.
    struct Case {
        int role;
        std::string reason;
        int frames;  // kind 5 frames at the test's socket
        int pid;
        std::string sent;
        bool guest_save;
    } cases[] = {
        {0, "left", 0, 0, "", false},
        {4, "left", 0, 0, "", false},
        // The notice goes four times over, since nothing is awaited.
        {1, "ended", 4, 1, "ended", false},
        {3, "left", 4, 3, "left", true},
        {3, std::string(250, 'q'), 4, 3, std::string(200, 'q'), true},
        {2, "quit", 4, 0, "quit", false},
    };
    party_key = "DVWAF-969Y8";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        rebind();
        // The rows share one key and so one file name. Without this, the save from one guest row
        // would still be there when the next row checks for it.
        std::remove(guest_save_path().c_str());
        if (c.role == 1) {
            net_role = 1;
            party_mode = 1;
            net_self_pid = 1;
            net_peer_open(1, LOOPBACK, port, 2);
        } else if (c.role == 3) {
            be_guest();
        } else if (c.role == 2) {
            net_role = 2;
            net_self_pid = 0;
            net_peer_open(0, LOOPBACK, port, 1);
        } else {
            net_role = c.role;
        }
        party_quit(c.reason);
        int n = 0;
        for (const Frame& f : frames_at(sock)) {
            // Only the leave notice is counted; other messages in the same datagrams are passed
            // over.
            if (f.kind != 5) continue;
            ++n;
            EXPECT_EQ((int)u32_at(f.payload, 0), c.pid);
            EXPECT_EQ(string_at(f.payload, 4), c.sent);
        }
        EXPECT_EQ(n, c.frames);
        EXPECT_EQ(file_exists(guest_save_path()) != 0, c.guest_save);
        EXPECT_EQ(net_role, 0);
        EXPECT_EQ(party_mode, 0);
        EXPECT_EQ(net_self_pid, 0);
        EXPECT_EQ(net_socket, 0);
        for (const NetPeer& p : net_peers) EXPECT_FALSE(p.on);
    }
    rebind();
}

TEST_F(LeaveTest, KickRemovesOneGuestAndTellsTheRest) {
    // Off the host, or for an id without a peer, nothing happens.
    be_host();
    // The state is that of a host except for the role, so it must be the role check that stops
    // this kick. The next one runs as host but with a pid that no peer has.
    net_role = 3;
    party_kick(2);
    net_role = 1;
    party_kick(9);
    EXPECT_TRUE(net_peers[1].on);
    EXPECT_EQ(toast_lines.count, 0);
    EXPECT_TRUE(frames_at(sock, 0.05).empty());

    // More is queued for the guest than one flush sends: all of it goes, in order, ahead of the notice
    // (which the guest can take only after it), and the whole run goes several times, since nothing is
    // awaited; then it is dropped with its peer.
    const std::string line(1000, 'c');
    // Twelve texts of 1000 letters make over 12000 bytes, so the queue can't leave in one
    // datagram.
    for (int i = 0; i < 12; ++i) {
        msg_begin();
        msg_write_text(line, 1000);
        net_queue(1, 8, 1);
    }
    party_kick(2);
    EXPECT_TRUE(net_peers[1].queue.empty());
    std::vector<Frame> got = frames_at(sock);
    int chats = 0, removed = 0;
    for (const Frame& f : got) {
        EXPECT_NE(f.kind, 5) << "the removed guest hears no leave notice";
        chats += f.kind == 8;
        if (f.kind == 11) {
            ++removed;
            EXPECT_TRUE(f.payload.empty());
        }
    }
    EXPECT_EQ(removed, 4);
    // Repeats are not filtered out at the test's socket: four runs of twelve queued texts give 48
    // frames, and the removal notice is seen four times.
    EXPECT_EQ(chats, 4 * 12);
    EXPECT_FALSE(net_peers[1].on);
    EXPECT_EQ(ply_find(2), -1);
    EXPECT_TRUE(toasted("Guesto was removed from the party."));
    // For the guest who stays, the kick only queues the notice, so the test flushes slot 2 itself.
    // It arrives once, unlike the repeated run sent to the removed guest.
    net_flush_peer(2);
    got = frames_at(sock2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, 5);
    EXPECT_EQ(u32_at(got[0].payload, 0), 2u);
    EXPECT_EQ(string_at(got[0].payload, 4), "");

    // A peer without a party slot still goes, named as another hiker.
    net_peer_open(1, LOOPBACK, port, 4);
    party_kick(4);
    EXPECT_FALSE(net_peers[1].on);
    EXPECT_TRUE(toasted("another hiker was removed from the party."));
}

TEST_F(LeaveTest, EndKeepsItsOwnCopyOfTheLastReason) {
    be_guest();
    party_key = "Key";
    party_end("first");
    EXPECT_TRUE(file_exists(guest_save_path())) << "a guest saves its own things first";
    std::remove(guest_save_path().c_str());
    // party_end closed the socket and left role 4. The second call therefore starts outside the
    // guest role, and for that reason writes no save.
    rebind();
    party_end("second");
    EXPECT_EQ(party_end_reason, "second");
    EXPECT_FALSE(file_exists(guest_save_path())) << "only a guest in role 3 saves";
    // The reason given may be the kept text itself.
    party_end(party_end_reason);
    // If the stored text were cleared before the argument was copied, passing the stored text
    // itself would leave an empty reason.
    EXPECT_EQ(party_end_reason, "second");
    EXPECT_EQ(net_role, 4);
    EXPECT_EQ(screen_id, 16);
    EXPECT_EQ(hiker_state.control, 0);
    // Leaving changes neither the reason nor the screen; the trip file is trip.json again.
    trip_path_override = hand_over_path();
    party_leave();
    EXPECT_EQ(net_role, 0);
    EXPECT_EQ(party_end_reason, "second");
    EXPECT_EQ(screen_id, 16);
    EXPECT_EQ(trip_path(), user_data_dir() + "/trip.json");
    rebind();
}

TEST_F(LeaveTest, MarksTakeTheSlotWithTheLeastTimeLeft) {
    net_self_pid = 1;
    ply_set_name(ply_add(2), "Guesto", 1);
    // Nine marks within a minute: the ninth replaces the first.
    for (int i = 0; i < 9; ++i) {
        // Each mark starts with 60 seconds and one second passes after each. Before the ninth is
        // set, slot 0 has 52 left and slot 7 has 59, so slot 0 is reused and holds x 8 while slot
        // 1 keeps x 1.
        mark_on_spot(1, (float)i, 0.0f);
        mark_tick(1.0f);
    }
    EXPECT_EQ(mark_table[0].x, 8.0f);
    EXPECT_EQ(mark_table[1].x, 1.0f);
    EXPECT_EQ(toast_lines.count, 0) << "the own marks bring no toast";
    // Once two ran out the next takes the first spent slot, before the one closest to its end.
    mark_table[5].t = 0.0f;
    mark_table[3].t = -0.5f;
    mark_on_spot(2, 50.0f, 60.0f);
    EXPECT_EQ(mark_table[3].x, 50.0f);
    EXPECT_EQ(mark_table[3].t, 60.0f);
    EXPECT_EQ(mark_table[3].pid, 2);
    EXPECT_TRUE(toasted("Guesto marked a spot. It is on your compass."));
    EXPECT_EQ(mark_label(1), "your mark");
    EXPECT_EQ(mark_label(2), "Guesto's mark");
    EXPECT_EQ(mark_label(7), "another hiker's mark");
    // Counting down stops at the first step below 0.
    mark_tick(70.0f);
    mark_tick(5.0f);
    // 60 less 70 is -10, and the later step of 5 changes nothing because the mark is already below
    // 0.
    EXPECT_EQ(mark_table[3].t, -10.0f);
}

TEST_F(LeaveTest, MarkSendAndLookOnlyInAParty) {
    hiker_state.x = 12.5f;
    hiker_state.z = -3.0f;
    for (int role : {0, 2, 4}) {
        net_role = role;
        // The peer is open in each of these roles, so silence on the socket comes from the role
        // and not from having nobody to send to.
        net_peer_open(0, LOOPBACK, port, 1);
        mark_send();
        net_send_look();
        net_flush_peer(0);
        EXPECT_EQ(toast_lines.count, 0) << role;
        EXPECT_EQ(mark_table[0].t, 0.0f) << role;
    }
    EXPECT_TRUE(frames_at(sock, 0.05).empty());
    be_guest();
    mark_send();
    net_send_look();
    net_flush_peer(0);
    EXPECT_TRUE(toasted("You marked this spot for the party."));
    EXPECT_EQ(mark_table[0].pid, 3);
    const std::vector<Frame> got = frames_at(sock);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, 9);
    EXPECT_EQ(u32_at(got[0].payload, 0), 3u);
    float x, z;
    const uint32_t bx = u32_at(got[0].payload, 4), bz = u32_at(got[0].payload, 8);
    // Coordinates travel as the raw 32 bits of a float, so the bits are copied back rather than
    // converted. 12.5 and -3 are exact in binary, which allows an equality check.
    memcpy(&x, &bx, 4);
    memcpy(&z, &bz, 4);
    EXPECT_EQ(x, 12.5f);
    EXPECT_EQ(z, -3.0f);
    EXPECT_EQ(got[1].kind, 10);
    EXPECT_EQ(u32_at(got[1].payload, 0), 3u);
}

TEST_F(LeaveTest, GuestSaveFileNames) {
    // The name keeps only the letters and digits of the key. The host's name is used only when the
    // key itself is empty: "--" is not empty, so with host "Hosta" it still gives host.json and
    // not Hosta.json. "host" stands in when no letter or digit is left.
    struct Case {
        const char* key;
        const char* host;
        const char* file;
    } cases[] = {
        {"DVWAF-969Y8", "Hosta", "DVWAF969Y8.json"},
        {"AB-c d!", "Hosta", "ABcd.json"},
        {"", "@@", "host.json"},
        {"", "Ann Lee", "AnnLee.json"},
        {"--", "Hosta", "host.json"},
        {"", "", "host.json"},
    };
    for (const Case& c : cases) {
        party_key = c.key;
        host_name = c.host;
        EXPECT_EQ(guest_save_path(), user_data_dir() + "/guest/" + c.file) << c.key << " " << c.host;
    }
}

TEST_F(LeaveTest, GuestSaveHoldsTheOwnThingsAndComesBack) {
    party_key = "DVWAF-969Y8";
    host_name = "Hosta";
    hiker_state.x = 40.0f;
    hiker_state.z = -20.0f;
    pack_counts[4] = 7;
    money = 123;
    // The host never writes one; a guest's save writes only the guest save.
    net_role = 1;
    party_mode = 1;
    guest_save_write();
    EXPECT_FALSE(file_exists(guest_save_path()));
    net_role = 3;
    party_mode = 2;
    trip_save();
    EXPECT_FALSE(file_exists(user_data_dir() + "/trip.json"));
    const std::string text = read_text(user_data_dir() + "/guest/DVWAF969Y8.json");
    // A find from the back limited to position 0 matches only at the very start, so this also
    // fixes the order of the first two fields.
    ASSERT_EQ(text.rfind("{\"guest\":1,\"host\":\"Hosta\",", 0), 0u) << text.substr(0, 80);
    const Val v = json_parse(text);
    for (const char* key : {"x", "z", "yaw", "inv", "money"}) EXPECT_TRUE(json_object_has(v, key)) << key;

    // The live values are wiped first, so the checks after the read can pass only if the file
    // brought them back.
    hiker_state.x = 0.0f;
    hiker_state.z = 0.0f;
    pack_counts[4] = 0;
    money = 0;
    ASSERT_EQ(guest_save_read(), 1);
    EXPECT_NEAR(hiker_state.x, 40.0f, 0.01f);
    EXPECT_NEAR(hiker_state.z, -20.0f, 0.01f);
    EXPECT_EQ(pack_counts[4], 7);
    EXPECT_EQ(money, 123);

    // Found by the key whatever the host's name; without "guest", unparsed or missing it is absent.
    host_name = "Someone else";
    EXPECT_EQ(guest_save_read(), 1);
    for (const char* body : {"{\"x\":1}", "{\"guest\":1", "[1]", ""}) {
        file_write_atomic(guest_save_path(), body);
        EXPECT_EQ(guest_save_read(), 0) << body;
    }
    std::remove(guest_save_path().c_str());
    EXPECT_EQ(guest_save_read(), 0);
}

TEST_F(LeaveTest, HandOverChunksAreCountedAndBounded) {
    struct Case {
        // The rows run in order on one list, and each expects what the rows before it left behind.
        // That is how a refused row is shown to change nothing: "aaa" from the first row must
        // still be there.
        int index, count;
        std::string bytes;
        bool cut;
        int list;  // list size after
        int at;    // index to look at, -1 none
        std::string holds;
    } cases[] = {
        {0, 3, "aaa", false, 3, 0, "aaa"},
        {2, 3, "ccc", false, 3, 2, "ccc"},
        {2, 3, "CC", false, 3, 2, "CC"},             // a repeated index replaces
        {3, 3, "ddd", false, 3, 0, "aaa"},           // an index equal to its count is ignored
        {-1, 3, "eee", false, 3, 0, "aaa"},
        {0, 0, "fff", false, 3, 0, "aaa"},
        {0, -4, "ggg", false, 3, 0, "aaa"},
        {0, 1000000000, "hhh", false, 3, 0, "aaa"},  // refused before any list is made
        {1, 3, "iii", true, 3, 1, ""},               // a cut message changes nothing
        {1, 2, "jjj", false, 2, 0, ""},              // another count starts a new list
        {0, 8192, "k", false, 8192, 0, "k"},
        {0, 8193, "l", false, 8192, 0, "k"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        SCOPED_TRACE(c.count);
        msg_begin();
        msg_write_int(c.index);
        msg_write_int(c.count);
        msg_write_blob(c.bytes.data(), (int)c.bytes.size());
        // Dropping the last written byte leaves the blob one byte shorter than its stated length,
        // though index and count still read well.
        msg_in_load(msg_out.buf, c.cut ? msg_out.pos - 1 : msg_out.pos);
        hand_over_on_chunk();
        ASSERT_EQ((int)hand_over_chunks.size(), c.list);
        if (c.at >= 0) {
            EXPECT_EQ(hand_over_chunks[(size_t)c.at], c.holds);
        }
    }
    // A chunk longer than 900 bytes is refused.
    msg_begin();
    // The count is again 8192, so the list from the rows above is kept rather than restarted. Slot
    // 1 was never filled there and must stay empty. 901 is the first size over the limit.
    msg_write_int(1);
    msg_write_int(8192);
    const std::string big(901, 'x');
    msg_write_blob(big.data(), 901);
    load_written();
    hand_over_on_chunk();
    EXPECT_EQ(hand_over_chunks[1], "");
}

TEST_F(LeaveTest, TripTextGoesIn900ByteChunks) {
    net_peer_open(1, LOOPBACK, port, 2);
    struct Case {
        // The count is the size divided by 900, rounded up: 1801 bytes make chunks of 900, 900 and
        // 1. An exact multiple such as 1800 has a full last chunk, and an empty text sends none.
        int size, count, last;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {900, 1, 900}, {901, 2, 1}, {1800, 2, 900}, {1801, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        net_peer_open(1, LOOPBACK, port, 2);
        std::string text;
        // 900 is not a multiple of 26, so the second chunk starts with 'q' where the first starts
        // with 'a'. Swapped or repeated chunks would thus show in the joined text.
        for (int i = 0; i < c.size; ++i) text += (char)('a' + i % 26);
        EXPECT_EQ(hand_over_send_chunks(1, text), c.count);
        const std::vector<NetMsg*>& q = net_peers[1].queue;
        ASSERT_EQ((int)q.size(), c.count);
        std::string joined;
        for (int i = 0; i < c.count; ++i) {
            // The payload is index, count and blob length, four bytes each, so the trip's bytes
            // begin at offset 12.
            const Bytes b(q[(size_t)i]->data, q[(size_t)i]->data + q[(size_t)i]->len);
            EXPECT_EQ(q[(size_t)i]->kind, 43);
            EXPECT_EQ(q[(size_t)i]->rel, 1);
            EXPECT_EQ((int)u32_at(b, 0), i);
            EXPECT_EQ((int)u32_at(b, 4), c.count);
            const int len = (int)u32_at(b, 8);
            EXPECT_EQ(len, i + 1 < c.count ? 900 : c.last);
            joined += std::string((const char*)b.data() + 12, (size_t)len);
        }
        EXPECT_EQ(joined, text);
    }
}

TEST_F(LeaveTest, HandOverIsRefusedWithoutAHostOrAReachableHeir) {
    be_host();
    party_mode = 0;
    EXPECT_EQ(party_hand_over(2), 0) << "not a host";
    party_mode = 1;
    EXPECT_EQ(party_hand_over(7), 0) << "no peer for that id";
    // A guest reached through the relay: its address would be the relay's.
    relay_addr = NetAddr{LOOPBACK, port};
    // The peer now has the relay's address and a port from the relay range. Other guests could not
    // be told where to reach such an heir, so no chunk may be queued and no trip written.
    net_peers[1].port = RELAY_PORT_BASE + 1;
    EXPECT_EQ(party_hand_over(2), 0) << "an heir behind the relay";
    EXPECT_TRUE(net_peers[1].queue.empty());
    EXPECT_TRUE(net_peers[2].queue.empty());
    EXPECT_EQ(hand_over_pending, 0);
    EXPECT_FALSE(file_exists(user_data_dir() + "/trip.json"));

    // A hand-over trip that cannot be written is refused: no chunk carries an older file.
    relay_addr = NetAddr{};
    net_peers[1].port = port;
    file_write_atomic(user_data_dir() + "/trip.json", "{\"version\":6,\"day\":4}");
    // A directory under the temporary file's name makes the save fail while trip.json itself stays
    // readable. The hand-over must notice the failed save rather than send the old day 4 trip.
    ASSERT_TRUE(mkdir_p(user_data_dir() + "/trip.json.tmp"));
    EXPECT_EQ(party_hand_over(2), 0) << "the trip could not be saved";
    EXPECT_TRUE(net_peers[1].queue.empty());
    EXPECT_EQ(hand_over_pending, 0);
    EXPECT_EQ(read_text(user_data_dir() + "/trip.json"), "{\"version\":6,\"day\":4}");
    EXPECT_TRUE(toasted("The trip could not be saved. Your last save is kept."));
    EXPECT_EQ(hand_over_unsaved, 1);  // the roster says why
    file_delete(user_data_dir() + "/trip.json.tmp");
    file_delete(user_data_dir() + "/trip.json");
    // A later refusal has a reason of its own: the roster no longer blames the save.
    EXPECT_EQ(party_hand_over(7), 0);
    EXPECT_EQ(hand_over_unsaved, 0);
}

TEST_F(LeaveTest, NewHostNoticeOnAFollower) {
    // A follower takes the notice only with a non-zero address and a port from 1 to 65535. A
    // refused notice leaves it in role 3 with its present host.
    struct Case {
        uint32_t ip;
        int port;
        bool follows;
    } cases[] = {
        {LOOPBACK, 27500, true},
        {0, 27500, false},
        {LOOPBACK, 0, false},
        {LOOPBACK, 65536, false},
        {LOOPBACK, -1, false},
    };
    party_key = "Key";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        be_guest();
        msg_begin();
        // The notice holds the heir's pid, address, port and the party limit. This guest is pid 3
        // and the heir pid 2, so it takes the follower's path.
        msg_write_int(2);
        msg_write_int((int)c.ip);
        msg_write_int(c.port);
        msg_write_int(40);
        load_written();
        party_on_host_gone();
        EXPECT_EQ(net_role, c.follows ? 2 : 3);
        if (!c.follows) continue;
        EXPECT_EQ(host_addr.ip, c.ip);
        EXPECT_EQ(host_addr.port, c.port);
        EXPECT_TRUE(net_peers[0].on);
        EXPECT_EQ(net_peers[0].port, c.port);
        EXPECT_EQ(net_peers[0].pid, 1);
        EXPECT_EQ(net_self_pid, 0);
        EXPECT_EQ(party_mode, 0);
        EXPECT_EQ(join_grace, 50.0f);
        EXPECT_EQ(hello_timer, -1.0f);
        EXPECT_TRUE(file_exists(guest_save_path()));
        EXPECT_TRUE(toasted("The host has gone; the valley has a new host. Joining them."));
    }
    // A cut notice is ignored.
    be_guest();
    msg_begin();
    msg_write_int(2);
    msg_write_int((int)LOOPBACK);
    load_written();
    party_on_host_gone();
    EXPECT_EQ(net_role, 3);
}

TEST_F(LeaveTest, HeirWithoutAGoodValleyEndsAndKeepsItsTrip) {
    file_write_atomic(user_data_dir() + "/trip.json", "{\"mine\":1}");
    // The chunks are joined before they are judged. A text that isn't exactly one JSON value, such
    // as one with an x after the closing brace, counts as not arrived. "[1,2," and "3]" join into
    // valid JSON, but an array can't be opened as a trip, hence the other reason.
    struct Case {
        std::vector<std::string> chunks;
        const char* reason;
    } cases[] = {
        {{}, "The valley did not arrive."},
        {{"", ""}, "The valley did not arrive."},
        // A text that is not one whole JSON value would load in part: it never arrived whole.
        {{"{\"day\":", "3, \"x\": [1,"}, "The valley did not arrive."},
        {{"not json at all"}, "The valley did not arrive."},
        {{"{\"day\":3,\"money\":4", "0}x"}, "The valley did not arrive."},
        {{"[1,2,", "3]"}, "The valley could not be opened here."},
    };
    for (const Case& c : cases) {
        rebind();
        be_guest();
        // Its own pid now equals the one in the notice, which makes this guest the heir instead of
        // a follower.
        net_self_pid = 2;
        hand_over_chunks = c.chunks;
        hand_over_count = (int)c.chunks.size();
        msg_begin();
        msg_write_int(2);
        msg_write_int((int)LOOPBACK);
        msg_write_int(27500);
        msg_write_int(4);
        load_written();
        party_on_host_gone();
        EXPECT_EQ(net_role, 4);
        EXPECT_EQ(party_end_reason, c.reason);
        EXPECT_TRUE(trip_path_override.empty());
        EXPECT_TRUE(hand_over_chunks.empty());
        EXPECT_EQ(read_text(user_data_dir() + "/trip.json"), "{\"mine\":1}");
    }
    rebind();
}

TEST_F(LeaveTest, NewTripSendAndFollow) {
    be_host();
    survey_state.survey_n = 1;
    net_clock = 7.0f;
    party_new_trip_send();
    for (int slot : {1, 2}) {
        const NetPeer& p = net_peers[slot];
        ASSERT_EQ(p.queue.size(), 1u);
        EXPECT_EQ(p.queue[0]->kind, 42);
        EXPECT_EQ(p.close_id, p.queue[0]->id);
        // The notice's id and a time limit are stored with the peer: the clock stands at 7, so the
        // limit of 4 seconds ends at 11.
        EXPECT_EQ(p.close_t, 11.0f);
        const Bytes b(p.queue[0]->data, p.queue[0]->data + p.queue[0]->len);
        EXPECT_EQ(string_at(b, 0), "Survey 1: The Raided Camp");
    }
    // Solo or a guest sends nothing.
    net_peer_close(1);
    // Closing and opening again gives an empty queue, so the notice queued above can't be mistaken
    // for a new one.
    net_peer_open(1, LOOPBACK, port, 2);
    party_mode = 2;
    party_new_trip_send();
    EXPECT_TRUE(net_peers[1].queue.empty());

    be_guest();
    party_key = "Key";
    msg_begin();
    // Read as a string, this number is a length of 5 with no bytes after it, so the heading is
    // cut.
    msg_write_int(5);
    load_written();
    party_on_new_trip();
    EXPECT_EQ(net_role, 3) << "a cut heading is ignored";
    msg_begin();
    msg_write_string("Survey 1: The Raided Camp");
    load_written();
    party_on_new_trip();
    EXPECT_EQ(net_role, 2);
    EXPECT_EQ(party_mode, 0);
    EXPECT_EQ(net_session, 0);
    EXPECT_TRUE(net_peers[0].on);
    EXPECT_EQ(net_peers[0].ip, LOOPBACK);
    EXPECT_EQ(net_peers[0].port, port);
    EXPECT_EQ(net_peers[0].pid, 1);
    EXPECT_EQ(join_grace, 50.0f);
    EXPECT_EQ(hello_timer, -1.0f);
    EXPECT_TRUE(file_exists(guest_save_path()));
    EXPECT_TRUE(toasted("The party is setting out: Survey 1: The Raided Camp. Following the host."));
}

TEST_F(LeaveTest, FrameSyncGivesUpOldRequestsAndResetsToIdle) {
    net_role = 1;
    party_mode = 1;
    screen_id = 1;
    party_requests.station = 3;
    // A claim is given up after 3 seconds on net_clock: asked at 10, it is kept at 12.9 and
    // dropped at 13.1. The fire request runs on its own clock, so it outlives that step and ends
    // only when its clock goes from 3.9 to 4.1, having been sent at 1.
    party_requests.claim_pending = 5;
    party_requests.claim_asked = 10.0f;
    fire_request.pending = 1;
    fire_request.sent = 1.0f;
    fire_request.clock = 3.9f;
    net_clock = 12.9f;
    party_frame_sync(0.016f);
    EXPECT_EQ(party_requests.station, -1) << "off the pack screen";
    EXPECT_EQ(party_requests.claim_pending, 5);
    net_clock = 13.1f;
    party_frame_sync(0.016f);
    EXPECT_EQ(party_requests.claim_pending, -1);
    EXPECT_EQ(fire_request.pending, 1);
    fire_request.clock = 4.1f;
    party_frame_sync(0.016f);
    EXPECT_EQ(fire_request.pending, 0);

    // Idle is -1 for fields that hold an index or id, where 0 could be a real value, and 0 for
    // timers and flags.
    party_requests.claim_hold = 4;
    party_requests.help_hold = 0.5f;
    party_requests.obj_summary[1] = 9;
    party_flags.downed = 1;
    party_sync_reset();
    EXPECT_EQ(party_requests.claim_hold, -1);
    EXPECT_EQ(party_requests.help_hold, 0.0f);
    EXPECT_EQ(party_requests.obj_summary[1], -1);
    EXPECT_EQ(party_requests.obj_reported, -1);
    EXPECT_EQ(party_flags.downed, 0);
}

TEST_F(LeaveTest, OldHostFinishesOnceEveryGuestIsOff) {
    be_host();
    // Set by hand in place of a real hand-over. While it is set, each frame step looks for guests
    // still connected, and the old host leaves only when both slots are closed.
    hand_over_pending = 1;
    screen_id = 1;
    party_frame_sync(0.016f);
    EXPECT_EQ(net_role, 1) << "guests still on";
    net_peer_close(1);
    net_peer_close(2);
    party_frame_sync(0.016f);
    EXPECT_EQ(hand_over_pending, 0);
    EXPECT_EQ(net_role, 0);
    EXPECT_EQ(screen_id, 0);
    EXPECT_EQ(party_end_reason, "You handed the valley over. Your own trip is as you left it.");
    rebind();
}

TEST_F(LeaveTest, HeirTakesTheValleyWithTheLimitClamped) {
    // The limit from the notice is clamped to 2 through 12, so 40 becomes 12, -3 becomes 2 and 5
    // stays.
    struct Case {
        int limit, kept;
    } cases[] = {{40, 12}, {-3, 2}, {5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        rebind();
        // The save below must be a plain solo one: as a guest, trip_save would write the guest
        // save and leave no trip.json to read.
        party_mode = 0;
        net_role = 0;
        trip_save();
        std::string text;
        ASSERT_TRUE(file_read_all(user_data_dir() + "/trip.json", &text));
        const std::string own = text;
        be_guest();
        net_self_pid = 2;
        host_name = "Hosta";
        // The trip is put in as a single chunk directly, past the message handler and its 900-byte
        // limit, since only the joined text matters here.
        hand_over_chunks.assign(1, text);
        hand_over_count = 1;
        msg_begin();
        msg_write_int(2);
        msg_write_int((int)LOOPBACK);
        msg_write_int(27500);
        msg_write_int(c.limit);
        load_written();
        party_on_host_gone();
        ASSERT_EQ(net_role, 1) << party_end_reason;
        EXPECT_EQ(party_mode, 1);
        EXPECT_EQ(net_self_pid, 1);
        EXPECT_EQ(party_limit, c.kept);
        EXPECT_GE(net_session, 1);
        EXPECT_EQ(trip_path(), hand_over_path());
        EXPECT_EQ(read_text(hand_over_path()), text);
        EXPECT_EQ(read_text(user_data_dir() + "/trip.json"), own);
        EXPECT_EQ(screen_id, 1);
        EXPECT_TRUE(toasted("Hosta handed you the valley. You are the host now."));
        // Leaving also drops the path override. Otherwise the next row's trip_save would write to
        // the hand-over file instead of trip.json.
        party_leave();
    }
    rebind();
}
