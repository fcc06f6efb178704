// The home file: round trip, newer files left alone, damaged files with and without a backup, the
// old legend bits, the back-payment, banking runs and the pending run of a trip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/quests/records.h"
#include "game/story/surveys.h"
#include "game/trip/game_start.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "party/net_role.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "tests/support/tmpdir.h"

namespace {

// Exercises saving and loading of the home and trip files on real files in a temporary directory
// that APPDATA points to. The state lives in globals, mainly home_state and records_state, so
// SetUp resets them before a test begins. The tests fill those globals directly or write raw JSON
// to home_path(), then call the load, save, merge or banking functions and compare the globals,
// the return values and the bytes on disk. Many steps build on the files and purse left by the
// step before, so their order matters.
struct HomeFileTest : ::testing::Test {
    tvtest::TmpDir dir{"tv-home"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    tvtest::EnvGuard dev{"R3D_DEV", nullptr};
    void SetUp() override {
        setenv("APPDATA", dir.path.c_str(), 1);
        trip_path_override.clear();
        maps_register();
        party_mode = 0;
        home_reset();
        records_reset();
        survey_plan_reset();
        trip_state_reset();
    }
    // The result of file_read_all is dropped, so a failed read shows up as a mismatch in the
    // caller's comparison and not here.
    std::string read(const std::string& path) const {
        std::string s;
        file_read_all(path, &s);
        return s;
    }
    // A fatal assertion inside a helper ends just the helper; after a failed write the calling
    // test still runs on.
    void write(const std::string& path, const std::string& text) const { ASSERT_TRUE(file_write_atomic(path, text)); }
};

TEST_F(HomeFileTest, SaveResetLoadRestoresEverything) {
    EXPECT_TRUE(home_load());
    // With no file on disk the load succeeds with status 1. The tests below meet 0 for a file read
    // normally, 2 for a damaged one and 3 for a newer one.
    EXPECT_EQ(home_state.status, 1);
    // An empty spot is -1 because 0 is a real item number; a plain zero fill would put item 0 on
    // every spot.
    for (int y : home_state.yard_item) EXPECT_EQ(y, -1);
    home_state.ledger_signed = 1;
    home_state.ledger_day = 12;
    home_state.lg_offered = 0x111;
    home_state.lg_claimed = 0x1;
    // The finished trophy takes its grid from these masks, which is why grid[3] is expected to be
    // 5 after the load.
    records_state.mask[3] = 5;
    records_state.seen[2] = 4;
    ASSERT_TRUE(home_trophy_add("survey:2", "Second survey", 1));
    ASSERT_TRUE(home_trophy_finish("survey:2", 2, 30, 6, 1));
    // Finishing needs a trophy added earlier under the same key; "survey:9" has none, so the call
    // is refused.
    EXPECT_FALSE(home_trophy_finish("survey:9", 9, 1, 1, 0));
    home_state.wall_score[4] = 3;
    home_state.wall_day[4] = 17;
    home_state.upgrades = 6;
    home_state.owned[31] = 2;
    home_state.yard_item[7] = 6;
    home_state.yard_turns[7] = 1;
    home_state.fish[3] = 61;
    home_state.runs = {"ledger"};
    ASSERT_TRUE(home_save());
    const std::string text = read(home_path());
    // rfind with position 0 can match at the start alone, so this is a prefix test that also pins
    // the order of the first fields.
    EXPECT_EQ(text.rfind("{\"home_version\":2,\"game\":\"tavrin-lake\",\"ledger_signed\":1,\"ledger_day\":12,", 0), 0u);
    home_reset();
    ASSERT_TRUE(home_load());
    EXPECT_EQ(home_state.status, 0);
    // Writing the loaded state out again must give the same bytes, which catches any saved field
    // that the load drops or changes.
    EXPECT_EQ(home_to_text(), text);
    ASSERT_EQ(home_trophy_count(), 1);
    const HomeTrophy& t = home_state.trophies[0];
    EXPECT_EQ(t.title, "Second survey");
    EXPECT_EQ(t.paid, 200);
    EXPECT_EQ(t.grid[3], 5);
    EXPECT_EQ(t.legend, 1);
    EXPECT_EQ(home_state.purse, 200);
    EXPECT_EQ(home_state.wall_day[4], 17);
    EXPECT_EQ(home_state.yard_item[7], 6);
    EXPECT_EQ(home_state.yard_item[0], -1);
}

TEST_F(HomeFileTest, NewerHomeStaysByteIdentical) {
    const std::string newer = "{\"home_version\":3,\"game\":\"tavrin-lake\",\"trophies\":[],\"future\":[1,2]}";
    write(home_path(), newer);
    EXPECT_FALSE(home_load());
    EXPECT_EQ(home_state.status, 3);
    EXPECT_EQ(home_state.message,
              "This home was saved by a newer version of the game (format 3; this one reads 2). Update the game to see "
              "your trophies.");
    EXPECT_EQ(home_state.read_only, 1);
    EXPECT_FALSE(home_trophy_add("survey:1", "First", 2));
    EXPECT_FALSE(home_bank_run("survey:1"));
    home_legend_offer_mark(1, 0);
    // A record changed after the load is news the home does not hold yet, so the byte comparison
    // below would notice a trip save that wrote it there.
    records_state.mask[0] = 1;
    trip_save();  // the trip still saves; the home is not touched
    EXPECT_TRUE(file_exists(trip_path()));
    EXPECT_EQ(read(home_path()), newer);
    EXPECT_FALSE(file_exists(home_bak_path()));
}

TEST_F(HomeFileTest, DamagedHomeFallsBackOrIsKeptAside) {
    // Two saves are needed: the first creates the home file, the second turns that copy into the
    // backup. The differing purses, 77 and 78, show later which of the two was opened.
    home_state.purse = 77;
    ASSERT_TRUE(home_save());
    home_state.purse = 78;
    ASSERT_TRUE(home_save());  // home.bak.json now holds the purse of 77
    const std::string good = read(home_path());
    // Half of the text is no longer complete JSON, so the load has to go to the backup; it still
    // returns true, with status 2.
    write(home_path(), good.substr(0, good.size() / 2));
    EXPECT_TRUE(home_load());
    EXPECT_EQ(home_state.status, 2);
    EXPECT_EQ(home_state.message, "The home file was damaged; the last good copy was opened instead.");
    EXPECT_EQ(home_state.purse, 77);
    ASSERT_TRUE(home_save());
    // The save over the damaged file kept it aside first.
    EXPECT_EQ(read(user_data_dir() + "/home.damaged.json"), good.substr(0, good.size() / 2));
    home_reset();
    EXPECT_TRUE(home_load());
    EXPECT_EQ(home_state.status, 0);
    EXPECT_EQ(home_state.purse, 77);

    // Both damaged: read-only, neither file is written.
    write(home_path(), "{\"home_version\":2,");
    write(home_bak_path(), "[");
    EXPECT_FALSE(home_load());
    EXPECT_EQ(home_state.read_only, 1);
    EXPECT_EQ(home_state.message, "The home file is incomplete.");
    EXPECT_FALSE(home_save());
    EXPECT_EQ(read(home_path()), "{\"home_version\":2,");

    // Damaged and no backup: the damaged text is kept aside before the empty home is saved over it.
    file_delete(home_bak_path());
    const std::string cut = good.substr(0, good.size() - 3);
    write(home_path(), cut);
    // The read-only flag left by the previous load has to be cleared here, since with no backup to
    // protect the home may start empty and be saved.
    EXPECT_FALSE(home_load());
    EXPECT_EQ(home_state.read_only, 0);
    // The plain name already holds the half text from above, so this different text gets the
    // number 1. It is there right after the load, before any save.
    EXPECT_EQ(read(user_data_dir() + "/home.damaged.1.json"), cut);
    EXPECT_TRUE(home_save());
    EXPECT_EQ(read(user_data_dir() + "/home.damaged.1.json"), cut);
    EXPECT_FALSE(file_exists(user_data_dir() + "/home.damaged.2.json"));  // the same text is kept once
    EXPECT_FALSE(file_exists(home_bak_path()));  // a damaged file never becomes the backup

    // One case for each way to fail: a version below the first, valid JSON with no version, and
    // text that is not JSON. No backup exists by now, so none of them can be rescued.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"{\"home_version\":0}", "The home file is too old to read."},
        {"{\"trophies\":[]}", "The home file could not be read."},
        {"x", "The home file is incomplete."},
    };
    for (const Case& c : cases) {
        write(home_path(), c.text);
        EXPECT_FALSE(home_load()) << c.text;
        EXPECT_EQ(home_state.status, 2);
        EXPECT_EQ(home_state.message, c.message);
    }
}

TEST_F(HomeFileTest, VersionOneLegendBitsAndTheBackPayment) {
    write(home_path(), "{\"home_version\":1,\"lg_offered\":5,\"lg_claimed\":10}");
    ASSERT_TRUE(home_load());
    // Version 1 kept one bit per legend, version 2 keeps a group of four, so old bit k becomes bit
    // 4k: 5 has bits 0 and 2, giving 0 and 8; 10 has bits 1 and 3, giving 4 and 12.
    EXPECT_EQ(home_state.lg_offered, (1 << 0) | (1 << 8));
    EXPECT_EQ(home_state.lg_claimed, (1 << 4) | (1 << 12));
    Val two = json_object();
    EXPECT_EQ(home_migrate(two, 2), 2);

    write(home_path(),
          "{\"home_version\":2,\"ledger_signed\":1,\"trophies\":[{\"run\":\"ledger\",\"title\":\"L\",\"grade\":2,\"paid\":0}]}");
    ASSERT_TRUE(home_load());
    // The gold trophy accounts for 400, as its paid field shows; the other 100 of the purse is not
    // counted in that field. The save and reload below check that the payment is made once.
    EXPECT_EQ(home_state.purse, 500);
    EXPECT_EQ(home_state.trophies[0].paid, 400);
    ASSERT_TRUE(home_save());
    ASSERT_TRUE(home_load());
    EXPECT_EQ(home_state.purse, 500);

    // Raising bronze to gold pays the difference.
    ASSERT_TRUE(home_trophy_add("survey:3", "Third", 0));
    EXPECT_EQ(home_state.purse, 600);
    // Bronze had paid 100 and gold is worth 400, so 300 is added: 600 becomes 900. The title given
    // first stays.
    ASSERT_TRUE(home_trophy_add("survey:3", "Renamed", 2));
    EXPECT_EQ(home_state.purse, 900);
    EXPECT_EQ(home_state.trophies[1].title, "Third");
    // A lower grade for the same run is accepted but changes neither the stored gold nor the
    // purse.
    ASSERT_TRUE(home_trophy_add("survey:3", "Third", 1));
    EXPECT_EQ(home_state.trophies[1].grade, 2);
    EXPECT_EQ(home_state.purse, 900);
}

TEST_F(HomeFileTest, MergeBankingAndLegendOffers) {
    records_state.mask[1] = 2;
    records_state.best[1] = 70;
    records_state.fish[0] = 40;
    // The home keeps whole numbers and cuts the fraction off, so 5321.9 becomes 5321 and not 5322.
    records_state.longest = 5321.9f;
    records_state.best_nights = 3;
    records_state.seen[1] = 4;
    EXPECT_TRUE(home_merge());
    EXPECT_FALSE(home_merge());
    EXPECT_EQ(home_state.longest, 5321);
    EXPECT_TRUE(home_bank_run("survey:1"));
    // Banking the same run again reports success without adding its counts a second time: seen[1]
    // stays 4, not 8.
    EXPECT_TRUE(home_bank_run("survey:1"));
    EXPECT_EQ(home_state.seen[1], 4);
    EXPECT_EQ(home_life_total(1, "survey:1"), 4);
    // Survey 1 is already banked, so its total is the home's 4. Survey 2 is not, so the 4 in the
    // current records are added to make 8.
    EXPECT_EQ(home_life_total(1, "survey:2"), 8);
    records_state.mask[2] = 3;
    // One bit in mask[1] and two in mask[2] make three squares; the latter have not been merged
    // yet, and a square known to both home and records counts once.
    EXPECT_EQ(home_life_squares(), 3);

    home_state.lg_offered = 0x1777;
    home_state.lg_claimed = 0x0001;
    // The result is the lowest bit that is offered, unclaimed and outside the group the survey
    // plans itself. Bit 0 is claimed, so survey 0 gets 1.
    EXPECT_EQ(home_legend_offer_next(0), 1);
    EXPECT_EQ(home_legend_offer_next(1), 4);  // survey 1 plans the bear: bits 0-2 are skipped
    EXPECT_EQ(home_legend_offer_next(2), 1);  // survey 2 the fox: bits 8-10
    home_state.lg_offered = 0;
    home_legend_offer_mark(2, 1);
    // Legend 2, offer 1 is bit 2 * 4 + 1 = 9.
    EXPECT_EQ(home_state.lg_offered, 1 << 9);
    // Legend numbers out of range must leave the mask alone; 9 would mean bit 36.
    home_legend_offer_mark(-1, 0);
    home_legend_offer_mark(9, 0);
    EXPECT_EQ(home_state.lg_offered, 1 << 9);
}

TEST_F(HomeFileTest, PendingRunIsBankedOnContinue) {
    home_state.pending_run = "survey:4";
    home_state.pending_title = "Fourth";
    home_state.pending_grade = 1;
    clock_day = 8;
    trip_save();
    const Val saved = json_parse(read(trip_path()));
    EXPECT_EQ(json_as_text(json_object_get(saved, "run_pending")), "survey:4");
    // The second save turns the first trip file into a backup, so that the load below has two
    // files to remove.
    trip_save();
    ASSERT_TRUE(file_exists(trip_bak_path()));
    // With the pending run cleared from memory, the load can learn of it from the trip file alone.
    run_pending_clear();
    ASSERT_TRUE(trip_load());
    EXPECT_EQ(home_trophy_index("survey:4"), 0);
    EXPECT_EQ(home_state.purse, 200);
    EXPECT_FALSE(file_exists(trip_path()));
    EXPECT_FALSE(file_exists(trip_bak_path()));
    EXPECT_EQ(saved_trip_present, 0);
    EXPECT_TRUE(run_pending_key().empty());

    // Banking again finds the trophy and pays nothing more; a folder under a trip file's name stays.
    ASSERT_TRUE(mkdir_p(trip_bak_path()));
    write(trip_bak_path() + "/keep.txt", "mine");
    EXPECT_TRUE(home_commit_run("survey:4", "Fourth", 1));
    EXPECT_EQ(home_state.purse, 200);
    EXPECT_FALSE(file_exists(trip_path()));
    EXPECT_EQ(read(trip_bak_path() + "/keep.txt"), "mine");

    // A read-only home keeps the run pending and the trip files in place.
    home_state.read_only = 1;
    // The trip file was absent at the check above, so finding it afterwards shows that the refused
    // commit saved the trip itself.
    EXPECT_FALSE(home_commit_run("survey:5", "Fifth", 0));
    EXPECT_TRUE(file_exists(trip_path()));
    EXPECT_EQ(run_pending_key(), "survey:5");
}

}  // namespace
