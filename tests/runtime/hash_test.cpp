/*
 * Checks SHA-256, HMAC, text comparison, hex, base64 and random bytes, mostly against published
 * vectors. SHA-256 has two implementations, chosen through a process-wide setting, and the digests
 * are checked with the CPU instructions allowed and again with them forbidden. The two are then
 * compared with each other on pseudo-random data, in one call and in pieces, so a fault in one
 * path shows up as a mismatch. Cases that change the setting leave the instructions allowed at
 * their end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/hash.h"

TEST(Hash, Sha256Vectors) {
    // Padding adds one byte and an 8-byte length. 55 bytes therefore just fill a 64-byte block (55
    // + 1 + 8), while 56 need a second one, which makes these lengths the likeliest place for an
    // error.
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // Around the padding's block boundary.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // The CPU's SHA instructions where it has them, then the portable code forced.
    for (int hw : {1, 0}) {
        // Allowing the instructions does not mean the CPU has them, so the trace asks which path
        // is really active. Only the forbidden case has an answer known in advance.
        sha256_hw_allow(hw);
        SCOPED_TRACE(sha256_hw_active() ? "SHA instructions" : "portable code");
        if (!hw) {
            EXPECT_EQ(sha256_hw_active(), 0);
        }
        for (auto& c : cases) {
            EXPECT_EQ(sha256_hex(c.input), c.digest) << c.input.size() << " bytes";
            uint8_t d[32];
            sha256(c.input.data(), c.input.size(), d);
            EXPECT_EQ(hex_encode(d, 32), c.digest);
        }
        EXPECT_EQ(hmac_sha256_hex("Jefe", "what do ya want for nothing?"),
                  "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    }
    // The setting outlives this case, so it is put back for those that follow.
    sha256_hw_allow(1);
}

// Both paths give the same digest on random inputs of every length around the block sizes, whole or
// fed in random pieces.
TEST(Hash, Sha256PathsAgreeOnRandomInputs) {
    // A fixed non-zero seed makes a failure repeatable. This shift-and-xor generator would stay at
    // zero forever if it started there.
    uint32_t seed = 12345;
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    std::string data(5000, '\0');
    for (char& c : data) c = (char)next();
    // Every length up to 300 is tried, which covers several blocks at each possible offset; beyond
    // that, steps of 97 keep the run short while still varying the offset.
    for (size_t len = 0; len <= data.size(); len += len < 300 ? 1 : 97) {
        uint8_t want[32], got[32], pieces[32];
        sha256_hw_allow(0);
        sha256(data.data(), len, want);
        sha256_hw_allow(1);
        sha256(data.data(), len, got);
        Sha256Ctx c;
        sha256_begin(&c);
        for (size_t at = 0; at < len;) {
            // A piece may be 0 to 199 bytes long. Empty pieces are deliberate input: they must
            // leave the running digest unchanged, and the loop simply draws again.
            size_t take = next() % 200;
            if (take > len - at) take = len - at;
            sha256_add(&c, data.data() + at, take);
            at += take;
        }
        sha256_end(&c, pieces);
        ASSERT_EQ(hex_encode(got, 32), hex_encode(want, 32)) << len << " bytes";
        ASSERT_EQ(hex_encode(pieces, 32), hex_encode(want, 32)) << len << " bytes in pieces";
    }
}

TEST(Hash, HmacVectors) {
    // Builds count consecutive byte values beginning at from, for keys such as 0x01 to 0x19.
    auto bytes = [](int from, int count) {
        std::string s;
        for (int i = 0; i < count; i++) s += (char)(from + i);
        return s;
    };
    struct Case {
        std::string key, message;
        const char* mac;
    } cases[] = {
        // RFC 4231 cases 1, 2, 3, 4, 6 and 7 (case 5 is a truncated MAC).
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {bytes(1, 25), std::string(50, '\xcd'), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs to "
         "be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
        // A 64-byte key is used as it is; a 65-byte key is replaced by its digest.
        {bytes(1, 64), "message", "2c0cad6f39bb306a50959b431754de20f89dd052f0f9ec9d01bea0a7c65a172d"},
        {bytes(1, 65), "message", "7a2d13317a634cfa226d4c0cc6bb3d920092720a07d209f346bffd8ef4a10fc6"},
    };
    for (auto& c : cases) EXPECT_EQ(hmac_sha256_hex(c.key, c.message), c.mac) << c.key.size() << "-byte key";

    std::string k65 = bytes(1, 65);
    uint8_t d[32];
    sha256(k65.data(), k65.size(), d);
    // States the long-key rule directly: a 65-byte key and its own 32-byte digest must give the
    // same MAC.
    EXPECT_EQ(hmac_sha256_hex(std::string((const char*)d, 32), "message"), hmac_sha256_hex(k65, "message"));
}

TEST(Hash, TextEqualCt) {
    // The pairs differ at the first byte, at the last byte or only in length, so a comparison that
    // skips an end or stops at the shorter text would fail.
    struct Case {
        const char *a, *b;
        int equal;
    } cases[] = {
        {"abc", "abd", 0}, {"abc", "abc", 1}, {"abc", "ab", 0}, {"", "", 1}, {"", "a", 0}, {"xbc", "abc", 0},
    };
    for (auto& c : cases) EXPECT_EQ(text_equal_ct(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(Hash, HexAndBase64) {
    const uint8_t b[] = {0x00, 0xAB, 0xFF};
    EXPECT_EQ(hex_encode(b, 3), "00abff");
    EXPECT_EQ(hex_of_text("Az\x7f"), "417a7f");
    EXPECT_EQ(hex_encode(b, 0), "");
    for (int v = 0; v < 16; v++) EXPECT_EQ(hex_digit(v), "0123456789abcdef"[v]);

    // RFC 4648 section 10, every tail length, and the top of the alphabet.
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "+/+/"},
    };
    for (auto& c : cases) EXPECT_EQ(base64_encode(c.in), c.out) << c.in;
}

TEST(Hash, RandomBytes) {
    std::string h = random_hex(16);
    // The argument counts bytes, and each byte takes two hex digits.
    ASSERT_EQ(h.size(), 32u);
    EXPECT_EQ(h.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(random_hex(16), h);
    EXPECT_EQ(random_hex(0), "");

    // More than one piece of 65,536 bytes: the tail must be filled as well as the head.
    std::string big(200000, '\0');
    ASSERT_EQ(random_bytes(big.data(), big.size()), 1);
    // The buffer starts as zeros. Random data should hold about 4 zeros in 1000 bytes (1000 /
    // 256), so 30 leaves wide room for chance, while an unfilled tail would count 1000.
    int zeros_tail = 0;
    for (size_t i = big.size() - 1000; i < big.size(); i++) zeros_tail += big[i] == 0;
    EXPECT_LT(zeros_tail, 30);

    uint32_t a = random_u32(), c = random_u32();
    // Two zero words in a row have a chance of one in 2^64, so this will not fail by accident.
    EXPECT_FALSE(a == 0 && c == 0);
}

TEST(Hash, XorBlock) {
    uint8_t in[64], out[64];
    // Distinct input bytes reveal a byte written to the wrong place, not just a wrong mask.
    for (int i = 0; i < 64; i++) in[i] = (uint8_t)i;
    xor_block64(out, in, 0x5c);
    for (int i = 0; i < 64; i++) EXPECT_EQ(out[i], (uint8_t)(i ^ 0x5c));
}
