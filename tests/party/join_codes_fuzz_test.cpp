// Join codes and the address parser.
#include <gtest/gtest.h>

#include "party/join_codes.h"
#include "party/net.h"
#include "platform/udp.h"

// A code is ten letters of 5 bits, holding the port in the 16 bits above the 32 of the address.
// DMC8Y-BABAK has the letter values 3, 11, 2, 30, 22, 1, 0, 1, 0, 9, which give port 0x6B17, or
// 27415, and address 0xAC100409.
TEST(JoinCodes, EncodeAndParseBothWays) {
    struct Case {
        const char* dotted;
        uint32_t ip;
        int port;
        const char* code;
    };
    const Case cases[] = {
        {"172.16.4.9", 0xAC100409u, 27415, "DMC8Y-BABAK"},
        {"127.0.0.1", 0x7F000001u, 27415, "DMC79-SAAAB"},
        {"10.0.0.2:65535", 0x0A000002u, 65535, nullptr},
        {"255.255.255.255:1", 0xFFFFFFFFu, 1, nullptr},
    };
    for (const Case& c : cases) {
        const std::string code = join_code_encode(c.ip, c.port);
        // Rows without a code are checked by the round trip alone.
        if (c.code) {
            EXPECT_EQ(code, c.code);
        }
        ASSERT_TRUE(net_parse_address(code)) << code;
        EXPECT_EQ(parsed_addr.ip, c.ip) << code;
        EXPECT_EQ(parsed_addr.port, c.port) << code;
        ASSERT_TRUE(net_parse_address(c.dotted)) << c.dotted;
        EXPECT_EQ(parsed_addr.ip, c.ip) << c.dotted;
        EXPECT_EQ(parsed_addr.port, c.port) << c.dotted;
        // addr_text writes the port even when it is the default, so 27415 is added to rows that
        // leave it out.
        EXPECT_EQ(addr_text(c.ip, c.port), std::string(c.dotted).find(':') == std::string::npos
                                                ? std::string(c.dotted) + ":27415"
                                                : std::string(c.dotted));
    }
}

TEST(JoinCodes, ParserCases) {
    struct Case {
        const char* text;
        uint32_t ip;  // 0: the parse fails
        int port;
    };
    // Digits after the colon are read up to the first other character, but the port must lie in 1
    // to 65535. Codes may have blanks and any letter case; I, O, 0 and 1 are not in the alphabet.
    // The last three rows decode to port 0 and fail.
    const Case cases[] = {
        {"192.168.1.20", 0xC0A80114u, 27415},
        {"192.168.1.20:7777", 0xC0A80114u, 7777},
        {"192.168.1.20:7777x", 0xC0A80114u, 7777},
        {"192.168.1.20: 7777", 0xC0A80114u, 7777},
        {"010.1.1.1", 0x0A010101u, 27415},
        {"192.168.1.20:0", 0, 0},
        {"192.168.1.20:70000", 0, 0},
        {"192.168.1.20:", 0, 0},
        {"192.168.1.20:-5", 0, 0},
        {":192.168.1.20", 0, 0},
        {"256.1.1.1", 0, 0},
        {"1..2.3", 0, 0},
        {"192.168.1.20 ", 0, 0},
        {"1000.1.1.1", 0, 0},
        {"0.0.0.0", 0, 0},
        {"1.2.3", 0, 0},
        {"1.2.3.4.5", 0, 0},
        {"1.2.3.", 0, 0},
        {"", 0, 0},
        {"dmc8y-babak", 0xAC100409u, 27415},
        {"DMC8YBABAK", 0xAC100409u, 27415},
        {"DMC8Y - BABAK", 0xAC100409u, 27415},
        {" DMC8Y-BABAK ", 0xAC100409u, 27415},
        {"DMC8Y-BABA", 0, 0},
        {"DMC8Y-BABAKA", 0, 0},
        {"DMC8Y-BABAI", 0, 0},
        {"DMC8Y-BABAO", 0, 0},
        {"DMC8Y-BABA0", 0, 0},
        {"DMC8Y-BABA1", 0, 0},
        {"DMC8Y_BABAK", 0, 0},
        {"AAAAA-AAAAA", 0, 0},
        {"AAAAA-AAAAB", 0, 0},
        {"AAAAB-AAAAA", 0, 0},
    };
    for (const Case& c : cases) {
        // A marker value: a failed parse must leave the address of the last good one alone.
        parsed_addr = NetAddr{12345, 1};
        const int ok = net_parse_address(c.text);
        EXPECT_EQ(ok, c.ip != 0) << "\"" << c.text << "\"";
        if (ok) {
            EXPECT_EQ(parsed_addr.ip, c.ip) << c.text;
            EXPECT_EQ(parsed_addr.port, c.port) << c.text;
        } else {
            EXPECT_EQ(parsed_addr.ip, 12345u) << c.text;
        }
        EXPECT_EQ(addr_parse(c.text), ok) << c.text;
    }
    // The first letter keeps only its low three bits: J..9 read as the letter of their value AND 7.
    for (int high : {8, 16, 24}) {
        std::string code = "DMC8Y-BABAK";
        // 3 is D; 11, 19 and 27 are M, V and 5, and each leaves 3 in its low three bits. Ten
        // letters hold 50 bits and 48 are needed, so two are spare.
        code[0] = join_code_alphabet[3 | high];
        ASSERT_TRUE(net_parse_address(code)) << code;
        EXPECT_EQ(parsed_addr.port, 27415) << code;
        EXPECT_EQ(parsed_addr.ip, 0xAC100409u) << code;
    }
    EXPECT_EQ(join_code_letter('a'), 0);
    EXPECT_EQ(join_code_letter('9'), 31);
    EXPECT_EQ(join_code_letter('i'), -1);
    EXPECT_EQ(join_code_letter(0xC4), -1);
}

TEST(JoinCodes, LocalCodeNamesThePartySocket) {
    net_init();
    const int h = udp_bind(0);
    ASSERT_GT(h, 0);
    const int was = net_socket;
    net_socket = h;
    uint32_t ip = udp_local_ip();
    if (!ip) ip = 0x7F000001u;
    EXPECT_EQ(join_code_local(), join_code_encode(ip, udp_local_port(h)));
    EXPECT_EQ(local_addr_text(), addr_text(ip, udp_local_port(h)));
    // Restored before the close, so net_socket never names a closed socket.
    net_socket = was;
    udp_close(h);
}
