/*
 * Feeds damaged, oversized and random pack files to the mount code and checks that it refuses them
 * with a log line or mounts them with lookups that stay in bounds. The bytes come from a small
 * valid pack that is then altered, or from a pack built by hand. The tests pass them to one
 * helper, which writes the file, mounts it as the sole pack, looks up several names and unmounts
 * it. Mounted packs are global state, so the helper resets them before and after.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "runtime/files.h"
#include "runtime/pack.h"
#include "runtime/packwrite.h"
#include "runtime/rnd.h"
#include "support/tmpdir.h"

using tvtest::TmpDir;

namespace {

// Stores v low byte first, as the pack format does: -5 becomes FB FF FF FF. The cast makes the
// shifts well defined for negative values. The four bytes must already exist in s.
void put_i32(std::string& s, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = (char)(((uint32_t)v >> (8 * i)) & 255);
}

std::string good_pack() {
    std::vector<PackEntry> e;
    e.push_back(PackEntry{"assets/a.txt", "alpha", "", 0, 0, 0});
    e.push_back(PackEntry{"assets/b.txt", "bravo!", "", 0, 0, 0});
    e.push_back(PackEntry{"z.bin", std::string(40, 'z'), "", 0, 0, 0});
    return pack_bytes(e);
}

// Mounts the bytes; every lookup of a mounted pack must stay inside its mapping.
int mount_bytes(const TmpDir& tmp, const std::string& bytes, std::string* log) {
    std::string p = tmp / "t.kpak";
    file_write_atomic(p, bytes);
    // The bounds check below reads slot 0 of the pack table, so no earlier pack may be mounted.
    packs_reset();
    testing::internal::CaptureStdout();
    int ok = pack_mount(p);
    *log = testing::internal::GetCapturedStdout();
    if (ok) {
        // Besides the three real names, this tries an empty name, one that is absent and a bare
        // folder prefix.
        for (const char* name : {"assets/a.txt", "assets/b.txt", "z.bin", "", "zz", "assets"}) {
            int64_t n = -1;
            const uint8_t* d = pack_data(name, &n);
            if (d) {
                EXPECT_GE(d, pack_table.base[0]);
                EXPECT_LE(d + n, pack_table.base[0] + pack_table.len[0]);
            }
        }
    }
    packs_reset();
    return ok;
}

// n entries that all name one run of name_len bytes (equal names are in order).
std::string same_name_pack(int32_t n, int32_t name_len) {
    // The names start right after the 32-byte header and the 16-byte entries: for 65536 entries at
    // 1048608. Data offset and size stay 0, which is a valid empty range.
    int32_t table_end = 32 + 16 * n;
    std::string p(32, '\0');
    memcpy(&p[0], "KPAK", 4);
    put_i32(p, 4, 1);
    put_i32(p, 8, n);
    std::string entry(16, '\0');
    put_i32(entry, 0, table_end);
    for (int32_t i = 0; i < n; ++i) p += entry;
    p += std::string((size_t)name_len, 'a');
    p += '\0';
    return p;
}

// Mount work is linear in the pack: a 2 MB pack of 65,536 entries naming one 1 MB name is refused
// at once, and the same entries naming one ordinary name mount at once.
TEST(PackFuzz, LongSharedNamesMountInLinearTime) {
    TmpDir tmp;
    struct Case {
        int32_t n, name_len;
        // A name may have at most 1023 bytes: 1023 mounts and 1024 is refused. Comparing
        // neighbours without that limit would read about 65536 * 1 MB for the first case, far
        // beyond the one-second bound.
        int mounted;
    } cases[] = {{65536, 1048576, 0}, {65536, 1000, 1}, {1, 1023, 1}, {1, 1024, 0}};
    for (const Case& c : cases) {
        std::string log;
        auto t0 = std::chrono::steady_clock::now();
        int ok = mount_bytes(tmp, same_name_pack(c.n, c.name_len), &log);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_EQ(ok, c.mounted) << c.n << " x " << c.name_len << ": " << log;
        if (!c.mounted) {
            EXPECT_NE(log.find("entry name too long"), std::string::npos) << log;
        }
        EXPECT_LT(s, 1.0) << c.n << " x " << c.name_len;
    }
}

TEST(PackFuzz, DamagedPacksAreRefusedWithALogLine) {
    TmpDir tmp("tvpackfuzz");
    const std::string good = good_pack();
    // The header and three entries take 32 + 3 * 16 = 80 bytes, and the offsets patched below lie
    // within them.
    ASSERT_GE(good.size(), 80u);
    struct Case {
        const char* what;
        std::string bytes;
        int mounts;
        const char* log;  // part of the refusal line, or null for a silent result
    };
    // Patches a copy, so each case has one fault. The first entry starts at 32, with its name
    // offset at 32, data offset at 36 and size at 40; the entry count is at 8.
    auto with = [&](size_t at, int32_t v) {
        std::string s = good;
        put_i32(s, at, v);
        return s;
    };
    std::string unterminated = good;
    unterminated.resize(good.find("z.bin") + 3);  // the last name runs to the end of the file
    for (size_t e = 0; e < 3; ++e) {
        // The cut also removes the data, so each entry gets an empty range at 0. Otherwise a data
        // range past the end could be the reason for the refusal.
        put_i32(unterminated, 32 + 16 * e + 4, 0);
        put_i32(unterminated, 32 + 16 * e + 8, 0);
    }
    std::string unsorted = with(32, 0);
    // The first entry now names z.bin, which sorts after the assets/b.txt that follows it.
    put_i32(unsorted, 32, (int32_t)good.find("z.bin"));
    std::vector<Case> cases = {
        {"intact", good, 1, nullptr},
        {"empty file", "", 0, "shorter"},
        {"31 bytes", good.substr(0, 31), 0, "shorter"},
        {"wrong magic", "KPAX" + good.substr(4), 0, "not a pack"},
        {"table cut short", good.substr(0, 32 + 16 * 2 + 8), 0, "entry table"},
        {"count huge", with(8, 0x7fffffff), 0, "entry table"},
        {"count negative", with(8, -5), 1, nullptr},
        {"name offset negative", with(32, -1), 0, "name outside"},
        {"name offset past end", with(32, (int32_t)good.size()), 0, "name outside"},
        {"name not terminated", unterminated, 0, "not terminated"},
        {"data offset negative", with(36, -16), 0, "data outside"},
        {"size negative", with(40, -1), 0, "data outside"},
        {"data past end", with(40, (int32_t)good.size()), 0, "data outside"},
        {"offset plus size overflows", with(36, 0x7ffffff0), 0, "data outside"},
        {"unsorted table", unsorted, 0, "not sorted"},
    };
    for (const Case& c : cases) {
        std::string log;
        EXPECT_EQ(mount_bytes(tmp, c.bytes, &log), c.mounts) << c.what;
        if (c.log) {
            EXPECT_NE(log.find(c.log), std::string::npos) << c.what << ": " << log;
            // rfind with position 0 matches only at the start, so the line must begin with the
            // prefix.
            EXPECT_EQ(log.rfind("pack: ", 0), 0u) << c.what;
        } else {
            EXPECT_EQ(log, "") << c.what;
        }
    }
}

TEST(PackFuzz, FlippedAndTruncatedPacksNeverReadOutside) {
    TmpDir tmp("tvpackfuzz");
    const std::string good = good_pack();
    // The fixed seed makes each run damage the same bytes, so a failing round can be repeated.
    rnd_seed(99);
    for (int round = 0; round < 400; ++round) {
        std::string s = good;
        int flips = 1 + (int)(rnd_next() % 6);
        for (int i = 0; i < flips; ++i) {
            // Odd rounds hit only the header and entry table, where offsets and counts live; even
            // rounds hit any byte.
            size_t at = rnd_next() % (round % 2 ? 80 : s.size());
            s[at] = (char)(rnd_next() & 255);
        }
        if (round % 5 == 0) s.resize(rnd_next() % (s.size() + 1));
        std::string log;
        // The result is ignored because a changed pack may still be valid. What counts are the
        // bounds checks in the helper and that the process survives.
        mount_bytes(tmp, s, &log);
    }
}

}  // namespace
