// Test 51: the three legends keep homes and move on, the elk stands near its home, two signs each,
// a read sign pins the legend, the radio speaks in words, the legends keep their hours, a cue close
// by, the guide arrow only on Gentle, and a save keeps the homes.
#include <string>

#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/map.h"
#include "game/life/legends.h"
#include "game/life/ranges.h"
#include "game/life/species.h"
#include "game/quests/guide.h"
#include "game/trip/world_step.h"
#include "party/party_play.h"
#include "render3d/models/actor.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "ui/settings.h"

namespace {

constexpr int K_LEGEND_SIGN = 34;
// These values index the legend_spots arrays and also match the id carried by a legend's sign.
constexpr int L_BEAR = 0, L_ELK = 1, L_FOX = 2;

// Takes the address of the slot so the legend_state pointer itself can be cleared. The animal is
// marked dead and its actor hidden, but nothing is freed here; an empty slot is left alone.
void take_out(Animal** slot) {
    Animal* a = *slot;
    if (!a) return;
    a->alive = 0;
    if (a->actor) a->actor->visible = 0;
    *slot = nullptr;
}

// ranges_drift, the legend animals taken out, then the legends' day step.
void legend_day() {
    ranges_drift();
    take_out(&legend_state.elk);
    take_out(&legend_state.bear);
    take_out(&legend_state.fox);
    legends_daily();
}

// Counts active signs only, so one that has been switched off does not add to a legend's two.
int signs_of(int legend) {
    int n = 0;
    for (const Thing* t : thing_list)
        if (t && t->kind == K_LEGEND_SIGN && t->active && t->id == legend) ++n;
    return n;
}

std::string d(bool v) { return v ? "1" : "0"; }

bool has_digit(const std::string& s) {
    for (char c : s)
        if (c >= '0' && c <= '9') return true;
    return false;
}

}  // namespace

int selftest51() {
    selftest_fresh_trip("tavrin");

    legend_day();
    const bool homes = legend_has_spot(L_BEAR) && legend_has_spot(L_ELK) && legend_has_spot(L_FOX);

    const float elk_x = legend_spots.x[L_ELK];
    // With two days left, one day step must count down to 1 and leave the home where it was; x is
    // compared exactly because a kept home should not be rewritten at all.
    legend_spots.days[L_ELK] = 2;
    legend_day();
    const bool kept = legend_spots.x[L_ELK] == elk_x && legend_spots.days[L_ELK] == 1;

    // No days left forces a new stay, recognised by a fresh count of at least 2; the position
    // itself is not compared.
    legend_spots.days[L_ELK] = 0;
    legend_day();
    const bool moved_on = legend_spots.days[L_ELK] >= 2;

    // Fetched only after the last legend_day call, since each call kills the previous animal and
    // empties the slot.
    const Animal* elk = legend_state.elk;
    bool elk_home = false;
    if (elk && elk->alive) {
        const float dx = elk->x - legend_spots.x[L_ELK], dz = elk->z - legend_spots.z[L_ELK];
        // Squared distance: 3600 is 60 m, so an elk 30 m off on x and 40 m on z gives 2500 and
        // passes.
        elk_home = dx * dx + dz * dz < 3600.0f;
    }

    const bool two_signs = signs_of(L_ELK) == 2 && signs_of(L_BEAR) == 2 && signs_of(L_FOX) == 2;

    const int pins_before = map_pins.count;
    Thing* sign = nullptr;
    // There is no break, so the last matching sign in the list is the one read.
    for (Thing* t : thing_list)
        if (t && t->kind == K_LEGEND_SIGN && t->active && t->id == L_ELK) sign = t;
    // The sign is used only once its claim is granted, and the claim is closed afterwards. If it
    // is refused, no pin is added and the check below fails.
    if (sign && claim_request(sign)) {
        thing_use(sign);
        claim_done();
    }
    const bool pins = legend_spots.pinned[L_ELK] == 1 && map_pins.count == pins_before + 1;

    bool names_area = false, no_number = true;
    // One rumour with any text in three days is enough for names_area, but a single digit on any
    // of the days fails no_number.
    for (int day = 1; day <= 3; ++day) {
        clock_day = day;
        const std::string r = legend_radio_rumour();
        if (!r.empty()) names_area = true;
        if (has_digit(r)) no_number = false;
    }

    clock_day = 1;
    clock_hour = 5.0f;
    const bool elk_dawn = legend_active_hour(1);
    // 7.6 is 7:36, the time shown in the report line.
    clock_hour = 7.6f;
    const bool elk_gone = !legend_active_hour(1);
    clock_hour = 18.0f;
    const bool bear_dusk = legend_active_hour(2);

    bool heard = false;
    if (Animal* e = legend_state.elk) {
        clock_hour = 5.5f;
        if (e->actor) e->actor->visible = 1;
        // Stands the hiker 100 m from the elk, then shifts the other two legends 4000 m away along
        // x so that the elk is the one left close by.
        hiker_place(e->x + 100.0f, e->z, hiker_state.yaw);
        if (legend_state.bear) legend_state.bear->x = hiker_state.x + 4000.0f;
        if (legend_state.fox) legend_state.fox->x = hiker_state.x + 4000.0f;
        // Clears the last cue heard and sets the elk's own far into the past, so the result below
        // comes from this tick and not from an earlier cue.
        legend_last_cue = -1;
        legend_spots.last_cue[L_ELK] = -1000;
        legend_cues_tick();
        heard = legend_last_cue == L_ELK;
    }

    const int diff_kept = settings_diff;
    settings_diff = 1;
    guide_state.has_target = 0;
    const bool standard = legend_sign_target(1);
    settings_diff = 3;
    // Cleared again before the second call, so a target seen here can only have been set under
    // difficulty 3.
    guide_state.has_target = 0;
    const bool gentle = legend_sign_target(1) && guide_state.has_target;
    settings_diff = diff_kept;

    const Val saved = legends_save();
    const float bear_x = legend_spots.x[L_BEAR];
    // Wipes the home after saving it, so that only the load can bring the old value back. The sign
    // count is checked as well, because loading must leave the bear with exactly two signs,
    // neither doubled nor lost.
    legend_spots.x[L_BEAR] = 0.0f;
    legends_load(saved);
    const float back = legend_spots.x[L_BEAR] - bear_x;
    const bool save_kept = back < 0.01f && back > -0.01f && signs_of(L_BEAR) == 2;

    clock_hour = 8.0f;
    hiker_place(camp_spawn.x, camp_spawn.z, hiker_state.yaw);

    selftest_say("selftest51: homes " + d(homes) + ", kept " + d(kept) + ", moved on " + d(moved_on) +
                 ", the elk at its home " + d(elk_home) + ", two signs each " + d(two_signs) +
                 "; reading one pins and teaches " + d(pins) + "; radio names an area and no number " +
                 d(names_area) + " " + d(no_number) + "; hours elk 5:00 " + d(elk_dawn) + " 7:36 gone " +
                 d(elk_gone) + " bear 18:00 " + d(bear_dusk) + "; heard close at its hour " + d(heard) +
                 "; guide arrow standard " + d(standard) + " gentle " + d(gentle) + "; a save keeps the homes " +
                 d(save_kept));
    // The standard flag is the one result that has to be false: at difficulty 1 the guide must not
    // point at a sign.
    return homes && kept && moved_on && elk_home && two_signs && pins && names_area && no_number && elk_dawn &&
           elk_gone && bear_dusk && heard && !standard && gentle && save_kept;
}
