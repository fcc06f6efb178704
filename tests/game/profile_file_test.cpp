// The profile file: its marker and look keys, a foreign file left unapplied, a second write
// replacing the first without a backup, and the look keys inside the trip file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/hiker/looks.h"
#include "game/trip/profile.h"
#include "game/trip/trip_file.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "tests/support/tmpdir.h"

namespace {

// Profile files are written under a temporary directory that SetUp names in APPDATA. Both guards
// start from nullptr, and setenv then supplies the path. Members are destroyed in reverse order,
// so the guards go before the directory.
struct ProfileFileTest : ::testing::Test {
    tvtest::TmpDir dir{"tv-profile"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    tvtest::EnvGuard dev{"R3D_DEV", nullptr};
    // The tests write straight into the global current_look, so TearDown puts this copy back for
    // the next suite.
    CurrentLook kept;
    void SetUp() override {
        setenv("APPDATA", dir.path.c_str(), 1);
        kept = current_look;
    }
    void TearDown() override { current_look = kept; }
    std::string read(const std::string& path) const {
        std::string s;
        file_read_all(path, &s);
        return s;
    }
};

TEST_F(ProfileFileTest, WritesTheMarkerThenTheLookKeys) {
    current_look.name = "Sam";
    current_look.look.skin = 0;
    ASSERT_TRUE(profile_write());
    const std::string text = read(profile_path());
    // rfind from position 0 can match only at the very start, so this checks that the marker comes
    // first and that name and skin follow in that order.
    EXPECT_EQ(text.rfind("{\"profile\":1,\"name\":\"Sam\",\"skin\":0,", 0), 0u) << text;
    EXPECT_NE(text.find("\"tent_colour\":"), std::string::npos);

    current_look.name = "Ada";
    current_look.look.skin = 2;
    ASSERT_TRUE(profile_write());
    // These values are in neither written file, so finding Ada and 2 below proves that the read
    // applied the second write.
    current_look.name = "Other";
    current_look.look.skin = 1;
    ASSERT_TRUE(profile_read());
    EXPECT_EQ(current_look.name, "Ada");
    EXPECT_EQ(current_look.look.skin, 2);
    for (const char* extra : {"profile.bak.json", "profile.json.bak", "profile.json.tmp"})
        EXPECT_FALSE(file_exists(user_data_dir() + "/" + extra)) << extra;
    Look l{};
    look_current_fill(&l);
    EXPECT_EQ(l.skin, 2);
}

TEST_F(ProfileFileTest, ForeignOrMissingFilesAreNotApplied) {
    current_look.name = "Keep";
    EXPECT_FALSE(profile_read());
    // In turn: an object without the profile marker, text that does not parse, an array instead of
    // an object, and an empty file. Each must leave the name as it was.
    for (const char* text : {"{\"name\":\"Mallory\",\"skin\":3}", "not json", "[1]", ""}) {
        ASSERT_TRUE(file_write_atomic(profile_path(), text));
        EXPECT_FALSE(profile_read()) << text;
        EXPECT_EQ(current_look.name, "Keep") << text;
    }
}

TEST_F(ProfileFileTest, TheTripFileCarriesTheLookKeysInOrder) {
    Val obj = json_object();
    trip_write_player(obj);
    const std::vector<std::string>& k = obj.keys;
    // Position of a key in writing order, or -1 when absent. An absent name, tent_colour or gear
    // therefore fails the comparison where it stands on the right.
    auto at = [&k](const char* key) {
        for (size_t i = 0; i < k.size(); ++i)
            if (k[i] == key) return (int)i;
        return -1;
    };
    EXPECT_LT(at("hand"), at("name"));
    EXPECT_LT(at("name"), at("tent_colour"));
    EXPECT_LT(at("tent_colour"), at("gear"));
}

}  // namespace
