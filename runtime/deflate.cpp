#include "runtime/deflate.h"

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

InflateStream st;
bool inflate_ready;

int32_t len_base[29], len_extra[29], dist_base[30], dist_extra[30];

constexpr int32_t FAST_BITS = 10;
constexpr int32_t FAST = 16;                 // offset of the fast table in a code table
constexpr int32_t SYMS = 16 + 1024;          // offset of the symbol list
constexpr int32_t LIT_SIZE = SYMS + 288;
constexpr int32_t DIST_SIZE = SYMS + 30;
constexpr int32_t CL_SIZE = SYMS + 19;

int32_t fixed_lit[LIT_SIZE], fixed_dist[DIST_SIZE];

void inflate_init() {
    if (inflate_ready) return;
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
    inflate_ready = true;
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

// The codes of one block; the new output position, or -1.
int32_t decode_codes(uint8_t* dst, int32_t out, int32_t cap, const int32_t* lit, const int32_t* dist) {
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

bool read_dynamic(int32_t* lit, int32_t* dist) {
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int32_t hlit = (int32_t)inflate_bits(5) + 257;
    int32_t hdist = (int32_t)inflate_bits(5) + 1;
    int32_t hclen = (int32_t)inflate_bits(4) + 4;
    if (hlit > 286 || hdist > 30) return false;
    uint8_t cl[19] = {};
    for (int32_t i = 0; i < hclen; ++i) cl[order[i]] = (uint8_t)inflate_bits(3);
    int32_t cltab[CL_SIZE];
    inflate_table_build(cltab, cl, 19);
    uint8_t lens[320];
    int32_t total = hlit + hdist, k = 0;
    while (k < total) {
        int32_t sym = inflate_symbol(cltab);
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
    inflate_table_build(lit, lens, hlit);
    inflate_table_build(dist, lens + hlit, hdist);
    return true;
}

}  // namespace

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
                out = decode_codes(dst, out, cap, fixed_lit, fixed_dist);
                break;
            case 2:
                out = read_dynamic(lit, dist) ? decode_codes(dst, out, cap, lit, dist) : -1;
                break;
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
