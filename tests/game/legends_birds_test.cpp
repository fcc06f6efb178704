// The legendary animals, the birds and the two study senses on the generated "tavrin": legend spots,
// the day step, signs, texts, cues and the trip value; bird perching, landing and circling round the
// range population; the senses' toggles, reach under the real sky, markers and the tonemap fade.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/study.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/hud.h"
#include "game/hud/particles.h"
#include "game/items/items.h"
#include "game/life/birds.h"
#include "game/life/legends.h"
#include "game/life/ranges.h"
#include "game/life/species.h"
#include "game/life/tracks.h"
#include "game/life/valley.h"
#include "game/quests/guide.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/font.h"
#include "render3d/scene/font_fixture.h"
#include "render3d/scene/ibl.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/post.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/json.h"
#include "runtime/rnd.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "party/players.h"
#include "party/net_role.h"

namespace {

// Copies the lines into strings, so a test can hold the result across a later toast_clear() and
// compare it by value.
std::vector<std::string> toasts() {
    return std::vector<std::string>(toast_lines.text, toast_lines.text + toast_lines.count);
}

// The overlay calls the recording hook delivered to a test. rec_texts holds each text as an owned
// string, with "" for a null pointer. Some tests clear rec_texts alone, so the two vectors are not
// to be read as one index.
std::vector<OverlayRecord> recs;
std::vector<std::string> rec_texts;
void record(const OverlayRecord& r) {
    recs.push_back(r);
    rec_texts.push_back(r.text ? r.text : "");
}

// The generated valley, built the way the game builds it, with a plain solo trip state.
struct Valley : testing::Test {
    // gtest runs this once for each suite, and Birds and Study inherit it, so the valley is built
    // again for them. That is why ply_init() is guarded, and why the current map and the camp ring
    // are cleared before map_switch().
    static void SetUpTestSuite() {
        maps_register();
        model_kit_dir = "assets/kit";
        if (ply_table.empty()) ply_init();
        map_current = nullptr;
        camp_ring = {};
        // Swallows what the map build prints, to keep it out of the test log.
        testing::internal::CaptureStdout();
        map_switch("tavrin");
        testing::internal::GetCapturedStdout();
    }
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a map.
        ASSERT_NE(map_current, nullptr);
        // The tests of a suite share one world and many globals. The fixed seed makes the random
        // spots repeatable for each test, and the resets below keep one test's clock, gear, masks,
        // pins and score from reaching the next.
        rnd_seed(97);
        party_mode = 0;
        net_role = 0;
        for (Player* p : ply_table) p->on = 0;
        survey_state = SurveyState{};
        settings_diff = 1;
        wildlife_masks = {0, 0, 0, 0, 0};
        clock_day = 1;
        clock_hour = 12.0f;
        hiker_state.x = camp_spawn.x;
        hiker_state.z = camp_spawn.z;
        hiker_state.y = terrain_height(hiker_state.x, hiker_state.z);
        for (int& t : gear_tiers) t = 0;
        held_item = {-1, 0, 0};
        // In order: the ground sense, the sense for what grows, and the fade, which runs from 0 to
        // 1.
        senses_state = {0, 0, 0.0f};
        map_pins.count = 0;
        trip_tracks = 0;
        rep = party_rep = 0;
        toast_clear();
    }
    void TearDown() override { toast_clear(); }
    // Every legend at a spot of its ring (the search may miss: it is retried).
    static void place_all() {
        // Starts from empty spots and gives each of the three legends up to 20 tries. The ASSERT
        // at the end marks the test as failed but returns from this helper alone, so the calling
        // test still runs on.
        legends_reset();
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 20 && !legend_has_spot(i); ++k) legend_place(i);
        ASSERT_TRUE(legend_has_spot(0) && legend_has_spot(1) && legend_has_spot(2));
    }
};


// The standing signs the game placed for one legend.
static int signs_of(int legend) {
    // A sign is a Thing of kind 34: id is the legend it belongs to and used is which of the two
    // signs it is. Inactive Things stay in the list, so the active flag has to be checked.
    int n = 0;
    for (const Thing* t : thing_list) n += t && t->kind == 34 && t->active && t->id == legend;
    return n;
}

// Legends are numbered 0 bear, 1 elk, 2 fox. An index outside that range, here 3 and -1, gives
// "Old Tavrin".
TEST_F(Valley, LegendNamesAndSurveyVariants) {
    EXPECT_STREQ(legend_name(0), "Old Bruin");
    EXPECT_STREQ(legend_name(1), "the Ghost Elk");
    EXPECT_STREQ(legend_name(2), "the Silver Fox");
    EXPECT_STREQ(legend_name(3), "Old Tavrin");
    EXPECT_STREQ(legend_name(-1), "Old Tavrin");
    // A survey featuring the elk in variant 1, bringing back the bear in variant 2.
    survey_state.arc = 1;
    // legend and variant rename the featured animal, while sv_ret and sv_ret_m do the same for the
    // returning one. The fox is neither, so it keeps its plain name.
    survey_state.legend = 1;
    survey_state.variant = 1;
    survey_state.sv_ret = 0;
    survey_state.sv_ret_m = 2;
    EXPECT_STREQ(legend_name(1), "the Dark King");
    EXPECT_STREQ(legend_name(0), "the Blond Sow");
    EXPECT_STREQ(legend_name(2), "the Silver Fox");
    // The sign text carries the current name.
    Thing sign{};
    sign.kind = 34;
    sign.id = 1;
    sign.used = 0;
    EXPECT_EQ(legend_sign_text(&sign),
              "A bed of crushed grass twice the size of any elk's. the Dark King lies up here and comes out at first "
              "light, between a quarter to five and half past seven.");
    // The arc switches the survey names on. With arc at 0 the plain name returns although the
    // legend and variant fields are still filled.
    survey_state.arc = 0;
    EXPECT_STREQ(legend_name(1), "the Ghost Elk");
}

TEST_F(Valley, LegendsTakeTheirRingsAroundCamp) {
    place_all();
    // Each row is a legend, the habitat its spot must pass, and the inner and outer radius of its
    // ring round the camp in metres. The 0.01 in the checks leaves room for float rounding.
    struct Case {
        int legend, habitat;
        float inner, outer;
    } cases[] = {{0, 1, 150, 380}, {1, 0, 220, 420}, {2, 1, 120, 300}};
    for (const Case& c : cases) {
        ASSERT_TRUE(legend_has_spot(c.legend)) << c.legend;
        const float d = std::hypot(legend_spots.x[c.legend] - camp_spawn.x, legend_spots.z[c.legend] - camp_spawn.z);
        EXPECT_GE(d, c.inner - 0.01f) << c.legend;
        EXPECT_LE(d, c.outer + 0.01f) << c.legend;
        EXPECT_TRUE(habitat_ok(c.habitat, legend_spots.x[c.legend], legend_spots.z[c.legend])) << c.legend;
        EXPECT_GE(legend_spots.days[c.legend], 2);
        EXPECT_LE(legend_spots.days[c.legend], 3);
        EXPECT_EQ(legend_spots.pinned[c.legend], 0);
    }
    // The slots after the three animals must stay empty, as nothing places them here.
    for (int i = 3; i < LEGEND_SLOTS; ++i) EXPECT_FALSE(legend_has_spot(i));
}

// A spot given n days survives n daily steps and moves on the next. With days at 2, calls 1 and 2
// leave it alone and call 3 moves it. The coordinates are compared exactly because an untouched
// spot must not change at all.
TEST_F(Valley, APlacedLegendMovesOnceItsDaysRunOut) {
    for (int days : {2, 3}) {
        place_all();
        legend_spots.days[0] = days;
        const float x = legend_spots.x[0], z = legend_spots.z[0];
        for (int step = 1; step <= days; ++step) {
            legends_daily();
            EXPECT_EQ(legend_spots.x[0], x) << days << " step " << step;
            EXPECT_EQ(legend_spots.z[0], z);
        }
        // Pinned just before the move, to show that moving clears the mark: the old pin no longer
        // tells where the legend is.
        legend_spots.pinned[0] = 1;
        legends_daily();
        EXPECT_TRUE(legend_spots.x[0] != x || legend_spots.z[0] != z) << days;
        EXPECT_EQ(legend_spots.pinned[0], 0);
    }
}

// Spawning turns the spots into animals for the elk and the bear, each within 45 m of its spot,
// and into two signs for each of the three legends. The species numbers differ from the legend
// numbers: the bear is legend 0 but species 2.
TEST_F(Valley, SpawningBringsElkAndBearAndLaysTwoSignsEach) {
    place_all();
    legends_spawn();
    ASSERT_NE(legend_state.elk, nullptr);
    ASSERT_NE(legend_state.bear, nullptr);
    EXPECT_EQ(legend_state.elk->sp, 1);
    EXPECT_EQ(legend_state.bear->sp, 2);
    EXPECT_EQ(legend_state.elk->legend, 1);
    EXPECT_LE(std::hypot(legend_state.elk->x - legend_spots.x[1], legend_state.elk->z - legend_spots.z[1]), 45.01f);
    EXPECT_LE(std::hypot(legend_state.bear->x - legend_spots.x[0], legend_state.bear->z - legend_spots.z[0]), 45.01f);
    EXPECT_EQ(legend_spots.elk_x, legend_state.elk->x);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(signs_of(i), 2) << i;
    // Sign j of legend i at angle 2.6 j + i, 8 and 17 m from the spot.
    for (const Thing* t : thing_list) {
        if (!t->active || t->kind != 34) continue;
        // For sign 1 of the fox, legend 2, the angle is 2.6 + 2 = 4.6 radians and the distance 17
        // m. Sign 0 of the bear sits at angle 0, 8 m along x.
        const float a = q16(2.6) * (float)t->used + (float)t->id;
        const float d = t->used ? 17.0f : 8.0f;
        EXPECT_NEAR(t->x, legend_spots.x[t->id] + std::cos(a) * d, 0.01f);
        EXPECT_NEAR(t->z, legend_spots.z[t->id] + std::sin(a) * d, 0.01f);
    }
    // A second spawn takes the old animals out and lays the signs on the same six Things.
    size_t sign_things = 0;
    // Counts active and inactive signs alike, so the comparison after the second spawn shows
    // whether Things are reused or the list grows.
    for (const Thing* t : thing_list) sign_things += t->kind == 34;
    // The old pointer is read again after the second spawn, so a removed animal has to stay
    // allocated with alive at 0.
    Animal* old = legend_state.elk;
    legends_spawn();
    size_t again = 0;
    for (const Thing* t : thing_list) again += t->kind == 34;
    EXPECT_EQ(again, sign_things);
    EXPECT_EQ(old->alive, 0);
    EXPECT_NE(legend_state.elk, old);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(signs_of(i), 2) << i;
}

// The bits in both masks go by species, not by legend: the bear, legend 0, is bit 2. A legend
// counts as filmed when either the hiker's or the party's mask has its bit.
TEST_F(Valley, EverySpeciesOnFilmLaysNoSignAndTellsNoRumour) {
    place_all();
    wildlife_masks.legend_shot = 1 << 2;        // the bear by the hiker
    wildlife_masks.legends_party = 1 << 1 | 1 << 3;  // the elk and the fox by the party
    legend_signs_place();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(signs_of(i), 0);
    // -1 means no legend is left to talk about, and both rumour texts then come back empty.
    EXPECT_EQ(legend_rumour_pick(), -1);
    EXPECT_EQ(legend_radio_rumour(), "");
    EXPECT_EQ(legend_hiker_rumour(), "");
    // One legend left off film: its signs and rumours come back.
    wildlife_masks.legends_party = 1 << 1;
    legend_signs_place();
    EXPECT_EQ(signs_of(2), 2);
    EXPECT_EQ(signs_of(0), 0);
    EXPECT_EQ(legend_rumour_pick(), 2);
}

// The pick runs bear, fox, elk over days 1 to 3 and starts over, so day 4 gives the same legend
// and opening words as day 1.
TEST_F(Valley, RumourOrderFollowsTheDay) {
    place_all();
    struct Case {
        int day, legend;
        const char* radio_head;
    } cases[] = {{1, 0, "something big is tearing up logs in the forest "},
                 {2, 2, "campers say the Silver Fox hunts in the forest "},
                 {3, 1, "somebody heard the Ghost Elk bugling on the meadows "},
                 {4, 0, "something big is tearing up logs in the forest "}};
    for (const Case& c : cases) {
        clock_day = c.day;
        EXPECT_EQ(legend_rumour_pick(), c.legend) << c.day;
        const std::string radio = legend_radio_rumour();
        // rfind with position 0 tests for a prefix. The rest of the sentence depends on where the
        // generated spot fell.
        EXPECT_EQ(radio.rfind(c.radio_head, 0), 0u) << radio;
    }
    clock_day = 3;
    // The place in the expected text comes from legend_where(), because its wording follows the
    // random spot. The fixed parts around it are what these lines check.
    EXPECT_EQ(legend_radio_rumour(), "somebody heard the Ghost Elk bugling " + legend_where(1) + ", at first light.");
    EXPECT_EQ(legend_hiker_rumour(), "they say the Ghost Elk keeps " + legend_where(1) + " this week");
    clock_day = 1;
    EXPECT_EQ(legend_radio_rumour(), "something big is tearing up logs " + legend_where(0) + ". Keep your fish packed.");
    // Without the elk's spot, day 3 falls to the bear.
    legend_spots.x[1] = legend_spots.z[1] = 0.0f;
    clock_day = 3;
    EXPECT_EQ(legend_rumour_pick(), 0);
    // "Tracks Only" tells nothing.
    survey_state.arc = 1;
    // The rule takes effect through the survey, so arc is set along with it. It silences the place
    // phrase as well as the pick.
    survey_state.rule = 4;
    EXPECT_EQ(legend_rumour_pick(), -1);
    EXPECT_EQ(legend_where(0), "");
}

// The area phrase names the habitat first and ends with the position relative to camp.
// legend_where() puts "in" before the forest and "on" before the elk's ground.
TEST_F(Valley, PlacePhrasesAndTheGentleLandmark) {
    place_all();
    const std::string area = legend_area_phrase(0);
    EXPECT_EQ(area.rfind("the forest ", 0), 0u) << area;
    EXPECT_EQ(area.substr(area.size() - 8), " of camp");
    EXPECT_EQ(legend_where(0), "in " + area);
    EXPECT_EQ(legend_where(1), "on " + legend_area_phrase(1));
    settings_diff = 3;  // Gentle
    // On the Gentle setting the place is given relative to a named trail sign instead of the camp.
    // Which sign depends on the spot, so the test accepts a match with any name in the list.
    const std::string mark = legend_where(0);
    EXPECT_NE(mark.find(" of the "), std::string::npos) << mark;
    EXPECT_EQ(mark.substr(mark.size() - 5), " sign");
    bool named = false;
    for (const char* n : trail_sign_names) named |= mark.find(n) != std::string::npos;
    EXPECT_TRUE(named) << mark;
}

// Each reading counts as a track, but the map gets one pin for a spot. The tally through this test
// is two readings of the bear's sign, one of the fox's and one after the reset, which makes 4.
TEST_F(Valley, ReadingASignPinsTheSpotOnce) {
    place_all();
    legend_signs_place();
    Thing* sign = nullptr;
    for (Thing* t : thing_list)
        if (t->active && t->kind == 34 && t->id == 0) sign = t;
    ASSERT_NE(sign, nullptr);
    legend_pin(sign);
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts()[0], legend_sign_text(sign));
    EXPECT_EQ(trip_tracks, 1);
    EXPECT_EQ(legend_spots.pinned[0], 1);
    ASSERT_EQ(map_pins.count, 1);
    EXPECT_STREQ(map_pins.pin[0].name, "Where Old Bruin keeps");
    EXPECT_EQ(map_pins.pin[0].x, legend_spots.x[0]);
    EXPECT_EQ(map_pins.pin[0].z, legend_spots.z[0]);
    legend_pin(sign);
    EXPECT_EQ(trip_tracks, 2);
    EXPECT_EQ(map_pins.count, 1);
    // A full map: the toast, and the legend counts as pinned all the same.
    map_pins.count = MAP_PINS;
    toast_clear();
    Thing* fox_sign = nullptr;
    for (Thing* t : thing_list)
        if (t->active && t->kind == 34 && t->id == 2) fox_sign = t;
    ASSERT_NE(fox_sign, nullptr);
    legend_pin(fox_sign);
    EXPECT_EQ(legend_spots.pinned[2], 1);
    EXPECT_EQ(map_pins.count, MAP_PINS);
    const auto t = toasts();
    // Searches all the toasts, since the reading shows the sign's own text as well as this
    // message.
    EXPECT_NE(std::find(t.begin(), t.end(), "The map has all the pins it will hold. Clear one first."), t.end());
    map_pins.count = 0;
    // A sign still standing after a new trip cleared the spots is read but pins no spot at 0, 0.
    legends_reset();
    legend_pin(sign);
    EXPECT_EQ(trip_tracks, 4);
    EXPECT_EQ(map_pins.count, 0);
}

// The elk and its actor live on this test's stack and are hooked into legend_state, so they stay
// out of the animal list. The distances lie just outside and exactly on the limits, which shows
// that both 45 and 170 m still sound.
TEST_F(Valley, CuesSoundFrom45To170MetresAndWaitOneAndAHalfHours) {
    legends_reset();
    Animal elk{};
    elk.sp = 1;
    elk.alive = 1;
    elk.legend = 1;
    Actor act{};
    act.visible = 1;
    elk.actor = &act;
    legend_state = {&elk, nullptr, nullptr};
    struct Case {
        float d;
        bool sounds;
    } cases[] = {{44.9f, false}, {45.0f, true}, {170.0f, true}, {170.1f, false}};
    int day = 1;
    for (const Case& c : cases) {
        // Puts the last cue far in the past, and each case also gets a day of its own, so the
        // waiting time can't be what keeps a case silent.
        legend_spots.last_cue[1] = -1000;
        clock_day = ++day;
        toast_clear();
        elk.x = hiker_state.x + c.d;
        elk.z = hiker_state.z;
        legend_cues_tick();
        EXPECT_EQ(toasts().size(), c.sounds ? 1u : 0u) << c.d;
        if (c.sounds) {
            // The elk stands at a larger x than the hiker with the same z, and larger x is east.
            EXPECT_EQ(toasts()[0], "A bugle, close and deep - somewhere east of you.");
        }
    }
    // Two cues at least 150 hundredths of a game hour apart.
    legend_spots.last_cue[1] = -1000;
    elk.x = hiker_state.x + 100.0f;
    clock_day = 10;
    clock_hour = 5.0f;
    toast_clear();
    legend_cues_tick();
    // From 5.0 to 6.49 is 149 hundredths of an hour, one short, so this tick stays silent. At 6.5
    // the gap is 150 and the second cue comes.
    clock_hour = 6.49f;
    legend_cues_tick();
    EXPECT_EQ(toasts().size(), 1u);
    clock_hour = 6.5f;
    legend_cues_tick();
    EXPECT_EQ(toasts().size(), 2u);
    // On film: silent.
    wildlife_masks.legend_shot = 1 << 1;
    // This is 250 hundredths after the last cue, so the wait is over and the silence comes from
    // the film mask.
    clock_hour = 9.0f;
    legend_cues_tick();
    EXPECT_EQ(toasts().size(), 2u);
    // elk is about to go out of scope, so the global must not keep pointing at it.
    legend_state = {nullptr, nullptr, nullptr};
}

// The saved list runs elk, bear, fox, while the spot arrays run bear, elk, fox. That is why entry
// 0 is compared with index 1 and entry 1 with index 0. In an entry d is the days and k the pinned
// mark.
TEST_F(Valley, LegendHomesSurviveSaveAndLoad) {
    place_all();
    legend_spots.days[1] = 3;
    legend_spots.pinned[0] = 1;
    Val v = legends_save();
    ASSERT_EQ(json_len(v), 3);
    // Elk, bear, fox, in thousandths.
    EXPECT_EQ(json_get_int(json_at(v, 0), "x", 0), (int)(legend_spots.x[1] * 1000.0f));
    EXPECT_EQ(json_get_int(json_at(v, 1), "k", 0), 1);
    EXPECT_EQ(json_get_int(json_at(v, 0), "d", 0), 3);
    // Goes through written text and back, so the check covers the JSON form and not just the value
    // in memory.
    const std::string text = json_write(v);
    float x[3], z[3];
    for (int i = 0; i < 3; ++i) x[i] = legend_spots.x[i], z[i] = legend_spots.z[i];
    legends_reset();
    // legends_reset() clears spots but leaves signs standing. Switching them off here, and
    // dropping the animals, means that what is found after loading was put there by
    // legends_load().
    for (Thing* t : thing_list)
        if (t->kind == 34) t->active = 0;
    legend_state = {nullptr, nullptr, nullptr};
    legends_load(json_parse(text));
    for (int i = 0; i < 3; ++i) {
        // Saving cuts each coordinate to whole thousandths, so a loaded spot may differ by about
        // 0.001.
        EXPECT_NEAR(legend_spots.x[i], x[i], 0.002f) << i;
        EXPECT_NEAR(legend_spots.z[i], z[i], 0.002f) << i;
        EXPECT_EQ(signs_of(i), 2) << i;
    }
    EXPECT_EQ(legend_spots.days[1], 3);
    EXPECT_EQ(legend_spots.pinned[0], 1);
    EXPECT_NE(legend_state.elk, nullptr);
    EXPECT_NE(legend_state.bear, nullptr);
    // The fox has a spot and signs but no animal after loading, unlike the elk and the bear.
    EXPECT_EQ(legend_state.fox, nullptr);
    // A spot read from a damaged file far off any map still writes a value within an int.
    legend_spots.x[1] = 3.0e6f;
    legend_spots.z[1] = -3.0e6f;
    const Val far = legends_save();
    EXPECT_EQ(json_get_int(json_at(far, 0), "x", 0), 2147483647);
    EXPECT_EQ(json_get_int(json_at(far, 0), "z", 0), -2147483647);
    // A damaged value leaves no spot and no sign.
    legends_reset();
    // Three kinds of damage at once: the first entry is no object, the second has text where x
    // should be, and the third is absent. The signs laid by the earlier load must be gone too.
    legends_load(json_parse("[1, {\"x\": \"a\"}]"));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(legend_has_spot(i));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(signs_of(i), 0);
}

// Signs are standing from the start, so the first refusal comes from the difficulty setting. The
// hiker is then put on the elk's spot itself, which makes the distance to the target equal to the
// sign's own distance from the spot.
TEST_F(Valley, GentleGuideTargetsTheNearestSign) {
    place_all();
    legend_signs_place();
    guide_state = {};
    EXPECT_FALSE(legend_sign_target(1));
    settings_diff = 3;
    hiker_state.x = legend_spots.x[1];
    hiker_state.z = legend_spots.z[1];
    ASSERT_TRUE(legend_sign_target(1));
    EXPECT_EQ(guide_state.has_target, 1);
    // Sign 0 of the elk lies 8 m from its spot, sign 1 17 m.
    EXPECT_NEAR(std::hypot(guide_state.x - hiker_state.x, guide_state.z - hiker_state.z), 8.0f, 0.01f);
    EXPECT_FALSE(legend_sign_target(4));
}

// ---- birds ----

struct Birds : Valley {
    // The bird is a member of the fixture and not in the animal list. It moves when a test calls
    // bird_update() on it, so each step is under the test's control.
    Animal bird{};
    // Feed made through thing_new() stays in the shared thing_list. TearDown switches it off, so
    // that a later test finds no feeder left over.
    std::vector<Thing*> made;
    void SetUp() override {
        Valley::SetUp();
        // The result and timer of the birdseed scan are globals, so an earlier feeder test could
        // otherwise still draw birds.
        behaviour_state.birdseed = 0;
        behaviour_state.seed_timer = 0.0f;
    }
    void TearDown() override {
        for (Thing* t : made) {
            t->active = 0;
        }
        Valley::TearDown();
    }
    // A bird of the species over open ground near camp, its home where it is.
    void make(int sp, int state, float x, float z) {
        // Wipes the bird before filling it, so a case inherits nothing from the one before. In
        // these tests state 7 is flying, 8 perched and 14 heading for a landing point.
        bird = Animal{};
        bird.sp = sp;
        bird.alive = 1;
        bird.state = state;
        bird.x = bird.home_x = x;
        bird.z = bird.home_z = z;
        bird.y = terrain_height(x, z);
        bird.timer = 5.0f;
    }
    void hiker_at(float dx) {
        // Measured from where the bird is now. A flying bird moves, so a test that needs a
        // constant distance calls this again before each update.
        hiker_state.x = bird.x + dx;
        hiker_state.z = bird.z;
    }
    Thing* feed_at(float x, float z, int owner) {
        Thing* t = thing_new(7, nullptr, x, z, 0.0f, 0.0f, q16(2.2), 64);
        // Owner -1 marks the local player's feed; another number, such as 2, belongs to a guest.
        t->owner = owner;
        made.push_back(t);
        return t;
    }
    // An open spot of the valley where a bird may land.
    static bool open_spot(float* x, float* z) {
        // The search may miss, so it gets 400 tries. range_ring_spot() leaves its find in spot_x
        // and spot_z, which are then checked for landing. On failure x and z are left as they
        // were, so callers assert the result.
        for (int k = 0; k < 400; ++k) {
            if (!range_ring_spot(0, camp_spawn.x, camp_spawn.z, 40.0f, 300.0f)) continue;
            if (bird_land_ok(spot_x, spot_z)) {
                *x = spot_x;
                *z = spot_z;
                return true;
            }
        }
        return false;
    }
};

// Taking off has its own distance, apart from the perch distance. Species 7 stays with the hiker
// at 25 m although its perch distance is 30, and species 8 leaves at 59 m. A jay leaves at 10 m
// and stays at 12.5.
TEST_F(Birds, APerchedBirdTakesOffWithinItsNoticeDistance) {
    struct Case {
        int sp;
        float hiker;
        int state;
    } cases[] = {{6, 10.0f, 7}, {7, 25.0f, 8}, {6, 12.5f, 8}, {8, 59.0f, 7}};
    float x = 0, z = 0;
    ASSERT_TRUE(open_spot(&x, &z));
    for (const Case& c : cases) {
        make(c.sp, 8, x, z);
        hiker_at(c.hiker);
        bird_update(&bird, 1.0f / 60.0f);
        EXPECT_EQ(bird.state, c.state) << c.sp << " at " << c.hiker;
        if (bird.state == 7) {
            // Taking off draws a new flight time of 20 to 60 seconds and starts the bird at a
            // height of 0.5, from which it climbs.
            EXPECT_GE(bird.timer, 20.0f);
            EXPECT_LE(bird.timer, 60.0f);
            EXPECT_EQ(bird.fly_h, q16(0.5));
        } else {
            EXPECT_EQ(bird.speed, 0.0f);
            EXPECT_EQ(bird.y, terrain_height(x, z));
        }
    }
}

// The near distances are 1 m inside the perch distances of 30 and 80 m. There no draw may lead to
// a landing, while with the hiker far off one must come within 400 updates.
TEST_F(Birds, NoRandomLandingWithinThePerchDistance) {
    float x = 0, z = 0;
    ASSERT_TRUE(open_spot(&x, &z));
    struct Case {
        int sp;
        float near_d, far_d;
    } cases[] = {{7, 29.0f, 200.0f}, {8, 79.0f, 400.0f}};
    for (const Case& c : cases) {
        for (float d : {c.near_d, c.far_d}) {
            make(c.sp, 7, x, z);
            // Seeding again gives the near and the far run the same start in the random sequence,
            // so the distance is what differs between them.
            rnd_seed(1234);
            int landed = 0;
            for (int i = 0; i < 400 && !landed; ++i) {
                // An expired timer makes the bird consider landing at this update instead of after
                // its flight time.
                bird.timer = -1.0f;
                hiker_at(d);
                bird_update(&bird, 1.0f / 60.0f);
                landed = bird.state == 14;
            }
            if (d == c.near_d) EXPECT_EQ(landed, 0) << c.sp << " at " << d;
            else EXPECT_EQ(landed, 1) << c.sp << " at " << d;
        }
    }
}

// At 4 m/s on a 20 m circle the bird turns 0.2 radians a second. The 2400 steps are 40 seconds, or
// 8 radians, a little more than a full round, so the radius is checked after drift would have
// shown.
TEST_F(Birds, AJayCirclesItsHomeAtTwentyMetres) {
    const float hx = camp_spawn.x + 60.0f, hz = camp_spawn.z;
    make(6, 7, hx + 20.0f, hz);
    bird.home_x = hx;
    bird.home_z = hz;
    bird.fly_h = 15.0f;
    // A timer this long and a hiker 2 km away keep landing and flight out of the test.
    bird.timer = 1e9f;
    hiker_state.x = hx + 2000.0f;
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 60 * 40; ++i) bird_update(&bird, dt);
    EXPECT_NEAR(std::hypot(bird.x - hx, bird.z - hz), 20.0f, 0.01f);
    EXPECT_EQ(bird.speed, 4.0f);
    // The height starts at 15 and settles at 12.8. The bird's y is the ground under it plus that
    // height, so it follows the terrain as it circles.
    EXPECT_NEAR(bird.fly_h, 12.8f, 0.01f);
    EXPECT_NEAR(bird.y - terrain_height(bird.x, bird.z), 12.8f, 0.01f);
    const float px = bird.x, pz = bird.z;
    bird_update(&bird, dt);
    // One step is 4 / 60, about 0.067 m. The straight line between two points of the circle is a
    // hair shorter than the arc, well within the tolerance.
    EXPECT_NEAR(std::hypot(bird.x - px, bird.z - pz), 4.0f * dt, 0.001f);
    EXPECT_EQ(bird.bank, q16(0.35));
}

TEST_F(Birds, AJayAtAFeederPerchesWhileItFeeds) {
    float x = 0, z = 0;
    ASSERT_TRUE(open_spot(&x, &z));
    Thing* feed = feed_at(x, z, -1);
    // Feed in the world has no effect until the scan has noticed it, so the scan runs before the
    // bird is updated.
    birdseed_scan(1.0f);
    ASSERT_EQ(behaviour_state.birdseed, 1);
    // Flying in with the hiker 40 m off: it heads for a point 1 to 3 m from the feed.
    make(6, 7, x + 30.0f, z);
    // With 10 seconds still on the timer a random landing is not due, so state 14 here comes from
    // the feeder.
    bird.timer = 10.0f;
    hiker_at(40.0f);
    bird_update(&bird, 1.0f / 60.0f);
    ASSERT_EQ(bird.state, 14);
    const float td = std::hypot(bird.tx - x, bird.tz - z);
    EXPECT_GE(td, 1.0f);
    EXPECT_LE(td, 3.0f);
    // With the hiker within 0.7 x 12 m of the bird no feeder draws it.
    make(6, 7, x + 30.0f, z);
    bird.timer = 10.0f;
    // The limit is 0.7 x 12 = 8.4 m, and 8 m lies just inside it.
    hiker_at(8.0f);
    bird_update(&bird, 1.0f / 60.0f);
    EXPECT_EQ(bird.state, 7);
    // Perched by the feed, with draws that never eat: it stays for a minute with the hiker at 13 m.
    uint32_t s = 1;
    for (;; ++s) {
        uint32_t v = s;
        bool ok = true;
        for (int i = 0; i < 3600 && ok; ++i) {
            v ^= v << 13;
            v ^= v >> 17;
            v ^= v << 5;
            ok = (float)((v & 0x7FFFFFFFu) % 10000u) / 10000.0f >= q16(0.12) / 60.0f;
        }
        if (ok) break;
    }
    // Written straight into the generator, so nothing may draw a random number between here and
    // the loop below.
    rnd_state = s;
    make(6, 8, x + 1.5f, z);
    // Half a second is used up after 30 frames, so the bird can stay the full minute only if
    // perching by the feed keeps renewing the timer.
    bird.timer = 0.5f;
    bird.hunger = 50.0f;
    for (int i = 0; i < 3600; ++i) {
        hiker_at(13.0f);
        bird_update(&bird, 1.0f / 60.0f);
        ASSERT_EQ(bird.state, 8) << i;
        ASSERT_GE(bird.timer, 0.0f);
    }
    EXPECT_EQ(bird.hunger, 0.0f);
    // The feed is still there, which confirms that no draw led to eating. The hunger fell to 0
    // from feeding alone.
    EXPECT_EQ(feed->active, 1);
    // Now 1 m inside the jay's 12 m, where the feeder no longer holds it.
    hiker_at(11.0f);
    bird_update(&bird, 1.0f / 60.0f);
    EXPECT_EQ(bird.state, 7);
}

// Eating switches the feed off, and for the local player's feed it also sets the species bit, adds
// one point to both scores and shows a toast. The same bird is used throughout, so fed counts on
// across the calls.
TEST_F(Birds, EatingSeedRewardsTheLocalFeederOnly) {
    Thing* own = feed_at(camp_spawn.x + 5.0f, camp_spawn.z, -1);
    Thing* guest = feed_at(camp_spawn.x + 9.0f, camp_spawn.z, 2);
    make(6, 8, own->x, own->z);
    animal_eat_seed(&bird, own);
    EXPECT_EQ(own->active, 0);
    EXPECT_EQ(bird.fed, 1);
    EXPECT_EQ(bird.calm, 180.0f);
    EXPECT_EQ(bird.state, 8);
    EXPECT_EQ(wildlife_masks.fed_mask, 1 << 6);
    EXPECT_EQ(rep, 1);
    EXPECT_EQ(party_rep, 1);
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts()[0], "The Steller's jay takes the seed, a step at a time.");
    // Eaten feed gives nothing again; a guest's feed goes to its owner.
    animal_eat_seed(&bird, own);
    EXPECT_EQ(bird.fed, 1);
    // Cleared so that a bit set by the guest's feed would show. The score and the toast count must
    // stay at 1 as well.
    wildlife_masks.fed_mask = 0;
    animal_eat_seed(&bird, guest);
    EXPECT_EQ(guest->active, 0);
    EXPECT_EQ(wildlife_masks.fed_mask, 0);
    EXPECT_EQ(rep, 1);
    EXPECT_EQ(toasts().size(), 1u);
    // A null feed is allowed: the call must return without touching the feed.
    animal_eat_seed(&bird, nullptr);
    EXPECT_EQ(bird.fed, 2);
}

// Needs no valley, as the values depend on the species number alone. Species 0 gets the same
// landing chance as species 8.
TEST(BirdTables, LandChanceAndPerchDistance) {
    EXPECT_EQ(bird_land_chance(6), q16(0.55));
    EXPECT_EQ(bird_land_chance(7), q16(0.3));
    EXPECT_EQ(bird_land_chance(8), q16(0.1));
    EXPECT_EQ(bird_land_chance(0), q16(0.1));
    EXPECT_EQ(bird_perch_dist(6), 12.0f);
    EXPECT_EQ(bird_perch_dist(7), 30.0f);
    EXPECT_EQ(bird_perch_dist(8), 80.0f);
}

// ---- the study senses ----

struct Study : Valley {
    void SetUp() override {
        Valley::SetUp();
        // The HUD calls read the palette, the font tables, the window size and the UI scale, so
        // all of them are filled in before anything is drawn.
        static const int32_t pal[UI_PALETTE_N][3] = {
            {3604, 4588, 4915},    {7209, 8847, 9175},    {23593, 26214, 24904}, {62915, 43254, 13107},
            {62915, 60948, 56361}, {43254, 43909, 40632}, {32768, 56361, 29491}, {62259, 20972, 17039},
            {32768, 49807, 65536}, {64225, 32768, 11796}, {29491, 53740, 26214}, {58982, 47186, 18350},
            {64225, 55050, 27525}, {1311, 1638, 1966},
        };
        for (int i = 0; i < UI_PALETTE_N; ++i) ui_palette_set(i, pal[i][0], pal[i][1], pal[i][2]);
        font_tables_load(fontfix::json(95), 2);
        gl_window.width = 1920;
        gl_window.height = 1080;
        ui_scale = 1.0f;
        // Screen 1 is the one on which the senses fade in; on the pack screen, 6, they fade out.
        screen_id = 1;
        sky_set_moon_phase(0.0f);  // a new moon
        sky_set_hour(12.0f);
        glow_texture = 5;  // a stand-in handle: nothing is drawn to a GPU
        recs.clear();
        rec_texts.clear();
        // Set last, after the lists are emptied, so the records hold what the test itself draws.
        overlay_record_hook = record;
    }
    void TearDown() override {
        // Unhooked first, so nothing drawn later lands in the lists. The texture handles go back
        // to 0 because they name no real texture.
        overlay_record_hook = nullptr;
        font_tex = 0;
        glow_texture = 0;
        senses_state = {0, 0, 0.0f};
        Valley::TearDown();
    }
    // The camera at the hiker's eye, looking north.
    void look_north() {
        // Heading 0 looks north, towards smaller z. The tests therefore put plants and signs at
        // the hiker's z minus a distance.
        camera_init(1920.0f / 1080.0f);
        camera_set(hiker_state.x, hiker_state.y + 1.7f, hiker_state.z, 0.0f, 0.0f);
    }
    // Finds the markers by the handle 5 given to glow_texture in SetUp.
    int glow_quads() const {
        int n = 0;
        for (const OverlayRecord& r : recs) n += r.kind == OVERLAY_REC_QUAD && r.tex == 5;
        return n;
    }
    // Compares whole strings, so a text with another count or range in it does not match.
    bool drew(const std::string& text) const {
        for (const std::string& t : rec_texts)
            if (t == text) return true;
        return false;
    }
};

// Gear 15 unlocks reading the ground and gear 16 looking at what grows; without them a toggle
// gives a hint and changes nothing. The senses exclude each other, and going from one to the other
// shows the new sense's text without "You straighten up." in between.
TEST_F(Study, TogglesNeedTheGearAndLeaveOneSenseOn) {
    sense_ground_toggle();
    sense_grows_toggle();
    EXPECT_FALSE(sense_any_on());
    ASSERT_EQ(toasts().size(), 2u);
    EXPECT_EQ(toasts()[0], "You would not know what you were looking at. Ada keeps a field guide at the ranger station.");
    EXPECT_EQ(toasts()[1], "You would walk past half of it. Mateo sells a hand lens at the store.");
    gear_tiers[15] = gear_tiers[16] = 1;
    toast_clear();
    sense_ground_toggle();
    EXPECT_TRUE(senses_state.ground);
    EXPECT_EQ(sense_walk_factor(), q16(0.7));
    EXPECT_EQ(sense_energy_cost(), -6.0f);
    sense_grows_toggle();
    EXPECT_FALSE(senses_state.ground);
    EXPECT_TRUE(senses_state.grows);
    sense_grows_toggle();
    EXPECT_FALSE(sense_any_on());
    EXPECT_EQ(sense_walk_factor(), 1.0f);
    EXPECT_EQ(sense_energy_cost(), 0.0f);
    const std::vector<std::string> want = {"You slow down and start reading the ground.",
                                           "You slow down and start looking at what grows.", "You straighten up."};
    EXPECT_EQ(toasts(), want);
}

// The reach is the range of the gear's tier times a light factor. At noon the factor is 1. At
// midnight under a new moon it is 0.35, so 45 m shrinks to 15.75.
TEST_F(Study, ReachFollowsTierDaylightMoonAndLight) {
    gear_tiers[15] = 1;
    gear_tiers[16] = 1;
    sky_set_hour(12.0f);
    EXPECT_FLOAT_EQ(sense_ground_range(), 45.0f);
    EXPECT_FLOAT_EQ(sense_grows_range(), 35.0f);
    gear_tiers[15] = 3;
    EXPECT_FLOAT_EQ(sense_ground_range(), 90.0f);
    gear_tiers[15] = 1;
    sky_set_hour(0.0f);
    EXPECT_NEAR(sense_ground_range(), 15.75f, 0.001f);
    // The HUD text shows the reach as a whole number, cut and not rounded, hence the 15 m that a
    // later test expects.
    EXPECT_EQ((int)sense_ground_range(), 15);
    held_item = {14, 1, 0};  // a lit torch
    // A lit torch lifts the factor to at least 0.85 for the ground, 45 x 0.85 = 38.25, and to at
    // least 0.9 for what grows. The second field of held_item is the lit flag.
    EXPECT_GE(sense_ground_range(), 38.25f);
    EXPECT_GE(sense_grows_range(), 35.0f * q16(0.9));
    held_item = {14, 0, 0};
    // A full moon high at midnight lifts the floor to 0.75.
    sky_set_moon_phase(0.5f);
    sky_set_hour(0.0f);
    // The next check means something only if the moon is above the horizon, so this comes first.
    ASSERT_GT(sun_state.moon_dir[1], 0.0f);
    EXPECT_NEAR(sense_ground_range(), 45.0f * 0.75f, 0.01f);
    sky_set_moon_phase(0.0f);
}

// The farthest plant is about 28.6 m away, inside the 35 m reach, so all 100 qualify and the 70
// comes from the marker limit.
TEST_F(Study, AHundredPlantsGiveSeventyMarkers) {
    gear_tiers[16] = 1;
    look_north();
    // Plants spread 6 to 30 m ahead of the hiker.
    std::vector<Thing> plants(100);
    // The vector has its full size before its addresses are taken, so they stay valid. thing_list
    // is put back at the end, before the plants are destroyed.
    std::vector<Thing*> keep = thing_list;
    for (int i = 0; i < 100; ++i) {
        Thing& t = plants[(size_t)i];
        t.kind = 23;
        t.active = 1;
        t.x = hiker_state.x + (float)(i % 10 - 5) * 1.5f;
        t.z = hiker_state.z - 6.0f - (float)(i / 10) * 2.4f;
        t.y = terrain_height(t.x, t.z);
        thing_list.push_back(&t);
    }
    senses_state = {0, 1, 1.0f};
    looking_grows_hud();
    EXPECT_EQ(sense_markers.grows, 70);
    EXPECT_EQ(glow_quads(), 140);  // outer and inner quad a marker
    EXPECT_TRUE(drew("Looking at what grows - 70 within 35 m"));
    // The Botanist's glass names the first 8.
    recs.clear();
    rec_texts.clear();
    gear_tiers[16] = 3;
    looking_grows_hud();
    int named = 0;
    // Plant names are told apart from the headline by their text size.
    for (const OverlayRecord& r : recs) named += r.kind == OVERLAY_REC_TEXT && r.size == ui_px(15);
    EXPECT_EQ(named, 8);
    thing_list = keep;
}

TEST_F(Study, ReadingTheGroundMarksSignsWithinReach) {
    gear_tiers[15] = 1;
    look_north();
    std::vector<Thing*> keep = thing_list;
    for (Thing* t : thing_list)
        if (t->kind == 27 || t->kind == 28 || t->kind == 34) t->active = 0;
    std::vector<Thing> signs(4);
    // With a reach of 45 m the first three are marked and the one at 46 m is not. At midnight the
    // 15 m reach leaves just the one at 10 m.
    const float ds[4] = {10.0f, 30.0f, 44.0f, 46.0f};
    for (int i = 0; i < 4; ++i) {
        Thing& t = signs[(size_t)i];
        t.kind = i == 0 ? 34 : 28;
        t.active = 1;
        t.x = hiker_state.x;
        t.z = hiker_state.z - ds[i];
        t.y = terrain_height(t.x, t.z);
        thing_list.push_back(&t);
    }
    std::vector<Animal*> animals = animal_list;
    animal_list.clear();
    senses_state = {1, 0, 1.0f};
    reading_ground_hud();
    EXPECT_EQ(sense_markers.ground, 3);
    EXPECT_TRUE(drew("Reading the ground - 3 signs within 45 m   red: sign   orange: the animal"));
    EXPECT_FALSE(drew("this way"));
    // The Ranger's notebook points the way the last sign read went: north, ahead of the camera.
    gear_tiers[15] = 3;
    sign_heading_set = 1;
    sign_heading = 0.0f;
    rec_texts.clear();
    reading_ground_hud();
    EXPECT_TRUE(drew("this way"));
    sign_heading_set = 0;
    gear_tiers[15] = 1;
    // Midnight without moon or light: 15 m.
    recs.clear();
    rec_texts.clear();
    sky_set_hour(0.0f);
    reading_ground_hud();
    EXPECT_EQ(sense_markers.ground, 1);
    EXPECT_TRUE(drew("Reading the ground - 1 signs within 15 m   red: sign   orange: the animal"));
    // A faded-out sense draws nothing.
    recs.clear();
    // The sense is still switched on here; the low fade alone keeps the overlay empty.
    senses_state.fade = 0.01f;
    reading_ground_hud();
    EXPECT_TRUE(recs.empty());
    // The sign at 46 m stays active, so "nothing near" also shows that a sign just out of reach is
    // not counted.
    signs[0].active = signs[1].active = signs[2].active = 0;
    senses_state.fade = 1.0f;
    sky_set_hour(12.0f);
    rec_texts.clear();
    reading_ground_hud();
    EXPECT_TRUE(drew("Reading the ground - nothing near"));
    animal_list = animals;
    thing_list = keep;
}

// The fade must work from stored values and not undo its own arithmetic, or rounding would build
// up over each fade. Hence the exact comparisons after every return to 0.
TEST_F(Study, TheColourComesBackBitForBit) {
    gear_tiers[15] = 1;
    sky_set_hour(15.3f);
    const float sat = grade_saturation, expo = post_exposure;
    sense_ground_toggle();
    // Half a second of ticks is enough to reach the end of the fade, where it must stop at exactly
    // 1 and not pass it.
    for (int i = 0; i < 30; ++i) sense_fade_tick(1.0f / 60.0f);
    EXPECT_EQ(senses_state.fade, 1.0f);
    EXPECT_EQ(grade_saturation, 0.0f);
    EXPECT_NEAR(post_exposure, expo * (1.0f - q16(0.28)), 1e-6f);
    // The sky sets the hour afresh under the fade; the pack screen fades the colour back in.
    sky_set_hour(15.4f);
    // Read right after the sky wrote its fresh value and before the next tick. This, and not the
    // saturation from before the toggle, is what the fade has to give back.
    const float sat2 = grade_saturation;
    screen_id = 6;
    for (int i = 0; i < 30; ++i) sense_fade_tick(1.0f / 60.0f);
    EXPECT_EQ(senses_state.fade, 0.0f);
    EXPECT_EQ(grade_saturation, sat2);
    EXPECT_EQ(post_exposure, expo);
    screen_id = 1;
    // Seven ticks stop the fade partway, so the toggle below has to restore the colour from the
    // middle of a fade.
    for (int i = 0; i < 7; ++i) sense_fade_tick(1.0f / 60.0f);
    EXPECT_LT(grade_saturation, sat2);
    sense_ground_toggle();
    for (int i = 0; i < 30; ++i) sense_fade_tick(1.0f / 60.0f);
    EXPECT_FALSE(sense_any_on());
    EXPECT_EQ(grade_saturation, sat2);
    EXPECT_EQ(post_exposure, expo);
    (void)sat;
}

}  // namespace
