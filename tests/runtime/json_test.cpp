/*
 * Checks building, writing, reading and looking up JSON values. Numbers are kept in a 32-bit num
 * field: JSON_INT holds the integer itself, JSON_NUM a fixed-point value in steps of 1/65536.
 * Reading is lenient, so much of the file pins down what broken text turns into. Lookups that find
 * nothing yield a null value or the caller's fallback instead of failing.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/json.h"

TEST(Json, WriteCompact) {
    Val o = json_object();
    Val arr = json_array();
    // Each push hands back the array, so the innermost call runs first and the order is true,
    // null, "x".
    json_array_push(json_array_push(json_array_push(arr, json_bool(1)), json_null()), json_str("x"));
    json_object_set(json_object_set(o, "a", json_int(1)), "b", arr);
    EXPECT_EQ(json_write(o), "{\"a\":1,\"b\":[true,null,\"x\"]}");
    EXPECT_EQ(json_write(json_parse(json_write(o))), json_write(o));
    EXPECT_EQ(json_write(json_array()), "[]");
    EXPECT_EQ(json_write(json_object()), "{}");
    EXPECT_EQ(json_write(json_int(INT32_MIN)), "-2147483648");
    EXPECT_EQ(json_write(json_int(0)), "0");
    // Setting an existing key replaces its value in place, so the length stays 2.
    json_object_set(o, "a", json_int(2));
    EXPECT_EQ(json_len(o), 2);
    EXPECT_EQ(json_get_int(o, "a", 0), 2);
}

TEST(Json, FixedText) {
    // The text is v / 65536 written out exactly: 98304 gives 1.5, and the smallest step needs 16
    // decimals. Whole values keep ".0", so they read back as JSON_NUM rather than JSON_INT.
    struct Case {
        int32_t v;
        const char* text;
    } cases[] = {
        {98304, "1.5"},       {65536, "1.0"},  {0, "0.0"}, {-32768, "-0.5"}, {1, "0.0000152587890625"},
        {6553, "0.0999908447265625"}, {2147483647, "32767.9999847412109375"}, {INT32_MIN, "-32768.0"},
    };
    for (auto& c : cases) EXPECT_EQ(json_fixed_text(c.v), c.text) << c.v;
}

TEST(Json, ParseNumbers) {
    // A dot or an exponent makes the value a JSON_NUM, so 7.0 is 7 * 65536 = 458752. Digits beyond
    // a step are cut toward zero: 0.1 is 6553.6 steps and becomes 6553, -0.1 becomes -6553.
    // Integers wrap at 32 bits, so 4294967297 is 1.
    struct Case {
        const char* text;
        int32_t tag, num;
    } cases[] = {
        {"7", JSON_INT, 7},          {"7.0", JSON_NUM, 458752},  {"7e0", JSON_NUM, 458752},
        {"0.1", JSON_NUM, 6553},     {"1.5", JSON_NUM, 98304},   {"0.5", JSON_NUM, 32768},
        {"1E3", JSON_NUM, 65536000}, {"-0.1", JSON_NUM, -6553},  {"2.5e-1", JSON_NUM, 16384},
        {"1e-5", JSON_NUM, 0},       {".5", JSON_NUM, 32768},    {"e", JSON_NUM, 0},
        {"-", JSON_INT, 0},          {"+1", JSON_INT, 0},        {"]", JSON_INT, 0},
        {"-12", JSON_INT, -12},      {"4294967297", JSON_INT, 1},
        // 1e20 applies only twelve multiplications by ten, in 32 bits.
        {"1e20", JSON_NUM, (int32_t)(65536u * 1000000000u * 1000u)},
        {"100000e-3", JSON_NUM, (int32_t)(100000u * 65536u) / 1000},
    };
    for (auto& c : cases) {
        Val v = json_parse(c.text);
        EXPECT_EQ(v.tag, c.tag) << c.text;
        EXPECT_EQ(v.num, c.num) << c.text;
    }
    // The value is scaled before the exponent divides it: 100000 * 65536 wraps to -2036334592, and
    // dividing by 1000 leaves -2036334 instead of 6553600.
    EXPECT_NE(json_parse("100000e-3").num, 100 * 65536);
    EXPECT_EQ(json_write(json_parse("0.1")), "0.0999908447265625");
    EXPECT_EQ(json_write(json_parse("1.5")), "1.5");
}

TEST(Json, ParseStructures) {
    Val a = json_parse("[1,]");
    // The trailing comma opens a second item, and with no digits to read it becomes the integer 0.
    ASSERT_EQ(json_len(a), 2);
    EXPECT_EQ(json_at(a, 1).tag, JSON_INT);
    EXPECT_EQ(json_at(a, 1).num, 0);
    Val b = json_parse("[1 2]");
    // Without a comma the array ends after its first item.
    EXPECT_EQ(json_len(b), 1);
    Val d = json_parse("{\"k\":1,\"k\":2}");
    // Both entries with the same key are kept and written back, but a lookup finds the first.
    EXPECT_EQ(json_len(d), 2);
    EXPECT_EQ(json_get_int(d, "k", 9), 1);
    EXPECT_EQ(json_write(d), "{\"k\":1,\"k\":2}");
    // Text that stops after the colon still keeps the key, with null as its value.
    Val cut = json_parse("{\"a\":");
    ASSERT_EQ(cut.tag, JSON_OBJ);
    ASSERT_EQ(json_len(cut), 1);
    EXPECT_EQ(json_key_at(cut, 0), "a");
    EXPECT_EQ(json_at(cut, 0).tag, JSON_NULL);
    EXPECT_EQ(json_parse("tru").tag, JSON_BOOL);
    EXPECT_EQ(json_parse("tru").num, 1);
    EXPECT_EQ(json_parse("").tag, JSON_NULL);
    EXPECT_EQ(json_parse("   ").tag, JSON_NULL);
    Val nocolon = json_parse("{\"a\" 3}");
    EXPECT_EQ(json_get_int(nocolon, "a", 0), 3);
    EXPECT_EQ(json_at(a, 5).tag, JSON_NULL);
    EXPECT_EQ(json_key_at(a, 0), "");
    EXPECT_EQ(json_object_get(d, "missing").tag, JSON_NULL);
}

TEST(Json, Strings) {
    Val s = json_str("a\tb\rc\nd\"e\\f");
    std::string w = json_write(s);
    EXPECT_EQ(w, "\"a\\u0009b\\u000dc\\nd\\\"e\\\\f\"");
    EXPECT_EQ(json_as_text(json_parse(w)), "a\tb\rc\nd\"e\\f");
    // Every byte below 0x20 writes as valid JSON and reads back.
    std::string ctl;
    // Zero is left out; the loop covers bytes 1 to 31.
    for (int c = 1; c < 32; ++c) ctl += (char)c;
    std::string wc = json_write(json_str(ctl));
    for (char c : wc) EXPECT_GE((unsigned char)c, 0x20);
    EXPECT_EQ(json_as_text(json_parse(wc)), ctl);
    // Other escapes: the byte itself; \u other than control bytes stays as text.
    EXPECT_EQ(json_as_text(json_parse("\"\\u0041\"")), "u0041");
    EXPECT_EQ(json_as_text(json_parse("\"\\t\\/\"")), "t/");
    // A backslash at the very end is dropped, and a missing closing quote simply ends the string.
    EXPECT_EQ(json_as_text(json_parse("\"abc\\")), "abc");
    EXPECT_EQ(json_as_text(json_parse("\"open")), "open");
    EXPECT_EQ(json_as_text(json_parse("\"\xc3\xa9\"")), "\xc3\xa9");
}

TEST(Json, TypedMembers) {
    Val o = json_parse("{\"f\":1.5,\"b\":true,\"z\":0}");
    // json_get_float reads num as thousandths, so the parsed 1.5, stored as 98304, comes out as
    // 98.304. json_as_float honours the fixed-point form and gives 1.5.
    EXPECT_FLOAT_EQ(json_get_float(o, "f", 0), 98.304f);
    EXPECT_FLOAT_EQ(json_as_float(json_object_get(o, "f")), 1.5f);
    EXPECT_EQ(json_get_bool(o, "b", 0), 1);
    // A member that is present wins over the fallback even when its value is 0.
    EXPECT_EQ(json_get_bool(o, "z", 1), 0);
    EXPECT_EQ(json_get_bool(o, "none", 1), 1);
    Val w = json_object();
    // json_from_float is the counterpart of json_get_float: 0.1234 is stored in thousandths as 123
    // and reads back as 0.123.
    json_object_set(w, "q", json_from_float(0.25f));
    json_object_set(w, "r", json_from_float(0.1234f));
    json_object_set(w, "t", json_from_bool(7));
    EXPECT_FLOAT_EQ(json_get_float(w, "q", 0), 0.25f);
    EXPECT_FLOAT_EQ(json_get_float(w, "r", 0), 0.123f);
    EXPECT_EQ(json_get_int(w, "t", 0), 1);
    EXPECT_FLOAT_EQ(json_get_float(json_array(), "q", 2.5f), 2.5f);
    EXPECT_EQ(json_get_int(json_null(), "q", 3), 3);
    // A value far out of range sticks at the largest integer instead of overflowing.
    EXPECT_EQ(json_from_float(1e30f).num, INT32_MAX);
}

// Absent members and items of a mutable tree: each lookup hands out its own null, so a write
// through one returned reference never appears through another, and the tree stays as it was.
TEST(Json, AbsentLookupsDoNotAlias) {
    Val doc = json_parse("{\"a\":[1,2]}");
    Val& x = json_object_get(doc, "x");
    Val& y = json_object_get(doc, "y");
    Val& past = json_at(json_object_get(doc, "a"), 5);
    x = json_int(7);
    past = json_str("p");
    EXPECT_EQ(y.tag, JSON_NULL);
    EXPECT_EQ(x.num, 7);
    EXPECT_EQ(past.txt, "p");
    // Index -1 is a miss like an index past the end, and this later miss must not disturb what was
    // written through x.
    Val& z = json_at(doc, -1);
    EXPECT_EQ(z.tag, JSON_NULL);
    EXPECT_EQ(x.num, 7);
    EXPECT_EQ(json_object_has(doc, "x"), 0);
    EXPECT_EQ(json_write(doc), "{\"a\":[1,2]}");
    // Absent reads of a const tree are the shared null.
    const Val& cdoc = doc;
    // Comparing addresses shows that both const lookups return the same object; this is fine
    // because nobody can write through it.
    EXPECT_EQ(&json_object_get(cdoc, "q"), &json_at(cdoc, 9));
}
