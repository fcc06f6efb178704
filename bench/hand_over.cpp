// The hand-over of a 1 MB trip file on loopback at 0 % and 20 % loss: the time from the host queueing
// the chunks and the new-host notice until the heir has taken the notice, against the 20 s the host
// waits before it closes the heir; and the heir's chunk handler over the 1166 chunks of that file.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "party/hand_over.h"
#include "party/handshake.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "platform/udp.h"

#include "bench_net.h"

namespace {

constexpr int TRIP_BYTES = 1 << 20;

std::string trip_text() {
    std::string s;
    s.reserve(TRIP_BYTES);
    while ((int)s.size() < TRIP_BYTES) s += "{\"x\":" + std::to_string(s.size() * 7919 % 100003) + "},";
    s.resize(TRIP_BYTES);
    return s;
}

// The heir: a guest of pid 2 that takes chunks until the new-host notice moves it off role 3.
[[noreturn]] void heir_child(int sock, int host_port, int loss, int out_fd) {
    net_socket = sock;
    net_role = 3;
    party_mode = 2;
    net_session = 7;
    net_self_pid = 2;
    peers_reset();
    net_peer_open(0, LOOP, host_port, 1);
    if (loss) udp_faults_set(loss, 0, 0, 4242);
    const double t0 = now_s();
    double took = -1.0;
    while (now_s() - t0 < 200.0) {
        net_clock = (float)(now_s() - t0);
        net_receive_all();
        if (net_role != 3) {
            took = now_s() - t0;
            break;
        }
        net_flush_peer(0);
        nap_us(100);
    }
    if (write(out_fd, &took, sizeof took) != (ssize_t)sizeof took) _exit(1);
    _exit(0);
}

void bench_transfer(int loss, const std::string& text) {
    peers_reset();
    net_socket = udp_bind(0);
    const int host_port = udp_local_port(net_socket);
    const int heir_sock = udp_bind(0);
    int fds[2];
    if (pipe(fds) != 0) return;
    const pid_t kid = fork();
    if (kid == 0) heir_child(heir_sock, host_port, loss, fds[1]);
    net_role = 1;
    party_mode = 1;
    net_session = 7;
    net_self_pid = 1;
    udp_faults_set(loss, 0, 0, 11);
    net_peer_open(1, LOOP, udp_local_port(heir_sock), 2);
    nap_us(20000);
    const double t0 = now_s();
    net_clock = 0.0f;
    const int n = hand_over_send_chunks(1, text);
    msg_begin();
    msg_write_int(2);
    msg_write_int((int)LOOP);
    msg_write_int(udp_local_port(heir_sock));
    msg_write_int(4);
    net_queue(1, 44, 1);
    int status = 0;
    while (waitpid(kid, &status, WNOHANG) == 0 && now_s() - t0 < 200.0) {
        net_clock = (float)(now_s() - t0);
        net_receive_all();
        net_flush_peer(1);
        nap_us(100);
    }
    double took = -1.0;
    if (read(fds[0], &took, sizeof took) != (ssize_t)sizeof took) took = -1.0;
    close(fds[0]);
    close(fds[1]);
    udp_faults_set(0, 0, 0, 1);
    printf("hand-over of %d bytes in %d chunks, %2d %% loss: %6.2f s until the heir took the notice "
           "(the host closes the heir after 20 s)\n",
           (int)text.size(), n, loss, took);
    udp_close(heir_sock);
    udp_close(net_socket);
    net_socket = 0;
    peers_reset();
    net_role = 0;
    party_mode = 0;
}

void bench_on_chunk(const std::string& text) {
    const int n = (int)((text.size() + 899) / 900);
    std::vector<std::vector<uint8_t>> msgs;
    for (int i = 0; i < n; ++i) {
        const size_t at = (size_t)i * 900;
        const int l = (int)(text.size() - at < 900 ? text.size() - at : 900);
        msg_begin();
        msg_write_int(i);
        msg_write_int(n);
        msg_write_blob(text.data() + at, l);
        msgs.emplace_back(msg_out.buf, msg_out.buf + msg_out.pos);
    }
    int rounds = 0;
    const double t0 = now_s();
    do {
        hand_over_chunks.clear();
        hand_over_count = 0;
        for (const auto& m : msgs) {
            msg_in_load(m.data(), (int)m.size());
            hand_over_on_chunk();
        }
        ++rounds;
    } while (now_s() - t0 < 1.0);
    const double per = (now_s() - t0) / rounds;
    printf("hand_over_on_chunk over %d chunks: %8.1f us a file, %6.3f us a chunk\n", n, per * 1e6, per * 1e6 / n);
}

}  // namespace

int main() {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // The heir writes its copy and guest save under a scratch user folder.
    char tmpl[] = "/tmp/bench-handover-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    setenv("XDG_DATA_HOME", tmpl, 1);
    const std::string text = trip_text();
    bench_on_chunk(text);
    bench_transfer(0, text);
    bench_transfer(20, text);
    const std::string rm = std::string("rm -rf ") + tmpl;
    return system(rm.c_str()) == 0 ? 0 : 1;
}
