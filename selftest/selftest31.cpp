// Test 31: the house and its trophy wall: the house stands and opens, a photo goes up only when it
// beats the one there, a kept fox frame takes the fox's slot, the wall and the shelf outlive a survey
// trip and a reload, and a read-only home refuses a photo.
#include <string>

#include "game/camp/camp.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/screen_router.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/quests/house.h"
#include "game/story/story.h"
#include "game/trip/home.h"
#include "game/trip/trip_start.h"
#include "party/party_play.h"
#include "runtime/files.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

namespace {

// Drives the house and the photo wall through the game's own calls, then checks state, return
// values and file bytes. Later steps build on earlier ones: the deer score of 80 and the fox score
// of 70 are set first, then looked for again after a new trip and after home_load. Results are
// kept in ints and joined only at the end, so a failed step still lets the later ones run and
// report.
constexpr int HOUSE = 31, DEER = 0, ELK = 1, FOX = 3, SLOTS = 10;
const char* const ICON = "assets/app/icon.png";

// Gives the first active thing of kind 31, or null when there is none. Null entries in thing_list
// are skipped.
Thing* house_find() {
    for (Thing* t : thing_list)
        if (t && t->kind == HOUSE && t->active) return t;
    return nullptr;
}

// Run before the test so that an old picture cannot pass for a new copy, and again after it so
// that none stays behind.
void wall_files_remove() {
    for (int n = 0; n < SLOTS; ++n) file_delete(wall_photo_path(n));
}

// The picture on slot n is the source, byte for byte.
int wall_copy_of_icon(int n) {
    // Both reads must succeed before the compare; otherwise two missing files would leave two
    // equal empty strings.
    std::string icon, copy;
    return file_read_all(ICON, &icon) && file_read_all(wall_photo_path(n), &copy) && copy == icon;
}

// Looks for the eight-byte PNG signature with at least one byte after it. The byte compare of the
// copies says nothing about whether the source is a picture.
int icon_is_png() {
    std::string icon;
    return file_read_all(ICON, &icon) && icon.size() > 8 && icon.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

}  // namespace

int selftest31() {
    file_delete(home_path());
    file_delete(home_bak_path());
    wall_files_remove();
    home_reset();
    selftest_fresh_trip("tavrin");

    int found = 0, opened = 0;
    if (Thing* house = house_find()) {
        found = 1;
        // The house is used only under a granted claim, and claim_done is called only for a claim
        // that was granted.
        if (claim_request(house)) {
            thing_use(house);
            claim_done();
        }
        opened = screen_id == 13;
    }
    selftest_enter_play();
    camp_reset();
    // Searches the list afresh, so the answer does not rest on a pointer taken before the reset.
    const int still = house_find() != nullptr;
    selftest_say("selftest31: the house -> found " + selftest_str(found) + ", opens the house " + selftest_str(opened) +
                 ", still there after a world reset " + selftest_str(still));

    // The order matters: 60 meets an empty slot, 40 is below 60 and must be refused, 80 must
    // replace 60. With 80 first, the 60 would have nothing to beat.
    const int up60 = wall_photo_store(DEER, 60, ICON);
    const int up40 = wall_photo_store(DEER, 40, ICON);
    const int up80 = wall_photo_store(DEER, 80, ICON);
    const int copy = file_exists(wall_photo_path(DEER));
    selftest_say("selftest31: the wall -> 60 up " + selftest_str(up60) + ", 40 refused " + selftest_str(up40 ? 0 : 1) + ", 80 up " +
                 selftest_str(up80) + "; deer " + selftest_str(home_state.wall_score[DEER]) + ", copy on disk " + selftest_str(copy));
    const int wall_ok = !up40 && up60 && up80 && home_state.wall_score[DEER] == 80 && copy && wall_copy_of_icon(DEER) &&
                        found && opened && still;

    // The evaluation is filled in by hand in place of a scored picture. The mask 1 << 3 = 8 names
    // the fox alone.
    photo_eval.mask = 1 << FOX;
    photo_eval.score = 70;
    photo_eval.legends = 0;
    photo_eval.sign = -1;
    photo_eval.caption = "red fox";
    photo_eval.critique.clear();
    photo_eval.night_sky = 0;
    photo_register(ICON);
    const int fox = home_state.wall_score[FOX];
    selftest_say("selftest31: a kept frame of a fox at 70 -> wall " + selftest_str(fox));
    const int fox_copy = wall_copy_of_icon(FOX);

    // A new survey trip, then the home read back from its file.
    home_trophy_add("survey:1", "The Raided Camp", 0);
    // Grade 2 differs from the first trophy's 0, so a swapped order or a lost grade shows up after
    // the reload.
    home_trophy_add("survey:2", "A Test of Gold", 2);
    home_state.ledger_signed = 1;
    survey_state.arc = 1;
    survey_state.survey_n = 1;
    run_start();
    trip_start();
    const int across_trip = home_state.wall_score[DEER] == 80 && home_state.wall_score[FOX] == 70 &&
                            home_trophy_count() == 2;
    // No save is asked for here, so the load passes only if the calls above have already written
    // the scores and trophies.
    const int loaded = home_load();
    const int n = home_trophy_count();
    // The second trophy is read only when there are two; -1 stands for a missing one and fails the
    // check below.
    const int second = n >= 2 ? home_state.trophies[1].grade : -1;
    const int across_load = loaded && home_state.wall_score[DEER] == 80 && home_state.wall_score[FOX] == 70 && n == 2 &&
                            second == 2 && home_state.trophies[0].run == "survey:1";
    selftest_say("selftest31: across a survey's reset " + selftest_str(across_trip) + "; across a reload " + selftest_str(across_load) +
                 " (trophies " + selftest_str(n) + ", second " + trophy_grade_word(second) + ")");

    // The elk slot is still empty and 95 would beat it, so only the flag can cause a refusal. The
    // flag is dropped again before the clean-up.
    home_state.read_only = 1;
    const int elk_up = wall_photo_store(ELK, 95, ICON);
    home_state.read_only = 0;
    selftest_say("selftest31: a read-only home -> elk frame put up " + selftest_str(elk_up) + ", elk " +
                 selftest_str(home_state.wall_score[ELK]));

    const int verdict = !elk_up && wall_ok && across_trip && across_load && home_state.wall_score[ELK] == 0 &&
                        fox == 70 && fox_copy && icon_is_png();

    wall_files_remove();
    selftest_ledger_clean_up();
    return verdict;
}
