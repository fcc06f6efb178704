/*
 * Turns the running day counter into months, seasons and years, and the season into the factors,
 * texts and chances that depend on it. The chain runs from the day to a month in 0..11, through a
 * table to a season in 0..4, and from there into five-entry tables. Nothing is stored here, so a
 * changed clock_day shows in the next call.
 */
#include "game/trip/calendar.h"

#include "game/trip/world_step.h"
#include "ui/theme.h"

// Early summer wraps round the year's end: month 11 belongs with months 0 and 1, which makes it 30
// days long, from day 111 to day 140.
static const int season_of_month[12] = {0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 4, 0};

static int season_index(int i) { return i < 0 ? 0 : i > 4 ? 4 : i; }

// Kept in 0..11 even for a day counter below 1.
static int month_of_day(int day) { return ((day - 1) / 10 % 12 + 12) % 12; }

int cal_month() { return month_of_day(clock_day); }
// Day 120 is still year 1 and day 121 opens year 2.
int cal_year() { return (clock_day - 1) / 120 + 1; }
int cal_day_of_month() { return (clock_day - 1) % 10 + 1; }
int cal_season() { return season_of_month[cal_month()]; }
int cal_season_on(int day) { return season_of_month[month_of_day(day)]; }

const char* cal_season_name(int i) {
    static const char* names[5] = {"early summer", "high summer", "the turn", "first snow", "deep winter"};
    return names[i > 3 ? 4 : i < 0 ? 0 : i];
}

int cal_season_icon(int i) {
    const char* key = i == 0 ? "flower" : i == 1 ? "sun" : i == 2 ? "leaf" : "snow";
    return ui_icon_index(key);
}

std::string cal_date_text() {
    return std::string(cal_season_name(cal_season())) + ", day " + std::to_string(cal_day_of_month()) +
           " of 10 - year " + std::to_string(cal_year());
}

const char* cal_season_blurb(int i) {
    switch (i) {
    case 0:
        return "Snowmelt in the creeks and flowers over everything. Forage is thin, the fish are slow, and the "
               "light is kind.";
    case 1:
        return "Hot afternoons and thunder after two. The berries are on and the mushrooms come up after rain - "
               "the best larder of the year.";
    case 2:
        return "The aspens have gone and the bulls are calling at dawn. The trout are running at the inlet. There "
               "is no better fortnight to be here with a camera.";
    case 3:
        return "Sign everywhere, and everything is moving down off the high ground. Bring wood in while you can.";
    default:
        return "The road is shut. Nothing to buy at any price, short days and hard cold - and it does not last "
               "for ever.";
    }
}

// The factor tables need exactly five entries in season order, since the season is the index.
static float by_season(const float (&t)[5]) { return t[season_index(cal_season())]; }

// Season factors as 16.16 constants over 65536.
static float fx(int v) { return (float)v / 65536.0f; }

// For example 45875 / 65536 is about 0.7 for high summer, and 131072 / 65536 is 2.0 for deep
// winter.
float cold_season_factor() { return by_season({fx(55706), fx(45875), fx(75366), fx(98304), fx(131072)}); }
float wariness_season_factor() { return by_season({fx(58982), fx(65536), fx(55706), fx(78643), fx(88474)}); }
float plant_season_factor() { return by_season({fx(36045), fx(91750), fx(65536), fx(29491), fx(9830)}); }
float season_forage_mult() { return plant_season_factor(); }
float fish_season_factor() { return by_season({0.7f, 1.0f, 1.5f, 0.6f, 0.25f}); }
float storm_chance() { return by_season({0.1f, 0.45f, 0.25f, 0.1f, 0.1f}); }
float snow_chance() { return by_season({0.0f, 0.0f, 0.08f, 0.45f, 0.7f}); }

bool road_open() { return cal_season() != 4; }

bool rut_hour() {
    if (cal_season() != 2) return false;
    float h = clock_hour;
    return (h > 5.0f && h < 8.5f) || (h > 17.0f && h < 20.0f);
}

int cal_days_to_next_season() {
    int today = cal_season();
    // 119 days cover every other day of the 120-day year. On day 15, in month 1, the first
    // differing day is 21, in month 2, so the result is 6.
    for (int k = 1; k <= 119; ++k)
        if (cal_season_on(clock_day + k) != today) return k;
    return 0;
}
