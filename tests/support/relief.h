// How much light and shade a frame of the valley holds: its luminance spread, and the mean step
// between neighbouring pixels in its upper half (where the far ground's relief shows).
#pragma once
#include <cmath>

#include "support/game_shot.h"

namespace tvtest {

struct Relief {
    double mean = 0, spread = 0, step = 0;
};

inline float shot_lum(const Shot& s, int x, int y) {
    const uint8_t* p = s.at(x, y);
    return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2];
}

inline Relief shot_relief(const Shot& s) {
    Relief r;
    double sum = 0, sum2 = 0;
    int n = 0;
    for (int y = 0; y < s.h; y += 2)
        for (int x = 0; x < s.w; x += 2, n++) {
            float l = shot_lum(s, x, y);
            sum += l, sum2 += (double)l * l;
        }
    r.mean = sum / n;
    r.spread = std::sqrt(std::fmax(sum2 / n - r.mean * r.mean, 0.0));
    int m = 0;
    for (int y = s.h / 8; y < s.h / 2; y += 2)
        for (int x = 1; x < s.w; x++, m++) r.step += std::fabs(shot_lum(s, x, y) - shot_lum(s, x - 1, y));
    r.step /= m;
    return r;
}

}  // namespace tvtest
