// A recording HTTP/1.1 server on 127.0.0.1 for the shell services' tests: every request is kept
// (method, path, body) and answered with the status and body the test chose, one request per
// connection. Bounded: it serves at most max_requests and stops with the object. With a certificate
// and key (make_test_cert) it speaks TLS; a reply can be cut short or sent slowly.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/run_cmd.h"

namespace tvtest {

// A self-signed certificate for 127.0.0.1 made now, in dir: dir/cert.pem (also the CA file the
// client trusts) and dir/key.pem. False when openssl could not make it.
inline bool make_test_cert(const std::string& dir) {
    // The address has to be in the certificate as an IP subject alternative name, since a client
    // checks a numeric host against those entries. The key is written unencrypted, so the server
    // loads it without a passphrase. dir sits inside single quotes in the shell line and must not
    // contain one itself.
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                            dir + "/key.pem' -out '" + dir + "/cert.pem' 2>&1";
    return run_command(cmd).rc == 0;
}

// path is the request target as sent, any query string included; headers are not kept.
struct HttpSeen {
    std::string method, path, body;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    long truncate_at = -1;  // the connection closes after this many body bytes (the full length announced)
    int chunk_delay_ms = 0;  // the body goes out in 16 KiB pieces this far apart
};

// One acceptor thread takes connections in turn, so a slow reply holds up the next client. The
// test's thread shares seen with it under m.
struct LoopbackHttp {
    int fd = -1;
    int port = 0;
    int max_requests = 2000;
    std::atomic<bool> stop{false};
    std::thread acceptor;
    std::mutex m;
    std::vector<HttpSeen> seen;
    // Chooses the answer for a request; 200 with an empty body when unset.
    std::function<HttpReply(const HttpSeen&)> route;

    // Null means plain HTTP; it also picks the scheme in base().
    SSL_CTX* tls = nullptr;

    LoopbackHttp() { open_socket(); }
    LoopbackHttp(const std::string& cert, const std::string& key) {
        tls = SSL_CTX_new(TLS_server_method());
        // On failure no socket is opened: port stays 0 and no thread starts. The destructor still
        // frees the context.
        if (!tls || SSL_CTX_use_certificate_chain_file(tls, cert.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(tls, key.c_str(), SSL_FILETYPE_PEM) != 1)
            return;
        open_socket();
    }
    // Binding to port 0 lets the kernel pick a free port, which getsockname reads back. The thread
    // starts last, when the socket already listens and port is set.
    void open_socket() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || bind(fd, (sockaddr*)&a, sizeof a) != 0 || listen(fd, 16) != 0 ||
            getsockname(fd, (sockaddr*)&a, &len) != 0)
            return;
        port = ntohs(a.sin_port);
        acceptor = std::thread([this] { loop(); });
    }
    // The thread uses fd and tls, so it is joined before either is released. The join can wait for
    // a read or write still in progress.
    ~LoopbackHttp() {
        stop = true;
        if (acceptor.joinable()) acceptor.join();
        if (fd >= 0) close(fd);
        if (tls) SSL_CTX_free(tls);
    }
    std::string base() const { return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port); }

    std::vector<HttpSeen> requests() {
        std::lock_guard<std::mutex> g(m);
        return seen;
    }
    size_t count() {
        std::lock_guard<std::mutex> g(m);
        return seen.size();
    }

    void loop() {
        // Failed handshakes count too. Once the limit is reached the thread ends, though the
        // socket stays open until destruction.
        int served = 0;
        while (!stop && served < max_requests) {
            pollfd p{fd, POLLIN, 0};
            // The short wait lets an idle loop notice stop within about 20 ms.
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            // These limits also cover the TLS handshake and SSL_read, which do not pass through
            // the poll in read_some.
            timeval tv{5, 0};
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            SSL* ssl = nullptr;
            if (tls) {
                ssl = SSL_new(tls);
                SSL_set_fd(ssl, c);
                if (SSL_accept(ssl) != 1) {
                    SSL_free(ssl);
                    close(c);
                    served++;
                    continue;
                }
            }
            serve(c, ssl);
            if (ssl) {
                SSL_shutdown(ssl);
                SSL_free(ssl);
            }
            close(c);
            served++;
        }
    }

    // Reads with a 5 s limit per read.
    bool read_some(int c, SSL* ssl, std::string& buf) {
        char tmp[65536];
        if (ssl) {
            const int n = SSL_read(ssl, tmp, sizeof tmp);
            if (n <= 0) return false;
            buf.append(tmp, (size_t)n);
            return true;
        }
        pollfd p{c, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) return false;
        ssize_t n = recv(c, tmp, sizeof tmp, 0);
        if (n <= 0) return false;
        buf.append(tmp, (size_t)n);
        return true;
    }

    bool write_all(int c, SSL* ssl, const char* p, size_t len) {
        size_t off = 0;
        while (off < len) {
            // With MSG_NOSIGNAL, a client that has hung up gives an error here instead of a
            // SIGPIPE that would end the test process.
            const long n = ssl ? SSL_write(ssl, p + off, (int)(len - off)) : send(c, p + off, len - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += (size_t)n;
        }
        return true;
    }

    void serve(int c, SSL* ssl) {
        std::string buf;
        size_t head_end;
        // A read may run past the blank line; those extra bytes become the start of the body. A
        // buffer over 1 MiB ends the connection unanswered.
        while ((head_end = buf.find("\r\n\r\n")) == std::string::npos)
            if (!read_some(c, ssl, buf) || buf.size() > (1u << 20)) return;
        std::string head = buf.substr(0, head_end);
        size_t want = 0;
        for (size_t i = 0; i < head.size();) {
            size_t e = head.find("\r\n", i);
            if (e == std::string::npos) e = head.size();
            std::string line = head.substr(i, e - i);
            // The name matches in any case, and strtoul skips the space after the colon. Without
            // this header want stays 0 and the body is recorded as empty.
            if (strncasecmp(line.c_str(), "content-length:", 15) == 0) want = strtoul(line.c_str() + 15, nullptr, 10);
            i = e + 2;
        }
        std::string body = buf.substr(head_end + 4);
        while (body.size() < want) {
            std::string more;
            if (!read_some(c, ssl, more)) return;
            body += more;
        }
        HttpSeen s;
        // For "POST /v1/x HTTP/1.1", sp1 is 4 and sp2 is 10, so the path is the 5 characters from
        // index 5.
        size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        s.method = head.substr(0, sp1);
        s.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
        s.body = body.substr(0, want);
        HttpReply r;
        {
            // The request is recorded before its reply goes out, so a client holding an answer is
            // already in count(). route runs on the acceptor thread with m held, so it must not
            // call requests() or count().
            std::lock_guard<std::mutex> g(m);
            seen.push_back(s);
            if (route) r = route(s);
        }
        const std::string head_out = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: " + r.content_type +
                                     "\r\nContent-Length: " + std::to_string(r.body.size()) +
                                     "\r\nConnection: close\r\n\r\n";
        if (!write_all(c, ssl, head_out.data(), head_out.size())) return;
        size_t len = r.body.size();
        // With a 100-byte body and truncate_at 40, the header announces 100 and 40 are sent; 0
        // sends the headers alone.
        if (r.truncate_at >= 0 && (size_t)r.truncate_at < len) len = (size_t)r.truncate_at;
        // A delayed 40000-byte body goes out as 16384, 16384 and 7232 bytes, with stop checked
        // before each piece. Without a delay one pass sends everything.
        const size_t piece = r.chunk_delay_ms > 0 ? 16384 : len;
        for (size_t off = 0; off < len && !stop; off += piece) {
            if (!write_all(c, ssl, r.body.data() + off, std::min(piece, len - off))) return;
            if (r.chunk_delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.chunk_delay_ms));
        }
    }
};

}  // namespace tvtest
