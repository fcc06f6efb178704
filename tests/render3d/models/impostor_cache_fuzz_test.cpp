// The bake cache file's header: what it accepts and every size it checks before a read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render3d/models/impostor.h"

namespace {

// A file of the given header words and a body of body bytes.
std::string file_of(std::vector<uint32_t> words, size_t body, const char* magic = "TVIMP002") {
    // Exactly 8 characters of magic are copied, without its terminating zero, so a caller's magic
    // must be at least that long.
    std::string f(magic, 8);
    // Each word goes in low byte first whatever the host's byte order: 0x20000 becomes 00 00 02
    // 00. Nine words after the magic make a header of 8 + 36 = 44 bytes.
    for (uint32_t v : words)
        for (int i = 0; i < 4; i++) f += (char)((v >> (8 * i)) & 255);
    // The filler is no zlib stream, so a case that is accepted shows that the header check looks
    // at lengths and does not inflate the data.
    return f + std::string(body, 'z');
}

}  // namespace

// Sizes in the table must fit the format. A BC3 block of 4 x 4 texels takes 16 bytes, so 8 x 4
// needs 32, and the levels 4 x 2, 2 x 1 and 1 x 1 take one block each: 80 in all. The wrapping
// case has streams of 0xfffffffc and 11, whose 32-bit sum is 7, just the body's length, so only a
// wider sum rejects it. The case of width 0x20000 has matching sizes, which leaves the width
// itself as the reason to refuse.
TEST(ImpostorCache, HeadersAgreeWithTheirFormatAndLength) {
    // width, height, views, format, levels, albedo bytes, albedo stream, normal bytes, normal stream
    struct Case {
        const char* what;
        std::string file;
        // The verdict expected from the header check; the offsets are compared only where it is
        // true.
        bool ok;
    } cases[] = {
        {"a BC3 chain of 8 x 4", file_of({8, 4, 2, 1, 4, 32 + 16 + 16 + 16, 10, 80, 7}, 17), true},
        {"RGBA8 level 0 of 2 x 2", file_of({2, 2, 1, 0, 1, 16, 3, 16, 4}, 7), true},
        {"one RGBA8 texture of 2 x 2", file_of({2, 2, 1, 2, 1, 16, 3, 0, 0}, 3), true},
        {"one float texture of 2 x 2", file_of({2, 2, 1, 3, 1, 16, 3, 0, 0}, 3), true},
        {"one float texture with a second atlas", file_of({2, 2, 1, 3, 1, 16, 3, 16, 4}, 7), false},
        {"the older magic", file_of({2, 2, 1, 0, 1, 16, 3, 16, 4}, 7, "TVIMP001"), false},
        {"streams longer than the file", file_of({2, 2, 1, 0, 1, 16, 3, 16, 5}, 7), false},
        {"streams shorter than the file", file_of({2, 2, 1, 0, 1, 16, 3, 16, 3}, 7), false},
        {"a stream length that wraps", file_of({2, 2, 1, 0, 1, 16, 0xfffffffcu, 16, 11}, 7), false},
        {"a chain missing its last level", file_of({8, 4, 2, 1, 3, 64, 10, 64, 7}, 17), false},
        {"RGBA8 with mip levels", file_of({2, 2, 1, 0, 2, 16, 3, 16, 4}, 7), false},
        {"data of another size", file_of({2, 2, 1, 0, 1, 12, 3, 16, 4}, 7), false},
        {"RGBA8 atlases without the normal", file_of({2, 2, 1, 0, 1, 16, 3, 0, 0}, 3), false},
        {"one texture with a second atlas", file_of({2, 2, 1, 2, 1, 16, 3, 16, 4}, 7), false},
        {"one texture with a second stream", file_of({2, 2, 1, 2, 1, 16, 3, 0, 4}, 7), false},
        {"one texture with mip levels", file_of({2, 2, 1, 2, 2, 16, 3, 0, 0}, 3), false},
        {"one texture of another size", file_of({2, 2, 1, 2, 1, 12, 3, 0, 0}, 3), false},
        {"one texture's stream past the file", file_of({2, 2, 1, 2, 1, 16, 4, 0, 0}, 3), false},
        {"one BC3 chain of 8 x 4", file_of({8, 4, 1, 4, 4, 80, 10, 0, 0}, 10), true},
        {"one BC3 chain with a second atlas", file_of({8, 4, 1, 4, 4, 80, 10, 80, 7}, 17), false},
        {"one BC3 chain missing its last level", file_of({8, 4, 1, 4, 3, 64, 10, 0, 0}, 10), false},
        {"the sky's light at 64 x 32", file_of({64, 32, 6, 5, 1, 49152 + 73728 + 262144, 9, 0, 0}, 9), true},
        {"the sky's light of five layers", file_of({64, 32, 5, 5, 1, 49152 + 61440 + 262144, 9, 0, 0}, 9),
         true},
        {"the sky's light short of its table", file_of({64, 32, 6, 5, 1, 49152 + 73728, 9, 0, 0}, 9), false},
        {"the sky's light with mip levels", file_of({64, 32, 6, 5, 2, 49152 + 73728 + 262144, 9, 0, 0}, 9), false},
        {"the sky's light with no layers", file_of({64, 32, 0, 5, 1, 49152 + 262144, 9, 0, 0}, 9), false},
        {"the sky's light with a second atlas", file_of({64, 32, 6, 5, 1, 49152 + 73728 + 262144, 9, 16, 4}, 13),
         false},
        {"an unknown format", file_of({2, 2, 1, 6, 1, 16, 3, 16, 4}, 7), false},
        {"no width", file_of({0, 2, 1, 0, 1, 0, 3, 0, 4}, 7), false},
        {"a width beyond any texture", file_of({0x20000, 1, 1, 0, 1, 0x80000, 3, 0x80000, 4}, 7), false},
        {"a header cut short", file_of({2, 2, 1, 0, 1, 16}, 0), false},
        {"nothing", std::string(), false},
    };
    for (const Case& c : cases) {
        // A fresh zeroed header for each case keeps offsets of an earlier one from passing the
        // checks below.
        ImpostorCacheHeader h{};
        EXPECT_EQ(impostor_cache_header(c.file, &h), c.ok) << c.what;
        if (!c.ok) continue;
        EXPECT_EQ(h.at[0], 44u) << c.what;
        EXPECT_EQ(h.at[1], 44u + h.zlen[0]) << c.what;
        // The two streams must fill the file to its last byte: 44 + 10 + 7 = 61 for the first
        // case. With a single texture the second length is 0, so its offset is the file's end, as
        // in 44 + 3 = 47.
        EXPECT_EQ(h.at[1] + h.zlen[1], c.file.size()) << c.what;
    }
}
