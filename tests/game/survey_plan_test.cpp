// The survey tables, the planner, the legends' names and looks, the briefings and the text checks.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/camp/world_things.h"
#include "game/life/legends.h"
#include "game/life/species.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/net_state.h"
#include "render3d/models/actor.h"
#include "render3d/models/world_setup.h"

namespace {

// Axis 0 is the event, axis 1 the condition, axis 2 the legend and axis 3 the extra chapter. The
// test reads the raw arrays and the lookups over them, so both must agree after the init.
TEST(SurveyTables, BuiltOnceWithTheirRows) {
    survey_tables_init();
    const SurveyTables& t = survey_tables;
    // Ten events, eight conditions, four legends and four extras give 10 x 8 x 4 x 4 = 1280
    // combinations, far more than the 399 surveys the planner hands out.
    EXPECT_EQ(t.axis_count[0], 10);
    EXPECT_EQ(t.axis_count[1], 8);
    EXPECT_EQ(t.axis_count[2], 4);
    EXPECT_EQ(t.axis_count[3], 4);
    EXPECT_EQ(survey_axis_tier(0, 6), 3);
    EXPECT_EQ(survey_axis_systems(0, 2), 20u);
    // Axis 4 does not exist and the event axis has no row 16. Both lookups answer 0 instead of
    // reading past the tables.
    EXPECT_EQ(survey_axis_tier(4, 0), 0);
    EXPECT_EQ(survey_axis_systems(0, 16), 0u);
    EXPECT_EQ(t.pair_count, 9);

    // One choice is an axis and a row on it, so ka, ia and kb, ib name two choices and weight is
    // how they go together.
    struct Pair {
        int ka, ia, kb, ib, weight;
    };
    // The first two rows are the same pair in both orders, so the lookup must not depend on which
    // choice comes first. A weight of -1 bars a pair from the plans of survey 2 onwards, and the
    // last two rows are pairs that weigh 0.
    const Pair pairs[] = {
        {1, 4, 0, 3, -1}, {0, 3, 1, 4, -1}, {0, 4, 3, 3, -1}, {3, 3, 0, 4, -1}, {0, 0, 3, 2, -1},
        {0, 4, 3, 1, 1},  {1, 1, 0, 4, 1},  {0, 6, 1, 2, 1},  {0, 1, 1, 1, 0},  {2, 0, 3, 2, 0},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(survey_pair_weight(p.ka, p.ia, p.kb, p.ib), p.weight) << p.ka << p.ia << p.kb << p.ib;

    // Forced valley events; every multiplier is its constant / 65536.
    EXPECT_EQ(t.event_forced[0], 2);
    EXPECT_EQ(t.event_forced_days[0], 5);
    EXPECT_EQ(t.event_forced[2], 4);
    EXPECT_EQ(t.event_forced_days[2], 6);
    EXPECT_EQ(t.event_forced[4], 3);
    EXPECT_EQ(t.event_forced_days[4], 5);
    // -1 means the survey event forces no valley event. Zero could not say that, because it is a
    // usable index.
    for (int e : {1, 3, 5, 6, 7, 8, 9}) EXPECT_EQ(t.event_forced[e], -1) << e;
    // The exact comparison is sound: the numerator fits a float's 24-bit mantissa and dividing by
    // 65536 only shifts the exponent. For instance 0.65 x 65536 = 42598.4, which is kept as 42598.
    EXPECT_EQ(t.condition_m_regrow[7], 42598.0f / 65536.0f);
    EXPECT_LT(t.condition_m_regrow[7], 1.0f);
    EXPECT_EQ(t.event_m_bite[5], 104858.0f / 65536.0f);
    // The factors 1.35 and 1.2 are each held as whole 65536ths, so their product comes out close
    // to 1.62 without being equal to it. The two checks together tell the fixed-point factors from
    // plain decimals.
    const float cold = t.condition_m_cold[1] * t.event_m_cold[1];
    EXPECT_NEAR(cold, 1.62f, 1e-4f);
    EXPECT_NE(cold, 1.62f);
    // A multiplier that a condition does not change has to be 1, since the factors are multiplied
    // together and a 0 would wipe out the rest.
    EXPECT_EQ(t.condition_m_hunger[3], 1.0f);

    EXPECT_EQ(t.event_titles[3], "The Washed-Out Road");
    EXPECT_EQ(t.condition_titles[0], "a Lean Year");
    EXPECT_EQ(t.condition_titles[3], "Slow Water");
    EXPECT_EQ(t.rule_titles[7], "A Census by Ear");
    EXPECT_EQ(t.extra_chapter_event[3], 4);

    // A later init leaves the plans made since the first.
    survey_plan_reset();
    survey_plan_upto(20);
    // The second call must leave the planner alone. The count of 20 and the event of survey 12,
    // which is 0 in the list of the next test, are both read again after it.
    survey_tables_init();
    EXPECT_EQ(survey_planner.planned, 20);
    EXPECT_EQ(survey_planner.plans[12][0], 0);
}

// One expected survey: its number, the row chosen on each of the four axes, then the rule, with -1
// for none, and the variant of the legend.
struct Plan {
    int n, event, cond, legend, extra, rule, variant;
};

// The planner works to a fixed recipe, so the same twelve surveys come out after each reset. A
// change to the tables, the weights or the hash that moves any of them shows up here.
TEST(SurveyPlanner, FirstTwelveAsListed) {
    survey_plan_reset();
    // Survey 1 is the one row without a rule. Reading down the rows, no axis keeps its value from
    // one survey to the next: events run 0, 1, 7, 4 and conditions 0, 3, 4, 1.
    const Plan plans[] = {{1, 0, 0, 0, 2, -1, 0}, {2, 1, 3, 2, 1, 5, 0},  {3, 7, 4, 1, 3, 6, 0},
                          {4, 4, 1, 3, 0, 0, 0},  {5, 3, 2, 2, 2, 7, 1},  {6, 2, 7, 0, 1, 1, 1},
                          {7, 8, 6, 3, 0, 3, 0},  {8, 5, 5, 1, 2, 4, 1},  {9, 9, 2, 0, 3, 2, 2},
                          {10, 6, 0, 2, 1, 1, 2}, {11, 1, 4, 3, 0, 7, 0}, {12, 0, 3, 1, 3, 4, 2}};
    // Nothing is planned ahead of this loop. Each lookup extends the plan as far as the survey it
    // asks for, which is why the count stands at exactly 12 afterwards.
    for (const Plan& p : plans) {
        EXPECT_EQ(survey_plan_axis(p.n, 0), p.event) << p.n;
        EXPECT_EQ(survey_plan_axis(p.n, 1), p.cond) << p.n;
        EXPECT_EQ(survey_plan_axis(p.n, 2), p.legend) << p.n;
        EXPECT_EQ(survey_plan_axis(p.n, 3), p.extra) << p.n;
        EXPECT_EQ(survey_extra_of(p.n), p.rule) << p.n;
        EXPECT_EQ(survey_variant_of(p.n), p.variant) << p.n;
        // The key packs all four choices into one number, so two surveys with equal keys are the
        // same combination.
        EXPECT_EQ(survey_planner.plan_keys[p.n], survey_key_pack(p.event, p.cond, p.legend, p.extra)) << p.n;
    }
    // Survey 1 has 0 on the first three axes and extra 2, and its key is 2. The extra therefore
    // sits in the lowest place of the key.
    EXPECT_EQ(survey_planner.plan_keys[1], 2);
    // This has to be checked before the lookups of 399 and 450 below, because they extend the plan
    // to its end.
    EXPECT_EQ(survey_planner.planned, 12);

    // Outside 1..399.
    EXPECT_EQ(survey_plan_axis(0, 0), -1);
    EXPECT_EQ(survey_extra_of(0), -1);
    EXPECT_EQ(survey_variant_of(-4), 0);
    // The lookups treat a number past the end differently: the axis lookup falls back to survey
    // 399, while the rule gives -1 and the variant 0.
    EXPECT_EQ(survey_plan_axis(450, 2), survey_plan_axis(399, 2));
    EXPECT_EQ(survey_extra_of(400), -1);
    EXPECT_EQ(survey_variant_of(400), 0);
    // Only axes 0 to 3 exist, so axis 7 gives -1 even though survey 3 is planned.
    EXPECT_EQ(survey_plan_axis(3, 7), -1);

    // Three inputs and the percentage they must give. The hash holds no state, so fixed numbers
    // can be expected of it.
    struct Hash {
        int a, b, c, value;
    };
    for (const Hash& h : {Hash{2, 0, 1, 90}, Hash{2, 0, 2, 58}})
        EXPECT_EQ(survey_hash_percent(h.a, h.b, h.c), h.value) << h.a << h.b << h.c;
    // The sweep starts below zero on purpose. In C++ the remainder of a negative number is
    // negative, -50 % 16 being -2, so negative values reach the first and the third input and the
    // result must still land in 0..99.
    for (int a = -50; a < 450; a += 7)
        for (int b = 0; b < 25; ++b) {
            const int v = survey_hash_percent(a, b, a % 16);
            EXPECT_TRUE(v >= 0 && v <= 99) << a << "," << b;
        }

    // What survey n asks the hiker to find: the item, the gear line that goes with it, and the
    // item's name.
    struct Token {
        int n, item, line;
        const char* name;
    };
    // Items go round in threes, 60 + (n - 1) % 3, while the gear line alternates between 12 for
    // odd surveys and 13 for even ones. So surveys 1 and 4 share the morels but not the line.
    // Survey 0 has neither, and the name lookup answers -1 with the agates.
    const Token tokens[] = {{0, -1, -1, "zoza agates"},
                            {1, 60, 12, "morels"},
                            {2, 61, 13, "shed antlers"},
                            {3, 62, 12, "zoza agates"},
                            {4, 60, 13, "morels"}};
    for (const Token& t : tokens) {
        EXPECT_EQ(survey_token_item(t.n), t.item) << t.n;
        EXPECT_EQ(survey_gear_line(t.n), t.line) << t.n;
        EXPECT_STREQ(survey_token_name(survey_token_item(t.n)), t.name) << t.n;
    }
    // The same words end the toast for a token find, so a change here also changes what the hiker
    // reads in the field.
    EXPECT_STREQ(survey_token_where(61), "where elk and deer walk: read their tracks");
}

// Checks the whole plan against the rules it is built on, where the list of twelve pins single
// values. It also shows that the plan does not depend on the order in which surveys are asked for.
TEST(SurveyPlanner, WholeRunKeepsItsRules) {
    survey_plan_reset();
    // Asking for 1000 stops at 399, the last survey. The assert below guards the loops, which read
    // each row up to that number.
    survey_plan_upto(1000);
    const SurveyPlanner& p = survey_planner;
    ASSERT_EQ(p.planned, 399);
    std::set<int> keys;
    int events[10] = {}, conds[8] = {}, legends[4] = {};
    for (int n = 1; n <= 399; ++n) {
        keys.insert(p.plan_keys[n]);
        ++events[p.plans[n][0]];
        ++conds[p.plans[n][1]];
        ++legends[p.plans[n][2]];
        if (n >= 2) {
            // Each of the four axes has to change from one survey to the next, so survey 3 shares
            // neither event, condition, legend nor extra with survey 2.
            for (int k = 0; k < 4; ++k) EXPECT_NE(p.plans[n][k], p.plans[n - 1][k]) << n << " axis " << k;
            EXPECT_GE(p.plan_rules[n], 0) << n;
            EXPECT_NE(p.plan_rules[n], p.plan_rules[n - 1]) << n;
        }
        // Together with the check against n - 1, this makes any three surveys in a row carry three
        // different rules. Surveys 2, 3 and 4 have 5, 6 and 0.
        if (n >= 3) {
            EXPECT_NE(p.plan_rules[n], p.plan_rules[n - 2]) << n;
        }
        // Legend 3 is the giant trout, which has a single look, so its variant has to stay 0.
        if (p.plans[n][2] == 3) {
            EXPECT_EQ(p.plan_variants[n], 0) << n;
        }
        // Never a pair of a -1 row, but for survey 1's fixed Raided Camp with Bear Nights.
        for (int a = 0; a < 4 && n >= 2; ++a)
            for (int b = a + 1; b < 4; ++b) EXPECT_GE(survey_pair_weight(a, p.plans[n][a], b, p.plans[n][b]), 0) << n;
    }
    // 399 surveys with 384 different keys means that 15 of them repeat an earlier combination.
    // Repeats are allowed, but their number is pinned.
    EXPECT_EQ((int)keys.size(), 384);
    // The rows of an axis are used evenly. 399 surveys over ten events is nine events 40 times and
    // one 39 times; eight conditions give seven at 50 and one at 49, and four legends give three
    // at 100 and one at 99.
    for (int e = 0; e < 10; ++e) EXPECT_TRUE(events[e] == 39 || events[e] == 40) << e << ": " << events[e];
    for (int c = 0; c < 8; ++c) EXPECT_TRUE(conds[c] == 49 || conds[c] == 50) << c << ": " << conds[c];
    for (int l = 0; l < 4; ++l) EXPECT_TRUE(legends[l] == 99 || legends[l] == 100) << l << ": " << legends[l];

    // A reset replans the same; asking for 300 first gives the plan of 5 made in order.
    std::vector<int> before(&p.plans[1][0], &p.plans[400][0]);
    const std::vector<int> rules(p.plan_rules + 1, p.plan_rules + 400);
    const std::vector<int> variants(p.plan_variants + 1, p.plan_variants + 400);
    survey_plan_reset();
    // The first request after the reset jumps straight to survey 300, whose event is at 299 * 4.
    // The planner has to fill in the 299 before it to arrive at the same answer.
    EXPECT_EQ(survey_plan_axis(300, 0), before[299 * 4]);
    survey_plan_upto(399);
    EXPECT_EQ(std::vector<int>(&p.plans[1][0], &p.plans[400][0]), before);
    EXPECT_EQ(std::vector<int>(p.plan_rules + 1, p.plan_rules + 400), rules);
    EXPECT_EQ(std::vector<int>(p.plan_variants + 1, p.plan_variants + 400), variants);
    // Survey 5 starts at 4 * 4 in the copy. It was planned on the way to 300 and must match the
    // run made in order.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(survey_plan_axis(5, k), before[4 * 4 + k]) << k;
    EXPECT_EQ(survey_extra_of(5), 7);
    EXPECT_EQ(survey_variant_count(5), 1);
}

// Surveys take turns on the two maps. From survey 3 on, odd numbers use the second map of the list
// and even numbers the first, while survey 2 and a number below the range stay on tavrin.
TEST(SurveyPlanner, MapOfEachSurvey) {
    maps_register();
    ASSERT_EQ(map_list.size(), 2u);
    struct Case {
        int n;
        std::string key;
    };
    for (const Case& c : {Case{-1, "tavrin"}, Case{2, "tavrin"}, Case{3, map_list[1]->key}, Case{4, map_list[0]->key},
                          Case{5, map_list[1]->key}})
        EXPECT_EQ(survey_map_key(c.n), c.key) << c.n;
}

// A home, a trip and a world reset for each case: no legends, signs, map or records.
struct SurveyTexts : testing::Test {
    // The current map and the day are globals shared with the other tests, so they are saved here
    // and put back in TearDown.
    MapDef* map_before = nullptr;
    int day_before = 1;
    void SetUp() override {
        // Saving has to come first, since the lines below clear the map and set the day to 1.
        map_before = map_current;
        day_before = clock_day;
        species_init();
        maps_register();
        map_current = nullptr;
        clock_day = 1;
        home_reset();
        survey_state = SurveyState{};
        legends_reset();
        legend_state = {nullptr, nullptr, nullptr};
        thing_list.clear();
        survey_plan_reset();
    }
    void TearDown() override {
        thing_list.clear();
        // Tests point these at Animals on their own stack. Clearing them keeps a dead pointer from
        // reaching the next test.
        legend_state = {nullptr, nullptr, nullptr};
        survey_state = SurveyState{};
        home_reset();
        map_current = map_before;
        clock_day = day_before;
    }
    // Adds a finished survey straight to the home's list. The run is the same each time, so just
    // the title and the day tell two trophies apart. A day of 0 stands for a trophy whose length
    // is not known.
    static void trophy(const std::string& title, int day) {
        HomeTrophy t{};
        t.run = "survey:1";
        t.title = title;
        t.day = day;
        home_state.trophies.push_back(t);
    }
};

TEST_F(SurveyTexts, LegendNamesAndLooks) {
    struct Name {
        int k, v;
        const char* display;
    };
    // A variant past the end falls back to the first, so fox 7 is the Silver Fox. A kind outside
    // the three animals is treated as the trout, whatever the variant.
    const Name names[] = {{1, 0, "The Ghost Elk"},   {0, 0, "Old Bruin"},      {3, 2, "Old Tavrin"},
                          {0, 1, "The Black Ghost"}, {2, 7, "The Silver Fox"}, {-1, 0, "Old Tavrin"},
                          {1, 2, "The Red Bull"}};
    for (const Name& n : names) EXPECT_EQ(legend_display_name(n.k, n.v), n.display) << n.k << "," << n.v;
    // This form starts with a small letter so that it can stand inside a sentence, while
    // legend_display_name gives the capital.
    EXPECT_STREQ(legend_variant_name(2, 7), "the Silver Fox");
    EXPECT_STREQ(legend_variant_look(0, 2), "a pale, blond sow the size of a bull");
    EXPECT_STREQ(legend_variant_look(5, 0), "the giant trout");
    EXPECT_EQ(legend_variant_count(3), 1);
    EXPECT_EQ(legend_variant_count(1), 3);

    // Outside a survey every legend is its plain self.
    survey_state.legend = 0;
    survey_state.variant = 2;
    EXPECT_EQ(legend_name_cap(0), "Old Bruin");

    // The plan's fox of variant 1 with a returning bear of variant 2.
    survey_state.arc = 1;
    survey_state.legend = 2;
    survey_state.variant = 1;
    survey_state.sv_ret = 0;
    survey_state.sv_ret_m = 2;
    // The elk is neither the planned legend nor the returning one, so it keeps its plain name
    // beside two renamed animals.
    const char* caps[3] = {"The Blond Sow", "The Ghost Elk", "The Black Fox"};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(legend_name_cap(k), caps[k]) << k;
    EXPECT_EQ(legend_name_cap(3), "Old Tavrin");
    EXPECT_STREQ(legend_name(2), "the Black Fox");
    EXPECT_STREQ(legend_name(0), "the Blond Sow");
    // This lookup takes a species number, not a legend's kind: species 3 is the fox, 2 the bear
    // and 1 the elk. Swapping the two numberings would give the fox's variant to another animal.
    EXPECT_EQ(survey_legend_variant(3), 1);
    EXPECT_EQ(survey_legend_variant(2), 2);
    EXPECT_EQ(survey_legend_variant(1), 0);
    EXPECT_EQ(survey_legend_variant(-1), 0);

    // The giant trout is done once landed, by this hiker or by the party.
    trip_fish_legend = 0;
    legend_fish_party = 0;
    EXPECT_FALSE(legend_on_film(3));
    legend_fish_party = 1;
    EXPECT_TRUE(legend_on_film(3));
    legend_fish_party = 0;
    trip_fish_legend = 1;
    EXPECT_TRUE(legend_on_film(3));
    // Neither SetUp nor TearDown touches this flag, so the test itself leaves it at 0 for those
    // that follow.
    trip_fish_legend = 0;
}

TEST_F(SurveyTexts, LegendTintAndSize) {
    float tint[3] = {1.0f, 1.0f, 1.0f};
    Actor actor{};
    // The actor holds a pointer to its tint, so what the function writes arrives in the local
    // array.
    actor.tint = tint;
    Animal a{};
    a.actor = &actor;
    // b is the brightness passed in; r, g and bl are the colour expected, and size is the factor
    // on the animal's scale.
    struct Look {
        int k, v;
        float b, r, g, bl, size;
    };
    // Each colour is the variant's own tint times b: the elk of variant 1 at 0.5 gives 0.55 x 0.5
    // = 0.275 for red. Variant 5 of the bear does not exist and takes the plain bear's look.
    const Look looks[] = {{0, 2, 1.0f, 3.4f, 2.8f, 1.8f, 1.35f},
                          {0, 5, 1.0f, 2.6f, 1.7f, 1.1f, 1.4f},
                          {1, 1, 0.5f, 0.275f, 0.225f, 0.2f, 1.35f},
                          {2, 0, 2.0f, 1.8f, 2.5f, 3.8f, 1.15f}};
    for (const Look& l : looks) {
        // The two starting values show two different effects. The 9s must vanish because the tint
        // is overwritten, while the scale of 2 must survive because the size multiplies it, giving
        // 2 x 1.35 = 2.7 for the first row.
        tint[0] = tint[1] = tint[2] = 9.0f;
        a.scale = 2.0f;
        legend_tint_apply(&a, l.k, l.v, l.b);
        EXPECT_NEAR(tint[0], l.r, 1e-4f) << l.k << "," << l.v;
        EXPECT_NEAR(tint[1], l.g, 1e-4f) << l.k << "," << l.v;
        EXPECT_NEAR(tint[2], l.bl, 1e-4f) << l.k << "," << l.v;
        EXPECT_NEAR(a.scale, 2.0f * l.size, 1e-4f) << l.k << "," << l.v;
    }
    // The 16.16 constant, not the decimal.
    a.scale = 1.0f;
    legend_tint_apply(&a, 0, 0, 1.0f);
    EXPECT_EQ(a.scale, 91750.0f / 65536.0f);
    // Any other kind changes nothing.
    tint[0] = 0.5f;
    a.scale = 1.0f;
    legend_tint_apply(&a, 3, 0, 1.0f);
    EXPECT_EQ(tint[0], 0.5f);
    EXPECT_EQ(a.scale, 1.0f);
    // A null animal must be ignored. There is nothing to compare, so the test passes by getting
    // through the call.
    legend_tint_apply(nullptr, 0, 0, 1.0f);
}

// The spawn gives a legend the running survey's look: the plan's variant, else the plain one.
TEST_F(SurveyTexts, LegendSpawnTakesTheSurveysLook) {
    // The path is relative, so the test has to run from a directory that holds assets/kit.
    model_kit_dir = "assets/kit";
    // red and size are in 65536ths, like the constants they check: 222822 is 3.4 and 88474 is
    // 1.35.
    struct Spawn {
        int arc, legend, variant, sp;
        float red, size;
    };
    // The same bear appears three times. It takes variant 2 when it is the legend of a running
    // survey, and its plain look when no survey runs or when the survey's legend is the fox.
    const Spawn spawns[] = {{1, 0, 2, 2, 222822.0f, 88474.0f},
                            {0, 0, 2, 2, 170394.0f, 91750.0f},
                            {1, 2, 1, 3, 18350.0f, 75366.0f},
                            {1, 2, 1, 2, 170394.0f, 91750.0f}};
    for (const Spawn& s : spawns) {
        survey_state.arc = s.arc;
        survey_state.legend = s.legend;
        survey_state.variant = s.variant;
        Animal* a = animal_new(s.sp, 0.0f, 0.0f, 1, 0.0f, 0, 1.0f, 1);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->actor, nullptr);
        // The species' own tint is the brightness that the legend's colour is multiplied by, so
        // the two have to be combined here too.
        EXPECT_NEAR(a->actor->tint[0], species_tint(s.sp) * s.red / 65536.0f, 1e-5f) << s.sp << "," << s.variant;
        EXPECT_EQ(a->scale, s.size / 65536.0f) << s.sp;
        EXPECT_EQ(a->actor->scale, a->scale) << s.sp;
        // The actor goes first because it is reached through the animal. The pop takes off the
        // entry that animal_new appended, so the list holds no pointer to the animal once it is
        // deleted.
        actor_remove(a->actor);
        animal_list.pop_back();
        delete a;
    }
}

// Follows one survey through all its parts in order: the event, the legend and its place, the
// history, the condition and the rule. Survey 2 is event 1, condition 3, legend 2 in its first
// look, and rule 5.
TEST_F(SurveyTexts, SurveyTwoBriefingByteForByte) {
    trophy("The Raided Camp", 9);
    EXPECT_EQ(survey_briefing(2),
              "The snow came early this year, and it came heavy. Two hikers came down white as a sheet: the Silver "
              "Fox, at the edge of somebody's firelight. After 9 days of The Raided Camp, she says, this one should "
              "not frighten you. On top of that: Slow Water. Ada is judging frames on what the animal is doing.");
    EXPECT_EQ(survey_briefing(0), "");
    EXPECT_EQ(survey_briefing(400), "");

    // No records: the history is left out with its space.
    home_reset();
    const std::string b = survey_briefing(2);
    EXPECT_NE(b.find("firelight. On top of that: "), std::string::npos) << b;
}

TEST_F(SurveyTexts, HistoryLineByRecord) {
    struct Case {
        int wall_fox, trophy_day, ledger, ledger_day, n;
        const char* title;
        std::string line;
    };
    // The rows fix which record is used. A wall photo of the legend's species beats a trophy, a
    // trophy beats the ledger, and with none of them the line is empty. A day of 0 drops the
    // number from the sentence, and -1 means no trophy is added.
    const Case cases[] = {
        {82, 9, 1, 4, 2, "The Raided Camp",
         "Your best frame of a red fox is still the one on your wall, fine at 82. Ada thinks you can beat it."},
        {0, 0, 0, 0, 2, "The Raided Camp", "After The Raided Camp, she says, this one should not frighten you."},
        {0, 9, 0, 0, 3, "The Raided Camp", "Ada still has your report from The Raided Camp pinned above the board."},
        {0, -1, 1, 38, 2, "", "Your name is still in the Ledger from day 38."},
        {0, -1, 1, 0, 2, "", "Your name is still in the Ledger."},
        {0, -1, 0, 0, 2, "", ""},
    };
    for (const Case& c : cases) {
        home_reset();
        // The wall is indexed by species, where the fox is 3, while the second argument below is
        // the legend's kind, where the fox is 2.
        home_state.wall_score[3] = c.wall_fox;
        if (c.trophy_day >= 0) trophy(c.title, c.trophy_day);
        home_state.ledger_signed = c.ledger;
        home_state.ledger_day = c.ledger_day;
        EXPECT_EQ(survey_history_line(c.n, 2), c.line) << c.line;
    }
    // The trout has no wall photo to cite.
    home_reset();
    home_state.wall_score[3] = 82;
    EXPECT_EQ(survey_history_line(2, 3), "");
}

TEST_F(SurveyTexts, LegendPlaceAndRumour) {
    // Signs 0 and 1 are the same distance from the spot; a later sign wins only when strictly nearer.
    Thing* s0 = thing_new(6, "", 100.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0);
    Thing* s1 = thing_new(6, "", 0.0f, 100.0f, 0.0f, 0.0f, 2.0f, 1);
    Thing* s3 = thing_new(6, "", 900.0f, 900.0f, 0.0f, 0.0f, 2.0f, 3);
    Animal fox{}, elk{};
    fox.alive = 1;
    legend_state.fox = &fox;
    EXPECT_EQ(survey_legend_place_text(2), "west of the Lakeshore sign");
    // A sign that is not active does not count, so the Overlook takes over, being 100 away while
    // sign 3 is over 1200 away. With all three off, the legend's default place is used.
    s0->active = 0;
    EXPECT_EQ(survey_legend_place_text(2), "north of the Overlook sign");
    s1->active = 0;
    s3->active = 0;
    EXPECT_EQ(survey_legend_place_text(2), "at the edge of somebody's firelight");
    s0->active = s1->active = s3->active = 1;
    fox.alive = 0;
    EXPECT_EQ(survey_legend_place_text(2), "at the edge of somebody's firelight");

    // The elk counts from where it was last spawned, not where it stands.
    elk.alive = 1;
    elk.x = 905.0f;
    elk.z = 905.0f;
    legend_state.elk = &elk;
    // The elk was spawned 10 south of the Overlook sign but stands about 7 from sign 3, so using
    // its present position would name the wrong sign.
    legend_spots.elk_x = 0.0f;
    legend_spots.elk_z = 110.0f;
    EXPECT_EQ(survey_legend_place_text(1), "south of the Overlook sign");
    EXPECT_EQ(survey_legend_place_text(0), "in the forest at dusk");
    EXPECT_EQ(survey_legend_place_text(3), "under the far shore");

    // Tracks Only keeps the default place.
    survey_state.arc = 1;
    survey_state.rule = 4;
    EXPECT_EQ(survey_legend_place_text(1), "on the far meadow at first light");
    // The rule must be lifted before the rumours, as the elk's line below expects the sign again.
    survey_state = SurveyState{};

    // Survey 4 plans the trout; odd(4, 12) is false.
    EXPECT_EQ(survey_legend_rumour(4, 3), "June swears Old Tavrin is back, under the far shore.");
    EXPECT_EQ(survey_legend_rumour(3, 1),
              "The talk at the trailhead is the Ghost Elk, last seen south of the Overlook sign.");
}

TEST_F(SurveyTexts, CensusSeasonNightsAndBestFrame) {
    EXPECT_EQ(survey_census_line(1), "");
    MapDef m;
    m.name = "Test Basin";
    // Number of ranges and animals in each, by species. Multiplied, they come to 12, 6, 2, 2, 12,
    // 6, 2, 4 and 1. The lines below name species 3, 8 and 2, with 2, 1 and 2, and the survey
    // number decides which of the scarce ones is cited.
    const int ranges[9] = {4, 3, 2, 1, 3, 2, 1, 2, 1}, pop[9] = {3, 2, 1, 2, 4, 3, 2, 2, 1};
    for (int s = 0; s < 9; ++s) {
        m.ranges[s] = ranges[s];
        m.pop[s] = pop[s];
    }
    m.ranges[9] = 1;
    m.pop[9] = 1;  // the horse never counts
    map_current = &m;
    struct Census {
        int n;
        std::string line;
    };
    const Census census[] = {
        {1, "Ada's census puts the red fox among the scarcest things in the basin: 1 range, 2 to each."},
        {2, "Ada's census puts the golden eagle among the scarcest things in the basin: 1 range, 1 to each."},
        {4, "Ada's census puts the black bear among the scarcest things in the basin: 2 ranges, 1 to each."},
    };
    for (const Census& c : census) EXPECT_EQ(survey_census_line(c.n), c.line) << c.n;
    // A species with no animals is left out instead of being called the scarcest. That leaves the
    // hare as the one candidate, and once it is gone too there is no line.
    for (int s = 0; s < 9; ++s) m.pop[s] = s == 5 ? 7 : 0;
    EXPECT_EQ(survey_census_line(3),
              "Ada's census puts the snowshoe hare among the scarcest things in the basin: 2 ranges, 7 to each.");
    m.pop[5] = 0;
    EXPECT_EQ(survey_census_line(3), "");

    map_current = mapdef_find("tavrin");
    ASSERT_NE(map_current, nullptr);
    EXPECT_EQ(survey_census_line(2),
              "Ada's census puts the golden eagle among the scarcest things in the basin: 3 ranges, 1 to each.");

    struct Season {
        int day;
        const char* word;
    };
    map_current = nullptr;
    // The days fall inside the seasons, not on their edges. Day 115 is early summer again, so the
    // year has started over by then.
    for (const Season& s :
         {Season{1, "early summer"}, Season{25, "high summer"}, Season{55, "the turn"}, Season{75, "first snow"},
          Season{95, "deep winter"}, Season{115, "early summer"}, Season{121, "early summer"}}) {
        clock_day = s.day;
        EXPECT_EQ(survey_season_line(), std::string("It is ") + s.word + " at the valley.") << s.day;
    }
    // A trophy without a day gives no sentence about the last survey. The next one has 14 days and
    // is cited.
    trophy("The Early Snow", 0);
    EXPECT_EQ(survey_season_line(), "It is early summer at the valley.");
    trophy("The Raided Camp", 14);
    EXPECT_EQ(survey_season_line(),
              "It is early summer at the valley. The last survey up here was The Raided Camp, and it took 14 days.");

    EXPECT_EQ(survey_nights_line(), "");
    home_state.nights = 6;
    EXPECT_EQ(survey_nights_line(), "Your longest run of nights out is 6; this stretch will ask for more.");

    EXPECT_EQ(survey_best_frame_line(1), "");
    // Best scores by species, with 0 for no frame. The survey number picks among the species that
    // have one, and the horse at 9 takes part here although the census leaves it out.
    const int best[10] = {40, 91, 0, 77, 0, 56, 0, 0, 0, 12};
    for (int s = 0; s < 10; ++s) home_state.best[s] = best[s];
    struct Frame {
        int n;
        std::string line;
    };
    for (const Frame& f : {Frame{1, "Your best frame ever of a red fox is fine at 77."},
                           Frame{2, "Your best frame ever of a horse is a record shot at 12."},
                           Frame{7, "Your best frame ever of a snowshoe hare is good at 56."}})
        EXPECT_EQ(survey_best_frame_line(f.n), f.line) << f.n;
    // With one frame left the survey number no longer matters. Its score of 90 earns the wording
    // for the wall.
    for (int s = 0; s < 10; ++s) home_state.best[s] = s == 1 ? 90 : 0;
    EXPECT_EQ(survey_best_frame_line(5), "Your best frame ever of an elk is one for the wall at 90.");
}

TEST_F(SurveyTexts, TextChecks) {
    struct Article {
        const char* text;
        bool pass;
    };
    // The check looks at the first character after a whole word a or an, in either case. The end
    // of "banana" is no article, and an article with nothing after it passes. In these rows a
    // digit passes after either article, and a quote mark passes after a.
    const Article cases[] = {
        {"", true},
        {"a elk", false},
        {"an fox", false},
        {"Take a elk", false},
        {"Take an fox", false},
        {"A elk", false},
        {"An fox", false},
        {"an elk and a fox", true},
        {"a Lean Year", true},
        {"an Overlook", true},
        {"an 8-point bull", true},
        {"a 50 litre pack", true},
        {"see a 'elk'", true},
        {"a", true},
        {"an", true},
        {"Get a", true},
        {"banana elk", true},
        {"a e", false},
    };
    for (const Article& c : cases) EXPECT_EQ(text_article_check(c.text), c.pass) << '"' << c.text << '"';

    // The result carries its own trailing space so that it can be joined straight to the noun.
    EXPECT_STREQ(text_article("elk"), "an ");
    EXPECT_STREQ(text_article("black bear"), "a ");
    EXPECT_STREQ(text_article("Steller's jay"), "a ");
    EXPECT_STREQ(text_article(""), "a ");
    EXPECT_TRUE(text_is_ascii(""));
    EXPECT_FALSE(text_is_ascii("caf\xc3\xa9"));
    // A tab is within ASCII and still fails, so the check is for printable text and not just for
    // bytes below 128.
    EXPECT_FALSE(text_is_ascii("tab\there"));
    EXPECT_TRUE(text_contains("anything", ""));
    EXPECT_TRUE(text_contains("Old Tavrin", "Tavrin"));
    EXPECT_FALSE(text_contains("elk", "the elk"));

    // Every briefing reads clean, with records and legends about.
    trophy("The Washed-Out Road", 12);
    home_state.wall_score[1] = 60;
    home_state.ledger_signed = 1;
    map_current = mapdef_find("tavrin");
    for (int n = 1; n <= 399; ++n) {
        const std::string b = survey_briefing(n);
        EXPECT_TRUE(text_is_ascii(b)) << n;
        EXPECT_TRUE(text_article_check(b)) << n << ": " << b;
        // The briefing must name the planned legend in its planned look, which ties the text to
        // the planner for all 399 surveys.
        EXPECT_TRUE(text_contains(b, legend_variant_name(survey_plan_axis(n, 2), survey_variant_of(n)))) << n;
    }
}

}  // namespace
