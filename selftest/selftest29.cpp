// Test 29: the home file across a reset, banking the same run again, a home from a newer format, a
// home cut short, a pending run banked once whenever the game stopped, and an old finished trip.
#include <string>

#include "game/story/story.h"
#include "game/trip/home.h"
#include "game/trip/trip_file.h"
#include "game/trip/world_step.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

namespace {

int trophies() { return home_trophy_count(); }

// The game closed and started again: the home read afresh with no pending run in memory.
void restart() {
    home_reset();
    run_pending_clear();
    home_load();
}

void pending_set(const char* run, const char* title, int grade) {
    home_state.pending_run = run;
    home_state.pending_title = title;
    home_state.pending_grade = grade;
}

}  // namespace

int selftest29() {
    selftest_clean_home();
    selftest_fresh_trip("tavrin");
    home_ledger_sign();

    // A signed ledger and a trophy come back after the home is read again.
    home_trophy_add("test:round", "Round Trip", 1);
    home_reset();
    const int round_loaded = home_load();
    selftest_say("selftest29: round trip -> loaded " + selftest_str(round_loaded) + ", ledger signed " +
                 selftest_str(home_state.ledger_signed) + ", " + selftest_str(trophies()) + " trophy");
    int ok = round_loaded && home_state.ledger_signed && trophies() == 1 && home_state.trophies[0].title == "Round Trip" &&
             home_state.trophies[0].grade == 1;

    // The same run again: never a second trophy, never a lower grade, a higher one raises it.
    home_trophy_add("test:round", "Round Trip", 0);
    const int worse = trophies() > 0 ? home_state.trophies[0].grade : -1;
    home_trophy_add("test:round", "Round Trip", 2);
    const int better = trophies() > 0 ? home_state.trophies[0].grade : -1;
    selftest_say("selftest29: banked three times -> " + selftest_str(trophies()) + " trophy, grade after a worse " + selftest_str(worse) +
                 ", after a better " + selftest_str(better));
    ok = ok && trophies() == 1 && worse == 1 && better == 2;

    // A home of a newer format opens read-only and is never written.
    const std::string newer = "{\"home_version\":3,\"game\":\"tavrin-lake\",\"trophies\":[]}";
    file_write_atomic(home_path(), newer);
    const int newer_loaded = home_load();
    const int newer_bank = home_trophy_add("test:future", "Should not land", 0);
    std::string back;
    const int untouched = file_read_all(home_path(), &back) && back == newer;
    selftest_say("selftest29: a newer home -> loaded " + selftest_str(newer_loaded) + ", status " + selftest_str(home_state.status) +
                 ", read-only " + selftest_str(home_state.read_only) + ", a bank wrote " + selftest_str(newer_bank ? 1 : 0) +
                 ", file untouched " + selftest_str(untouched));
    ok = ok && !newer_loaded && home_state.status == 3 && home_state.read_only && !newer_bank && untouched;

    // home.json cut in half: the last good copy, one trophy of two, is read instead.
    selftest_clean_home();
    home_trophy_add("test:a", "A", 0);
    home_trophy_add("test:b", "B", 0);
    std::string whole;
    const int cut_read = file_read_all(home_path(), &whole);
    file_write_atomic(home_path(), whole.substr(0, whole.size() / 2));
    const int cut_loaded = home_load();
    selftest_say("selftest29: home.json cut in half -> loaded " + selftest_str(cut_loaded) + ", " + selftest_str(trophies()) +
                 " trophy from the backup ('" + home_state.message + "')");
    ok = ok && cut_read && cut_loaded && trophies() == 1 && home_state.trophies[0].run == "test:a";

    // The game stopped with a finished run pending in the trip file: the next load banks it.
    selftest_clean_home();
    selftest_fresh_trip("tavrin");
    pending_set("test:crash1", "Crashed Before Banking", 0);
    trip_save();
    restart();
    const int crash1_loaded = trip_load();
    const int crash1_disk = file_exists(trip_path());
    const int crash1_banked = home_trophy_index("test:crash1") >= 0;
    selftest_say("selftest29: crash before banking -> load " + selftest_str(crash1_loaded) + ", trophy banked on load " +
                 selftest_str(crash1_banked) + ", trip still on disk " + selftest_str(crash1_disk));
    ok = ok && crash1_loaded && crash1_banked && !crash1_disk && home_state.pending_run.empty();

    // Banked, but stopped before the trip file went: the load banks it again without a second trophy.
    selftest_fresh_trip("tavrin");
    pending_set("test:crash2", "Crashed Before Deleting", 0);
    trip_save();
    home_trophy_add("test:crash2", "Crashed Before Deleting", 0);
    const int crash2_before = trophies();
    restart();
    const int crash2_loaded = trip_load();
    const int crash2_disk = file_exists(trip_path());
    selftest_say("selftest29: crash before deleting -> load " + selftest_str(crash2_loaded) + ", trophies " + selftest_str(crash2_before) +
                 " then " + selftest_str(trophies()) + ", trip still on disk " + selftest_str(crash2_disk));
    ok = ok && crash2_loaded && trophies() == crash2_before && !crash2_disk;

    // A clean end banks the run and removes both trip files.
    selftest_fresh_trip("tavrin");
    const int clean_before = trophies();
    pending_set("test:clean", "Clean End", 2);
    trip_save();
    const int clean_banked = home_bank_pending();
    const int clean_trip = file_exists(trip_path()), clean_bak = file_exists(trip_bak_path());
    selftest_say("selftest29: a clean end -> " + selftest_str(clean_banked) + ", trophies " + selftest_str(clean_before) + " -> " +
                 selftest_str(trophies()) + ", trip " + selftest_str(clean_trip) + ", backup " + selftest_str(clean_bak));
    ok = ok && clean_banked && trophies() == clean_before + 1 && !clean_trip && !clean_bak;

    // A trip saved with every chapter done signs the ledger when it is loaded.
    selftest_clean_home();
    selftest_fresh_trip("tavrin");
    story_state.chapter = story_state.chapter_count;
    trip_save();
    restart();
    trip_load();
    const int signed_on_load = home_state.ledger_signed;
    selftest_say("selftest29: an old finished trip -> ledger signed on load " + selftest_str(signed_on_load));

    selftest_ledger_clean_up();
    return ok && signed_on_load;
}
