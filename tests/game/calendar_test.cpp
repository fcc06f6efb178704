/*
 * Checks the calendar functions, which take no date argument: a case sets the global clock_day,
 * and clock_hour where the hour matters, then calls them. Days count from 1 without resetting, and
 * a year is twelve months of ten days. The tables sit on the first and last days of months and
 * seasons, where an off-by-one would show.
 */
#include <gtest/gtest.h>

#include "game/trip/calendar.h"
#include "game/trip/world_step.h"

namespace {
struct Calendar : ::testing::Test {
    // The clock is global and outlives a test, so a fixed day and hour are put back.
    void TearDown() override {
        clock_day = 1;
        clock_hour = 8.0f;
    }
};
}  // namespace

TEST_F(Calendar, DaysToMonthsSeasonsAndYears) {
    struct Case {
        int day, month, year, dom, season;
    };
    // Months and seasons count from 0, years and days of the month from 1. Day 121 has 120 days
    // before it, one full year, so it is month 0, day 1 of year 2.
    const Case cases[] = {
        {1, 0, 1, 1, 0},    {10, 0, 1, 10, 0}, {11, 1, 1, 1, 0},  {20, 1, 1, 10, 0}, {21, 2, 1, 1, 1},
        {50, 4, 1, 10, 1},  {51, 5, 1, 1, 2},  {70, 6, 1, 10, 2}, {71, 7, 1, 1, 3},  {91, 9, 1, 1, 4},
        {110, 10, 1, 10, 4}, {111, 11, 1, 1, 0}, {120, 11, 1, 10, 0}, {121, 0, 2, 1, 0}, {241, 0, 3, 1, 0},
    };
    for (const Case& c : cases) {
        clock_day = c.day;
        EXPECT_EQ(cal_month(), c.month) << c.day;
        EXPECT_EQ(cal_year(), c.year) << c.day;
        EXPECT_EQ(cal_day_of_month(), c.dom) << c.day;
        EXPECT_EQ(cal_season(), c.season) << c.day;
        EXPECT_EQ(road_open(), c.season != 4) << c.day;
    }
    // The text gives the day of the month, not of the season: day 14 is the fourth day of month 1.
    clock_day = 14;
    EXPECT_EQ(cal_date_text(), "early summer, day 4 of 10 - year 1");
    clock_day = 125;
    EXPECT_EQ(cal_date_text(), "early summer, day 5 of 10 - year 2");
    clock_day = 34;
    EXPECT_EQ(cal_date_text(), "high summer, day 4 of 10 - year 1");
}

TEST_F(Calendar, NamesBlurbsIconsAndFactors) {
    const char* names[] = {"early summer", "high summer", "the turn", "first snow", "deep winter", "deep winter"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(cal_season_name(i), names[i]);
    // An index past the last season falls back to deep winter.
    EXPECT_STREQ(cal_season_name(7), "deep winter");
    EXPECT_STREQ(cal_season_blurb(9), cal_season_blurb(4));
    EXPECT_EQ(cal_season_icon(0), -1);  // no icon atlas in this test

    // Cold and forage are 16.16 constants: 0.7 is 45875 / 65536, so it prints 69 as a percentage.
    const float cold[] = {55706 / 65536.0f, 45875 / 65536.0f, 75366 / 65536.0f, 1.5f, 2.0f};
    const float forage[] = {36045 / 65536.0f, 91750 / 65536.0f, 1.0f, 29491 / 65536.0f, 9830 / 65536.0f};
    // The cast truncates: 75366 / 65536 lies just under 1.15 and gives 114, while 55706 / 65536
    // lies just over 0.85 and gives 85.
    const int percent[] = {85, 69, 114, 150, 200};
    const float snow[] = {0, 0, 0.08f, 0.45f, 0.7f};
    const float storm[] = {0.1f, 0.45f, 0.25f, 0.1f, 0.1f}, fish[] = {0.7f, 1.0f, 1.5f, 0.6f, 0.25f};
    const int first_day[] = {1, 21, 51, 71, 91};
    for (int s = 0; s < 5; ++s) {
        clock_day = first_day[s];
        EXPECT_EQ(cold_season_factor(), cold[s]) << s;
        EXPECT_EQ(season_forage_mult(), forage[s]) << s;
        EXPECT_EQ((int)(cold_season_factor() * 100.0f), percent[s]) << s;
        EXPECT_EQ(snow_chance(), snow[s]) << s;
        EXPECT_EQ(storm_chance(), storm[s]) << s;
        EXPECT_EQ(fish_season_factor(), fish[s]) << s;
    }
}

TEST_F(Calendar, RutHoursOnlyInTheTurn) {
    struct Case {
        int day;
        float hour;
        bool rut;
    };
    // The bounds 5, 8.5, 17 and 20 are themselves outside. Hour 6 on days 21 and 71 fails by
    // season alone.
    const Case cases[] = {
        {51, 5.0f, false}, {51, 5.01f, true},  {51, 8.49f, true},  {51, 8.5f, false}, {51, 12.0f, false},
        {51, 17.0f, false}, {51, 19.9f, true}, {51, 20.0f, false}, {21, 6.0f, false}, {71, 6.0f, false},
    };
    for (const Case& c : cases) {
        clock_day = c.day;
        clock_hour = c.hour;
        EXPECT_EQ(rut_hour(), c.rut) << c.day << " " << c.hour;
    }
}

TEST_F(Calendar, DaysToTheNextSeason) {
    struct Case {
        int day, days;
    };
    // Early summer spans the new year, days 111 to 140, so day 111 still has 30 days to go.
    const Case cases[] = {{1, 20}, {20, 1}, {21, 30}, {50, 1}, {90, 1}, {91, 20}, {111, 30}, {140, 1}};
    for (const Case& c : cases) {
        clock_day = c.day;
        EXPECT_EQ(cal_days_to_next_season(), c.days) << c.day;
    }
}
