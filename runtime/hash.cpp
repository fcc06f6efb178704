/*
 * Computes SHA-256 digests and builds a keyed digest on them, with system randomness, hex, Base64
 * and CRC-32C beside. Bytes given to sha256_add gather in the context's 64-byte block or go
 * directly to sha256_blocks, which picks the CPU instructions or the portable rounds at each call.
 * Both keep the state in the same eight words between calls, so a digest may change path midway. A
 * context needs sha256_begin, then its sha256_add calls, then one sha256_end, which pads inside
 * the context and so uses it up.
 */
#include "runtime/hash.h"

#include <cerrno>
#include <cstring>

#include <sys/random.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

// The portable rounds read one word at a time and the hardware rounds load four from index 4 * g,
// so order and tight packing matter to both.
const uint32_t sha_k[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must stay within 1 to 31: with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
inline uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void sha256_block(uint32_t h[8], const uint8_t* p) {
    uint32_t w[64];
    // Words are read high byte first whatever the machine's order: bytes 61 62 63 80 become
    // 0x61626380.
    for (int i = 0; i < 16; i++)
        w[i] = (uint32_t)p[4 * i] << 24 | (uint32_t)p[4 * i + 1] << 16 | (uint32_t)p[4 * i + 2] << 8 | p[4 * i + 3];
    for (int i = 16; i < 64; i++) {
        uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; i++) {
        uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + sha_k[i] + w[i];
        uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The letters move down from the last to the first, so each old value is copied before it
        // is overwritten; e needs the old d, and a is replaced last.
        hh = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d;
    h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
}

}  // namespace

// ---- SHA extensions

namespace {

#if defined(__x86_64__) || defined(__i386__)

// Rounds of nblocks 64-byte blocks with SHA256RNDS2 and the message-schedule instructions. The state
// is kept as the instructions want it: ABEF and CDGH.
__attribute__((target("sha,sse4.1,ssse3"))) void sha256_blocks_hw(uint32_t h[8], const uint8_t* p, size_t nblocks) {
    // Reverses the bytes inside each 32-bit lane, the same high-byte-first load the portable code
    // does with shifts.
    const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    // The lane names at the line ends run from the highest lane to the lowest, while h[0] loads
    // into the lowest.
    __m128i tmp = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)&h[0]), 0xB1);  // CDAB
    __m128i s1 = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)&h[4]), 0x1B);   // HGFE
    __m128i s0 = _mm_alignr_epi8(tmp, s1, 8);                                       // ABEF
    s1 = _mm_blend_epi16(s1, tmp, 0xF0);                                           // CDGH
    for (; nblocks > 0; --nblocks, p += 64) {
        const __m128i abef = s0, cdgh = s1;
        __m128i m[4];
#pragma GCC unroll 16
        // Each pass does four rounds. m is a ring of the last four word groups: m[g & 3] holds
        // words 4g to 4g+3, and a slot is overwritten once its group has served the schedule.
        for (int g = 0; g < 16; ++g) {
            if (g < 4) m[g] = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(p + 16 * g)), swap);
            __m128i msg = _mm_add_epi32(m[g & 3], _mm_loadu_si128((const __m128i*)&sha_k[4 * g]));
            // One instruction does two rounds with the low two words of msg, and the old ABEF then
            // serves as CDGH. The second call takes the high two words, moved down by the shuffle,
            // which puts s0 and s1 back in their roles.
            s1 = _mm_sha256rnds2_epu32(s1, s0, msg);
            if (g >= 3 && g <= 14) {
                // Picks the words seven places before the group being made: at g = 3 these are
                // w[9] to w[12], for w[16] to w[19].
                __m128i t = _mm_alignr_epi8(m[g & 3], m[(g + 3) & 3], 4);
                m[(g + 1) & 3] = _mm_sha256msg2_epu32(_mm_add_epi32(m[(g + 1) & 3], t), m[g & 3]);
            }
            s0 = _mm_sha256rnds2_epu32(s0, s1, _mm_shuffle_epi32(msg, 0x0E));
            // Starts the group three ahead, which the sha256msg2 step finishes two passes later.
            // The last group is 15, so this stops at g = 12 and the finishing step at 14.
            if (g >= 1 && g <= 12) m[(g + 3) & 3] = _mm_sha256msg1_epu32(m[(g + 3) & 3], m[g & 3]);
        }
        s0 = _mm_add_epi32(s0, abef);
        s1 = _mm_add_epi32(s1, cdgh);
    }
    tmp = _mm_shuffle_epi32(s0, 0x1B);                        // FEBA
    s1 = _mm_shuffle_epi32(s1, 0xB1);                         // DCHG
    _mm_storeu_si128((__m128i*)&h[0], _mm_blend_epi16(tmp, s1, 0xF0));  // DCBA
    _mm_storeu_si128((__m128i*)&h[4], _mm_alignr_epi8(s1, tmp, 8));     // HGFE
}

int cpu_has_sha() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return 0;
    const int sse = (c & bit_SSSE3) && (c & bit_SSE4_1);
    // Leaf 7 may be queried only when the CPU reports that it exists. SSSE3 and SSE4.1 are
    // required too, as the block function is compiled to use them.
    if (!sse || __get_cpuid_max(0, nullptr) < 7) return 0;
    __cpuid_count(7, 0, a, b, c, d);
    return (b & bit_SHA) != 0;
}

#else

// Never reached through sha256_blocks, since cpu_has_sha gives 0 here.
void sha256_blocks_hw(uint32_t*, const uint8_t*, size_t) {}
int cpu_has_sha() { return 0; }

#endif

// -1 until the CPU was asked; then whether it has the instructions.
int sha_cpu = -1;
// Kept apart from sha_cpu, so forbidding the instructions does not lose the probe's answer, and
// allowing them on a CPU without them changes nothing.
int sha_allowed = 1;

inline int sha_hw() {
    if (sha_cpu < 0) sha_cpu = cpu_has_sha();
    return sha_cpu && sha_allowed;
}

void sha256_blocks(uint32_t h[8], const uint8_t* p, size_t nblocks) {
    if (sha_hw()) {
        sha256_blocks_hw(h, p, nblocks);
        return;
    }
    for (; nblocks > 0; --nblocks, p += 64) sha256_block(h, p);
}

}  // namespace

void sha256_hw_allow(int allow) { sha_allowed = allow ? 1 : 0; }
int sha256_hw_active() { return sha_hw(); }

void sha256_begin(Sha256Ctx* c) {
    static const uint32_t h0[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    memcpy(c->h, h0, sizeof h0);
    c->fill = 0;
    c->total = 0;
}

void sha256_add(Sha256Ctx* c, const void* data, size_t n) {
    const uint8_t* p = (const uint8_t*)data;
    c->total += n;
    while (n > 0) {
        // Whole blocks skip the buffer only while it is empty, as earlier bytes must be hashed
        // first. With fill 10 and n 200, 54 bytes complete the buffer, 128 are hashed in place and
        // 18 stay.
        if (c->fill == 0 && n >= 64) {
            sha256_blocks(c->h, p, n / 64);
            p += n & ~(size_t)63;
            n &= 63;
            continue;
        }
        size_t take = 64 - c->fill < n ? 64 - c->fill : n;
        memcpy(c->block + c->fill, p, take);
        c->fill += take;
        p += take;
        n -= take;
        // A full block is hashed at once, so fill is 0 to 63 between calls and sha256_end has room
        // for its mark byte.
        if (c->fill == 64) {
            sha256_blocks(c->h, c->block, 1);
            c->fill = 0;
        }
    }
}

void sha256_end(Sha256Ctx* c, uint8_t out[32]) {
    uint64_t bits = c->total * 8;
    uint8_t* block = c->block;
    size_t fill = c->fill;
    block[fill++] = 0x80;
    // The last 8 bytes of the final block hold the bit count. A 55-byte message leaves fill at 56
    // and still fits; a 56-byte one needs an extra block.
    if (fill > 56) {
        memset(block + fill, 0, 64 - fill);
        sha256_blocks(c->h, block, 1);
        fill = 0;
    }
    memset(block + fill, 0, 56 - fill);
    for (int i = 0; i < 8; i++) block[56 + i] = (uint8_t)(bits >> (56 - 8 * i));
    sha256_blocks(c->h, block, 1);
    for (int i = 0; i < 8; i++) {
        out[4 * i] = (uint8_t)(c->h[i] >> 24);
        out[4 * i + 1] = (uint8_t)(c->h[i] >> 16);
        out[4 * i + 2] = (uint8_t)(c->h[i] >> 8);
        out[4 * i + 3] = (uint8_t)c->h[i];
    }
}

// SHA-256 over two byte ranges joined, as HMAC needs.
static void sha256_two(const uint8_t* a, size_t na, const uint8_t* b, size_t nb, uint8_t out[32]) {
    Sha256Ctx c;
    sha256_begin(&c);
    if (na) sha256_add(&c, a, na);
    if (nb) sha256_add(&c, b, nb);
    sha256_end(&c, out);
}


void sha256(const void* data, size_t len, uint8_t out[32]) {
    // A null pointer hashes as the empty message, whatever len says.
    sha256_two((const uint8_t*)data, data ? len : 0, nullptr, 0, out);
}

std::string sha256_hex(std::string_view text) {
    uint8_t d[32];
    sha256(text.data(), text.size(), d);
    return hex_encode(d, 32);
}

void xor_block64(uint8_t* out, const uint8_t* in, uint8_t value) {
    for (int i = 0; i < 64; i++) out[i] = in[i] ^ value;
}

std::string hmac_sha256_hex(std::string_view key, std::string_view message) {
    uint8_t kb[64] = {0};
    // A key above 64 bytes is replaced by its 32-byte digest; a shorter one is used as it is, and
    // the zeros of kb pad either to a full block.
    if (key.size() > 64)
        sha256(key.data(), key.size(), kb);
    else if (!key.empty())
        memcpy(kb, key.data(), key.size());
    uint8_t pad[64], inner[32], outer[32];
    xor_block64(pad, kb, 0x36);
    sha256_two(pad, 64, (const uint8_t*)message.data(), message.size(), inner);
    xor_block64(pad, kb, 0x5c);
    sha256_two(pad, 64, inner, 32, outer);
    return hex_encode(outer, 32);
}

int text_equal_ct(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return 0;
    // volatile keeps the compiler from leaving the loop at the first difference, which would show
    // in the time taken.
    volatile uint8_t acc = 0;
    for (size_t i = 0; i < a.size(); i++) acc = acc | (uint8_t)(a[i] ^ b[i]);
    return acc == 0 ? 1 : 0;
}

int random_bytes(void* buf, size_t len) {
    uint8_t* p = (uint8_t*)buf;
    if (!p) return len == 0;
    memset(p, 0, len);
    size_t done = 0;
    while (done < len) {
        // getrandom may return fewer bytes than asked, so done advances by what arrived and the
        // loop asks for the rest.
        size_t piece = len - done < 65536 ? len - done : 65536;
        ssize_t got = getrandom(p + done, piece, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            memset(p, 0, len);
            return 0;
        }
        done += (size_t)got;
    }
    return 1;
}

std::string random_hex(int n) {
    if (n <= 0) return std::string();
    std::string bytes((size_t)n, '\0');
    if (!random_bytes(bytes.data(), bytes.size())) return std::string();
    return hex_encode(bytes.data(), bytes.size());
}

uint32_t random_u32() {
    uint32_t v = 0;
    if (!random_bytes(&v, sizeof v)) return 0;
    return v;
}

char hex_digit(int value) {
    value &= 15;
    return (char)(value < 10 ? '0' + value : 'a' + value - 10);
}

std::string hex_encode(const void* data, size_t count) {
    const uint8_t* p = (const uint8_t*)data;
    std::string s;
    if (!p) return s;
    s.resize(count * 2);
    for (size_t i = 0; i < count; i++) {
        s[2 * i] = hex_digit(p[i] >> 4);
        s[2 * i + 1] = hex_digit(p[i] & 15);
    }
    return s;
}

std::string hex_of_text(std::string_view text) { return hex_encode(text.data(), text.size()); }

std::string base64_encode(std::string_view text) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const uint8_t* p = (const uint8_t*)text.data();
    size_t n = text.size();
    std::string s;
    s.reserve((n + 2) / 3 * 4);
    for (size_t i = 0; i < n; i += 3) {
        // Up to three bytes form a 24-bit group, with missing ones left as zero bits: "Ma" gives
        // 0x4D6100 and comes out as "TWE=".
        uint32_t v = (uint32_t)p[i] << 16;
        if (i + 1 < n) v |= (uint32_t)p[i + 1] << 8;
        if (i + 2 < n) v |= p[i + 2];
        s += alphabet[(v >> 18) & 63];
        s += alphabet[(v >> 12) & 63];
        s += i + 1 < n ? alphabet[(v >> 6) & 63] : '=';
        s += i + 2 < n ? alphabet[v & 63] : '=';
    }
    return s;
}

uint32_t crc32c(const void* data, size_t len) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Runs the eight bit steps of one byte value ahead of time, low bit first, so the main
            // loop needs one lookup per byte.
            for (int k = 0; k < 8; ++k) c = c & 1 ? (c >> 1) ^ 0x82F63B78u : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    const uint8_t* p = (const uint8_t*)data;
    // Starting from all ones makes leading zero bytes change the result; with the final inversion,
    // empty input gives 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < len; ++i) crc = table[(crc ^ p[i]) & 255] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}
