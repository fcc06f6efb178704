// Party message payloads: one shared writer and one shared reader of little-endian 32-bit words and
// counted byte strings, the party log channel and the datagram byte operations.
#pragma once
#include <cstdint>
#include <string>

constexpr int MSG_CAP = 1200;
constexpr int MSG_STRING_MAX = 200;

struct MsgOut {
    uint8_t buf[MSG_CAP];
    int pos;  // keeps growing past MSG_CAP; the bytes that did not fit are dropped
};
struct MsgIn {
    uint8_t buf[MSG_CAP];
    int len;
    int pos;
    int over;  // a read ran past the end since this message was loaded
};
extern MsgOut msg_out;
extern MsgIn msg_in;

void msg_begin();
void msg_write_int(int v);
void msg_write_real(float v);
void msg_write_bool(int b);
// At most 200 bytes of the text.
void msg_write_string(const std::string& s);
void msg_write_text(const std::string& s, int limit);
void msg_write_blob(const void* bytes, int n);
// The received message into the writer unchanged.
void msg_copy_received();

// Loads a received payload into the reader: position 0, overflow cleared. Longer than MSG_CAP: refused.
int msg_in_load(const uint8_t* bytes, int len);
int msg_read_int();
float msg_read_real();
int msg_read_bool();
std::string msg_read_string();
std::string msg_read_blob(int max);
// A string that will be shown: only valid UTF-8 without control characters is kept, cut to at most
// max_bytes on a character boundary.
std::string msg_read_text(int max_bytes);
std::string msg_text_clean(const std::string& s, int max_bytes);
// How many bytes of s, at most limit, end on a character boundary.
int msg_text_cut(const std::string& s, int limit);

// "net: " + text on standard output while R3D_NET_LOG is honoured (asked once per process).
void net_log(const std::string& text);
// Whether R3D_NET_LOG is set, read at the first line; -1 until then (tests set -1 to read it again).
extern int net_log_state;

void net_put_u8(uint8_t* buf, int pos, int v);
void net_put_u32(uint8_t* buf, int pos, uint32_t v);
int net_get_u8(const uint8_t* buf, int pos);
uint32_t net_get_u32(const uint8_t* buf, int pos);
