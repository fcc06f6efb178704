// The map-registry checks over the registry as built and over registries broken one field at a time.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/trip/maps.h"
#include "runtime/devswitch.h"
#include "selftest/selftest.h"

namespace {

// One run's return value and printed lines; result starts at -1, which is neither the pass value 1
// nor the failure value 0.
struct Checks {
    int result = -1;
    std::vector<std::string> lines;
};

// The checks report on standard output, so it is captured and split into lines, in the order
// printed and without the newlines.
Checks run_checks() {
    Checks r;
    testing::internal::CaptureStdout();
    r.result = maps_selfcheck();
    std::istringstream in(testing::internal::GetCapturedStdout());
    for (std::string l; std::getline(in, l);) r.lines.push_back(l);
    return r;
}

// Recognises both summary lines. The second is searched for in the middle because the number of
// maps stands before it; the failure line "maps: water bodies tavrin 5 videz 3" lacks that text
// and stays a failure.
bool is_summary(const std::string& l) {
    return l.rfind("maps: tavrin's lakes - ", 0) == 0 || l.find(" maps, water tavrin ") != std::string::npos;
}

std::vector<std::string> failures(const Checks& r) {
    std::vector<std::string> out;
    for (const std::string& l : r.lines)
        if (!is_summary(l)) out.push_back(l);
    return out;
}

// Looked up afresh on each use, so no test has to hold a pointer across maps_register.
MapDef* home() { return mapdef_find("tavrin"); }
MapDef* second() { return mapdef_find("videz"); }

// Tests edit the shared registry in place, so it is rebuilt both before and after each one.
// TearDown also runs when an assertion has ended the test early, which keeps a broken record from
// reaching the next test.
struct MapsSelfcheck : ::testing::Test {
    void SetUp() override {
        dev_switch_state = -1;
        maps_register();
    }
    void TearDown() override {
        dev_switch_state = -1;
        maps_register();
    }
};

}  // namespace

TEST_F(MapsSelfcheck, TheRegistryAsBuiltGivesOnlyTheSummary) {
    // The record current on entry is current again afterwards; the id text is never touched.
    map_current = second();
    map_current_id = "videz";
    const Checks r = run_checks();
    EXPECT_EQ(r.result, 1);
    const std::vector<std::string> want = {
        "maps: 2 maps, water tavrin 5 videz 2, videz lake 79 m over its sea",
        "maps: tavrin's lakes - Tavrin Vero 2919 m, Willow Vero 3327 m, Crater Vero 3074 m, West Tarn 2913 m"};
    EXPECT_EQ(r.lines, want);
    EXPECT_EQ(map_current, second());
    EXPECT_EQ(map_current_id, "videz");
}

// Tries an empty registry, one without its second entry and one without its first. Each must stop
// with a single line, no summary, and the current map left as it was.
TEST_F(MapsSelfcheck, AMissingMapEndsTheRunUntouched) {
    for (int drop = 0; drop < 3; ++drop) {
        maps_register();
        // The list holds pointers, so erasing an entry does not destroy the record, and the copy
        // still reaches it for map_current.
        std::vector<MapDef*> keep = map_list;
        if (drop == 0) map_list.clear();
        if (drop == 1) map_list.erase(map_list.begin() + 1);
        if (drop == 2) map_list.erase(map_list.begin());
        MapDef* entry = keep[1];
        map_current = entry;
        const Checks r = run_checks();
        EXPECT_EQ(r.result, 0) << drop;
        EXPECT_EQ(r.lines, std::vector<std::string>{"maps: a map is missing from the registry"}) << drop;
        EXPECT_EQ(map_current, entry) << drop;
    }
}

// One field broken, the failure lines it must give (the summary aside) and whether the run passes.
struct Broken {
    const char* what;
    // Runs on a freshly registered registry, just before the checks.
    std::function<void()> edit;
    // Must match in the order printed; an empty list means the edit is allowed and the run passes.
    std::vector<std::string> lines;
};

TEST_F(MapsSelfcheck, EachBrokenFieldGivesItsLine) {
    // Limits are tried on both sides. On the second map 2560 is still inside the survey and 2561
    // is not; a lake at 1400 m passes and one at 1400.5 m fails. A lake level with the sea, or a
    // main lake exactly 150 m over it, already fails.
    const std::vector<Broken> cases = {
        {"fish list empty", [] { second()->fish.clear(); },
         {"maps: videz fish or names incomplete", "maps: videz's fish are not its own"}},
        {"legend empty", [] { home()->legend = ""; },
         {"maps: tavrin fish or names incomplete", "maps: tavrin's legend moved"}},
        {"home trees west of the survey", [] { home()->tree_x0 = home()->origin_x - 4097.0f; },
         {"maps: tavrin trees outside the survey"}},
        {"home trees east of the survey are allowed", [] { home()->tree_x1 = 9000.0f; }, {}},
        {"second trees east of the survey", [] { second()->tree_x1 = 2561.0f; },
         {"maps: videz trees outside the survey"}},
        {"trees and start on the survey's edge", [] {
             second()->tree_x1 = 2560.0f;
             second()->start_x = 2560.0f;
         }, {}},
        {"start off the survey", [] { second()->start_z = -2561.0f; }, {"maps: videz starts off its survey"}},
        {"datum", [] { home()->dem_base = 2958.5f; }, {"maps: tavrin is not on the shared datum"}},
        {"no imagery", [] { second()->cover = ""; }, {"maps: videz has neither a photograph nor a cover mask"}},
        {"cover file missing", [] { second()->cover = "assets/usgs/nowhere.png"; },
         {"maps: videz cover mask assets/usgs/nowhere.png is missing"}},
        {"fog base", [] { second()->fog_base += 0.5f; },
         {"maps: videz fog base is not its water's offset from the datum"}},
        // A body past the lakes fails check h; its fog base is measured from the sea.
        {"reflects a lake it lacks", [] { second()->reflect_body = 2; },
         {"maps: videz reflects a body it does not have"}},
        {"reflects a negative body", [] { second()->reflect_body = -1; },
         {"maps: videz reflects a body it does not have"}},
        {"no animals", [] {
             for (int k = 0; k < MAP_SPECIES; ++k) second()->pop[k] = 0;
         }, {"maps: videz has no animals"}},
        // The sum is taken in 32-bit integers: 65536 x 65536 wraps to 0.
        {"animals wrapping to zero", [] {
             // The other species are cleared first, so the one product that wraps is the whole
             // sum.
             for (int k = 0; k < MAP_SPECIES; ++k) second()->pop[k] = second()->ranges[k] = 0;
             second()->pop[1] = second()->ranges[1] = 65536;
         }, {"maps: videz has no animals"}},
        {"a lake at the sea's level", [] { home()->lk_lvl[3] = home()->sea; },
         {"maps: tavrin lake 3 is not above its sea", "maps: tavrin's West Tarn is at an impossible height"}},
        {"a lake exactly at 1400 m", [] { home()->lk_lvl[1] = 1400.0f; }, {}},
        {"a lake above 1400 m", [] { home()->lk_lvl[1] = 1400.5f; },
         {"maps: tavrin's Willow Vero is at an impossible height"}},
        {"the main lake exactly 150 m over the sea", [] { home()->sea = home()->zoza_lvl - 150.0f; },
         {"maps: tavrin's lake is not well above its sea"}},
        // Boxes that only touch along x count as overlapping.
        {"touching lakes", [] {
             MapDef* t = home();
             // Puts the centres exactly both half-widths apart, so the boxes share an edge and no
             // area. The equal z in the next step leaves x alone to decide.
             t->lk_cx[3] = t->lk_cx[0] + t->lk_ex[0] + t->lk_ex[3];
             t->lk_cz[3] = t->lk_cz[0];
         }, {"maps: tavrin lakes Tavrin Vero and West Tarn overlap"}},
        {"a second lake on the second map", [] {
             // The count includes the sea: one lake and the sea make the expected 2, so this extra
             // lake makes 3.
             mapdef_add_zoza(second(), "Upper Pond", -700.0f, -1500.0f, -1500.0f, 50.0f, 50.0f);
         }, {"maps: water bodies tavrin 5 videz 3"}},
        {"the second map's lake apart from its main lake's level", [] { second()->lk_lvl[0] = -800.0f; },
         {"maps: videz's water lines answer in the wrong places"}},
        {"the second map's legend", [] { second()->legend = "Old Tavrin"; }, {"maps: videz's fish are not its own"}},
        {"the home lake's probe point dry", [] { home()->lk_cz[0] = 0.0f; },
         {"maps: tavrin's lake is not its own water"}},
        {"a home lake covering the lower valley", [] {
             MapDef* t = home();
             t->lk_cx[2] = 2400.0f;
             t->lk_cz[2] = -1200.0f;
         }, {"maps: tavrin's lower valley is not under the sea's line"}},
        {"a home lake's rim inside another lake", [] {
             MapDef* t = home();
             // At 1.08 half-widths the centre of West Tarn lies just outside Crater Vero. It keeps
             // its own water there, but the spot past Crater Vero's rim, which should answer with
             // the sea, now lies in West Tarn.
             t->lk_cx[3] = t->lk_cx[2] + 1.08f * t->lk_ex[2];
             t->lk_cz[3] = t->lk_cz[2];
         }, {"maps: tavrin lakes Crater Vero and West Tarn overlap", "maps: past Crater Vero's rim is not the sea's line"}},
        {"a home lake whose centre lies in an earlier lake", [] {
             MapDef* t = home();
             // With a shared centre the earlier lake answers first, so West Tarn is not found at
             // its own middle. The spot past its rim still lies in Crater Vero, which gives the
             // third line.
             t->lk_cx[3] = t->lk_cx[2];
             t->lk_cz[3] = t->lk_cz[2];
         }, {"maps: tavrin lakes Crater Vero and West Tarn overlap", "maps: tavrin's West Tarn is not its own water",
             "maps: past West Tarn's rim is not the sea's line"}},
    };
    for (const Broken& c : cases) {
        // Undoes the previous case's edit, so each case has just one thing broken.
        maps_register();
        c.edit();
        const Checks r = run_checks();
        EXPECT_EQ(failures(r), c.lines) << c.what;
        EXPECT_EQ(r.result, c.lines.empty() ? 1 : 0) << c.what;
        // Both summary lines are printed even when checks fail. failures() filters them out, so a
        // missing one would show only in this count.
        ASSERT_EQ(r.lines.size(), c.lines.size() + 2) << c.what;
    }
}

TEST_F(MapsSelfcheck, AThirdMapIsCheckedAndCounted) {
    // The new record joins the registry at once. Copying the second map over it gives valid fields
    // throughout but also that map's key, which has to be set again.
    MapDef* extra = mapdef_new("third", "Third", "");
    *extra = *second();
    extra->key = "third";
    extra->tree_x0 = -2561.0f;
    // Both the count and the names are emptied, so that the two lakes added next take the place of
    // the copied one.
    extra->lk_n = 0;
    extra->lk_names.clear();
    mapdef_add_zoza(extra, "A", 0.0f, 0.0f, 0.0f, 10.0f, 10.0f);
    // A spans x from -10 to 10 and B from 10 to 30, so they only touch at 10, which counts as
    // overlapping.
    mapdef_add_zoza(extra, "B", 0.0f, 20.0f, 0.0f, 10.0f, 10.0f);
    const Checks r = run_checks();
    EXPECT_EQ(r.result, 0);
    const std::vector<std::string> want = {
        "maps: third trees outside the survey",
        "maps: third lakes A and B overlap",
        "maps: 3 maps, water tavrin 5 videz 2, videz lake 79 m over its sea",
        "maps: tavrin's lakes - Tavrin Vero 2919 m, Willow Vero 3327 m, Crater Vero 3074 m, West Tarn 2913 m"};
    // The summary counts the third map but still lists water for tavrin and videz alone.
    EXPECT_EQ(r.lines, want);
}
