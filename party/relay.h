// Hole punching toward a host's guests and the relay that carries party datagrams between games that
// cannot reach each other directly.
#pragma once
#include <cstdint>

#include "party/join_codes.h"

constexpr int PUNCH_SLOTS = 16;
constexpr int RELAY_PORT_BASE = 60000;

struct PunchSlot {
    uint32_t ip;
    int port;
    int tries;
};

extern NetAddr relay_addr;  // 0 when no relay was named
extern int relay_on;          // this guest talks to its host through the relay
extern float relay_hello_timer;
extern float punch_timer;
// Null until the first target.
extern PunchSlot* punch_table;
// The sender of the datagram being handled, as relay_unwrap leaves it.
extern uint32_t relay_from_ip;
extern int relay_from_port;

void punch_add(uint32_t ip, int port);
void punch_send(float dt);
void punch_clear();
void relay_code_write(uint8_t* buf, int pos);
void relay_hello();
int relay_peer(int slot);
int relay_send(int slot, int length);
int relay_unwrap(int length, uint32_t ip, int port);
void relay_fallback();
