// Join codes, the address parser and the a.b.c.d:port text of addresses.
#pragma once
#include <cstdint>
#include <string>

struct NetAddr {
    uint32_t ip;  // host order, a.b.c.d = a<<24 | b<<16 | c<<8 | d
    int port;
};

extern const char join_code_alphabet[33];
// The address and port of the last successful net_parse_address.
extern NetAddr parsed_addr;

std::string join_code_encode(uint32_t ip, int port);
// The machine's outgoing IPv4 address, 127.0.0.1 when it cannot be found.
uint32_t join_local_ip();
std::string join_code_local();
int join_code_letter(int c);
int net_parse_address(const std::string& text);
int addr_parse(const std::string& text);
std::string addr_text(uint32_t ip, int port);
std::string local_addr_text();
