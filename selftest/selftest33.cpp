// Test 33: the survey planner over surveys 1 to 60, planned twice: survey 1 as written, the same
// plans again, no value repeating the survey before, returns two surveys later only when the pair
// exclusions force them, no plan twice, no excluded pair, even use of each axis and few surveys whose
// event and year condition break the same system.
#include <string>

#include "game/life/legends.h"
#include "game/story/surveys.h"
#include "game/trip/valley_events.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr int LAST = 60;

int value(int n, int axis) {
    survey_plan_upto(n);
    return survey_planner.plans[n][axis];
}

int key(int n) {
    survey_plan_upto(n);
    return survey_planner.plan_keys[n];
}

int tier_of(int n) { return n < 3 ? 1 : n < 6 ? 2 : 3; }

bool open_to(int axis, int v, int tier) { return survey_axis_tier(axis, v) <= tier; }

// The pairs never planned together (axis 0 events, 1 conditions, 3 extra chapters): the Dry Lightning
// and the Low Water with the Wet Week, the Low Water with the Run, the Washed-Out Road with a Dear
// Store, the Raided Camp with Bear Nights, the Flooded Camp with the Wet Week.
const int kExcluded[6][4] = {{0, 4, 3, 3}, {0, 5, 3, 3}, {0, 5, 3, 1}, {0, 3, 1, 4}, {0, 0, 3, 2}, {0, 2, 3, 3}};

bool excluded(int axis_a, int a, int axis_b, int b) {
    for (const auto& p : kExcluded)
        if ((p[0] == axis_a && p[1] == a && p[2] == axis_b && p[3] == b) ||
            (p[0] == axis_b && p[1] == b && p[2] == axis_a && p[3] == a))
            return true;
    return false;
}

// Some value of the axis other than the two before could have stood at survey n.
bool repeat_avoidable(int n, int axis) {
    const int before = value(n - 1, axis), two_before = value(n - 2, axis);
    for (int v = 0; v < survey_tables.axis_count[axis]; ++v) {
        if (v == before || v == two_before || !open_to(axis, v, n < 6 ? 2 : 3)) continue;
        bool clash = false;
        for (int other = 0; other < SURVEY_AXES && !clash; ++other)
            if (other != axis && excluded(axis, v, other, value(n, other))) clash = true;
        if (!clash) return true;
    }
    return false;
}

const char* title_of(const std::vector<std::string>& titles, int i) {
    return i >= 0 && i < (int)titles.size() ? titles[(size_t)i].c_str() : "";
}

}  // namespace

int selftest33() {
    survey_tables_init();
    int keys[LAST + 1] = {};
    survey_plan_reset();
    for (int n = 1; n <= LAST; ++n) keys[n] = key(n);
    const int as_written = value(1, 0) == 0 && value(1, 1) == 0 && value(1, 2) == 0 && value(1, 3) == 2;

    int deterministic = 1;
    survey_plan_reset();
    for (int n = 1; n <= LAST; ++n)
        if (value(n, 0) < 0 || key(n) != keys[n]) deterministic = 0;

    int repeats_last = 0, twice = 0, pairs = 0, shared = 0;
    for (int n = 2; n <= LAST; ++n) {
        for (int a = 0; a < SURVEY_AXES; ++a)
            if (value(n, a) == value(n - 1, a)) ++repeats_last;
        for (int m = 1; m < n; ++m)
            if (key(m) == key(n)) ++twice;
        for (int a = 0; a < SURVEY_AXES; ++a)
            for (int b = a + 1; b < SURVEY_AXES; ++b)
                if (excluded(a, value(n, a), b, value(n, b))) ++pairs;
        if (survey_axis_systems(0, value(n, 0)) & survey_axis_systems(1, value(n, 1))) ++shared;
    }

    int within_two = 0;
    for (int a = 0; a < SURVEY_AXES; ++a)
        for (int n = 3; n <= LAST; ++n) {
            const int v = value(n, a);
            if (v != value(n - 2, a)) continue;
            const bool avoidable = repeat_avoidable(n, a);
            if (avoidable) ++within_two;
            selftest_say("selftest33:   axis " + selftest_str(a) + " value " + selftest_str(v) + " at surveys " + selftest_str(n - 2) + " and " +
                         selftest_str(n) + (avoidable ? ", avoidably" : ", forced by exclusions"));
        }

    int uneven = 0;
    std::string first_repeats;
    for (int a = 0; a < SURVEY_AXES; ++a) {
        const int size = survey_tables.axis_count[a];
        int uses[SURVEY_AXIS_ITEMS] = {};
        for (int n = 6; n <= LAST; ++n) {
            const int v = value(n, a);
            if (v >= 0 && v < SURVEY_AXIS_ITEMS) ++uses[v];
        }
        int lo = 999, hi = 0;
        for (int v = 0; v < size && v < SURVEY_AXIS_ITEMS; ++v) {
            if (uses[v] < lo) lo = uses[v];
            if (uses[v] > hi) hi = uses[v];
        }
        if (hi - lo > 2) {
            ++uneven;
            selftest_say("selftest33:   axis " + selftest_str(a) + " is uneven: " + selftest_str(lo) + " to " + selftest_str(hi) + " uses");
        }
        int first = 0;
        unsigned seen = 0;
        for (int n = 1; n <= LAST; ++n) {
            const int v = value(n, a);
            const unsigned bit = v >= 0 && v < 32 ? 1u << v : 0u;
            if (!first && (seen & bit)) first = n;
            seen |= bit;
        }
        if (first > 0) {
            const int used = __builtin_popcount(seen);
            int open = 0;
            for (int v = 0; v < size; ++v)
                if (open_to(a, v, tier_of(first))) ++open;
            if (used < open && first <= size) ++uneven;
        }
        first_repeats += " " + selftest_str(a) + ":" + selftest_str(first);
    }

    for (int n = 1; n <= 8; ++n) {
        const int extra = value(n, 3);
        const int valley = extra >= 0 && extra < SURVEY_AXIS_ITEMS ? survey_tables.extra_chapter_event[extra] : -1;
        const char* legend = legend_name(value(n, 2));
        const char* event = valley_event_name(valley);
        selftest_say("selftest33:   " + survey_heading(n) + " - " + title_of(survey_tables.event_titles, value(n, 0)) +
                     ", " + title_of(survey_tables.condition_titles, value(n, 1)) + ", " + (legend ? legend : "") +
                     ", " + (event ? event : ""));
    }
    selftest_say("selftest33: 60 surveys -> survey 1 as written " + selftest_str(as_written) + ", deterministic " +
                 selftest_str(deterministic) + "; repeats of the last " + selftest_str(repeats_last) + ", within two " + selftest_str(within_two) +
                 ", tuples twice " + selftest_str(twice) + ", excluded pairs " + selftest_str(pairs) + ", uneven axes " + selftest_str(uneven) +
                 ", disruption and modifier on one system " + selftest_str(shared) + "; first repeat per axis" + first_repeats);
    survey_plan_reset();
    return as_written && deterministic && uneven == 0 && within_two == 0 && repeats_last == 0 && twice == 0 &&
           pairs == 0 && shared < 13;
}
