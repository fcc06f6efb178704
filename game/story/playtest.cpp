// Playtest surveys: straight into survey N in a user folder of its own, resumed on the next start.
#include <cstdio>
#include <string>

#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/home.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "render3d/models/world_setup.h"
#include "runtime/files.h"
#include "runtime/userdir.h"

// Puts the player straight into survey n: it resumes the saved trip when that trip runs this
// survey, and otherwise opens a new one and saves it for the next start. The result is false only
// when the home state is read-only; an invalid number returns true with nothing started.
bool playtest_start(int n) {
    if (home_state.read_only) return false;
    if (!survey_number_valid(n)) return true;
    if (!home_state.ledger_signed) {
        home_state.ledger_signed = 1;
        home_state.ledger_day = 1;
        home_save();
    }
    // trip_resume has to run before the survey number can be compared, so a trip of another survey
    // is loaded first and then falls through to the new start.
    if (trip_file_exists() && trip_resume() && survey_active() && survey_state.survey_n == n) {
        toast(("Playtest: back in " + survey_heading(n) + ". This is not your real save.").c_str());
        std::printf("playtest: resumed survey %d from %s\n", n, user_data_dir().c_str());
        std::fflush(stdout);
        return true;
    }
    survey_trip_open(n);
    if (survey_state.legend >= 0) home_legend_offer_mark(survey_state.legend, survey_state.variant);
    toast(("Playtest: " + survey_heading(n) + ". " + survey_briefing(n)).c_str());
    trip_save();
    std::printf("playtest: started survey %d in %s\n", n, user_data_dir().c_str());
    std::fflush(stdout);
    return true;
}
