// Builds WAV files in memory for the sound tests.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wavt {

inline void put16(std::string& s, uint32_t v) {
    s += (char)(v & 255);
    s += (char)(v >> 8 & 255);
}

inline void put32(std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A chunk with its declared size; the body is padded to an even length unless pad is false.
inline std::string chunk(const char* id, const std::string& body, bool pad = true) {
    std::string s(id, 4);
    put32(s, (uint32_t)body.size());
    s += body;
    if (pad && (body.size() & 1)) s += '\0';
    return s;
}

inline std::string chunk_sized(const char* id, uint32_t declared, const std::string& body) {
    std::string s(id, 4);
    put32(s, declared);
    return s + body;
}

inline std::string fmt_body(int tag, int channels, int rate, int bits, int block = -1) {
    if (block < 0) block = channels * bits / 8;
    std::string s;
    put16(s, (uint32_t)tag);
    put16(s, (uint32_t)channels);
    put32(s, (uint32_t)rate);
    put32(s, (uint32_t)(rate * block));
    put16(s, (uint32_t)block);
    put16(s, (uint32_t)bits);
    return s;
}

inline std::string riff(const std::string& chunks) {
    std::string s = "RIFF";
    put32(s, (uint32_t)(4 + chunks.size()));
    return s + "WAVE" + chunks;
}

// One sample of value v (-1..1) in the given encoding.
inline void put_sample(std::string& s, int tag, int bits, double v) {
    if (tag == 3) {
        float f = (float)v;
        char b[4];
        memcpy(b, &f, 4);
        s.append(b, 4);
        return;
    }
    switch (bits) {
    case 8:
        s += (char)(uint8_t)std::lround(128 + v * 128);
        break;
    case 16:
        put16(s, (uint32_t)(int32_t)std::lround(v * 32768));
        break;
    case 24: {
        uint32_t x = (uint32_t)(int32_t)std::lround(v * 8388608);
        s += (char)(x & 255);
        s += (char)(x >> 8 & 255);
        s += (char)(x >> 16 & 255);
        break;
    }
    default:
        put32(s, (uint32_t)(int32_t)std::llround(v * 2147483647.0));
        break;
    }
}

// frames frames where channel c holds the constant values[c].
inline std::string pcm_const(int frames, int tag, int bits, const std::vector<double>& values) {
    std::string s;
    for (int i = 0; i < frames; ++i)
        for (double v : values) put_sample(s, tag, bits, v);
    return s;
}

// A whole WAV file of constant channels.
inline std::string wav_const(int frames, int rate, const std::vector<double>& values, int tag = 1, int bits = 16) {
    return riff(chunk("fmt ", fmt_body(tag, (int)values.size(), rate, bits)) +
                chunk("data", pcm_const(frames, tag, bits, values)));
}

}  // namespace wavt
