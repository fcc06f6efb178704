// Party network throughput on loopback: reliable messages between a host and 11 peer processes (0 % and
// 20 % loss), the world fingerprint on "tavrin" and over 200 000 trees, world state write plus apply, the
// host's pump relaying the states of 11 guests at 10 Hz, relayed datagrams through the relay frames, and
// a guest flooding the host with 100 000 placed snares among 20 000 world things, then taking them up.
// Run from the run folder (build/run), where the valley build finds assets/kit.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/trip/maps.h"
#include "party/fingerprint.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/dispatch.h"
#include "party/net_state.h"
#include "party/players.h"
#include "party/pump.h"
#include "party/relay.h"
#include "platform/udp.h"
#include "render3d/models/world_setup.h"
#include "runtime/rnd.h"

#include "bench_net.h"

namespace {

constexpr int GUESTS = 11;

long bench_delivered = 0;
// The tap ignores what was delivered and just counts calls; bench_reliable installs it and takes
// it out again.
void bench_tap(int, int, int) { ++bench_delivered; }

// One peer process: keeps 500 reliable 64-byte messages queued to the host and sends for `secs`.
[[noreturn]] void peer_child(int sock, int host_port, int pid, int loss, double secs) {
    net_socket = sock;
    net_role = 3;
    // The session number has to agree with the 7 that bench_reliable sets on the host's side. Slot
    // 0 here is the host, under pid 1.
    net_session = 7;
    net_self_pid = pid;
    peers_reset();
    net_peer_open(0, LOOP, host_port, 1);
    // The seed depends on pid, so the children do not all lose the same datagrams in step.
    if (loss) udp_faults_set(loss, 5, 5, (uint32_t)(pid * 977));
    uint8_t payload[64];
    for (int i = 0; i < 64; ++i) payload[i] = (uint8_t)(i * pid);
    const double t0 = now_s();
    while (now_s() - t0 < secs) {
        net_clock = (float)(now_s() - t0);
        // Topping the queue up to 500 on every turn keeps a backlog waiting, so the rate shows the
        // transport and not how fast messages are made.
        while (net_peers[0].queue.size() < 500) {
            msg_begin();
            msg_write_blob(payload, 64);
            net_queue(0, 60, 1);
        }
        net_receive_all();
        net_flush_peer(0);
        nap_us(300);
    }
    // _exit leaves without flushing stdio buffers copied from the parent at the fork, which would
    // print the parent's pending lines again. It also keeps the child from returning into the
    // parent's fork loop.
    _exit(0);
}

void bench_reliable(int loss) {
    const double secs = 3.0;
    peers_reset();
    net_socket = udp_bind(0);
    const int host_port = udp_local_port(net_socket);
    int socks[GUESTS];
    // The sockets are bound before the forks: each child inherits its own, and the host can read
    // every port without any exchange of addresses.
    for (int& s : socks) s = udp_bind(0);
    pid_t kids[GUESTS];
    for (int i = 0; i < GUESTS; ++i) {
        kids[i] = fork();
        if (kids[i] == 0) peer_child(socks[i], host_port, i + 2, loss, secs);
    }
    net_role = 1;
    net_session = 7;
    net_self_pid = 1;
    udp_faults_set(loss, loss ? 5 : 0, loss ? 5 : 0, 11);
    // Slot i + 1 holds pid i + 2, as pid 1 is the host: slot 1 is pid 2 and slot 11 is pid 12. The
    // children were given the same pids at the fork.
    for (int i = 0; i < GUESTS; ++i) net_peer_open(i + 1, LOOP, udp_local_port(socks[i]), i + 2);
    bench_delivered = 0;
    net_deliver_tap = bench_tap;
    const double t0 = now_s();
    double first = 0.0;
    long at_first = 0;
    while (now_s() - t0 < secs + 0.2) {
        net_clock = (float)(now_s() - t0);
        net_receive_all();
        for (int i = 1; i <= GUESTS; ++i) net_flush_peer(i);
        // Start counting once every child is sending.
        if (first == 0.0 && now_s() - t0 > 0.5) {
            first = now_s();
            at_first = bench_delivered;
        }
        nap_us(100);
    }
    const double span = now_s() - first;
    // Count and time both start at the 0.5 s mark, so a run of 3.2 s is rated over about 2.7 s and
    // deliveries during start-up are left out.
    const long got = bench_delivered - at_first;
    net_deliver_tap = nullptr;
    // Reaping the children leaves no zombies and makes sure none is still sending when the next
    // benchmark starts.
    for (pid_t k : kids) waitpid(k, nullptr, 0);
    // The fault settings outlive this function, so they are cleared here; otherwise the loss would
    // carry over into the benchmarks that follow.
    udp_faults_set(0, 0, 0, 1);
    printf("reliable 64-byte messages, 11 peer processes, %2d %% loss: %9.0f delivered/s\n", loss, got / span);
    for (int s : socks) udp_close(s);
    udp_close(net_socket);
    net_socket = 0;
    peers_reset();
    net_role = 0;
}

void bench_fingerprint() {
    int n = 0;
    const double t0 = now_s();
    uint32_t h = 0;
    // The body runs at least once, so n is not zero in the division below. The same loop shape
    // serves the second measurement.
    do {
        h = world_fingerprint();
        ++n;
    } while (now_s() - t0 < 1.0);
    printf("world_fingerprint on tavrin (%d trees): %10.1f us  (%08X)\n", tree_table.count, (now_s() - t0) / n * 1e6,
           h);

    // Just x, z and count are changed below, so these copies are enough to put the valley's own
    // trees back for the later benchmarks.
    std::vector<float> keep_x = tree_table.x, keep_z = tree_table.z;
    const int keep_n = tree_table.count;
    tree_table.x.resize(TREE_MAX);
    tree_table.z.resize(TREE_MAX);
    // A fixed seed lays the same trees on each run, so the printed fingerprint can be compared
    // between runs.
    rnd_seed(5);
    for (int i = 0; i < TREE_MAX; ++i) {
        // A draw of 0 gives -2000.0 and one of 39999 gives 1999.9, in steps of 0.1.
        tree_table.x[(size_t)i] = (float)(rnd_below(40000) - 20000) * 0.1f;
        tree_table.z[(size_t)i] = (float)(rnd_below(40000) - 20000) * 0.1f;
    }
    tree_table.count = TREE_MAX;
    n = 0;
    const double t1 = now_s();
    do {
        h = world_fingerprint();
        ++n;
    } while (now_s() - t1 < 1.0);
    printf("world_fingerprint with %d trees:      %10.1f us  (%08X)\n", TREE_MAX, (now_s() - t1) / n * 1e6, h);
    tree_table.x = keep_x;
    tree_table.z = keep_z;
    tree_table.count = keep_n;
}

void bench_world_state() {
    party_mode = 2;
    net_last_day = -1;
    long n = 0;
    const double t0 = now_s();
    do {
        for (int k = 0; k < 100; ++k) {
            msg_begin();
            world_state_write();
            // One process plays both sides: what was just written is loaded back as the incoming
            // message. The length is capped at MSG_CAP, so a write position past the cap is not
            // taken as a length.
            msg_in_load(msg_out.buf, msg_out.pos < MSG_CAP ? msg_out.pos : MSG_CAP);
            world_state_apply();
        }
        n += 100;
    } while (now_s() - t0 < 1.0);
    party_mode = 0;
    printf("world_state_write + world_state_apply:  %9.0f a second (%d bytes)\n", n / (now_s() - t0), msg_out.pos);
}

// A hiker state datagram from one guest: header and one unreliable kind 6.
int state_dgram(uint8_t* d, int pid, float x, float z) {
    int pos = 0;
    d[pos++] = 'T';
    d[pos++] = 'L';
    d[pos++] = 1;
    d[pos++] = 1;
    // These four words fill bytes 4 to 19. The last, at offset 16, is the message count, 1 here;
    // bench_host_pump reads the same offset in what the host sends out.
    for (uint32_t v : {(uint32_t)net_session, (uint32_t)pid, 0u, 1u}) {
        net_put_u32(d, pos, v);
        pos += 4;
    }
    d[pos++] = 6;
    d[pos++] = 0;
    // The length of the payload, 40 bytes: the pid, eight reals and a closing int, ten values of 4
    // bytes. It must change together with the writes and the memcpy below.
    d[pos++] = 40;
    d[pos++] = 0;
    msg_begin();
    msg_write_int(pid);
    for (float v : {x, 0.0f, z, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f}) msg_write_real(v);
    msg_write_int(0);
    memcpy(d + pos, msg_out.buf, 40);
    // 4 bytes of start, 16 of words and 4 of message header put the payload at 24, so the datagram
    // is 64 bytes long and fits the caller's 128.
    return pos + 40;
}

void bench_host_pump() {
    peers_reset();
    net_socket = udp_bind(0);
    const int host_port = udp_local_port(net_socket);
    net_role = 1;
    net_session = 9;
    net_self_pid = 1;
    party_mode = 1;
    int socks[GUESTS];
    for (int i = 0; i < GUESTS; ++i) {
        socks[i] = udp_bind(0);
        net_peer_open(i + 1, LOOP, udp_local_port(socks[i]), i + 2);
        ply_add(i + 2);
    }
    uint8_t d[128], sink[2048];
    const int frames = 600;
    double in_pump = 0.0;
    long relayed = 0;
    for (int f = 0; f < frames; ++f) {
        // One frame in six at 60 frames a second gives the 10 Hz; 600 frames make 100 rounds of 11
        // states.
        if (f % 6 == 0)
            for (int i = 0; i < GUESTS; ++i) {
                const int n = state_dgram(d, i + 2, (float)(i * 20), (float)f * 0.01f);
                udp_send_to(socks[i], LOOP, host_port, d, n);
            }
        const double t0 = now_s();
        // Only this call is timed. The guests' sends before it and the reading of their sockets
        // after it stay outside in_pump.
        net_update(1.0f / 60.0f);
        in_pump += now_s() - t0;
        for (int s : socks) {
            UdpFrom from;
            // Each guest's socket is emptied every frame, so unread datagrams do not pile up and
            // get dropped, which would lower the count.
            while (udp_recv_from(s, sink, sizeof sink, &from) > 0) {
                const int count = (int)net_get_u32(sink, 16);
                relayed += count;
            }
        }
    }
    // The message rate is per simulated second, 600 / 60 = 10, and not per second of real time,
    // since the loop runs without waiting.
    const double sim = frames / 60.0;
    printf("net_update, host with 11 guests at 10 Hz: %8.1f us a frame, %6.0f messages out a second\n",
           in_pump / frames * 1e6, relayed / sim);
    for (int i = 0; i < GUESTS; ++i) {
        const int s = ply_find(i + 2);
        if (s >= 0) ply_remove(s);
        udp_close(socks[i]);
    }
    udp_close(net_socket);
    net_socket = 0;
    peers_reset();
    net_role = 0;
    party_mode = 0;
}

void bench_relay() {
    peers_reset();
    net_socket = udp_bind(0);
    const int relay_sock = udp_bind(0);
    // A plain local socket takes the relay's place: it collects the wrapped frames, which are fed
    // to relay_unwrap further down.
    relay_addr = NetAddr{LOOP, udp_local_port(relay_sock)};
    relay_on = 0;
    net_role = 1;
    for (int i = 1; i <= GUESTS; ++i) net_peer_open(i, LOOP, RELAY_PORT_BASE + i, i + 1);
    std::vector<std::vector<uint8_t>> frames;
    const int rounds = 2000;
    double in_send = 0.0;
    uint8_t buf[NET_BUF];
    for (int r = 0; r < rounds; ++r) {
        const double t0 = now_s();
        for (int i = 1; i <= GUESTS; ++i) {
            // The payload goes straight into net_send_buf, where relay_send picks it up, so the
            // 200-byte fill is part of the measured time.
            memset(net_send_buf, r & 255, 200);
            relay_send(i, 200);
        }
        in_send += now_s() - t0;
        UdpFrom from;
        int n;
        // Reading after each round of 11 keeps the socket's buffer from filling up, outside the
        // timing. The first 4096 frames are kept; later ones are read and dropped.
        while ((n = udp_recv_from(relay_sock, buf, sizeof buf, &from)) > 0)
            if (frames.size() < 4096) frames.emplace_back(buf, buf + n);
    }
    long unwrapped = 0;
    const double t1 = now_s();
    do {
        for (const auto& f : frames) {
            // relay_unwrap works on net_recv_buf, so each frame is copied there first and the copy
            // counts in the time. The sender passed in is relay_addr, as if the relay had sent it.
            memcpy(net_recv_buf, f.data(), f.size());
            unwrapped += relay_unwrap((int)f.size(), relay_addr.ip, relay_addr.port) > 0;
        }
    } while (now_s() - t1 < 0.5);
    const double in_unwrap = now_s() - t1;
    printf("relay_send, 11 relayed guests:   %10.0f datagrams a second\n", rounds * GUESTS / in_send);
    printf("relay_unwrap of their frames:    %10.0f datagrams a second\n", unwrapped / in_unwrap);
    relay_addr = NetAddr{0, 0};
    udp_close(relay_sock);
    udp_close(net_socket);
    net_socket = 0;
    peers_reset();
    net_role = 0;
}

// Kind 35 from one guest 100 000 times, then kind 36 for each: the copies the host keeps, and the time
// a kind 36 takes to find its thing.
void bench_placed() {
    peers_reset();
    net_role = 1;
    party_mode = 1;
    net_self_pid = 1;
    // The messages below are handed to net_dispatch directly, so this peer needs no real port.
    net_peer_open(1, LOOP, 9, 2);
    const std::vector<Thing*> keep = thing_list;
    thing_list.clear();
    for (int i = 0; i < 20000; ++i) thing_new(27, "", (float)(i % 200), (float)(i / 200), 0.0f, 0.0f, 1.8f, 0);
    const int n = 100000;
    // Message words are written as ints, so a real travels as its bit pattern; memcpy takes the
    // bits without a value conversion or an aliasing breach.
    auto word = [](float f) {
        int v;
        memcpy(&v, &f, 4);
        return v;
    };
    // Writes the words and loads them back as the incoming message. Each takes 4 bytes, which is
    // why the calls below pass 28 for seven words and 16 for four.
    auto load = [](std::initializer_list<int> w) {
        msg_begin();
        for (int v : w) msg_write_int(v);
        msg_in_load(msg_out.buf, msg_out.pos);
    };
    const double t0 = now_s();
    for (int i = 0; i < n; ++i) {
        // The places form a grid 300 wide, so no two messages share one: i = 299 is at (299, 0)
        // and i = 300 at (0, 1). Kind 36 names its thing by the same kind and place.
        load({2, 9, word((float)(i % 300)), word((float)(i / 300)), word(0.0f), 0, word(0.0f)});
        net_dispatch(1, 28, 35);
    }
    const double in_new = now_s() - t0;
    int copies = 0;
    for (const Thing* t : thing_list) copies += t->kind == 9 && t->owner == 2 && t->active;
    // Kind 36 is sent for the last 2000 places, 98000 to 99999, and the time is divided by that
    // number, not by n.
    const int gone = 2000;
    const double t1 = now_s();
    for (int i = n - gone; i < n; ++i) {
        load({2, 9, word((float)(i % 300)), word((float)(i / 300))});
        net_dispatch(1, 16, 36);
    }
    const double in_gone = now_s() - t1;
    printf("kind 35 from one guest x %d: %d copies kept, %8.2f us each\n", n, copies, in_new / n * 1e6);
    printf("kind 36 among %zu things:        %8.2f us each\n", thing_list.size(), in_gone / gone * 1e6);
    thing_list = keep;  // the bench's things are left as they are
    peers_reset();
    net_role = 0;
    party_mode = 0;
    net_self_pid = 0;
}

}  // namespace

int main() {
    // Without this, writing to a pipe whose reader has gone would end the process.
    signal(SIGPIPE, SIG_IGN);
    udp_init();
    // The forks happen before the valley is built, so the children do not carry its memory.
    bench_reliable(0);
    bench_reliable(20);
    bench_relay();
    bench_placed();
    maps_register();
    model_kit_dir = "assets/kit";
    map_current = nullptr;  // build the valley even when it is the registered default
    // The three benchmarks below run on the built valley, so any result but 1 ends the program
    // with a failure code.
    if (map_switch("tavrin") != 1) {
        printf("party bench: could not build tavrin\n");
        return 1;
    }
    bench_fingerprint();
    bench_world_state();
    bench_host_pump();
    return 0;
}
