// Whether the texts of a frame can be read: each text the overlay drew (kept by the record hook) at
// least 11 px high, and its colour against what lies behind it, read from the same frame drawn with
// glyphs of no size, at least 4.5:1 over nearly all of its box.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "support/game_shot.h"

namespace tvtest {

// Luminance of an sRGB pixel in linear light, 0..1.
inline float srgb_lin(uint8_t v) {
    const float c = (float)v / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
inline float srgb_lum(const uint8_t* p) {
    return 0.2126f * srgb_lin(p[0]) + 0.7152f * srgb_lin(p[1]) + 0.0722f * srgb_lin(p[2]);
}
inline float lum_contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

struct TextRec {
    int x, y, size, w;
    float r, g, b, a;
    std::string text;
    int vx0, vy0, vx1, vy1;  // the part of its box the overlay's scissor leaves visible
};
inline std::vector<TextRec> text_recs;
// The texts of a frame once each; black copies are the drop shadows under them.
inline void keep_text_rec(const OverlayRecord& r) {
    if (r.kind != OVERLAY_REC_TEXT || !r.text || !*r.text) return;
    if (r.r == 0.0f && r.g == 0.0f && r.b == 0.0f) return;
    for (const TextRec& t : text_recs)
        if (t.x == (int)r.x0 && t.y == (int)r.y0 && t.size == r.size && t.text == r.text) return;
    TextRec t{(int)r.x0, (int)r.y0, r.size, text_width(r.size, r.text), r.r, r.g, r.b, r.a, r.text, 0, 0, 0, 0};
    t.vx0 = t.x, t.vy0 = t.y, t.vx1 = t.x + t.w, t.vy1 = t.y + t.size;
    if (overlay_scissor_rect[2] >= 1) {
        const int* s = overlay_scissor_rect;
        t.vx0 = std::max(t.vx0, s[0]), t.vy0 = std::max(t.vy0, s[1]);
        t.vx1 = std::min(t.vx1, s[0] + s[2]), t.vy1 = std::min(t.vy1, s[1] + s[3]);
    }
    text_recs.push_back(t);
}

struct TextReading {
    int count = 0, smallest = 1000, small = 0, faint = 0;
    float worst = 1000.0f;
    std::string worst_text, bad;
};

// Whether the text left a mark in the frame: a text clipped away (a scrolled list's row past its
// band) draws nothing there, and what moves in the scene behind it is no mark of its own.
inline bool text_shows(const TextRec& t, const Shot& shot, const Shot& bare) {
    for (int y = std::max(0, t.vy0); y < std::min(bare.h, t.vy1); ++y)
        for (int x = std::max(0, t.vx0); x < std::min(bare.w, t.vx1); ++x)
            for (int k = 0; k < 3; ++k)
                if (std::abs((int)shot.at(x, y)[k] - (int)bare.at(x, y)[k]) > 24) return true;
    return false;
}

// The texts against the bare frame (the same frame with its texts left out); with the frame itself
// given, texts that left no mark in it are passed over.
inline TextReading read_texts(const std::vector<TextRec>& texts, const Shot& bare, const Shot* shot = nullptr) {
    TextReading out;
    for (const TextRec& t : texts) {
        if (shot && shot->w == bare.w && shot->h == bare.h && !text_shows(t, *shot, bare)) continue;
        std::vector<float> c;
        for (int y = std::max(0, t.vy0); y < std::min(bare.h, t.vy1); ++y)
            for (int x = std::max(0, t.vx0); x < std::min(bare.w, t.vx1); ++x) {
                const uint8_t* p = bare.at(x, y);
                uint8_t q[3];
                const float col[3] = {t.r, t.g, t.b};
                for (int k = 0; k < 3; ++k)
                    q[k] = (uint8_t)std::lround(
                        255.0f * std::clamp(col[k] * t.a + (float)p[k] / 255.0f * (1.0f - t.a), 0.0f, 1.0f));
                c.push_back(lum_contrast(srgb_lum(q), srgb_lum(p)));
            }
        if (c.empty()) continue;
        out.count++;
        out.smallest = std::min(out.smallest, t.size);
        std::sort(c.begin(), c.end());
        const float low = c[c.size() / 50];
        if (low < out.worst) out.worst = low, out.worst_text = t.text;
        if (t.size < 11 || low < 4.5f) {
            out.small += t.size < 11;
            out.faint += low < 4.5f;
            char line[200];
            snprintf(line, sizeof line, "  \"%.40s\" at %d,%d: %d px, %.2f:1\n", t.text.c_str(), t.x, t.y, t.size, low);
            out.bad += line;
        }
    }
    return out;
}

}  // namespace tvtest
