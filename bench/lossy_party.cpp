// A party of a host and three guests on 127.0.0.1, each in its own process, the guests behind a UDP
// proxy of this program that drops 20 % of the datagrams each way, duplicates 5 % and holds back 30 %
// for 50-200 ms (seeded, so every run meets the same faults). Every member says 40 numbered chat lines
// through the game's own chat and pump, one each 50 ms or all in one frame (a burst of lines of mixed
// lengths); each line carries its sending time, and every member records when each line of the others
// reached it. Printed per run: the delivery percentiles over all members, lines lost or delivered twice,
// and the sends per reliable message (chat bytes put into datagrams over chat bytes queued).
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/pump.h"
#include "platform/udp.h"

#include "bench_net.h"

namespace {

constexpr int MEMBERS = 4;  // the host, then three guests
constexpr int LINES = 40;
constexpr double LINE_GAP = 0.05;
constexpr double RUN_MAX = 45.0;

// What each member process reports back through shared memory.
struct Report {
    int got;                                 // distinct lines of the others received
    int twice;                               // lines received more than once
    float late[(MEMBERS - 1) * LINES];       // seconds from saying to receiving, per received line
    long sent_bytes;                         // framed chat bytes put into datagrams, resends included
    long queued_bytes;                       // framed chat bytes queued
    int seen[MEMBERS][LINES];
    int done;                                // the member has stopped
};
Report* reports = nullptr;
int self_member = 0;

// Lines are "<member> <line> <microseconds>", padded with dots in a burst.
const int LINE_TEXT = 1 + 1 + 2 + 1 + 13;

int chat_framed(int text_len) { return 8 + 4 + 4 + text_len; }

void line_tap(int, int len, int kind) {
    if (kind != 8 || len < 8 + LINE_TEXT) return;
    const int n = (int)net_get_u32(msg_in.buf, 4);
    if (n < LINE_TEXT || n > 200 || 8 + n > len) return;
    Report& r = reports[self_member];
    // The host relays every line of a guest to the two others.
    if (net_role == 1) r.queued_bytes += 2L * chat_framed(n);
    char text[201];
    memcpy(text, msg_in.buf + 8, (size_t)n);
    text[n] = 0;
    int who = -1, line = -1;
    long long us = 0;
    if (sscanf(text, "%d %d %lld", &who, &line, &us) != 3) return;
    if (who < 0 || who >= MEMBERS || who == self_member || line < 0 || line >= LINES) return;
    if (r.seen[who][line]++) {
        ++r.twice;
        return;
    }
    if (r.got < (MEMBERS - 1) * LINES) r.late[r.got++] = (float)(now_s() - (double)us * 1e-6);
}

bool all_got() {
    for (int m = 0; m < MEMBERS; ++m)
        if (reports[m].got < (MEMBERS - 1) * LINES) return false;
    return true;
}

bool reliable_pending() {
    for (const NetPeer& p : net_peers)
        if (p.on)
            for (const NetMsg* m : p.queue)
                if (m->rel) return true;
    return false;
}

[[noreturn]] void member_main(int member, int sock, const int* host_side_ports, int host_port, bool burst) {
    self_member = member;
    net_socket = sock;
    net_session = 7;
    net_clock = 0.0f;
    peers_reset();
    net_kind_bytes = new int[64]();
    if (member == 0) {
        net_role = 1;
        party_mode = 1;
        net_self_pid = 1;
        for (int g = 1; g < MEMBERS; ++g) net_peer_open(g, LOOP, host_side_ports[g], g + 1);
    } else {
        net_role = 3;
        party_mode = 0;  // the world copy is not applied: no valley is loaded here
        net_self_pid = member + 1;
        net_peer_open(0, LOOP, host_port, 1);
    }
    net_deliver_tap = line_tap;
    const double t0 = now_s();
    double last = t0, finished = 0.0;
    int said = 0;
    while (net_role == 1 || net_role == 3) {
        const double t = now_s();
        while (said < LINES && t - t0 >= 0.5 + (burst ? 0.0 : said * LINE_GAP)) {
            char text[LINE_TEXT + 8];
            snprintf(text, sizeof text, "%d %02d %013lld", member, said, (long long)(t * 1e6));
            std::string line = text;
            if (burst) line.append((size_t)(said * 37 % 183), '.');
            chat_send(line);
            reports[member].queued_bytes += (long)(member == 0 ? MEMBERS - 1 : 1) * chat_framed((int)line.size());
            ++said;
            if (!burst) break;
        }
        net_update((float)(t - last));
        last = t;
        if (finished == 0.0 && said == LINES && all_got() && !reliable_pending()) finished = t;
        if ((finished > 0.0 && t - finished > 1.0) || t - t0 > RUN_MAX) break;
        nap_us(16000);
    }
    Report& r = reports[member];
    r.sent_bytes = net_kind_bytes[8];
    r.done = 1;
    _exit(0);
}

uint32_t proxy_rng = 1;
int proxy_roll(int n) {
    proxy_rng ^= proxy_rng << 13;
    proxy_rng ^= proxy_rng >> 17;
    proxy_rng ^= proxy_rng << 5;
    return (int)(proxy_rng % (uint32_t)n);
}

struct Held {
    double at;
    int sock;
    int port;
    std::vector<uint8_t> bytes;
};

// Forwards between each guest's socket and its own socket towards the host until every member stopped.
void proxy_run(const int* guest_side, const int* host_side, const int* guest_ports, int host_port, bool faults,
               uint32_t seed) {
    proxy_rng = seed;
    std::vector<Held> held;
    uint8_t buf[2048];
    auto pass = [&](int out_sock, int port, const uint8_t* b, int n) {
        if (!faults) {
            udp_send_to(out_sock, LOOP, port, b, n);
            return;
        }
        if (proxy_roll(100) < 20) return;
        const int copies = proxy_roll(100) < 5 ? 2 : 1;
        for (int c = 0; c < copies; ++c) {
            if (proxy_roll(100) < 30)
                held.push_back(Held{now_s() + 0.05 + proxy_roll(151) * 0.001, out_sock, port, {b, b + n}});
            else
                udp_send_to(out_sock, LOOP, port, b, n);
        }
    };
    for (;;) {
        bool all_done = true;
        for (int m = 0; m < MEMBERS; ++m) all_done = all_done && reports[m].done;
        if (all_done) break;
        for (int g = 1; g < MEMBERS; ++g) {
            UdpFrom from;
            int n;
            while ((n = udp_recv_from(guest_side[g], buf, sizeof buf, &from)) > 0) pass(host_side[g], host_port, buf, n);
            while ((n = udp_recv_from(host_side[g], buf, sizeof buf, &from)) > 0)
                pass(guest_side[g], guest_ports[g], buf, n);
        }
        const double t = now_s();
        for (size_t i = 0; i < held.size();) {
            if (held[i].at <= t) {
                udp_send_to(held[i].sock, LOOP, held[i].port, held[i].bytes.data(), (int)held[i].bytes.size());
                held.erase(held.begin() + (long)i);
            } else {
                ++i;
            }
        }
        nap_us(200);
    }
}

double pct(std::vector<float>& v, double p) {
    if (v.empty()) return 0.0;
    const size_t i = std::min(v.size() - 1, (size_t)(p * (double)(v.size() - 1) + 0.5));
    return v[i];
}

void run_party(bool faults, bool burst) {
    memset(reports, 0, sizeof(Report) * MEMBERS);
    int member_sock[MEMBERS], guest_side[MEMBERS] = {0}, host_side[MEMBERS] = {0};
    int member_port[MEMBERS], guest_side_port[MEMBERS] = {0}, host_side_port[MEMBERS] = {0};
    for (int m = 0; m < MEMBERS; ++m) {
        member_sock[m] = udp_bind(0);
        member_port[m] = udp_local_port(member_sock[m]);
    }
    for (int g = 1; g < MEMBERS; ++g) {
        guest_side[g] = udp_bind(0);
        host_side[g] = udp_bind(0);
        guest_side_port[g] = udp_local_port(guest_side[g]);
        host_side_port[g] = udp_local_port(host_side[g]);
    }
    pid_t kids[MEMBERS];
    for (int m = 0; m < MEMBERS; ++m) {
        kids[m] = fork();
        if (kids[m] == 0) member_main(m, member_sock[m], host_side_port, m == 0 ? 0 : guest_side_port[m], burst);
    }
    proxy_run(guest_side, host_side, member_port, member_port[0], faults, 20261219u);
    for (pid_t k : kids) waitpid(k, nullptr, 0);
    std::vector<float> all;
    int lost = 0, twice = 0;
    long sends = 0, queued = 0;
    for (int m = 0; m < MEMBERS; ++m) {
        const Report& r = reports[m];
        all.insert(all.end(), r.late, r.late + r.got);
        lost += (MEMBERS - 1) * LINES - r.got;
        twice += r.twice;
        sends += r.sent_bytes;
        queued += r.queued_bytes;
    }
    std::sort(all.begin(), all.end());
    printf("%s, %s: %zu lines delivered, %d lost, %d twice; delivery p50 %.3f s  p90 %.3f s  p99 %.3f s  max %.3f s;"
           " %.2f sends per reliable message\n",
           faults ? "lossy link (20 % drop each way, 5 % dup, 30 % held 50-200 ms)" : "clean link",
           burst ? "40 lines at once" : "a line each 50 ms", all.size(), lost,
           twice, pct(all, 0.5), pct(all, 0.9), pct(all, 0.99), all.empty() ? 0.0 : all.back(),
           queued ? (double)sends / (double)queued : 0.0);
    for (int m = 0; m < MEMBERS; ++m) {
        std::vector<float> v(reports[m].late, reports[m].late + reports[m].got);
        std::sort(v.begin(), v.end());
        printf("  %s %d: p50 %.3f s  p90 %.3f s  max %.3f s\n", m == 0 ? "host " : "guest", m, pct(v, 0.5),
               pct(v, 0.9), v.empty() ? 0.0 : v.back());
    }
    for (int m = 0; m < MEMBERS; ++m) udp_close(member_sock[m]);
    for (int g = 1; g < MEMBERS; ++g) {
        udp_close(guest_side[g]);
        udp_close(host_side[g]);
    }
}

}  // namespace

int main() {
    signal(SIGPIPE, SIG_IGN);
    udp_init();
    void* mem = mmap(nullptr, sizeof(Report) * MEMBERS, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) return 1;
    reports = (Report*)mem;
    run_party(true, false);
    run_party(false, false);
    run_party(false, true);
    run_party(true, true);
    return 0;
}
