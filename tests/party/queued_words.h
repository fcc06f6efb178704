// Party messages as 32-bit words: what was queued to a peer slot, and a message loaded as received.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/trip/toast.h"
#include "party/net.h"
#include "party/net_msg.h"

namespace partytest {

struct Sent {
    int kind;
    std::vector<int> w;
};

inline int bits_of(float f) {
    int v;
    std::memcpy(&v, &f, 4);
    return v;
}

inline float float_of(int v) {
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// What was queued to a peer slot since the last look, as words; the queue is emptied.
inline std::vector<Sent> sent(int slot) {
    std::vector<Sent> out;
    for (NetMsg* m : net_peers[slot].queue) {
        Sent s{m->kind, {}};
        for (int k = 0; k + 4 <= m->len; k += 4) s.w.push_back((int)net_get_u32(m->data, k));
        out.push_back(s);
        net_msg_free(m);
    }
    net_peers[slot].queue.clear();
    return out;
}

// Loads a message of words as received.
inline void receive(const std::vector<int>& words) {
    std::vector<uint8_t> b(words.size() * 4 + 4);
    for (size_t i = 0; i < words.size(); ++i) net_put_u32(b.data(), (int)i * 4, (uint32_t)words[i]);
    msg_in_load(b.data(), (int)words.size() * 4);
}

inline std::string last_toast() { return toast_lines.count ? toast_lines.text[toast_lines.count - 1] : ""; }

}  // namespace partytest
