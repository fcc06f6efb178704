// Writes that fail, through the game's own paths: the pause menu's save, the end screen, the window
// closing, the house's buys, the settings and the creator, a guest's own things and the host ending a
// party. The user folder is made read-only, or the disk full (a file stands where the folder should
// be); each path must say so where the player is, keep the player's state as the files have it, and
// leave every file as it was.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/hiker/cameras.h"
#include "game/hiker/game_input.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/quests/records.h"
#include "game/quests/house.h"
#include "game/trip/home.h"
#include "game/trip/profile.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "party/guest_save.h"
#include "party/handshake.h"
#include "party/net_role.h"
#include "party/party_roster.h"
#include "platform/input.h"
#include "render3d/scene/overlay.h"
#include "runtime/app.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "tests/support/tmpdir.h"
#include "ui/settings.h"
#include "ui/screens.h"
#include "ui/settings_screen.h"
#include "ui/ui_record.h"

namespace {

namespace fs = std::filesystem;

const std::string NOT_SAVED = "The trip could not be saved. Your last save is kept.";

std::vector<std::string> drawn;
void keep_text(const OverlayRecord& r) {
    if (r.kind == OVERLAY_REC_TEXT && r.text) drawn.push_back(r.text);
}

// The files under a folder and their bytes; a file in place of the folder is itself.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (fs::is_regular_file(dir, ec)) {
        file_read_all(dir, &out[""]);
        return out;
    }
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) file_read_all(it->path().string(), &out[it->path().lexically_relative(dir)]);
    return out;
}

enum Mode { READ_ONLY, DISK_FULL };

// The user data folder made read-only: a read-only bind mount over it in a mount namespace of this
// thread when the tests run as root (whom folder modes do not stop), else its mode.
struct ReadOnly {
    std::string dir;
    bool mounted = false, ok = false;
    explicit ReadOnly(std::string d) : dir(std::move(d)) {
        if (geteuid() == 0) {
            static const bool own_ns =
                unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
            mounted = own_ns && mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
            ok = mounted && mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        } else {
            for (const auto& e : fs::recursive_directory_iterator(dir))
                if (e.is_directory()) chmod(e.path().c_str(), 0555);
            ok = chmod(dir.c_str(), 0555) == 0;
        }
    }
    ~ReadOnly() {
        if (mounted) {
            umount2(dir.c_str(), MNT_DETACH);
            return;
        }
        chmod(dir.c_str(), 0755);
        std::error_code ec;
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_directory(ec)) chmod(it->path().c_str(), 0755);
    }
};

struct SaveFailures : uirec::UiTest {
    tvtest::TmpDir tmp{"tv-save-failures"};
    std::string data;
    void SetUp() override {
        UiTest::SetUp();
        data = tmp.path + "/data";
        test_root = data;
        trip_path_override.clear();
        party_mode = net_role = 0;
        party_key = "k1";
        host_name = "Ada";
        screen_id = 1;
        quit_flag = 0;
        home_reset();
        toast_clear();
        overlay_record_hook = keep_text;
    }
    void TearDown() override {
        overlay_record_hook = nullptr;
        test_root.clear();
        party_mode = net_role = 0;
        party_own_unsaved = 0;
        screen_id = 0;
        quit_flag = 0;
        settings_save_failed = profile_write_failed = 0;
        house_refusal.clear();
    }
    // A player's folder: a home with a purse of 500, a trip, settings, a profile and a guest file.
    void seed() {
        mkdir_p(data + "/guest");
        home_state.purse = 500;
        ASSERT_TRUE(home_save());
        ASSERT_TRUE(file_write_atomic(trip_path(), "{\"version\":6,\"day\":2}"));
        ASSERT_TRUE(file_write_atomic(settings_path(), "{\"lang\":\"en\"}"));
        ASSERT_TRUE(file_write_atomic(profile_path(), "{\"profile\":1,\"name\":\"Sam\"}"));
        ASSERT_TRUE(file_write_atomic(data + "/guest/k1.json", "{\"guest\":1,\"host\":\"Ada\"}"));
    }
    bool toasted(const std::string& t) const {
        for (int i = 0; i < toast_lines.count; ++i)
            if (toast_lines.text[i] == t) return true;
        return false;
    }
    // One frame of the screen router with Enter on widget `focus` of the current screen.
    void press(int focus) {
        ui_input.focus = focus;
        std::memset(input_state.keys_before, 0, sizeof input_state.keys_before);
        hold(KEY_ENTER);
        drawn.clear();
        begin();
        screen_router();
        end();
        std::memcpy(input_state.keys_before, input_state.keys_now, sizeof input_state.keys_now);
        std::memset(input_state.keys_now, 0, sizeof input_state.keys_now);
    }
    // One frame of a screen, its texts kept.
    template <class Fn>
    void draw(Fn screen) {
        drawn.clear();
        begin();
        screen();
        end();
    }
    bool shown(const std::string& t) const {
        for (const std::string& d : drawn)
            if (d == t) return true;
        return false;
    }
};

struct Path {
    const char* what;
    std::function<void(SaveFailures&)> run;  // the game's path, then what the player sees
};

const Path paths[] = {
    {"the pause menu's save",
     [](SaveFailures& t) {
         screen_id = 2;
         t.press(1);
         EXPECT_EQ(screen_id, 1) << "back in play";
         EXPECT_TRUE(t.toasted(NOT_SAVED));
     }},
    {"the end screen's main menu",
     [](SaveFailures& t) {
         screen_id = 5;
         t.press(1);
         EXPECT_EQ(screen_id, 1) << "the first press stays in the valley, with the reason";
         EXPECT_TRUE(t.toasted(NOT_SAVED));
         screen_id = 5;
         t.press(1);
         EXPECT_EQ(screen_id, 0) << "the second goes";
     }},
    {"the window closing",
     [](SaveFailures& t) {
         screen_id = 2;
         EXPECT_FALSE(trip_save_on_close()) << "the window stays open once";
         EXPECT_EQ(screen_id, 1);
         EXPECT_TRUE(t.toasted(NOT_SAVED));
         EXPECT_TRUE(trip_save_on_close()) << "and closes the next time";
     }},
    {"the house's buys",
     [](SaveFailures& t) {
         EXPECT_EQ(yard_buy(0), 0);
         EXPECT_EQ(house_upgrade_buy(0), 0);
         EXPECT_EQ(home_state.purse, 500) << "the money stays in the purse";
         EXPECT_EQ(home_state.owned[0], 0);
         EXPECT_EQ(home_state.upgrades, 0);
         EXPECT_TRUE(t.toasted("The home could not be saved, so nothing was bought."));
         EXPECT_EQ(house_refusal, "The home could not be saved, so nothing was bought.");
     }},
    {"leaving the settings",
     [](SaveFailures& t) {
         screen_id = 3;
         settings_return_screen = 2;
         graphics_apply();
         EXPECT_EQ(screen_id, 3) << "the settings stay open once";
         EXPECT_STREQ(settings_footer_hint(), SETTINGS_NOT_SAVED);
         graphics_apply();
         EXPECT_EQ(screen_id, 2);
         (void)t;
     }},
    {"the settings' sub-page and the view key",
     [](SaveFailures& t) {
         settings_subpage_close();
         EXPECT_STREQ(settings_footer_hint(), SETTINGS_NOT_SAVED);
         t.draw([] { title_menu(); });
         EXPECT_TRUE(t.shown("English, not saved")) << "the title's language row says so too";
         hiker_state = HikerState{};
         view_toggle();
         EXPECT_TRUE(t.toasted("First person, for now: the settings could not be saved."));
         EXPECT_FALSE(t.toasted("First person."));
         view_toggle();
     }},
    {"the creator's back",
     [](SaveFailures& t) {
         screen_id = 8;
         creator_return_screen = 2;
         creator_close_to_return();
         EXPECT_EQ(screen_id, 8) << "the creator stays open once, its footer saying why";
         EXPECT_EQ(profile_write_failed, 1);
         creator_close_to_return();
         EXPECT_EQ(screen_id, 2);
         (void)t;
     }},
    {"a guest's party ending",
     [](SaveFailures& t) {
         net_role = 3;
         party_mode = 2;
         party_end("Lost the connection to the host.");
         EXPECT_EQ(screen_id, 16);
         EXPECT_EQ(party_end_reason, "Lost the connection to the host. Your own things could not be saved.");
         t.draw([] { party_over_screen(); });
         EXPECT_TRUE(t.shown("Your own things were not saved."));
         EXPECT_FALSE(t.shown("Your own things were kept."));
     }},
    {"a guest leaving the party",
     [](SaveFailures& t) {
         net_role = 3;
         party_mode = 2;
         party_leave_button();
         EXPECT_EQ(screen_id, 16) << "the party-over dialog, not the title";
         EXPECT_EQ(party_end_reason, "You left the party. Your own things could not be saved.");
         (void)t;
     }},
    {"the host ending the party",
     [](SaveFailures& t) {
         net_role = 1;
         party_mode = 1;
         party_leave_button();
         EXPECT_EQ(party_mode, 0);
         EXPECT_EQ(screen_id, 1) << "on in the valley, solo, with the reason";
         EXPECT_TRUE(t.toasted(NOT_SAVED));
         EXPECT_TRUE(leave_saved()) << "the next leave goes";
     }},
};

TEST_F(SaveFailures, EveryPathSaysSoAndNoFileLosesData) {
    for (const Mode mode : {READ_ONLY, DISK_FULL}) {
        for (const Path& p : paths) {
            const std::string what = std::string(p.what) + (mode == READ_ONLY ? ", read-only folder" : ", disk full");
            SCOPED_TRACE(what);
            fs::remove_all(data);
            home_reset();
            if (mode == READ_ONLY) {
                seed();
                home_reset();
                ASSERT_TRUE(home_load());
            } else {
                // A file where the user folder should be: nothing can be written under it.
                ASSERT_TRUE(file_write_atomic(data, "not a folder"));
                home_state.purse = 500;
            }
            const auto before = snapshot(data);
            TearDown();
            SetUp();
            if (mode == READ_ONLY) ASSERT_TRUE(home_load());
            else home_state.purse = 500;
            {
                ReadOnly ro(mode == READ_ONLY ? data : std::string());
                if (mode == READ_ONLY && !ro.ok) GTEST_SKIP() << "no way to make a folder read-only here";
                p.run(*this);
            }
            EXPECT_EQ(snapshot(data), before) << "a file changed";
        }
    }
}

// A home that is written while the trip is not lost: the trip is saved, and the save says the home
// was not.
TEST_F(SaveFailures, AHomeThatCannotBeWrittenFailsTheSave) {
    home_state.purse = 40;
    ASSERT_TRUE(home_save());
    const std::string home = file_read_text(home_path());
    ASSERT_TRUE(mkdir_p(home_path() + ".tmp"));  // the home's write cannot land
    records_state.mask[0] = 1;  // something for the home to take
    EXPECT_FALSE(trip_save());
    EXPECT_TRUE(toasted("The trip was saved, but the home file could not be: trophies, the life list and the purse are not."));
    EXPECT_TRUE(file_exists(trip_path()));
    EXPECT_EQ(file_read_text(home_path()), home);
    records_state.mask[0] = 0;
}

// A damaged home whose aside copy cannot be kept stays as it is: the home goes read-only and says so,
// at load and at a save.
TEST_F(SaveFailures, ADamagedHomeWithoutItsAsideCopyIsNotOverwritten) {
    const std::string notice = "The home file is damaged and no copy of it could be kept, so it is left as it is and not saved.";
    struct Case {
        const char* what;
        bool at_load;
    } cases[] = {{"found damaged at the start", true}, {"damaged under a running game", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        home_reset();
        toast_clear();
        if (!c.at_load) {
            home_state.purse = 70;
            ASSERT_TRUE(home_save());
            file_delete(home_bak_path());
        }
        ASSERT_TRUE(file_write_atomic(home_path(), "{\"home_version\":2,\"pur"));
        ASSERT_TRUE(mkdir_p(data + "/home.damaged.json.tmp"));  // no room for the aside copy
        if (c.at_load) {
            EXPECT_FALSE(home_load());
        } else {
            home_state.purse = 71;
            EXPECT_FALSE(home_save());
            EXPECT_TRUE(toasted(notice));
        }
        EXPECT_EQ(home_state.read_only, 1);
        EXPECT_EQ(home_state.message, notice);
        EXPECT_FALSE(home_save());
        EXPECT_EQ(file_read_text(home_path()), "{\"home_version\":2,\"pur");
        EXPECT_FALSE(file_exists(data + "/home.damaged.json"));
    }
}

}  // namespace
