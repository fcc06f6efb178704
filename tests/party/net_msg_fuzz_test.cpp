// The message writer and reader: sizes, overflow and the string rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "party/dispatch.h"
#include "party/net_msg.h"
#include "party/party_hooks.h"
#include "net_fixture.h"

// A guest whose host is peer slot 0.
static void be_guest_of_test() {
    net_role = 3;
    party_mode = 2;
    net_self_pid = 3;
    net_peer_open(0, LOOPBACK, 9, 1);
}

TEST(NetMsg, WriterCutsAndGrows) {
    msg_begin();
    msg_write_string(std::string(250, 'x'));
    EXPECT_EQ(msg_out.pos, 204);
    EXPECT_EQ(bytes_hex(msg_out.buf, 4), "C8000000");
    EXPECT_EQ(std::string((const char*)msg_out.buf + 4, 200), std::string(200, 'x'));

    msg_begin();
    msg_write_text("abcdef", 3);
    EXPECT_EQ(msg_out.pos, 7);
    EXPECT_EQ(bytes_hex(msg_out.buf, 7), "03000000616263");

    msg_begin();
    for (int i = 0; i < 300; ++i) msg_write_int(0x01020304);
    EXPECT_EQ(msg_out.pos, 1200);
    uint8_t before[MSG_CAP];
    memcpy(before, msg_out.buf, MSG_CAP);
    msg_write_int(-1);
    EXPECT_EQ(msg_out.pos, 1204);
    EXPECT_EQ(memcmp(before, msg_out.buf, MSG_CAP), 0);
    // A string that starts inside and runs past the end keeps only the bytes that fit.
    msg_begin();
    for (int i = 0; i < 299; ++i) msg_write_int(0);
    msg_write_string("hello");
    EXPECT_EQ(msg_out.pos, 1196 + 9);
    EXPECT_EQ(bytes_hex(msg_out.buf + 1196, 4), "05000000");

    msg_begin();
    msg_write_bool(7);
    msg_write_real(1.5f);
    EXPECT_EQ(bytes_hex(msg_out.buf, 8), "010000000000C03F");
}

TEST(NetMsg, ReaderRangeChecks) {
    struct Case {
        const char* hex;
        int op;  // 0 int, 1 bool, 2 string
        int want_int;
        std::string want_text;
        int over, pos;
    };
    const Case cases[] = {
        {"0102", 0, 0, "", 1, 0},
        {"FFFFFFFF", 0, -1, "", 0, 4},
        {"00000100", 1, 1, "", 0, 4},
        {"00000000", 1, 0, "", 0, 4},
        {"000000", 1, 0, "", 1, 0},
        {"03000000616263", 2, 0, "abc", 0, 7},
        {"04000000616263", 2, 0, "", 1, 4},
        {"C9000000", 2, 0, "", 1, 4},
        {"FFFFFFFF61", 2, 0, "", 1, 4},
        {"0300", 2, 0, "", 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = hex_bytes(c.hex);
        ASSERT_TRUE(msg_in_load(b.data(), (int)b.size()));
        if (c.op == 0) {
            EXPECT_EQ(msg_read_int(), c.want_int) << c.hex;
        } else if (c.op == 1) {
            EXPECT_EQ(msg_read_bool(), c.want_int) << c.hex;
        } else {
            EXPECT_EQ(msg_read_string(), c.want_text) << c.hex;
        }
        EXPECT_EQ(msg_in.over, c.over) << c.hex;
        EXPECT_EQ(msg_in.pos, c.pos) << c.hex;
    }
    // 200 bytes read whole; 201 declared do not.
    std::vector<uint8_t> b = {200, 0, 0, 0};
    b.resize(204, 'y');
    msg_in_load(b.data(), (int)b.size());
    EXPECT_EQ(msg_read_string(), std::string(200, 'y'));
    EXPECT_EQ(msg_in.over, 0);
    b[0] = 201;
    b.push_back('y');
    msg_in_load(b.data(), (int)b.size());
    EXPECT_EQ(msg_read_string(), "");
    EXPECT_EQ(msg_in.over, 1);
    // The position stays behind the length word and the flag stays set for the rest of the message.
    EXPECT_EQ(msg_in.pos, 4);
    EXPECT_EQ(msg_read_int(), 0x79797979);
    EXPECT_EQ(msg_in.over, 1);
    // Blobs take their own limit.
    b = {5, 0, 0, 0, 1, 2, 3, 4, 5};
    msg_in_load(b.data(), (int)b.size());
    EXPECT_EQ(msg_read_blob(4), "");
    msg_in.pos = 0;
    msg_in.over = 0;
    EXPECT_EQ(msg_read_blob(900).size(), 5u);
    // A payload beyond the reader's size is never loaded.
    std::vector<uint8_t> big(1201, 0);
    EXPECT_FALSE(msg_in_load(big.data(), 1201));
}

TEST(NetMsg, CopyReceivedRelaysUnchanged) {
    std::vector<uint8_t> b = hex_bytes("0200000002000000686900");
    msg_in_load(b.data(), (int)b.size());
    msg_read_int();
    msg_begin();
    msg_write_int(99);
    msg_copy_received();
    EXPECT_EQ(msg_out.pos, 11);
    EXPECT_EQ(bytes_hex(msg_out.buf, 11), "0200000002000000686900");
}

// Text from peers that the game shows: a chat line through the dispatcher on a guest and the host,
// and a member's name through the join notice. Only valid UTF-8 without control characters is
// kept, and a cut falls between characters.
TEST_F(NetLayerTest, PeerTextsAreCleanedBeforeTheyAreShown) {
    const std::string e_acute = "\xC3\xA9", snow = "\xE2\x98\x83", fish = "\xF0\x9F\x90\x9F";
    struct Case {
        const char* what;
        std::string sent, shown;
    };
    const Case cases[] = {
        {"plain", "hello", "hello"},
        {"characters of 2, 3 and 4 bytes", "caf" + e_acute + snow + fish, "caf" + e_acute + snow + fish},
        {"control characters", "a\nb\tc\x1b[2J\x7f" "d\xC2\x85" "e", "abc[2Jde"},
        {"stray and cut-off bytes", "x\x80y\xC3" "z\xE2\x98", "xyz"},
        {"overlong forms and surrogates", "\xC0\xAF\xE0\x80\xAF\xED\xA0\x80ok\xF4\x90\x80\x80", "ok"},
        {"only garbage", "\xFF\xFE\x01", ""},
    };
    be_guest_of_test();
    for (const Case& c : cases) {
        chat_last_line.clear();
        msg_begin();
        msg_write_int(1);
        msg_write_string(c.sent);
        msg_in_load(msg_out.buf, msg_out.pos);
        net_dispatch(0, msg_out.pos, 8);
        EXPECT_EQ(chat_last_line, c.shown.empty() ? "" : "another hiker: " + c.shown) << c.what;
    }
    // A 200-byte cut on the writer and a 12-byte name cut on the reader both fall between characters.
    std::string long_text(199, 'a');
    long_text += snow;
    msg_begin();
    msg_write_string(long_text);
    EXPECT_EQ(net_get_u32(msg_out.buf, 0), 199u);
    EXPECT_EQ(msg_text_clean("abcdefghij" + snow, 12), "abcdefghij");
    EXPECT_EQ(msg_text_clean("abcdefghi" + snow, 12), "abcdefghi" + snow);
    net_role = 0;
    party_mode = 0;
}
