// A recording HTTP/1.1 server on 127.0.0.1 for the shell services' tests: every request is kept
// (method, path, body) and answered with the status and body the test chose, one request per
// connection. Bounded: it serves at most max_requests and stops with the object.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvtest {

struct HttpSeen {
    std::string method, path, body;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
};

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

    LoopbackHttp() {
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
    ~LoopbackHttp() {
        stop = true;
        if (acceptor.joinable()) acceptor.join();
        if (fd >= 0) close(fd);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }

    std::vector<HttpSeen> requests() {
        std::lock_guard<std::mutex> g(m);
        return seen;
    }
    size_t count() {
        std::lock_guard<std::mutex> g(m);
        return seen.size();
    }

    void loop() {
        int served = 0;
        while (!stop && served < max_requests) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            serve(c);
            close(c);
            served++;
        }
    }

    // Reads with a 5 s limit per read.
    bool read_some(int c, std::string& buf) {
        pollfd p{c, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) return false;
        char tmp[65536];
        ssize_t n = recv(c, tmp, sizeof tmp, 0);
        if (n <= 0) return false;
        buf.append(tmp, (size_t)n);
        return true;
    }

    void serve(int c) {
        std::string buf;
        size_t head_end;
        while ((head_end = buf.find("\r\n\r\n")) == std::string::npos)
            if (!read_some(c, buf) || buf.size() > (1u << 20)) return;
        std::string head = buf.substr(0, head_end);
        size_t want = 0;
        for (size_t i = 0; i < head.size();) {
            size_t e = head.find("\r\n", i);
            if (e == std::string::npos) e = head.size();
            std::string line = head.substr(i, e - i);
            if (strncasecmp(line.c_str(), "content-length:", 15) == 0) want = strtoul(line.c_str() + 15, nullptr, 10);
            i = e + 2;
        }
        std::string body = buf.substr(head_end + 4);
        while (body.size() < want) {
            std::string more;
            if (!read_some(c, more)) return;
            body += more;
        }
        HttpSeen s;
        size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
        s.method = head.substr(0, sp1);
        s.path = head.substr(sp1 + 1, sp2 - sp1 - 1);
        s.body = body.substr(0, want);
        HttpReply r;
        {
            std::lock_guard<std::mutex> g(m);
            seen.push_back(s);
            if (route) r = route(s);
        }
        std::string out = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: " + r.content_type +
                          "\r\nContent-Length: " + std::to_string(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
        size_t off = 0;
        while (off < out.size()) {
            ssize_t n = send(c, out.data() + off, out.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += (size_t)n;
        }
    }
};

}  // namespace tvtest
