// The party's datagram layer: peer slots with outboxes of reliable and unreliable messages over one
// non-blocking UDP socket, packing, cumulative acknowledgement and in-order delivery.
#pragma once
#include <cstdint>
#include <vector>

#include "party/net_msg.h"

constexpr int NET_PEERS = 12;
constexpr int NET_BUF = 1264;
constexpr int NET_DGRAM_MAX = 1200;
constexpr int NET_PAYLOAD_MAX = 1160;
constexpr int NET_MSGS_MAX = 250;
constexpr int NET_PORT_DEFAULT = 27415;
// The table stamp that the hello carries and the world fingerprint folds in.
constexpr int NET_TABLE_FP = 418009;

struct NetMsg {
    int kind;
    int rel;
    int id;  // 0 for unreliable messages
    float sent;  // -1 never sent
    int len;
    float made;
    uint8_t* data;
};

struct NetPeer {
    int on;
    uint32_t ip;
    int port;  // 60000 + relay slot for a guest reached through the relay
    int pid;
    float heard;
    int next_id;
    int recv_id;
    int acked;
    int ack_due;
    std::vector<NetMsg*> queue;
    float rtt;
    int body_n;
    int close_id;
    float close_t;
    int gen;  // grows on every open and close
};

extern NetPeer net_peers[NET_PEERS];
extern int net_socket;
extern uint8_t net_recv_buf[NET_BUF];
extern uint8_t net_send_buf[NET_BUF];
extern float net_clock;
extern int net_session;
extern int net_self_pid;
extern int64_t net_bytes_sent;
// 64 counters of framed bytes per kind; null until the load test makes it.
extern int* net_kind_bytes;
extern int party_turned_in[NET_PEERS];

void net_init();
int net_peer_by_addr(uint32_t ip, int port);
int net_peer_by_pid(int pid);
void net_peer_open(int slot, uint32_t ip, int port, int pid);
void net_peer_close(int slot);
int net_queue(int slot, int kind, int reliable);
void net_broadcast(int kind, int reliable, int except);
void net_msg_free(NetMsg* m);
void net_flush_peer(int slot);
bool net_send_datagram(int slot);
void net_receive_all();
void net_handle_datagram(int len, uint32_t ip, int port);
// Every message the layer delivers, before the dispatcher sees it (tests and benchmarks).
extern void (*net_deliver_tap)(int slot, int len, int kind);
