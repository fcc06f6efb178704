/*
 * Checks a string-keyed hash map and the string set built on it, including details that callers
 * can observe: slot order, growth points and the marks left by removal. Several cases look
 * straight at cap and used, so they depend on the 16-slot starting size and on the exact hash.
 * Keys that share a home slot are searched for at run time rather than written down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/dict.h"

TEST(Dict, HashAndHomeSlots) {
    // This is the 32-bit FNV-1a starting value 0x811C9DC5 with its top bit masked off.
    EXPECT_EQ(fnv1a("", 0) & 0x7FFFFFFF, 18652613u);
    EXPECT_EQ(dict_hash("a", 16), 12);
    EXPECT_EQ(dict_hash("b", 16), 5);
    Dict d = dict_new();
    dict_put(&d, "a", 1);
    dict_put(&d, "b", 2);
    std::vector<const char*> keys = dict_keys(&d);
    ASSERT_EQ(keys.size(), 2u);
    // Keys come back in slot order, not insertion order: "b" sits in slot 5, "a" in slot 12.
    EXPECT_STREQ(keys[0], "b");
    EXPECT_STREQ(keys[1], "a");
}

TEST(Dict, EmptyMapsAndLookups) {
    Dict d = dict_new();
    Dict z;  // all-zero map
    for (Dict* m : {&d, &z}) {
        EXPECT_EQ(dict_get(m, "x"), 0);
        EXPECT_EQ(dict_get_or(m, "x", 9), 9);
        EXPECT_EQ(dict_find(m, "x"), -1);
        EXPECT_EQ(dict_has(m, "x"), 0);
        dict_remove(m, "x");
    }
    // The first put gives the all-zero map its 16 slots, and an empty string is a key like any
    // other.
    dict_put(&z, "", 4);
    EXPECT_EQ(z.cap, 16);
    EXPECT_EQ(dict_get(&z, ""), 4);
    dict_put(&z, "", 5);
    EXPECT_EQ(dict_count(&z), 1);
    EXPECT_EQ(dict_get(&z, ""), 5);
}

TEST(Dict, GrowsAtSeventyPercent) {
    static std::vector<std::string> names;
    // All names are added before any c_str() is taken, since a growing vector may move its strings
    // and leave such pointers dangling.
    for (int i = 0; i < 50; ++i) names.push_back("k" + std::to_string(i));
    Dict d = dict_new();
    for (int i = 0; i < 11; ++i) dict_put(&d, names[i].c_str(), i);
    EXPECT_EQ(d.cap, 16);
    // The 12th put grows first, even when it only replaces a value.
    dict_put(&d, names[0].c_str(), 100);
    EXPECT_EQ(d.cap, 32);
    EXPECT_EQ(dict_count(&d), 11);
    for (int i = 11; i < 22; ++i) dict_put(&d, names[i].c_str(), i);
    EXPECT_EQ(d.cap, 32);
    // 22 of 32 slots is 68.75%, still under the limit; a 23rd key would make 71.9%, so this put
    // doubles the map first.
    dict_put(&d, names[22].c_str(), 22);
    EXPECT_EQ(d.cap, 64);
    EXPECT_EQ(dict_get(&d, names[0].c_str()), 100);
    for (int i = 1; i <= 22; ++i) EXPECT_EQ(dict_get(&d, names[i].c_str()), i);
    dict_clear(&d);
    EXPECT_EQ(d.cap, 64);
    EXPECT_EQ(dict_count(&d), 0);
    EXPECT_EQ(dict_has(&d, names[3].c_str()), 0);
}

TEST(Dict, TombstonesKeepProbePathsAndAreReused) {
    // Find three keys sharing one home slot in a 16-slot map.
    static std::vector<std::string> pool;
    for (int i = 0; i < 400; ++i) pool.push_back("t" + std::to_string(i));
    std::vector<const char*> same;
    int home = dict_hash(pool[0].c_str(), 16);
    for (auto& s : pool)
        if (dict_hash(s.c_str(), 16) == home && same.size() < 3) same.push_back(s.c_str());
    ASSERT_EQ(same.size(), 3u);
    Dict d = dict_new();
    dict_put(&d, same[0], 1);
    dict_put(&d, same[1], 2);
    int slot1 = dict_find(&d, same[1]);
    // The slot is marked 2 rather than emptied. An empty mark would end the search for same[1],
    // which was pushed past this slot when it was added.
    dict_remove(&d, same[0]);
    EXPECT_EQ(dict_count(&d), 1);
    EXPECT_EQ(d.used[home], 2);
    EXPECT_EQ(dict_get(&d, same[1]), 2);
    EXPECT_EQ(dict_find(&d, same[1]), slot1);
    dict_put(&d, same[2], 3);
    // The new key takes over the removed key's slot instead of lengthening the probe path.
    EXPECT_EQ(dict_find(&d, same[2]), home);
    EXPECT_EQ(dict_count(&d), 2);
}

TEST(Dict, StringSet) {
    Dict s = strset_new();
    strset_add(&s, "x");
    strset_add(&s, "x");
    strset_add(&s, "y");
    EXPECT_EQ(strset_count(&s), 2);
    EXPECT_EQ(strset_has(&s, "x"), 1);
    EXPECT_EQ(dict_get(&s, "y"), 1);
    strset_remove(&s, "x");
    EXPECT_EQ(strset_has(&s, "x"), 0);
    EXPECT_EQ(strset_keys(&s).size(), 1u);
    strset_clear(&s);
    EXPECT_EQ(strset_count(&s), 0);
}
