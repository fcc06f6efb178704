/*
 * Hands raw response bytes to the parser with no socket involved and reads the result back through
 * the accessors that live requests use too. One well-formed response comes first, then a table of
 * odd but fixed inputs, then 20000 randomly damaged copies of one response. Each parse takes a
 * handle from a small pool, so it has to be closed before many more are made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/http.h"
#include "runtime/rnd.h"

namespace {

struct Parsed {
    int handle;
    // The length goes along with the pointer, so zero bytes inside the string reach the parser.
    explicit Parsed(const std::string& bytes) : handle(http_response_from_bytes(bytes.data(), bytes.size())) {}
    ~Parsed() { http_close(handle); }
};

}  // namespace

TEST(HttpFromBytes, StatusHeadersAndBody) {
    Parsed r("HTTP/1.1 204 No Content\r\nX-Request-Id: abc123\r\n\r\n");
    ASSERT_NE(r.handle, 0);
    EXPECT_EQ(http_status(r.handle), 204);
    EXPECT_EQ(http_status_code(r.handle), 204);
    EXPECT_EQ(http_ok(r.handle), 1);
    for (const char* name : {"X-Request-Id", "x-request-id", "X-REQUEST-ID"})
        EXPECT_STREQ(http_response_header(r.handle, name), "abc123") << name;
    EXPECT_EQ(http_response_header(r.handle, "X-Request"), nullptr);  // a prefix of the name is not the name
    EXPECT_EQ(http_response_header(r.handle, "Absent"), nullptr);
    ASSERT_NE(http_body(r.handle), nullptr);
    EXPECT_STREQ(http_body(r.handle), "");
    EXPECT_EQ(http_body_length(r.handle), 0);
}

TEST(HttpFromBytes, Table) {
    // A number too long for the status is held at 999999999. With bare line feeds no header line
    // or blank line is recognised, so the body is empty, yet the status still reads 200.
    struct Case {
        std::string bytes;
        int status;
        const char* header;  // value of "Content-Type", or null
        std::string body;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX: y\r\n\r\nhello", 200, "text/plain", "hello"},
        {"HTTP/1.1 404 Not Found\r\ncontent-type:json\r\n\r\n{}", 404, "json", "{}"},
        {"HTTP/1.1    301\r\nContent-Type:    a b  \r\n\r\n", 301, "a b  ", ""},
        {"HTTP/1.1 200 OK\r\nContent-Type: x\r\n", 200, "x", ""},  // no blank line: headers to the end
        {"HTTP/1.1 200 OK\r\n\r\nContent-Type: body", 200, nullptr, "Content-Type: body"},
        {"HTTP/1.1 200 OK", 200, nullptr, ""},
        {"HTTP/1.1 abc\r\n\r\n", 0, nullptr, ""},
        {"HTTP/1.1", 0, nullptr, ""},
        {"", 0, nullptr, ""},
        {"HTTP/1.1 99999999999999 x\r\n\r\n", 999999999, nullptr, ""},
        {std::string("HTTP/1.1 200\r\nContent-Type: a\0b\r\n\r\nx\0y", 38), 200, "a", std::string("x\0y", 3)},
        {"\r\n\r\n\r\n", 0, nullptr, "\r\n"},
        {"HTTP/1.1 200\nContent-Type: lf\n\nbody", 200, nullptr, ""},
    };
    for (auto& c : cases) {
        Parsed r(c.bytes);
        ASSERT_NE(r.handle, 0);
        EXPECT_EQ(http_status(r.handle), c.status) << c.bytes;
        const char* v = http_response_header(r.handle, "Content-Type");
        if (c.header) {
            EXPECT_STREQ(v, c.header) << c.bytes;
        } else {
            EXPECT_EQ(v, nullptr) << c.bytes;
        }
        // Built from pointer and length, because a body may hold zero bytes: x, 0, y must count as
        // 3.
        EXPECT_EQ(std::string(http_body(r.handle), (size_t)http_body_length(r.handle)), c.body) << c.bytes;
    }
    int h = http_response_from_bytes(nullptr, 10);
    EXPECT_EQ(http_status(h), 0);
    http_close(h);
}

TEST(HttpFromBytes, DamagedInputs) {
    const std::string base =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\nX-A: 1\r\n\r\nhello";
    // A fixed seed repeats the same edits on each run, so a failing input can be reproduced.
    rnd_seed(12345);
    for (int iter = 0; iter < 20000; iter++) {
        std::string s = base;
        int edits = 1 + rnd_below(8);
        for (int k = 0; k < edits; k++) {
            int op = rnd_below(4);
            // An earlier edit may have emptied the string; position 0 then still suits the insert
            // and the resize.
            size_t pos = s.empty() ? 0 : (size_t)rnd_below((int32_t)s.size());
            const char picks[] = {'\r', '\n', ' ', ':', '0', '9', '\0', 'A', (char)0xff};
            // Half of the bytes come from those that steer the parser, such as line breaks and
            // colons.
            char ch = rnd_below(2) ? picks[rnd_below(sizeof picks)] : (char)rnd_below(256);
            if (op == 0 && !s.empty()) s[pos] = ch;
            if (op == 1) s.insert(s.begin() + (long)pos, ch);
            if (op == 2 && !s.empty()) s.erase(pos, 1 + rnd_below(4));
            if (op == 3) s.resize(pos);
        }
        int h = http_response_from_bytes(s.data(), s.size());
        ASSERT_NE(h, 0);
        int st = http_status(h);
        EXPECT_GE(st, 0);
        // A damaged Content-Length must not make the body longer than the bytes given.
        EXPECT_LE(http_body_length(h), (int64_t)s.size());
        ASSERT_NE(http_body(h), nullptr);
        // The status line and the empty string are not header names, but looking them up must stay
        // within the input.
        for (const char* name : {"content-type", "X-A", "HTTP/1.1 200 OK", ""}) {
            const char* v = http_response_header(h, name);
            if (v) {
                EXPECT_LE(strlen(v), s.size());
            }
        }
        http_close(h);
    }
    // Handles are given out from 1 upwards, so a leaked one would show here.
    EXPECT_EQ(http_valid(1), 0);
}
