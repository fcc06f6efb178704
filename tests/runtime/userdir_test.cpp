/*
 * Checks where the program keeps its data and how an older folder's files are moved there. Each
 * test points environment variables at a temporary folder through EnvGuard, then asks for paths
 * and looks at the files on disk. The answers also depend on process-wide globals: the switch
 * states, net_role, the trip path override, test_root and migrate_done. Tests therefore set those
 * they rely on before the first path call, since user_data_dir can itself start the one-time move.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "party/net_role.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;
using tvtest::TmpDir;

// The switch states are remembered between calls, and -1 has them worked out again. Call this
// after the R3D_DEV guard is in place, or the answer from an earlier environment stays in force.
static void reset_gate() {
    dev_switch_state = -1;
    r3d_dev_state = -1;
    net_role = 0;
}

TEST(UserDir, DataFolderAndItsPaths) {
    TmpDir tmp;
    EnvGuard app("APPDATA", tmp.path.c_str());
    EnvGuard dev("R3D_DEV", nullptr);
    reset_gate();
    std::string d = user_data_dir();
    EXPECT_EQ(d, tmp / "Tavrin Vero");
    EXPECT_EQ(dir_exists(d), 1);
    EXPECT_EQ(settings_path(), d + "/settings.json");
    EXPECT_EQ(trip_path(), d + "/trip.json");
    EXPECT_EQ(trip_bak_path(), d + "/trip.bak.json");
    EXPECT_EQ(photos_dir(), d + "/photos");
    EXPECT_EQ(dir_exists(d + "/photos"), 1);

    // The override also changes how the backup is named: it becomes the overriding path plus .bak,
    // not trip.bak.json.
    trip_path_override = hand_over_path();
    EXPECT_EQ(trip_path(), d + "/handoff/trip.json");
    EXPECT_EQ(trip_bak_path(), d + "/handoff/trip.json.bak");
    // Leaving the party also drops the override, so the ordinary trip path is back.
    party_leave();
    EXPECT_EQ(trip_path(), d + "/trip.json");
}

TEST(UserDir, PlaytestFolder) {
    struct Case {
        const char* dev;
        const char* playtest;
        int role;
        const char* folder;
    } cases[] = {
        {"1", "2", 0, "Tavrin Vero Playtest"},
        {"1", "0", 0, "Tavrin Vero"},
        {"1", "x", 0, "Tavrin Vero"},
        {"1", "2", 3, "Tavrin Vero"},
        {nullptr, "2", 0, "Tavrin Vero"},
    };
    // The play-test folder needs the developer switch on, a usable number other than 0 and role 0;
    // each later row breaks one of these and gets the ordinary folder.
    for (const Case& c : cases) {
        TmpDir tmp;
        EnvGuard app("APPDATA", tmp.path.c_str());
        EnvGuard dev("R3D_DEV", c.dev);
        EnvGuard pt("R3D_PLAYTEST", c.playtest);
        reset_gate();
        // Set after reset_gate, which would put the role back to 0.
        net_role = c.role;
        EXPECT_EQ(user_data_dir(), tmp / c.folder) << c.playtest << " role " << c.role;
        net_role = 0;
    }
    // The guards of the last case are gone by now, so the switch state worked out under them is
    // forgotten too.
    reset_gate();
}

TEST(UserDir, FolderVariablesAndPlatformFallbacks) {
    {
        EnvGuard app("APPDATA", "C:\\Users\\a\\AppData");
        EXPECT_EQ(user_dir("APPDATA", "x"), "C:/Users/a/AppData/x");
    }
    {
        EnvGuard app("APPDATA", nullptr);
        EnvGuard xdg("XDG_DATA_HOME", nullptr);
        EnvGuard home("HOME", "/home/h");
        EXPECT_EQ(data_dir("Tavrin Vero"), "/home/h/.local/share/Tavrin Vero");
        // A second guard on the same variable hides the first; locals are destroyed newest first,
        // so the two unwind in the right order.
        EnvGuard xdg2("XDG_DATA_HOME", "/xdg/data");
        // The configuration folder follows XDG_DATA_HOME here, the same variable as the data
        // folder.
        EXPECT_EQ(config_dir("c"), "/xdg/data/c");
    }
    {
        EnvGuard lapp("LOCALAPPDATA", nullptr);
        EnvGuard xdg("XDG_CACHE_HOME", nullptr);
        EnvGuard home("HOME", "/home/h");
        EXPECT_EQ(cache_dir("k"), "/home/h/.cache/k");
    }
    {
        EnvGuard t("TEMP", nullptr);
        EnvGuard td("TMPDIR", nullptr);
        EXPECT_EQ(temp_dir(), "/tmp");
        EnvGuard t2("TEMP", "C:\\Temp");
        EXPECT_EQ(temp_dir(), "C:/Temp");
    }
    {
        EnvGuard up("USERPROFILE", nullptr);
        EnvGuard home("HOME", "/home/h");
        EXPECT_EQ(home_dir(), "/home/h");
        // HOME is still set, so this also shows that USERPROFILE wins. Unlike temp_dir, home_dir
        // keeps the backslashes.
        EnvGuard up2("USERPROFILE", "C:\\Users\\p");
        EXPECT_EQ(home_dir(), "C:\\Users\\p");
    }
    // The text depends on the platform, so it is compared with a second call and not with a fixed
    // name.
    EXPECT_STREQ(os_name(), os_name());
    EXPECT_STREQ(arch_name(), arch_name());
}

TEST(UserDir, SelftestTempFolder) {
    TmpDir tmp;
    EnvGuard t("TEMP", tmp.path.c_str());
    EnvGuard root("R3D_TEST_ROOT", nullptr);
    EXPECT_EQ(selftest_temp_dir(), tmp / "tavrin-lake-selftest");
    EnvGuard root2("R3D_TEST_ROOT", "b7");
    EXPECT_EQ(selftest_temp_dir(), tmp / "tavrin-lake-selftest-b7");
    EXPECT_EQ(dir_exists(tmp / "tavrin-lake-selftest-b7"), 1);
    // Separators and parent steps never leave the temporary folder.
    EnvGuard root3("R3D_TEST_ROOT", "../../x/y");
    // Each dot and slash turns into an underscore: the six characters of ../../ give six, then x,
    // one more for the slash, and y.
    EXPECT_EQ(selftest_temp_dir(), tmp / "tavrin-lake-selftest-______x_y");
    EXPECT_EQ(dir_exists(tmp / "tavrin-lake-selftest-______x_y"), 1);
}

// A self-test run's folder: fresh under the temp folder, absolute, and every data path inside it;
// the old folder is never moved and the play-test switch does not move it.
TEST(UserDir, TestRootHoldsTheDataFolder) {
    TmpDir tmp;
    mkdir_p(tmp / "temp");
    mkdir_p(tmp / "app/TavrinZoza");
    file_write_atomic(tmp / "app/TavrinZoza/trip.json", "old");
    EnvGuard app("APPDATA", (tmp / "app").c_str());
    EnvGuard t("TEMP", (tmp / "temp").c_str());
    EnvGuard dev("R3D_DEV", "1");
    EnvGuard pt("R3D_PLAYTEST", "2");
    reset_gate();
    // Leaves the one-time move free to run, so the later check that this is still 0 shows that a
    // test root skips it.
    migrate_done = 0;

    ASSERT_EQ(test_root_make(), 1) << test_root_error;
    // A copy, because the next test_root_make replaces the global.
    const std::string root = test_root;
    EXPECT_EQ(root.rfind(tmp / "temp/tavrin-vero-selftest-", 0), 0u) << root;
    EXPECT_TRUE(dir_list(root).empty());
    EXPECT_EQ(user_data_dir(), root);
    EXPECT_EQ(settings_path(), root + "/settings.json");
    EXPECT_EQ(trip_path(), root + "/trip.json");
    EXPECT_EQ(trip_bak_path(), root + "/trip.bak.json");
    EXPECT_EQ(photos_dir(), root + "/photos");
    EXPECT_EQ(migrate_done, 0);
    EXPECT_EQ(file_read_text(tmp / "app/TavrinZoza/trip.json"), "old");
    EXPECT_EQ(file_exists(tmp / "app/Tavrin Vero"), 0);
    EXPECT_EQ(file_exists(tmp / "app/Tavrin Vero Playtest"), 0);
    // A second run gets a folder of its own.
    ASSERT_EQ(test_root_make(), 1);
    EXPECT_NE(test_root, root);

    // A relative temp folder still gives an absolute root.
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        // The working folder belongs to the whole process, so it is put back at the end of this
        // block.
        ASSERT_EQ(chdir(tmp.path.c_str()), 0);
        EnvGuard rel("TEMP", "temp");
        EXPECT_EQ(test_root_make(), 1);
        EXPECT_EQ(test_root.rfind(tmp / "temp/tavrin-vero-selftest-", 0), 0u) << test_root;
        ASSERT_EQ(chdir(cwd), 0);
    }
    // A temp folder that is a file: no root, a reason, and the data folder is the ordinary one again.
    file_write_atomic(tmp / "afile", "x");
    {
        EnvGuard bad("TEMP", (tmp / "afile").c_str());
        EXPECT_EQ(test_root_make(), 0);
        // The root of the earlier run is cleared and not kept; later tests depend on that to reach
        // the ordinary data folder.
        EXPECT_TRUE(test_root.empty());
        EXPECT_NE(test_root_error.find(tmp / "afile/tavrin-vero-selftest-"), std::string::npos) << test_root_error;
    }
    EnvGuard nopt("R3D_PLAYTEST", nullptr);
    reset_gate();
    // Marks the move as done, so that asking for the ordinary folder leaves the old one in place.
    migrate_done = 1;
    EXPECT_EQ(user_data_dir(), tmp / "app/Tavrin Vero");
    test_root_error.clear();
    reset_gate();
}

// The one-time move runs once per process, so both layouts are checked through dir_move_tree
// and one full migration run.
TEST(UserDir, MoveTreeKeepsExistingFiles) {
    TmpDir tmp;
    std::string oldd = tmp / "old", newd = tmp / "new";
    mkdir_p(oldd);
    mkdir_p(newd);
    file_write_atomic(oldd + "/settings.json", "old");
    file_write_atomic(oldd + "/trip.json", "trip");
    file_write_atomic(newd + "/settings.json", "new");
    // Only trip.json counts as moved. The new settings.json wins, and the old copy is removed with
    // the rest, leaving the old folder empty.
    EXPECT_EQ(dir_move_tree(oldd, newd), 1);
    EXPECT_EQ(file_read_text(newd + "/settings.json"), "new");
    EXPECT_EQ(file_read_text(newd + "/trip.json"), "trip");
    EXPECT_TRUE(dir_list(oldd).empty());

    mkdir_p(oldd + "/empty");
    // Folders are not counted: an empty one is carried over, yet the result is 0.
    EXPECT_EQ(dir_move_tree(oldd, newd), 0);
    EXPECT_EQ(dir_exists(newd + "/empty"), 1);
    EXPECT_EQ(dir_exists(oldd + "/empty"), 0);
}

// Links inside the old folder move as links; what they point to stays where it is, untouched.
TEST(UserDir, MoveTreeNeverFollowsLinks) {
    TmpDir tmp;
    std::string oldd = tmp / "old", newd = tmp / "new", outside = tmp / "outside";
    mkdir_p(oldd);
    mkdir_p(newd);
    mkdir_p(outside + "/docs");
    file_write_atomic(outside + "/docs/letter.txt", "keep");
    file_write_atomic(outside + "/notes.txt", "keep too");
    ASSERT_EQ(symlink((outside + "/docs").c_str(), (oldd + "/docs").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/notes.txt").c_str(), (oldd + "/notes.txt").c_str()), 0);
    file_write_atomic(oldd + "/trip.json", "trip");

    // Three moves: the two links count as one each, without the file inside docs, and trip.json is
    // the third.
    EXPECT_EQ(dir_move_tree(oldd, newd), 3);
    EXPECT_EQ(file_read_text(outside + "/docs/letter.txt"), "keep");
    EXPECT_EQ(file_read_text(outside + "/notes.txt"), "keep too");
    EXPECT_EQ(dir_list(outside + "/docs").size(), 1u);
    // readlink writes no terminator, so the buffer is zeroed and its last byte held back.
    char buf[512] = {};
    ASSERT_GT(readlink((newd + "/docs").c_str(), buf, sizeof buf - 1), 0);
    EXPECT_EQ(std::string(buf), outside + "/docs");
    EXPECT_EQ(file_read_text(newd + "/notes.txt"), "keep too");
    EXPECT_EQ(file_read_text(newd + "/trip.json"), "trip");
    EXPECT_TRUE(dir_list(oldd).empty());
}

TEST(UserDir, MigrationMovesOldFolderAndLogs) {
    migrate_done = 0;
    TmpDir tmp;
    EnvGuard app("APPDATA", tmp.path.c_str());
    EnvGuard dev("R3D_DEV", nullptr);
    reset_gate();
    std::string oldd = tmp / "TavrinZoza";
    mkdir_p(oldd + "/photos");
    file_write_atomic(oldd + "/settings.json", "old");
    file_write_atomic(oldd + "/trip.json", "trip");
    file_write_atomic(oldd + "/photos/p1.png", "png");
    mkdir_p(tmp / "Tavrin Vero");
    file_write_atomic(tmp / "Tavrin Vero/settings.json", "new");

    testing::internal::CaptureStdout();
    std::string d = user_data_dir();
    std::string out = testing::internal::GetCapturedStdout();
    // The two files are trip.json and photos/p1.png; settings.json already exists in the new
    // folder and is not counted.
    EXPECT_EQ(out, "save: moved 2 file(s) from " + oldd + " to " + d + "\n");
    EXPECT_EQ(file_read_text(d + "/settings.json"), "new");
    EXPECT_EQ(file_read_text(d + "/trip.json"), "trip");
    EXPECT_EQ(file_read_text(d + "/photos/p1.png"), "png");
    EXPECT_EQ(file_exists(oldd), 0);

    // Never again in this process.
    mkdir_p(oldd);
    file_write_atomic(oldd + "/late.json", "x");
    testing::internal::CaptureStdout();
    user_data_dir();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(file_exists(oldd + "/late.json"), 1);
    // Cleared again, so that this test does not use up the move for whatever runs next in the
    // process.
    migrate_done = 0;
}
