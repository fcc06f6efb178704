// The side jobs' rules on a small map: holding still on the meadow spot, the morning rounds and their
// window, the caches' rewards with a full pack, water samples and their spacing, the marmots'
// afternoon, the fire watch's hours, leading the lost hiker to Ada, and the photo hours.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/compass.h"
#include "game/items/effects.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/life/senses.h"
#include "game/life/species.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "render3d/models/actor.h"
#include "runtime/json.h"
#include "render3d/scene/terrain_height.h"
#include "ui/bindings.h"
#include "ui/settings.h"
#include "ui/ui_frame.h"

namespace {

// Matches a whole toast line exactly, so a change of wording in the rules fails these tests. A
// match is not consumed: when the same text may already be showing, call toast_clear() first or
// the check passes on the older line.
bool toasted(const std::string& t) {
    for (int i = 0; i < toast_lines.count; ++i)
        if (toast_lines.text[i] == t) return true;
    return false;
}

// A flat map at height 0 whose sea lies 10 m below; one lake (level 5) round (0, -300), 400 m by 100 m.
struct SideRulesTest : ::testing::Test {
    // The global map_current points at this member during a test, so TearDown has to put the old
    // pointer back before the fixture is destroyed.
    MapDef map;
    MapDef* keep_map = nullptr;
    float* keep_field = nullptr;
    // These two vectors own what animal() allocates. The game's animal_list holds the same
    // pointers without owning them, so a test may clear that list at any point and TearDown still
    // frees everything.
    std::vector<Animal*> animals;
    std::vector<Actor*> actors;
    void SetUp() override {
        map.key = "flat";
        map.sea = -10.0f;
        map.lk_n = 1;
        map.lk_lvl[0] = 5.0f;
        map.lk_cx[0] = 0.0f;
        map.lk_cz[0] = -300.0f;
        map.lk_ex[0] = 400.0f;
        map.lk_ez[0] = 100.0f;
        keep_map = map_current;
        keep_field = height_field;
        map_current = &map;
        height_field = nullptr;
        items_init();
        effects_clear();
        species_init();
        side_jobs_init();
        side_jobs_reset();
        thing_list.clear();
        animal_list.clear();
        hiker_state = {};
        // Town, camp and hiker all start at the origin, so coordinates in the tests read directly
        // as distances from them.
        town_pos = {0.0f, 0.0f, 0.0f};
        camp_spawn = {0.0f, 0.0f, 0.0f};
        for (int& c : pack_counts) c = 0;
        money = rep = party_rep = 0;
        party_mode = net_role = 0;
        settings_autosave_every = 0;
        survey_state = SurveyState{};
        fire_state = {0, 0.0f};
        ride_mode = 0;
        // 08:00 lies inside the morning rounds' window and outside the marmots' afternoon. Tests
        // that depend on the hour set their own.
        clock_hour = 8.0f;
        toast_clear();
    }
    void TearDown() override {
        map_current = keep_map;
        height_field = keep_field;
        // The game's global lists are emptied before the deletes below, so none of them is left
        // holding a freed animal.
        thing_list.clear();
        animal_list.clear();
        side_markers.clear();
        side_crates.clear();
        for (Animal* a : animals) delete a;
        for (Actor* a : actors) delete a;
    }
    // Puts a living animal with a visible actor into the game's list. The fixture keeps ownership,
    // so callers must not delete the result. The default alert of 0 is a calm animal; the tests
    // use 50 and 60 for an alarmed one.
    Animal* animal(int sp, float x, float z, float alert = 0.0f) {
        Animal* a = new Animal{};
        Actor* ac = new Actor{};
        ac->visible = 1;
        a->sp = sp;
        a->alive = 1;
        a->x = x;
        a->z = z;
        a->alert = alert;
        a->actor = ac;
        animals.push_back(a);
        actors.push_back(ac);
        animal_list.push_back(a);
        return a;
    }
    // Starts a job without going through the vendor's list. State 1 is under way, 2 is done, and 3
    // is ready to hand in, as with the water samples. The setup call comes last and provides what
    // the job needs in the world, such as the four markers of job 1 or the three crates of job 2.
    static void take(int job) {
        side_job_state.state[job] = 1;
        side_job_state.progress[job] = 0;
        side_job_setup(job);
    }
};

TEST_F(SideRulesTest, StillOnTheSpotCallsTheDeerOnlyPast45Seconds) {
    take(0);
    hiker_state.x = side_spot.x + 1.0f;
    hiker_state.z = side_spot.z;
    // Whole seconds add up exactly in a float, so the sum is 45.0 with no rounding. That makes the
    // next check a true test of the boundary: 45.0 does not call the deer, and 0.01 s more does.
    for (int i = 0; i < 45; ++i) side_jobs_tick(0, 1.0f);
    EXPECT_FLOAT_EQ(side_still, 45.0f);
    EXPECT_EQ(side_job_state.progress[0], 0) << "45.0 s is not enough";
    side_jobs_tick(0, 0.01f);
    EXPECT_EQ(side_job_state.progress[0], 1);
    EXPECT_TRUE(toasted("Something moves at the edge of the meadow. Keep still; the camera."));

    // Each case starts with 10 s held and runs one tick of 1 s. Holding still gives 11, an alarmed
    // animal takes 2 s off and gives 8, and a pause leaves 10. Off the spot, a speed of 0.3 still
    // pauses the count while 0.31 resets it.
    struct Case {
        const char* what;
        float speed;
        int jumping;
        float off;  // metres from the spot
        float alert;
        float still_after;
        const char* toast;
    } cases[] = {
        {"still on the spot", 0.0f, 0, 1.0f, 0.0f, 11.0f, nullptr},
        {"a jump does not count", 0.0f, 1, 1.0f, 0.0f, 10.0f, nullptr},
        {"off the spot slowly: kept", 0.3f, 0, 5.0f, 0.0f, 10.0f, nullptr},
        {"moving off fast: reset", 0.31f, 0, 5.0f, 0.0f, 0.0f, "You moved. Start again."},
        {"an alarmed animal near: falls", 0.0f, 0, 1.0f, 50.0f, 8.0f, nullptr},
        {"a calm animal near: grows", 0.0f, 0, 1.0f, 10.0f, 11.0f, nullptr},
    };
    for (const Case& c : cases) {
        // The part above left progress at 1, the deer already called, so it goes back to 0 for the
        // count to run again.
        side_job_state.progress[0] = 0;
        side_still = 10.0f;
        // Drops the previous case's animal, whose alarm would otherwise carry into this one.
        animal_list.clear();
        if (c.alert > 0.0f) animal(3, side_spot.x + 50.0f, side_spot.z, c.alert);
        toast_clear();
        hiker_state.x = side_spot.x + c.off;
        hiker_state.speed = c.speed;
        hiker_state.jumping = c.jumping;
        side_jobs_tick(0, 1.0f);
        EXPECT_FLOAT_EQ(side_still, c.still_after) << c.what;
        if (c.toast) {
            EXPECT_TRUE(toasted(c.toast)) << c.what;
        }
    }
    // The deer's photo completes the job once it has been called.
    side_job_state.progress[0] = 1;
    // The argument tells what the photo shows. Value 1 completes this job and value 2 does not;
    // the photo-hours test further down uses 2 for job 10.
    side_jobs_photo_event(2);
    EXPECT_EQ(side_job_state.state[0], 1);
    side_jobs_photo_event(1);
    EXPECT_EQ(side_job_state.state[0], 2);
}

TEST_F(SideRulesTest, RoundsInTheMorningWindow) {
    take(1);
    ASSERT_EQ(side_markers.size(), 4u);
    // The start of the window is itself excluded: at exactly 05:30 the marker is refused, although
    // the prompt names that time.
    clock_hour = 5.5f;
    side_job_thing_use(side_markers[0]);
    EXPECT_TRUE(toasted("Ada wants these looked at in the morning: between half five and nine."));
    EXPECT_STREQ(side_job_thing_prompt(side_markers[0]), "The rounds are a morning job: 05:30 to 09:00");
    clock_hour = 8.5f;
    // Progress is a bit mask with one bit per marker index: markers 0, 2 and 3 give 1 + 4 + 8 =
    // 13. The toast counts from one, so index 3 is "Marker 4", and "3 of 4" is the number of bits
    // set.
    for (int j : {0, 2, 3}) side_job_thing_use(side_markers[j]);
    EXPECT_EQ(side_job_state.progress[1], 13);
    EXPECT_TRUE(toasted("Marker 4 logged. 3 of 4."));
    EXPECT_FALSE(side_markers[2]->active);
    side_job_thing_use(side_markers[2]);
    EXPECT_EQ(side_job_state.progress[1], 13) << "a logged marker does nothing";
    // No fourth by nine: the first step at 09:00 wipes the three and shows the markers again.
    clock_hour = 8.99f;
    side_jobs_tick(1, 0.1f);
    EXPECT_EQ(side_job_state.progress[1], 13);
    clock_hour = 9.0f;
    side_jobs_tick(1, 0.1f);
    EXPECT_EQ(side_job_state.progress[1], 0);
    EXPECT_TRUE(toasted("Too late in the day for the rounds. Again before nine tomorrow."));
    for (const Thing* m : side_markers) EXPECT_TRUE(m->active);
    // All four by 08:59 completes.
    clock_hour = 8.98f;
    // The fourth marker finishes the job on the spot, moving it straight to state 2 and paying 80
    // with no handing in.
    for (int j = 0; j < 4; ++j) side_job_thing_use(side_markers[j]);
    EXPECT_TRUE(toasted("All four logged. Mateo will want to hear it."));
    EXPECT_EQ(side_job_state.state[1], 2);
    EXPECT_EQ(money, 80);
}

TEST_F(SideRulesTest, CachesPayWithAFullPack) {
    take(2);
    ASSERT_EQ(side_crates.size(), 3u);
    EXPECT_NE(std::string(side_job_thing_prompt(side_crates[0])).find("] Open the cache"), std::string::npos);
    // Slot 4 is rope and slot 16 is batteries. With both full, the cache must add neither, yet it
    // still pays its $25, names both items in the toast and counts as opened.
    pack_counts[4] = carry_capacity(4);
    pack_counts[16] = carry_capacity(16);
    side_job_thing_use(side_crates[1]);
    EXPECT_EQ(money, 25) << "the money comes even with no room";
    EXPECT_EQ(pack_counts[4], carry_capacity(4));
    EXPECT_TRUE(toasted("The cache: rope, a battery and $25."));
    EXPECT_FALSE(side_crates[1]->active);
    // One bit per crate, as with the markers: crate index 1 sets the value 2.
    EXPECT_EQ(side_job_state.progress[2], 2);
    pack_counts[4] = carry_capacity(4) - 1;
    pack_counts[16] = 0;
    side_job_thing_use(side_crates[0]);
    EXPECT_EQ(pack_counts[16], 1);
    EXPECT_TRUE(toasted("The cache: a battery and $25."));
    side_job_thing_use(side_crates[2]);
    EXPECT_EQ(pack_counts[12], 1);
    EXPECT_TRUE(toasted("The cache: a spinner lure, a battery and $25."));
    EXPECT_EQ(side_job_state.state[2], 2);
    // Three caches at $25 make 75, and completing the job adds 70.
    EXPECT_EQ(money, 75 + 70);
    // An emptied second cache with room for one rope gives one.
    side_job_state.state[2] = 1;
    side_job_state.progress[2] = 0;
    side_job_setup(2);
    pack_counts[4] = carry_capacity(4) - 1;
    side_job_thing_use(side_crates[1]);
    EXPECT_EQ(pack_counts[4], carry_capacity(4));
}

TEST_F(SideRulesTest, WaterSamplesStandApartAndWaitForAda) {
    const std::string key = std::string("[") + binding_text(6) + "]";
    // Slot 21 holds empty bottles and slot 22 filled ones. Seven are enough for one fill before
    // the job and the five steps below, with one left over.
    pack_counts[21] = 7;
    hiker_state.z = -300.0f;  // in the lake: water ahead
    EXPECT_EQ(std::string(side_job_prompt()), key + " Fill a bottle");
    EXPECT_TRUE(side_job_use());
    EXPECT_TRUE(toasted("A bottle of lake water.")) << "filling is open without the job";
    take(6);
    // The bottle filled before the job was taken does not count towards it, hence 0/3.
    EXPECT_EQ(std::string(side_job_prompt()), key + " Fill a bottle (sample 0/3)");
    // Spacing is measured to the samples already taken. At x = 100 the first sample is 100 m away,
    // which is too close; at 130 it is far enough. The point (260, -260) lies about 136 m from the
    // second sample at (130, -300). Once three are taken, a further fill is ordinary lake water.
    struct Step {
        float x;
        const char* toast;
        int samples;
    } steps[] = {
        {0.0f, "Sample 1 of 3.", 1},
        {100.0f, "A bottle of water. Ada wants her samples further apart than this.", 1},
        {130.0f, "Sample 2 of 3.", 2},
        {260.0f, "Three samples. Take them to Ada.", 3},
        {-200.0f, "A bottle of lake water.", 3},
    };
    for (const Step& st : steps) {
        toast_clear();
        hiker_state.x = st.x;
        hiker_state.z = st.x == 260.0f ? -300.0f + 40.0f : -300.0f;
        EXPECT_TRUE(side_job_use()) << st.x;
        EXPECT_TRUE(toasted(st.toast)) << st.x;
        EXPECT_EQ(side_samples.n, st.samples) << st.x;
    }
    // This job stops at state 3 and not 2, because the samples still have to be handed to Ada.
    EXPECT_EQ(side_job_state.state[6], 3);
    // One fill before the job plus five steps make 6, so the bottle taken too close to a sample
    // was used up as well.
    EXPECT_EQ(pack_counts[22], 6) << "every bottle became a sample";
    EXPECT_EQ(pack_counts[21], 1);
    // On dry ground or on the horse there is nothing to fill.
    hiker_state.z = 0.0f;
    EXPECT_FALSE(side_job_use());
    EXPECT_STREQ(side_job_prompt(), "");
}

TEST_F(SideRulesTest, MarmotsCountInTheAfternoonOnly) {
    take(8);
    // Species 4 is the marmot. The four stand at x = 0, 3, 6 and 9, the farthest about 10.3 m from
    // the hiker at the origin, and all are within counting range.
    for (int i = 0; i < 4; ++i) animal(4, 3.0f * (float)i, 5.0f);
    clock_hour = 12.0f;
    EXPECT_FALSE(side_job_use()) << "12:00 is not inside the window";
    clock_hour = 17.5f;
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(side_job_use());
        EXPECT_TRUE(toasted("Marmot " + std::to_string(n) + " of 4."));
    }
    // The result is an index into animal_list. Three are counted, so the fourth, at index 3, is
    // the one left to offer.
    EXPECT_EQ(side_job_marmot_near(), 3) << "counted marmots are not offered again";
    clock_hour = 18.0f;
    side_jobs_tick(8, 0.1f);
    EXPECT_EQ(side_job_state.progress[8], 3) << "at 18:00 nothing yet";
    // The reset needs an hour past 18:00, not 18:00 itself. It clears the remembered marmots to -1
    // as well as the count, so the same four animals can be counted again below.
    clock_hour = 18.01f;
    side_jobs_tick(8, 0.1f);
    EXPECT_EQ(side_job_state.progress[8], 0);
    EXPECT_EQ(side_marmots[0], -1);
    EXPECT_TRUE(toasted("The marmots went in. Count again tomorrow afternoon."));
    // The Night Shift moves the window to the evening; four complete the job.
    survey_state.arc = 1;
    survey_state.rule = 6;
    clock_hour = 21.0f;
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(side_job_use());
    EXPECT_EQ(side_job_state.state[8], 2);
}

// The watch looks at the fire when the whole hour changes. In the first case the change from 19 to
// 20 finds it lit and starts the watch, and the change to 6 finds it lit and completes the job. In
// the second the fire is out at 20:00; lighting it at 20:30 falls within the same hour, so no
// watch starts.
TEST_F(SideRulesTest, FireWatchSeesTheHourChanges) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, int>> hours;  // hour, fire lit
        int progress, state;
    } cases[] = {
        {"lit at 20:00 and kept to 06:00", {{19.9f, 1}, {20.0f, 1}, {23.5f, 1}, {2.0f, 1}, {6.0f, 1}}, 1, 2},
        {"lit at 20:30: too late", {{19.5f, 0}, {20.0f, 0}, {20.5f, 1}, {21.0f, 1}, {6.0f, 1}}, 0, 1},
        {"out at 23:00", {{20.0f, 1}, {23.0f, 0}, {6.0f, 1}}, 0, 1},
        {"out at 06:00", {{20.0f, 1}, {5.0f, 1}, {6.0f, 0}}, 0, 1},
    };
    for (const Case& c : cases) {
        side_job_state.state[9] = 1;
        side_job_state.progress[9] = 0;
        // Forgets the last hour seen, so that the previous case's 06:00 does not carry over.
        side_watch_hour = -1;
        for (const auto& [h, lit] : c.hours) {
            clock_hour = h;
            fire_state.lit = lit;
            side_jobs_tick(9, 0.1f);
        }
        EXPECT_EQ(side_job_state.progress[9], c.progress) << c.what;
        EXPECT_EQ(side_job_state.state[9], c.state) << c.what;
    }
}

TEST_F(SideRulesTest, LostHikerFollowsToAda) {
    Thing* ada = thing_new(11, "", 200.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0);
    take(4);
    ASSERT_NE(side_hiker.thing, nullptr);
    // The figure is moved to the origin so that its way to Ada, 200 m along x, is known wherever
    // the setup placed it.
    side_hiker.x = 0.0f;
    side_hiker.z = 0.0f;
    const std::string key = std::string("[") + binding_text(6) + "]";
    EXPECT_EQ(std::string(side_job_thing_prompt(side_hiker.thing)), key + " \"Come on, I'll walk you down\"");
    side_job_thing_use(side_hiker.thing);
    EXPECT_EQ(side_job_state.progress[4], 1);
    // Leader 0 is the player of this solo game.
    EXPECT_EQ(sp_leader, 0);
    EXPECT_TRUE(toasted("\"Thank god. My ankle's gone. Lead on, I'll keep up.\""));
    EXPECT_STREQ(side_job_thing_prompt(side_hiker.thing), "The hiker follows you");
    // The conversation above needs no model, so it is checked before the skip; the walking below
    // needs the actor.
    if (!lost_hiker_actor) GTEST_SKIP() << "no body model: the figure does not walk";
    // The hiker leads it to Ada's post.
    hiker_state.x = 20.0f;
    side_jobs_tick(4, 0.1f);
    EXPECT_GT(side_hiker.x, 0.0f);
    EXPECT_EQ(sidejob_figure_walking, 1);
    // The hiker is kept 10 m ahead on the way to Ada, and the loop ends as soon as the job leaves
    // state 1. The cap of 5000 steps of 0.05 s is 250 s, in which the figure has to cover the
    // roughly 188 m to within 12 m of her.
    for (int i = 0; i < 5000 && side_job_state.state[4] == 1; ++i) {
        hiker_state.x = side_hiker.x + 10.0f;
        side_jobs_tick(4, 0.05f);
    }
    EXPECT_EQ(side_job_state.state[4], 2);
    EXPECT_LT(std::hypot(side_hiker.x - ada->x, side_hiker.z - ada->z), 12.0f);
    EXPECT_TRUE(toasted("Ada takes the hiker's arm. \"You did right.\""));
}

TEST_F(SideRulesTest, PhotosCountOnlyInTheirHours) {
    side_job_state.state[10] = 1;
    // Both ends of the photo hours are excluded: 05:00 and 07:00 do not count.
    for (float h : {5.0f, 7.0f}) {
        clock_hour = h;
        side_jobs_photo_event(2);
        EXPECT_EQ(side_job_state.state[10], 1) << h;
    }
    // A recheck goes through photos already on the roll, using the hour stored with each. Neither
    // entry qualifies at first: the first has the right subject at 07:00, the second was taken in
    // the hours but shows something else. Moving the first to 6.99 completes the job.
    photo_roll.count = 2;
    photo_roll.mask[0] = 2;
    photo_roll.hour[0] = 7.0f;
    photo_roll.mask[1] = 1;
    photo_roll.hour[1] = 6.0f;
    side_jobs_recheck();
    EXPECT_EQ(side_job_state.state[10], 1);
    photo_roll.hour[0] = 6.99f;
    side_jobs_recheck();
    EXPECT_EQ(side_job_state.state[10], 2);
    // The fixture does not reset the photo roll, so it is emptied here for the tests that follow.
    photo_roll.count = 0;
    // Night sky on a recheck while story flag 6 is set.
    side_job_state.state[3] = 1;
    const int keep = story_flags;
    story_flags = 0;
    side_jobs_recheck();
    EXPECT_EQ(side_job_state.state[3], 1);
    story_flags = 1 << 6;
    side_jobs_recheck();
    EXPECT_EQ(side_job_state.state[3], 2);
    story_flags = keep;
}

// ---- the trip keys

TEST_F(SideRulesTest, KeysBringBackSamplesMarkersAndCrates) {
    take(6);
    side_samples = {{-12.3456f, 130.0f, 0.0f}, {-300.0f, -300.0f, 0.0f}, 2};  // x, then z
    take(1);
    // The value 5 is bits 0 and 2, so after loading markers 0 and 2 must be hidden and 1 and 3
    // showing.
    side_job_state.progress[1] = 5;
    sp_party_seed = 777;
    take(2);
    std::vector<std::pair<float, float>> crates;
    for (const Thing* c : side_crates) crates.push_back({c->x, c->z});
    side_job_state.progress[2] = 1;
    side_job_state.done = 4;
    sp_seed = 4321;
    Val trip = json_object();
    side_jobs_save(trip);
    // State and progress for each of the eleven jobs, 0 to 10, as one flat array of 22 numbers.
    EXPECT_EQ(json_len(json_object_get(trip, "side")), 22);
    // Positions are saved as whole millimetres, x and z in turn: -12.3456 m becomes -12345 and
    // loads as -12.345.
    EXPECT_EQ(json_as_int(json_at(json_object_get(trip, "sp_water"), 0)), -12345) << "cut toward zero";

    // The live values are wiped or changed first, so that what is checked below can have come from
    // the saved keys alone.
    side_jobs_reset();
    side_samples = {};
    sp_seed = 1;
    side_jobs_load(trip);
    EXPECT_EQ(side_job_state.done, 4);
    EXPECT_EQ(sp_seed, 4321);
    EXPECT_EQ(side_samples.n, 2);
    EXPECT_NEAR(side_samples.x[0], -12.345f, 0.0001f);
    EXPECT_FLOAT_EQ(side_samples.z[1], -300.0f);
    ASSERT_EQ(side_markers.size(), 4u);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(side_markers[j]->active, j == 1 || j == 3) << j;
    ASSERT_EQ(side_crates.size(), 3u);
    EXPECT_FALSE(side_crates[0]->active);
    // Compared with exact equality: loading has to lay the crates in the very same places, not
    // just near them.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(std::make_pair(side_crates[j]->x, side_crates[j]->z), crates[j]) << j;
    // The next bottle is measured against the two points brought back.
    pack_counts[21] = 1;
    // This point is about 112 m from the first restored sample but 30 m from the second, so it is
    // refused.
    hiker_state.x = 100.0f;
    hiker_state.z = -300.0f;
    toast_clear();
    EXPECT_TRUE(side_job_use());
    EXPECT_TRUE(toasted("A bottle of water. Ada wants her samples further apart than this."));
}

TEST_F(SideRulesTest, KeysMissingOrDamaged) {
    sp_seed = 99;
    side_job_state.state[3] = 1;
    Val none = json_parse("{\"side_done\":2}");
    side_jobs_load(none);
    EXPECT_EQ(side_job_state.state[3], 0);
    EXPECT_EQ(side_job_state.done, 2);
    EXPECT_EQ(sp_seed, 99) << "without \"side\" the seed is left as it was";

    // Nine pairs of state and progress, for jobs 0 to 8. State 7 for job 0 is out of range and
    // becomes 0, and job 8's progress of 99 is held to 4. The sample count of 9 is held to the
    // three places there are, although the array brings a single point.
    Val bad = json_parse("{\"side\":[7,0, 2,0, 0,0, 3,0, 0,0, 0,0, 0,0, 0,0, 2,99],\"sp_water_n\":9,"
                         "\"sp_water\":[1000,2000]}");
    side_jobs_load(bad);
    EXPECT_EQ(side_job_state.state[0], 0) << "a state outside 0..3";
    EXPECT_EQ(side_job_state.state[1], 2);
    EXPECT_EQ(side_job_state.state[3], 3);
    EXPECT_EQ(side_job_state.progress[8], 4) << "the marmot count holds to its four slots";
    EXPECT_EQ(side_job_state.state[9], 0) << "a short array leaves the rest at 0";
    EXPECT_EQ(side_samples.n, 3);
    EXPECT_FLOAT_EQ(side_samples.x[0], 1.0f);
    EXPECT_FLOAT_EQ(side_samples.z[0], 2.0f);
    EXPECT_EQ(sp_seed, 1) << "\"sp_seed\" missing: 1";
}

// ---- the tracker, the compass points and the panel

TEST_F(SideRulesTest, TrackerLines) {
    struct Case {
        const char* what;
        int job;
        std::function<void()> set;
        std::string line;
    } cases[] = {
        {"held 12.7 s", 0, [] { side_still = 12.7f; }, "Hold still on the spot: 12/45 s"},
        {"the deer called", 0, [] { side_job_state.progress[0] = 1; }, "The deer is coming. Take a photo of it."},
        {"rounds before the window", 1, [] { clock_hour = 5.0f; }, "The four markers, 05:30 to 09:00 (0/4 this morning)"},
        {"rounds at six, one logged", 1, [] { clock_hour = 6.0f; side_job_state.progress[1] = 4; },
         "Log the trail markers: 1/4, by 09:00"},
        {"samples ready", 6, [] { side_job_state.state[6] = 3; }, "Bring the three samples to Ada"},
        {"samples under way", 6, [] { side_samples.n = 1; pack_counts[21] = 2; },
         "Samples 1/3; bottles in the pack: 2"},
        {"birds", 5, [] { side_job_state.progress[5] = (1 << 6) | (1 << 8) | 1; }, "Birds identified: 2/3 (E within 25 m)"},
        {"fire watch", 9, [] { side_job_state.progress[9] = 1; }, "On watch: keep the fire burning until 06:00"},
        {"outside the table", 11, [] {}, ""},
    };
    // The reset has to come before set(), or it would wipe what the case has just written. The
    // expected lines show that seconds are cut, not rounded (12.7 reads 12), and that progress 4
    // for the rounds is one marked bit, hence 1/4.
    for (const Case& c : cases) {
        side_jobs_reset();
        c.set();
        EXPECT_EQ(side_job_tracker_text(c.job), c.line) << c.what;
    }
    // An alarmed animal near the hiker changes the meadow line.
    side_jobs_reset();
    side_still = 3.2f;
    animal(2, 20.0f, 0.0f, 60.0f);
    EXPECT_EQ(side_job_tracker_text(0), "Something out there has its head up. 3/45 s");
}

TEST_F(SideRulesTest, CacheLineWalksTheUnopenedCaches) {
    // Signs 0..2 placed north of, west of and at the camp; the crates as the setup lays them.
    thing_new(6, "", 0.0f, -50.0f, 0.0f, 0.0f, 2.6f, 0);
    thing_new(6, "", -50.0f, 0.0f, 0.0f, 0.0f, 2.6f, 1);
    thing_new(6, "", 50.0f, 50.0f, 0.0f, 0.0f, 2.6f, 2);
    take(2);
    const char* names[3] = {"Lakeshore", "Overlook", "Far Shore"};
    // These are masks of opened caches, and the line names the lowest one still closed: 0 gives
    // the first, 1 the second and 3 (bits 0 and 1) the third.
    for (int opened : {0, 1, 3}) {
        side_job_state.progress[2] = opened;
        const int k = opened == 0 ? 0 : opened == 1 ? 1 : 2;
        const Thing* c = side_crates[k];
        const Thing* sign = nullptr;
        for (const Thing* t : thing_list)
            if (t->kind == 6 && t->id == k) sign = t;
        // The offset runs from the sign to the crate, so the compass word tells which way to walk
        // from the sign. The distance is cut to whole metres.
        const float dx = c->x - sign->x, dz = c->z - sign->z;
        const std::string want = "Cache " + std::to_string(k + 1) + ": " + std::to_string((int)std::hypot(dx, dz)) +
                                 " m " + compass_word(dx, dz) + " of the " + names[k] + " sign";
        EXPECT_EQ(side_job_tracker_text(2), want) << opened;
    }
    side_job_state.progress[2] = 7;
    EXPECT_EQ(side_job_tracker_text(2), "All three caches opened");
}

TEST_F(SideRulesTest, CompassPointsFollowTheCompassTier) {
    take(2);
    take(4);
    // The lost hiker is marked at both tiers, while the caches appear from tier 4. The points are
    // cleared on each pass so that the counts do not add up.
    for (const int tier : {3, 4}) {
        gear_tiers[0] = tier;
        compass_points_clear();
        side_job_markers();
        int caches = 0, hiker = 0;
        for (int i = 0; i < compass_points.count; ++i) {
            caches += compass_points.name[i] == "a cache";
            hiker += compass_points.name[i] == "the lost hiker";
        }
        EXPECT_EQ(hiker, 1) << tier;
        EXPECT_EQ(caches, tier >= 4 ? 3 : 0) << tier;
    }
    gear_tiers[0] = 0;
    compass_points_clear();
}

TEST_F(SideRulesTest, PanelShowsTheFirstTwoJobs) {
    ui_scale = 1.0f;
    EXPECT_EQ(side_jobs_panel_draw(10, 100), 100) << "nothing taken";
    // Three jobs are current but the panel has room for two. It returns the y below its last row:
    // 100 + 2 x 50 = 200. Job 6 at state 3 still takes a row, since it waits to be handed in.
    for (int j : {3, 6, 8}) side_job_state.state[j] = 1;
    side_job_state.state[6] = 3;
    EXPECT_EQ(side_jobs_panel_draw(10, 100), 200) << "two rows of 50";
}

// ---- the vendor's list

TEST_F(SideRulesTest, TalkListTakesAJobAndShowsItUnderWay) {
    ui_scale = 1.0f;
    ui_fade = 1.0f;
    // The chapter alone opens nothing here: with both reputations at 0 the list is empty, and
    // raising the party's to 100 brings the offer. The last argument picks the vendor: 0 is Ada, 1
    // Mateo and 2 June.
    story_state.chapter = 3;
    rep = party_rep = 0;
    EXPECT_EQ(side_jobs_talk_list(0, 0, 1000, 2), 0) << "nothing on offer yet: no rows";
    party_rep = 100;
    EXPECT_EQ(side_jobs_talk_list_height(2), 102);
    // A click on "Take it on" of June's one job.
    ui_input.focus = -1;
    ui_input.count = 0;
    ui_input.mouse_x = 800;
    ui_input.mouse_y = 40;
    ui_input.moved = ui_input.click = true;
    EXPECT_EQ(side_jobs_talk_list(0, 0, 1000, 2), 102);
    EXPECT_EQ(side_job_state.state[2], 1);
    // The click is cleared by hand, or the next draw would act on it again.
    ui_input.click = false;
    EXPECT_EQ(side_jobs_talk_list(0, 0, 1000, 2), 102) << "the taken job stays listed, in progress";
    // Mateo's jobs all done: no rows.
    rep = 100;
    for (int j : {1, 7, 9}) side_job_state.state[j] = 2;
    EXPECT_EQ(side_jobs_talk_list(0, 0, 1000, 1), 0);
    // Water samples ready as Ada's only row: "Hand in" completes it and takes the three samples.
    for (int j : {0, 3, 4, 5, 8, 10}) side_job_state.state[j] = 2;
    side_job_state.state[6] = 3;
    pack_counts[22] = 3;
    EXPECT_EQ(side_jobs_talk_list_height(0), 102);
    ui_input.count = 0;
    ui_input.click = true;
    side_jobs_talk_list(0, 0, 1000, 0);
    ui_input.click = false;
    EXPECT_EQ(side_job_state.state[6], 2);
    EXPECT_EQ(pack_counts[22], 0);
    story_state.chapter = 0;
}

}  // namespace

namespace {

// ---- the journal's list

TEST_F(SideRulesTest, JournalListsTakenJobsOrSaysThereAreNone) {
    ui_scale = 1.0f;
    ui_fade = 1.0f;
    // The list takes a top y and returns the y below what it drew, so the single line uses 34.
    EXPECT_EQ(side_jobs_journal_list(0, 100, 1000), 134) << "the one line of a trip with no side quests";
    side_job_state.state[6] = 2;
    const int one = side_jobs_journal_list(0, 100, 1000);
    // A lower bound, because the number of wrapped lines depends on the text: 30 for the title, at
    // least one line of 19, then the gap of 14.
    EXPECT_GE(one, 100 + 30 + 19 + 14) << "a row: title, then the wrapped objective and 14 below it";
    side_job_state.state[2] = 1;
    const int two = side_jobs_journal_list(0, 100, 1000);
    EXPECT_GE(two - one, 30 + 19 + 14) << "every job not at state 0 has its row";
}

}  // namespace
