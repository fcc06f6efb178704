// The sound clips of assets/kit/audio: mono 16-bit PCM WAV files at 22050 Hz with the canonical
// 44-byte header, synthesised from seeded noise, filters and oscillators, byte-identical each run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/gen_common.h"

namespace {

// Filter coefficients, clip lengths and the WAV header all derive from this rate. The per-sample
// decay factors, such as 0.9965 in fire_bed, do not: at another rate those grains would last a
// different time.
constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

// A xorshift generator. Each clip builds its own with a fixed seed, and every draw advances the
// one state, so adding or reordering a draw changes all the noise that follows in that clip.
struct Noise {
    uint32_t s;
    // Zero is a fixed point of the shifts: from it, next() would return -1 forever. Seed 0
    // therefore becomes 1.
    explicit Noise(uint32_t seed) : s(seed ? seed : 1u) {}
    double next() {  // -1 .. 1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The low 24 bits run from 0 to 16777215, and 16777215 / 8388607.5 is exactly 2, so both
        // -1 and 1 can occur.
        return (double)(s & 0xFFFFFFu) / 8388607.5 - 1.0;
    }
    double unit() { return (next() + 1.0) * 0.5; }
};

// One-pole low pass at cutoff hz.
struct LowPass {
    double y = 0.0;
    double step(double x, double hz) {
        // Recomputed on each call, so hz may sweep while y carries the signal on smoothly. At 300
        // Hz, a is 1 - exp(-0.0855), about 0.082.
        const double a = 1.0 - std::exp(-kTau * hz / kRate);
        y += a * (x - y);
        return y;
    }
};

// A resonant band pass (state-variable filter).
struct BandPass {
    double low = 0.0, band = 0.0;
    double step(double x, double hz, double q) {
        // The cutoff is capped at 0.24 of the rate, 5292 Hz, which holds f to about 1.37. The
        // feedback through low and band blows up if f grows too large.
        const double f = 2.0 * std::sin(kTau * 0.5 * std::fmin(hz, kRate * 0.24) / kRate);
        low += f * band;
        // band / q is the damping: a larger q rings longer and passes a narrower band. The new low
        // must be used here, so the order of these updates matters.
        const double high = x - low - band / q;
        band += f * high;
        return band;
    }
};

using Clip = std::vector<double>;

Clip silence(double seconds) { return Clip((size_t)std::lround(seconds * kRate), 0.0); }

// Scales to a peak of `peak` (never clipped).
void normalise(Clip& c, double peak) {
    double m = 0.0;
    for (double v : c) m = std::fmax(m, std::fabs(v));
    // An all-zero or empty clip is left alone, which avoids dividing by zero. Quiet clips are
    // scaled up just as loud ones are scaled down.
    if (m > 0.0)
        for (double& v : c) v *= peak / m;
}

double peak_of(const Clip& c) {
    double m = 0.0;
    for (double v : c) m = std::fmax(m, std::fabs(v));
    return m;
}

void fade_ends(Clip& c, double seconds) {
    const size_t n = (size_t)(seconds * kRate);
    for (size_t i = 0; i < n && i < c.size(); ++i) {
        // A raised-cosine ramp: the gain is 0 at i = 0, so the very first and last samples become
        // zero. In a clip shorter than two fades the ramps overlap and some samples are scaled by
        // both.
        const double g = 0.5 - 0.5 * std::cos(kTau * 0.5 * (double)i / (double)n);
        c[i] *= g;
        c[c.size() - 1 - i] *= g;
    }
}

// Folds the last `seconds` over the first ones, so the clip repeats without a seam.
void make_loop(Clip& c, double seconds) {
    const size_t n = (size_t)(seconds * kRate);
    // The folded head and the removed tail must not overlap, so a clip too short for that is left
    // unchanged.
    if (c.size() <= 2 * n) return;
    const size_t len = c.size() - n;
    for (size_t i = 0; i < n; ++i) {
        const double g = (double)i / (double)n;
        // At i = 0 the sample is wholly c[len], the one that followed c[len - 1], which becomes
        // the last sample after the resize. Playback wrapping from end to start thus continues the
        // original signal, then blends into the old opening.
        c[i] = c[i] * g + c[len + i] * (1.0 - g);
    }
    c.resize(len);
}

// Returns 1 on success and 0 on failure, which gen_audio relies on when it combines results with
// &=.
int wav_write(const std::string& path, const Clip& c) {
    if (!gen_make_parent(path)) return 0;
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        // Bytes are emitted lowest first by shifting, so the file is little-endian whatever the
        // host's byte order.
        for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
    };
    auto u16 = [&](uint32_t v) {
        b.push_back((uint8_t)v);
        b.push_back((uint8_t)(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back((uint8_t)t[i]);
    };
    const uint32_t data = (uint32_t)c.size() * 2;
    tag("RIFF");
    // The RIFF size leaves out its own 8 leading bytes: 44 of header plus the data, minus 8.
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    // Bytes per second, 44100 here. This, the block size of 2 and the 16 bits below must change
    // together if the sample format does.
    u32(kRate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(data);
    for (double v : c) {
        // Clamping comes before the conversion, so an overshoot flattens at full scale instead of
        // wrapping round in 16 bits. Both limits map symmetrically, to 32767 and -32767.
        long s = std::lround(std::fmax(-1.0, std::fmin(1.0, v)) * 32767.0);
        u16((uint32_t)(uint16_t)(int16_t)s);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose is called first so that the file is closed even after a short write. Its result
    // counts too, since buffered bytes may only fail when flushed.
    return std::fclose(f) == 0 && ok;
}

// ---- Beds ----

Clip wind_bed() {
    Noise n(11);
    Clip c = silence(8.6);
    LowPass lp, lp2;
    for (size_t i = 0; i < c.size(); ++i) {
        const double t = (double)i / kRate;
        // The weights keep gust between 0.1 and 1.0, so cut moves between 300 and 750 Hz. Gusts
        // get brighter as well as louder because gust drives both.
        const double gust = 0.55 + 0.3 * std::sin(kTau * t / 8.0) + 0.15 * std::sin(kTau * t / 2.7 + 1.0);
        const double cut = 250.0 + 500.0 * gust;
        c[i] = lp2.step(lp.step(n.next(), cut), cut * 1.5) * gust;
    }
    // Folding 0.6 s off 8.6 s leaves 8.0 s, one full turn of the slow gust sine. It must precede
    // normalise, as the blend can change the peak.
    make_loop(c, 0.6);
    normalise(c, 0.5);
    return c;
}

Clip lake_bed() {
    Noise n(23);
    Clip c = silence(9.2);
    LowPass lp;
    BandPass bp;
    for (size_t i = 0; i < c.size(); ++i) {
        const double t = (double)i / kRate;
        // A lap every 1.5 s or so: a swell of low water noise and a short gurgle on its crest.
        const double ph = std::fmod(t / 1.53, 1.0);
        // Starts at 0, peaks near 0.72 when ph is about 0.04, and has fallen to about 0.0025 by
        // the end of the lap, so the restart of ph makes no audible jump.
        const double swell = std::exp(-6.0 * ph) * (1.0 - std::exp(-60.0 * ph));
        const double body = lp.step(n.next(), 300.0 + 500.0 * swell);
        const double gurgle = bp.step(n.next(), 500.0 + 300.0 * std::sin(kTau * t * 3.0), 6.0) * swell;
        // The constant 0.25 keeps some water noise between laps, while the gurgle vanishes with
        // the swell.
        c[i] = body * (0.25 + swell) + 0.5 * gurgle;
    }
    fade_ends(c, 0.3);
    normalise(c, 0.55);
    return c;
}

Clip fire_bed() {
    Noise n(37);
    Clip c = silence(5.4);
    LowPass roar, roar2;
    BandPass crack;
    double pop = 0.0;
    for (size_t i = 0; i < c.size(); ++i) {
        const double base = roar2.step(roar.step(n.next(), 180.0), 260.0);
        if (n.unit() < 14.0 / kRate) pop = 0.6 + 0.4 * n.unit();  // about 14 crackles a second
        // The level halves about every 198 samples, or 9 ms. A new crackle replaces what is left
        // of the previous one rather than adding to it.
        pop *= 0.9965;
        const double k = crack.step(n.next() * pop, 1800.0, 2.5);
        c[i] = 1.6 * base + 0.35 * k;
    }
    fade_ends(c, 0.3);
    normalise(c, 0.6);
    return c;
}

Clip rain_bed() {
    Noise n(41);
    Clip c = silence(7.4);
    LowPass lp, lp2, hpl;
    BandPass drop;
    double d = 0.0;
    for (size_t i = 0; i < c.size(); ++i) {
        const double x = n.next();
        // Both paths take the same x: subtracting its low-passed copy removes the rumble below
        // about 200 Hz, which would not work with a separate noise draw.
        const double hiss = lp2.step(lp.step(x, 1100.0), 1500.0) - hpl.step(x, 200.0);
        if (n.unit() < 40.0 / kRate) d = 0.5 + 0.5 * n.unit();
        d *= 0.995;
        c[i] = hiss + 0.3 * drop.step(n.next() * d, 900.0 + 300.0 * n.unit(), 4.0);
    }
    fade_ends(c, 0.3);
    normalise(c, 0.5);
    return c;
}

// ---- Interface ----

Clip tone(double seconds, const std::function<double(double)>& f) {
    // No fade or scaling is applied here, so f must shape its own start and end.
    Clip c = silence(seconds);
    for (size_t i = 0; i < c.size(); ++i) c[i] = f((double)i / kRate);
    return c;
}

Clip click_clip() {
    return tone(0.03, [](double t) { return std::sin(kTau * 2200.0 * t) * std::exp(-t * 260.0); });
}

Clip pickup_clip() {
    return tone(0.22, [](double t) {
        const double f = t < 0.08 ? 660.0 : 990.0;
        // Time restarts at the second note, so its decay begins afresh and the 2.5 ms attack
        // brings it in from zero.
        const double local = t < 0.08 ? t : t - 0.08;
        return std::sin(kTau * f * t) * std::exp(-local * 18.0) * std::fmin(1.0, local * 400.0);
    });
}

Clip chime_clip() {
    return tone(1.6, [](double t) {
        const double a = std::fmin(1.0, t * 800.0);
        // The upper partials sit at 2.76 and 5.4 times 880 Hz, not at whole multiples, which gives
        // a bell-like sound, and they die away sooner than the fundamental.
        return a * (std::sin(kTau * 880.0 * t) * std::exp(-t * 2.5) + 0.5 * std::sin(kTau * 2428.8 * t) * std::exp(-t * 5.0) +
                    0.25 * std::sin(kTau * 4752.0 * t) * std::exp(-t * 9.0));
    });
}

Clip warn_clip() {
    return tone(0.55, [](double t) {
        const double f = t < 0.25 ? 660.0 : 440.0;
        // The second note starts at 0.27 s, so local is negative from 0.25 s on and the check
        // below yields a 20 ms gap.
        const double local = t < 0.25 ? t : t - 0.27;
        if (local < 0.0 || local > 0.25) return 0.0;
        const double env = std::fmin(1.0, local * 200.0) * std::fmin(1.0, (0.25 - local) * 100.0);
        return env * (std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 3.0 * f * t));
    });
}

Clip thunder_clip() {
    Noise n(53);
    Clip c = silence(4.5);
    LowPass a, b, crack;
    for (size_t i = 0; i < c.size(); ++i) {
        const double t = (double)i / kRate;
        const double roll = std::exp(-t * 0.9) * (0.6 + 0.4 * std::sin(kTau * t * 0.9 + 2.0 * std::sin(t * 3.1)));
        const double low = b.step(a.step(n.next(), 120.0), 90.0) * 6.0;
        const double snap = crack.step(n.next(), 2000.0) * std::exp(-t * 12.0);
        // The rumble fades in over 33 ms while the snap starts at full strength, so the crack is
        // heard first.
        c[i] = low * roll * std::fmin(1.0, t * 30.0) + snap;
    }
    normalise(c, 0.85);
    return c;
}

// ---- Calls ----

// A harmonic voice gliding along f(t) with an envelope; odd buzz adds the rasp of a croak.
Clip voice(double seconds, const std::function<double(double)>& freq, const std::function<double(double)>& env,
           int harmonics, double buzz, uint32_t seed) {
    Noise n(seed);
    Clip c = silence(seconds);
    double ph = 0.0;
    for (size_t i = 0; i < c.size(); ++i) {
        const double t = (double)i / kRate;
        // Phase is summed in cycles, so a changing pitch bends the wave without breaking it, and
        // harmonics at whole multiples of ph stay aligned. At 520 Hz each sample adds about
        // 0.0236.
        ph += freq(t) / kRate;
        double v = 0.0;
        for (int h = 1; h <= harmonics; ++h) v += std::sin(kTau * ph * h) / (double)h;
        // Scales each sample by a random factor within 1 - buzz and 1 + buzz; 0.35 gives 0.65 to
        // 1.35.
        v *= 1.0 + buzz * n.next();
        c[i] = v * env(t);
    }
    return c;
}

// A half-sine window: 0 at both ends, 1 in the middle and 0 outside. burst(t, 0.05, 0.3) peaks at
// 0.2 s. len must be above zero, as it is a divisor.
double burst(double t, double start, double len) {
    const double x = t - start;
    if (x < 0.0 || x > len) return 0.0;
    return std::sin(kTau * 0.5 * x / len);
}

Clip jay_clip() {
    // Three harsh "jeer" calls: a noisy, falling band near 2.5 kHz.
    Noise n(61);
    Clip c = silence(0.9);
    BandPass bp;
    for (size_t i = 0; i < c.size(); ++i) {
        const double t = (double)i / kRate;
        double e = 0.0, f = 2500.0;
        for (int k = 0; k < 3; ++k) {
            const double b = burst(t, 0.05 + 0.28 * k, 0.18);
            // The bursts start at 0.05, 0.33 and 0.61 s and last 0.18 s, so they never overlap and
            // e can simply be replaced. The filter centre falls from 2900 to about 2504 Hz in
            // each.
            if (b > 0.0) e = b, f = 2900.0 - 2200.0 * (t - 0.05 - 0.28 * k);
        }
        const double rasp = std::sin(kTau * f * t) * (0.6 + 0.4 * std::sin(kTau * 90.0 * t));
        c[i] = e * (0.6 * rasp + 0.8 * bp.step(n.next(), f, 5.0));
    }
    normalise(c, 0.7);
    return c;
}

Clip raven_clip() {
    // The pitch formula switches at 0.45 s, in the silence between the bursts that end at 0.35 s
    // and start at 0.55 s.
    Clip c = voice(
        1.0, [](double t) { return t < 0.45 ? 520.0 - 120.0 * t : 480.0 - 100.0 * (t - 0.5); },
        [](double t) { return burst(t, 0.05, 0.3) + burst(t, 0.55, 0.32); }, 9, 0.35, 67);
    normalise(c, 0.7);
    return c;
}

Clip elk_clip() {
    // The bugle: a whistle gliding up to about 1.6 kHz, held, then dropping, over a low growl.
    Clip c = voice(
        2.4,
        [](double t) {
            if (t < 0.6) return 600.0 + 1000.0 * (t / 0.6);
            // The 5 Hz vibrato has completed 3 cycles at 0.6 s and 8 at 1.6 s, so it is at zero at
            // both joins and the pitch meets 1600 Hz on either side.
            if (t < 1.6) return 1600.0 + 60.0 * std::sin(kTau * 5.0 * t);
            return 1600.0 - 900.0 * (t - 1.6);
        },
        [](double t) { return std::fmin(1.0, t * 6.0) * std::fmin(1.0, (2.3 - t) * 4.0) * (t < 2.3 ? 1.0 : 0.0); }, 2,
        0.05, 71);
    Clip growl = voice(2.4, [](double) { return 110.0; },
                       [](double t) { return 0.25 * burst(t, 1.7, 0.6); }, 8, 0.4, 73);
    // Indexing growl by c's size relies on both voices being given the same 2.4 s length.
    for (size_t i = 0; i < c.size(); ++i) c[i] += growl[i];
    normalise(c, 0.7);
    return c;
}

Clip marmot_clip() {
    // One harmonic and no buzz make a pure whistle. It rises from about 2600 Hz to 2900 at 0.125
    // s, then drops to about 2370 as the burst ends at 0.32 s.
    Clip c = voice(
        0.5, [](double t) { return 2600.0 + 300.0 * std::sin(kTau * t * 2.0); },
        [](double t) { return burst(t, 0.02, 0.3); }, 1, 0.0, 79);
    normalise(c, 0.65);
    return c;
}

Clip bear_clip() {
    // Two huffs: breathy low bursts with a growl under them.
    Noise n(83);
    Clip c = silence(1.3);
    LowPass lp, lp2;
    for (size_t i = 0; i < c.size(); ++i) {
        const double t = (double)i / kRate;
        const double e = burst(t, 0.05, 0.35) + 0.8 * burst(t, 0.65, 0.4);
        const double breath = lp2.step(lp.step(n.next(), 500.0), 350.0) * 4.0;
        const double growl = std::sin(kTau * 90.0 * t) * (0.5 + 0.5 * n.next());
        c[i] = e * (breath + 0.35 * growl);
    }
    normalise(c, 0.75);
    return c;
}

Clip eagle_clip() {
    // A piercing scream with falling chirps near 3 kHz.
    Clip c = voice(
        1.2,
        [](double t) {
            // The glide restarts every 0.22 s, but each chirp lasts only 0.18 s, so the jump back
            // to 3400 Hz falls in silence. The cutoff at 1.1 s leaves exactly five chirps.
            const double k = std::fmod(t, 0.22) / 0.22;
            return 3400.0 - 900.0 * k;
        },
        [](double t) { return t < 1.1 ? burst(std::fmod(t, 0.22), 0.0, 0.18) : 0.0; }, 2, 0.08, 89);
    normalise(c, 0.65);
    return c;
}

Clip nightbird_clip() {
    // An owl's "hoo ... hoo-hoo" near 420 Hz.
    Clip c = voice(
        1.6, [](double t) { return 420.0 - 30.0 * std::fmod(t, 0.5); },
        [](double t) { return burst(t, 0.05, 0.45) + 0.85 * burst(t, 0.85, 0.22) + 0.85 * burst(t, 1.15, 0.3); }, 2,
        0.02, 97);
    normalise(c, 0.6);
    return c;
}

// ---- Work and camp ----

Clip chop_clip(uint32_t seed, double pitch) {
    Noise n(seed);
    Clip c = silence(0.45);
    LowPass lp;
    for (size_t i = 0; i < c.size(); ++i) {
        const double t = (double)i / kRate;
        // The three parts decay at different speeds: the noise hit goes first, then the overtone
        // at 2.7 times pitch, and the thunk rings longest.
        const double thunk = std::sin(kTau * pitch * t) * std::exp(-t * 22.0);
        const double hit = lp.step(n.next(), 3000.0) * std::exp(-t * 70.0);
        const double wood = std::sin(kTau * pitch * 2.7 * t) * std::exp(-t * 40.0) * 0.4;
        c[i] = thunk + 1.5 * hit + wood;
    }
    normalise(c, 0.8);
    return c;
}

Clip boil_clip() {
    Noise n(101);
    Clip c = silence(2.0);
    LowPass simmer;
    struct Bubble {
        double start, f, len;
    };
    std::vector<Bubble> bubbles;
    // All bubbles are drawn before the sample loop. The latest start, 1.9 s, plus the longest
    // length, 0.07 s, still ends inside the 2 s clip.
    for (int k = 0; k < 26; ++k) bubbles.push_back({n.unit() * 1.9, 300.0 + 600.0 * n.unit(), 0.03 + 0.04 * n.unit()});
    for (size_t i = 0; i < c.size(); ++i) {
        const double t = (double)i / kRate;
        double v = simmer.step(n.next(), 400.0) * 0.6;
        for (const Bubble& b : bubbles) {
            const double x = t - b.start;
            if (x < 0.0 || x > b.len) continue;
            // x also scales the frequency term, so the pitch rises through the bubble, from b.f at
            // the start to five times that at x = b.len.
            v += std::sin(kTau * b.f * (1.0 + 2.0 * x / b.len) * x) * std::exp(-x * 60.0);
        }
        c[i] = v;
    }
    fade_ends(c, 0.05);
    normalise(c, 0.6);
    return c;
}

Clip shutter_clip() {
    Noise n(103);
    Clip c = silence(0.16);
    BandPass bp;
    for (size_t i = 0; i < c.size(); ++i) {
        const double t = (double)i / kRate;
        // Two clicks, the second 70 ms later at 0.8 of the level. The t >= 0.07 test keeps it
        // silent until then.
        const double e = std::exp(-t * 180.0) + std::exp(-std::fmax(0.0, t - 0.07) * 180.0) * (t >= 0.07 ? 0.8 : 0.0);
        c[i] = bp.step(n.next(), 3500.0, 3.0) * e + 0.3 * std::sin(kTau * 1200.0 * t) * e;
    }
    normalise(c, 0.7);
    return c;
}

// ---- Footsteps ----

Clip step_clip(int surface, int variant) {
    // Gives each pair of surface 0 to 3 and variant 1 to 4 its own seed: surface 2, variant 3
    // yields 1000 + 74 + 23757 = 24831.
    Noise n(1000u + 37u * (uint32_t)surface + (uint32_t)variant * 7919u);
    const double len = surface == 3 ? 0.35 : 0.24;
    Clip c = silence(len);
    LowPass lp, lp2;
    BandPass bp;
    // Drawn once per clip, so a variant keeps one tint throughout: its main filter frequency
    // shifts by up to 10 percent either way.
    const double jitter = 0.9 + 0.2 * n.unit();
    double grain = 0.0;
    for (size_t i = 0; i < c.size(); ++i) {
        const double t = (double)i / kRate;
        const double x = n.next();
        double v = 0.0;
        switch (surface) {
        case 0:  // grass: a soft swish
            v = (lp.step(x, 3500.0 * jitter) - lp2.step(x, 600.0)) * burst(t, 0.0, 0.18);
            break;
        case 1:  // gravel: dense crunching grains
            // A grain starts about every 25 samples but takes about 99 to halve, so grains run
            // together into a steady crunch.
            if (n.unit() < 900.0 / kRate) grain = 0.5 + 0.5 * n.unit();
            grain *= 0.993;
            v = bp.step(x * grain, 2500.0 * jitter, 2.0) * 2.0 * std::exp(-t * 9.0) * std::fmin(1.0, t * 300.0);
            break;
        case 2:  // snow: a muffled, squeaky compression
            if (n.unit() < 300.0 / kRate) grain = 0.6 + 0.4 * n.unit();
            grain *= 0.99;
            v = (lp.step(x, 900.0 * jitter) * 2.0 + 0.4 * bp.step(x * grain, 1400.0, 6.0)) * burst(t, 0.0, 0.2);
            break;
        default:  // water: a splash with a falling gurgle
            v = (lp.step(x, 1800.0 * jitter) * std::exp(-t * 14.0) +
                 0.5 * bp.step(x, 700.0 - 800.0 * t, 8.0) * std::exp(-t * 8.0)) *
                std::fmin(1.0, t * 400.0);
        }
        c[i] = v;
    }
    fade_ends(c, 0.01);
    // Odd variants peak at 0.60 and even ones at 0.55, so successive steps differ slightly in
    // loudness.
    normalise(c, 0.55 + 0.05 * (variant % 2));
    return c;
}

}  // namespace

int gen_audio(const std::string& out) {
    const std::string dir = out + "/assets/kit/audio/";
    struct Entry {
        const char* name;
        Clip (*make)();
    } const entries[] = {{"wind.wav", wind_bed},         {"zoza.wav", lake_bed},       {"fire.wav", fire_bed},
                         {"rain.wav", rain_bed},         {"click.wav", click_clip},    {"pickup.wav", pickup_clip},
                         {"chime.wav", chime_clip},      {"warn.wav", warn_clip},      {"thunder.wav", thunder_clip},
                         {"jay.wav", jay_clip},          {"raven.wav", raven_clip},    {"elk.wav", elk_clip},
                         {"marmot.wav", marmot_clip},    {"bear.wav", bear_clip},      {"eagle.wav", eagle_clip},
                         {"nightbird.wav", nightbird_clip}, {"boil.wav", boil_clip},   {"shutter.wav", shutter_clip}};
    int ok = 1, n = 0;
    for (const Entry& e : entries) {
        Clip c = e.make();
        // Only a peak above 0.85 is pulled down. A quieter clip is scaled to its own peak, which
        // leaves its level as its maker set it.
        normalise(c, std::fmin(0.85, peak_of(c)));  // the tones' partials may sum above full scale
        // A failed write clears ok for good but the loop goes on, so the remaining clips are still
        // attempted. n counts attempts, and is printed only when all succeeded.
        ok &= wav_write(dir + e.name, c), ++n;
    }
    ok &= wav_write(dir + "chop1.wav", chop_clip(107, 170.0)), ++n;
    ok &= wav_write(dir + "chop2.wav", chop_clip(109, 205.0)), ++n;
    static const char* const surfaces[4] = {"grass", "gravel", "snow", "water"};
    for (int s = 0; s < 4; ++s)
        for (int v = 1; v <= 4; ++v)
            ok &= wav_write(dir + "step_" + surfaces[s] + std::to_string(v) + ".wav", step_clip(s, v)), ++n;
    if (ok) printf("assetgen: %d sound clips written under %s\n", n, dir.c_str());
    return ok;
}
