// STUN binding requests from the party socket, to learn the address it shows outside the router.
#pragma once
#include <cstdint>

#include "party/join_codes.h"

constexpr int STUN_PORT = 27400;

extern NetAddr stun_server;
extern uint8_t stun_txn[12];
extern NetAddr outside_addr;
extern int stun_tries;
// The built-in STUN host name; empty in this build.
extern const char* stun_host_builtin;

void stun_request();
// 1 when the datagram in the receive buffer is a STUN binding answer (handled here). Only the STUN
// server's own address and port may set the outside address.
int stun_parse_response(int length, uint32_t ip, int port);
// The host's matchmaker start.
void stun_start();
void stun_restart();
uint32_t be16_at(const uint8_t* bytes, int pos);
uint32_t be32_at(const uint8_t* bytes, int pos);
