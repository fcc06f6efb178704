/*
 * Feeds damaged and extremely nested text to the JSON reader and its strict check. json_parse is
 * lenient and always returns some value, whereas json_text_whole accepts only complete text that
 * the reader can represent. The two are tied together by one rule: whatever the reader returns,
 * the writer must turn it into text the strict check accepts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/json.h"
#include "runtime/rnd.h"

TEST(JsonFuzz, DeepNestingIsBounded) {
    // Unlimited recursion over 200,000 levels could exhaust the stack; the reader has to stop
    // descending and still return the outer array.
    std::string deep(200000, '[');
    Val v = json_parse(deep);
    EXPECT_EQ(v.tag, JSON_ARR);
    std::string objs;
    for (int i = 0; i < 100000; ++i) objs += "{\"a\":";
    Val o = json_parse(objs);
    EXPECT_EQ(o.tag, JSON_OBJ);
    int depth = 0;
    const Val* p = &v;
    // Follows the first item downwards while it is an array, counting the levels that were kept.
    while (json_len(*p) > 0 && json_at(*p, 0).tag == JSON_ARR) {
        p = &json_at(*p, 0);
        ++depth;
    }
    EXPECT_LE(depth, JSON_MAX_DEPTH);
    EXPECT_FALSE(json_write(v).empty());
}

TEST(JsonFuzz, TruncatedAndFlippedTextsNeverReadPastTheEnd) {
    const std::string seed =
        "{\"version\":6,\"name\":\"Tavrin \\\"Vero\\\"\",\"pos\":[1.5,-2e3,0.125,true,false,null],"
        "\"deep\":{\"a\":[{\"b\":\"\\u0009x\\\\\"}]},\"big\":4294967296123}";
    rnd_seed(99);
    for (size_t cut = 0; cut <= seed.size(); ++cut) {
        // Heap copy of exactly cut bytes so the sanitizer sees any over-read.
        std::string part = seed.substr(0, cut);
        // At least one byte is allocated, while the view passed on still has the true length, even
        // 0.
        char* buf = new char[cut ? cut : 1];
        memcpy(buf, part.data(), cut);
        json_parse(std::string_view(buf, cut));
        // A cut object is never whole (nor is the seed, whose last integer needs more than 32 bits).
        EXPECT_FALSE(json_text_whole(std::string_view(buf, cut))) << cut;
        delete[] buf;
    }
    for (int round = 0; round < 3000; ++round) {
        std::string t = seed;
        int flips = 1 + rnd_below(6);
        // The same position may be hit twice or receive its old value, so a round can change fewer
        // bytes than flips says.
        for (int k = 0; k < flips; ++k) t[rnd_below((int)t.size())] = (char)rnd_below(256);
        size_t n = (size_t)rnd_below((int)t.size() + 1);
        char* buf = new char[n ? n : 1];
        memcpy(buf, t.data(), n);
        Val v = json_parse(std::string_view(buf, n));
        // The result is ignored because damaged text may go either way; the call only has to stay
        // inside the buffer.
        json_text_whole(std::string_view(buf, n));
        // Whatever was read, the writer's text is whole.
        EXPECT_TRUE(json_text_whole(json_write(v)));
        delete[] buf;
    }
    SUCCEED();
}

TEST(JsonFuzz, WholeTextsOnlyPassTheStrictCheck) {
    // Besides the grammar, range counts: integers must fit 32 bits, and fractions must fit a
    // signed 16.16 number, so 32768.5 is refused.
    struct Case {
        const char* text;
        bool whole;
    } cases[] = {
        {"{}", true},
        {" [1,-2,0,2147483647,-2147483648,1.5,-0.25,1e3,\"a\\\"\\\\\\n\\u00e9\",true,false,null] ", true},
        {"{\"a\":{\"b\":[[]]}}", true},
        {"", false},
        {"   ", false},
        {"{", false},
        {"{\"a\":1,}", false},
        {"[1,]", false},
        {"[01]", false},
        {"[1.]", false},
        {"[.5]", false},
        {"[2147483648]", false},
        {"[-2147483649]", false},
        {"[99999999999999999999]", false},
        {"[32768.5]", false},
        {"{\"a\" 1}", false},
        {"{a:1}", false},
        {"[tru]", false},
        {"[\"\\x\"]", false},
        {"[\"\\u12\"]", false},
        {"{}{}", false},
        {"{} x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(json_text_whole(c.text), c.whole) << c.text;
    // The explicit lengths carry a zero byte into the check, inside a string here and after the
    // closing brace below.
    EXPECT_FALSE(json_text_whole(std::string("[\"a\0b\"]", 7)));
    EXPECT_FALSE(json_text_whole(std::string("{}\0", 3)));
    // No deeper than the parser goes: one level more would parse as null.
    const int d = JSON_MAX_DEPTH;
    EXPECT_TRUE(json_text_whole(std::string((size_t)d, '[') + std::string((size_t)d, ']')));
    EXPECT_FALSE(json_text_whole(std::string((size_t)d + 1, '[') + std::string((size_t)d + 1, ']')));
}
