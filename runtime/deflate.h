// DEFLATE decoding (raw, zlib and gzip wrappers) of one whole stream in memory into a buffer of fixed capacity.
// One decode at a time: the stream state is module-level. Nothing is logged; every failure returns -1.
#pragma once
#include <cstdint>

// Decodes the raw stream at src into dst[0..cap-1]; the number of bytes written, or -1.
// Bytes after the final block are ignored. Bytes of dst beyond the result (up to cap) may be overwritten.
int32_t inflate_raw(const uint8_t* src, int32_t src_len, uint8_t* dst, int32_t cap);
// Method 8 in the first byte's low bits; the check bits, dictionary flag and Adler-32 are not examined.
int32_t zlib_inflate(const uint8_t* src, int32_t len, uint8_t* dst, int32_t cap);
// Magic 1F 8B 08; skips the extra field, name, comment and header CRC; the trailer is not compared.
int32_t gzip_inflate(const uint8_t* src, int32_t len, uint8_t* dst, int32_t cap);

// DEFLATE expands at most 1032 to 1: whether packed bytes of stream can reach unpacked bytes of output.
// Readers refuse a claimed size the stream cannot reach before they make a buffer of that size.
int inflate_size_reachable(int64_t packed, int64_t unpacked);

// Bit reader over the module's stream, least significant bit first.
void inflate_begin(const uint8_t* src, int32_t len);
// Loads whole bytes until at least n bits are held or the input is used up; returns n.
int32_t inflate_need(int32_t n);
// The next n bits (0..32), first bit read in bit 0. Past the end of the input: 0, and the error flag is set.
uint32_t inflate_bits(int32_t n);
// Set when a read needed a byte beyond the end of the input; cleared by inflate_begin.
int32_t inflate_error();

// Code tables: 16 counts, a 1024-entry fast table ((length << 16) | symbol for codes of at most 10 bits,
// indexed by the next 10 input bits) and the present symbols in canonical order; 16 + 1024 + n ints.
int32_t* inflate_table_alloc(int32_t n);
void inflate_table_free(int32_t* table);
// Builds a table from n code lengths (0 = absent). Over-subscribed and incomplete sets are not refused.
void inflate_table_build(int32_t* table, const uint8_t* lengths, int32_t n);
// Decodes one symbol from the module's stream; -1 when no code matches within 15 bits.
int32_t inflate_symbol(const int32_t* table);

// Length symbol 257 + i and distance symbol i: base value and extra bits.
int32_t inflate_len_base(int32_t i);
int32_t inflate_len_extra(int32_t i);
int32_t inflate_dist_base(int32_t i);
int32_t inflate_dist_extra(int32_t i);

// A stored block at the module's stream position: skips to the byte boundary, reads LEN (NLEN is skipped)
// and copies LEN bytes to dst[off..]; off + LEN, or -1.
int32_t inflate_stored(uint8_t* dst, int32_t off, int32_t cap);

// 0 keeps the inflater to its portable fast loop even on a CPU with AVX2 and BMI2 (tests); 1, the
// default, lets it take the wide one there. Either gives the same output.
void inflate_wide_avx2_allow(int allow);
