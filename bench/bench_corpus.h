// The codec benchmarks' input: text-like words, numbers and short binary stretches, the same n bytes
// on every run.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/rnd.h"

// The generator is reseeded with 77 on entry, so the bytes depend only on n and the order of the
// draws. Of 100 draws about 85 give a word, 13 a number and 2 a stretch of random bytes. The 18
// must stay the length of words.
inline std::vector<uint8_t> bench_text_corpus(size_t n) {
    static const char* words[] = {"the ", "trail ", "climbs ", "past ", "a ", "lake ", "where ", "pines ", "lean ",
                                  "over ", "camp ", "fire ", "smoke ", "ridge ", "north ", "water ", "\n", ", "};
    std::vector<uint8_t> b;
    b.reserve(n);
    rnd_seed(77);
    while (b.size() < n) {
        int k = rnd_below(100);
        if (k < 85) {
            const char* w = words[rnd_below(18)];
            b.insert(b.end(), w, w + strlen(w));
        } else if (k < 98) {
            char num[16];
            int len = snprintf(num, sizeof num, "%d ", rnd_below(100000));
            b.insert(b.end(), num, num + len);
        } else {
            for (int i = 0, m = rnd_below(24); i < m; ++i) b.push_back((uint8_t)rnd_below(256));
        }
    }
    // The last piece may run past n, so the excess is cut off here.
    b.resize(n);
    return b;
}
