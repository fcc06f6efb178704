/*
 * Feeds cut, bit-flipped and random input to the raw, zlib and gzip decoders. Only the intact
 * streams have a required result; for damaged ones any return value up to the capacity will do,
 * and the point is that decoding ends without touching memory outside its buffers. The seed is
 * fixed, so a failing run can be repeated.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "runtime/deflate.h"
#include "runtime/rnd.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The window bits choose the wrapper: -15 raw deflate, 15 zlib, 31 gzip. They must match the
// decoder number passed to decode.
Bytes pack(const Bytes& in, int level, int strategy, int window_bits) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, strategy);
    Bytes out(deflateBound(&z, in.size()) + 64);
    z.next_in = (Bytef*)in.data();
    z.avail_in = (uInt)in.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Decodes n bytes of s from an exactly sized heap copy into an exactly sized heap buffer.
int32_t decode(int kind, const Bytes& s, size_t n, int32_t cap) {
    std::unique_ptr<uint8_t[]> in(new uint8_t[n ? n : 1]);
    memcpy(in.get(), s.data(), n);
    std::unique_ptr<uint8_t[]> out(new uint8_t[cap ? cap : 1]);
    int32_t r = kind == 0   ? inflate_raw(in.get(), (int32_t)n, out.get(), cap)
                : kind == 1 ? zlib_inflate(in.get(), (int32_t)n, out.get(), cap)
                            : gzip_inflate(in.get(), (int32_t)n, out.get(), cap);
    EXPECT_LE(r, cap);
    return r;
}

}  // namespace

TEST(InflateFuzz, TruncatedAndFlippedStreams) {
    rnd_seed(4242);
    Bytes text(6000);
    // The phrase has 21 characters, so the index stays short of its closing zero. Changing every
    // 97th byte breaks up the repeats.
    for (size_t i = 0; i < text.size(); ++i) text[i] = (uint8_t)("trail camp lake fire "[i % 21] ^ (i % 97 == 0 ? 5 : 0));
    const int32_t cap = (int32_t)text.size();
    struct Kind {
        int level, strategy, window_bits, entry;
    };
    // Level 0 gives stored blocks and Z_FIXED gives fixed Huffman codes; the last number picks the
    // decoder.
    const Kind kinds[] = {{0, Z_DEFAULT_STRATEGY, -15, 0}, {6, Z_FIXED, -15, 0}, {9, Z_DEFAULT_STRATEGY, -15, 0},
                          {6, Z_RLE, 15, 1},           {6, Z_DEFAULT_STRATEGY, 31, 2}};
    for (const Kind& k : kinds) {
        Bytes s = pack(text, k.level, k.strategy, k.window_bits);
        ASSERT_EQ(decode(k.entry, s, s.size(), cap), cap);
        // Streams under 300 bytes are cut at every length, longer ones at no more than 300 places.
        for (size_t cut = 0; cut < s.size(); cut += 1 + s.size() / 300) decode(k.entry, s, cut, cap);
        for (int round = 0; round < 1500; ++round) {
            Bytes t = s;
            int flips = 1 + rnd_below(4);
            for (int f = 0; f < flips; ++f) t[(size_t)rnd_below((int)t.size())] ^= (uint8_t)(1 << rnd_below(8));
            decode(k.entry, t, t.size(), cap);
            // The same damage with a smaller output buffer also tests the stop at the capacity.
            decode(k.entry, t, t.size(), 1 + rnd_below(cap));
        }
    }
    // Noise from the first byte on.
    for (int round = 0; round < 3000; ++round) {
        Bytes t((size_t)(1 + rnd_below(400)));
        for (auto& b : t) b = (uint8_t)rnd_below(256);
        decode(round % 3, t, t.size(), 1 + rnd_below(70000));
    }
}
