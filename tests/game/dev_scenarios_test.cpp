// The developer switch pass: the gate, integer and hour values, the screens the scenarios reach,
// the state they set up and the overrides after them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/study.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/advice.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/items/hand_tools.h"
#include "party/players.h"
#include "game/hud/hud.h"
#include "game/items/viewfinder.h"
#include "game/items/recipes.h"
#include "game/items/pack_screen.h"
#include "game/hiker/game_input.h"
#include "game/quests/journal.h"
#include "game/quests/quest_table.h"
#include "game/quests/house.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/game_start.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/join_codes.h"
#include "party/net_role.h"
#include "party/party_lobby.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "tests/support/tmpdir.h"
#include "ui/settings.h"

namespace {

// Each switch is a guarded member, so a test starts from known values whatever the shell has set.
// Tests also call SetUp by hand between scenarios: that resets the game state but keeps R3D_GAME
// and the files already written.
struct DevScenarioTest : ::testing::Test {
    tvtest::TmpDir dir{"tv-dev"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    tvtest::EnvGuard dev{"R3D_DEV", "1"};
    tvtest::EnvGuard game{"R3D_GAME", nullptr};
    tvtest::EnvGuard hour{"R3D_HOUR", nullptr};
    tvtest::EnvGuard wx{"R3D_WX", nullptr};
    tvtest::EnvGuard compass{"R3D_COMPASS", nullptr};
    tvtest::EnvGuard playtest{"R3D_PLAYTEST", nullptr};
    tvtest::EnvGuard fps{"R3D_FPS", nullptr};
    tvtest::EnvGuard day{"R3D_DAY", nullptr};
    tvtest::EnvGuard tip{"R3D_TIP", nullptr};
    void SetUp() override {
        // Trip files go into the temporary directory, so a developer's own trip is neither read
        // nor overwritten.
        setenv("APPDATA", dir.path.c_str(), 1);
        // -1 makes the next pass look at R3D_DEV again instead of using the answer it remembered.
        dev_switch_state = -1;
        net_role = 0;
        party_mode = 0;
        maps_register();
        home_reset();
        trip_state_reset();
        screen_id = 0;
        settings_return_screen = 0;
        settings_first_person = 0;
        hiker_state.control = 0;
    }
    void TearDown() override { dev_switch_state = -1; }
};

TEST(DevSwitchValue, IntegersReadTheirLeadingDigits) {
    struct Case {
        // Reading stops at the first character that is not a digit: "-7x" gives -7 and "4.9" gives
        // 4. Text with no digits gives 0, and a number too large for an int stops at 2147483647.
        const char* text;
        int value;
    } cases[] = {{"12", 12}, {"-7x", -7}, {"+3", 3}, {"4.9", 4}, {"abc", 0}, {"", 0}, {"-", 0}, {"99999999999999", 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(dev_switch_int_value(c.text), c.value) << c.text;
    EXPECT_EQ(dev_switch_int_value(nullptr), 0);
}

TEST_F(DevScenarioTest, ScenariosReachTheirScreens) {
    struct Case {
        const char* name;
        int screen;
        // The second number is the control field, which tells apart scenarios that share a screen:
        // "map" and "mapzoom" both show screen 9, with 0 and 1.
        int control;
    } cases[] = {
        {"play", 1, 1},    {"pause", 2, 0},    {"settings", 3, 0}, {"over", 4, 0},      {"win", 5, 0},
        {"pack", 6, 0},    {"craft", 6, 0},    {"host", 18, 0},    {"join", 19, 0},     {"netlost", 16, 0},
        {"party", 17, 1},  {"stash", 15, 0},   {"custom", 8, 0},   {"map", 9, 0},       {"mapzoom", 9, 1},
        {"journal", 10, 0}, {"yard", 13, 0},   {"home", 13, 0},    {"survey", 10, 1},   {"radial", 1, 1},
        {"hud", 1, 1},     {"tips", 1, 1},     {"track", 1, 1},    {"forage", 1, 1},    {"hudbusy", 1, 1},
        {"town", 1, 1},    {"kitchen", 1, 1},  {"gear", 7, 0},     {"shop", 7, 0},      {"ranger", 7, 0},
        {"nothing-here", 0, 0},
    };
    for (const Case& c : cases) {
        // Without this reset a scenario that did nothing would still pass on the screen left by
        // the one before it.
        SetUp();
        setenv("R3D_GAME", c.name, 1);
        dev_scenarios_run();
        EXPECT_EQ(screen_id, c.screen) << c.name;
        EXPECT_EQ(hiker_state.control, c.control) << c.name;
    }
    // SetUp puts the return screen back to 0 but leaves R3D_GAME alone, so the 2 below can only
    // come from the scenario.
    setenv("R3D_GAME", "settings", 1);
    SetUp();
    dev_scenarios_run();
    EXPECT_EQ(settings_return_screen, 2);
}

// The two sense scenarios open their view through the key's own toggle, at full strength.
TEST_F(DevScenarioTest, SenseScenariosOpenTheirView) {
    const struct {
        const char* name;
        int ground, grows;
    } cases[] = {{"track", 1, 0}, {"forage", 0, 1}};
    for (const auto& c : cases) {
        SetUp();
        // The scenarios use the toggle, so a view that was already open would be closed by it.
        // Both start at 0.
        senses_state.ground = senses_state.grows = 0;
        setenv("R3D_GAME", c.name, 1);
        dev_scenarios_run();
        EXPECT_EQ(senses_state.ground, c.ground) << c.name;
        EXPECT_EQ(senses_state.grows, c.grows) << c.name;
        EXPECT_EQ(senses_state.fade, 1.0f) << c.name;
    }
    // These globals outlive the fixture and SetUp does not clear them, so the test has to.
    senses_state.ground = senses_state.grows = 0;
}

TEST_F(DevScenarioTest, PartyScreenScenariosSetTheirStep) {
    tvtest::EnvGuard step{"R3D_STEP", nullptr};
    struct Case {
        const char* name;
        const char* step;  // null: unset
        int page;
    } cases[] = {{"host", nullptr, 0}, {"host", "1", 1}, {"host", "5", 1}, {"join", "1", 1}, {"join", "-3", 0}};
    for (const Case& c : cases) {
        SetUp();
        setenv("R3D_GAME", c.name, 1);
        if (c.step) setenv("R3D_STEP", c.step, 1);
        else unsetenv("R3D_STEP");
        // 9 is no page these scenarios use, so a page that was never written fails the check.
        party_page = 9;
        join_text.clear();
        dev_scenarios_run();
        EXPECT_EQ(party_page, c.page) << c.name << " " << (c.step ? c.step : "unset");
        if (std::string(c.name) == "join") {
            // "join" fills in an address as well, and it has to be one the party code can parse.
            // The text was cleared above, so it cannot come from an earlier case.
            EXPECT_TRUE(net_parse_address(join_text)) << join_text;
        }
    }
    SetUp();
    setenv("R3D_GAME", "netlost", 1);
    dev_scenarios_run();
    // "netlost" sets the role and the reason directly. The role goes back to 0 afterwards because
    // a party role turns the whole pass off.
    EXPECT_EQ(net_role, 4);
    EXPECT_EQ(party_end_reason, "Lost the connection to the host.");
    net_role = 0;
}

TEST_F(DevScenarioTest, ScenariosSetTheirState) {
    setenv("R3D_GAME", "win", 1);
    dev_scenarios_run();
    EXPECT_EQ(trip_nights, 3);

    // Each block below starts with a fresh SetUp, so the counts and money checked belong to one
    // scenario alone.
    SetUp();
    setenv("R3D_GAME", "radial", 1);
    dev_scenarios_run();
    EXPECT_EQ(pack_counts[0], 2);
    EXPECT_EQ(pack_counts[25], 0);

    SetUp();
    setenv("R3D_GAME", "tips", 1);
    dev_scenarios_run();
    EXPECT_FLOAT_EQ(needs.water, 12.0f);
    EXPECT_EQ(pack_counts[38], 2);
    EXPECT_EQ(pack_counts[4], 0);
    // The three entries that the low water and the chosen pack bring up, in rail order. The
    // R3D_TIP cases below pick from this same list.
    EXPECT_EQ(std::vector<int>(advice_rail, advice_rail + advice_rail_count), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(advice_focus, -1);
    // R3D_TIP opens entry n of the selection; one past the rail leaves the focus alone.
    for (const char* n : {"1", "3"}) {
        SetUp();
        // SetUp does not touch the focus or the rail position, so they are put back by hand before
        // each case.
        advice_focus = -1;
        advice_rail_pos = 0;
        setenv("R3D_GAME", "tips", 1);
        setenv("R3D_TIP", n, 1);
        dev_scenarios_run();
        // The switch counts from 0: 1 picks the second of the entries 1, 2, 4, which is 2.
        // Position 3 is past the end, so focus and position keep their starting values.
        EXPECT_EQ(advice_focus, n[0] == '1' ? 2 : -1) << n;
        EXPECT_EQ(advice_rail_pos, n[0] == '1' ? 1 : 0) << n;
    }
    // The variable would otherwise stay set for the scenarios that follow in this test.
    unsetenv("R3D_TIP");
    advice_focus = -1;

    SetUp();
    setenv("R3D_GAME", "home", 1);
    dev_scenarios_run();
    EXPECT_EQ(home_trophy_count(), 3);
    EXPECT_EQ(home_state.ledger_day, 38);
    EXPECT_EQ(home_state.purse, 700);
    EXPECT_EQ(wall_count(), 2) << "the two pictures of the app";
    EXPECT_EQ(home_state.wall_score[0], 82);
    // The two pictures hang in places 0 and 2, so the wall places need not be filled without gaps.
    EXPECT_EQ(home_state.wall_score[2], 64);

    SetUp();
    setenv("R3D_GAME", "yard", 1);
    dev_scenarios_run();
    EXPECT_EQ(home_state.purse, 170);
    EXPECT_EQ(home_state.owned[0], 1);
    EXPECT_EQ(home_state.owned[3], 1);
    EXPECT_EQ(house_tab, 1);
    EXPECT_EQ(yard_selected, 1);
    // The tab and the selection are interface globals that SetUp leaves alone.
    house_tab = 0;
    yard_selected = 0;

    SetUp();
    setenv("R3D_GAME", "gear", 1);
    dev_scenarios_run();
    EXPECT_EQ(money, 400);
    EXPECT_EQ(rep, 40);
    EXPECT_EQ(vendor_current, 1);
    EXPECT_EQ(vendor_page, 2);
}

// "stalk" and "photo" bring the first living mule deer in front of the hiker, "pack" and "craft" open
// their page with the item or recipe chosen, and R3D_PARTY adds its campers.
TEST_F(DevScenarioTest, StalkPhotoPackCraftAndPartyCampers) {
    tvtest::EnvGuard alert{"R3D_ALERT", nullptr};
    tvtest::EnvGuard party{"R3D_PARTY", nullptr};
    // Both animals live on the stack while animal_list holds their addresses, so the list is
    // cleared before the test ends. The fox comes first to show that the scenario picks by species
    // and not by position.
    Animal fox{}, deer{};
    fox.alive = 1;
    fox.sp = 3;
    deer.alive = 1;
    deer.sp = 0;
    animal_list = {&fox, &deer};
    const struct {
        const char* game;
        const char* alert;
        float dist;
        int state;
        float alertness;
    } cases[] = {
        {"stalk", nullptr, 22.0f, 13, 72.0f},
        {"stalk", "40", 22.0f, 12, 40.0f},
        {"photo", nullptr, 14.0f, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SetUp();
        // Item 18 is what the photo scenario is expected to put in the hiker's hand, so it is in
        // the pack beforehand.
        pack_counts[18] = 1;
        hiker_state.x = 10.0f;
        hiker_state.z = 20.0f;
        hiker_state.yaw = 0.5f;
        deer.alert = 0.0f;
        // State 5 is none of the expected results, so the scenario has to write the state itself.
        deer.state = 5;
        if (c.alert) setenv("R3D_ALERT", c.alert, 1);
        else unsetenv("R3D_ALERT");
        setenv("R3D_GAME", c.game, 1);
        dev_scenarios_run();
        // Read after the run, so the checks hold for the way the hiker faces in the end.
        const float yaw = hiker_state.yaw;
        // Yaw 0 faces along negative z, so a point ahead is the position minus sine and cosine
        // times the distance. From 10, 20 with yaw 0.5 and 22 metres that is about -0.55, 0.69.
        EXPECT_NEAR(deer.x, hiker_state.x - std::sin(yaw) * c.dist, 1e-3f) << c.game;
        EXPECT_NEAR(deer.z, hiker_state.z - std::cos(yaw) * c.dist, 1e-3f) << c.game;
        EXPECT_EQ(deer.state, c.state) << c.game;
        EXPECT_EQ(deer.calm, 9999.0f);
        EXPECT_EQ(fox.x, 0.0f) << "only the mule deer moves";
        if (std::string(c.game) == "stalk") {
            EXPECT_EQ(deer.alert, c.alertness);
            EXPECT_EQ(hud_wind.alert, c.alertness);
        } else {
            EXPECT_EQ(held_item.kind, 18);
            // A quarter turn from the hiker's own yaw puts the deer side-on to the camera.
            EXPECT_NEAR(deer.yaw, yaw + 3.14159265f / 2.0f, 1e-4f);
            EXPECT_FLOAT_EQ(viewfinder_state.yaw, yaw);
            EXPECT_NEAR(viewfinder_state.pitch, -3.0f * 3.14159265f / 180.0f, 1e-5f);
        }
    }
    // The list must let go of fox and deer before they leave scope.
    animal_list.clear();
    hold_item(-1);

    recipes_init();
    // Recipes are found by what they make, so the test holds when their order changes. The search
    // stops at the first one whose output is item 4.
    int rope = -1;
    for (int r = 0; r < recipe_count() && rope < 0; ++r)
        if (recipe_list[(size_t)r]->out == 4) rope = r;
    const struct {
        const char* game;
        int page, selected;
    } pages[] = {{"pack", 0, 1}, {"craft", 1, rope}};
    for (const auto& c : pages) {
        SetUp();
        setenv("R3D_GAME", c.game, 1);
        dev_scenarios_run();
        EXPECT_EQ(screen_id, 6) << c.game;
        EXPECT_EQ(pack_page, c.page) << c.game;
        EXPECT_EQ(pack_selected, c.selected) << c.game;
    }

    SetUp();
    unsetenv("R3D_GAME");
    ply_init();
    // Players left on from elsewhere could be taken for campers, so each slot is turned off before
    // the run and again after it.
    for (Player* p : ply_table) p->on = 0;
    setenv("R3D_PARTY", "4", 1);
    dev_scenarios_run();
    // The 4 includes the hiker, so three campers join with ids 501 to 503 and 504 must be absent.
    // Their slots are above 0.
    for (int i = 1; i <= 3; ++i) {
        const int slot = ply_find(500 + i);
        ASSERT_GT(slot, 0) << i;
        EXPECT_EQ(ply_table[(size_t)slot]->name, "Camper " + std::to_string(i));
    }
    EXPECT_LT(ply_find(504), 0);
    EXPECT_EQ(net_role, 0) << "no party is hosted";
    for (Player* p : ply_table) p->on = 0;
}

TEST_F(DevScenarioTest, ContinueLoadsTheTripOrStaysOnTheTitle) {
    setenv("R3D_GAME", "continue_map", 1);
    dev_scenarios_run();
    // No trip file exists yet, so the load fails and the title stays up.
    EXPECT_EQ(screen_id, 0);
    ASSERT_TRUE(file_write_atomic(trip_path(), "{\"day\":5,\"money\":77}"));
    // The directory belongs to the fixture, not to SetUp, so the file just written is still there
    // for the second run.
    SetUp();
    testing::internal::CaptureStdout();
    dev_scenarios_run();
    const std::string out = testing::internal::GetCapturedStdout();
    // The file names no format, so it is read as format 1 and migrated. It has no rep either, and
    // that comes out as 0.
    EXPECT_NE(out.find("continue: loaded 1 from format 1 (migrated 1) status 0 - day 5, $77, rep 0, "), std::string::npos)
        << out;
    EXPECT_EQ(screen_id, 9);
}

TEST_F(DevScenarioTest, OverridesAfterTheScenario) {
    setenv("R3D_GAME", "play", 1);
    setenv("R3D_HOUR", "20.5", 1);
    setenv("R3D_WX", "fog", 1);
    setenv("R3D_COMPASS", "4", 1);
    setenv("R3D_DAY", "33", 1);
    // Set to 1 beforehand so that keeping the state can be told from falling back to 0. The
    // intensity becomes 1 even though the name is unknown.
    weather_state.state = 1;
    dev_scenarios_run();
    EXPECT_FLOAT_EQ(clock_hour, 20.5f);
    EXPECT_EQ(clock_day, 33);
    EXPECT_EQ(gear_tiers[0], 4);
    EXPECT_EQ(weather_state.state, 1);  // an unknown weather name keeps the state
    EXPECT_FLOAT_EQ(weather_state.intensity, 1.0f);

    SetUp();
    setenv("R3D_WX", "snow", 1);
    dev_scenarios_run();
    EXPECT_EQ(weather_state.state, 4);

    // Without R3D_GAME the game overrides do nothing; the first-person flag still follows the setting.
    SetUp();
    unsetenv("R3D_GAME");
    setenv("R3D_HOUR", "3", 1);
    // Has to come after SetUp, which turns the setting off.
    settings_first_person = 1;
    dev_scenarios_run();
    // The hour is still the 8.0 of a fresh trip, not the 3 asked for.
    EXPECT_FLOAT_EQ(clock_hour, 8.0f);
    EXPECT_EQ(hiker_state.first_person, 1);
}

TEST_F(DevScenarioTest, GateAndPartyTurnThePassOff) {
    setenv("R3D_GAME", "pause", 1);
    setenv("R3D_DEV", "0", 1);
    // The gate's answer is remembered, so changing the variable has no effect until this is reset.
    dev_switch_state = -1;
    dev_scenarios_run();
    EXPECT_EQ(screen_id, 0);
    setenv("R3D_DEV", "1", 1);

    SetUp();
    // R3D_GAME still says "pause" and the gate is open again, so the party alone keeps the screen
    // at 0.
    net_role = 3;
    party_mode = 2;
    dev_scenarios_run();
    EXPECT_EQ(screen_id, 0);
    net_role = 0;
    party_mode = 0;

    // A playtest number runs no scenario only when R3D_GAME is not set.
    SetUp();
    setenv("R3D_PLAYTEST", "2", 1);
    dev_scenarios_run();
    // Screen 2 is the pause screen: the named scenario still runs although a playtest number is
    // set.
    EXPECT_EQ(screen_id, 2);
}

}  // namespace

TEST_F(DevScenarioTest, JournalOpensOnTheTabAsked) {
    tvtest::EnvGuard tab{"R3D_TAB", "2"};
    // The scenario writes quest states, so the table has to exist first. This fixture does not
    // build it, and the test frees it at the end.
    quests_init();
    setenv("R3D_GAME", "journal", 1);
    dev_scenarios_run();
    EXPECT_EQ(screen_id, 10);
    EXPECT_EQ(journal_tab, 2);
    EXPECT_EQ(story_state.ch_done, 3);
    EXPECT_EQ(quest_table[0].state, 1);
    EXPECT_EQ(quest_table[1].progress, 2);
    // 63 is the six lowest bits set, so the first six entries of the mask count as seen.
    EXPECT_EQ(wildlife_masks.seen, 63);
    journal_tab = 0;
    delete[] quest_table;
    // Cleared so that later tests find no table, as they did before this one.
    quest_table = nullptr;
}
