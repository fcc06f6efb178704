/*
 * Checks the item table, how many of each kind the pack can carry, adding and taking, and how the
 * pack is saved and loaded. The tests work directly on shared globals such as pack_counts,
 * gear_tiers, survey_state and money, which the fixture sets to a known start before each test.
 * Capacity is worked out at the moment it is asked for, so changing a tier, a rule or an effect
 * shows in the next call.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/items/items.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "runtime/json.h"

namespace {

struct Items_ : ::testing::Test {
    void SetUp() override {
        items_init();
        effects_clear();
        // With all tiers at 0 and no survey or rule, each kind has its plain base room, which the
        // tests then change one factor at a time.
        for (int& t : gear_tiers) t = 0;
        survey_state.arc = 0;
        survey_state.rule = -1;
        money = 0;
        rep = 0;
    }
};

}  // namespace

TEST_F(Items_, TableRows) {
    struct Row {
        int kind;
        const char* name;
        int price, cap;
        const char* icon;
        bool has_text;
    } rows[] = {
        {0, "Firewood", 3, 12, "wood", true},          {2, "Trout (raw)", 9, 10, "fish", true},
        {12, "Spinner lure", 45, 2, "spinner", true},  {25, "Supply crate", 0, 1, "crate", false},
        {37, "Freshwater mussels", 5, 10, "mussel", false}, {43, "Flat stone", 6, 1, "flatstone", false},
        {57, "Burnt food", 1, 6, "skull", false},      {59, "Fire ring", 18, 2, "fire", true},
        {63, "Plant fiber", 2, 16, "fiber", true},     {64, "Birdseed", 3, 20, "bird", true},
    };
    EXPECT_EQ(item_table.count, ITEM_KINDS);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        EXPECT_STREQ(item_name(r.kind), r.name);
        EXPECT_EQ(item_table.price[r.kind], r.price);
        EXPECT_EQ(item_table.cap[r.kind], r.cap);
        EXPECT_STREQ(item_icon_key(r.kind), r.icon);
        // A kind without a description gives an empty string and not null, so its first character
        // can be read directly.
        EXPECT_EQ(item_description(r.kind)[0] != 0, r.has_text);
    }
    EXPECT_STREQ(item_description(3), "A hot meal: +45 food.");
    // These are the two values just outside the valid range 0 to 64. The text lookups answer with
    // an empty string for them.
    for (int k : {-1, 65}) {
        EXPECT_EQ(item_kind_check(k), -1);
        EXPECT_STREQ(item_description(k), "");
        EXPECT_STREQ(item_name(k), "");
    }
    EXPECT_EQ(item_kind_check(64), 64);
    int kept = 0;
    for (int k = 0; k < ITEM_KINDS; ++k) kept += item_droppable(k) ? 0 : 1;
    // The count and the list below work together: seven kinds are kept and these seven are among
    // them, so no other kind can be.
    EXPECT_EQ(kept, 7);
    for (int k : {11, 13, 15, 17, 18, 19, 23}) EXPECT_FALSE(item_droppable(k)) << k;
    // Names are unique: the trip file's fingerprint reads them.
    for (int a = 0; a < ITEM_KINDS; ++a)
        for (int b = a + 1; b < ITEM_KINDS; ++b) EXPECT_NE(std::string(item_name(a)), item_name(b));
}

// Each tier multiplies the base by 1.3 and the result is cut to a whole number: base 20 at tier 2
// is 20 * 1.69 = 33.8, so 33. Travel Light then halves that and cuts again, giving 16, but never
// goes below 1. A base of 1 stays 1 at every tier, though 1.3 cubed is above 2.
TEST_F(Items_, CarryCapacityTable) {
    // Base cap, then tiers 0..3, then the same under "Travel Light".
    struct Case {
        int kind;
        int room[8];
    } cases[] = {
        {18, {1, 1, 1, 1, 1, 1, 1, 1}},          // base 1
        {12, {2, 2, 3, 4, 1, 1, 1, 2}},          // base 2
        {10, {3, 3, 5, 6, 1, 1, 2, 3}},          // base 3
        {8, {4, 5, 6, 8, 2, 2, 3, 4}},           // base 4
        {4, {6, 7, 10, 13, 3, 3, 5, 6}},         // base 6
        {5, {8, 10, 13, 17, 4, 5, 6, 8}},        // base 8
        {2, {10, 13, 16, 21, 5, 6, 8, 10}},      // base 10
        {0, {12, 15, 20, 26, 6, 7, 10, 13}},     // base 12
        {30, {16, 20, 27, 35, 8, 10, 13, 17}},   // base 16
        {1, {20, 26, 33, 43, 10, 13, 16, 21}},   // base 20
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 8; ++i) {
            gear_tiers[6] = i % 4;
            survey_state.arc = i >= 4 ? 1 : 0;
            survey_state.rule = i >= 4 ? 1 : -1;
            EXPECT_EQ(carry_capacity(c.kind), c.room[i]) << "kind " << c.kind << " column " << i;
        }
    }
    // Another rule, or the rule outside a survey, leaves the room whole.
    gear_tiers[6] = 0;
    survey_state.arc = 1;
    survey_state.rule = 3;
    EXPECT_EQ(carry_capacity(0), 12);
    survey_state.arc = 0;
    survey_state.rule = 1;
    EXPECT_EQ(carry_capacity(0), 12);
    // A tier past the last one counts as tier 3, so 12 * 2.197 gives 26.
    gear_tiers[6] = 7;
    EXPECT_EQ(carry_capacity(0), 26);
}

TEST_F(Items_, CarryEffectTruncatesAndWaitsForItsDelay) {
    // The strength is just under 0.15, so 20 * 1.15 comes to slightly less than 23 and is cut to
    // 22. Rounding to nearest would fail here.
    effect_add(3, 9830.0f / 65536.0f, 60.0f, 0, "Flatbread");
    EXPECT_EQ(carry_capacity(1), 22);
    // The table was cleared in SetUp, so this effect is in slot 0. While its delay runs it adds
    // nothing.
    timed_effects.delay[0] = 5.0f;
    EXPECT_EQ(carry_capacity(1), 20);
    EXPECT_EQ(carry_capacity(13), 1);
}

TEST_F(Items_, AddTakeAndRoom) {
    pack_counts[0] = 11;
    // pack_add returns how many went in, not how many were offered: 11 of 12 leaves room for one
    // of the five.
    EXPECT_EQ(pack_add(0, 5), 1);
    EXPECT_EQ(pack_counts[0], 12);
    EXPECT_EQ(inv_room(0), 0);
    EXPECT_EQ(pack_add(0, 1), 0);
    EXPECT_EQ(inv_room(65), 0);
    EXPECT_EQ(inv_room(-1), 0);

    pack_counts[2] = 2;
    // Taking is all or nothing, so asking for 3 of 2 leaves both in the pack.
    EXPECT_FALSE(pack_take(2, 3));
    EXPECT_EQ(pack_counts[2], 2);
    EXPECT_TRUE(pack_take(2, 2));
    EXPECT_EQ(pack_counts[2], 0);
    EXPECT_FALSE(pack_has(2));
    EXPECT_TRUE(pack_has_at_least(0, 12));
    EXPECT_FALSE(pack_has_at_least(0, 13));
    EXPECT_EQ(pack_total(), 12);

    // Lowering the room leaves a count above it alone.
    gear_tiers[6] = 3;
    // 26 is the full room at tier 3. Back at tier 0 the room is 12, and what is left must read 0
    // and not -14, or the next add would take items away.
    pack_counts[0] = 26;
    gear_tiers[6] = 0;
    EXPECT_EQ(pack_counts[0], 26);
    EXPECT_EQ(inv_room(0), 0);
    EXPECT_EQ(pack_add(0, 2), 0);
}

TEST_F(Items_, TripKeys) {
    pack_new_trip();
    Val trip = json_object();
    pack_save(trip);
    const std::string text = json_write(trip);
    EXPECT_NE(text.find("\"money\":40"), std::string::npos) << text;
    const Val& inv = json_object_get(trip, "inv");
    ASSERT_EQ(json_len(inv), ITEM_KINDS);
    for (int k = 0; k < ITEM_KINDS; ++k) {
        const int want = k == 4 ? 1 : k == 5 ? 2 : (k == 14 || k == 16 || k == 18) ? 1 : 0;
        EXPECT_EQ(json_as_int(json_at(inv, k)), want) << k;
    }
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(json_get_int(trip, "rep", -1), 0);

    // Forty numbers load kinds 0..39 and zero the rest; extra entries and negative counts are dropped.
    for (int& c : pack_counts) c = 3;
    std::string forty = "{\"inv\":[";
    for (int i = 0; i < 40; ++i) forty += (i ? "," : "") + std::to_string(i == 7 ? -4 : 2);
    forty += "]}";
    pack_load(json_parse(forty));
    for (int k = 0; k < ITEM_KINDS; ++k) EXPECT_EQ(pack_counts[k], k < 40 && k != 7 ? 2 : 0) << k;
    EXPECT_EQ(money, 40);
    EXPECT_EQ(rep, 0);

    std::string long_inv = "{\"money\":7,\"rep\":12,\"inv\":[";
    for (int i = 0; i < 70; ++i) long_inv += (i ? "," : "") + std::to_string(i);
    long_inv += "]}";
    pack_load(json_parse(long_inv));
    // Each entry equals its index, so a shifted load would show. Entries 65 to 69 have no kind and
    // are dropped. The 64 is kept although kind 64 has a cap of 20: loading does not trim counts
    // to the room.
    EXPECT_EQ(pack_counts[64], 64);
    EXPECT_EQ(money, 7);
    EXPECT_EQ(rep, 12);

    // An inv that is not a list loads as an empty pack and does not keep the counts from the load
    // before.
    pack_load(json_parse("{\"inv\":5}"));
    EXPECT_EQ(pack_total(), 0);
}

TEST_F(Items_, IconCellsWithoutIndexAreMissing) {
    // No theme is loaded in this process: every key misses and the cache keeps it so.
    EXPECT_EQ(item_icon_cell(0), -1);
    // 64 is the last kind and 99 is outside the table, and both give the same -1, so one test
    // covers a missing icon and a bad kind.
    EXPECT_EQ(item_icon_cell(64), -1);
    EXPECT_EQ(item_icon_cell(99), -1);
}
