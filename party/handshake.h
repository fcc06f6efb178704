// Hosting, joining and the hello, welcome and refusals.
#pragma once
#include <cstdint>
#include <string>

#include "party/join_codes.h"

extern const char* const game_version;

extern NetAddr host_addr;
extern std::string host_name;
// Seconds since the last hello went out; below 0 sends one on the next pump.
extern float hello_timer;
// Extra seconds a join waits beyond the first 10 (a room code 20, following a host 50).
extern float join_grace;
extern int welcome_count;
extern int next_guest_pid;
extern int party_limit;
extern int party_open;
extern uint32_t hello_fingerprint;

int party_host(int port, int size);
int party_join_direct(uint32_t ip, int port);
// A guest following its host to a new trip or to an heir: the party's copies and table go, the host
// at ip:port is dialled afresh and the join waits 60 s before it gives up.
void party_follow_host(uint32_t ip, int port);
void net_send_hello();
void net_host_on_hello(int slot);
void net_guest_on_welcome();
void net_guest_on_refused();
int net_in_session();
// A session id or key number from a 31-bit draw: 1..2000000000.
int party_id_from_draw(int32_t v);
