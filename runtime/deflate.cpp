#include "runtime/deflate.h"

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// The stream being decoded. The bit buffer holds at most 32 bits between operations; the fast loop
// widens it to 64 bits locally and hands back whole unconsumed bytes when it stops.
struct InflateStream {
    const uint8_t* src;
    int32_t len;
    int32_t pos;
    uint32_t buf;
    int32_t cnt;
    int32_t err;
};

// The stream and a dynamic block's tables are each thread's own, so that threads inflate side by
// side; the fixed tables are built once and only read.
thread_local InflateStream st;

int32_t len_base[29], len_extra[29], dist_base[30], dist_extra[30];

constexpr int32_t FAST_BITS = 10;
constexpr int32_t FAST = 16;                 // offset of the fast table in a code table
constexpr int32_t SYMS = 16 + 1024;          // offset of the symbol list
constexpr int32_t LIT_SIZE = SYMS + 288;
constexpr int32_t DIST_SIZE = SYMS + 30;
constexpr int32_t CL_SIZE = SYMS + 19;

int32_t fixed_lit[LIT_SIZE], fixed_dist[DIST_SIZE];

constexpr int32_t LIT_ROOT = 11, DIST_ROOT = 8;
bool wide_build(uint32_t* t, const uint8_t* lens, int32_t n, int32_t root, int dist);
extern uint32_t wide_fixed_lit[], wide_fixed_dist[];

void inflate_tables_build() {
    int32_t base = 3;
    for (int i = 0; i < 28; ++i) {
        int32_t extra = i < 8 ? 0 : (i - 4) / 4;
        len_base[i] = base;
        len_extra[i] = extra;
        base += 1 << extra;
    }
    len_base[28] = 258;
    len_extra[28] = 0;
    base = 1;
    for (int i = 0; i < 30; ++i) {
        int32_t extra = i < 4 ? 0 : (i - 2) / 2;
        dist_base[i] = base;
        dist_extra[i] = extra;
        base += 1 << extra;
    }
    uint8_t lens[288];
    for (int i = 0; i < 288; ++i) lens[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    inflate_table_build(fixed_lit, lens, 288);
    for (int i = 0; i < 30; ++i) lens[i] = 5;
    inflate_table_build(fixed_dist, lens, 30);
    for (int i = 0; i < 288; ++i) lens[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    wide_build(wide_fixed_lit, lens, 288, LIT_ROOT, 0);
    for (int i = 0; i < 30; ++i) lens[i] = 5;
    wide_build(wide_fixed_dist, lens, 30, DIST_ROOT, 1);
}

void inflate_init() {
    static const bool ready = (inflate_tables_build(), true);
    (void)ready;
}

inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

inline uint32_t take_bit() {
    if (st.cnt == 0) {
        if (st.pos >= st.len) {
            st.err = 1;
            return 0;
        }
        st.buf = st.src[st.pos++];
        st.cnt = 8;
    }
    uint32_t b = st.buf & 1;
    st.buf >>= 1;
    st.cnt -= 1;
    return b;
}

// Canonical bit-by-bit decode from a 64-bit buffer that holds at least 15 bits.
inline int32_t symbol_slow64(const int32_t* t, uint64_t b, int32_t* used) {
    int32_t code = 0, first = 0, index = 0;
    for (int32_t l = 1; l <= 15; ++l) {
        code |= (int32_t)(b & 1);
        b >>= 1;
        int32_t count = t[l];
        if (code - first < count) {
            *used = l;
            return t[SYMS + index + code - first];
        }
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return -1;
}

// Decodes symbols while at least 8 input bytes remain: 1 at the end of the block, -1 on failure,
// 0 when the input runs low (the caller continues byte by byte).
int32_t decode_fast(uint8_t* dst, int32_t* outp, int32_t cap, const int32_t* lit, const int32_t* dist) {
    const uint8_t* src = st.src;
    int32_t pos = st.pos;
    const int32_t lim = st.len - 8;
    uint64_t b = st.buf;
    int32_t n = st.cnt;
    int32_t out = *outp;
    int32_t res = 0;
    const int32_t* lf = lit + FAST;
    const int32_t* df = dist + FAST;
    while (pos <= lim) {
        b |= load64(src + pos) << n;
        pos += (63 - n) >> 3;
        n |= 56;
        int32_t e = lf[b & 1023];
        int32_t sym, l;
        if (e) {
            sym = e & 0xFFFF;
            l = e >> 16;
        } else if ((sym = symbol_slow64(lit, b, &l)) < 0) {
            res = -1;
            break;
        }
        b >>= l;
        n -= l;
        if (sym < 256) {
            if (out >= cap) {
                res = -1;
                break;
            }
            dst[out++] = (uint8_t)sym;
            // A second literal without a refill while the buffer still holds a whole code.
            if (n >= 15) {
                e = lf[b & 1023];
                if (e && (e & 0xFFFF) < 256) {
                    if (out >= cap) {
                        res = -1;
                        break;
                    }
                    dst[out++] = (uint8_t)e;
                    b >>= e >> 16;
                    n -= e >> 16;
                }
            }
            continue;
        }
        if (sym == 256) {
            res = 1;
            break;
        }
        if (sym >= 286) {
            res = -1;
            break;
        }
        int32_t i = sym - 257;
        int32_t x = len_extra[i];
        int32_t length = len_base[i] + (int32_t)(b & ((1u << x) - 1));
        b >>= x;
        n -= x;
        e = df[b & 1023];
        int32_t ds;
        if (e) {
            ds = e & 0xFFFF;
            l = e >> 16;
        } else if ((ds = symbol_slow64(dist, b, &l)) < 0) {
            res = -1;
            break;
        }
        b >>= l;
        n -= l;
        if (ds > 29) {
            res = -1;
            break;
        }
        x = dist_extra[ds];
        int32_t d = dist_base[ds] + (int32_t)(b & ((1u << x) - 1));
        b >>= x;
        n -= x;
        if (d > out || length > cap - out) {
            res = -1;
            break;
        }
        uint8_t* o = dst + out;
        const uint8_t* s = o - d;
        uint8_t* end = o + length;
        if (d >= 16 && cap - out >= length + 16) {
            do {
                memcpy(o, s, 16);
                o += 16;
                s += 16;
            } while (o < end);
        } else if (d >= 8 && cap - out >= length + 8) {
            do {
                memcpy(o, s, 8);
                o += 8;
                s += 8;
            } while (o < end);
        } else if (d == 1) {
            memset(o, *s, (size_t)length);
        } else {
            while (o < end) *o++ = *s++;
        }
        out += length;
    }
    pos -= n >> 3;
    n &= 7;
    st.pos = pos;
    st.buf = (uint32_t)(b & ((1u << n) - 1));
    st.cnt = n;
    *outp = out;
    return res;
}

// Tables of the wide loop, for code sets that do not over-subscribe the code space (every stream a
// DEFLATE writer makes; the canonical tables above decide the others). An 11-bit (literal/length) or
// 8-bit (distance) first level, and second levels for longer codes. An entry:
//   bits 0-4   bits taken at this level: the code's and the extra bits of a length or a distance
//              (a pointer entry: the first level's bits)
//   bits 8-11  bits of the code at this level, where the extra bits start (a pointer entry: the
//              index bits of the second level)
//   bit 12     no code here, or a symbol a stream may not use
//   bit 13     end of block
//   bit 14     pointer to the second level that starts at the value
//   bit 15     literal
//   bits 16-31 the literal byte, the length or distance base, or the second level's start
// (One entry for two literals would take fewer steps, but a store and an output position that wait on
// the entry slow the matches after it more than that gains.)
constexpr uint32_t E_BAD = 1u << 12, E_END = 1u << 13, E_SUB = 1u << 14, E_LIT = 1u << 15;
// Each code longer than the first level opens at most one second level of at most 2^(15 - root) entries.
constexpr int32_t WIDE_LIT_SIZE = (1 << LIT_ROOT) + 288 * (1 << (15 - LIT_ROOT));
constexpr int32_t WIDE_DIST_SIZE = (1 << DIST_ROOT) + 30 * (1 << (15 - DIST_ROOT));

thread_local uint32_t wide_lit[WIDE_LIT_SIZE], wide_dist[WIDE_DIST_SIZE];

constexpr auto bit_reverse8 = [] {
    struct Table {
        uint8_t v[256];
        constexpr uint8_t operator[](uint32_t i) const { return v[i]; }
    } t{};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        for (int q = 0; q < 8; ++q) r |= ((i >> q) & 1) << (7 - q);
        t.v[i] = (uint8_t)r;
    }
    return t;
}();
// The code lengths of the dynamic block being decoded.
thread_local uint8_t dyn_lens[320];
thread_local int32_t dyn_hlit, dyn_hdist;
uint32_t wide_fixed_lit[WIDE_LIT_SIZE], wide_fixed_dist[WIDE_DIST_SIZE];

// The entry of a symbol whose code has l bits at its level.
inline uint32_t wide_symbol(int32_t sym, int dist, uint32_t l) {
    uint32_t base = 0, extra = 0, flag = 0;
    if (dist) {
        if (sym >= 30) return E_BAD;
        base = (uint32_t)dist_base[sym];
        extra = (uint32_t)dist_extra[sym];
    } else if (sym < 256) {
        base = (uint32_t)sym;
        flag = E_LIT;
    } else if (sym == 256) {
        flag = E_END;
    } else if (sym < 286) {
        base = (uint32_t)len_base[sym - 257];
        extra = (uint32_t)len_extra[sym - 257];
    } else {
        return E_BAD;
    }
    return base << 16 | flag | l << 8 | (l + extra);
}

// false when the lengths over-subscribe the code space.
bool wide_build(uint32_t* t, const uint8_t* lens, int32_t n, int32_t root, int dist) {
    int32_t count[16] = {};
    for (int32_t s = 0; s < n; ++s) count[lens[s] & 15]++;
    count[0] = 0;
    int32_t left = 1;
    for (int l = 1; l <= 15; ++l) {
        left = 2 * left - count[l];
        if (left < 0) return false;
    }
    int32_t offs[16];
    offs[1] = 0;
    for (int l = 1; l < 15; ++l) offs[l + 1] = offs[l] + count[l];
    uint16_t sorted[288];
    for (int32_t s = 0; s < n; ++s)
        if (lens[s] & 15) sorted[offs[lens[s] & 15]++] = (uint16_t)s;
    const uint32_t size = 1u << root;
    uint32_t code = 0;
    int32_t k = 0;
    // The first level grows with the code length: the codes of l bits are written once into its first
    // 2^l entries, which are repeated into the next 2^l before the codes of l + 1 bits, so that each code
    // lands on every 2^l-th entry. Entries no code reaches stay without a code (only in an incomplete set).
    t[0] = t[1] = E_BAD;
    for (int32_t l = 1; l <= root; ++l, code <<= 1) {
        if (l > 1) memcpy(t + (1u << (l - 1)), t, sizeof(uint32_t) << (l - 1));
        for (int32_t j = 0; j < count[l]; ++j, ++k, ++code)
            t[(uint32_t)(bit_reverse8[code & 255] << 8 | bit_reverse8[(code >> 8) & 255]) >> (16 - l)] =
                wide_symbol(sorted[k], dist, (uint32_t)l);
    }
    uint32_t next_sub = size, prefix = ~0u, sub_start = 0, sub_bits = 0;
    for (int32_t l = root + 1; l <= 15; ++l, code <<= 1) {
        for (int32_t j = 0; j < count[l]; ++j, ++k, ++code) {
            const uint32_t rev =
                (uint32_t)(bit_reverse8[code & 255] << 8 | bit_reverse8[(code >> 8) & 255]) >> (16 - l);
            if ((rev & (size - 1)) != prefix) {
                // A second level as wide as the codes that share this first part need.
                prefix = rev & (size - 1);
                int32_t bits = l - root, len = l, room = 1 << bits, rem = count[l] - j;
                for (;;) {
                    room -= rem;
                    if (room <= 0 || len >= 15) break;
                    ++len;
                    ++bits;
                    room <<= 1;
                    rem = count[len];
                }
                sub_bits = (uint32_t)bits;
                sub_start = next_sub;
                next_sub += 1u << sub_bits;
                if (left > 0)
                    for (uint32_t i = 0; i < 1u << sub_bits; ++i) t[sub_start + i] = E_BAD;
                t[prefix] = E_SUB | sub_start << 16 | sub_bits << 8 | (uint32_t)root;
            }
            const int32_t rl = l - root;
            const uint32_t e = wide_symbol(sorted[k], dist, (uint32_t)rl);
            for (uint32_t idx = rev >> root; idx < 1u << sub_bits; idx += 1u << rl) t[sub_start + idx] = e;
        }
    }
    return true;
}

// Copies a match of length bytes from s, d (1..out) bytes back, with at least length + 42 bytes and 64
// bytes of room: whole words, up to 63 bytes past the match. From 32 bytes back, or from at least as far
// back as the match is long, 32 bytes at a time (one load and one store with AVX2): each load takes only
// bytes written before it, as far as the match goes. Below that a word never reads what the copy itself
// wrote: the match repeats its first d bytes, which are loaded once, or built in a register below 8.
__attribute__((always_inline)) inline void wide_copy(uint8_t* o, const uint8_t* s, uint32_t d, uint32_t length) {
    uint8_t* end = o + length;
    // The 32 bytes are loaded before they are stored: closer than 32 bytes back the two overlap, and
    // what the load finds past the match's own bytes lands past its end.
    const auto copy32 = [](uint8_t* to, const uint8_t* from) {
        typedef uint8_t Bytes32 __attribute__((vector_size(32)));
        Bytes32 w;
        memcpy(&w, from, 32);
        memcpy(to, &w, 32);
    };
    if (d >= (length < 32 ? length : 32u)) {
        copy32(o, s);
        if (length > 32)
            for (o += 32, s += 32; o < end; o += 32, s += 32) copy32(o, s);
    } else if (d >= 8) {
        // The d bytes as two words that may overlap, stored again every d bytes.
        uint8_t a[16], z[16];
        if (d >= 16) {
            memcpy(a, s, 16);
            memcpy(z, s + d - 16, 16);
            for (; o < end; o += d) {
                memcpy(o, a, 16);
                memcpy(o + d - 16, z, 16);
            }
        } else {
            memcpy(a, s, 8);
            memcpy(z, s + d - 8, 8);
            for (; o < end; o += d) {
                memcpy(o, a, 8);
                memcpy(o + d - 8, z, 8);
            }
        }
    } else if (d == 1) {
        uint64_t v = 0x0101010101010101ull * *s;
        for (int k = 0; k < 64; k += 8) memcpy(o + k, &v, 8);
        for (o += 64; o < end; o += 32)
            for (int k = 0; k < 32; k += 8) memcpy(o + k, &v, 8);
    } else {
        // The first d bytes repeated through a word (the bytes read past them are masked off), stored
        // every whole number of repeats that fits in it.
        uint64_t v = load64(s) & ((1ull << (8 * d)) - 1);
        v |= v << (8 * d);
        if (d < 4) v |= v << (16 * d);
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
        const uint32_t step = d * (8 / d);
        for (; o < end; o += step) memcpy(o, &v, 8);
    }
}

// The wide loop: decodes while at least 24 input bytes and 300 bytes of room remain (one step writes
// at most 3 literals and a match of 258 bytes, and a copy writes at most 64 bytes or 31 past the match),
// with one refill for a literal run or a length and one for its distance. 1 at the end of the block,
// -1 on failure, 0 when the input or the room runs low. Built twice: for any x86-64 and with BMI2's
// shifts and AVX2's 32-byte copies.
// The low n bits of x, n being the low 6 bits of an entry (its low byte, whose top bits are clear in a
// length or distance entry); with BMI2 one instruction that reads the low byte itself.
template <bool BMI2>
__attribute__((always_inline)) inline uint64_t wide_low(uint64_t x, uint32_t n) {
#if defined(__x86_64__)
    if constexpr (BMI2) {
        uint64_t r;
        __asm__("bzhiq %q2, %1, %0" : "=r"(r) : "r"(x), "r"(n));
        return r;
    }
#endif
    return x & ((1ull << (n & 63)) - 1);
}

template <bool BMI2>
__attribute__((always_inline)) inline int32_t decode_wide_body(uint8_t* dst, int32_t* outp, int32_t cap,
                                                              const uint32_t* lt, const uint32_t* dt) {
    // Up to three refills come before the input is checked again: each loads 8 bytes and moves on at most 7.
    if (st.pos > st.len - 24 || *outp > cap - 300) return 0;
    const uint8_t* ip = st.src + st.pos;
    const uint8_t* const ip_lim = st.src + (st.len - 24);
    uint8_t* op = dst + *outp;
    uint8_t* const op_lim = dst + (cap - 300);
    uint64_t b = st.buf;
    // The bits held are the low 6 bits of n: whole entries are taken off it, their flags and values
    // falling above those bits.
    uint32_t n = (uint32_t)st.cnt;
    int32_t res = 0;
    constexpr uint32_t LM = (1u << LIT_ROOT) - 1, DM = (1u << DIST_ROOT) - 1;
    // Whole bytes up to at least 56 bits; the bits above n are the next input's, taken only by a later refill.
    // A refill leaves all 64 bits the input's, so at least n + 1 bits are there to look up with: a lookup
    // goes before the refill that follows it, and so off the refill's latency.
#define WIDE_REFILL()                        \
    do {                                     \
        b |= load64(ip) << (n & 63);         \
        ip += 7 - ((n >> 3) & 7);            \
        n |= 56;                             \
    } while (0)
    // The low 6 bits of an entry are the bits it takes (a shift by the entry is a shift by those).
#define WIDE_TAKE(entry)  \
    do {                  \
        b >>= (entry)&63; \
        n -= (entry);     \
    } while (0)
#define WIDE_LIT(entry) *op++ = (uint8_t)((entry) >> 16)
    WIDE_REFILL();
    // The entry of the next literal/length code is looked up as soon as its bits are there.
    uint32_t e = lt[b & LM];
    do {
        if (e & E_LIT) {
            // Three literal entries of at most 15 bits each fit in one refill.
            WIDE_TAKE(e);
            uint32_t lit = e;
            e = lt[b & LM];
            WIDE_LIT(lit);
            if (e & E_LIT) {
                WIDE_TAKE(e);
                lit = e;
                e = lt[b & LM];
                WIDE_LIT(lit);
                if (e & E_LIT) {
                    WIDE_TAKE(e);
                    lit = e;
                    e = lt[b & LM];
                    WIDE_REFILL();
                    WIDE_LIT(lit);
                    continue;
                }
            }
        }
        // At least 26 bits are held here: a code of 15 bits and 5 extra bits. A length is the common
        // case; a second level, the end of the block and a bad code share one test.
        if (__builtin_expect(e & (E_SUB | E_BAD | E_END), 0)) {
            if (e & E_SUB) {
                n &= 63;
                b >>= LIT_ROOT;
                n -= LIT_ROOT;
                e = lt[(e >> 16) + (uint32_t)(b & ((1u << ((e >> 8) & 15)) - 1))];
                if (e & E_LIT) {
                    WIDE_TAKE(e);
                    WIDE_LIT(e);
                    e = lt[b & LM];
                    WIDE_REFILL();
                    continue;
                }
            }
            if (e & (E_BAD | E_END)) {
                if (e & E_END) {
                    WIDE_TAKE(e);
                    res = 1;
                } else {
                    res = -1;
                }
                break;
            }
        }
        uint64_t saved = b;
        WIDE_TAKE(e);
        const uint32_t length = (e >> 16) + (uint32_t)(wide_low<BMI2>(saved, e) >> ((e >> 8) & 63));
        // At most 42 bits were taken since the last refill: the distance's 8 bits are there. Enough bits
        // for its code and extra bits (28), and then still for the next code's lookup (11, less the one
        // bit above n).
        e = dt[b & DM];
        if ((n & 63) < 38) WIDE_REFILL();
        if (__builtin_expect(e & (E_SUB | E_BAD), 0)) {
            if (e & E_SUB) {
                n &= 63;
                b >>= DIST_ROOT;
                n -= DIST_ROOT;
                e = dt[(e >> 16) + (uint32_t)(b & ((1u << ((e >> 8) & 15)) - 1))];
            }
            if (e & E_BAD) {
                res = -1;
                break;
            }
        }
        saved = b;
        WIDE_TAKE(e);
        const uint32_t d = (e >> 16) + (uint32_t)(wide_low<BMI2>(saved, e) >> ((e >> 8) & 63));
        if (d > (uint32_t)(op - dst)) {
            res = -1;
            break;
        }
        // The next code's entry before the copy, so that the two overlap.
        e = lt[b & LM];
        WIDE_REFILL();
        wide_copy(op, op - d, d, length);
        op += length;
    } while (ip <= ip_lim && op <= op_lim);
#undef WIDE_REFILL
#undef WIDE_TAKE
#undef WIDE_LIT
    n &= 63;
    ip -= n >> 3;
    n &= 7;
    st.pos = (int32_t)(ip - st.src);
    st.buf = (uint32_t)(b & ((1u << n) - 1));
    st.cnt = (int32_t)n;
    *outp = (int32_t)(op - dst);
    return res;
}

int32_t decode_wide_plain(uint8_t* dst, int32_t* outp, int32_t cap, const uint32_t* lt, const uint32_t* dt) {
    return decode_wide_body<false>(dst, outp, cap, lt, dt);
}

#if defined(__x86_64__)
__attribute__((target("bmi2,avx2"))) int32_t decode_wide_avx2(uint8_t* dst, int32_t* outp, int32_t cap,
                                                             const uint32_t* lt, const uint32_t* dt) {
    return decode_wide_body<true>(dst, outp, cap, lt, dt);
}
#endif

// Cleared by inflate_wide_avx2_allow(0), so that the portable loop can be tested on any CPU.
std::atomic<int> wide_avx2_allowed{1};

int32_t decode_wide(uint8_t* dst, int32_t* outp, int32_t cap, const uint32_t* lt, const uint32_t* dt) {
#if defined(__x86_64__)
    static const bool wide_avx2 = __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("avx2");
    if (wide_avx2 && wide_avx2_allowed.load(std::memory_order_relaxed))
        return decode_wide_avx2(dst, outp, cap, lt, dt);
#endif
    return decode_wide_plain(dst, outp, cap, lt, dt);
}

// The codes of one block; the new output position, or -1.
// With the wide tables given, lit and dist are built from the block's code lengths when late is set
// and the wide loop stops short of the block's end.
int32_t decode_codes(uint8_t* dst, int32_t out, int32_t cap, int32_t* lit, int32_t* dist, const uint32_t* wlit,
                     const uint32_t* wdist, bool late) {
    if (wlit) {
        int32_t r = decode_wide(dst, &out, cap, wlit, wdist);
        if (r > 0) return out;
        if (r < 0) return -1;
        if (late) {
            inflate_table_build(lit, dyn_lens, dyn_hlit);
            inflate_table_build(dist, dyn_lens + dyn_hlit, dyn_hdist);
        }
    }
    for (;;) {
        if (st.len - st.pos >= 8) {
            int32_t r = decode_fast(dst, &out, cap, lit, dist);
            if (r > 0) return out;
            if (r < 0) return -1;
        }
        // The tail of the input, one symbol at a time.
        int32_t sym = inflate_symbol(lit);
        if (sym == 256) return out;
        if (sym < 0 || st.err) return -1;
        if (sym < 256) {
            if (out >= cap) return -1;
            dst[out++] = (uint8_t)sym;
            continue;
        }
        if (sym >= 286) return -1;
        int32_t i = sym - 257;
        int32_t length = len_base[i] + (int32_t)inflate_bits(len_extra[i]);
        int32_t ds = inflate_symbol(dist);
        if (ds < 0 || ds > 29) return -1;
        int32_t d = dist_base[ds] + (int32_t)inflate_bits(dist_extra[ds]);
        if (d > out || length > cap - out) return -1;
        for (int32_t k = 0; k < length; ++k, ++out) dst[out] = dst[out - d];
    }
}

// Reads the code lengths and builds both kinds of tables; *wide says whether the wide ones hold.
bool read_dynamic(int32_t* lit, int32_t* dist, bool* wide) {
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int32_t hlit = (int32_t)inflate_bits(5) + 257;
    int32_t hdist = (int32_t)inflate_bits(5) + 1;
    int32_t hclen = (int32_t)inflate_bits(4) + 4;
    if (hlit > 286 || hdist > 30) return false;
    uint8_t cl[19] = {};
    for (int32_t i = 0; i < hclen; ++i) cl[order[i]] = (uint8_t)inflate_bits(3);
    // Code-length codes have at most 7 bits: one lookup in a 7-bit wide table while 7 bits are held, the
    // canonical table (made when first needed) for the last bits of the input or a set the wide table
    // does not take.
    uint32_t clwide[1 << 7];
    const bool cl_wide = wide_build(clwide, cl, 19, 7, 0);
    int32_t cltab[CL_SIZE];
    bool cl_canonical = false;
    uint8_t lens[320];
    int32_t total = hlit + hdist, k = 0;
    while (k < total) {
        int32_t sym;
        inflate_need(7);
        if (cl_wide && st.cnt >= 7) {
            const uint32_t e = clwide[st.buf & 127];
            if (e & E_BAD) return false;
            st.buf >>= e & 31;
            st.cnt -= (int32_t)(e & 31);
            sym = (int32_t)(e >> 16);
        } else {
            if (!cl_canonical) inflate_table_build(cltab, cl, 19);
            cl_canonical = true;
            sym = inflate_symbol(cltab);
        }
        if (sym < 0) return false;
        if (sym < 16) {
            lens[k++] = (uint8_t)sym;
            continue;
        }
        int32_t rep;
        uint8_t val = 0;
        if (sym == 16) {
            if (k == 0) return false;
            val = lens[k - 1];
            rep = 3 + (int32_t)inflate_bits(2);
        } else if (sym == 17) {
            rep = 3 + (int32_t)inflate_bits(3);
        } else {
            rep = 11 + (int32_t)inflate_bits(7);
        }
        while (rep-- > 0 && k < 320) lens[k++] = val;
    }
    *wide = wide_build(wide_lit, lens, hlit, LIT_ROOT, 0) && wide_build(wide_dist, lens + hlit, hdist, DIST_ROOT, 1);
    if (*wide) {
        // The canonical tables only serve the last bytes of the input; they are made when reached.
        memcpy(dyn_lens, lens, (size_t)total);
        dyn_hlit = hlit;
        dyn_hdist = hdist;
        return true;
    }
    inflate_table_build(lit, lens, hlit);
    inflate_table_build(dist, lens + hlit, hdist);
    return true;
}

}  // namespace

void inflate_wide_avx2_allow(int allow) { wide_avx2_allowed.store(allow ? 1 : 0, std::memory_order_relaxed); }

void inflate_begin(const uint8_t* src, int32_t len) {
    inflate_init();
    st.src = src;
    st.len = src && len > 0 ? len : 0;
    st.pos = 0;
    st.buf = 0;
    st.cnt = 0;
    st.err = 0;
}

int32_t inflate_need(int32_t n) {
    while (st.cnt < n && st.cnt <= 24 && st.pos < st.len) {
        st.buf |= (uint32_t)st.src[st.pos++] << st.cnt;
        st.cnt += 8;
    }
    return n;
}

uint32_t inflate_bits(int32_t n) {
    if (n <= 0) return 0;
    if (n > 32) n = 32;
    if (n > 24) {
        uint32_t lo = inflate_bits(16);
        uint32_t hi = inflate_bits(n - 16);
        return st.err ? 0 : lo | hi << 16;
    }
    inflate_need(n);
    if (st.cnt < n) {
        st.err = 1;
        return 0;
    }
    uint32_t v = st.buf & ((1u << n) - 1);
    st.buf = n == 32 ? 0 : st.buf >> n;
    st.cnt -= n;
    return v;
}

int32_t inflate_error() { return st.err; }

int32_t* inflate_table_alloc(int32_t n) {
    if (n < 0) n = 0;
    return (int32_t*)malloc(sizeof(int32_t) * (size_t)(SYMS + n));
}

void inflate_table_free(int32_t* table) { free(table); }

void inflate_table_build(int32_t* t, const uint8_t* lens, int32_t n) {
    int32_t* counts = t;
    int32_t* fast = t + FAST;
    int32_t* syms = t + SYMS;
    for (int i = 0; i < 16; ++i) counts[i] = 0;
    for (int32_t s = 0; s < n; ++s) counts[lens[s] & 15]++;
    counts[0] = 0;
    int32_t offs[16];
    offs[1] = 0;
    for (int l = 1; l < 15; ++l) offs[l + 1] = offs[l] + counts[l];
    for (int32_t s = 0; s < n; ++s)
        if (lens[s] & 15) syms[offs[lens[s] & 15]++] = s;
    memset(fast, 0, sizeof(int32_t) * 1024);
    // Canonical codes in canonical order: a later code overwrites the fast entries it shares.
    int32_t code = 0, k = 0;
    for (int32_t l = 1; l <= 15; ++l) {
        code = (code + counts[l - 1]) << 1;
        int32_t c = code;
        for (int32_t j = 0; j < counts[l]; ++j, ++k, ++c) {
            if (l > FAST_BITS) continue;
            uint32_t r = 0, v = (uint32_t)c;
            for (int32_t q = 0; q < l; ++q, v >>= 1) r = (r << 1) | (v & 1);
            int32_t e = (l << 16) | syms[k];
            for (uint32_t idx = r; idx < 1024; idx += 1u << l) fast[idx] = e;
        }
    }
}

int32_t inflate_symbol(const int32_t* t) {
    while (st.cnt < FAST_BITS && st.pos < st.len) {
        st.buf |= (uint32_t)st.src[st.pos++] << st.cnt;
        st.cnt += 8;
    }
    if (st.cnt >= FAST_BITS) {
        int32_t e = t[FAST + (st.buf & 1023)];
        if (e) {
            st.buf >>= e >> 16;
            st.cnt -= e >> 16;
            return e & 0xFFFF;
        }
    }
    int32_t code = 0, first = 0, index = 0;
    for (int32_t l = 1; l <= 15; ++l) {
        code |= (int32_t)take_bit();
        int32_t count = t[l];
        if (code - first < count) return t[SYMS + index + code - first];
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    st.err = 1;
    return -1;
}

int32_t inflate_len_base(int32_t i) {
    inflate_init();
    return i >= 0 && i < 29 ? len_base[i] : 0;
}
int32_t inflate_len_extra(int32_t i) {
    inflate_init();
    return i >= 0 && i < 29 ? len_extra[i] : 0;
}
int32_t inflate_dist_base(int32_t i) {
    inflate_init();
    return i >= 0 && i < 30 ? dist_base[i] : 0;
}
int32_t inflate_dist_extra(int32_t i) {
    inflate_init();
    return i >= 0 && i < 30 ? dist_extra[i] : 0;
}

int32_t inflate_stored(uint8_t* dst, int32_t off, int32_t cap) {
    // Drop the rest of the partly read byte; whole bytes already loaded go back to the input.
    int32_t part = st.cnt & 7;
    st.cnt -= part;
    st.pos -= st.cnt >> 3;
    st.buf = 0;
    st.cnt = 0;
    if (st.len - st.pos < 4) return -1;
    int32_t n = st.src[st.pos] | st.src[st.pos + 1] << 8;
    st.pos += 4;
    if (n > st.len - st.pos || off < 0 || n > cap - off) return -1;
    if (n) memcpy(dst + off, st.src + st.pos, (size_t)n);
    st.pos += n;
    return off + n;
}

int inflate_size_reachable(int64_t packed, int64_t unpacked) {
    if (packed < 0 || unpacked < 0) return 0;
    if (packed > INT64_MAX / 1032 - 1) return 1;
    return unpacked <= packed * 1032 + 1032;
}

int32_t inflate_raw(const uint8_t* src, int32_t src_len, uint8_t* dst, int32_t cap) {
    inflate_begin(src, src_len);
    if (!src || src_len < 0 || cap < 0 || (!dst && cap > 0)) return -1;
    int32_t lit[LIT_SIZE], dist[DIST_SIZE];
    int32_t out = 0;
    for (;;) {
        uint32_t final = inflate_bits(1);
        uint32_t type = inflate_bits(2);
        if (st.err) return -1;
        switch (type) {
            case 0:
                out = inflate_stored(dst, out, cap);
                break;
            case 1:
                out = decode_codes(dst, out, cap, fixed_lit, fixed_dist, wide_fixed_lit, wide_fixed_dist, false);
                break;
            case 2: {
                bool wide = false;
                out = read_dynamic(lit, dist, &wide)
                          ? decode_codes(dst, out, cap, lit, dist, wide ? wide_lit : nullptr, wide_dist, wide)
                          : -1;
                break;
            }
            default:
                return -1;
        }
        if (out < 0) return -1;
        if (final) return out;
    }
}

int32_t zlib_inflate(const uint8_t* src, int32_t len, uint8_t* dst, int32_t cap) {
    if (!src || len <= 1 || (src[0] & 15) != 8) return -1;
    return inflate_raw(src + 2, len - 2, dst, cap);
}

int32_t gzip_inflate(const uint8_t* src, int32_t len, uint8_t* dst, int32_t cap) {
    if (!src || len <= 17 || src[0] != 0x1F || src[1] != 0x8B || src[2] != 8) return -1;
    int32_t flags = src[3];
    int64_t h = 10;
    if (flags & 4) h = 12 + (src[10] | src[11] << 8);
    for (int bit : {8, 16}) {
        if (!(flags & bit)) continue;
        int64_t z = h;
        while (z < len && src[z] != 0) ++z;
        h = z + 1;  // the end of the input plus one when no zero ends the field
    }
    if (flags & 2) h += 2;
    if ((int64_t)len < h + 8) return -1;
    return inflate_raw(src + h, (int32_t)(len - h - 8), dst, cap);
}
