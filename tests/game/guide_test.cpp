// The objective guide on a small world: the day-one tasks, the bed, the legend step, the story's
// places and the water search; and the quest log's state line and file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/camp/camp_layout.h"
#include "game/camp/camp_objects.h"
#include "game/camp/pitches.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/compass.h"
#include "game/items/items.h"
#include "game/quests/guide.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/trip_start.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/devswitch.h"
#include "ui/settings.h"
#include "support/tmpdir.h"

namespace {

const float kPi = 3.14159265f;

struct Guide : testing::Test {
    MapDef def;
    MapDef* map_before = nullptr;
    float* saved_field = nullptr;
    void SetUp() override {
        map_before = map_current;
        saved_field = height_field;
        height_field = nullptr;  // flat ground at 0
        net_role = 0;
        survey_state = SurveyState{};
        story_init();
        story_reset();
        thing_list.clear();
        hiker_state = {};
        camp_ring = {};
        camp_pitches = {};
        camp_objects = {};
        first_day_checklist = 0;
        clock_day = 1;
        clock_hour = 8.0f;
        party_mode = 0;
        for (int& t : gear_tiers) t = 0;
        gear_tiers[0] = 4;
        compass_points_clear();
        guide_state = {};
        def = MapDef{};
        def.sea = -100.0f;
        map_current = &def;
    }
    void TearDown() override {
        height_field = saved_field;
        for (Thing* t : thing_list) delete t;
        thing_list.clear();
        camp_ring = {};
        camp_pitches = {};
        camp_objects = {};
        map_current = map_before;
        first_day_checklist = 0;
        for (int& t : gear_tiers) t = 0;
        compass_points_clear();
        survey_state = SurveyState{};
        story_init();
        story_reset();
    }
    // One chapter whose first step has the kind (sub), then an ordinary step with a place.
    static void arc_of(int kind, int sub) {
        story_arc_new();
        story_add_chapter("Test", "", 0, 0);
        story_add_step(kind, sub, 1, "First", "");
        story_add_step(2, 0, 1, "Then", "");
        story_state.chapter = 0;
        story_state.ch_done = 0;
    }
    Thing* thing(int kind, float x, float z, int id = 0) { return thing_new(kind, "", x, z, 0.0f, 0.0f, 1.5f, id); }
    void lake(float cx, float cz, float r) {
        ASSERT_GE(mapdef_add_zoza(&def, "lake", 1.0f, cx, cz, r, r), 0);
    }
};

TEST_F(Guide, DayOneTasksAndTheBed) {
    arc_of(2, 0);
    camp_ring.thing = thing(2, 5.0f, 5.0f);
    thing(4, 1000.0f, 0.0f);  // a branch 1000 m away is out of reach
    thing(5, 0.0f, 30.0f, 1000);
    struct Case {
        const char* what;
        int bits, task, has;
        float x, z;
    } cases[] = {
        {"firewood with no branch in reach", 0, 0, 0, 0, 0},
        {"the ring", 1, 1, 1, 5, 5},
        {"berries", 3, 2, 1, 0, 30},
        {"no dogbane anywhere", 15, 4, 0, 0, 0},
        {"the rope in the pack", 31, 5, 0, 0, 0},
        {"the first clear bit", 93, 1, 1, 5, 5},
        {"all seven done and no bed", 127, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        first_day_checklist = c.bits;
        guide_target_update();
        EXPECT_EQ(guide_state.task, c.task) << c.what;
        EXPECT_EQ(guide_state.has_target, c.has) << c.what;
        if (c.has) {
            EXPECT_EQ(guide_state.x, c.x) << c.what;
            EXPECT_EQ(guide_state.z, c.z) << c.what;
        }
    }
    // A branch under 1000 m is found.
    Thing* near = thing(4, 999.0f, 0.0f);
    first_day_checklist = 0;
    guide_target_update();
    EXPECT_EQ(guide_state.has_target, 1);
    EXPECT_EQ(guide_state.x, 999.0f);
    near->active = 0;

    // All seven done: the nearer of the own tent and a usable bedroll.
    first_day_checklist = 127;
    camp_pitches.made = 1;
    camp_pitches.own = 2;
    Thing* tent = thing(19, 20.0f, 0.0f);
    camp_pitches.slot[2].tent = tent;
    Thing* roll = thing(17, 0.0f, -10.0f);
    roll->owner = 3;  // another player's bedroll
    camp_objects.bedroll = roll;
    struct Bed {
        const char* what;
        int owner;
        float roll_z;
        float x;
    } beds[] = {
        {"another player's bedroll", 3, -10.0f, 20.0f},
        {"own bedroll nearer", 0, -10.0f, 0.0f},
        {"a world bedroll nearer", -1, -10.0f, 0.0f},
        {"equally near: the tent", 0, -20.0f, 20.0f},
        {"the tent nearer", 0, -30.0f, 20.0f},
    };
    for (const Bed& b : beds) {
        roll->owner = b.owner;
        roll->z = b.roll_z;
        guide_target_update();
        EXPECT_EQ(guide_state.task, -1) << b.what;
        ASSERT_EQ(guide_state.has_target, 1) << b.what;
        EXPECT_EQ(guide_state.x, b.x) << b.what;
    }
    camp_pitches.slot[2].tent = nullptr;
    roll->active = 0;
    guide_target_update();
    EXPECT_EQ(guide_state.has_target, 0);
}

TEST_F(Guide, ArcEndsLegendStepsAndStoryPlaces) {
    // After the last chapter: no target and no task, even on day one.
    story_state.chapter = story_chapter_count();
    guide_target_update();
    EXPECT_EQ(guide_state.has_target, 0);
    EXPECT_EQ(guide_state.task, -1);

    // The nights step past day one is not the checklist's business.
    arc_of(2, 0);
    clock_day = 2;
    guide_target_update();
    EXPECT_EQ(guide_state.task, -1);

    // A legend on film below Gentle: no target, though the story would name places.
    arc_of(13, 1);
    clock_day = 1;
    guide_target_update();
    EXPECT_EQ(guide_state.has_target, 0);
    EXPECT_EQ(guide_state.collecting, 0);

    // While collecting: of two equally near places the first stays, and a level-1 point is dropped
    // from both the guide and the compass.
    guide_state = {};
    guide_state.best_d2 = 1e9f;
    guide_state.collecting = 1;
    compass_point_add(30.0f, 40.0f, 3, 0, 0, 2, "first");
    compass_point_add(-50.0f, 0.0f, 4, 0, 0, 2, "second");
    compass_point_add(3.0f, 4.0f, 5, 0, 0, 1, "low");
    guide_state.collecting = 0;
    EXPECT_EQ(compass_points.count, 0);
    EXPECT_EQ(guide_state.x, 30.0f);
    EXPECT_EQ(guide_state.icon, 3);
    EXPECT_EQ(guide_state.best_d2, 2500.0f);
    // Not collecting, the compass takes the point.
    EXPECT_EQ(guide_mark_add(1.0f, 1.0f, 0, 2), 0);
}

TEST_F(Guide, WaterSearch) {
    arc_of(2, 0);
    first_day_checklist = 7;  // the lake
    struct Case {
        const char* what;
        float cz;
        int found;
    } cases[] = {
        {"water from 225 m", 300.0f, 1},
        {"water only from 240 m", 315.0f, 0},
    };
    for (const Case& c : cases) {
        def.lk_n = 0;
        lake(0.0f, c.cz, 76.0f);
        guide_target_update();
        EXPECT_EQ(guide_state.task, 3) << c.what;
        EXPECT_EQ(guide_state.has_target, c.found) << c.what;
        if (c.found) {
            EXPECT_NEAR(guide_state.z, 225.0f, 1e-3f) << c.what;
        }
        EXPECT_EQ(guide_state.water_best, 99999) << c.what;
    }
    // Two directions meeting water at 90 m: the one first from the camera's yaw, turning one way.
    def.lk_n = 0;
    hiker_state.cam_yaw = 0.5f;
    for (float deg : {30.0f, -30.0f}) {
        const float a = 0.5f + deg * kPi / 180.0f;
        lake(std::sin(a) * 120.0f, std::cos(a) * 120.0f, 35.0f);
    }
    guide_target_update();
    ASSERT_EQ(guide_state.has_target, 1);
    const float a = 0.5f + 30.0f * kPi / 180.0f;
    EXPECT_NEAR(guide_state.x, std::sin(a) * 90.0f, 1e-3f);
    EXPECT_NEAR(guide_state.z, std::cos(a) * 90.0f, 1e-3f);
}

// ---- quest log ----

struct QuestLog : Guide {
    // A folder of its own: ctest runs this suite's tests side by side.
    tvtest::TmpDir dir{"questlog"};
    std::string path = dir / "questlog.txt";
    void SetUp() override {
        Guide::SetUp();
        story_init();
        story_reset();
        std::remove(path.c_str());
        setenv("R3D_DEV", "1", 1);
        setenv("R3D_QUESTLOG", path.c_str(), 1);
        dev_switch_state = -1;
        quest_log_last.clear();
    }
    void TearDown() override {
        unsetenv("R3D_QUESTLOG");
        dev_switch_state = -1;
        std::remove(path.c_str());
        Guide::TearDown();
    }
    std::string file() const {
        std::string s;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char b[512];
            size_t n;
            while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
            std::fclose(f);
        }
        return s;
    }
    void frame() {
        guide_target_update();
        quest_log_text();
    }
};

TEST_F(QuestLog, LinesOfTheMainStory) {
    const std::string first =
        "role 0 arc 0/0 ch 0 done 0 steps 4 step 'Gather 5 firewood' prog '0/5' task -1 gmdone 0 day 1";
    frame();
    EXPECT_EQ(file(), first + "\n");
    // A steady state adds nothing.
    frame();
    frame();
    EXPECT_EQ(file(), first + "\n");

    // At the nights step with two day-one tasks done.
    story_state.ch_done = 7;
    first_day_checklist = 3;
    const std::string night =
        "role 0 arc 0/0 ch 0 done 7 steps 4 step 'Sleep the night' prog '' task 2 gmdone 3 day 1";
    frame();
    EXPECT_EQ(file(), first + "\n" + night + "\n");
    // A change and back adds two lines.
    first_day_checklist = 7;
    frame();
    first_day_checklist = 3;
    frame();
    const std::string three =
        "role 0 arc 0/0 ch 0 done 7 steps 4 step 'Sleep the night' prog '' task 3 gmdone 7 day 1";
    EXPECT_EQ(file(), first + "\n" + night + "\n" + three + "\n" + night + "\n");

    // A second run of the program appends after the first run's lines.
    quest_log_last.clear();
    frame();
    EXPECT_EQ(file(), first + "\n" + night + "\n" + three + "\n" + night + "\n" + night + "\n");

    // After the arc: the closing line, no progress and no steps.
    story_state.chapter = story_chapter_count();
    guide_target_update();
    EXPECT_EQ(quest_log_line(),
              "role 0 arc 0/0 ch 9 done 7 steps 0 step 'The ledger is signed.' prog '' task -1 gmdone 3 day 1");
}

TEST_F(QuestLog, SwitchOffOrFileUnwritable) {
    setenv("R3D_QUESTLOG", "/nonexistent-dir/q.txt", 1);
    dev_switch_state = -1;
    frame();  // skipped silently
    EXPECT_FALSE(quest_log_last.empty());
    unsetenv("R3D_QUESTLOG");
    dev_switch_state = -1;
    quest_log_last.clear();
    frame();
    EXPECT_TRUE(quest_log_last.empty());
    EXPECT_EQ(file(), "");
}

}  // namespace
