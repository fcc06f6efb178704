/*
 * Turns an IPv4 address and port into a ten-letter code and reads such codes or dotted text back.
 * net_parse_address chooses the reader by the number of dots; both readers leave their result in
 * parsed_addr and touch it only on success.
 */
#include "party/join_codes.h"

#include "party/net.h"
#include "platform/udp.h"

// I, O, 0 and 1 are left out. A letter's place is its 5-bit value, so a new order would change
// what the codes mean.
const char join_code_alphabet[33] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
NetAddr parsed_addr = {0, 0};

std::string join_code_encode(uint32_t ip, int port) {
    // Port above address makes 48 bits in ten letters of 5, so the first letter carries 3 bits and
    // lies in A to H. Port 1 and ip 1 give AAAEA-AAAAB.
    const uint64_t w = (uint64_t)(uint16_t)port << 32 | ip;
    std::string s;
    for (int i = 0; i < 10; ++i) {
        if (i == 5) s += '-';
        s += join_code_alphabet[(w >> (45 - 5 * i)) & 31];
    }
    return s;
}

uint32_t join_local_ip() {
    const uint32_t ip = udp_local_ip();
    return ip ? ip : 0x7F000001u;
}

std::string join_code_local() { return join_code_encode(join_local_ip(), udp_local_port(net_socket)); }

int join_code_letter(int c) {
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    for (int i = 0; i < 32; ++i)
        if (join_code_alphabet[i] == c) return i;
    return -1;
}

// The port after a separator: optional blanks and sign, then the leading digits.
static int join_port_value(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    int sign = 1;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
    long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i++] - '0');
        // Stops a long row of digits before it overflows; the caller refuses such a port. No
        // digits at all give 0, which is refused too.
        if (v > 1000000) break;
    }
    return (int)(sign * v);
}

static int parse_dotted(const std::string& text) {
    int port = NET_PORT_DEFAULT;
    std::string host = text;
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos && colon >= 1) {
        port = join_port_value(text.substr(colon + 1));
        host = text.substr(0, colon);
    }
    if (port < 1 || port > 65535) return 0;
    uint32_t ip = 0;
    int part = 0, digits = 0, dots = 0;
    for (char c : host) {
        if (c >= '0' && c <= '9') {
            part = part * 10 + (c - '0');
            if (++digits > 3 || part > 255) return 0;
        } else if (c == '.' && digits > 0 && dots < 3) {
            ip = ip << 8 | (uint32_t)part;
            part = 0;
            digits = 0;
            ++dots;
        } else {
            return 0;
        }
    }
    // A text ending in a dot has no digits for its fourth part and fails here.
    if (dots != 3 || digits == 0) return 0;
    ip = ip << 8 | (uint32_t)part;
    if (ip == 0) return 0;
    parsed_addr = NetAddr{ip, port};
    return 1;
}

static int parse_code(const std::string& text) {
    uint64_t w = 0;
    int letters = 0;
    for (char c : text) {
        if (c == ' ' || c == '-') continue;
        const int v = join_code_letter((unsigned char)c);
        if (v < 0 || letters == 10) return 0;
        // The encoder sets only 3 bits in the first letter, so the two above are dropped: J, value
        // 8, reads as A.
        w = w << 5 | (uint64_t)(letters == 0 ? (v & 7) : v);
        ++letters;
    }
    if (letters != 10) return 0;
    const uint32_t ip = (uint32_t)w;
    const int port = (int)((w >> 32) & 0xFFFF);
    if (ip == 0 || port == 0) return 0;
    parsed_addr = NetAddr{ip, port};
    return 1;
}

int net_parse_address(const std::string& text) {
    if (text.empty()) return 0;
    int dots = 0;
    for (char c : text) dots += c == '.';
    return dots == 3 ? parse_dotted(text) : parse_code(text);
}

int addr_parse(const std::string& text) { return net_parse_address(text); }

std::string addr_text(uint32_t ip, int port) { return ipv4_text(ip) + ":" + std::to_string(port); }

std::string local_addr_text() { return addr_text(join_local_ip(), udp_local_port(net_socket)); }
