// SHA-256, inflate and JSON against the best C and C++ libraries the system has (OpenSSL, libdeflate,
// RapidJSON), as ratios in one run. Ratio above 1.0: ours is faster. Built only when all three are found.
//   bench_codecs_libs [sha|inflate|json] [png files...]   (png files given: only those are inflated)
#include <libdeflate.h>
#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "bench_corpus.h"
#include "bench_timing.h"
#include "runtime/deflate.h"
#include "runtime/hash.h"
#include "runtime/json.h"
#include "runtime/rnd.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Best times of ours and of the reference, measured in alternating rounds so that a machine whose load
// changes favours neither.
void best_pair(int rounds, int runs, const std::function<void()>& ours_fn, const std::function<void()>& ref_fn,
               double* ours, double* ref) {
    // The first round assigns and later rounds take the minimum, so whatever the caller left in
    // *ours and *ref is ignored.
    for (int k = 0; k < rounds; ++k) {
        double o = best_seconds(runs, ours_fn), r = best_seconds(runs, ref_fn);
        *ours = k ? std::min(*ours, o) : o;
        *ref = k ? std::min(*ref, r) : r;
    }
}

void report(const std::string& what, double mb, double ours, const char* ref_name, double ref) {
    printf("%-40s ours %8.1f MB/s %6.2f ms  %-10s %8.1f MB/s %6.2f ms  ratio %.2f\n", what.c_str(), mb / ours,
           ours * 1e3, ref_name, mb / ref, ref * 1e3, ref / ours);
}

// ---- SHA-256

void bench_sha() {
    const size_t n = 64u << 20;
    Bytes in(n);
    rnd_seed(5);
    for (size_t i = 0; i < n; i += 4) {
        // The product wraps modulo 2^32, and as the factor is odd, different 32-bit values stay
        // different. n is a multiple of 4, so the last copy ends exactly at the end of the buffer.
        uint32_t r = (uint32_t)rnd_next() * 2654435761u;
        memcpy(&in[i], &r, 4);
    }
    uint8_t ours_d[32], ref_d[32], port_d[32];
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // The context is allocated once and restarted by EVP_DigestInit_ex on each run, which keeps
    // its allocation out of the timing.
    auto ref_run = [&] {
        unsigned len = 32;
        EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
        EVP_DigestUpdate(ctx, in.data(), n);
        EVP_DigestFinal_ex(ctx, ref_d, &len);
    };
    double ours = 0, ref = 0;
    best_pair(3, 3, [&] { sha256(in.data(), n, ours_d); }, ref_run, &ours, &ref);
    // Read before the switch below, so that the label describes the setting the first measurement
    // ran under.
    const int hw = sha256_hw_active();
    sha256_hw_allow(0);
    double port = best_seconds(2, [&] { sha256(in.data(), n, port_d); });
    // Allowed again before the short messages, which would otherwise be timed with the hardware
    // code switched off.
    sha256_hw_allow(1);
    EVP_MD_CTX_free(ctx);
    // A wrong digest prints a line but neither stops the run nor changes the exit code.
    if (memcmp(ours_d, ref_d, 32) != 0 || memcmp(port_d, ref_d, 32) != 0) printf("sha256: MISMATCH\n");
    report(std::string("sha256 64 MiB (") + (hw ? "SHA extensions" : "portable") + ")", n / 1e6, ours, "OpenSSL", ref);
    report("sha256 64 MiB (portable code)", n / 1e6, port, "OpenSSL", ref);
    // Short messages: a file list's names and small files.
    std::vector<std::string> small;
    // i = 27 gives 47 letters 'b'. The lengths repeat every 300 messages, and all 20000 together
    // come to 3,380,000 bytes.
    for (int i = 0; i < 20000; ++i) small.push_back(std::string((size_t)(20 + i % 300), (char)('a' + i % 26)));
    size_t total = 0;
    for (auto& s : small) total += s.size();
    EVP_MD_CTX* c2 = EVP_MD_CTX_new();
    double sours = 0, sref = 0;
    best_pair(
        3, 3, [&] {
            for (auto& s : small) sha256(s.data(), s.size(), ours_d);
        },
        [&] {
            for (auto& s : small) {
                unsigned len = 32;
                // Starting and finishing the digest is timed for every message, so at these
                // lengths the fixed cost per message weighs far more than in the 64 MiB case.
                EVP_DigestInit_ex(c2, EVP_sha256(), nullptr);
                EVP_DigestUpdate(c2, s.data(), s.size());
                EVP_DigestFinal_ex(c2, ref_d, &len);
            }
        },
        &sours, &sref);
    EVP_MD_CTX_free(c2);
    report("sha256 20000 messages of 20-320 bytes", total / 1e6, sours, "OpenSSL", sref);
}

// ---- inflate

void inflate_pair(const std::string& what, const Bytes& z, size_t n, const Bytes* want, int runs) {
    // n must be the exact inflated size, as the check below compares both lengths with it. A null
    // want leaves the two decoders' outputs to be compared with each other alone.
    Bytes out(n), ref_out(n);
    int32_t got = 0;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    size_t ref_n = 0;
    double ref = 0, ours = 0;
    // The raw DEFLATE stream inside the zlib wrapper on both sides: libdeflate's zlib call would also
    // check the Adler-32 sum, which ours does not. Alternate so that neither runs on a warmer machine.
    const uint8_t* raw = z.data() + 2;
    // The zlib wrapper is a 2-byte header and a 4-byte checksum at the end: a stream of 1000 bytes
    // holds 994 bytes of raw DEFLATE.
    const size_t raw_n = z.size() - 6;
    double zref = 0;
    for (int k = 0; k < 3; ++k) {
        double r = best_seconds(runs, [&] {
            libdeflate_deflate_decompress(d, raw, raw_n, ref_out.data(), n, &ref_n);
        });
        double o = best_seconds(runs, [&] { got = inflate_raw(raw, (int32_t)raw_n, out.data(), (int32_t)n); });
        double zr = best_seconds(runs, [&] {
            // This call writes to the same ref_out and ref_n as the raw one and runs last in each
            // round, so the check after the loop sees its result.
            libdeflate_zlib_decompress(d, z.data(), z.size(), ref_out.data(), n, &ref_n);
        });
        ref = k ? std::min(ref, r) : r;
        ours = k ? std::min(ours, o) : o;
        zref = k ? std::min(zref, zr) : zr;
    }
    libdeflate_free_decompressor(d);
    if (got != (int32_t)n || ref_n != n || out != ref_out || (want && out != *want))
        printf("%s: MISMATCH (%d of %zu)\n", what.c_str(), got, n);
    // Speed is counted on the n bytes that come out, while the KiB in the label is the compressed
    // size, rounded down.
    report(what + " " + std::to_string(z.size() >> 10) + " KiB", n / 1e6, ours, "libdeflate", ref);
    printf("%-40s against libdeflate's zlib call (with its Adler-32 check) %6.2f ms  ratio %.2f\n", "", zref * 1e3,
           zref / ours);
}

// compressBound gives the worst-case size. compress2 reads zn as the room available and overwrites
// it with the bytes written, to which the buffer is then cut.
Bytes zlib_pack(const Bytes& in, int level) {
    uLongf zn = compressBound(in.size());
    Bytes z(zn);
    compress2(z.data(), &zn, in.data(), in.size(), level);
    z.resize(zn);
    return z;
}

// Adds to out without clearing it, so calls can be chained over several folders. A folder that
// cannot be opened adds nothing, and the order is whatever readdir returns.
void files_under(const std::string& dir, std::vector<std::string>& out) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // Without this skip the walk would enter the same folder and its parent again and again.
        if (name == "." || name == "..") continue;
        std::string p = dir + "/" + name;
        struct stat s;
        if (stat(p.c_str(), &s) != 0) continue;
        if (S_ISDIR(s.st_mode)) files_under(p, out);
        else if (S_ISREG(s.st_mode)) out.push_back(p);
    }
    closedir(d);
}

// A missing file, an empty one and a short read all come back as an empty vector, so callers test
// the size alone.
Bytes read_all(const std::string& p) {
    Bytes b;
    FILE* f = fopen(p.c_str(), "rb");
    if (!f) return b;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    b.resize(n > 0 ? (size_t)n : 0);
    if (n > 0 && fread(b.data(), 1, b.size(), f) != b.size()) b.clear();
    fclose(f);
    return b;
}

void bench_inflate(const std::vector<std::string>& pngs, bool only_pngs) {
    if (!only_pngs) {
        const size_t n = 64u << 20;
        Bytes in = bench_text_corpus(n);
        Bytes z = zlib_pack(in, 6);
        inflate_pair("inflate 64 MiB corpus", z, n, &in, 5);
    }
    // The game's images: the IDAT stream of each PNG, inflated to its raw scanlines.
    for (const std::string& path : pngs) {
        Bytes file = read_all(path);
        if (file.size() < 8) {
            printf("png: cannot read %s\n", path.c_str());
            continue;
        }
        Bytes idat;
        uint32_t w = 0, h = 0;
        int bits = 0, type = 0;
        // A PNG is an 8-byte signature, then chunks of length, tag, body and checksum, 12 bytes
        // besides the body. An IHDR at 8 with a 13-byte body puts the next chunk at 33.
        for (size_t off = 8; off + 12 <= file.size();) {
            uint32_t len = (uint32_t)file[off] << 24 | file[off + 1] << 16 | file[off + 2] << 8 | file[off + 3];
            // A chunk that claims to reach past the end of the file stops the walk; what was
            // gathered before it is kept.
            if (off + 12 + len > file.size()) break;
            const uint8_t* tag = &file[off + 4];
            const uint8_t* body = &file[off + 8];
            if (!memcmp(tag, "IHDR", 4)) {
                w = (uint32_t)body[0] << 24 | body[1] << 16 | body[2] << 8 | body[3];
                h = (uint32_t)body[4] << 24 | body[5] << 16 | body[6] << 8 | body[7];
                bits = body[8];
                type = body[9];
            }
            // A PNG may split its one zlib stream over several IDAT chunks, so the bodies are
            // joined in file order before inflating.
            if (!memcmp(tag, "IDAT", 4)) idat.insert(idat.end(), body, body + len);
            off += 12 + len;
        }
        // Channels by colour type: grey 1, RGB 3, grey with alpha 2, RGBA 4, and 1 for a palette
        // index.
        int ch = type == 0 ? 1 : type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
        // Each scanline is one filter byte plus its pixels rounded up to whole bytes, for an image
        // that is not interlaced. 2048 x 2048 in 8-bit RGB gives 2048 * (1 + 6144) = 12,584,960
        // bytes.
        size_t raw = (size_t)h * (1 + ((size_t)w * ch * bits + 7) / 8);
        inflate_pair("inflate " + path.substr(path.find_last_of('/') + 1), idat, raw, nullptr, 5);
    }
    if (only_pngs) return;
    // The game's pack data: the files of the asset tree and packages, one zlib stream.
    std::vector<std::string> files;
    files_under(std::string(TV_RUN_DIR) + "/packages", files);
    files_under(std::string(TV_RUN_DIR) + "/assets/app", files);
    files_under(std::string(TV_RUN_DIR) + "/assets/kit", files);
    files_under(std::string(TV_RUN_DIR) + "/assets/lang", files);
    Bytes all;
    for (auto& f : files) {
        // The length test comes first because f.size() - 4 would wrap round for a shorter name.
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".png") == 0) continue;
        Bytes b = read_all(f);
        all.insert(all.end(), b.begin(), b.end());
    }
    if (!all.empty()) {
        Bytes z = zlib_pack(all, 6);
        inflate_pair("inflate pack data (" + std::to_string(files.size()) + " files)", z, all.size(), &all, 5);
    }
}

// ---- JSON

// A glTF-like model document, a trip's tables and a home file's records: nested objects, arrays of
// numbers (integers, decimals, exponents), names and short texts, about 5 MB.
std::string game_document() {
    std::string s = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"assetgen\"},\"scene\":0,\"nodes\":[";
    rnd_seed(9);
    // scale matters to the first form alone. For v = -123456 and scale 1 the four forms are
    // -123456, -123.456, -0.123456 and -1234e-2 (with 2 drawn as the exponent).
    auto num = [&](int scale) {
        char b[32];
        int v = rnd_below(2000001) - 1000000;
        switch (rnd_below(4)) {
            case 0: snprintf(b, sizeof b, "%d", v / scale); break;
            // abs is needed because the remainder of a negative v is negative too, and a second
            // minus sign after the point would not be valid JSON.
            case 1: snprintf(b, sizeof b, "%d.%03d", v / 1000, abs(v % 1000)); break;
            case 2: snprintf(b, sizeof b, "%.6f", v / 1e6); break;
            default: snprintf(b, sizeof b, "%de-%d", v / 100, rnd_below(4)); break;
        }
        return std::string(b);
    };
    for (int i = 0; i < 8400; ++i) {
        // The comma goes before every element but the first, since JSON allows none after the
        // last.
        if (i) s += ',';
        s += "{\"name\":\"node_" + std::to_string(i) + "_pine_branch\",\"mesh\":" + std::to_string(i % 300) +
             ",\"translation\":[" + num(1) + "," + num(1) + "," + num(1) + "],\"rotation\":[" + num(7) + "," + num(7) +
             "," + num(7) + "," + num(7) + "],\"children\":[" + std::to_string(i + 1) + "," + std::to_string(i + 2) +
             "],\"extras\":{\"lod\":" + std::to_string(i % 4) + ",\"cast_shadow\":true,\"tint\":null}}";
    }
    s += "],\"accessors\":[";
    for (int i = 0; i < 4200; ++i) {
        if (i) s += ',';
        s += "{\"bufferView\":" + std::to_string(i) + ",\"componentType\":5126,\"count\":" + std::to_string(rnd_below(9000)) +
             ",\"type\":\"VEC3\",\"min\":[" + num(1) + "," + num(1) + "," + num(1) + "],\"max\":[" + num(1) + "," +
             num(1) + "," + num(1) + "]}";
    }
    s += "],\"trip\":{\"day\":17,\"things\":[";
    for (int i = 0; i < 16800; ++i) {
        if (i) s += ',';
        // The note holds escaped quotes and an escaped newline, so both parsers must decode it
        // rather than copy it whole.
        s += "{\"kind\":" + std::to_string(rnd_below(90)) + ",\"x\":" + std::to_string(rnd_below(4000000)) +
             ",\"z\":" + std::to_string(rnd_below(4000000)) + ",\"respawn\":" + std::to_string(rnd_below(120)) +
             ",\"active\":" + std::to_string(rnd_below(2)) + ",\"note\":\"a fallen branch by the \\\"north\\\" shore\\n\"}";
    }
    s += "],\"pack\":[";
    for (int i = 0; i < 42000; ++i) {
        if (i) s += ',';
        s += std::to_string(rnd_below(500));
    }
    s += "]},\"home\":{\"journal\":[";
    for (int i = 0; i < 5600; ++i) {
        if (i) s += ',';
        s += "{\"day\":" + std::to_string(i) + ",\"text\":\"Saw a heron at the reeds, then walked the ridge path to the "
             "old hut before the rain came in from the west.\",\"photos\":[" + std::to_string(i * 3) + "," +
             std::to_string(i * 3 + 1) + "]}";
    }
    // Closes the journal array, the home object and the document itself.
    s += "]}}";
    return s;
}

// Counts the value itself and everything below it: a node with two leaves gives 3. The recursion
// goes as deep as the nesting.
size_t tree_count(const Val& v) {
    size_t n = 1;
    for (const Val& k : v.kids) n += tree_count(k);
    return n;
}

void bench_json() {
    const std::string doc = game_document();
    // Each parse keeps its tree, as a reader does; the trees are freed outside the timing. The first
    // round builds its trees in memory new to the process (the page faults count); later rounds in
    // memory the earlier trees gave back.
    const int runs = 5;
    std::vector<Val> kept;
    std::vector<rapidjson::Document> docs;
    double ours = 0, ref = 0, ours_new = 0, ref_new = 0;
    for (int k = 0; k < 4; ++k) {
        // Freeing the last round's trees here, before either timer starts, leaves empty slots, so
        // no assignment below has to destroy an old tree while being timed.
        kept.clear();
        docs.clear();
        kept.resize(runs);
        docs.resize(runs);
        int a = 0, b = 0;
        // a picks a fresh slot per call, which relies on best_seconds calling the function no more
        // than runs times.
        double o = best_seconds(runs, [&] { kept[(size_t)a++] = json_parse(doc); });
        double r = best_seconds(runs, [&] { docs[(size_t)b++].Parse(doc.data(), doc.size()); });
        if (k == 0) {
            ours_new = o;
            ref_new = r;
        } else {
            // Round 0 went to the new-memory figures, so round 1 assigns and rounds 2 and 3 take
            // the minimum.
            ours = k > 1 ? std::min(ours, o) : o;
            ref = k > 1 ? std::min(ref, r) : r;
        }
    }
    // One tree and the parse status are saved from the last round before both vectors are cleared,
    // for the check and the count below.
    const Val tree = std::move(kept[0]);
    const bool bad = docs[0].HasParseError();
    kept.clear();
    docs.clear();
    double ours_free = 0, ref_free = 0;
    // Here each tree is local to the function being timed, so its destruction counts, unlike in
    // the rounds above.
    best_pair(
        3, 5, [&] { Val t = json_parse(doc); },
        [&] {
            rapidjson::Document t;
            t.Parse(doc.data(), doc.size());
        },
        &ours_free, &ref_free);
    if (bad || json_tag(tree) != JSON_OBJ) printf("json: PARSE ERROR\n");
    printf("json document: %zu bytes, %zu values\n", doc.size(), tree_count(tree));
    report("json parse to a tree, new memory", doc.size() / 1e6, ours_new, "RapidJSON", ref_new);
    report("json parse to a tree", doc.size() / 1e6, ours, "RapidJSON", ref);
    report("json parse to a tree and free it", doc.size() / 1e6, ours_free, "RapidJSON", ref_free);
}

}  // namespace

int main(int argc, char** argv) {
    // No argument runs all three parts; a word that matches none of them runs nothing and still
    // returns 0.
    std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "sha") bench_sha();
    if (only.empty() || only == "inflate") {
        std::vector<std::string> pngs;
        for (int i = 2; i < argc; ++i) pngs.push_back(argv[i]);
        // Must be taken before the default images are added, because it decides whether the corpus
        // and the pack data are skipped.
        const bool given = !pngs.empty();
        if (!given)
            for (const char* f : {"usgs/tavrin_island_ortho.png", "usgs/tavrin_island.png", "usgs/videz_cover.png",
                                  "polyhaven/textures/cliff_side_nor_gl_2k.png"})
                pngs.push_back(std::string(TV_RUN_DIR) + "/assets/" + f);
        bench_inflate(pngs, given);
    }
    if (only.empty() || only == "json") bench_json();
    return 0;
}
