#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/json.h"
#include "runtime/rnd.h"

TEST(JsonFuzz, DeepNestingIsBounded) {
    std::string deep(200000, '[');
    Val v = json_parse(deep);
    EXPECT_EQ(v.tag, JSON_ARR);
    std::string objs;
    for (int i = 0; i < 100000; ++i) objs += "{\"a\":";
    Val o = json_parse(objs);
    EXPECT_EQ(o.tag, JSON_OBJ);
    int depth = 0;
    const Val* p = &v;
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
        char* buf = new char[cut ? cut : 1];
        memcpy(buf, part.data(), cut);
        json_parse(std::string_view(buf, cut));
        delete[] buf;
    }
    for (int round = 0; round < 3000; ++round) {
        std::string t = seed;
        int flips = 1 + rnd_below(6);
        for (int k = 0; k < flips; ++k) t[rnd_below((int)t.size())] = (char)rnd_below(256);
        size_t n = (size_t)rnd_below((int)t.size() + 1);
        char* buf = new char[n ? n : 1];
        memcpy(buf, t.data(), n);
        Val v = json_parse(std::string_view(buf, n));
        json_write(v);
        delete[] buf;
    }
    SUCCEED();
}
