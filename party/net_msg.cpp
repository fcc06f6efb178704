/*
 * Packs and unpacks message payloads as little-endian 4-byte words and length-prefixed bytes,
 * through one global outgoing and one global incoming buffer. A sender calls msg_begin, then the
 * writers, then net_queue, which copies msg_out; a receiver loads msg_in and must read the fields
 * in the order they were written. A read that does not fit sets msg_in.over and yields zero or
 * empty text.
 */
#include "party/net_msg.h"

#include <cstdio>
#include <cstring>

#include "runtime/devswitch.h"

MsgOut msg_out = {};
MsgIn msg_in = {};
int net_log_state = -1;  // -1 not asked yet

void msg_begin() { msg_out.pos = 0; }

void msg_write_int(int v) {
    if (msg_out.pos >= 0 && msg_out.pos + 4 <= MSG_CAP) net_put_u32(msg_out.buf, msg_out.pos, (uint32_t)v);
    // Advances even when the word did not fit, so pos shows the size the message wanted.
    msg_out.pos += 4;
}

void msg_write_real(float v) {
    int bits;
    memcpy(&bits, &v, 4);
    msg_write_int(bits);
}

void msg_write_bool(int b) { msg_write_int(b ? 1 : 0); }

// Three bytes take seven: the length word, then the data. A negative n is written as an empty
// blob.
void msg_write_blob(const void* bytes, int n) {
    if (n < 0) n = 0;
    msg_write_int(n);
    const uint8_t* b = (const uint8_t*)bytes;
    for (int i = 0; i < n; ++i) {
        if (msg_out.pos >= 0 && msg_out.pos < MSG_CAP) msg_out.buf[msg_out.pos] = b[i];
        ++msg_out.pos;
    }
}

// Backs up to the start of a UTF-8 character. For bytes 6E C3 A9 and limit 2, byte 2 is a
// continuation, so the cut moves to 1 and keeps only 6E.
int msg_text_cut(const std::string& s, int limit) {
    int n = (int)s.size();
    if (limit >= n) return n;
    n = limit < 0 ? 0 : limit;
    while (n > 0 && ((unsigned char)s[(size_t)n] & 0xC0) == 0x80) --n;
    return n;
}

void msg_write_text(const std::string& s, int limit) { msg_write_blob(s.data(), msg_text_cut(s, limit)); }

void msg_write_string(const std::string& s) { msg_write_text(s, MSG_STRING_MAX); }

// Copies the whole received message, whatever has been read of it, over anything being built.
void msg_copy_received() {
    int n = msg_in.len < 0 ? 0 : (msg_in.len > MSG_CAP ? MSG_CAP : msg_in.len);
    memcpy(msg_out.buf, msg_in.buf, (size_t)n);
    msg_out.pos = n;
}

int msg_in_load(const uint8_t* bytes, int len) {
    if (len < 0 || len > MSG_CAP) return 0;
    if (len) memcpy(msg_in.buf, bytes, (size_t)len);
    msg_in.len = len;
    msg_in.pos = 0;
    // Only a new load clears this, so a handler can read all its fields and check once at the end.
    msg_in.over = 0;
    return 1;
}

static bool msg_has(int n) { return n >= 0 && msg_in.pos >= 0 && msg_in.pos + n <= msg_in.len && msg_in.len <= MSG_CAP; }

int msg_read_int() {
    if (!msg_has(4)) {
        msg_in.over = 1;
        return 0;
    }
    int v = (int)net_get_u32(msg_in.buf, msg_in.pos);
    msg_in.pos += 4;
    return v;
}

float msg_read_real() {
    int bits = msg_read_int();
    float v;
    memcpy(&v, &bits, 4);
    return v;
}

int msg_read_bool() {
    if (!msg_has(4)) {
        msg_in.over = 1;
        return 0;
    }
    const uint8_t* p = msg_in.buf + msg_in.pos;
    msg_in.pos += 4;
    // Any nonzero byte counts as true, not just the 1 that msg_write_bool sends.
    return (p[0] | p[1] | p[2] | p[3]) != 0;
}

std::string msg_read_blob(int max) {
    if (!msg_has(4)) {
        msg_in.over = 1;
        return std::string();
    }
    const int n = msg_read_int();
    if (n < 0 || n > max || !msg_has(n)) {
        msg_in.over = 1;
        return std::string();
    }
    std::string s((const char*)msg_in.buf + msg_in.pos, (size_t)n);
    msg_in.pos += n;
    return s;
}

std::string msg_read_string() { return msg_read_blob(MSG_STRING_MAX); }

// Keeps valid UTF-8 without control characters, up to max_bytes.
std::string msg_text_clean(const std::string& s, int max_bytes) {
    std::string out;
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = (unsigned char)s[i];
        int len = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (len == 0 || i + (size_t)len > n) {
            // Only one byte is skipped, so in C3 41 the stray C3 goes and the letter 41 stays.
            ++i;  // a stray or cut-off byte
            continue;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1Fu : len == 3 ? c & 0x0Fu : c & 0x07u;
        bool ok = true;
        for (int k = 1; k < len && ok; ++k) {
            const unsigned char d = (unsigned char)s[i + (size_t)k];
            ok = (d & 0xC0) == 0x80;
            cp = cp << 6 | (d & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        if (ok) ok = !(len == 3 && cp < 0x800) && !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
                     !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!ok) {
            ++i;
            continue;
        }
        const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
        if (!control) {
            // Stops at the first character that does not fit, so the result is never missing one
            // from its middle for length.
            if ((int)(out.size() + (size_t)len) > max_bytes) break;
            out.append(s, i, (size_t)len);
        }
        i += (size_t)len;
    }
    return out;
}

std::string msg_read_text(int max_bytes) { return msg_text_clean(msg_read_string(), max_bytes); }

void net_log(const std::string& text) {
    // The switch is asked once and the answer kept.
    if (net_log_state < 0) net_log_state = dev_switch_set("R3D_NET_LOG") ? 1 : 0;
    if (!net_log_state) return;
    printf("net: %s\n", text.c_str());
    fflush(stdout);
}

void net_put_u8(uint8_t* buf, int pos, int v) { buf[pos] = (uint8_t)v; }

void net_put_u32(uint8_t* buf, int pos, uint32_t v) {
    buf[pos] = (uint8_t)v;
    buf[pos + 1] = (uint8_t)(v >> 8);
    buf[pos + 2] = (uint8_t)(v >> 16);
    buf[pos + 3] = (uint8_t)(v >> 24);
}

int net_get_u8(const uint8_t* buf, int pos) { return buf[pos]; }

uint32_t net_get_u32(const uint8_t* buf, int pos) {
    // Widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit a signed
    // int.
    return (uint32_t)buf[pos] | (uint32_t)buf[pos + 1] << 8 | (uint32_t)buf[pos + 2] << 16 | (uint32_t)buf[pos + 3] << 24;
}
