// Damaged catalogues through the .po reader and the lookup. Built with -DTV_LIBFUZZER and
// -fsanitize=fuzzer this file is a libFuzzer target of its own; otherwise the tests below run the
// same entry over seeds, every cut of them and random damage.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ui/lang.h"

namespace {

// Every plain entry must come back as the last msgstr filed for its msgid; nothing may crash or hang.
int po_fuzz_one(const uint8_t* data, size_t size) {
    const std::string text((const char*)data, size);
    std::vector<PoEntry> entries = po_parse(text);
    lang_catalogue_load(text);
    lang_active = 1;
    po_header_field(text, "X-Language-Name");
    po_header_field(text, "X-Font");
    int bad = 0;
    for (size_t i = 0; i < entries.size() && i < 64; ++i) {
        const PoEntry& e = entries[i];
        translate(e.msgid.c_str());
        translate(e.msgstr.c_str());
        if (e.msgid.empty() || e.msgstr.empty() || e.msgid.find('\0') != std::string::npos ||
            tr_placeholder_count(e.msgid) > 0)
            continue;
        std::string last;
        for (const PoEntry& f : entries)
            if (f.msgid == e.msgid && !f.msgstr.empty()) last = f.msgstr;
        if (translate_uncached(e.msgid) != last) bad = 1;
    }
    // Pieces of the input itself as texts to translate, with sentence marks and outer spaces.
    for (size_t at = 0; at < size && at < 512; at += 37) {
        std::string piece = text.substr(at, 60);
        translate(piece.c_str());
        translate(("  " + piece + ". " + piece + " ").c_str());
    }
    lang_active = 0;
    return bad;
}

}  // namespace

#ifdef TV_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    po_fuzz_one(data, size);
    return 0;
}
#else
#include <gtest/gtest.h>

#include "runtime/rnd.h"

namespace {

int fuzz_text(const std::string& s) {
    // An exact-sized heap copy, so the sanitizer sees any read past the end.
    uint8_t* buf = new uint8_t[s.size() ? s.size() : 1];
    memcpy(buf, s.data(), s.size());
    int r = po_fuzz_one(buf, s.size());
    delete[] buf;
    return r;
}

const std::string kSeed =
    "# Test tongue\r\n"
    "msgid \"\"\r\n"
    "msgstr \"\"\r\n"
    "\"X-Language-Name: Test Tongue\\n\"\r\n"
    "\"X-Font: fonts/zz\\n\"\r\n"
    "\r\n"
    "#, fuzzy\r\n"
    "msgctxt \"menu\"\r\n"
    "msgid \"Settings\"\r\n"
    "msgstr \"Zett\"\r\n"
    "\"ings \\\"\\\\\\t\\r\"\r\n"
    "\r\n"
    "msgid \"Day {1}\"\r\n"
    "msgstr \"{1} Zay\"\r\n"
    "msgid \"{2} of {1} {}\"\r\n"
    "msgstr \"{1}{2}{3}\"\r\n"
    "msgid \"tent\"\r\n"
    "msgid_plural \"tents\"\r\n"
    "msgstr[0] \"Zelt\"\r\n"
    "msgid \"The last one\"\r\n"
    "msgstr \"Cut off";

}  // namespace

TEST(PoFuzz, SeedReadsAsWritten) {
    EXPECT_EQ(fuzz_text(kSeed), 0);
    lang_catalogue_load(kSeed);
    lang_active = 1;
    EXPECT_STREQ(translate("Settings"), "Zettings \"\\\tr");
    EXPECT_STREQ(translate("Day 7"), "7 Zay");
    EXPECT_STREQ(translate("b of a {}"), "ab");
    EXPECT_STREQ(translate("tent"), "tent");
    EXPECT_STREQ(translate("The last one"), "Cut off");
    lang_active = 0;
}

TEST(PoFuzz, EveryCutAndRandomDamage) {
    for (size_t cut = 0; cut <= kSeed.size(); ++cut) ASSERT_EQ(fuzz_text(kSeed.substr(0, cut)), 0) << cut;
    rnd_seed(4242);
    static const char alphabet[] = "{}0123456789\"\\\r\n msgidstr#.!?";
    for (int round = 0; round < 2000; ++round) {
        std::string t = kSeed;
        const int flips = 1 + rnd_below(8);
        for (int k = 0; k < flips; ++k) {
            const int at = rnd_below((int)t.size());
            t[(size_t)at] = rnd_below(2) ? alphabet[rnd_below((int)sizeof alphabet - 1)] : (char)rnd_below(256);
        }
        ASSERT_EQ(fuzz_text(t), 0) << round;
    }
}

TEST(PoFuzz, HostileShapesStayBounded) {
    std::string many_gaps = "msgid \"";
    for (int i = 0; i < 5000; ++i) many_gaps += "{" + std::to_string(i) + "}";
    many_gaps += "\"\nmsgstr \"{1}{4999}{99999999999999999999}\"\n";
    std::string one_key;  // thousands of templates under one key, and texts that almost match them
    for (int i = 0; i < 3000; ++i) one_key += "msgid \"Take {1} x" + std::to_string(i) + "\"\nmsgstr \"T\"\n";
    std::string nested = "msgid \"{1} {2}\"\nmsgstr \"{2}{1}{2}{1}\"\nmsgid \"a\"\nmsgstr \"bb\"\n";
    static const char nul_text[] = "msgid \"a\0b\"\nmsgstr \"x\"\n";
    const std::string nul(nul_text, sizeof nul_text - 1);
    for (const std::string& t : {many_gaps, one_key, nested, nul, std::string(100000, '"'),
                                 std::string(50000, '\\'), "msgid " + std::string(70000, '{')})
        EXPECT_EQ(fuzz_text(t), 0);

    lang_catalogue_load(one_key);
    lang_active = 1;
    EXPECT_STREQ(translate("Take it x2999"), "T");
    EXPECT_STREQ(translate("Take it x3000"), "Take it x3000");
    lang_catalogue_load(nested);
    // Three levels of templates, then the article rule ("a a" is "a" after its article).
    EXPECT_EQ(std::string(translate("a a a a")), std::string(20, 'b'));
    lang_active = 0;
}
#endif
