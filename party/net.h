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
// Every datagram ends in a word of the reliable messages its sender holds ahead of a gap (bit i: the
// id two past the acknowledgement, plus i) and the CRC-32C of all the bytes before it, inside the
// datagram's 1200.
constexpr int NET_TRAILER_BYTES = 8;
// Reliable messages a receiver holds ahead of a missing one, and a sender keeps in flight past the
// peer's acknowledgement.
constexpr int NET_WINDOW = 128;
// Resend time: the measured round trip plus four times its spread, within these bounds; before the
// first measurement the start value. Each further resend of one message doubles it, up to the cap.
constexpr float NET_RTO_START = 0.25f;
constexpr float NET_RTO_FLOOR = 0.15f;
constexpr float NET_RTO_CAP = 1.0f;
// A peer is lost after this long without a valid datagram, or without progress of a reliable stream.
constexpr float NET_LINK_TIMEOUT = 10.0f;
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
    int tries;    // times packed into a datagram
    float first;  // net_clock of the first send
    int held;     // the peer reported it holds this one ahead of a gap: no resend on time
};

// A reliable message that arrived ahead of a missing one, kept until the gap fills.
struct NetHeld {
    int id;  // 0 an empty place
    int kind;
    std::vector<uint8_t> data;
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
    float rtt;      // smoothed round trip, 0 before the first measurement
    float rtt_var;  // its mean deviation
    std::vector<NetHeld> ahead;  // NET_WINDOW places by id, made on the first message held
    int ahead_n;
    float gap_t;  // net_clock when a message was first held behind the current gap; -1 none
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
// The resend time of the peer's next first resend.
float net_peer_rto(int slot);
// A reliable stream of the peer has made no progress for the link's time-out: a message the peer
// never acknowledged, or a gap in what it sent that never filled.
bool net_peer_stalled(int slot);
// Sends every unacknowledged reliable message of the peer, in order, `times` times over: the last
// notice before the peer is closed, when no acknowledgement will be waited for.
void net_send_last(int slot, int times);
// Every message the layer delivers, before the dispatcher sees it (tests and benchmarks).
extern void (*net_deliver_tap)(int slot, int len, int kind);
