#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/quests/records.h"
#include "runtime/json.h"
#include "runtime/rnd.h"
#include "tests/game/trip_fixture.h"

namespace {

using ValleyEvents = TripTest;

const int SEASON_DAY[5] = {1, 21, 51, 71, 91};

}  // namespace

TEST_F(ValleyEvents, AFreshTripFirstRollsOnTheMorningOfDay4) {
    // Over many seeds the whole day rollover, weather draws included: nothing before day 4, and on day 4
    // either an event of early summer starts with its announcement or the wait is 2 to 5 days.
    int started = 0;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SetUp();
        rnd_state = seed * 2654435761u;
        records_state.seasons = 31;  // the mornings greet no season
        for (int day = 2; day <= 3; ++day) {
            day_rollover();
            EXPECT_EQ(clock_day, day);
            EXPECT_EQ(valley_event.cur, -1);
            EXPECT_EQ(valley_event.next, 4 - day);
        }
        day_rollover();
        ASSERT_EQ(clock_day, 4);
        if (valley_event.cur >= 0) {
            ++started;
            EXPECT_TRUE(valley_event.cur == 2 || valley_event.cur == 4) << valley_event.cur;
            EXPECT_EQ(valley_event.seen, 1 << valley_event.cur);
            EXPECT_EQ(toast_texts(), std::vector<std::string>{valley_event_announcement(valley_event.cur)});
        } else {
            EXPECT_GE(valley_event.next, 2);
            EXPECT_LE(valley_event.next, 5);
            EXPECT_TRUE(toast_texts().empty());
        }
    }
    EXPECT_GT(started, 5);
    EXPECT_LT(started, 40);
}

TEST_F(ValleyEvents, CandidatesInSeasonOrder) {
    struct Case {
        int season, pick;
        int kind;
    };
    const Case cases[] = {
        {0, 0, 2}, {0, 1, 4},                        // early summer: bear, week of rain
        {1, 0, 1}, {1, 1, 2}, {1, 2, 3}, {1, 3, 4},  // high summer: spawning run, bear, fire ban, rain
        {2, 0, 0}, {2, 1, 1}, {2, 2, 2}, {2, 3, 4},  // the turn: rut, spawning run, bear, rain
        {3, 0, 2},                                   // first snow: the bear alone, no pick
    };
    for (const Case& c : cases) {
        SetUp();
        clock_day = SEASON_DAY[c.season];
        valley_event.next = 1;
        const uint32_t n = c.season == 0 ? 2 : c.season == 3 ? 1 : 4;
        rnd_state = rnd_state_where(2, [&](const uint32_t* d) { return d[0] % 3 == 0 && (n == 1 || d[1] % n == (uint32_t)c.pick); });
        valley_event_roll();
        EXPECT_EQ(valley_event.cur, c.kind) << c.season << " " << c.pick;
        EXPECT_EQ(toast_texts(), std::vector<std::string>{valley_event_announcement(c.kind)});
    }
    // Two times in three the roll waits 2 + the low two bits of a second draw.
    SetUp();
    valley_event.next = 1;
    rnd_state = rnd_state_where(2, [](const uint32_t* d) { return d[0] % 3 == 1 && (d[1] & 3) == 3; });
    valley_event_roll();
    EXPECT_EQ(valley_event.cur, -1);
    EXPECT_EQ(valley_event.next, 5);
    // Deep winter never starts anything.
    clock_day = 91;
    valley_event.next = 1;
    const uint32_t before = rnd_state;
    valley_event_roll();
    EXPECT_EQ(valley_event.cur, -1);
    EXPECT_EQ(valley_event.next, 3);
    EXPECT_EQ(rnd_state, before);
}

TEST_F(ValleyEvents, DaysEndAndTheWaitAfter) {
    struct Case {
        int kind, low, high;
    };
    for (const Case& c : {Case{0, 3, 4}, Case{1, 6, 8}, Case{2, 3, 5}, Case{3, 3, 3}, Case{4, 6, 8}}) {
        int lo = 99, hi = 0;
        for (int i = 0; i < 200; ++i) {
            const int d = valley_event_days(c.kind);
            lo = d < lo ? d : lo;
            hi = d > hi ? d : hi;
        }
        EXPECT_EQ(lo, c.low) << c.kind;
        EXPECT_EQ(hi, c.high) << c.kind;
    }
    const uint32_t before = rnd_state;
    valley_event_days(3);  // the fire ban draws nothing
    EXPECT_EQ(rnd_state, before);

    valley_event = {2, 2, 0, 4};
    valley_event_roll();
    EXPECT_EQ(valley_event.left, 1);
    EXPECT_EQ(valley_event_text(), "a bear on the campground - 1 days left");
    rnd_state = rnd_state_where(1, [](const uint32_t* d) { return d[0] % 7 == 0; });
    valley_event_roll();
    EXPECT_EQ(valley_event.cur, -1);
    EXPECT_EQ(valley_event.next, 4);  // at least four event-free days
    EXPECT_EQ(valley_event_text(), "");
    EXPECT_EQ(toast_texts(), std::vector<std::string>{"a bear on the campground is over."});
}

TEST_F(ValleyEvents, SurveyPlansAndSeasons) {
    // A survey plan's event starts when the low bit of a draw is 0, and then the normal roll is skipped.
    clock_day = SEASON_DAY[1];
    // The wet week's extra chapter leans on a week of rain.
    survey_state.arc = 1;
    survey_state.extra = 3;
    valley_event.next = 1;
    rnd_state = rnd_state_where(1, [](const uint32_t* d) { return (d[0] & 1) == 0; });
    valley_event_roll();
    EXPECT_EQ(valley_event.cur, 4);
    EXPECT_GE(valley_event.left, 6);
    EXPECT_LE(valley_event.left, 8);
    // With the low bit set the normal roll goes on.
    SetUp();
    clock_day = SEASON_DAY[1];
    survey_state.arc = 1;
    survey_state.extra = 3;
    valley_event.next = 1;
    rnd_state = rnd_state_where(2, [](const uint32_t* d) { return (d[0] & 1) == 1 && d[1] % 3 == 1; });
    valley_event_roll();
    EXPECT_EQ(valley_event.cur, -1);
    // A plan's event out of season is not asked.
    SetUp();
    clock_day = SEASON_DAY[0];
    survey_state.arc = 1;
    survey_state.extra = 0;
    valley_event.next = 1;
    rnd_state = rnd_state_where(2, [](const uint32_t* d) { return d[0] % 3 == 0 && d[1] % 2 == 1; });
    valley_event_roll();
    EXPECT_EQ(valley_event.cur, 4);

    struct Season {
        int kind;
        bool in[5];
    };
    const Season seasons[] = {
        {0, {false, false, true, false, false}}, {1, {false, true, true, false, false}},
        {2, {true, true, true, true, false}},    {3, {false, true, false, false, false}},
        {4, {true, true, true, false, false}},   {5, {false, false, false, false, false}},
    };
    for (const Season& s : seasons)
        for (int i = 0; i < 5; ++i) {
            clock_day = SEASON_DAY[i];
            EXPECT_EQ(valley_event_in_season(s.kind), s.in[i]) << s.kind << " season " << i;
        }
    EXPECT_STREQ(valley_event_name(5), "");
    EXPECT_STREQ(valley_event_announcement(-1), "");
    EXPECT_EQ(valley_event_icon(7), -1);
}

TEST_F(ValleyEvents, TermsAndTripKeys) {
    clock_day = SEASON_DAY[2];
    clock_hour = 6.0f;
    valley_event.cur = 0;
    EXPECT_EQ(rut_wariness_term(), 0.5f);
    EXPECT_FLOAT_EQ(animal_wariness_mult(), (55706.0f / 65536.0f) * (45875.0f / 65536.0f) * 0.5f);
    clock_hour = 12.0f;
    EXPECT_EQ(rut_wariness_term(), 1.0f);
    EXPECT_EQ(spawning_bite_term(), 1.0f);
    valley_event.cur = 1;
    EXPECT_EQ(spawning_bite_term(), 0.5f);
    survey_state.arc = 1;
    // Slow Water (1.35) and the Low Water (1.6).
    survey_state.condition = 3, survey_state.event = 5;
    EXPECT_FLOAT_EQ(spawning_bite_term(), 0.5f * (88474.0f / 65536.0f) * (104858.0f / 65536.0f));
    survey_state = SurveyState{};
    valley_event.cur = 2;
    EXPECT_TRUE(bear_about());
    EXPECT_TRUE(fires_allowed());

    valley_event = {4, 6, 2, 17};
    Val obj = json_object();
    valley_event_save(obj);
    EXPECT_EQ(json_write(obj), "{\"ev_cur\":4,\"ev_left\":6,\"ev_next\":2,\"ev_seen\":17}");
    valley_events_reset();
    EXPECT_EQ(valley_event.cur, -1);
    valley_event_load(obj);
    EXPECT_EQ(valley_event.cur, 4);
    EXPECT_EQ(valley_event.left, 6);
    EXPECT_EQ(valley_event.seen, 17);
    valley_event_load(json_parse("{\"ev_cur\":12}"));
    EXPECT_EQ(valley_event.cur, -1);
    EXPECT_EQ(valley_event.left, 0);
    EXPECT_EQ(valley_event.next, 3);
    EXPECT_EQ(valley_event.seen, 0);
}
