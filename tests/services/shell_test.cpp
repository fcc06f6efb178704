/*
 * Runs the start-up and shell helpers against real files in a temporary data folder: whether the
 * launcher opens, the count of unfinished starts, program paths and quoting, the restart test's
 * file names, the safe settings and the video summary. Most tests walk a table, where a row sets
 * arguments, environment, files or globals, makes one call and compares the result. The code under
 * test keeps its state in globals, so the fixture resets the shared ones around each test. After a
 * change to R3D_DEV, dev_switch_state has to go back to -1 before the next call that depends on
 * it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/args.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "services/boot_counter.h"
#include "services/launcher.h"
#include "services/restart_test.h"
#include "services/update.h"
#include "support/tmpdir.h"
#include "ui/screens.h"
#include "ui/settings.h"

using tvtest::EnvGuard;
using tvtest::TmpDir;

namespace {

// The folder is declared before the guard that points APPDATA at it, so it outlives that guard.
// R3D_DEV is cleared so that a developer's own environment does not decide the results.
struct ShellTest : ::testing::Test {
    TmpDir tmp{"shell"};
    EnvGuard app{"APPDATA", tmp.path.c_str()};
    EnvGuard dev{"R3D_DEV", nullptr};
    // The argument list is one global for the whole test program, so the real one is kept here and
    // put back in TearDown.
    std::vector<const char*> saved_args;

    void SetUp() override {
        saved_args = program_args;
        // -1 means not looked up yet, so the next question reads R3D_DEV again.
        dev_switch_state = -1;
        safe_mode = 0;
        boot_count = 0;
        boot_timer = {0, 0};
        // The tests write the settings and the start count straight into this folder, so it has to
        // exist first.
        mkdir_p(user_data_dir());
    }
    void TearDown() override {
        program_args = saved_args;
        // Several tests set a made-up path; left in place it would steer exe_dir() in later tests.
        program_path.clear();
        dev_switch_state = -1;
        safe_mode = 0;
        boot_timer = {0, 0};
    }
};

// The rows pin which rule wins when two disagree. A count of 5 loses to --play, and a count of 2
// loses to R3D_GAME=play but beats the setting that turns the launcher off. With a count of 1 that
// setting wins again.
TEST_F(ShellTest, LauncherRulesInOrder) {
    struct Case {
        std::vector<const char*> args;
        const char* dev;
        const char* game;
        const char* other;  // one of the switches that keep the launcher closed
        const char* count;  // boot.pending, null for none
        const char* settings;
        int want;
        const char* what;
    } cases[] = {
        {{"tv"}, nullptr, nullptr, nullptr, nullptr, nullptr, 1, "default on"},
        {{"tv"}, nullptr, nullptr, nullptr, nullptr, "{\"launcher\":0}", 0, "setting off"},
        {{"tv", "--play"}, nullptr, nullptr, nullptr, "5", nullptr, 0, "--play"},
        {{"tv", "x", "--safe-mode"}, nullptr, nullptr, nullptr, "5", nullptr, 0, "--safe-mode anywhere"},
        {{"tv", "-play"}, nullptr, nullptr, nullptr, nullptr, nullptr, 1, "one dash"},
        {{"tv", "--playx"}, nullptr, nullptr, nullptr, nullptr, nullptr, 1, "longer word"},
        {{"--play"}, nullptr, nullptr, nullptr, nullptr, nullptr, 1, "the program path never counts"},
        {{"tv"}, "1", "launcher", nullptr, nullptr, "{\"launcher\":0}", 1, "R3D_GAME=launcher"},
        {{"tv"}, "1", "play", nullptr, "2", nullptr, 0, "R3D_GAME=play beats a count of 2"},
        {{"tv"}, "1", nullptr, "R3D_NO_LAUNCHER", nullptr, nullptr, 0, "R3D_NO_LAUNCHER"},
        {{"tv"}, "1", nullptr, "R3D_AT", nullptr, nullptr, 0, "R3D_AT"},
        {{"tv"}, "1", nullptr, "R3D_FLY", nullptr, nullptr, 0, "R3D_FLY"},
        {{"tv"}, "1", nullptr, "R3D_SAFE", nullptr, nullptr, 0, "R3D_SAFE"},
        {{"tv"}, nullptr, nullptr, "R3D_NO_LAUNCHER", nullptr, nullptr, 1, "switches need R3D_DEV"},
        {{"tv"}, nullptr, nullptr, nullptr, "2", "{\"launcher\":0}", 1, "two unfinished starts"},
        {{"tv"}, nullptr, nullptr, nullptr, "1", "{\"launcher\":0}", 0, "one unfinished start"},
    };
    for (const Case& c : cases) {
        program_args = c.args;
        // The guards last for one pass of the loop, so a row's switches do not reach the next. A
        // row without an extra switch guards an unused name instead, which keeps the declaration
        // the same for all rows.
        EnvGuard d("R3D_DEV", c.dev), g("R3D_GAME", c.game), o(c.other ? c.other : "R3D_UNUSED_X", c.other ? "1" : nullptr);
        dev_switch_state = -1;
        // Both files go first, as a row with null means no file and the previous row may have
        // written one.
        file_delete(boot_pending_path());
        file_delete(settings_path());
        if (c.count) file_write_atomic(boot_pending_path(), c.count);
        if (c.settings) file_write_atomic(settings_path(), c.settings);
        EXPECT_EQ(launcher_decide(), c.want) << c.what;
    }
    // A playtest keeps it closed.
    program_args = {"tv"};
    EnvGuard d("R3D_DEV", "1"), p("R3D_PLAYTEST", "2");
    dev_switch_state = -1;
    EXPECT_EQ(launcher_decide(), 0);
}

TEST_F(ShellTest, BootCounterFileAndSafeMode) {
    struct Parse {
        const char* text;
        int value;
    } parses[] = {{"", 0}, {"abc", 0}, {"-3", 0}, {"2xyz", 2}, {"  7", 7}, {"+4", 4}, {"1", 1}};
    // Leading blanks and a plus sign are accepted and reading stops at the first character that is
    // no digit, so "2xyz" is 2. Text without a number and negative numbers count as 0.
    for (const Parse& p : parses) EXPECT_EQ(boot_count_parse(p.text), p.value) << p.text;

    // The file is raised by one on each start, and a count of 2 found there switches safe mode to
    // 2. A mode already set to 1 is kept, and "-5" reads as 0 and so becomes "1".
    struct Start {
        const char* before;  // null: no file
        int safe_in;
        const char* after;
        int safe_out;
    } starts[] = {{nullptr, 0, "1", 0}, {"1", 0, "2", 0}, {"2", 0, "3", 2}, {"2", 1, "3", 1}, {"-5", 0, "1", 0}};
    for (const Start& s : starts) {
        file_delete(boot_pending_path());
        if (s.before) file_write_atomic(boot_pending_path(), s.before);
        safe_mode = s.safe_in;
        boot_counter_start();
        EXPECT_EQ(file_read_text(boot_pending_path()), s.after) << (s.before ? s.before : "none");
        EXPECT_EQ(safe_mode, s.safe_out) << (s.before ? s.before : "none");
    }

    // Three seconds of frames after the first one clear the file.
    safe_mode = 0;
    file_delete(boot_pending_path());
    boot_counter_start();
    // Times are in microseconds and the first tick starts the measure: at 7999999 it is one
    // microsecond short of 3 s and the file stays, at 8000000 it goes.
    boot_counter_tick_at(5000000);
    boot_counter_tick_at(7999999);
    EXPECT_TRUE(file_exists(boot_pending_path()));
    boot_counter_tick_at(8000000);
    EXPECT_FALSE(file_exists(boot_pending_path()));
    EXPECT_EQ(boot_timer.armed, 0);
    // A folder of that name is removed in its place.
    mkdir_p(boot_pending_path());
    boot_pending_clear();
    EXPECT_FALSE(dir_exists(boot_pending_path()));
}

TEST_F(ShellTest, PathsQuotingAndHooks) {
    // The folder is cut at the last slash or backslash. A bare name gives ".", a file in the root
    // gives an empty text.
    struct Dir {
        const char* path;
        const char* dir;
    } dirs[] = {{"run", "."},
                {"C:\\Games\\app\\run.exe", "C:\\Games\\app"},
                {"/opt/tv/app-0.5.1/tavrin", "/opt/tv/app-0.5.1"},
                {"./tavrin", "."},
                {"/tavrin", ""}};
    for (const Dir& d : dirs) EXPECT_EQ(path_dir(d.path), d.dir) << d.path;
    program_path = "/opt/tv/app-0.5.1/tavrin";
    program_args = {"tavrin"};
    EXPECT_EQ(exe_dir(), "/opt/tv/app-0.5.1");

    // The text is wrapped in single quotes and each one inside is doubled, so two quotes become 2
    // + 4 = 6.
    EXPECT_EQ(ps_quote("O'Brien"), "'O''Brien'");
    EXPECT_EQ(ps_quote(""), "''");
    EXPECT_EQ(ps_quote("''"), "''''''");

    // An argument counts when it starts with "--veloapp-", closing dash included, at any position
    // but the first, which is the program's path.
    struct Hook {
        std::vector<const char*> args;
        int hook;
    } hooks[] = {{{"tv", "--veloapp-"}, 1},
                 {{"tv", "--veloapp-install"}, 1},
                 {{"tv", "--veloapp"}, 0},
                 {{"--veloapp-install"}, 0},
                 {{"tv", "x", "--veloapp-updated"}, 1}};
    for (const Hook& h : hooks) {
        program_args = h.args;
        EXPECT_EQ(installer_hook_arg(), h.hook) << h.args.back();
    }

    // Installed: the developer root, or the applier one folder up.
    TmpDir root{"root"};
    mkdir_p(root / "app-0.5.1");
    std::string exe = root / "app-0.5.1/tavrin";
    program_path = exe;
    EXPECT_EQ(update_installed(), 0);
    file_write_atomic(root / "Update", "x");
    // The same call answers 1 as soon as the file is there, so the answer comes from the disk and
    // is not remembered.
    EXPECT_EQ(update_installed(), 1);
    EXPECT_EQ(update_exe_path(), exe_dir() + "/../Update");

    // Started as a bare name found through PATH, from a working folder with an Update one folder up:
    // the executable's own folder counts, never the working folder.
    program_path.clear();
    program_args = {"tavrin-vero"};
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The working folder belongs to the whole process. The results are collected first and the
    // folder is put back before the checks, so a failed check cannot leave later tests in the
    // wrong place.
    ASSERT_EQ(chdir((root / "app-0.5.1").c_str()), 0);
    const std::string real = program_exe_path();
    const std::string installed_dir = exe_dir(), installed_exe = update_exe_path();
    const int installed = update_installed();
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_FALSE(real.empty());
    EXPECT_EQ(real[0], '/') << real;
    EXPECT_EQ(installed_dir, path_dir(real));
    EXPECT_EQ(installed_exe, path_dir(real) + "/../Update");
    // Whether an Update file lies above the test program's own folder depends on the machine, so
    // the expected value is looked up too.
    EXPECT_EQ(installed, file_exists(path_dir(real) + "/../Update") ? 1 : 0);
    EXPECT_EQ(open_in_shell(""), 0);
}

// TEMP is asked first, then TMPDIR, then the current folder; backslashes come back as forward
// slashes.
TEST_F(ShellTest, RestartTestFiles) {
    {
        EnvGuard t("TEMP", "C:\\Temp\\x"), d("TMPDIR", "/nope");
        EXPECT_EQ(restart_test_dir(), "C:/Temp/x");
    }
    {
        EnvGuard t("TEMP", nullptr), d("TMPDIR", "/var/tmp");
        EXPECT_EQ(restart_test_marker_path(), "/var/tmp/tavrin-lake-restart-test");
    }
    {
        EnvGuard t("TEMP", nullptr), d("TMPDIR", nullptr);
        EXPECT_EQ(restart_test_ok_path(), "./tavrin-lake-restart-ok");
    }
}

}  // namespace

namespace {

TEST_F(ShellTest, KeepSafeSettingsWritesTheSafeValues) {
    settings_defaults();
    safe_mode = 2;
    safe_keep = 0;
    settings_safe_override();
    // A scale of 1000 differs from the safe value, so a save that went through by mistake would
    // show in the file.
    file_write_atomic(settings_path(), "{\"rscale\":1000}");
    settings_save();  // skipped while the safe values are not kept
    EXPECT_EQ(file_read_text(settings_path()), "{\"rscale\":1000}");
    safe_mode_dialog_pending = 1;
    safe_settings_keep();
    EXPECT_EQ(safe_keep, 1);
    EXPECT_EQ(safe_mode_dialog_pending, 0);
    Val v = json_parse(file_read_text(settings_path()));
    // 51118/65536 in the settings writer's nearest thousandths.
    EXPECT_EQ(json_get_int(v, "rscale", 0), 780);
    EXPECT_EQ(json_get_int(v, "renderer", -1), 0);
    // TearDown does not reset safe_keep or the settings, so the test does it itself.
    safe_keep = 0;
    safe_mode = 0;
    settings_defaults();
}

TEST_F(ShellTest, VideoSummaryLine) {
    // DLSS and HDR are named with Vulkan alone: the last row has both set and still reads "OpenGL,
    // full screen". The window size is left out in full screen.
    struct Case {
        int renderer, dlss, hdr, full, win;
        const char* text;
    } cases[] = {{0, 0, 0, 0, 0, "OpenGL, 960 x 540 window"},
                 {1, 0, 0, 0, 0, "Vulkan, 960 x 540 window"},
                 {1, 2, 1, 0, 0, "Vulkan, DLSS Quality, HDR, 960 x 540 window"},
                 {1, 1, 0, 1, 0, "Vulkan, DLSS DLAA, full screen"},
                 {0, 3, 1, 1, 0, "OpenGL, full screen"}};
    for (const Case& c : cases) {
        settings_defaults();
        settings_renderer = c.renderer;
        settings_dlss = c.dlss;
        settings_hdr_out = c.hdr;
        settings_full = c.full;
        settings_win = c.win;
        EXPECT_EQ(launcher_video_summary(), c.text);
    }
    settings_defaults();
}

}  // namespace
