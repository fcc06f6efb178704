// SHA-256, HMAC-SHA256, a constant-time text compare, random bytes from the system, and
// lowercase hex and Base64 encodings. Digests and tokens come out as lowercase hex text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

void sha256(const void* data, size_t len, uint8_t out[32]);
// The same digest fed in pieces.
struct Sha256Ctx {
    uint32_t h[8];
    uint8_t block[64];
    size_t fill;
    uint64_t total;
};
void sha256_begin(Sha256Ctx* c);
void sha256_add(Sha256Ctx* c, const void* data, size_t n);
void sha256_end(Sha256Ctx* c, uint8_t out[32]);
std::string sha256_hex(std::string_view text);
// The CPU's SHA instructions are used when it has them (checked once); 0 forces the portable code,
// 1 allows the instructions again. 1 while the instructions are in use.
void sha256_hw_allow(int allow);
int sha256_hw_active();
std::string hmac_sha256_hex(std::string_view key, std::string_view message);

// 1 when byte for byte equal. Only the length is allowed to leak through the time taken.
int text_equal_ct(std::string_view a, std::string_view b);

// Fills the buffer from the system's random source. 1 on success; on failure the buffer is
// left all zero and the result is 0.
int random_bytes(void* buf, size_t len);
// 2n lowercase hex digits of n random bytes; the empty text when the system gives none.
std::string random_hex(int n);
// Four random bytes in machine order; 0 when the system gives none.
uint32_t random_u32();

char hex_digit(int value);
std::string hex_encode(const void* data, size_t count);
std::string hex_of_text(std::string_view text);
// RFC 4648 standard alphabet, "=" padding, no line breaks.
std::string base64_encode(std::string_view text);

// out[i] = in[i] ^ value over one 64-byte block.
void xor_block64(uint8_t* out, const uint8_t* in, uint8_t value);

// CRC-32C (Castagnoli, reflected polynomial 0x82F63B78) of the bytes; "123456789" gives 0xE3069283.
uint32_t crc32c(const void* data, size_t len);
