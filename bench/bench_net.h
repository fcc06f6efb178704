// The party benchmarks' loopback helpers: a clock in seconds, a short sleep, and peers closed.
#pragma once
#include <time.h>

#include <chrono>
#include <cstdint>

#include "party/net.h"

constexpr uint32_t LOOP = 0x7F000001u;

inline double now_s() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline void nap_us(long us) {
    timespec ts = {0, us * 1000};
    nanosleep(&ts, nullptr);
}

inline void peers_reset() {
    net_init();
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
}
