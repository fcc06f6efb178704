// The survey play-through check shared by the survey tests.
#include <algorithm>
#include <string>

#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/trip_start.h"
#include "selftest/selftest.h"
#include "selftest/report.h"
#include "selftest/survey_check.h"

namespace {

// Length of the last-count table in the walk. A kind outside 0 to 23 is tested against it before
// it is used as an index.
constexpr int KINDS = 24;

// The kinds whose counter only grows during a trip.
bool cumulative(int kind) {
    switch (kind) {
        case 0: case 2: case 3: case 6: case 7: case 9: case 10: case 11: case 12: case 14: case 16: case 21:
        case 22:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Line feeds and tabs count as bad, as does any byte of a multi-byte character; an empty text
// passes.
bool selftest_text_bad(const std::string& text) {
    for (unsigned char c : text)
        if (c < 32 || c > 126) return true;
    return false;
}

// Needs story_state built and the trip just begun, since objective_met is judged against the trip
// as it stands. The last counts carry over from chapter to chapter, so a need is compared with the
// previous one of its kind anywhere earlier in the arc.
SurveyWalk selftest_survey_walk(int n) {
    const StoryState& s = story_state;
    int last[KINDS] = {};
    SurveyWalk w{};
    const std::string head = "selftest32:   survey " + selftest_str(n) + " ch ";
    for (int c = 0; c < s.chapter_count; ++c) {
        const std::string title = c < (int)s.title.size() ? s.title[(size_t)c] : std::string();
        const std::string intro = c < (int)s.intro.size() ? s.intro[(size_t)c] : std::string();
        if (selftest_text_bad(title) || selftest_text_bad(intro)) ++w.bad;
        const int steps = story_chapter_steps(c);
        for (int i = 0; i < steps; ++i) {
            // Each chapter owns six slots whatever its step count: step 1 of chapter index 2 is
            // slot 13.
            const int slot = c * 6 + i;
            const int k = s.kind[slot], sub = s.sub[slot], count = s.count[slot];
            const std::string& label = story_step_label(c, i);
            if (objective_met(k, sub, count)) {
                selftest_say(head + selftest_str(c + 1) + " step met on a fresh trip: " + label);
                ++w.met;
            }
            if (k >= 0 && k < KINDS && cumulative(k)) {
                // Equal counts fail too, because the later step would already be met when the
                // earlier one is. With needs 3, 5, 5 the third is reported. The table starts at 0,
                // so a first need of 0 is reported as well.
                if (count <= last[k]) {
                    selftest_say(head + selftest_str(c + 1) + " asks no more than before: " + label);
                    ++w.falling;
                }
                last[k] = count;
            }
            if (selftest_text_bad(label) || selftest_text_bad(story_step_where(c, i))) ++w.bad;
        }
        if (steps == 0) ++w.empty;
    }
    // With no chapters this is -1, and the test for lastc >= 0 must come first to keep the slot
    // index from going negative.
    const int lastc = s.chapter_count - 1;
    w.report_last =
        lastc >= 0 && story_chapter_steps(lastc) > 0 && s.kind[lastc * 6] == 1 && s.sub[lastc * 6] == 12;
    const SurveyOptional& o = survey_optional;
    for (int i = 0; i < o.optional_count; ++i) {
        const std::string t = i < (int)o.titles.size() ? o.titles[(size_t)i] : std::string();
        const std::string x = i < (int)o.intros.size() ? o.intros[(size_t)i] : std::string();
        if (selftest_text_bad(t) || selftest_text_bad(x)) ++w.bad;
    }
    return w;
}

int selftest_survey_check(int survey, int expected) {
    const int n = survey;
    // Planning comes before the survey is selected, and is capped so that 400 or more still plans
    // up to SURVEY_LAST.
    if (n >= 1) survey_plan_upto(std::min(n, SURVEY_LAST));
    if (n >= 1 && n <= SURVEY_LAST) {
        survey_state.arc = 1;
        survey_state.survey_n = n;
        // A survey with an extra has one chapter more than its tier's base count.
        if (survey_extra_of(n) >= 0) ++expected;
    } else {
        survey_state.arc = 0;
        survey_state.survey_n = 0;
        survey_state.sv_ret = -1;
        survey_state.sv_ret_m = 0;
    }
    // The arc is built from the survey state set above; the trip is then started anew, so that a
    // step already met is a fault of the arc and not left over from an earlier test.
    run_start();
    trip_start();

    const SurveyWalk w = selftest_survey_walk(n);
    const StoryState& s = story_state;
    const SurveyOptional& o = survey_optional;
    const char* band = n < 3 ? "1" : n > 5 ? "3" : "2";
    selftest_say("selftest32: " + survey_heading(n) + " (band " + band + ") -> " + selftest_str(s.chapter_count) +
                 " chapters, " + selftest_str(o.optional_count) + " optional; empty " + selftest_str(w.empty) + ", met at once " +
                 selftest_str(w.met) + ", falling needs " + selftest_str(w.falling) + ", bad text " + selftest_str(w.bad) + ", report last " +
                 selftest_str(w.report_last));
    return w.met == 0 && w.falling == 0 && w.empty == 0 && w.bad == 0 && s.chapter_count == expected && w.report_last &&
           o.optional_count >= 2 && o.optional_count <= 4;
}
