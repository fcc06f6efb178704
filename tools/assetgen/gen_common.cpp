/*
 * Shared helpers for the asset generator: a threaded row loop, ridged noise, a piecewise linear
 * curve and a PNG writer. The writer puts samples into big-endian order, filters each row,
 * compresses the result in pieces and wraps it in chunks. It runs its heavy steps through
 * gen_parallel_rows, which returns only when every row is done, so each step can rely on the one
 * before. The int functions here return 1 on success and 0 on failure.
 */
#include "tools/assetgen/gen_common.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "runtime/files.h"

static unsigned gen_threads() {
    unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown.
    if (n < 1) n = 1;
    if (n > 32) n = 32;
    return n;
}

// Rows are dealt out in turn: with 4 threads, thread 1 takes rows 1, 5, 9 and so on, which evens
// out areas of uneven cost. fn is called from several threads at once, so calls for different rows
// must not write to the same data.
void gen_parallel_rows(int rows, const std::function<void(int)>& fn) {
    unsigned n = gen_threads();
    std::vector<std::thread> pool;
    for (unsigned k = 0; k < n; ++k) {
        // k is captured by value because the loop changes it while threads start. The rest can be
        // captured by reference, since the joins below come before the return.
        pool.emplace_back([&, k] {
            for (int r = (int)k; r < rows; r += (int)n) fn(r);
        });
    }
    for (auto& t : pool) t.join();
}

double gen_ridge(double x, double z, int octaves, uint32_t seed) {
    double sum = 0.0, amp = 1.0, norm = 0.0, weight = 1.0;
    for (int o = 0; o < octaves; ++o) {
        // Folding the noise at zero and squaring it makes sharp crests where the noise changes
        // sign.
        double v = 1.0 - std::fabs(gen_noise(x, z, seed + (uint32_t)o * 131u));
        v *= v;
        sum += amp * v * weight;
        norm += amp;
        // Each octave is weighted by the one before, so fine detail gathers on the crests and
        // fades in the valleys. A v of 2/3 or more passes the next octave at full strength.
        weight = gen_clamp(v * 1.5, 0.0, 1.0);
        amp *= 0.5;
        // This matrix doubles the frequency and turns the plane by about 37 degrees, so the
        // octaves' grids do not line up.
        double nx = x * 1.6 + z * 1.2, nz = -x * 1.2 + z * 1.6;
        x = nx + 5.7;
        z = nz + 11.9;
    }
    return sum / norm;
}

// xs must be in ascending order; outside its range the end values hold. The division is reached
// only when x is above xs[i - 1] and at most xs[i], so repeated xs values cannot make it divide by
// zero.
double gen_curve(const double* xs, const double* ys, int n, double x) {
    if (x <= xs[0]) return ys[0];
    for (int i = 1; i < n; ++i) {
        if (x <= xs[i]) return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
    }
    return ys[n - 1];
}

int gen_make_parent(const std::string& path) {
    std::string dir = path_dirname(path);
    if (dir.empty()) return 1;
    return mkdir_p(dir);
}

static void put32(std::string& s, uint32_t v) {
    char b[4] = {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
    s.append(b, 4);
}

static void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, (uint32_t)data.size());
    // The checksum covers the type and the data but not the length, so its start is noted after
    // the length is written.
    size_t at = out.size();
    out.append(type, 4);
    out += data;
    uLong crc = crc32(0L, (const Bytef*)out.data() + at, (uInt)(data.size() + 4));
    put32(out, (uint32_t)crc);
}

// Picks whichever of left, above and upper left is closest to a + b - c. For 10, 20 and 12 the
// estimate is 18, so 20 is chosen. Ties must go in the order a, b, c, or decoders would rebuild
// other bytes.
static inline int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// One filtered row: the filter byte that gives the smallest sum of absolute signed bytes.
static void filter_row(const uint8_t* cur, const uint8_t* prev, size_t n, int bpp, uint8_t* out) {
    static thread_local std::vector<uint8_t> trial;
    trial.resize(n);
    long best = -1;
    for (int f = 0; f < 5; ++f) {
        long cost = 0;
        for (size_t i = 0; i < n; ++i) {
            int a = i >= (size_t)bpp ? cur[i - bpp] : 0;
            int b = prev ? prev[i] : 0;
            int c = (prev && i >= (size_t)bpp) ? prev[i - bpp] : 0;
            int p = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : paeth(a, b, c);
            uint8_t v = (uint8_t)(cur[i] - p);
            trial[i] = v;
            // Residuals wrap modulo 256, so 250 stands for -6 and costs 6.
            cost += v < 128 ? v : 256 - v;
        }
        if (best < 0 || cost < best) {
            best = cost;
            out[0] = (uint8_t)f;
            memcpy(out + 1, trial.data(), n);
        }
    }
}

int gen_png_write(const std::string& path, int width, int height, int channels, int bits, const void* pixels) {
    // Bytes per pixel, the distance filters look back: 3 for 8-bit RGB, 8 for 16-bit RGBA.
    const int bpp = channels * bits / 8;
    const size_t row = (size_t)width * bpp;
    // Big-endian samples, as PNG stores them.
    std::vector<uint8_t> raw((size_t)height * row);
    if (bits == 16) {
        const uint16_t* s = (const uint16_t*)pixels;
        gen_parallel_rows(height, [&](int r) {
            for (size_t i = 0; i < (size_t)width * channels; ++i) {
                uint16_t v = s[(size_t)r * width * channels + i];
                raw[(size_t)r * row + 2 * i] = (uint8_t)(v >> 8);
                raw[(size_t)r * row + 2 * i + 1] = (uint8_t)v;
            }
        });
    } else {
        memcpy(raw.data(), pixels, raw.size());
    }
    std::vector<uint8_t> filtered((size_t)height * (row + 1));
    // Filters predict from the unfiltered row above, held in raw, so rows can be handled in any
    // order.
    gen_parallel_rows(height, [&](int r) {
        filter_row(&raw[(size_t)r * row], r ? &raw[(size_t)(r - 1) * row] : nullptr, row, bpp,
                   &filtered[(size_t)r * (row + 1)]);
    });
    // Pieces deflated apart, each primed with the 32 KiB before it; all but the last end on a byte
    // boundary without the final bit, so that their concatenation is one stream. The number of
    // pieces is fixed, so the file does not depend on how many cores made it.
    const int pieces = 32;
    std::vector<std::string> parts(pieces);
    // These are ints, not bools, because vector<bool> packs its flags into shared words and
    // threads setting neighbouring ones would collide.
    std::vector<int> ok(pieces, 1);
    const size_t total = filtered.size();
    gen_parallel_rows(pieces, [&](int k) {
        size_t b = total * k / pieces, e = total * (k + 1) / pieces;
        z_stream zs;
        memset(&zs, 0, sizeof zs);
        // Negative window bits ask for raw deflate without a header or trailer, which the pieces
        // need in order to be joined. Both are added by hand below.
        if (deflateInit2(&zs, 6, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
            ok[k] = 0;
            return;
        }
        if (b > 0) {
            size_t d = b < 32768 ? b : 32768;
            deflateSetDictionary(&zs, &filtered[b - d], (uInt)d);
        }
        std::string& out = parts[k];
        // The extra bytes leave room for the flush marker, as each piece must be finished in a
        // single deflate call.
        out.resize(deflateBound(&zs, (uLong)(e - b)) + 64);
        zs.next_in = (Bytef*)&filtered[b];
        zs.avail_in = (uInt)(e - b);
        zs.next_out = (Bytef*)out.data();
        zs.avail_out = (uInt)out.size();
        int rc = deflate(&zs, k == pieces - 1 ? Z_FINISH : Z_FULL_FLUSH);
        if ((k == pieces - 1 && rc != Z_STREAM_END) || (k != pieces - 1 && rc != Z_OK) || zs.avail_in != 0)
            ok[k] = 0;
        out.resize(out.size() - zs.avail_out);
        deflateEnd(&zs);
    });
    for (int v : ok)
        if (!v) {
            printf("assetgen: cannot compress %s\n", path.c_str());
            return 0;
        }
    std::string z;
    z.push_back((char)0x78);
    z.push_back((char)0x9C);
    for (auto& p : parts) z += p;
    // The trailer checks the uncompressed, filtered bytes as a whole, not the pieces.
    put32(z, (uint32_t)adler32(adler32(0L, nullptr, 0), filtered.data(), (uInt)total));

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32(ihdr, (uint32_t)width);
    put32(ihdr, (uint32_t)height);
    ihdr.push_back((char)bits);
    // PNG colour types: 0 grey, 4 grey with alpha, 2 RGB, 6 RGBA.
    ihdr.push_back((char)(channels == 1 ? 0 : channels == 2 ? 4 : channels == 3 ? 2 : 6));
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(0);
    chunk(png, "IHDR", ihdr);
    const size_t max_chunk = 1 << 20;
    // The stream may be cut anywhere, as decoders join consecutive IDAT chunks before inflating.
    for (size_t at = 0; at < z.size(); at += max_chunk) chunk(png, "IDAT", z.substr(at, max_chunk));
    chunk(png, "IEND", std::string());
    if (!gen_make_parent(path) || !file_write_atomic(path, png)) {
        printf("assetgen: cannot write %s\n", path.c_str());
        return 0;
    }
    return 1;
}
