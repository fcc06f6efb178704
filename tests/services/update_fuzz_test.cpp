#include <gtest/gtest.h>

#include <string>

#include "runtime/devswitch.h"
#include "runtime/json.h"
#include "runtime/rnd.h"
#include "services/update.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;

// Cut and flipped feeds: the plan only ever names files inside the packages folder.
TEST(UpdateFeedFuzz, DamagedFeedsNeverEscapeThePackagesFolder) {
    EnvGuard dev("R3D_DEV", "1"), pk("R3D_UPDATE_PACKAGES", "/nonexistent-tv-fuzz");
    dev_switch_state = -1;
    const std::string seed =
        "{\"Assets\":[{\"PackageId\":\"TavrinZoza\",\"Version\":\"0.7.0\",\"Type\":\"Full\",\"FileName\":\"a.nupkg\","
        "\"SHA256\":\"AB\",\"Size\":100},{\"PackageId\":\"TavrinZoza\",\"Version\":\"0.6.0\",\"Type\":\"Delta\","
        "\"FileName\":\"../../etc/x\",\"SHA256\":\"AB\",\"Size\":2147483647}]}";
    rnd_seed(7);
    for (size_t cut = 0; cut <= seed.size(); ++cut) update_feed_pick(json_parse(seed.substr(0, cut)));
    const char flips[] = {'/', '\\', ':', '.', '"', ' ', '9', '-', '{', ']'};
    for (int round = 0; round < 3000; ++round) {
        std::string s = seed;
        for (int k = 0; k < 3; ++k) s[rnd_below((int)s.size())] = flips[rnd_below(10)];
        if (update_feed_pick(json_parse(s))) {
            for (const UpdateStep& st : update_run.plan) ASSERT_TRUE(update_name_ok(st.file)) << s;
        }
        version_newer(s, "0.5.1");
    }
    EXPECT_EQ(update_name_ok(".."), 0);
    EXPECT_EQ(update_name_ok("a\\b"), 0);
    EXPECT_EQ(update_name_ok("c:x"), 0);
    EXPECT_EQ(update_name_ok(""), 0);
    EXPECT_EQ(update_name_ok("TavrinZoza-0.7.0-full.nupkg"), 1);
    dev_switch_state = -1;
}
