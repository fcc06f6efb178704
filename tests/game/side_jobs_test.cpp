// Side jobs: the offers by standing, stage and survey rule; taking and completing a job with its pay,
// banner, party report and announcement and the autosave rule; the things the jobs lay on the generated
// "tavrin" (crates from the seed and the trail signs, markers round the town) and on a small wet map;
// the cleanups and the trip reset; the lost hiker's walk toward its leader.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/items/items.h"
#include "game/life/town.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/game_start.h"
#include "game/trip/maps.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "party/net_role.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/models/quat.h"
#include "render3d/models/skin.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "tests/game/tavrin_camp_fixture.h"
#include "tests/support/tmpdir.h"
#include "ui/settings.h"

namespace {

constexpr float PI_T = 3.14159265f;

// Matches the whole text exactly against the lines now held in toast_lines. SetUp clears those
// lines, so a hit means the running test caused the toast rather than an earlier one.
bool toasted(const std::string& t) {
    for (int i = 0; i < toast_lines.count; ++i)
        if (toast_lines.text[i] == t) return true;
    return false;
}

// The side jobs work on globals, so each test starts from a known state: init fills the table,
// reset clears the job states, then the meters, money, chapter, survey, party role and toasts are
// zeroed. TearDown puts back just the party role, survey and chapter; rep and money keep their
// last values until the next SetUp.
struct SideJobTest : ::testing::Test {
    void SetUp() override {
        side_jobs_init();
        side_jobs_reset();
        rep = party_rep = 0;
        money = 0;
        story_state.chapter = 0;
        survey_state = SurveyState{};
        party_mode = 0;
        net_role = 0;
        settings_autosave_every = 0;
        story_banner = {"", 0.0f};
        toast_clear();
    }
    void TearDown() override {
        party_mode = 0;
        net_role = 0;
        survey_state = SurveyState{};
        story_state.chapter = 0;
    }
    // Collects the job numbers in ascending order, so an expected list has to be sorted before it
    // is compared with this one.
    static std::vector<int> offered() {
        std::vector<int> v;
        for (int j = 0; j < SIDE_JOB_SLOTS; ++j)
            if (side_job_available(j)) v.push_back(j);
        return v;
    }
};

TEST_F(SideJobTest, TableRowsAndTitles) {
    ASSERT_EQ(side_job_table.title.size(), (size_t)SIDE_JOB_SLOTS);
    EXPECT_EQ(side_job_title(0), "Sit still and wait");
    EXPECT_EQ(side_job_title(2), "The old caches (party)");
    EXPECT_EQ(side_job_title(4), "Lost on the ridge (party)");
    EXPECT_EQ(side_job_title(9), "Fire watch (party)");
    EXPECT_EQ(side_job_title(10), "Elk at first light");
    EXPECT_EQ(side_job_title(11), "");
    EXPECT_EQ(side_job_title(-1), "");
    // The party flags must agree with the titles: the rows flagged here are the ones whose title
    // ends in "(party)".
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j) EXPECT_EQ(side_job_table.party[j], j == 2 || j == 4 || j == 9) << j;
    EXPECT_EQ(side_job_table.line[0],
              "Ada: \"The deer come to whoever can hold still. There's a spot on the meadow. Stand on it and don't "
              "move for a minute.\"");
    EXPECT_EQ(side_job_table.goal[6],
              "With bottles in the pack, E at the water's edge fills one; three places 120 m apart; bring them to Ada.");
    EXPECT_EQ(side_job_table.line[4], "Radio: a hiker is overdue on the ridge. Ada asks you to find them and walk them down.");
    // A second start keeps eleven rows.
    side_jobs_init();
    EXPECT_EQ(side_job_table.title.size(), (size_t)SIDE_JOB_SLOTS);
    EXPECT_FALSE(side_jobs_any_started());
    // State 3 is a started job that is no longer taken: it counts for side_jobs_any_started but
    // not for side_job_taken. A slot past the end of the table, such as 12, reads as not taken
    // instead of indexing the arrays.
    side_job_state.state[7] = 3;
    EXPECT_TRUE(side_jobs_any_started());
    EXPECT_FALSE(side_job_taken(7));
    EXPECT_FALSE(side_job_taken(12));
}

TEST_F(SideJobTest, OffersFollowStandingAndStage) {
    // Each row fixes the two meters and the chapter and lists the exact offer, so an extra job
    // fails as well as a missing one. Neighbouring rows bracket a threshold: in chapter 2, rep 11
    // leaves out jobs 3 and 6 and rep 12 offers both; in chapter 3, party_rep 14 leaves out job 4
    // and 15 offers it. With rep 0 no solo job appears, so each of them needs some standing.
    struct Case {
        const char* what;
        int rep, party_rep, chapter;
        std::vector<int> want;
    } cases[] = {
        {"chapter 0 offers nothing", 100, 100, 0, {}},
        {"chapter 1: jobs 0, 1 and 8", 100, 100, 1, {0, 1, 8}},
        {"chapter 2: all but 4 and 10", 100, 100, 2, {0, 1, 2, 3, 5, 6, 7, 8, 9}},
        {"chapter 3: all", 100, 100, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"rep 11 misses Night sky", 11, 0, 2, {0, 1, 5, 7, 8}},
        {"rep 12 offers Night sky", 12, 0, 2, {0, 1, 3, 5, 6, 7, 8}},
        {"party jobs follow party_rep, not rep", 100, 9, 3, {0, 1, 3, 5, 6, 7, 8, 10, 9}},
        {"party_rep alone offers only party jobs", 0, 100, 3, {2, 4, 9}},
        {"party_rep at the threshold", 0, 15, 3, {2, 4, 9}},
        {"party_rep one below Lost on the ridge", 0, 14, 3, {2, 9}},
    };
    for (Case& c : cases) {
        rep = c.rep;
        party_rep = c.party_rep;
        story_state.chapter = c.chapter;
        std::sort(c.want.begin(), c.want.end());
        EXPECT_EQ(offered(), c.want) << c.what;
    }
}

TEST_F(SideJobTest, FireBanHidesFireWatchAndStateGatesEveryJob) {
    rep = party_rep = 100;
    story_state.chapter = 3;
    // The ban takes two values together: a running survey (arc 1) and rule 3. Changing either one
    // brings job 9 back, and job 8 stays on offer under the same rule.
    survey_state.arc = 1;
    survey_state.rule = 3;
    EXPECT_FALSE(side_job_available(9)) << "under \"A Fire Ban\"";
    EXPECT_TRUE(side_job_available(8));
    survey_state.arc = 0;
    EXPECT_TRUE(side_job_available(9)) << "the rule binds only while its survey runs";
    survey_state.arc = 1;
    survey_state.rule = 4;
    EXPECT_TRUE(side_job_available(9));
    // A Fire watch taken before the ban stays under way.
    side_job_state.state[9] = 1;
    survey_state.rule = 3;
    EXPECT_TRUE(side_job_taken(9));
    EXPECT_FALSE(side_job_available(9));
    // Just state 0 can be offered. A job that is under way (1), finished (2) or waiting to be
    // handed in (3) stays off the list however high the meters are.
    for (int s : {1, 2, 3}) {
        side_job_state.state[0] = s;
        EXPECT_FALSE(side_job_available(0)) << "state " << s;
    }
    EXPECT_FALSE(side_job_available(-1));
    EXPECT_FALSE(side_job_available(11));
}

TEST_F(SideJobTest, TakeToastsAndCompletingPaysOnce) {
    tvtest::TmpDir dir("tv-side-jobs");
    // Points the trip save at a temporary file with known contents. If completing a job did save,
    // the bytes read back at the end would differ from these.
    trip_path_override = dir / "trip.json";
    const std::string before = "{\"day\":1}";
    ASSERT_TRUE(file_write_atomic(trip_path_override, before));

    side_job_take(0);
    EXPECT_EQ(side_job_state.state[0], 1);
    EXPECT_EQ(side_job_state.progress[0], 0);
    EXPECT_TRUE(toasted("Side quest: Sit still and wait"));
    // One call is enough to finish job 0: the state goes from 1 to 2, done counts it, and a solo
    // job adds the same 12 to rep and to party_rep. The repeated call below finds state 2 and must
    // leave money, rep and done as they are.
    side_job_progress(0);
    EXPECT_EQ(side_job_state.state[0], 2);
    EXPECT_EQ(side_job_state.done, 1);
    EXPECT_EQ(money, 60);
    EXPECT_EQ(rep, 12);
    EXPECT_EQ(party_rep, 12);
    EXPECT_EQ(story_banner.text, "Sit still and wait complete   +$60  +12 rep");
    EXPECT_FLOAT_EQ(story_banner.left, 5.0f);
    side_job_progress(0);
    EXPECT_EQ(money, 60) << "a second completion pays nothing";
    EXPECT_EQ(rep, 12);
    EXPECT_EQ(side_job_state.done, 1);

    // A party job: 20 to party_rep, 10 to rep; a meter at 95 ends at 100.
    rep = 0;
    party_rep = 95;
    side_job_state.state[4] = 1;
    side_job_progress(4);
    EXPECT_EQ(party_rep, 100);
    EXPECT_EQ(rep, 10);
    // The 60 from job 0 plus 120 for this one. The banner text below names the full +20 party rep
    // although the meter could rise by just 5 before its cap of 100.
    EXPECT_EQ(money, 180);
    EXPECT_EQ(story_banner.text, "Lost on the ridge complete   +$120  +20 party rep");

    // Water samples waits at state 3 and is handed in from there.
    side_job_state.state[6] = 3;
    side_job_progress(6);
    EXPECT_EQ(side_job_state.state[6], 2);
    // Jobs 0, 4 and 6 have now been finished, and the repeated call on job 0 was not counted.
    EXPECT_EQ(side_job_state.done, 3);

    std::string after;
    ASSERT_TRUE(file_read_all(trip_path_override, &after));
    EXPECT_EQ(after, before) << "\"autosave_every\" 0: completing writes nothing";
    trip_path_override.clear();
}

// Peer 0 open: the host's guest, or a guest's host.
struct SideJobPartyTest : SideJobTest {
    // The base SetUp zeroes party_mode and net_role, so each test picks its side, host or guest,
    // after this has run. The peer is opened last and closed first, so it is open just while the
    // base fixture's state is in place.
    void SetUp() override {
        SideJobTest::SetUp();
        net_peer_open(0, 0x7F000001u, 27415, 2);
    }
    void TearDown() override {
        net_peer_close(0);
        SideJobTest::TearDown();
    }
    // The newest message queued for peer 0, or null when nothing is queued. It has to be fetched
    // again after each action, since a pointer taken earlier still shows the older message.
    static const NetMsg* last() {
        const NetPeer& p = net_peers[0];
        return p.queue.empty() ? nullptr : p.queue.back();
    }
    // Reads the i-th 32-bit little-endian word of a message. The bytes are put together one by
    // one, so neither alignment nor the machine's byte order matters. A null message or one too
    // short gives -1: word 2, for example, needs at least 12 bytes.
    static int word(const NetMsg* m, int i) {
        if (!m || m->len < 4 * i + 4) return -1;
        const uint8_t* d = m->data + 4 * i;
        return (int)((uint32_t)d[0] | (uint32_t)d[1] << 8 | (uint32_t)d[2] << 16 | (uint32_t)d[3] << 24);
    }
};

TEST_F(SideJobPartyTest, HostAnnouncesAPartyCompletion) {
    party_mode = 1;
    net_role = 1;
    side_job_state.state[4] = 1;
    side_job_progress(4);
    const NetMsg* m = last();
    ASSERT_NE(m, nullptr);
    // The announcement has kind 27 and carries three words, then text: the money (120), the 10
    // that a party job adds to rep, and the length of the text, which starts at byte 12.
    EXPECT_EQ(m->kind, 27);
    EXPECT_EQ(m->rel, 1);
    EXPECT_EQ(word(m, 0), 120);
    EXPECT_EQ(word(m, 1), 10);
    const int n = word(m, 2);
    // A message that is too short makes word() return -1. Both checks must pass before the string
    // is built, or it would be read with a bad length or past the end of the data.
    ASSERT_GE(n, 0);
    ASSERT_GE(m->len, 12 + n);
    EXPECT_EQ(std::string((const char*)m->data + 12, n), "Lost on the ridge complete (party)   +$120");
    EXPECT_EQ(side_job_state.done, 1);
    // A solo job announces nothing.
    const size_t queued = net_peers[0].queue.size();
    side_job_state.state[0] = 1;
    side_job_progress(0);
    EXPECT_EQ(net_peers[0].queue.size(), queued);
}

TEST_F(SideJobPartyTest, GuestReportsAPartyJobAndWaitsForThePay) {
    party_mode = 2;
    net_role = 3;
    // A party seed of 0 means that the guest has not been given one yet. Taking the job must still
    // set its state and report it, but the lost hiker's place can't be worked out, so nothing is
    // laid.
    sp_party_seed = 0;
    side_job_take(4);
    const NetMsg* m = last();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, 26);
    // The first word is the kind of report and the second the job number; both happen to be 4
    // here. The completion report further down has 6 and 4, which tells the two apart.
    EXPECT_EQ(word(m, 0), 4);
    EXPECT_EQ(word(m, 1), 4);
    EXPECT_EQ(side_job_state.state[4], 1) << "the guest takes the job itself too";
    EXPECT_TRUE(side_hiker.thing == nullptr || !side_hiker.thing->active) << "no party seed yet: nothing laid";

    // Both meters start in the middle of their range, so a change in either direction would show.
    // Finishing the job moves the guest's own state to 2 and sends the report, while money,
    // meters, done and the banner stay untouched.
    rep = 50;
    party_rep = 50;
    side_job_progress(4);
    m = last();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->kind, 26);
    EXPECT_EQ(m->rel, 1);
    EXPECT_EQ(word(m, 0), 6);
    EXPECT_EQ(word(m, 1), 4);
    EXPECT_EQ(word(m, 2), 0);
    EXPECT_EQ(word(m, 3), 0);
    EXPECT_EQ(side_job_state.state[4], 2);
    EXPECT_EQ(side_job_state.done, 0);
    EXPECT_EQ(money, 0);
    EXPECT_EQ(rep, 50);
    EXPECT_EQ(party_rep, 50);
    EXPECT_EQ(story_banner.left, 0.0f) << "no banner of its own";

    // A solo job on a guest is its own: paid and shown here.
    side_job_state.state[1] = 1;
    side_job_progress(1);
    EXPECT_EQ(money, 80);
    EXPECT_EQ(side_job_state.done, 1);
}

TEST_F(SideJobTest, SeedsComeFromLaneZero) {
    // Seeding lane 0 with the same number twice replays its draws, so the test can work out the
    // value that side_job_take(3) must have stored. The draw modulo 30000 plus 1 lies in 1 to
    // 30000 and so can't be 0, the value that stands for no seed.
    rng_seed(0, 77);
    side_job_take(3);
    EXPECT_GE(sp_seed, 1);
    EXPECT_LE(sp_seed, 30000);
    rng_seed(0, 77);
    EXPECT_EQ(sp_seed, rng_next(0) % 30000 + 1);
    const int solo = sp_seed;
    sp_party_seed = 0;
    side_job_take(9);
    EXPECT_GE(sp_party_seed, 1);
    EXPECT_EQ(sp_seed, solo) << "a party job draws the party seed";
}

TEST_F(SideJobTest, WaterSamplesLeaveThePackOnlyAsAThree) {
    items_init();
    // The cleanup takes exactly three or nothing: 5 leaves 2, 3 leaves 0, and 2 and 0 stay as they
    // are. The counts below three prove that it neither takes a part of the set nor goes negative.
    for (const int have : {5, 3, 2, 0}) {
        pack_counts[22] = have;
        side_job_cleanup(6);
        EXPECT_EQ(pack_counts[22], have >= 3 ? have - 3 : have) << have;
    }
}

// The rounds on a flat map whose one lake covers the whole first bearing from the town.
TEST_F(SideJobTest, MarkersPullInFromWater) {
    // The lake is centred at z = -80 and reaches 76 m each way, from -4 to -156. The first marker
    // starts at z = -150 and moves in by 9 m a step; after 16 steps it is at 150 - 144 = 6 m,
    // still in the water, and stays there. The lake is too narrow to touch the other three
    // bearings, so those markers keep their 150 m.
    MapDef wet;
    wet.key = "wet";
    wet.sea = -10.0f;
    wet.lk_n = 1;
    wet.lk_lvl[0] = 5.0f;
    wet.lk_cx[0] = 0.0f;
    wet.lk_cz[0] = -80.0f;  // bearing 0 runs toward -z
    wet.lk_ex[0] = 20.0f;
    wet.lk_ez[0] = 76.0f;
    // The map is a local variable and map_current will point at it, so the old pointer must be
    // back before the test returns. The field and town are kept for the same reason: later tests
    // read these globals.
    MapDef* keep_map = map_current;
    float* keep_field = height_field;
    const TownPos keep_town = town_pos;
    map_current = &wet;
    height_field = nullptr;
    town_pos = {0.0f, 0.0f, 0.0f};
    side_job_setup(1);
    ASSERT_EQ(side_markers.size(), 4u);
    const float want[4] = {6.0f, 150.0f, 150.0f, 150.0f};
    for (int j = 0; j < 4; ++j) {
        const Thing* m = side_markers[j];
        EXPECT_NEAR(std::hypot(m->x, m->z), want[j], 0.01f) << j;
        EXPECT_EQ(m->id, j);
        EXPECT_EQ(m->kind, 12);
        EXPECT_FLOAT_EQ(m->reach, 7.0f);
    }
    EXPECT_NEAR(side_markers[0]->z, -6.0f, 0.01f);
    EXPECT_NEAR(side_markers[1]->x, -150.0f, 0.01f) << "90 degrees on: (-sin b, -cos b)";
    // A marker logged before a reload comes back hidden.
    side_job_state.progress[1] = 4;
    side_job_setup(1);
    EXPECT_FALSE(side_markers[2]->active);
    EXPECT_TRUE(side_markers[1]->active);
    map_current = keep_map;
    height_field = keep_field;
    town_pos = keep_town;
    thing_list.clear();
    side_markers.clear();
}

// The lost hiker's use point stands even when the body model cannot be had; checked in a fresh
// process started in an empty folder, before anything has loaded the hiker models.
TEST(SideJobFigureDeathTest, WithoutTheBodyModelTheUsePointStays) {
    // This style runs the test binary again for the child instead of carrying on from a fork of
    // this process, so models loaded by earlier tests can't reach it. The exit code tells the
    // outcome: 0 when the use point stands without a figure, 1 when it doesn't, 2 when the folder
    // could not be entered.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    tvtest::TmpDir empty("tv-side-nomodel");
    const std::string dir = empty.path;
    EXPECT_EXIT(
        {
            if (chdir(dir.c_str()) != 0) tvtest::child_exit(empty, 2);
            side_jobs_init();
            thing_list.clear();
            lost_hiker_actor = nullptr;
            side_job_setup(4);
            const Thing* t = side_hiker.thing;
            const bool ok = !lost_hiker_actor && t && t->active && t->kind == 14 && t->id == 0 && t->reach == 3.2f;
            tvtest::child_exit(empty, ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// On the generated "tavrin" with its terrain, signs, town and colliders.
struct TavrinSideJobs : ::testing::Test {
    static inline bool ok = false;
    // The world is entered once for the whole suite, since the tests share its terrain, signs and
    // colliders. On the way out the jobs are reset and the marker and crate lists emptied before
    // the camp is left, so they don't go on pointing at things of a world that is gone.
    static void SetUpTestSuite() {
        ok = tavrintest::camp_enter();
        side_jobs_init();
    }
    static void TearDownTestSuite() {
        side_jobs_reset();
        side_markers.clear();
        side_crates.clear();
        tavrintest::camp_leave();
    }
    void SetUp() override {
        if (!ok) GTEST_SKIP() << "no tavrin map";
        party_mode = 0;
        net_role = 0;
        // Progress bits left by an earlier test would make a setup hide markers or crates. The
        // things themselves stay in thing_list between tests, which is why the searches below also
        // look at active.
        for (int i = 0; i < SIDE_JOB_SLOTS; ++i) side_job_state.state[i] = side_job_state.progress[i] = 0;
    }
    static std::vector<std::pair<float, float>> crates(int seed) {
        sp_party_seed = seed;
        side_job_setup(2);
        std::vector<std::pair<float, float>> v;
        for (const Thing* c : side_crates) v.push_back({c->x, c->z});
        return v;
    }
    // Finds the trail sign with this id among the active things. A sign that has been switched off
    // gives null, as if it were not on the map.
    static Thing* sign(int id) {
        for (Thing* t : thing_list)
            if (t->kind == 6 && t->id == id && t->active) return t;
        return nullptr;
    }
};

TEST_F(TavrinSideJobs, CratesRepeatFromTheSeedAndTheOldOnesHide) {
    const auto a = crates(1234);
    // Copies the pointers, because the next setup refills side_crates. The old crates remain in
    // thing_list and are switched off, not deleted, so they can still be read here.
    const std::vector<Thing*> first = side_crates;
    const auto b = crates(1234);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a, b) << "the same party seed lays the same crates";
    for (const Thing* c : first) EXPECT_FALSE(c->active) << "an earlier setup's crates are hidden";
    const auto c = crates(4321);
    for (int j = 0; j < 3; ++j) EXPECT_NE(a[j], c[j]) << j;
    for (int j = 0; j < 3; ++j) {
        const Thing* t = side_crates[j];
        EXPECT_EQ(t->kind, 13);
        EXPECT_EQ(t->id, j);
        EXPECT_TRUE(t->active);
        EXPECT_NE(t->actor, nullptr) << "the town kit's crate";
        EXPECT_EQ(side_cache_signs[j], j);
        EXPECT_FALSE(collider_overlap(t->x, t->z, 0.5f, -COLLIDER_COLUMN, COLLIDER_COLUMN)) << "pushed clear";
    }
    // An opened crate comes back hidden.
    side_job_state.progress[2] = 2;
    crates(4321);
    EXPECT_TRUE(side_crates[0]->active);
    EXPECT_FALSE(side_crates[1]->active);
}

TEST_F(TavrinSideJobs, CratesStandSixtyToOneFiftyFromTheirSigns) {
    // Without colliders the points are those before the push.
    const int count = collider_table.count;
    collider_table.count = 0;
    collider_table.valid = 0;
    for (int seed : {1, 2, 77, 1234, 29999, 30000}) {
        crates(seed);
        for (int j = 0; j < 3; ++j) {
            const Thing* s = sign(j);
            ASSERT_NE(s, nullptr);
            const float d = std::hypot(side_crates[j]->x - s->x, side_crates[j]->z - s->z);
            EXPECT_GE(d, 60.0f - 0.01f) << seed << " " << j;
            EXPECT_LE(d, 150.0f + 0.01f) << seed << " " << j;
        }
    }
    // With the Overlook sign gone the second cache is measured from the camp spot.
    Thing* overlook = sign(1);
    ASSERT_NE(overlook, nullptr);
    overlook->active = 0;
    for (int seed : {5, 6, 7}) {
        crates(seed);
        const float d = std::hypot(side_crates[1]->x - camp_spawn.x, side_crates[1]->z - camp_spawn.z);
        EXPECT_GE(d, 60.0f - 0.01f) << seed;
        EXPECT_LE(d, 150.0f + 0.01f) << seed;
    }
    overlook->active = 1;
    collider_table.count = count;
    collider_table.valid = 0;
}

TEST_F(TavrinSideJobs, MarkersStandOnFourBearingsRoundTheTown) {
    side_job_setup(1);
    ASSERT_EQ(side_markers.size(), 4u);
    for (int j = 0; j < 4; ++j) {
        const Thing* m = side_markers[j];
        const float dx = m->x - town_pos.x, dz = m->z - town_pos.z, r = std::hypot(dx, dz);
        // Recovers how often the marker was pulled in: a radius of 132 m gives (150 - 132) / 9 = 2
        // steps. A fraction would mean that it was moved in some other way.
        const float steps = (150.0f - r) / 9.0f;
        EXPECT_NEAR(steps, std::round(steps), 0.01f) << "pulled in by whole 9 m steps: " << r;
        EXPECT_GE(r, 6.0f - 0.01f);
        // Undoes the placement (-sin b, -cos b) to get the bearing back from the offset. The
        // difference goes through std::remainder, so angles a full turn apart compare as equal.
        const float bearing = std::atan2(-dx, -dz), want = town_pos.yaw + (float)j * PI_T / 2.0f;
        EXPECT_NEAR(std::remainder(bearing - want, 2.0f * PI_T), 0.0f, 0.001f) << j;
        const bool good = dry_ground(m->x, m->z) && ground_slope_factor(m->x, m->z) <= 0.6f;
        EXPECT_TRUE(good || r < 6.5f) << "a marker stands on dry, gentle ground unless all 16 steps were taken";
        // Below 149 m at least one step was taken. The point one step further out must then be wet
        // or too steep, or the marker went in further than it had to.
        if (r < 149.0f) {
            const float ox = town_pos.x - std::sin(want) * (r + 9.0f), oz = town_pos.z - std::cos(want) * (r + 9.0f);
            EXPECT_FALSE(dry_ground(ox, oz) && ground_slope_factor(ox, oz) <= 0.6f) << "pulled in only when needed";
        }
        EXPECT_NE(m->actor, nullptr);
    }
    // The markers depend on the town alone.
    std::vector<std::pair<float, float>> first;
    for (const Thing* m : side_markers) first.push_back({m->x, m->z});
    // A different solo seed must leave the markers where they are. The positions were copied first
    // because the second setup refills side_markers, and they are compared exactly since the same
    // sums are done again.
    sp_seed = sp_seed + 1;
    side_job_setup(1);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(first[j], std::make_pair(side_markers[j]->x, side_markers[j]->z));
}

TEST_F(TavrinSideJobs, MeadowSpotAndLostHikerFromTheCamp) {
    side_job_setup(0);
    const float ds = std::hypot(side_spot.x - camp_spawn.x, side_spot.z - camp_spawn.z);
    EXPECT_TRUE((ds >= 90.0f - 0.01f && ds <= 190.0f + 0.01f) || std::fabs(ds - 60.0f) < 0.01f) << ds;
    ASSERT_NE(side_spot_target, nullptr);
    EXPECT_TRUE(side_spot_target->active);
    EXPECT_EQ(side_spot_target->id, 1);
    EXPECT_EQ(side_spot_target->actor, nullptr);
    EXPECT_FLOAT_EQ(side_spot_target->x, side_spot.x + 10.0f);
    // The meadow sign shares kind 12 and id 0 with the first survey marker of job 1, so it is
    // picked out by standing exactly on the spot. Its reach of 4.5 also differs from the markers'
    // 7, which the second count below relies on.
    int signs = 0;
    for (const Thing* t : thing_list)
        if (t->kind == 12 && t->id == 0 && t->active && t->x == side_spot.x && t->z == side_spot.z) {
            ++signs;
            EXPECT_FLOAT_EQ(t->reach, 4.5f);
        }
    EXPECT_EQ(signs, 1);
    Thing* target = side_spot_target;
    side_job_setup(0);
    EXPECT_EQ(side_spot_target, target) << "the deer's target is made once";
    signs = 0;
    for (const Thing* t : thing_list) signs += t->kind == 12 && t->active && t->reach == 4.5f;
    EXPECT_EQ(signs, 1) << "a second setup takes the first meadow sign away";

    side_job_setup(4);
    const float dh = std::hypot(side_hiker.x - camp_spawn.x, side_hiker.z - camp_spawn.z);
    EXPECT_TRUE((dh >= 240.0f - 0.01f && dh <= 420.0f + 0.01f) || std::fabs(dh - 300.0f) < 0.01f) << dh;
    ASSERT_NE(side_hiker.thing, nullptr);
    EXPECT_EQ(side_hiker.thing->kind, 14);
    EXPECT_TRUE(side_hiker.thing->active);
    EXPECT_NEAR(side_hiker.thing->y, terrain_height(side_hiker.x, side_hiker.z), 0.001f);
    // The figure can be null when its model could not be loaded; the use point above is checked
    // either way. Element 12 of the matrix is its x translation, so this also fails if the
    // position was set without rebuilding the matrix.
    if (lost_hiker_actor) {
        EXPECT_TRUE(lost_hiker_actor->visible);
        EXPECT_FLOAT_EQ(lost_hiker_actor->x, side_hiker.x);
        EXPECT_FLOAT_EQ(lost_hiker_actor->mat[12], side_hiker.x) << "the matrix follows";
    }
    side_job_cleanup(4);
    EXPECT_FALSE(side_hiker.thing->active);
    if (lost_hiker_actor) {
        EXPECT_FALSE(lost_hiker_actor->visible);
    }
    side_job_cleanup(0);
    EXPECT_FALSE(side_spot_target->active);
    for (const Thing* t : thing_list)
        EXPECT_FALSE(t->kind == 12 && t->id == 0 && t->active && t->x == side_spot.x) << "the meadow sign goes";
}

TEST_F(TavrinSideJobs, TripResetLeavesNothingStanding) {
    sp_seed = 11;
    sp_party_seed = 12;
    for (int j : {0, 1, 2, 4}) {
        side_job_state.state[j] = 1;
        side_job_setup(j);
    }
    side_job_cleanup(1);
    EXPECT_FALSE(side_markers[0]->active);
    side_job_setup(1);
    // The cleanup of the meadow leaves the first marker alone even when it stands on the spot's x.
    const float spot_x = side_spot.x;
    side_spot.x = side_markers[0]->x;
    side_job_cleanup(0);
    EXPECT_TRUE(side_markers[0]->active);
    side_spot.x = spot_x;

    // Values that differ from the cleared ones, so that the reset can be seen to act. The marmot
    // slot and the watch hour go back to -1, where the sample count and the still time go back to
    // 0.
    side_marmots[2] = 5;
    side_watch_hour = 21;
    side_samples.n = 2;
    side_still = 3.0f;
    trip_state_reset();
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j) EXPECT_EQ(side_job_state.state[j], 0) << j;
    EXPECT_EQ(side_job_state.done, 0);
    // Walks the whole list instead of the side job pointers, so things left over from earlier
    // setups are checked too. Kinds 12 to 14 are the signs and markers, the crates and the lost
    // hiker.
    for (const Thing* t : thing_list) {
        if (t->kind < 12 || t->kind > 14) continue;
        EXPECT_FALSE(t->active) << "kind " << t->kind << " id " << t->id;
        if (t->actor) {
            EXPECT_FALSE(t->actor->visible) << "kind " << t->kind;
        }
    }
    if (lost_hiker_actor) {
        EXPECT_FALSE(lost_hiker_actor->visible);
    }
    EXPECT_EQ(side_marmots[2], -1);
    EXPECT_EQ(side_watch_hour, -1);
    EXPECT_EQ(side_samples.n, 0);
    EXPECT_EQ(side_still, 0.0f);
    EXPECT_EQ(sp_seed, 11) << "the seeds stay";
    EXPECT_EQ(sp_party_seed, 12);
}

// A guest's lost hiker: it faces its leader and swings its legs and arms while it follows.
TEST_F(TavrinSideJobs, GuestFigureFacesAndWalksTowardItsLeader) {
    side_job_setup(4);
    if (!lost_hiker_actor || !lost_hiker_actor->skin) GTEST_SKIP() << "no body model";
    ply_init();
    const int slot = ply_add(3);
    ASSERT_GE(slot, 1);
    Skin* s = lost_hiker_actor->skin;
    const int thigh = skin_joint_index(s, "thigh_l"), arm = skin_joint_index(s, "upper_arm_r");
    ASSERT_GE(thigh, 0);
    ASSERT_GE(arm, 0);
    const int keep_self = net_self_pid;
    // Makes this game party member 2, so a leader of 2 has to resolve to the local hiker and a
    // leader of 3 to the slot added above.
    net_self_pid = 2;
    // The two possible leaders stand in different directions, member 3 at 10 m toward +x and the
    // local hiker at 10 m toward +z, so the yaw alone shows which one was chosen. The phase step
    // is 0.9 for an update of 0.1 s, a rate of 9 radians a second, and it needs both progress and
    // walking to be set.
    struct Case {
        const char* what;
        int leader, progress, walking;
        bool leader_is_player;
        float phase_step;
    } cases[] = {
        {"follows party member 3", 3, 1, 1, true, 0.9f},
        {"standing: no swing", 3, 1, 0, true, 0.0f},
        {"not yet following", 3, 0, 1, true, 0.0f},
        {"leader is this game", 2, 1, 1, false, 0.9f},
        {"leader 0 is the local hiker", 0, 1, 1, false, 0.9f},
        {"an unknown leader", 9, 1, 1, false, 0.9f},
    };
    side_job_state.state[4] = 1;
    for (const Case& c : cases) {
        side_hiker.x = camp_spawn.x;
        side_hiker.z = camp_spawn.z;
        side_hiker.phase = 0.2f;
        ply_table[slot]->x = side_hiker.x + 10.0f;
        ply_table[slot]->z = side_hiker.z;
        hiker_state.x = side_hiker.x;
        hiker_state.z = side_hiker.z + 10.0f;
        sp_leader = c.leader;
        side_job_state.progress[4] = c.progress;
        sidejob_figure_walking = c.walking;
        sidejob_figure_update(0.1f);
        // Facing atan2(-dx, -dz): toward +x is -pi/2, toward +z is pi.
        const float want = c.leader_is_player ? -PI_T / 2.0f : PI_T;
        EXPECT_NEAR(std::remainder(lost_hiker_actor->yaw - want, 2.0f * PI_T), 0.0f, 0.001f) << c.what;
        EXPECT_NEAR(side_hiker.phase, 0.2f + c.phase_step, 0.0001f) << c.what;
        // With the phase at 0.2 + 0.9 = 1.1, the swing is 0.55 * sin(1.1), about 0.49 radians. The
        // left thigh and the right arm get the same angle, and the arm keeps a fixed 0.15 on its
        // third axis even at rest. pose_r holds four floats for each joint, hence the index joint
        // * 4 + k.
        const float swing = c.phase_step > 0.0f ? 0.55f * std::sin(side_hiker.phase) : 0.0f;
        float q[4], qa[4];
        quat_from_euler(q, swing, 0.0f, 0.0f);
        quat_from_euler(qa, swing, 0.0f, 0.15f);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(s->pose_r[thigh * 4 + k], q[k], 0.0001f) << c.what;
            EXPECT_NEAR(s->pose_r[arm * 4 + k], qa[k], 0.0001f) << c.what;
        }
        EXPECT_NEAR(lost_hiker_actor->y, terrain_height(side_hiker.x, side_hiker.z), 0.001f);
    }
    // Nothing moves once the job is over.
    side_job_state.state[4] = 2;
    // Progress and walking are still set from the last case, so the finished state alone has to
    // stop the phase from advancing.
    side_hiker.phase = 0.2f;
    sidejob_figure_update(0.1f);
    EXPECT_EQ(side_hiker.phase, 0.2f);
    net_self_pid = keep_self;
    sp_leader = 0;
    sidejob_figure_walking = 0;
    ply_clear();
}

}  // namespace
