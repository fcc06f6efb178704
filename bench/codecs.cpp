// Codec and noise throughput against the standard libraries (or a plain reference), as ratios in one run.
// Ratio above 1.0: ours is faster.
#include <png.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_corpus.h"
#include "bench_timing.h"
#include "render3d/gpu/hdr.h"
#include "render3d/gpu/png.h"
#include "runtime/deflate.h"
#include "runtime/noise.h"

namespace {

using Bytes = std::vector<uint8_t>;

// mb is in millions of bytes, ours and ref are seconds for that same amount, so the ratio is
// reference time over our time. With 60 MB, 0.1 s and 0.2 s it prints 600 MB/s, 300 MB/s and 2.00.
void report(const char* what, double mb, double ours, const char* ref_name, double ref) {
    printf("%-34s ours %8.1f MB/s  %-8s %8.1f MB/s  ratio %.2f\n", what, mb / ours, ref_name, mb / ref, ref / ours);
}

// zlib packs the corpus once at level 6, then both decoders unpack that same stream, so only
// decoding is timed.
void bench_inflate() {
    const size_t n = 64u << 20;
    Bytes in = bench_text_corpus(n);
    uLongf zn = compressBound(n);
    Bytes z(zn);
    // zn goes in as the room available and comes back as the packed size, to which z is then cut.
    compress2(z.data(), &zn, in.data(), n, 6);
    z.resize(zn);
    Bytes out(n);
    int32_t got = 0;
    double ours = best_seconds(3, [&] { got = zlib_inflate(z.data(), (int32_t)z.size(), out.data(), (int32_t)n); });
    // This check has to come before the zlib timing, which writes into the same buffer and would
    // cover up wrong bytes of ours.
    if (got != (int32_t)n || memcmp(out.data(), in.data(), n) != 0) printf("inflate: MISMATCH\n");
    double ref = best_seconds(3, [&] {
        // uncompress reads dn as the room and overwrites it with the length, so each run sets it
        // afresh.
        uLongf dn = n;
        uncompress(out.data(), &dn, z.data(), z.size());
    });
    printf("inflate stream: %zu -> %zu bytes\n", z.size(), n);
    report("inflate 64 MiB (output)", n / 1e6, ours, "zlib", ref);
}

// Writes a 16-bit grey image row by row through libpng. The result is false when the file can't be
// opened or libpng reports an error.
bool write_png16(const char* path, int w, int h) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // libpng reports an error by jumping back to this point, where setjmp then returns non-zero.
    if (setjmp(png_jmpbuf(p))) {
        fclose(f);
        return false;
    }
    png_init_io(p, f);
    png_set_IHDR(p, info, w, h, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    Bytes row((size_t)w * 2);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // A smooth terrain-like height field with fine noise, as an elevation image holds.
            int v = (int)(32768 + 12000 * sin(x * 0.003) * cos(y * 0.002) + 4000 * sin((x + y) * 0.02)) +
                    (int)(noise_hash(5, x, y) & 63);
            // PNG keeps 16-bit samples high byte first. The height lies between 16768 and 48831,
            // so it fits without a clamp.
            row[(size_t)x * 2] = (uint8_t)(v >> 8);
            row[(size_t)x * 2 + 1] = (uint8_t)v;
        }
        png_write_row(p, row.data());
    }
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    fclose(f);
    return true;
}

// Decodes the whole file into out as tightly packed rows. No conversion is asked of libpng, so
// 16-bit samples keep the file's high-byte-first order, and callers compare them with our
// decoder's pixels byte for byte.
bool libpng_read(const char* path, Bytes& out) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &info, nullptr);
        fclose(f);
        return false;
    }
    png_init_io(p, f);
    png_read_info(p, info);
    size_t rb = png_get_rowbytes(p, info);
    int h = (int)png_get_image_height(p, info);
    out.resize(rb * h);
    std::vector<png_bytep> rows((size_t)h);
    // The row pointers point into out, so they are taken only after its resize, which may move the
    // buffer.
    for (int y = 0; y < h; ++y) rows[(size_t)y] = out.data() + rb * y;
    png_read_image(p, rows.data());
    png_read_end(p, nullptr);
    png_destroy_read_struct(&p, &info, nullptr);
    fclose(f);
    return true;
}

// Both readers open the same temporary file, so each time includes the file access as well as the
// decoding.
void bench_png() {
    const int w = 4096, h = 4096;
    const char* path = "/tmp/tv_bench_grey16.png";
    if (!write_png16(path, w, h)) {
        printf("png: cannot write %s\n", path);
        return;
    }
    Bytes ref_px;
    uint8_t* px = nullptr;
    double ours = best_seconds(3, [&] {
        // Each run drops the image of the run before; the last one stays for the comparison below.
        // The first call frees null, which does nothing.
        free(px);
        px = png_read(path);
    });
    double ref = best_seconds(3, [&] { libpng_read(path, ref_px); });
    if (!px || ref_px.size() != (size_t)w * h * 2 || memcmp(px, ref_px.data(), ref_px.size()) != 0)
        printf("png: MISMATCH\n");
    free(px);
    report("png_read 4096x4096 grey 16-bit", w * h * 2 / 1e6, ours, "libpng", ref);
    // The variable only has to exist; even an empty value keeps the file.
    if (!getenv("TV_BENCH_KEEP")) remove(path);
}

// The field's two big images as the game reads them: the whole decode from the file's bytes, and the inflate of
// its image data alone, against libpng and zlib. Arguments name other files.
void bench_png_assets(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        uint8_t* file = image_file_read(path.c_str());
        if (!file) {
            printf("png: cannot read %s\n", path.c_str());
            continue;
        }
        const int n = img_file_len;
        Bytes idat;
        // Chunks start after the 8-byte signature, and each holds a 4-byte length, a 4-byte tag,
        // the data and a 4-byte checksum. A 13-byte chunk at 8 thus puts the next one at 8 + 12 +
        // 13 = 33.
        for (int64_t off = 8; off + 12 <= n;) {
            uint32_t len = png_u32_be(file, (int)off);
            // A length that reaches past the end of the file ends the walk.
            if (off + 12 + len > n) break;
            // One zlib stream may be split over several IDAT chunks, so their data is joined
            // before it is inflated alone.
            if (png_tag_is(file, (int)off + 4, 'I', 'D', 'A', 'T')) idat.insert(idat.end(), file + off + 8, file + off + 8 + len);
            off += 12 + len;
        }
        uint8_t* px = nullptr;
        double ours = best_seconds(5, [&] {
            free(px);
            px = png_decode(file, n, path.c_str());
        });
        // The img_ values are globals that describe the decoded image, so they are read here,
        // after the timed decodes.
        const int64_t px_size = (int64_t)img_w * img_h * img_channels * (img_bits / 8);
        Bytes ref_px;
        double ref = best_seconds(3, [&] { libpng_read(path.c_str(), ref_px); });
        // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
        // path.
        std::string name = path.substr(path.find_last_of('/') + 1);
        if (!px || ref_px.size() != (size_t)px_size || memcmp(px, ref_px.data(), ref_px.size()) != 0)
            printf("png %s: MISMATCH\n", name.c_str());
        free(px);
        printf("%-34s ours %8.1f ms        libpng   %8.1f ms        ratio %.2f\n", ("png_decode " + name).c_str(),
               ours * 1e3, ref * 1e3, ref / ours);
        // Inflated image data has one filter byte before each row. An 8-bit RGB image of 100 x 10
        // needs 10 * (1 + 300) = 3010 bytes.
        Bytes raw((size_t)(img_h * (1 + (px_size / img_h))));
        int32_t got = 0;
        double inf = best_seconds(5, [&] {
            got = zlib_inflate(idat.data(), (int32_t)idat.size(), raw.data(), (int32_t)raw.size());
        });
        Bytes zraw(raw.size());
        double zinf = best_seconds(3, [&] {
            uLongf dn = zraw.size();
            uncompress(zraw.data(), &dn, idat.data(), idat.size());
        });
        if (got != (int32_t)raw.size() || raw != zraw) printf("png %s: inflate MISMATCH\n", name.c_str());
        printf("%-34s ours %8.1f ms        zlib     %8.1f ms        ratio %.2f\n", "  of which inflate", inf * 1e3,
               zinf * 1e3, zinf / inf);
        free(file);
    }
}

// A run-length encoded RGBE panorama: a sky gradient with a sun disc.
Bytes make_hdr(int w, int h) {
    // The empty line ends the header. The size line after it gives the rows from top to bottom and
    // the pixels from left to right.
    std::string head = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(h) + " +X " + std::to_string(w) + "\n";
    Bytes b(head.begin(), head.end());
    Bytes line((size_t)w * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float r = 0.2f + 0.5f * y / h, g = 0.4f + 0.3f * y / h, bl = 0.9f;
            float dx = x - w * 0.3f, dy = y - h * 0.2f;
            // The disc has a radius of 8 pixels and is far brighter than the sky, so the exponent
            // byte changes within a row.
            if (dx * dx + dy * dy < 64) r = g = bl = 50000;
            float m = std::max(r, std::max(g, bl));
            int e;
            // frexpf splits m into a fraction from 0.5 up to 1 and a power of two, so f is 256 /
            // 2^e and the largest channel lands in 128 to 255. For 0.9, e is 0 and the bytes are
            // 230 and 128; for 50000, e is 16 and they are 195 and 144. Blue keeps m above zero.
            float f = frexpf(m, &e) * 256.0f / m;
            line[(size_t)x * 4] = (uint8_t)(r * f);
            line[(size_t)x * 4 + 1] = (uint8_t)(g * f);
            line[(size_t)x * 4 + 2] = (uint8_t)(bl * f);
            line[(size_t)x * 4 + 3] = (uint8_t)(e + 128);
        }
        // Each run-length row opens with 2, 2 and the width, high byte first: 4096 gives 16, 0.
        b.push_back(2);
        b.push_back(2);
        b.push_back((uint8_t)(w >> 8));
        b.push_back((uint8_t)w);
        // The four components are packed one after another, the whole row of red first and the
        // exponents last.
        for (int c = 0; c < 4; ++c) {
            int x = 0;
            while (x < w) {
                int run = 1;
                while (x + run < w && run < 127 && line[(size_t)(x + run) * 4 + c] == line[(size_t)x * 4 + c]) ++run;
                if (run >= 4) {
                    // A count byte above 128 means a run, and the limit of 127 keeps 128 + run
                    // within a byte.
                    b.push_back((uint8_t)(128 + run));
                    b.push_back(line[(size_t)x * 4 + c]);
                    x += run;
                } else {
                    int lit = 0;
                    // Literals go on until four equal bytes begin, the row ends or 128 are
                    // gathered. The failed run test above ensures at least one, so x always
                    // advances. For 5 5 9 9 9 9 the output is 2 5 5, then 132 9.
                    while (x + lit < w && lit < 128) {
                        int r2 = 1;
                        while (x + lit + r2 < w && r2 < 4 &&
                               line[(size_t)(x + lit + r2) * 4 + c] == line[(size_t)(x + lit) * 4 + c])
                            ++r2;
                        if (r2 >= 4) break;
                        ++lit;
                    }
                    b.push_back((uint8_t)lit);
                    for (int k = 0; k < lit; ++k) b.push_back(line[(size_t)(x + k) * 4 + c]);
                    x += lit;
                }
            }
        }
    }
    return b;
}

// The textbook RGBE reader: run-length scanlines, then ldexp per pixel; no measurements.
void hdr_reference(const Bytes& d, int w, int h, std::vector<float>& out) {
    // The header is skipped up to its empty line and then past the size line. Width and height
    // come from the caller, and the data must be complete and in make_hdr's layout, as no bounds
    // are checked.
    size_t p = 0;
    while (!(d[p] == '\n' && d[p + 1] == '\n')) ++p;
    p += 2;
    while (d[p] != '\n') ++p;
    ++p;
    out.resize((size_t)w * h * 3);
    Bytes line((size_t)w * 4);
    for (int y = 0; y < h; ++y) {
        // Steps over the four marker bytes that open the row.
        p += 4;
        for (int c = 0; c < 4; ++c) {
            int x = 0;
            while (x < w) {
                int cnt = d[p++];
                // Exactly 128 is still a literal count, matching the longest one make_hdr writes.
                if (cnt > 128) {
                    cnt -= 128;
                    uint8_t v = d[p++];
                    while (cnt--) line[(size_t)(x++) * 4 + c] = v;
                } else {
                    while (cnt--) line[(size_t)(x++) * 4 + c] = d[p++];
                }
            }
        }
        float* o = out.data() + (size_t)y * w * 3;
        for (int x = 0; x < w; ++x) {
            const uint8_t* q = &line[(size_t)x * 4];
            // 136 is the exponent bias of 128 plus 8 for the division by 256. Bytes 195 and 144
            // give 195 * 2^8 = 49920, the sun's 50000 after rounding down. An exponent byte of
            // zero means black.
            float f = q[3] ? ldexpf(1.0f, q[3] - 136) : 0.0f;
            o[x * 3] = q[0] * f;
            o[x * 3 + 1] = q[1] * f;
            o[x * 3 + 2] = q[2] * f;
        }
    }
}

void bench_hdr() {
    const int w = 4096, h = 2048;
    Bytes file = make_hdr(w, h);
    const char* path = "/tmp/tv_bench_sky.hdr";
    FILE* f = fopen(path, "wb");
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
    float* img = nullptr;
    fflush(stdout);
    double ours = best_seconds(3, [&] {
        free(img);
        img = hdr_read(path);
    });
    std::vector<float> ref_img;
    double ref = best_seconds(3, [&] {
        // The reference also opens and reads the file within the timed call, as hdr_read does from
        // its path.
        FILE* g = fopen(path, "rb");
        Bytes d(file.size());
        size_t got = fread(d.data(), 1, d.size(), g);
        fclose(g);
        std::vector<float> fresh;  // a fresh image each time, as a reader hands out
        if (got == d.size()) hdr_reference(d, w, h, fresh);
        ref_img.swap(fresh);
    });
    // The floats are compared bit for bit, with no tolerance.
    if (!img || memcmp(img, ref_img.data(), ref_img.size() * 4) != 0) printf("hdr: MISMATCH\n");
    free(img);
    report("hdr_read 4096x2048 (float output)", w * h * 12 / 1e6, ours, "textbook", ref);
    // What the game uploads: shared-exponent texels with the whole mip chain, against the float read.
    int levels = 0;
    uint32_t* tex = nullptr;
    double chain = best_seconds(3, [&] {
        free(tex);
        tex = hdr_read_rgb9e5(path, &levels);
    });
    // Halving 4096 down to 1 takes 12 steps, so the full chain has 13 levels.
    if (!tex || levels != 13) printf("hdr: no texel chain\n");
    free(tex);
    // The reference here is our own hdr_read time from above, and both speeds count only the 4
    // bytes a pixel of the largest level.
    report("hdr_read_rgb9e5 4096x2048 (texels + mips)", w * h * 4 / 1e6, chain, "float read", ours);
    remove(path);
}

// Float 2D simplex noise (the usual skewed-grid form) for comparison.
float simplex_float(float x, float y, uint32_t seed) {
    const float F2 = 0.36602540f, G2 = 0.21132487f;
    float s = (x + y) * F2;
    // Skewing turns the triangular lattice into squares, so floorf finds the cell; t then takes
    // its corner back to plain coordinates.
    int i = (int)floorf(x + s), j = (int)floorf(y + s);
    float t = (i + j) * G2;
    float x0 = x - (i - t), y0 = y - (j - t);
    // The cell is two triangles, and the larger offset tells which one holds the point and so
    // which middle corner to use.
    int i1 = x0 > y0, j1 = 1 - i1;
    float xs[3] = {x0, x0 - i1 + G2, x0 - 1 + 2 * G2}, ys[3] = {y0, y0 - j1 + G2, y0 - 1 + 2 * G2};
    int ci[3] = {i, i + i1, i + 1}, cj[3] = {j, j + j1, j + 1};
    static const float gx[8] = {1, -1, 0, 0, 0.7071f, -0.7071f, 0.7071f, -0.7071f};
    static const float gy[8] = {0, 0, 1, -1, 0.7071f, 0.7071f, -0.7071f, -0.7071f};
    float n = 0;
    for (int k = 0; k < 3; ++k) {
        float r = 0.5f - xs[k] * xs[k] - ys[k] * ys[k];
        // A corner adds nothing once its squared distance reaches 0.5, which lets the noise fade
        // out smoothly.
        if (r <= 0) continue;
        uint32_t hsh = noise_hash(seed, ci[k], cj[k]) & 7;
        r *= r;
        n += r * r * (gx[hsh] * xs[k] + gy[hsh] * ys[k]);
    }
    return 45 * n;
}

// Only speed is compared here: the two noises are different functions, so their values are not
// checked against each other.
void bench_fbm() {
    const int n = 1 << 20;
    // Storing the sums in a volatile keeps the compiler from dropping the loops as unused work.
    volatile int64_t sink = 0;
    double ours = best_seconds(5, [&] {
        int64_t acc = 0;
        for (int i = 0; i < n; ++i) acc += fbm2((i & 1023) * 3001, (i >> 10) * 2999, 11, 4);
        sink = acc;
    });
    double ref = best_seconds(5, [&] {
        float acc = 0;
        for (int i = 0; i < n; ++i) {
            // The same 1024 x 1024 grid as above, with the integer coordinates divided by 65536: a
            // step of 3001 becomes about 0.046.
            float x = (i & 1023) * 3001 / 65536.0f, y = (i >> 10) * 2999 / 65536.0f, tot = 0, wsum = 0, amp = 1;
            for (int k = 0; k < 4; ++k, amp *= 0.5f) {
                // Each octave doubles the frequency, halves the weight and takes the next seed.
                // The four weights sum to 1.875, by which the total is divided.
                tot += amp * simplex_float(x * (1 << k), y * (1 << k), 11 + k);
                wsum += amp;
            }
            acc += tot / wsum;
        }
        sink = (int64_t)acc;
    });
    (void)sink;
    printf("%-34s ours %8.1f ns/sample  float %8.1f ns/sample  ratio %.2f\n", "fbm2 4 octaves, 1 M samples",
           ours * 1e9 / n, ref * 1e9 / n, ref / ours);
}

}  // namespace

// The first argument picks one benchmark, and none or an empty one runs them all. An unknown name
// runs nothing and still returns 0.
int main(int argc, char** argv) {
    std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "inflate") bench_inflate();
    if (only.empty() || only == "png") bench_png();
    if (only.empty() || only == "assets") {
        std::vector<std::string> paths;
        // File names count from the second argument on, so they follow the word assets.
        for (int i = 2; i < argc; ++i) paths.push_back(argv[i]);
        if (paths.empty())
            for (const char* f : {"tavrin_island_ortho.png", "tavrin_island.png"})
                paths.push_back(std::string(TV_RUN_DIR) + "/assets/usgs/" + f);
        bench_png_assets(paths);
    }
    if (only.empty() || only == "hdr") bench_hdr();
    if (only.empty() || only == "fbm") bench_fbm();
    // Mismatches show only in the printed text, not in the exit status.
    return 0;
}
