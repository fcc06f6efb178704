#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "runtime/deflate.h"
#include "runtime/rnd.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Compresses with zlib: window_bits -15 raw, 15 zlib, 31 gzip.
Bytes zlib_pack(const Bytes& in, int level, int strategy, int window_bits) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, window_bits, 9, strategy), Z_OK);
    Bytes out(deflateBound(&z, in.size()) + 64);
    z.next_in = (Bytef*)in.data();
    z.avail_in = (uInt)in.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Decodes with zlib as the standard decoder; empty on failure.
Bytes zlib_unpack_raw(const Bytes& in, size_t cap) {
    z_stream z{};
    inflateInit2(&z, -15);
    Bytes out(cap);
    z.next_in = (Bytef*)in.data();
    z.avail_in = (uInt)in.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    int r = inflate(&z, Z_FINISH);
    out.resize(r == Z_STREAM_END ? z.total_out : 0);
    inflateEnd(&z);
    return out;
}

Bytes sample(const std::string& kind, size_t n) {
    Bytes b(n);
    rnd_seed(1234);
    const char* words[] = {"tent ", "fire ", "lake ", "trail ", "pine ", "ridge ", "camp "};
    std::string t;
    for (size_t i = 0; i < n; ++i) {
        if (kind == "text") {
            if (t.empty()) t = words[rnd_below(7)];
            b[i] = (uint8_t)t[0];
            t.erase(0, 1);
        } else if (kind == "random") {
            b[i] = (uint8_t)rnd_below(256);
        } else if (kind == "runs") {
            b[i] = (uint8_t)((i / 700) * 37);
        } else {  // "mixed": repeats at every distance up to the window with noise between
            b[i] = i > 40000 && rnd_below(4) ? b[i - 1 - (size_t)rnd_below(32768)] : (uint8_t)rnd_below(16);
        }
    }
    return b;
}

int32_t raw(const Bytes& s, Bytes& out) { return inflate_raw(s.data(), (int32_t)s.size(), out.data(), (int32_t)out.size()); }

// Deflate bit writer: header fields least significant bit first, Huffman codes most significant bit first.
struct BitWriter {
    Bytes out;
    int used = 8;
    void bit(int b) {
        if (used == 8) {
            out.push_back(0);
            used = 0;
        }
        out.back() |= (uint8_t)((b & 1) << used++);
    }
    void bits(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bit((int)(v >> i));
    }
    void code(uint32_t c, int n) {
        for (int i = n - 1; i >= 0; --i) bit((int)(c >> i));
    }
    void fixed_sym(int s) {
        if (s < 144) code(0x30 + s, 8);
        else if (s < 256) code(0x190 + s - 144, 9);
        else if (s < 280) code(s - 256, 7);
        else code(0xC0 + s - 280, 8);
    }
    // A length/distance pair in a fixed block.
    void fixed_match(int len, int dist) {
        int li = 28;
        while (inflate_len_base(li) > len) --li;
        fixed_sym(257 + li);
        bits(len - inflate_len_base(li), inflate_len_extra(li));
        int di = 29;
        while (inflate_dist_base(di) > dist) --di;
        code(di, 5);
        bits(dist - inflate_dist_base(di), inflate_dist_extra(di));
    }
};

}  // namespace

TEST(Inflate, ZlibStreamsOfEveryBlockKindDecodeToTheirInput) {
    struct Case {
        const char* kind;
        size_t n;
        int level, strategy;
    };
    const Case cases[] = {
        {"text", 0, 6, Z_DEFAULT_STRATEGY},   {"text", 1, 6, Z_DEFAULT_STRATEGY},
        {"text", 200000, 0, Z_DEFAULT_STRATEGY},  // stored blocks
        {"text", 200000, 6, Z_FIXED},         {"text", 300000, 9, Z_DEFAULT_STRATEGY},
        {"random", 100000, 6, Z_DEFAULT_STRATEGY}, {"runs", 100000, 6, Z_RLE},
        {"mixed", 400000, 6, Z_DEFAULT_STRATEGY},  {"mixed", 100000, 1, Z_HUFFMAN_ONLY},
    };
    // Both fast loops: the wide one where the CPU has it, and the portable one.
    for (int wide : {1, 0})
    for (const Case& c : cases) {
        inflate_wide_avx2_allow(wide);
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.n) + " level " + std::to_string(c.level) +
                     (wide ? "" : " portable"));
        Bytes in = sample(c.kind, c.n);
        Bytes out(c.n + 1);
        Bytes r = zlib_pack(in, c.level, c.strategy, -15);
        ASSERT_EQ(raw(r, out), (int32_t)c.n);
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
        Bytes z = zlib_pack(in, c.level, c.strategy, 15);
        EXPECT_EQ(zlib_inflate(z.data(), (int32_t)z.size(), out.data(), (int32_t)out.size()), (int32_t)c.n);
        Bytes g = zlib_pack(in, c.level, c.strategy, 31);
        EXPECT_EQ(gzip_inflate(g.data(), (int32_t)g.size(), out.data(), (int32_t)out.size()), (int32_t)c.n);
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
    }
    inflate_wide_avx2_allow(1);
}

// Threads inflate side by side (the start-up decodes images on several): each stream decodes to
// its own input however the threads interleave.
TEST(Inflate, ThreadsDecodeSideBySide) {
    const char* kinds[4] = {"text", "mixed", "runs", "random"};
    Bytes in[4], packed[4];
    for (int k = 0; k < 4; ++k) {
        in[k] = sample(kinds[k], 300000);
        packed[k] = zlib_pack(in[k], 6, k == 2 ? Z_RLE : Z_DEFAULT_STRATEGY, 15);
    }
    int bad[4] = {};
    std::vector<std::thread> pool;
    for (int k = 0; k < 4; ++k)
        pool.emplace_back([&, k] {
            Bytes out(in[k].size());
            for (int round = 0; round < 20; ++round) {
                const int32_t n = zlib_inflate(packed[k].data(), (int32_t)packed[k].size(), out.data(), (int32_t)out.size());
                bad[k] += n != (int32_t)in[k].size() || out != in[k];
            }
        });
    for (std::thread& t : pool) t.join();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(bad[k], 0) << kinds[k];
}

TEST(Inflate, CapacityIsExact) {
    for (int level : {0, 6}) {
        Bytes in = sample("mixed", 50000);
        Bytes s = zlib_pack(in, level, Z_DEFAULT_STRATEGY, -15);
        Bytes exact(in.size()), short_by_one(in.size() - 1);
        EXPECT_EQ(raw(s, exact), (int32_t)in.size()) << level;
        EXPECT_EQ(raw(s, short_by_one), -1) << level;
    }
    // A 258-byte match at distance 1 ending exactly at the capacity, and one byte short.
    BitWriter w;
    w.bits(1, 1);
    w.bits(1, 2);
    w.fixed_sym('z');
    w.fixed_match(258, 1);
    w.fixed_sym(256);
    Bytes out(259);
    ASSERT_EQ(raw(w.out, out), 259);
    EXPECT_EQ(out, Bytes(259, 'z'));
    Bytes small(258);
    EXPECT_EQ(raw(w.out, small), -1);
}

// Every distance from 1 to 70 with lengths from 3 to past 258, both Huffman kinds: each way the match
// copy can go, at the start of a copy and past its first words.
TEST(Inflate, MatchesAtEveryShortDistance) {
    Bytes in;
    rnd_seed(99);
    for (int k = 0; k < 2000; ++k) {
        const int d = 1 + k % 70, len = 3 + (k * 37) % 300;
        for (int i = 0; i < d; ++i) in.push_back((uint8_t)rnd_below(256));
        for (int i = 0; i < len; ++i) in.push_back(in[in.size() - (size_t)d]);
    }
    for (int wide : {1, 0})
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
            inflate_wide_avx2_allow(wide);
            Bytes s = zlib_pack(in, 9, strategy, -15);
            Bytes out(in.size());
            ASSERT_EQ(raw(s, out), (int32_t)in.size()) << strategy << " wide " << wide;
            EXPECT_EQ(out, in) << strategy << " wide " << wide;
        }
    inflate_wide_avx2_allow(1);
}

TEST(Inflate, HandMadeStreams) {
    struct Case {
        const char* name;
        void (*make)(BitWriter&);
        int32_t result;
        const char* text;
    };
    const Case cases[] = {
        {"empty stored block", [](BitWriter& w) { w.bits(1, 1); w.bits(0, 2); w.bits(0, 5); w.bits(0, 16); w.bits(0xFFFF, 16); }, 0, ""},
        {"nlen not the complement",
         [](BitWriter& w) { w.bits(1, 1); w.bits(0, 2); w.bits(0, 5); w.bits(2, 16); w.bits(0x1234, 16); w.bits('o', 8); w.bits('k', 8); },
         2, "ok"},
        {"stored data cut short",
         [](BitWriter& w) { w.bits(1, 1); w.bits(0, 2); w.bits(0, 5); w.bits(3, 16); w.bits(0xFFFC, 16); w.bits('o', 8); }, -1, ""},
        {"distance equal to the output",
         [](BitWriter& w) { w.bits(1, 1); w.bits(1, 2); for (char c : std::string("abc")) w.fixed_sym(c); w.fixed_match(3, 3); w.fixed_sym(256); },
         6, "abcabc"},
        {"distance beyond the output",
         [](BitWriter& w) { w.bits(1, 1); w.bits(1, 2); for (char c : std::string("abc")) w.fixed_sym(c); w.fixed_match(3, 4); w.fixed_sym(256); },
         -1, ""},
        {"length symbol 286", [](BitWriter& w) { w.bits(1, 1); w.bits(1, 2); w.fixed_sym('a'); w.fixed_sym(286); w.code(0, 5); w.fixed_sym(256); }, -1, ""},
        {"distance symbol 30", [](BitWriter& w) { w.bits(1, 1); w.bits(1, 2); w.fixed_sym('a'); w.fixed_sym(257); w.code(30, 5); w.fixed_sym(256); }, -1, ""},
        {"block type 3", [](BitWriter& w) { w.bits(1, 1); w.bits(3, 2); w.bits(0, 16); }, -1, ""},
        {"non-final block without a successor", [](BitWriter& w) { w.bits(0, 1); w.bits(1, 2); w.fixed_sym('a'); w.fixed_sym(256); }, -1, ""},
        {"HLIT 287", [](BitWriter& w) { w.bits(1, 1); w.bits(2, 2); w.bits(30, 5); w.bits(0, 5); w.bits(0, 4); w.bits(0, 32); }, -1, ""},
        {"HDIST 31", [](BitWriter& w) { w.bits(1, 1); w.bits(2, 2); w.bits(0, 5); w.bits(30, 5); w.bits(0, 4); w.bits(0, 32); }, -1, ""},
        {"first code length is a repeat",
         [](BitWriter& w) {
             w.bits(1, 1); w.bits(2, 2); w.bits(0, 5); w.bits(0, 5);
             w.bits(0, 4);                                       // four code-length lengths: 16, 17, 18, 0
             w.bits(1, 3); w.bits(0, 3); w.bits(0, 3); w.bits(1, 3);  // 0 -> code 0, 16 -> code 1
             w.code(1, 1); w.bits(0, 2); w.bits(0, 32);
         },
         -1, ""},
    };
    for (const Case& c : cases) {
        BitWriter w;
        c.make(w);
        w.bits(0, 8);
        Bytes out(64);
        int32_t r = raw(w.out, out);
        EXPECT_EQ(r, c.result) << c.name;
        if (r > 0) {
            EXPECT_EQ(std::string((const char*)out.data(), (size_t)r), c.text) << c.name;
        }
    }
}

namespace {

// A dynamic block with 'A' and end-of-block as 1-bit codes. With overshoot its last code length is a zero run
// of 11 that runs 10 past the 258 lengths declared (no distance code); else the one distance code has 1 bit.
void dynamic_block(BitWriter& w, int final, bool overshoot) {
    w.bits(final, 1);
    w.bits(2, 2);
    w.bits(0, 5);   // HLIT 257
    w.bits(0, 5);   // HDIST 1
    w.bits(14, 4);  // HCLEN 18: up to symbol 1 in the code-length order
    const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (int i = 0; i < 18; ++i) w.bits(order[i] == 1 || order[i] == 18 ? 1 : 0, 3);  // 1 -> code 0, 18 -> code 1
    auto zeros = [&](int n) {
        w.code(1, 1);
        w.bits(n - 11, 7);
    };
    zeros(65);
    w.code(0, 1);  // 'A': length 1
    zeros(138);
    zeros(52);
    w.code(0, 1);  // end of block: length 1
    if (overshoot) zeros(11);
    else w.code(0, 1);
    w.code(0, 1);
    w.code(0, 1);
    w.code(1, 1);  // "AA", end of block
}

}  // namespace

TEST(Inflate, DynamicBlockRepeatPastTheEndAndStoredBlockAfterAShortEndCode) {
    BitWriter w;
    dynamic_block(w, 1, true);
    Bytes out(16);
    ASSERT_EQ(raw(w.out, out), 2);
    EXPECT_EQ(out[0], 'A');

    // The stored block's length field starts at the byte after the 1-bit end code.
    BitWriter s;
    dynamic_block(s, 0, false);
    s.bits(1, 1);
    s.bits(0, 2);
    s.used = 8;
    // 40 stored bytes: the end code is met with input to spare, where whole bytes already loaded must go back.
    for (int v : {40, 0, 0xD7, 0xFF}) s.out.push_back((uint8_t)v);
    for (int i = 0; i < 40; ++i) s.out.push_back((uint8_t)('a' + i % 26));
    Bytes ours(64);
    int32_t n = raw(s.out, ours);
    Bytes ref = zlib_unpack_raw(s.out, 64);
    ASSERT_EQ(n, 42);
    ours.resize(42);
    EXPECT_EQ(ours, ref);

    // zlib switching levels mid-stream: dynamic, fixed and stored blocks one after another.
    Bytes in = sample("mixed", 300000);
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes packed(deflateBound(&z, in.size()) * 2 + 1024);
    z.next_out = packed.data();
    z.avail_out = (uInt)packed.size();
    const int levels[] = {6, 0, 1, 0, 9, 0};
    for (int part = 0; part < 6; ++part) {
        if (part) deflateParams(&z, levels[part], part == 4 ? Z_FIXED : Z_DEFAULT_STRATEGY);
        z.next_in = in.data() + part * 50000;
        z.avail_in = 50000;
        deflate(&z, part == 5 ? Z_FINISH : Z_NO_FLUSH);
    }
    packed.resize(z.total_out);
    deflateEnd(&z);
    Bytes out2(in.size());
    ASSERT_EQ(raw(packed, out2), (int32_t)in.size());
    EXPECT_EQ(out2, in);
}

// A dynamic block whose last two code lengths start fewer bits before the end of the input than the
// longest code-length code has: they decode all the same. The first code-length code set is complete;
// the second leaves codes free (which no length here uses) and has longer codes, so it lists one field
// less to end on the same bit.
TEST(Inflate, CodeLengthsInTheLastBitsOfTheInput) {
    for (bool complete : {true, false}) {
        BitWriter w;
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);   // HLIT 257
        w.bits(0, 5);   // HDIST 1
        const int hclen = complete ? 19 : 18;
        w.bits(hclen - 4, 4);
        const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        // 1 -> code 0 and 18 -> code 1 (complete), or 1 -> 0, 18 -> 10, 2 -> 110 (incomplete).
        for (int i = 0; i < hclen; ++i) {
            const int sym = order[i];
            w.bits(complete ? (sym == 1 || sym == 18 ? 1 : 0) : (sym == 1 ? 1 : sym == 18 ? 2 : sym == 2 ? 3 : 0), 3);
        }
        auto one = [&] { w.code(0, 1); };
        auto zeros = [&](int n) {
            if (complete) w.code(1, 1);
            else w.code(2, 2);
            w.bits(n - 11, 7);
        };
        zeros(65);
        one();  // 'A'
        zeros(138);
        zeros(52);
        one();  // end of block
        one();  // the one distance code
        w.code(0, 1);  // 'A'
        w.code(1, 1);  // end of block
        SCOPED_TRACE(complete ? "complete" : "incomplete");
        ASSERT_EQ(w.out.size(), 13u);  // 103 bits: the last two code lengths start 5 and 4 bits before the end
        Bytes ref = zlib_unpack_raw(w.out, 16);
        Bytes out(16);
        const int32_t n = raw(w.out, out);
        ASSERT_EQ(n, 1);
        out.resize(1);
        if (complete) {
            EXPECT_EQ(out, ref);
        }
        EXPECT_EQ(out[0], 'A');
    }
}

TEST(Inflate, WrappersReadOnlyWhatTheyNeed) {
    Bytes in = sample("text", 5000);
    Bytes out(in.size());
    const int32_t n = (int32_t)in.size();
    Bytes r = zlib_pack(in, 6, Z_DEFAULT_STRATEGY, -15);

    // Bytes after the final block change nothing.
    Bytes tail = r;
    for (int v : {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3}) tail.push_back((uint8_t)v);
    EXPECT_EQ(raw(tail, out), n);

    // zlib: wrong check bits are accepted; the dictionary flag is not examined.
    Bytes z = {0x78, 0x00};
    z.insert(z.end(), r.begin(), r.end());
    EXPECT_EQ(zlib_inflate(z.data(), (int32_t)z.size(), out.data(), n), n);
    z[0] = 0x77;
    EXPECT_EQ(zlib_inflate(z.data(), (int32_t)z.size(), out.data(), n), -1);
    EXPECT_EQ(zlib_inflate(z.data(), 1, out.data(), n), -1);
    Bytes dict = {0x78, 0x20, 0x01, 0x01, 0x00, 0xFE, 0xFF, (uint8_t)'d'};  // dictionary id read as a stored block
    EXPECT_EQ(zlib_inflate(dict.data(), (int32_t)dict.size(), out.data(), n), 1);
    EXPECT_EQ(out[0], 'd');

    // gzip: extra field, name, comment and header CRC are skipped in that order.
    Bytes g = {0x1F, 0x8B, 8, 4 | 8 | 16 | 2, 0, 0, 0, 0, 0, 3, 3, 0, 'x', 'y', 'z'};
    for (const char* s : {"name.txt", "a comment"}) g.insert(g.end(), s, s + strlen(s) + 1);
    g.push_back(0xAA);
    g.push_back(0xBB);
    Bytes body = g;
    body.insert(body.end(), r.begin(), r.end());
    for (int i = 0; i < 8; ++i) body.push_back(0);
    EXPECT_EQ(gzip_inflate(body.data(), (int32_t)body.size(), out.data(), n), n);
    EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
    // A name with no terminating zero.
    Bytes noname = {0x1F, 0x8B, 8, 8, 0, 0, 0, 0, 0, 3};
    for (int i = 0; i < 20; ++i) noname.push_back('n');
    EXPECT_EQ(gzip_inflate(noname.data(), (int32_t)noname.size(), out.data(), n), -1);
    Bytes badmagic = body;
    badmagic[2] = 9;
    EXPECT_EQ(gzip_inflate(badmagic.data(), (int32_t)badmagic.size(), out.data(), n), -1);
}

TEST(Inflate, BitReaderAndTables) {
    const uint8_t src[2] = {0xA5, 0x0F};
    inflate_begin(src, 2);
    EXPECT_EQ(inflate_bits(3), 5u);
    EXPECT_EQ(inflate_bits(9), 500u);  // the 5 high bits of 0xA5, then 4 of 0x0F
    EXPECT_EQ(inflate_error(), 0);
    EXPECT_EQ(inflate_need(12), 12);
    EXPECT_EQ(inflate_error(), 0);
    EXPECT_EQ(inflate_bits(5), 0u);
    EXPECT_EQ(inflate_error(), 1);
    inflate_begin(src, 2);
    EXPECT_EQ(inflate_error(), 0);
    EXPECT_EQ(inflate_bits(16), 0x0FA5u);

    EXPECT_EQ(inflate_len_base(0), 3);
    EXPECT_EQ(inflate_len_base(8), 11);
    EXPECT_EQ(inflate_len_extra(8), 1);
    EXPECT_EQ(inflate_len_base(27), 227);
    EXPECT_EQ(inflate_len_extra(27), 5);
    EXPECT_EQ(inflate_len_base(28), 258);
    EXPECT_EQ(inflate_len_extra(28), 0);
    EXPECT_EQ(inflate_dist_base(4), 5);
    EXPECT_EQ(inflate_dist_extra(4), 1);
    EXPECT_EQ(inflate_dist_base(29), 24577);
    EXPECT_EQ(inflate_dist_extra(29), 13);

    // A code table with a code longer than the fast table decodes through the bit-by-bit path.
    uint8_t lens[4] = {1, 2, 12, 12};
    int32_t* t = inflate_table_alloc(4);
    inflate_table_build(t, lens, 4);
    BitWriter w;
    w.code(0, 1);        // symbol 0
    w.code(0xC01, 12);   // symbol 3 (codes 0, 10, 110000000000, 110000000001)
    w.code(2, 2);        // symbol 1
    w.code(0xFFF, 12);   // no code of this incomplete set
    w.bits(0, 16);
    inflate_begin(w.out.data(), (int32_t)w.out.size());
    EXPECT_EQ(inflate_symbol(t), 0);
    EXPECT_EQ(inflate_symbol(t), 3);
    EXPECT_EQ(inflate_symbol(t), 1);
    EXPECT_EQ(inflate_symbol(t), -1);
    inflate_table_free(t);
}
