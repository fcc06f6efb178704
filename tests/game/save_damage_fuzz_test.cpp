// Saves are whole or refused: one table of damaged files (a bad byte inside an array, an object and a
// number, a NUL, a cut, trailing bytes) for the trip, the home and the guest save; the title's card
// and Continue over a damaged trip with a whole backup; failed saves that say so and keep the old
// file; the lock on the user folder and the temporary files a killed copy leaves.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/profile.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/game_start.h"
#include "game/trip/world_step.h"
#include "party/guest_save.h"
#include "party/net_role.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "tests/support/tmpdir.h"
#include "tests/support/trip_folder.h"
#include "ui/screens.h"
#include "ui/settings.h"

namespace {

struct SaveDamage : ::testing::Test {
    tvtest::TmpDir dir{"tv-damage"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    tvtest::EnvGuard dev{"R3D_DEV", nullptr};
    void SetUp() override {
        net_role = 0;
        party_key.clear();
        tvtest::trip_folder_setup(dir);
        userdir_unlock();
        toast_clear();
    }
    void TearDown() override {
        party_mode = 0;
        userdir_unlock();
    }
    static std::string read(const std::string& path) {
        std::string s;
        file_read_all(path, &s);
        return s;
    }
    static void write(const std::string& path, const std::string& text) { ASSERT_TRUE(file_write_atomic(path, text)); }
    static bool toasted(const std::string& text) {
        for (int i = 0; i < toast_lines.count; ++i)
            if (toast_lines.text[i] == text) return true;
        return false;
    }
};

struct Damage {
    std::string what, text;
};

// The ways one good save text gets damaged; array_key names an integer array and number_key an
// integer member of the top-level object.
std::vector<Damage> damaged(const std::string& good, const std::string& array_key, const std::string& number_key) {
    const size_t arr = good.find("\"" + array_key + "\":[");
    const size_t num = good.find("\"" + number_key + "\":");
    EXPECT_NE(arr, std::string::npos) << array_key;
    EXPECT_NE(num, std::string::npos) << number_key;
    if (arr == std::string::npos || num == std::string::npos) return {};
    const size_t in_arr = arr + array_key.size() + 4, comma = good.find(',', in_arr);
    const size_t digit = num + number_key.size() + 3;
    auto with = [&](size_t at, char c) {
        std::string t = good;
        t[at] = c;
        return t;
    };
    return {
        {"a digit in an array made 'x'", with(in_arr, 'x')},
        {"a comma in an array made 'x'", with(comma, 'x')},
        {"the key's quote in an object made 'x'", with(num, 'x')},
        {"the colon in an object made 'x'", with(num + number_key.size() + 2, 'x')},
        {"the comma before a member made 'x'", with(num - 1, 'x')},
        {"a digit of a number made 'x'", with(digit, 'x')},
        {"a digit of a number made '.'", with(digit, '.')},
        {"a NUL in the middle", with(good.size() / 2, '\0')},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut before the last brace", good.substr(0, good.size() - 1)},
        {"trailing garbage", good + "x"},
        {"a second value after it", good + "{}"},
    };
}

TEST_F(SaveDamage, DamagedTripLoadsTheBackupOrIsRefused) {
    clock_day = 6;
    money = 123;
    ASSERT_TRUE(trip_save());
    const std::string backup = read(trip_path());
    clock_day = 7;
    money = 321;
    ASSERT_TRUE(trip_save());
    ASSERT_EQ(read(trip_bak_path()), backup);
    const std::string good = read(trip_path());
    for (const Damage& d : damaged(good, "inv", "money")) {
        SCOPED_TRACE(d.what);
        // With the backup beside it: the backup, all of it, and it stays on disk as it was.
        write(trip_bak_path(), backup);
        write(trip_path(), d.text);
        clock_day = 50;
        money = 5;
        ASSERT_TRUE(trip_load());
        EXPECT_EQ(trip_load_status.status, 0);
        EXPECT_EQ(trip_load_status.message, "The trip file was damaged; the last good save was opened instead.");
        EXPECT_EQ(clock_day, 6);
        EXPECT_EQ(money, 123);
        EXPECT_EQ(read(trip_bak_path()), backup);
        ASSERT_TRUE(trip_save());
        EXPECT_EQ(read(trip_bak_path()), backup);
        EXPECT_TRUE(json_text_whole(read(trip_path())));

        // Without one: refused, nothing of it read.
        file_delete(trip_bak_path());
        write(trip_path(), d.text);
        clock_day = 50;
        money = 5;
        EXPECT_FALSE(trip_load());
        EXPECT_EQ(trip_load_status.status, 2);
        EXPECT_EQ(clock_day, 50);
        EXPECT_EQ(money, 5);
        EXPECT_EQ(read(trip_path()), d.text);
        printf("damaged trip: %-40s backup loaded, backup unchanged; alone: refused (%s)\n", d.what.c_str(),
               trip_load_status.message.c_str());
    }
    // Both damaged: refused, neither file replaced by the load.
    const std::string cut = good.substr(0, good.size() / 2);
    write(trip_path(), cut);
    write(trip_bak_path(), good + "x");
    EXPECT_FALSE(trip_load());
    EXPECT_EQ(trip_load_status.message, "That trip file could not be read.");
    EXPECT_EQ(read(trip_path()), cut);
    EXPECT_EQ(read(trip_bak_path()), good + "x");
}

TEST_F(SaveDamage, DamagedHomeLoadsTheBackupAndIsKeptAside) {
    home_state.purse = 500;
    home_state.owned[3] = 2;
    ASSERT_TRUE(home_save());
    const std::string backup = read(home_path());
    home_state.purse = 900;
    ASSERT_TRUE(home_save());
    ASSERT_EQ(read(home_bak_path()), backup);
    const std::string good = read(home_path());
    int n = 0;
    for (const Damage& d : damaged(good, "owned", "purse")) {
        SCOPED_TRACE(d.what);
        write(home_bak_path(), backup);
        write(home_path(), d.text);
        EXPECT_TRUE(home_load());
        EXPECT_EQ(home_state.status, 2);
        EXPECT_EQ(home_state.message, "The home file was damaged; the last good copy was opened instead.");
        EXPECT_EQ(home_state.purse, 500);
        EXPECT_EQ(home_state.owned[3], 2);
        EXPECT_EQ(read(home_bak_path()), backup);
        // The save keeps the damaged file aside, never as the backup.
        ASSERT_TRUE(home_save());
        EXPECT_EQ(read(home_bak_path()), backup);
        const std::string aside = user_data_dir() + "/home.damaged" + (n ? "." + std::to_string(n) : "") + ".json";
        EXPECT_EQ(read(aside), d.text);
        ++n;

        // Both damaged: read-only, and neither file is written over.
        write(home_path(), d.text);
        write(home_bak_path(), d.text);
        EXPECT_FALSE(home_load());
        EXPECT_EQ(home_state.read_only, 1);
        EXPECT_FALSE(home_save());
        EXPECT_EQ(read(home_path()), d.text);
        EXPECT_EQ(read(home_bak_path()), d.text);
        printf("damaged home: %-40s backup loaded, backup unchanged, kept aside; both damaged: read-only\n",
               d.what.c_str());
    }
}

TEST_F(SaveDamage, DamagedGuestSaveIsRefused) {
    party_mode = 2;
    party_key = "ABCDE-FGHIJ";
    money = 77;
    pack_counts[2] = 4;
    ASSERT_TRUE(trip_save());
    const std::string good = read(guest_save_path());
    for (const Damage& d : damaged(good, "inv", "money")) {
        SCOPED_TRACE(d.what);
        write(guest_save_path(), d.text);
        money = 5;
        pack_counts[2] = 0;
        EXPECT_EQ(guest_save_read(), 0);
        EXPECT_EQ(money, 5);
        EXPECT_EQ(pack_counts[2], 0);
        printf("damaged guest save: %-40s refused, nothing applied\n", d.what.c_str());
    }
    write(guest_save_path(), good);
    EXPECT_EQ(guest_save_read(), 1);
    EXPECT_EQ(money, 77);
    EXPECT_EQ(pack_counts[2], 4);
}

TEST_F(SaveDamage, ProfileAndSettingsReadWholeOrNotAtAll) {
    write(user_data_dir() + "/profile.json", "{\"profile\":1,\"name\":\"Ada\",\"x\":[1,x]}");
    EXPECT_FALSE(profile_read());
    write(settings_path(), "{\"sver\":2,\"diff\":2,\"vol\":x}");
    EXPECT_EQ(json_tag(settings_read()), JSON_NULL);
    write(settings_path(), "{\"sver\":2,\"diff\":2}");
    EXPECT_EQ(json_tag(settings_read()), JSON_OBJ);
}

TEST_F(SaveDamage, ManyDamagedHomesStillKeepTheNextAside) {
    for (int i = 0; i < 12; ++i)
        write(user_data_dir() + "/home.damaged" + (i ? "." + std::to_string(i) : "") + ".json", "old " + std::to_string(i));
    home_state.purse = 40;
    ASSERT_TRUE(home_save());
    write(home_path(), "{\"home_version\":2,\"ledger_signed\":x}");
    EXPECT_FALSE(home_load());
    EXPECT_EQ(home_state.purse, 0);  // no backup yet: an empty home
    ASSERT_TRUE(home_save());
    EXPECT_EQ(read(user_data_dir() + "/home.damaged.12.json"), "{\"home_version\":2,\"ledger_signed\":x}");
}

TEST_F(SaveDamage, TitleCardAndContinueUseAWholeBackup) {
    clock_day = 4;
    money = 61;
    ASSERT_TRUE(trip_save());
    ASSERT_TRUE(trip_save());
    const std::string good = read(trip_path());
    write(trip_path(), good.substr(0, good.size() / 2));
    saved_trip_summary();
    EXPECT_EQ(saved_trip.present, 1);
    EXPECT_EQ(saved_trip.can_continue, 1);
    EXPECT_EQ(saved_trip.day, 4);
    EXPECT_EQ(saved_trip.money, 61);
    EXPECT_EQ(saved_trip.note, "The trip file was damaged; the last good save was opened instead.");
    // Without the backup the card says why and Continue stays shut.
    const std::string bak = read(trip_bak_path());
    file_delete(trip_bak_path());
    saved_trip_summary();
    EXPECT_EQ(saved_trip.can_continue, 0);
    EXPECT_EQ(saved_trip.note, "That trip file is incomplete.");
    write(trip_bak_path(), bak);

    // Continue goes through the same check and opens the backup.
    trip_state_reset();
    clock_day = 30;
    toast_clear();
    EXPECT_TRUE(trip_resume());
    EXPECT_EQ(clock_day, 4);
    EXPECT_EQ(money, 61);
    EXPECT_TRUE(toasted("The trip file was damaged; the last good save was opened instead."));
    saved_trip = SavedTripSummary{};
}

TEST_F(SaveDamage, FailedSaveSaysSoAndKeepsTheOldFiles) {
    clock_day = 2;
    ASSERT_TRUE(trip_save());
    clock_day = 3;
    ASSERT_TRUE(trip_save());
    const std::string main = read(trip_path());
    // A folder where the temporary file goes: the write fails even for root.
    ASSERT_TRUE(mkdir_p(trip_path() + ".tmp"));
    clock_day = 9;
    toast_clear();
    EXPECT_FALSE(trip_save());
    EXPECT_TRUE(toasted("The trip could not be saved. Your last save is kept."));
    EXPECT_EQ(read(trip_path()), main);
    EXPECT_TRUE(json_text_whole(read(trip_bak_path())));

    // The autosave of the world step says the same and not "Trip saved.".
    toast_clear();
    screen_id = 1;
    settings_autosave_every = 1;
    autosave_elapsed = 1.0e6f;
    autosave_tick(0.1f);
    EXPECT_TRUE(toasted("The trip could not be saved. Your last save is kept."));
    EXPECT_FALSE(toasted("Trip saved."));

    // So does the save when the window closes; the window stays open once, and the next close goes
    // (which also leaves the way out as a fresh run has it for the tests after this one).
    toast_clear();
    EXPECT_FALSE(trip_save_on_close());
    EXPECT_TRUE(toasted("The trip could not be saved. Your last save is kept."));
    EXPECT_EQ(read(trip_path()), main);
    EXPECT_TRUE(trip_save_on_close());
    file_delete(trip_path() + ".tmp");
    screen_id = 0;
}

TEST_F(SaveDamage, ASecondCopyOnTheFolderWritesNoSaves) {
    ASSERT_EQ(userdir_lock(), 1);
    clock_day = 2;
    ASSERT_TRUE(trip_save());
    ASSERT_TRUE(home_save());
    const std::string trip = read(trip_path()), home = read(home_path());
    userdir_unlock();

    // The first copy: a child that holds the lock until it is killed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const char ok = userdir_lock() ? '1' : '0';
        if (::write(ready[1], &ok, 1) != 1) _exit(1);
        for (;;) pause();
    }
    char got = 0;
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    EXPECT_EQ(got, '1');

    EXPECT_EQ(userdir_lock(), 0);
    EXPECT_EQ(userdir_locked_out, 1);
    // The title says so and offers no Continue whose play would not be kept.
    saved_trip_summary();
    EXPECT_EQ(saved_trip.present, 1);
    EXPECT_EQ(saved_trip.can_continue, 0);
    EXPECT_EQ(saved_trip.note, "Another copy of the game is open on this save folder, so this one does not save.");
    EXPECT_EQ(saved_trip.day, 2);
    clock_day = 8;
    home_state.purse = 999;
    toast_clear();
    EXPECT_FALSE(trip_save());
    EXPECT_TRUE(toasted("Another copy of the game is open on this save folder, so this one does not save."));
    EXPECT_FALSE(home_save());
    EXPECT_EQ(read(trip_path()), trip);
    EXPECT_EQ(read(home_path()), home);
    // Nor does it sweep temporary files the first copy may be writing.
    write(user_data_dir() + "/trip.json.tmp", "{");
    EXPECT_EQ(userdir_tmp_sweep(), 0);
    EXPECT_TRUE(file_exists(user_data_dir() + "/trip.json.tmp"));

    // A kill frees the folder: the next start holds it and saves.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(userdir_lock(), 1);
    EXPECT_EQ(userdir_locked_out, 0);
    EXPECT_TRUE(trip_save());
    EXPECT_NE(read(trip_path()), trip);
}

TEST_F(SaveDamage, StaleTemporaryFilesGoAtStart) {
    const std::string d = user_data_dir();
    mkdir_p(d + "/guest");
    mkdir_p(d + "/handoff");
    const std::vector<std::string> stale = {d + "/trip.json.tmp", d + "/trip.bak.json.tmp", d + "/home.json.tmp",
                                            d + "/guest/ABCDE.json.tmp", d + "/handoff/trip.json.bak.tmp"};
    for (const std::string& p : stale) write(p, "{\"half");
    write(d + "/telemetry.queue.tmp", "kept");
    ASSERT_EQ(userdir_lock(), 1);
    EXPECT_EQ(userdir_tmp_sweep(), (int)stale.size());
    for (const std::string& p : stale) EXPECT_FALSE(file_exists(p)) << p;
    EXPECT_TRUE(file_exists(d + "/telemetry.queue.tmp"));
}

}  // namespace
