/*
 * Runs the HTTP client against a small server inside the test process and checks what its handles
 * report. A test opens a request, sets headers, body or download path, starts it, and then polls
 * the status until the client's worker has finished; the get, post and request calls open and
 * start in one step. The server's route decides what the client meets: a plain answer, a redirect,
 * a stall or a slow large body. Handles come from a table of eight that the whole process shares,
 * so the fixture closes them after each test.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http.h"
#include "platform/process.h"
#include "runtime/files.h"
#include "support/tmpdir.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// A small HTTP/1.1 server on 127.0.0.1 with a few fixed routes, one thread per connection.
// Every connection is closed after one response.
struct TestServer {
    int fd = -1;
    // Stays 0 when the socket could not be set up, which the fixture checks before a test runs.
    int port = 0;
    // Read by the accept thread and the connection threads, which look at it at least every 20 ms
    // while they wait for input.
    std::atomic<bool> stop{false};
    std::thread acceptor;
    // Guards conns, which the accept thread appends to.
    std::mutex m;
    std::vector<std::thread> conns;

    TestServer() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free port; getsockname below reads back which one it
        // was.
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (fd < 0 || bind(fd, (sockaddr*)&a, sizeof a) != 0 || listen(fd, 32) != 0 ||
            getsockname(fd, (sockaddr*)&a, &len) != 0)
            return;
        port = ntohs(a.sin_port);
        // Started last, when fd and port have their final values.
        acceptor = std::thread([this] { accept_loop(); });
    }
    ~TestServer() {
        // The order matters: the flag ends the accept loop, joining that thread means conns can no
        // longer grow, and then the connection threads can be joined. They never take the mutex,
        // so holding it here cannot block them. The listening socket is closed once nobody polls
        // it.
        stop = true;
        if (acceptor.joinable()) acceptor.join();
        std::lock_guard<std::mutex> g(m);
        for (auto& t : conns) t.join();
        if (fd >= 0) close(fd);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    void accept_loop() {
        while (!stop) {
            pollfd p{fd, POLLIN, 0};
            // The short timeout lets the loop notice stop; a blocking accept could hang the
            // destructor.
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            std::lock_guard<std::mutex> g(m);
            // Closing here covers each early return in serve. The socket is captured by value
            // because c is gone after this round of the loop.
            conns.emplace_back([this, c] {
                serve(c);
                close(c);
            });
        }
    }

    // Sleeps up to ms, less when the server stops.
    void pause(int ms) {
        // Checked in 5 ms steps, so a 20 s stall does not hold up the destructor for 20 s.
        auto end = Clock::now() + milliseconds(ms);
        while (!stop && Clock::now() < end) std::this_thread::sleep_for(milliseconds(5));
    }

    bool send_all(int c, const std::string& data) {
        size_t off = 0;
        while (off < data.size()) {
            // A send may take part of the data, hence the loop. MSG_NOSIGNAL turns a connection
            // the client has dropped into an error return; otherwise SIGPIPE would end the whole
            // test process.
            ssize_t n = send(c, data.data() + off, data.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += (size_t)n;
        }
        return true;
    }

    static std::string header_of(const std::string& head, const std::string& name) {
        // The search runs on a lowercase copy, so name must be given in lowercase. The value is
        // cut from the original text at the same offsets and keeps its case.
        std::string low = head;
        for (auto& ch : low) ch = (char)tolower((unsigned char)ch);
        // The leading line break ties the match to the start of a line, so text inside a value or
        // the request line is not taken for a header.
        size_t p = low.find("\r\n" + name + ":");
        if (p == std::string::npos) return "";
        // Skips the line break and the colon besides the name: for x-key that is 5 + 3 = 8
        // characters.
        p += name.size() + 3;
        while (p < head.size() && head[p] == ' ') p++;
        return head.substr(p, head.find("\r\n", p) - p);
    }

    static std::string pattern(size_t n) {
        std::string s(n, '\0');
        // The values repeat after 251 bytes: byte 35 is 245 and byte 36 is 252 % 251 = 1. A
        // 65536-byte block is no multiple of 251, so lost or swapped blocks change the result.
        // Byte 0 is zero, so comparisons must go by length.
        for (size_t i = 0; i < n; i++) s[i] = (char)(i * 7 % 251);
        return s;
    }

    void respond(int c, const char* status, const std::string& body, const std::string& extra = "",
                 bool length = true) {
        // extra holds whole header lines, each with its own line break. Without a length the
        // client has to take the closing of the connection as the end of the body.
        std::string r = std::string("HTTP/1.1 ") + status + "\r\nConnection: close\r\n" + extra;
        if (length) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        send_all(c, r + "\r\n" + body);
    }

    // Reads one request and answers by its path. It returns without an answer when the server
    // stops, the client hangs up, 5 seconds pass or the head grows beyond 64 KB.
    void serve(int c) {
        std::string req;
        char buf[4096];
        auto deadline = Clock::now() + milliseconds(5000);
        size_t head_end;
        while ((head_end = req.find("\r\n\r\n")) == std::string::npos) {
            pollfd p{c, POLLIN, 0};
            if (stop || Clock::now() > deadline || req.size() > 65536) return;
            if (poll(&p, 1, 20) <= 0) continue;
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            req.append(buf, (size_t)n);
        }
        // Keeps the line break of the last header, which header_of needs to find the end of that
        // value.
        std::string head = req.substr(0, head_end + 2);
        // The last read may have brought part of the body along already.
        std::string body = req.substr(head_end + 4);
        // A missing header gives an empty string and so 0, and the loop below does not run.
        size_t want = (size_t)atoll(header_of(head, "content-length").c_str());
        while (body.size() < want && !stop && Clock::now() < deadline) {
            pollfd p{c, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            body.append(buf, (size_t)n);
        }
        std::string method = head.substr(0, head.find(' '));
        size_t ps = head.find(' ') + 1;
        std::string target = head.substr(ps, head.find(' ', ps) - ps);
        std::string path = target.substr(0, target.find('?'));
        std::string query = target.find('?') == std::string::npos ? "" : target.substr(target.find('?') + 1);
        // Finds the first "key=" and lets atol stop at the next ampersand. In n=1048576&pause=30
        // the key pause is found at 10, and 10 + 5 + 1 = 16 is where 30 begins.
        auto qnum = [&](const char* key, long def) {
            size_t p = query.find(std::string(key) + "=");
            return p == std::string::npos ? def : atol(query.c_str() + p + strlen(key) + 1);
        };

        if (path == "/hello") {
            respond(c, "200 OK", "hello world", "X-Test: Yes\r\n");
        } else if (path == "/missing") {
            respond(c, "404 Not Found", "not here");
        } else if (path == "/redirect") {
            respond(c, "302 Found", "moved", "Location: /hello\r\n");
        } else if (path == "/loop") {
            respond(c, "302 Found", "", "Location: /loop\r\n");
        } else if (path == "/to-file") {
            respond(c, "302 Found", "", "Location: file:///etc/hostname\r\n");
        } else if (path == "/echo") {
            std::string key = header_of(head, "x-key");
            std::string agent = header_of(head, "user-agent");
            // A dash stands for an absent key, so the test can tell whether a header arrived.
            respond(c, "200 OK", method + "|" + (key.empty() ? "-" : key) + "|" + agent + "|" + body);
        } else if (path == "/empty") {
            respond(c, "204 No Content", "", "", false);
        } else if (path == "/stall") {
            pause(20000);
        } else if (path == "/stall-body") {
            // Promises 100 bytes, sends 10 and then goes quiet, so the client is left waiting in
            // the middle of a body.
            send_all(c, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
            pause(20000);
        } else if (path == "/nolen") {
            respond(c, "200 OK", "abc", "", false);
        } else if (path == "/file") {
            // n bytes in 64 KB blocks, a pause between blocks.
            size_t n = (size_t)qnum("n", 1000);
            int gap = (int)qnum("pause", 0);
            std::string data = pattern(n);
            if (!send_all(c, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + std::to_string(n) +
                                 "\r\n\r\n"))
                return;
            // The head has gone out on its own, so the client can know the length before the body
            // is complete. substr shortens the last block when n is no multiple of 65536.
            for (size_t off = 0; off < n && !stop; off += 65536) {
                if (!send_all(c, data.substr(off, 65536))) return;
                if (gap) pause(gap);
            }
        } else {
            respond(c, "500 Internal Server Error", "no route");
        }
    }
};

// Polls until the request's worker is done; -1 when it has not within the time given.
int wait_status(int h, int ms = 10000) {
    auto end = Clock::now() + milliseconds(ms);
    int st;
    while ((st = http_status(h)) == -1 && Clock::now() < end) std::this_thread::sleep_for(milliseconds(2));
    // A failed request ends at 0, so -1 here means that time ran out.
    return st;
}

// A port on 127.0.0.1 where nothing listens.
int closed_port() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Bound but never listened on, so a connection to this port is refused at once instead of
    // timing out.
    bind(s, (sockaddr*)&a, sizeof a);
    getsockname(s, (sockaddr*)&a, &len);
    close(s);
    return ntohs(a.sin_port);
}

class Http : public ::testing::Test {
protected:
    // The proxy variables are dealt with ahead of the server and any request, since a proxy set on
    // the machine would come between the client and the loopback address.
    tvtest::EnvGuard no_proxy{"no_proxy", "127.0.0.1"};
    tvtest::EnvGuard http_proxy{"http_proxy", nullptr};
    tvtest::EnvGuard all_proxy{"ALL_PROXY", nullptr};
    TestServer server;
    // Checked here because a constructor cannot stop a test; a failure in SetUp skips the test
    // body.
    void SetUp() override { ASSERT_GT(server.port, 0); }
    void TearDown() override {
        // These settings belong to the process, not to a handle, so a test that lowered them must
        // not pass them on to the next.
        http_timeouts_set(60, 30);
        http_body_cap_set(64ll << 20);
        // Tests may leave handles open, and the next one expects numbering to begin at 1. The
        // server member still exists while this runs.
        for (int h = 1; h <= 8; h++) http_close(h);
    }
};

}  // namespace

TEST_F(Http, GetStatusBodyAndHeaders) {
    struct Case {
        const char* path;
        int status;
        const char* body;
    } cases[] = {
        {"/hello", 200, "hello world"},
        {"/missing", 404, "not here"},  // a success at this level
        {"/redirect", 200, "hello world"},
        {"/empty", 204, ""},
    };
    for (auto& c : cases) {
        int h = http_get(server.url(c.path));
        ASSERT_NE(h, 0);
        ASSERT_EQ(wait_status(h), c.status) << c.path;
        EXPECT_EQ(http_status_code(h), c.status);
        // A 404 is a completed request with a readable body, but it does not count as ok.
        EXPECT_EQ(http_ok(h), c.status < 300 ? 1 : 0);
        ASSERT_NE(http_body(h), nullptr) << c.path;
        EXPECT_STREQ(http_body(h), c.body);
        EXPECT_EQ(http_body_length(h), (int64_t)strlen(c.body));
        EXPECT_EQ(http_bytes_received(h), (int64_t)strlen(c.body));
        // The 204 answer carries no Content-Length, yet its length reads 0 and not -1.
        EXPECT_EQ(http_content_length(h), (int64_t)strlen(c.body));
        // Only the final response's headers are kept.
        EXPECT_STREQ(http_response_header(h, "location"), "") << c.path;
        http_close(h);
        EXPECT_EQ(http_valid(h), 0);
    }
    int h = http_get(server.url("/hello"));
    ASSERT_EQ(wait_status(h), 200);
    EXPECT_STREQ(http_response_header(h, "X-Test"), "Yes");
    EXPECT_STREQ(http_response_header(h, "x-test"), "Yes");
    EXPECT_STREQ(http_response_header(h, "content-length"), "11");
    // A header missing from a live request reads as an empty string; after the close below the
    // same call gives null. A response made from bytes gives null for a missing header.
    EXPECT_STREQ(http_response_header(h, "X-Absent"), "");
    http_close(h);
    EXPECT_EQ(http_status(h), 0);
    EXPECT_EQ(http_body(h), nullptr);
    EXPECT_EQ(http_response_header(h, "x-test"), nullptr);
}

TEST_F(Http, MethodsHeadersAndBodies) {
    struct Case {
        int handle;
        const char* echo;
    };
    // Six requests are under way together before the first wait, so their answers must not get
    // mixed up.
    int post = http_post(server.url("/echo"), "a=1&b=2");
    int put = http_request("PUT", server.url("/echo"), "data");
    int del = http_request("DELETE", server.url("/echo"), nullptr);
    int get = http_open("GET", server.url("/echo"));
    http_header_add(get, "X-Key", "v1");
    http_header_add(get, "X-Bad", "a\r\nX-Key: smuggled");  // refused: a line break
    http_start(get);
    http_header_add(get, "X-Late", "ignored");  // after the start
    http_body_text(get, "ignored");
    int late = http_open("POST", server.url("/echo"));
    http_start(late);
    http_header_add(late, "X-Key", "too late");
    int bytes = http_open("POST", server.url("/echo"));
    // The length is explicit because the body has a zero byte in the middle.
    http_body_set(bytes, "x\0y", 3);
    http_start(bytes);
    Case cases[] = {
        {post, "POST|-|Kavel|a=1&b=2"}, {put, "PUT|-|Kavel|data"}, {del, "DELETE|-|Kavel|"},
        {get, "GET|v1|Kavel|"},         {late, "POST|-|Kavel|"},
    };
    // The echo for get shows v1 and an empty body, which proves that neither the refused header
    // nor the calls after the start had an effect.
    for (auto& c : cases) {
        ASSERT_EQ(wait_status(c.handle), 200) << c.echo;
        EXPECT_STREQ(http_body(c.handle), c.echo);
    }
    ASSERT_EQ(wait_status(bytes), 200);
    // The prefix is 13 bytes and the body 3, together 16.
    EXPECT_EQ(std::string(http_body(bytes), (size_t)http_body_length(bytes)), std::string("POST|-|Kavel|x\0y", 16));
}

TEST_F(Http, FailuresGiveStatusZero) {
    struct Case {
        std::string url;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(closed_port()) + "/"},  // refused
        {server.url("/loop")},                                          // too many redirects
        {server.url("/to-file")},                                       // redirect to another scheme
        {"file:///etc/hostname"},
        {"not a url"},
    };
    for (auto& c : cases) {
        int h = http_get(c.url);
        // Even a malformed address gets a handle; its failure shows in the status later. An empty
        // address, tested below, gets none.
        ASSERT_NE(h, 0) << c.url;
        EXPECT_EQ(wait_status(h), 0) << c.url;
        EXPECT_EQ(http_body(h), nullptr) << c.url;
        EXPECT_EQ(http_ok(h), 0);
        http_close(h);
    }
    EXPECT_EQ(http_get(""), 0);
}

TEST_F(Http, StalledServerTimesOut) {
    http_timeouts_set(60, 1);
    int h = http_get(server.url("/stall"));
    int partial = http_get(server.url("/stall-body"));
    EXPECT_EQ(http_status(h), -1);
    EXPECT_STREQ(http_response_header(h, "x-test"), "");  // still running
    // The wait is shorter than the server's 20 s stall, so it must be the client's own timeout
    // that ends the request and not the connection closing.
    EXPECT_EQ(wait_status(h, 15000), 0);
    EXPECT_EQ(http_body(h), nullptr);
    // Cut off midway: the status and what came of the body stay.
    EXPECT_EQ(wait_status(partial, 15000), 200);
    EXPECT_STREQ(http_body(partial), "0123456789");
}

TEST_F(Http, BodyCap) {
    http_body_cap_set(1000);
    int over = http_get(server.url("/file?n=5000"));
    int under = http_get(server.url("/file?n=1000"));
    // Going over the cap fails the whole request and leaves no shortened body. A body of exactly
    // the cap, 1000 bytes here, is accepted.
    EXPECT_EQ(wait_status(over), 0);
    EXPECT_EQ(http_body(over), nullptr);
    EXPECT_EQ(wait_status(under), 200);
    EXPECT_EQ(http_body_length(under), 1000);
    EXPECT_EQ(std::string(http_body(under), 1000), TestServer::pattern(1000));
    // A large body grows past its first room intact.
    http_body_cap_set(64ll << 20);
    int big = http_get(server.url("/file?n=300001"));
    // 300001 bytes arrive as four full blocks and a rest of 37857, so the end falls on no round
    // boundary.
    ASSERT_EQ(wait_status(big), 200);
    EXPECT_EQ(std::string(http_body(big), (size_t)http_body_length(big)), TestServer::pattern(300001));
}

TEST_F(Http, NineOpensAndReuse) {
    int h[8];
    for (int i = 0; i < 8; i++) {
        h[i] = http_open("GET", server.url("/hello"));
        // Handles are slot numbers counted from 1, and the lowest free slot is taken first.
        EXPECT_EQ(h[i], i + 1);
        EXPECT_EQ(http_status(h[i]), -1);  // not started
        EXPECT_EQ(http_bytes_received(h[i]), 0);
        EXPECT_EQ(http_content_length(h[i]), -1);
    }
    EXPECT_EQ(http_open("GET", server.url("/hello")), 0);
    // Parsed responses share the table with requests, so a full table refuses them as well.
    EXPECT_EQ(http_response_from_bytes("HTTP/1.1 200 OK\r\n\r\n", 19), 0);
    http_close(3);  // never started: free at once
    EXPECT_EQ(http_open("GET", server.url("/hello")), 3);
    http_start(8);
    ASSERT_EQ(wait_status(8), 200);
    http_close(8);
    // The worker had finished before the close, so the slot is free again without a wait.
    EXPECT_EQ(http_open("GET", server.url("/hello")), 8);
    for (int i = 1; i <= 8; i++) http_close(i);
    for (int i = 0; i < 8; i++) EXPECT_EQ(http_valid(i + 1), 0);
    EXPECT_EQ(http_valid(0), 0);
    EXPECT_EQ(http_valid(9), 0);
}

TEST_F(Http, DownloadReportsProgress) {
    tvtest::TmpDir tmp("http");
    // 1 MB makes 16 blocks with 30 ms after each, nearly half a second in which polling every 2 ms
    // can catch a count between 0 and n.
    const int n = 1 << 20;
    int h = http_open("GET", server.url("/file?n=" + std::to_string(n) + "&pause=30"));
    http_download_path_set(h, tmp / "pkg.bin");
    http_start(h);
    bool saw_partial = false, saw_length = false;
    auto end = Clock::now() + milliseconds(15000);
    while (http_status(h) == -1 && Clock::now() < end) {
        int64_t got = http_bytes_received(h);
        saw_partial |= got > 0 && got < n;
        saw_length |= http_content_length(h) == n;
        std::this_thread::sleep_for(milliseconds(2));
    }
    ASSERT_EQ(http_status(h), 200);
    EXPECT_TRUE(saw_partial);
    EXPECT_TRUE(saw_length);
    // A download goes to the file and is not kept in memory, but the length still counts its
    // bytes.
    EXPECT_EQ(http_body(h), nullptr);
    EXPECT_EQ(http_body_length(h), n);
    EXPECT_EQ(http_bytes_received(h), n);
    EXPECT_EQ(http_content_length(h), n);
    std::string data;
    ASSERT_TRUE(file_read_all(tmp / "pkg.bin", &data));
    // Compared inside EXPECT_TRUE so that a mismatch does not print a megabyte of data.
    EXPECT_TRUE(data == TestServer::pattern(n));

    // No Content-Length: -1, and the body still lands.
    int nolen = http_open("GET", server.url("/nolen"));
    http_download_path_set(nolen, tmp / "nolen.bin");
    http_start(nolen);
    ASSERT_EQ(wait_status(nolen), 200);
    EXPECT_EQ(http_content_length(nolen), -1);
    EXPECT_EQ(http_bytes_received(nolen), 3);

    // A file that cannot be made fails the request.
    int bad = http_open("GET", server.url("/hello"));
    http_download_path_set(bad, tmp / "no/such/dir/x.bin");
    http_start(bad);
    EXPECT_EQ(wait_status(bad), 0);

    // An error answer never replaces the target: the old file stays as it was, and no part is left.
    ASSERT_TRUE(file_write_atomic(tmp / "old.bin", "previous package"));
    int missing = http_open("GET", server.url("/missing"));
    http_download_path_set(missing, tmp / "old.bin");
    http_start(missing);
    EXPECT_EQ(wait_status(missing), 404);
    EXPECT_EQ(file_read_text(tmp / "old.bin"), "previous package");
    // A complete answer replaces it.
    int good = http_open("GET", server.url("/file?n=1000"));
    http_download_path_set(good, tmp / "old.bin");
    http_start(good);
    EXPECT_EQ(wait_status(good), 200);
    EXPECT_TRUE(file_read_text(tmp / "old.bin") == TestServer::pattern(1000));
    for (const std::string& name : dir_list(tmp.path)) EXPECT_EQ(name.find(".part"), std::string::npos) << name;
}

TEST_F(Http, ClosingARunningDownloadCancelsIt) {
    tvtest::TmpDir tmp("http");
    // 256 blocks with 30 ms after each take over 7 seconds, so the close below comes long before
    // the end.
    const int n = 16 << 20;
    int h = http_open("GET", server.url("/file?n=" + std::to_string(n) + "&pause=30"));
    ASSERT_EQ(h, 1);
    http_download_path_set(h, tmp / "big.bin");
    http_start(h);
    auto end = Clock::now() + milliseconds(10000);
    while (http_bytes_received(h) == 0 && Clock::now() < end) std::this_thread::sleep_for(milliseconds(2));
    ASSERT_GT(http_bytes_received(h), 0);
    http_close(h);
    EXPECT_EQ(http_valid(h), 0);
    // The slot stays taken until an open finds its worker done.
    int again = 0;
    end = Clock::now() + milliseconds(10000);
    // While the cancelled worker winds down, an open gets slot 2. That handle was never started,
    // so closing it frees it at once and the next round can try again.
    while (Clock::now() < end) {
        again = http_open("GET", server.url("/hello"));
        if (again == h) break;
        EXPECT_EQ(again, 2);
        http_close(again);
        std::this_thread::sleep_for(milliseconds(5));
    }
    EXPECT_EQ(again, h);
    // Half the size would need about 3.8 seconds of sending, far more than a prompt cancel lets
    // through.
    EXPECT_LT(file_size(tmp / "big.bin"), n / 2);
}

// A TLS server with a certificate nobody vouches for must be refused.
TEST_F(Http, UntrustedCertificateIsRefused) {
    if (access("/usr/bin/openssl", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "needs /usr/bin/openssl and /usr/bin/python3";
    tvtest::TmpDir tmp("tls");
    int mk = process_spawn("/usr/bin/openssl",
                           {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                            "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", tmp / "key.pem", "-out",
                            tmp / "cert.pem"});
    ASSERT_GE(mk, 0);
    int code = -1;
    // Waits up to 15 seconds; -1 means the process is still running.
    for (int i = 0; i < 3000 && (code = process_exit_code(mk)) == -1; i++) std::this_thread::sleep_for(milliseconds(5));
    process_release(mk);
    ASSERT_EQ(code, 0);

    // Serves 127.0.0.1 for at most 30 s; the chosen port goes to a file.
    const char* script =
        "import http.server, ssl, sys, threading, os\n"
        "d = sys.argv[1]\n"
        "srv = http.server.HTTPServer(('127.0.0.1', 0), http.server.SimpleHTTPRequestHandler)\n"
        "ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
        "ctx.load_cert_chain(d + '/cert.pem', d + '/key.pem')\n"
        "srv.socket = ctx.wrap_socket(srv.socket, server_side=True)\n"
        "threading.Timer(30, lambda: os._exit(0)).start()\n"
        "open(d + '/port.tmp', 'w').write(str(srv.server_address[1]))\n"
        "os.rename(d + '/port.tmp', d + '/port')\n"
        "srv.serve_forever()\n";
    // The directory becomes sys.argv[1]. The script writes the port under another name and renames
    // it, so the loop below never reads a half-written number.
    int py = process_spawn("/usr/bin/python3", {"-c", script, tmp.path});
    ASSERT_GE(py, 0);
    std::string port;
    for (int i = 0; i < 2000 && !file_read_all(tmp / "port", &port); i++) std::this_thread::sleep_for(milliseconds(5));
    ASSERT_FALSE(port.empty());

    int h = http_get("https://127.0.0.1:" + port + "/");
    EXPECT_EQ(wait_status(h), 0);
    EXPECT_EQ(http_body(h), nullptr);
    // Killed first and then polled, so that the process has normally ended before its handle is
    // released.
    process_kill(py);
    for (int i = 0; i < 1000 && process_exit_code(py) == -1; i++) std::this_thread::sleep_for(milliseconds(5));
    process_release(py);
}
