/*
 * Checks how self-test results become report lines and what stops a run before its first test. The
 * verdict tests fill a SelftestResults by hand and compare the lines made from it with lists built
 * by the helpers here, so no self-test has to run for them. The runner test sets environment
 * variables and globals, calls selftest_run and compares the printed text. The runner keeps its
 * state in globals, so each case resets them first and the test puts the map and the test root
 * back at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/trip/maps.h"
#include "party/net_role.h"
#include "runtime/devswitch.h"
#include "runtime/userdir.h"
#include "selftest/selftest.h"
#include "support/tmpdir.h"

using tvtest::EnvGuard;

namespace {

// Every line of a whole run in order, each OK unless its name is in failed.
std::vector<std::string> lines_with(const std::vector<std::string>& failed) {
    std::vector<std::string> names = {"SELFTEST"};
    // Number 55 has no line in a whole run, which leaves 72 test lines and 74 with SAVE and MAPS.
    // The order matters, since the callers compare whole lists.
    for (int n = 2; n <= 73; ++n)
        if (n != 55) names.push_back("SELFTEST" + std::to_string(n));
    names.push_back("SAVE");
    names.push_back("MAPS");
    std::vector<std::string> out;
    for (const std::string& name : names) {
        bool bad = false;
        // A name in failed that is not among names changes nothing.
        for (const std::string& f : failed) bad = bad || f == name;
        out.push_back(name + (bad ? " FAILED" : " OK"));
    }
    return out;
}

// Both ends are included: range(43, 45) gives SELFTEST43, SELFTEST44 and SELFTEST45. Test 1 goes
// by the bare name, without its number.
std::vector<std::string> range(int from, int to) {
    std::vector<std::string> v;
    for (int n = from; n <= to; ++n) v.push_back(n == 1 ? "SELFTEST" : "SELFTEST" + std::to_string(n));
    return v;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

SelftestResults all_pass() {
    SelftestResults r{};
    // Fills the whole array, with slot 55 too, so a case that clears one slot has that zero as its
    // sole failure.
    for (int& t : r.test) t = 1;
    r.save = r.maps = 1;
    return r;
}

void reset_gate() {
    // The gate states return to -1 so that what one case set through R3D_DEV does not carry over
    // into the next.
    dev_switch_state = -1;
    r3d_dev_state = -1;
    net_role = 0;
}

}  // namespace

TEST(SelftestVerdicts, ChainTable) {
    // The rows show which failures spread. A failure from 1 to 45 fails its own line and the rest
    // up to 45, so test 43 takes 44 and 45 with it. Tests 46 and 72 fail alone. Test 73 takes SAVE
    // and MAPS along, SAVE takes MAPS, and MAPS takes nothing. A zero at 55 alters no line.
    struct Case {
        const char* what;
        int fails;  // a test number, SELFTEST_SAVE or SELFTEST_MAPS; 0 none
        std::vector<std::string> failed;
    } cases[] = {
        {"all pass", 0, {}},
        {"test 1 fails", 1, range(1, 45)},
        {"test 2 fails", 2, range(2, 45)},
        {"test 43 fails", 43, range(43, 45)},
        {"test 44 fails", 44, {"SELFTEST44", "SELFTEST45"}},
        {"test 45 fails", 45, {"SELFTEST45"}},
        {"test 46 fails", 46, {"SELFTEST46"}},
        {"test 55 fails", 55, {}},
        {"test 72 fails", 72, {"SELFTEST72"}},
        {"test 73 fails", 73, {"SELFTEST73", "SAVE", "MAPS"}},
        {"the trip-file test fails", SELFTEST_SAVE, {"SAVE", "MAPS"}},
        {"the map checks alone fail", SELFTEST_MAPS, {"MAPS"}},
    };
    for (const Case& c : cases) {
        SelftestResults r = all_pass();
        // SAVE and MAPS have fields of their own, so they are sorted out before fails is used as
        // an index into test.
        if (c.fails == SELFTEST_SAVE) r.save = 0;
        else if (c.fails == SELFTEST_MAPS) r.maps = 0;
        else if (c.fails) r.test[c.fails] = 0;
        EXPECT_EQ(selftest_verdicts(r), lines_with(c.failed)) << c.what;
    }
    // Test 13 is inside the chain like its neighbours.
    SelftestResults r = all_pass();
    r.test[13] = 0;
    EXPECT_EQ(selftest_verdicts(r), lines_with(range(13, 45)));
    // Only zero is a failure.
    r = all_pass();
    r.test[1] = -1;
    r.test[44] = 2;
    r.save = 7;
    EXPECT_EQ(selftest_verdicts(r), lines_with({}));
    // A failure among 1 to 45 and one at 73 together.
    r = all_pass();
    r.test[20] = 0;
    r.test[73] = 0;
    // The two failures spread separately: 20 to 45 fail, 46 to 72 stay OK, and 73 fails with SAVE
    // and MAPS behind it.
    EXPECT_EQ(selftest_verdicts(r), lines_with(range(20, 45) + range(73, 73) + std::vector<std::string>{"SAVE", "MAPS"}));
}

TEST(SelftestVerdicts, StandaloneRunsReportTheirOwnResult) {
    // The id is what selftest_only_id makes of the text. It is 0 for numbers past the last test
    // (74, 123), for trailing characters (5x) and for save in small letters. Number 55 still gives
    // its own id, though a whole run has no line for it.
    struct Case {
        const char* value;
        int id;
        const char* ok;
        const char* failed;
    } cases[] = {
        {"1", 1, "SELFTEST OK", "SELFTEST FAILED"},
        {"5", 5, "SELFTEST5 OK", "SELFTEST5 FAILED"},
        {"45", 45, "SELFTEST45 OK", "SELFTEST45 FAILED"},
        {"73", 73, "SELFTEST73 OK", "SELFTEST73 FAILED"},
        {"SAVE", SELFTEST_SAVE, "SAVE OK", "SAVE FAILED"},
        {"MAPS", SELFTEST_MAPS, "MAPS OK", "MAPS FAILED"},
        {"55", 55, "", ""},
        {"0", 0, "", ""},
        {"74", 0, "", ""},
        {"123", 0, "", ""},
        {"5x", 0, "", ""},
        {"save", 0, "", ""},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(selftest_only_id(c.value), c.id) << c.value;
        EXPECT_EQ(selftest_only_verdict(c.id, 1), c.ok) << c.value;
        EXPECT_EQ(selftest_only_verdict(c.id, 0), c.failed) << c.value;
    }
}

// The gate, the home-map check and a missing test root all end the run before any test.
TEST(SelftestRunner, GateHomeMapAndTestRoot) {
    // The cases look up tavrin and videz by id, so the maps have to be registered before the loop.
    maps_register();
    MapDef* const saved_map = map_current;
    const std::string saved_root = test_root;
    // The first four rows are stopped at the gate, by R3D_DEV being absent or 0, or by neither of
    // the other two variables asking for a test; selftest_ran stays 0. The later rows pass the
    // gate and end with a message, and that already counts as having run.
    struct Case {
        const char* dev;
        const char* selftest;
        const char* only;
        const char* map;
        const char* root;  // null: none could be made
        int ran;
        const char* out;
    } cases[] = {
        {nullptr, "1", nullptr, "tavrin", "/x", 0, ""},
        {"0", "1", nullptr, "tavrin", "/x", 0, ""},
        {"0", nullptr, "5", "tavrin", "/x", 0, ""},
        {"1", nullptr, nullptr, "tavrin", "/x", 0, ""},
        {"1", "1", nullptr, "videz", "/x", 1, "SELFTEST SKIPPED: booted on 'videz'; the self-tests run on Tavrin Vero\n"},
        {"1", nullptr, "SAVE", "videz", "/x", 1,
         "SELFTEST SKIPPED: booted on 'videz'; the self-tests run on Tavrin Vero\n"},
        {"1", "1", nullptr, "tavrin", nullptr, 1, "SELFTEST FAILED: no test root (why)\n"},
        {"1", nullptr, "MAPS", "tavrin", nullptr, 1, "SELFTEST FAILED: no test root (why)\n"},
    };
    for (const Case& c : cases) {
        // The guards last for one pass of the loop, so each case runs under its own three
        // variables.
        EnvGuard dev("R3D_DEV", c.dev);
        EnvGuard st("R3D_SELFTEST", c.selftest);
        EnvGuard only("R3D_SELFTEST_ONLY", c.only);
        reset_gate();
        map_current = mapdef_find(c.map);
        ASSERT_NE(map_current, nullptr);
        // A case without a root also gets a reason, and the text why comes back in the brackets of
        // the expected message.
        test_root = c.root ? c.root : "";
        test_root_error = c.root ? "" : "why";
        // Without this a flag left at 1 by an earlier case would hide what the present one does.
        selftest_ran = 0;
        // The capture spans both calls, so a message printed again by the second would make the
        // text differ.
        testing::internal::CaptureStdout();
        selftest_run();
        // A second call in the same process does nothing.
        selftest_run();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.dev << " " << c.map;
        EXPECT_EQ(selftest_ran, c.ran) << c.dev << " " << c.map;
    }
    map_current = saved_map;
    test_root = saved_root;
    test_root_error.clear();
    selftest_ran = 0;
    reset_gate();
}
