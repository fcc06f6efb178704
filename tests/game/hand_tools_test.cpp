// Hand tools: holding and putting away, the torch's burn, the batteries, the radio's rotation, the
// Battery item, cycling, the hand light and the saved keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hiker/screen_router.h"
#include "game/items/gear.h"
#include "game/items/hand_tools.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/trip/trip_file.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "render3d/models/actor.h"
#include "render3d/scene/ibl.h"
#include "runtime/json.h"
#include "trip_fixture.h"

namespace {

// Fixture for the hand tool tests. They drive the real globals (held_item, tool_state,
// pack_counts), so SetUp brings these to a known start: nothing in the pack and the viewfinder
// down. A test then adds only the item kinds it needs.
struct HandTools : TripTest {
    void SetUp() override {
        TripTest::SetUp();
        items_init();
        side_jobs_init();
        tools_init();
        // The tests rely on the state this leaves: empty hands, and a radio charge that lasts the
        // full 20 hours in BatteryLife.
        tools_reset();
        for (int& c : pack_counts) c = 0;
        viewfinder_state.up = 0;
    }
    // Runs the tools in steps of one game minute; the count of steps.
    int run_until(bool (*done)(), int limit) {
        // tools_tick takes game hours, so 1/60 is one minute. The count starts at 1 and is read
        // after the tick, so a result of 60 means the condition first held at the end of minute
        // 60. A result of -1 means the limit passed first.
        for (int i = 1; i <= limit; ++i) {
            tools_tick(1.0f / 60.0f);
            if (done()) return i;
        }
        return -1;
    }
};

// Plain functions, because run_until takes a bare function pointer, which a capturing lambda
// cannot become.
bool light_out() { return !held_item.light_on; }
bool radio_off() { return !held_item.radio_on; }

}  // namespace

TEST_F(HandTools, HoldingPuttingAwayAndTheCamera) {
    pack_counts[13] = 1;
    pack_counts[18] = 1;
    hold_item(14);  // none in the pack
    EXPECT_EQ(held_item.kind, -1);
    hold_item(13);
    EXPECT_EQ(held_item.kind, 13);
    EXPECT_STREQ(held_item_name(), "Axe");
    hold_item(13);  // the same key again puts it away
    EXPECT_EQ(held_item.kind, -1);
    EXPECT_STREQ(held_item_name(), "empty hands");

    // A known screen to come back to: raising the camera moves from 1 to 11, and lowering it must
    // restore 1.
    screen_id = 1;
    hold_item(18);
    EXPECT_EQ(held_item.kind, 18);
    EXPECT_EQ(viewfinder_state.up, 1);
    EXPECT_EQ(screen_id, 11) << "taking the camera raises it to the viewfinder";
    hold_item(13);
    EXPECT_EQ(viewfinder_state.up, 0) << "another tool lowers the viewfinder";
    EXPECT_EQ(screen_id, 1);
    EXPECT_EQ(held_item.kind, 13);

    // Kinds past the table are refused whatever the pack arrays hold beyond it.
    for (int k : {65, 9999, -5}) {
        // The axe is in the hand when a pass starts, so this pair puts it away and takes it up
        // again. A refused kind then leaves 13 held, while a negative one empties the hand. That
        // is why -5 comes last: after it the pair would end with empty hands.
        hold_item(13);
        hold_item(13);
        hold_item(k);
        EXPECT_EQ(held_item.kind, k < 0 ? -1 : 13) << k;
    }
}

TEST_F(HandTools, HandToolTable) {
    // An empty node name marks a kind that is no hand tool, so one column checks both functions.
    // Kinds 12 and 16 lie among the tools yet are not tools, and -1 and 99 must give an empty
    // string, not a null pointer.
    const struct {
        int kind;
        const char* node;
    } rows[] = {{11, "rod"}, {12, ""}, {13, "axe"}, {14, "torch"}, {15, "flashlight"},
                {16, ""},    {17, "radio"}, {18, "camera"}, {0, ""}, {64, ""}, {-1, ""}, {99, ""}};
    for (const auto& r : rows) {
        EXPECT_STREQ(hand_tool_node(r.kind), r.node) << r.kind;
        EXPECT_EQ(is_hand_tool(r.kind), r.node[0] != 0) << r.kind;
    }
}

TEST_F(HandTools, TorchBurnsAnHourAndTheLastEmptiesTheHand) {
    for (int torches : {1, 2}) {
        SCOPED_TRACE(torches);
        tools_reset();
        pack_counts[14] = torches;
        light_toggle();
        EXPECT_EQ(toast_texts().back(), "Hold a torch or the flashlight to use a light.");
        hold_item(14);
        light_toggle();
        ASSERT_EQ(held_item.light_on, 1);
        // A torch holds 60 minutes and loses one a step, so the light goes out on step 60.
        EXPECT_EQ(run_until(light_out, 200), 60);
        EXPECT_EQ(toast_texts().back(), "The torch burned out.");
        EXPECT_EQ(pack_counts[14], torches - 1);
        if (torches == 1) {
            EXPECT_EQ(held_item.kind, -1);
        } else {
            // With a second torch in the pack the hand keeps hold and the minutes go back to 60,
            // but the new torch must be lit by hand.
            EXPECT_EQ(held_item.kind, 14);
            EXPECT_EQ(held_item.light_on, 0);
            EXPECT_FLOAT_EQ(tool_state.torch, 60.0f);
        }
    }
    // A held torch at 0 minutes is refused and a fresh hold gives it 60.
    pack_counts[14] = 1;
    // The pass with two torches ended with one in the hand. Without this the next call would put
    // it away instead of taking it up.
    hold_item(-1);
    hold_item(14);
    // Half a minute is already too little to light, so the refusal does not wait for exactly 0.
    tool_state.torch = 0.5f;
    light_toggle();
    EXPECT_EQ(toast_texts().back(), "The torch has burned out.");
    tool_state.torch = 0.0f;
    // The first call puts the torch away and the second takes it up again; that new hold refills
    // the minutes from 0 to 60.
    hold_item(14);
    hold_item(14);
    EXPECT_FLOAT_EQ(tool_state.torch, 60.0f);
}

TEST_F(HandTools, BatteryLife) {
    // Flashlight by tier, then the radio, in game hours.
    const struct {
        // A full charge is 100, so the tiers drain 14, 8 and 6 an hour. Tier 1 lasts 7.14 hours,
        // or 428.6 minutes, and is seen to die on minute 429; hence the tolerance of one step
        // below.
        int tier;
        float hours;
    } rows[] = {{1, 100.0f / 14.0f}, {2, 12.5f}, {3, 100.0f / 6.0f}};
    pack_counts[15] = 1;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tier);
        gear_tiers[8] = r.tier;
        // The pass before drained the battery and left the flashlight in the hand, so both the
        // charge and the hold are set afresh.
        tool_state.flash = 100.0f;
        hold_item(-1);
        hold_item(15);
        light_toggle();
        ASSERT_EQ(held_item.light_on, 1);
        const int minutes = run_until(light_out, 2000);
        EXPECT_NEAR(minutes / 60.0f, r.hours, 1.0f / 60.0f + 1e-3f);
        EXPECT_EQ(toast_texts().back(), "The flashlight died.");
        light_toggle();
        EXPECT_EQ(toast_texts().back(), "The flashlight's battery is dead. Put a battery in from the pack.");
    }
    radio_toggle();
    EXPECT_EQ(toast_texts().back(), "You have no radio.");
    pack_counts[17] = 1;
    // The radio works from the pack while the flashlight stays in the hand. At 5 an hour its 100
    // lasts 20 hours, which also shows that it lost nothing while it was off.
    radio_toggle();
    ASSERT_EQ(held_item.radio_on, 1);
    EXPECT_NEAR(run_until(radio_off, 2000), 20 * 60, 1);
    EXPECT_EQ(toast_texts().back(), "The radio's battery died.");
    radio_toggle();
    EXPECT_EQ(toast_texts().back(), "The radio's battery is dead.");
}

TEST_F(HandTools, RadioSpeaksAfterTwoMinutesThenEverySeventyFive) {
    pack_counts[17] = 1;
    radio_state.count = 0;
    radio_toggle();
    EXPECT_EQ(toast_texts().back(), "Ranger radio on.");
    std::vector<int> said_at;
    std::vector<std::string> lines;
    // The first line comes at minute 2 and five more follow 75 minutes apart, at 77, 152, 227, 302
    // and 377, so the loop ends on the sixth.
    for (int m = 1; m <= 2 + 75 * 5; ++m) {
        const int before = toast_lines.count;
        const std::string last = before ? toast_lines.text[before - 1] : "";
        tools_tick(1.0f / 60.0f);
        // A new line is recognised by its text, not by the count, so it is noticed even if the
        // count stays the same. Two equal lines in a row would pass as one.
        if (toast_lines.count && toast_lines.text[toast_lines.count - 1] != last) {
            said_at.push_back(m);
            lines.push_back(toast_lines.text[toast_lines.count - 1]);
        }
    }
    ASSERT_EQ(said_at.size(), 6u);
    for (size_t i = 0; i < said_at.size(); ++i) EXPECT_EQ(said_at[i], 2 + 75 * (int)i) << i;
    EXPECT_EQ(lines[1], "Radio: the ranger station buys wildlife photographs. Legendary sightings pay well.");
    for (const std::string& l : lines) EXPECT_EQ(l.rfind("Radio: ", 0), 0u) << l;
    EXPECT_NE(lines[3].find("that's the ledger's next line."), std::string::npos) << lines[3];
    // The fifth is the forecast; a clear next state adds tonight's moon.
    EXPECT_NE(lines[4].find("Tonight: "), std::string::npos) << lines[4];
    // The radio stays on without the Radio in the pack; only its key puts it off.
    pack_counts[17] = 0;
    tools_tick(1.0f / 60.0f);
    EXPECT_EQ(held_item.radio_on, 1);
    pack_counts[17] = 1;
    radio_toggle();
    EXPECT_EQ(toast_texts().back(), "Radio off.");
}

TEST_F(HandTools, BatteryGoesToTheEmptierDevice) {
    // Only devices in the pack compete: in the third row the flashlight at 90 gets the battery
    // although the radio's charge reads 10. Equal charges go to the radio. With neither device the
    // call returns 0 and the battery is kept.
    const struct {
        int flash, radio;
        float flash_charge, radio_charge;
        const char* said;
        int ret;
    } rows[] = {
        {1, 1, 50.0f, 50.0f, "Fresh battery in the radio.", 1},
        {1, 1, 40.0f, 50.0f, "Fresh battery in the flashlight.", 1},
        {1, 0, 90.0f, 10.0f, "Fresh battery in the flashlight.", 1},
        {0, 1, 10.0f, 90.0f, "Fresh battery in the radio.", 1},
        {0, 0, 10.0f, 10.0f, "Nothing to put a battery in.", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.said);
        pack_counts[15] = r.flash;
        pack_counts[17] = r.radio;
        // Two batteries to begin with, so one used reads as 1 and a refusal as 2.
        pack_counts[16] = 2;
        tool_state.flash = r.flash_charge;
        tool_state.radio = r.radio_charge;
        EXPECT_EQ(battery_insert(), r.ret);
        EXPECT_EQ(toast_texts().back(), r.said);
        EXPECT_EQ(pack_counts[16], r.ret ? 1 : 2);
    }
    pack_counts[16] = 0;
    EXPECT_EQ(battery_insert(), 0);
}

// Line 4 of the rotation: the overdue hiker while that side job can be taken, else the ledger's open
// step by its own label.
TEST_F(HandTools, RadioLineFourIsTheOverdueHikerOrTheLedgersNextLine) {
    // The story, the jobs and both reputations are globals, put back at the end of the test. An
    // ASSERT in between would return before that on failure.
    const StoryState saved_story = story_state;
    const SideJobState saved_jobs = side_job_state;
    const int saved_rep = rep, saved_party_rep = party_rep;
    story_arc_new();
    for (int c = 0; c < 4; ++c) {
        story_add_chapter("Chapter", "", 0, 0);
        story_add_step(0, 0, 1, "Talk to Ada", "");
        story_add_step(0, 1, 1, "Photograph a marmot", "");
    }
    const std::string ledger = " - that's the ledger's next line.";
    const std::string overdue = "Radio: a hiker is overdue on the ridge. Ada is asking for help at the board.";
    // The overdue line needs chapter 3, enough reputation and job state 0: reputation 14 or job
    // state 1 gives the turn back to the ledger. Chapter 4 is past the four chapters added above,
    // so the ledger reads as signed.
    const struct {
        int chapter, done, reputation, job_state;
        std::string said;
    } cases[] = {
        {0, 0, 50, 0, "Radio: Talk to Ada" + ledger},
        {1, 1, 50, 0, "Radio: Photograph a marmot" + ledger},
        {3, 0, 50, 0, overdue},
        {3, 0, 14, 0, "Radio: Talk to Ada" + ledger},
        {3, 1, 50, 1, "Radio: Photograph a marmot" + ledger},
        {4, 0, 50, 1, "Radio: The ledger is signed." + ledger},
    };
    pack_counts[17] = 1;
    radio_toggle();
    for (const auto& c : cases) {
        story_state.chapter = c.chapter;
        story_state.ch_done = c.done;
        rep = party_rep = c.reputation;
        side_job_state.state[4] = c.job_state;
        // The count is of lines already spoken, so 3 picks the fourth. Half a minute on the timer
        // runs out within the one-minute tick, which makes the radio speak at once.
        radio_state.count = 3;
        radio_state.timer = 0.5f;
        tools_tick(1.0f / 60.0f);
        EXPECT_EQ(toast_texts().back(), c.said) << "chapter " << c.chapter;
    }
    story_state = saved_story;
    side_job_state = saved_jobs;
    rep = saved_rep;
    party_rep = saved_party_rep;
}

// Line five reads the forecast; a state outside the chain is the snow line, as on the map.
TEST_F(HandTools, RadioForecastLine) {
    const WeatherState saved = weather_state;
    const int saved_ev = valley_event.cur;
    valley_event.cur = -1;
    const struct {
        int forecast;
        const char* said;
    } cases[] = {
        {0, "Radio: clear skies over the Bells, frost by morning."},
        {3, "Radio: thunderstorms likely; stay off the water and off the ridge."},
        {4, "Radio: snow above the lake; a hard cold night."},
        {-1, "Radio: snow above the lake; a hard cold night."},
    };
    pack_counts[17] = 1;
    // Switched on once, before the loop; a toggle inside it would turn the radio off on the second
    // case.
    radio_toggle();
    for (const auto& c : cases) {
        weather_state.forecast = c.forecast;
        // A next state that is not clear keeps the moon sentence off the end, so the whole line
        // can be compared.
        weather_state.next = 1;
        radio_state.count = 4;
        radio_state.timer = 0.5f;
        tools_tick(1.0f / 60.0f);
        EXPECT_EQ(toast_texts().back(), c.said) << c.forecast;
    }
    weather_state = saved;
    valley_event.cur = saved_ev;
}

// The cycle moves through the HUD's quick slots and takes the slot through the HUD, which rebuilds
// its row from the pack first.
TEST_F(HandTools, CyclingSelectsTheHudsQuickSlot) {
    pack_counts[13] = 1;
    pack_counts[18] = 1;
    hud_quick_slots_build();
    pack_counts[11] = 1;  // the row has not been rebuilt since the rod came into the pack
    // From empty hands a forward step takes the first slot. The row built earlier held only the
    // axe and the camera, so getting the rod proves the rebuild.
    hand_item_cycle(1);
    EXPECT_EQ(held_item.kind, 11);
    EXPECT_EQ(hud_quick_slot_count, 3);
    hand_item_cycle(0);
    EXPECT_EQ(held_item.kind, 18) << "0 steps backwards, wrapping to the last slot";
    hold_item(-1);
}

TEST_F(HandTools, CyclingWrapsRound) {
    pack_counts[13] = 1;
    for (int dir : {1, -1}) {
        hand_item_cycle(dir);
        EXPECT_EQ(held_item.kind, 13);
        // With a single slot the step lands on the tool already held, and choosing a held tool
        // puts it away.
        hand_item_cycle(dir);
        EXPECT_EQ(held_item.kind, -1) << "one tool: the cycle takes it out of the hand";
    }
    pack_counts[11] = 1;
    pack_counts[17] = 1;
    // The hand is empty here, so a backward step starts from the end of the row: rod, axe, radio.
    hand_item_cycle(-1);
    EXPECT_EQ(held_item.kind, 17);
    hand_item_cycle(1);
    EXPECT_EQ(held_item.kind, 11) << "past the end wraps to the first";
    hand_item_cycle(-1);
    EXPECT_EQ(held_item.kind, 17);
}

TEST_F(HandTools, HandLight) {
    pack_counts[14] = 1;
    pack_counts[15] = 1;
    hold_item(14);
    light_toggle();
    // A tick of zero hours brings the hand light up to date without burning the torch.
    tools_tick(0.0f);
    // The light's values are checked only when the held item has an actor; without one this part
    // is skipped.
    if (held_item_actor) {
        EXPECT_EQ(held_item_actor->casts, 0);
        EXPECT_FLOAT_EQ(held_item_actor->cull, 0.0f);
        EXPECT_FLOAT_EQ(hand_cone, -2.0f);
        EXPECT_FLOAT_EQ(hand_reach, 12.0f);
        EXPECT_GT(hand_color.x, 5.0f);
        EXPECT_GT(hand_pos.y, hiker_state.y);
    }
    gear_tiers[8] = 3;
    hold_item(15);
    EXPECT_EQ(held_item.light_on, 0) << "every hold puts the light out";
    light_toggle();
    tools_tick(0.0f);
    if (held_item_actor) {
        EXPECT_FLOAT_EQ(hand_color.x, 9.0f);
        EXPECT_FLOAT_EQ(hand_cone, -2.0f);
        EXPECT_FLOAT_EQ(hand_reach, 30.0f);
    }
    // Empty hands park the light: black and far below the ground, with a direction that still has
    // length.
    hold_item(-1);
    tools_tick(0.0f);
    EXPECT_FLOAT_EQ(hand_pos.y, -1000.0f);
    EXPECT_FLOAT_EQ(hand_color.x, 0.0f);
    EXPECT_FLOAT_EQ(hand_dir.z, 1.0f);
}

TEST_F(HandTools, SavedKeys) {
    // In the order torch minutes, flashlight charge, radio charge. They are saved as whole
    // thousandths, so 12.5 becomes 12500 and 0.25 becomes 250.
    tool_state = {12.5f, 33.0f, 0.25f};
    Val obj = json_object();
    tools_to_json(obj);
    EXPECT_EQ(json_as_int(json_object_get(obj, "torch")), 12500);
    EXPECT_EQ(json_as_int(json_object_get(obj, "flash")), 33000);
    EXPECT_EQ(json_as_int(json_object_get(obj, "radio")), 250);
    // Clears the values first, so that what is read next can only have come from the object.
    tools_reset();
    tools_from_json(obj);
    EXPECT_FLOAT_EQ(tool_state.torch, 12.5f);
    EXPECT_FLOAT_EQ(tool_state.flash, 33.0f);
    // Missing keys load as full: 60 minutes for the torch and 100 for the radio, in place of the
    // values just loaded.
    tools_from_json(json_object());
    EXPECT_FLOAT_EQ(tool_state.torch, 60.0f);
    EXPECT_FLOAT_EQ(tool_state.radio, 100.0f);

    // A hand of 9999 loads with empty hands; one still in the pack is held again.
    pack_counts[13] = 1;
    for (int saved : {9999, 13}) {
        Val p = json_object();
        json_object_set(p, "hand", json_int(saved));
        trip_read_place(p);
        EXPECT_EQ(held_item.kind, saved == 13 ? 13 : -1) << saved;
    }
}
