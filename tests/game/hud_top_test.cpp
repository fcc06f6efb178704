// The top line, the banner, the compass list with its strip and disc, and the wind box, through the
// overlay's recording hook on small fixtures.
#include <cmath>

#include "game/hud/compass.h"
#include "game/trip/trip_start.h"
#include "party/players.h"
#include "ui/bindings.h"
#include "render3d/models/actor.h"
#include "tests/game/hud_fixture.h"

namespace {
using namespace hudtest;

TEST_F(Hud, TopLineWeatherSeasonAndChips) {
    struct Case {
        int state;
        float hour;
        const char* word;
    } const words[] = {{0, 8.0f, "clear"},    {1, 19.5f, "overcast"}, {0, 19.5f, "evening"},
                       {0, 6.75f, "dawn"},    {4, 23.0f, "snow"},     {0, 7.5f, "clear"}};
    for (const Case& c : words) EXPECT_STREQ(hud_weather_word(c.state, c.hour), c.word) << c.hour;
    EXPECT_STREQ(hud_weather_word(0, 23.0f), moon_phase_name());
    const struct {
        int day;
        const char* season;
    } seasons[] = {{1, "early summer"}, {45, "high summer"}, {51, "the turn"}, {71, "first snow"},
                   {91, "deep winter"}, {111, "early summer"}, {121, "early summer"}};
    for (const auto& c : seasons) EXPECT_STREQ(hud_season_word(c.day), c.season) << c.day;

    const int m = hud_top_margin();
    hud_top_line(m);
    EXPECT_GE(find_text("Day 1"), 0);
    EXPECT_GE(find_text("08:00"), 0);
    const int line = find_text("clear  -  early summer");
    ASSERT_GE(line, 0);
    EXPECT_TRUE(is_pal(recs[line], 5));
    EXPECT_GE(find_text("$0"), 0);
    EXPECT_LT(find_text("party 0"), 0);  // solo

    clear();
    valley_event = {3, 2, 5, 0};
    hud_top_line(m);
    const int ev = find_text(valley_event_text());
    ASSERT_GE(ev, 0);
    EXPECT_TRUE(is_pal(recs[ev], 3));
    valley_event.cur = -1;

    clear();
    Vehicle horse{};
    horse.kind = 1;
    horse.fuel = 80.6f;
    horse.food = 30.2f;
    ride_mode = 1;
    vehicle_current = &horse;
    hud_top_line(m);
    EXPECT_GE(find_text("stamina 80%  hay 30%"), 0);
    EXPECT_EQ(hud_right_column_y(), 161 + 44);
    ride_mode = 0;
    vehicle_current = nullptr;

    clear();
    story_banner = {"Chapter 1 complete: Arrival   +$20  +4 rep", 0.25f};
    hud_banner();
    const int b = find_text(story_banner.text);
    ASSERT_GE(b, 0);
    EXPECT_FLOAT_EQ(recs[b].a, 0.5f);
    clear();
    story_banner.left = 0.0f;
    hud_banner();
    EXPECT_TRUE(recs.empty());
}

TEST_F(Hud, CompassListTiersBearingsAndLabels) {
    hiker_state.x = hiker_state.z = 0.0f;
    gear_tiers[0] = 0;
    map_points();
    EXPECT_EQ(compass_points.count, 0);

    gear_tiers[0] = 3;
    compass_points_clear();
    for (int i = 0; i < 65; ++i) compass_point_add((float)i, 0.0f, -1, 4, 1, 0, "p");
    EXPECT_EQ(compass_points.count, 64);
    compass_points_clear();
    compass_point_add(0.0f, 0.0f, -1, 4, 4, 0, "needs tier 4");
    EXPECT_EQ(compass_points.count, 0);

    // The list keeps its own copy of a name.
    std::string pin = "old spring";
    compass_point_add(5.0f, 5.0f, -1, 4, 1, 0, pin.c_str());
    pin = "renamed";
    EXPECT_EQ(compass_points.name[0], "old spring");

    // Facing north: a north-west point lies left, on the strip and on the disc.
    EXPECT_GT(compass_bearing(-50.0f, -50.0f), 0.0f);
    EXPECT_LT(compass_bearing(50.0f, -50.0f), 0.0f);
    compass_points_clear();
    compass_point_add(-50.0f, -50.0f, 3, 6, 3, 0, "deer");
    int bx = 0, by = 0;
    ASSERT_TRUE(compass_disc_point(0, &bx, &by));
    const int R = 96, cx = 1920 - R - 10 - 27;
    EXPECT_LT(bx, cx);
    compass_strip_draw();
    int nw = find_text("NW"), ne = find_text("NE");
    ASSERT_GE(nw, 0);
    ASSERT_GE(ne, 0);
    EXPECT_LT(recs[nw].x0, 960.0f);
    EXPECT_GT(recs[ne].x0, 960.0f);

    // Out of the strip's 120 degrees only a target is drawn, pinned at its end; the later target names the label.
    clear();
    compass_points_clear();
    compass_point_add(-100.0f, 0.0f, 5, 7, 1, 2, "west target");
    compass_point_add(-100.0f, 1.0f, 6, 4, 1, 0, "west point");
    compass_point_add(0.0f, -87.0f, 7, 3, 1, 2, "camp");
    compass_strip_draw();
    EXPECT_GE(find_text("camp  87m"), 0);
    // The icons draw nothing without an atlas, so the pinned place is checked by the label's rule only;
    // the target label is the last id-2 point.
    EXPECT_LT(find_text("west target  100m"), 0);

    struct D {
        float d;
        const char* text;
    } const dists[] = {{87.0f, "87m"}, {999.9f, "999m"}, {1000.0f, "1.0km"}, {1050.0f, "1.0km"}, {12345.0f, "12.3km"}};
    for (const D& d : dists) EXPECT_EQ(compass_distance_text(d.d), d.text);
    EXPECT_EQ(compass_letter(7), "NW");
    EXPECT_EQ(compass_letter(8), "");

    // A legend within reach: absent at tier 3 and under "Tracks Only", shown at tier 4.
    Actor body{};
    body.visible = 1;
    Animal elk{};
    elk.sp = 1;
    elk.actor = &body;
    elk.alive = 1;
    elk.legend = 1;
    elk.x = 30.0f;
    animal_list.push_back(&elk);
    auto legends = [] {
        map_points();
        int n = 0;
        for (int i = 0; i < compass_points.count; ++i) n += compass_points.min_tier[i] == 3 ? 1 : 0;
        return n;
    };
    gear_tiers[0] = 3;
    EXPECT_EQ(legends(), 0);
    gear_tiers[0] = 4;
    EXPECT_EQ(legends(), 1);
    survey_state.arc = 1;
    survey_state.rule = 4;
    EXPECT_EQ(legends(), 0);
    survey_state.arc = 0;
    survey_state.rule = 0;
    animal_list.clear();
}

// In a party a downed hiker is a target on the strip and the disc: the cross, the name with
// " needs a hand" and the distance; a hiker on their feet is a plain heart.
TEST_F(Hud, ADownedPartyHikerIsATarget) {
    if (ply_table.empty()) ply_init();
    net_role = 1;
    gear_tiers[0] = 1;
    hiker_state.x = hiker_state.z = 0.0f;
    Player& down = *ply_table[1];
    Player& up = *ply_table[2];
    down = Player{};
    down.on = 1;
    down.down = 1;
    down.name = "Mira";
    down.z = -40.0f;
    up = Player{};
    up.on = 1;
    up.name = "Tom";
    up.x = -30.0f;
    up.z = -30.0f;
    compass_points_clear();
    compass_party_points();
    ASSERT_EQ(compass_points.count, 2);
    EXPECT_EQ(compass_points.name[0], "Mira needs a hand");
    EXPECT_EQ(compass_points.id[0], 2);
    EXPECT_EQ(compass_points.colour[0], 7);
    EXPECT_EQ(compass_points.icon[0], ui_icon_index("cross"));
    EXPECT_EQ(compass_points.id[1], 0);
    EXPECT_EQ(compass_points.name[1], "Tom");
    int bx = 0, by = 0;
    EXPECT_TRUE(compass_disc_point(0, &bx, &by)) << "a target is on the disc at tier 1";
    EXPECT_FALSE(compass_disc_point(1, &bx, &by));
    gear_tiers[0] = 2;  // the strip names its target from tier 2
    clear();
    compass_strip_draw();
    EXPECT_GE(find_text("Mira needs a hand  40m"), 0);
    down.on = up.on = 0;
    net_role = 0;
    compass_points_clear();
}

TEST_F(Hud, WindBoxSubjectAlertAndArrow) {
    Actor body{};
    body.visible = 1;
    Animal deer{};
    deer.sp = 0;
    deer.actor = &body;
    deer.alive = 1;
    deer.z = -50.0f;
    animal_list.push_back(&deer);
    ui_dt = 1.0f / 60.0f;
    clear();
    for (int i = 0; i < 120; ++i) hud_wind_indicator();
    EXPECT_NEAR(hud_wind.alpha, 0.92f, 0.001f);
    EXPECT_GE(find_text("mule deer, 50 m"), 0);
    deer.z = -75.0f;
    for (int i = 0; i < 120; ++i) hud_wind_indicator();
    EXPECT_LT(hud_wind.alpha, 0.02f);

    struct Case {
        float alert;
        int state;
        const char* text;
        int eye;
    } const cases[] = {{9.0f, 0, "something has heard you", 6},
                       {30.0f, 0, "mule deer has its head up", 12},
                       {70.0f, 0, "mule deer has its head up", 7},
                       {5.0f, 13, "mule deer is backing off", 4}};
    for (const Case& c : cases) {
        hud_wind = HudWind{0.0f, 1.0f, "", 0, 0, 0.0f};
        deer.alert = c.alert;
        deer.state = c.state;
        deer.z = -100.0f;  // beyond 70 m: an alert above 8 still shows the box
        clear();
        hud_wind_indicator();
        const int at = find_text(c.text);
        ASSERT_GE(at, 0) << c.text;
        bool eye_bar = false;
        for (const OverlayRecord& r : of_kind(OVERLAY_REC_QUAD)) eye_bar = eye_bar || is_pal(r, c.eye);
        EXPECT_TRUE(eye_bar || c.eye == 4) << c.text;
    }
    EXPECT_GT(hud_wind.alpha, 0.5f);

    hud_wind.alert = 80.0f;
    deer.alert = 0.0f;
    deer.state = 0;
    ui_dt = 0.05f;
    hud_wind_indicator();
    EXPECT_NEAR(hud_wind.alert, 64.0f, 1e-4f);
    ui_dt = 1.0f / 60.0f;

    // A horse close by is never the subject.
    Animal horse = deer;
    horse.sp = 9;
    horse.z = -10.0f;
    animal_list.assign(1, &horse);
    hud_wind = HudWind{0.0f, 0.0f, "", 0, 0, 0.0f};
    for (int i = 0; i < 60; ++i) hud_wind_indicator();
    EXPECT_LT(hud_wind.alpha, 0.02f);

    weather_state.wind = 0.1f;
    EXPECT_STREQ(hud_wind_text(), "the air is still");
    EXPECT_EQ(hud_wind_icon(), 5);
    weather_state.wind = 0.5f;

    animal_list.clear();
}

// The tracker opens for 8 s on any change and while the details key is held; folded, it counts what
// it would add in one line.
TEST_F(Hud, TrackerOpensOnChangesAndFoldsIntoACount) {
    story_init();
    story_state.chapter = 0;
    story_state.ch_done = 0;
    clock_day = 1;
    first_day_checklist = 1;  // the firewood
    hud_tracker_sig.clear();
    hud_tracker_open = 0.0f;
    hud_tracker_h = 0;
    const int m = 27;
    hud_tracker(m, false, 0.016f);
    EXPECT_GE(find_text("Chapter 1: Arrival"), 0);
    EXPECT_GE(find_text("Today"), 0);
    EXPECT_GE(find_text("Light the campfire"), 0);
    EXPECT_GE(find_text("Sleep the night"), 0);
    EXPECT_GT(hud_tracker_h, 0);
    const std::string more = std::string("+7 more  -  hold ") + binding_text(ACT_OBJECTIVES);
    EXPECT_LT(find_text(more), 0);

    // Eight seconds on, unchanged: folded into the count of the seven tasks left.
    hud_tracker(m, false, 8.0f);
    clear();
    hud_tracker(m, false, 0.016f);
    EXPECT_LT(find_text("Today"), 0);
    EXPECT_GE(find_text(more), 0);
    // The backdrop follows the folded content at 60 frames a second and meets its height exactly,
    // also from a few pixels off, where a fifth of the gap is less than a pixel.
    hud_tracker_h = 0;
    hud_tracker(m, false, 0.016f);
    const int content = hud_tracker_h;
    hud_tracker_h = content + 5;
    for (int i = 0; i < 30; ++i) hud_tracker(m, false, 0.016f);
    EXPECT_EQ(hud_tracker_h, content);
    // The details key opens it without a change.
    clear();
    hud_tracker(m, true, 0.016f);
    EXPECT_GE(find_text("Today"), 0);
    // A task done opens it again for 8 s.
    first_day_mark(1);
    clear();
    hud_tracker(m, false, 0.016f);
    EXPECT_GE(find_text("Today"), 0);
    EXPECT_NEAR(hud_tracker_open, 8.0f - 0.016f, 1e-4f);
    first_day_checklist = 0;
}

// Folded with one active quest, two side jobs (one taken, one ready) and two of three daily tasks
// open, the count is 5; a side job finished opens the tracker again.
TEST_F(Hud, TrackerCountsSideJobsAndOpensWhenOneIsDone) {
    story_init();
    quests_init();
    story_state.chapter = 0;
    story_state.ch_done = 0;
    clock_day = 2;
    const DailyTaskFlags saved_daily = daily_task_flags;
    const SideJobState saved_jobs = side_job_state;
    for (int i = 0; i < 3; ++i) daily_task_flags.kind[i] = i;
    daily_task_flags.done = 1;
    for (int i = 0; i < QUEST_COUNT; ++i) quest_table[i].state = 0;
    quest_table[0].state = 1;
    side_job_state = SideJobState{};
    side_job_state.state[2] = 1;
    side_job_state.state[6] = 3;
    side_job_state.state[7] = 2;  // done: not counted
    hud_tracker_sig.clear();
    hud_tracker_open = 0.0f;
    hud_tracker_h = 0;
    const int m = 27;
    hud_tracker(m, false, 8.0f);
    clear();
    hud_tracker(m, false, 0.016f);
    EXPECT_GE(find_text(std::string("+5 more  -  hold ") + binding_text(ACT_OBJECTIVES)), 0);
    EXPECT_EQ(hud_tracker_open, 0.0f);
    side_job_state.done += 1;
    hud_tracker(m, false, 0.016f);
    EXPECT_GT(hud_tracker_open, 7.9f) << "a side job done changes the signature";
    quest_table[0].state = 0;
    daily_task_flags = saved_daily;
    side_job_state = saved_jobs;
    clock_day = 1;
}

}  // namespace

namespace {
using namespace hudtest;

// People ahead of a camera looking down -z, with stand-in actors.
TEST_F(Hud, PeopleTagsFadeSitLowerAndHide) {
    camera_init(1920.0f / 1080.0f);
    camera_set(0.0f, 1.7f, 0.0f, 0.0f, 0.0f);
    hiker_state.x = hiker_state.z = 0.0f;
    Actor actors[5]{};
    Person people[5]{};
    const char* names[5] = {"Ana", "Bo", "Cyd", "Dee", "Eli"};
    const float dist[5] = {12.0f, 40.0f, 60.0f, 10.0f, 10.0f};
    std::vector<Person*> kept = person_list;
    person_list.clear();
    for (int i = 0; i < 5; ++i) {
        actors[i].visible = 1;
        people[i].actor = &actors[i];
        people[i].active = true;
        people[i].kind = i == 4 ? 9 : i;
        people[i].name = names[i];
        people[i].x = (float)(i - 2);
        people[i].z = -dist[i];
        person_list.push_back(&people[i]);
    }
    struct Case {
        const char* name;
        float alpha;  // < 0: no tag
    } const cases[] = {{"Ana", 0.85f}, {"Bo", 0.85f * 0.45f}, {"Cyd", -1.0f}, {"Dee", 0.85f}, {"Eli", 0.85f}};
    people_tags_draw();
    for (const Case& c : cases) {
        const int i = find_text(c.name);
        if (c.alpha < 0.0f) {
            EXPECT_LT(i, 0) << c.name;
            continue;
        }
        ASSERT_GE(i, 0) << c.name;
        EXPECT_NEAR(recs[i].a, c.alpha, 1e-3f) << c.name;
        EXPECT_TRUE(is_pal(recs[i], 5)) << c.name;
    }
    EXPECT_EQ(person_tag_icon(9), ui_icon_index("boots"));
    EXPECT_EQ(person_tag_icon(2), ui_icon_index("fish"));

    // Sitting lowers the tag; the two at 10 m stand side by side at the same depth.
    const float standing = recs[find_text("Dee")].y0;
    clear();
    people[3].act = 6;
    people_tags_draw();
    EXPECT_GT(recs[find_text("Dee")].y0, standing + 10.0f);

    // Inactive, hidden and any other screen: no tag.
    clear();
    people[0].active = false;
    actors[1].visible = 0;
    people_tags_draw();
    EXPECT_LT(find_text("Ana"), 0);
    EXPECT_LT(find_text("Bo"), 0);
    EXPECT_GE(find_text("Dee"), 0);
    clear();
    screen_id = 9;
    people_tags_draw();
    EXPECT_TRUE(recs.empty());
    screen_id = 1;
    person_list = kept;
}

}  // namespace
