// The map: pins from every adder, the quick mark's name, removal and the compass; the explored grid
// round the camp spot, the share of the land and the trip keys; the images' pixels; and the map
// screen driven through the recording overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/compass.h"
#include "game/hud/hud.h"
#include "game/hud/map.h"
#include "game/items/items.h"
#include "game/trip/dev_scenarios.h"
#include "game/trip/maps.h"
#include "game/trip/shore_field.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "runtime/devswitch.h"
#include "runtime/json.h"
#include "tests/game/trip_fixture.h"
#include "tests/support/ground.h"
#include "tests/support/tmpdir.h"
#include "ui/ui_record.h"

namespace {

// The lines come back oldest slot first, and slots at or past count are not read, so text left
// there by earlier toasts can't reach a test.
std::vector<std::string> toasts() {
    return std::vector<std::string>(toast_lines.text, toast_lines.text + toast_lines.count);
}

// The result counts what the toast list still holds, so it stops growing once the list is full:
// eight refusals in one go read as TOAST_MAX.
int full_toasts() {
    int n = 0;
    for (const std::string& t : toasts()) n += t == MAP_PINS_FULL;
    return n;
}

// A fresh trip's map round a camp spot away from the origin, with no current map.
struct MapState : ::testing::Test {
    // Member initialisers run before SetUp, so these two hold the values from before SetUp clears
    // the current map. TearDown puts them back, which keeps a fixture's own map from staying
    // current after it is destroyed.
    MapDef* map_before = map_current;
    std::string id_before = map_current_id;
    // Owns the things that thing() allocates. thing_list holds the same raw pointers without
    // owning them, so a test may clear thing_list freely and the objects still live until
    // TearDown.
    std::vector<Thing*> things;
    void SetUp() override {
        map_current = nullptr;
        map_current_id.clear();
        // The camp spot differs from the world origin on both axes, so code that measures cells or
        // offsets from (0, 0) instead of from the camp gives wrong numbers in these tests.
        camp_spawn = {1000.0f, -500.0f, 0.0f};
        hiker_state = {};
        hiker_state.x = camp_spawn.x;
        hiker_state.z = camp_spawn.z;
        aim_target = {};
        thing_list.clear();
        clock_day = 1;
        clock_hour = 8.0f;
        for (int& t : gear_tiers) t = 0;
        settings_ui_sound = 0;
        toast_clear();
        map_state_init();
        compass_points_clear();
    }
    void TearDown() override {
        // The shared list is emptied before the objects are deleted, so at no moment does it hold
        // dangling pointers.
        thing_list.clear();
        for (Thing* t : things) delete t;
        map_current = map_before;
        map_current_id = id_before;
        map_state_reset();
    }
    // Makes an active, unowned thing and registers it for both the game and the clean-up. It takes
    // the hiker's height, so the distance to it is just the flat x and z distance a test chose.
    Thing* thing(int kind, float x, float z, int id = 0) {
        Thing* t = new Thing{};
        t->kind = kind;
        t->x = x;
        t->z = z;
        t->y = hiker_state.y;
        t->active = 1;
        t->id = id;
        t->owner = -1;
        things.push_back(t);
        thing_list.push_back(t);
        return t;
    }
    // Cells are stored row by row, so the index is the column plus MAP_GRID times the row. Neither
    // argument is range-checked.
    static int marked(int c, int r) { return explored_cells[c + MAP_GRID * r]; }
};

}  // namespace

// Each adder starts from a full table and has to leave it as it was: the count stays at MAP_PINS,
// the last slot keeps its "x", and exactly one refusal toast appears.
TEST_F(MapState, EveryAdderRefusesTheThirtyThirdPin) {
    struct Adder {
        const char* name;
        void (*add)();
    } adders[] = {
        {"map_pin_add", [] { map_pin_add(1.0f, 2.0f, 5, "Camp, day 1"); }},
        {"quick mark", [] { map_quick_mark(); }},
        {"dev pins", [] {
             // Both variables are set only while this lambda runs; the guards end with it.
             tvtest::EnvGuard dev("R3D_DEV", "1"), pins("R3D_MAPPINS", "1");
             // Setting the state to -1 after R3D_DEV has changed makes the gate be worked out
             // again, not answered from an earlier reading. The second reset below keeps this
             // adder's answer from carrying over to later code.
             dev_switch_state = -1;
             map_dev_switches();
             dev_switch_state = -1;
         }},
    };
    for (const Adder& a : adders) {
        map_pins_clear();
        toast_clear();
        // map_pin_add returns the index of the new pin, so filling an empty table gives 0, 1, 2
        // and so on up to MAP_PINS - 1.
        for (int i = 0; i < MAP_PINS; ++i) ASSERT_EQ(map_pin_add((float)i, 0.0f, 0, "x"), i);
        a.add();
        EXPECT_EQ(map_pins.count, MAP_PINS) << a.name;
        EXPECT_EQ(full_toasts(), 1) << a.name;
        EXPECT_STREQ(map_pins.pin[31].name, "x") << a.name;
    }
    map_pins_clear();
    // After clearing, indices start at 0 again. A successful add also makes its icon the current
    // one, stamps the pin with clock_day (1 from SetUp) and gives it colour 0.
    EXPECT_EQ(map_pin_add(3.0f, 4.0f, 6, "A photo"), 0);
    EXPECT_EQ(map_pins.icon, 6);
    EXPECT_EQ(map_pins.pin[0].day, 1);
    EXPECT_EQ(map_pins.pin[0].colour, 0);
}

TEST_F(MapState, QuickMarkNamesThePinForWhatIsInFront) {
    clock_day = 3;
    // The extra 0.001 hour is 3.6 seconds. Without it, 14 + 5/60 may land a hair under five
    // minutes in float, and cutting to whole minutes would then print 14:04.
    clock_hour = 14.0f + 5.0f / 60.0f + 0.001f;
    map_pins.icon = 4;
    struct Case {
        const char* what;
        int aim;       // 0 nothing aimed, 1 a bush in reach, 2 a bush 6 m off out of reach
        bool nearby;   // a sign within use reach besides
        const char* name;
    } cases[] = {
        {"nothing usable", 0, false, "Day 3, 14:05"},
        {"a bush in reach", 1, false, "Huckleberries"},
        {"a bush out of reach close by", 2, true, "Day 3, 14:05"},
        {"only something usable near", 0, true, "The Overlook sign"},
    };
    for (const Case& c : cases) {
        map_pins_clear();
        // The current icon is set again for each case, since the checks below want the pin to take
        // icon 4 and the current icon to stay 4 whatever the thing in front is.
        map_pins.icon = 4;
        toast_clear();
        thing_list.clear();
        aim_target = {};
        // In the third case both things are present: a bush aimed at from 6 m and a sign 1 m away.
        // The expected name is the day and time, so an aimed thing out of reach doesn't fall back
        // to the nearer sign. The sign names the pin only when nothing is aimed at.
        if (c.nearby) thing(6, hiker_state.x + 1.0f, hiker_state.z, 1);
        if (c.aim) {
            Thing* bush = thing(5, hiker_state.x + (c.aim == 1 ? 1.5f : 6.0f), hiker_state.z);
            aim_target.kind = 1;
            aim_target.thing = bush;
            aim_target.distance = c.aim == 1 ? 1.5f : 6.0f;
            aim_target.in_reach = c.aim == 1;
        }
        map_quick_mark();
        ASSERT_EQ(map_pins.count, 1) << c.what;
        EXPECT_STREQ(map_pins.pin[0].name, c.name) << c.what;
        EXPECT_EQ(map_pins.pin[0].icon, 4) << c.what;
        EXPECT_EQ(map_pins.icon, 4) << c.what;
        EXPECT_FLOAT_EQ(map_pins.pin[0].x, hiker_state.x);
        ASSERT_EQ(toasts().size(), 1u);
        EXPECT_EQ(toasts()[0], std::string("Marked on the map: ") + c.name) << c.what;
    }
}

// Follow and selection are indices into the table, and removal closes the gap. With a, b, c, d and
// pin 2 followed, removing pin 0 moves c to index 1, so the follow has to become 1 to stay on c.
TEST_F(MapState, RemovalKeepsTheFollowOnItsPin) {
    struct Case {
        int followed, selected, removed;
        int followed_after, selected_after;
        const char* followed_name;
    } cases[] = {
        {2, -1, 2, -1, -1, ""},   // the followed pin goes: the follow is cleared
        {2, 1, 0, 1, 1, "c"},     // one below goes: the same pin stays followed
        {1, -1, 3, 1, -1, "b"},   // one above goes: nothing moves
        {1, 3, 3, 1, -1, "b"},    // the selection past the end is dropped
        {1, 0, 7, 1, 0, "b"},     // out of range: nothing
    };
    for (const Case& c : cases) {
        map_pins_clear();
        for (const char* n : {"a", "b", "c", "d"}) map_pin_add(0.0f, 0.0f, 0, n);
        map_pins.followed = c.followed;
        // The selection is checked as a bare index: 3 is valid among four pins, but after a
        // removal leaves three it points past the end and becomes -1.
        map_pins.selected = c.selected;
        map_pin_remove(c.removed);
        EXPECT_EQ(map_pins.followed, c.followed_after) << c.removed;
        EXPECT_EQ(map_pins.selected, c.selected_after) << c.removed;
        // With the follow cleared there is no pin to name, and indexing the table with -1 would
        // read outside it.
        if (c.followed_after >= 0) {
            EXPECT_STREQ(map_pins.pin[map_pins.followed].name, c.followed_name);
        }
    }
}

// The followed pin goes first with tier 1 and id 1, however far off it is; the near ones follow
// with tier 2 and id 0. So with the 500 m pin followed, it leads the list although it lies beyond
// the 400 m limit for the others.
TEST_F(MapState, CompassTakesTheFollowedPinAndTwoNearOnes) {
    gear_tiers[0] = 4;
    struct Case {
        int followed;
        std::vector<std::string> names;
        std::vector<int> tiers, ids;
    } cases[] = {
        {-1, {"100 m", "300 m"}, {2, 2}, {0, 0}},
        {0, {"100 m", "300 m"}, {1, 2}, {1, 0}},
        {2, {"500 m", "100 m", "300 m"}, {1, 2, 2}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        map_pins_clear();
        map_pin_add(hiker_state.x + 100.0f, hiker_state.z, 0, "100 m");
        // This pin lies along z and the others along x, so a distance taken from one axis alone
        // would misjudge it.
        map_pin_add(hiker_state.x, hiker_state.z - 300.0f, 0, "300 m");
        map_pin_add(hiker_state.x + 500.0f, hiker_state.z, 0, "500 m");
        map_pins.followed = c.followed;
        compass_points_clear();
        map_pin_to_compass();
        ASSERT_EQ(compass_points.count, (int)c.names.size()) << c.followed;
        for (int i = 0; i < compass_points.count; ++i) {
            EXPECT_EQ(compass_points.name[i], c.names[(size_t)i]) << c.followed;
            EXPECT_EQ(compass_points.min_tier[i], c.tiers[(size_t)i]) << c.followed;
            EXPECT_EQ(compass_points.id[i], c.ids[(size_t)i]) << c.followed;
        }
        // Once the points have been handed over, no pin may still count as offered, whether it
        // reached the compass or not.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(map_pin_offered(i));
    }
    // Strictly within 400 m: a pin at exactly 400 m stays off.
    map_pins_clear();
    // The hiker stands at x = 1000, so the pin is at 1400. Both are exact in float and the
    // difference is exactly 400, which makes this a true test of the boundary and not of rounding.
    map_pin_add(hiker_state.x + 400.0f, hiker_state.z, 0, "edge");
    compass_points_clear();
    map_pin_to_compass();
    EXPECT_EQ(compass_points.count, 0);
}

TEST_F(MapState, CellsAreMarkedRoundTheHikerInsideTheGrid) {
    // The grid has 128 cells a side of 100 m each, with the camp spot on the low corner of cell
    // 64, 64. Its index is therefore 64 + 128 * 64 = 8256.
    EXPECT_EQ(map_cell_index(camp_spawn.x, camp_spawn.z), 64 + 128 * 64);
    EXPECT_EQ(map_cell_index(camp_spawn.x - 6400.0f, camp_spawn.z - 6400.0f), 0);
    // The west edge belongs to the grid and the east edge doesn't: +6400 m would be column 128.
    EXPECT_EQ(map_cell_index(camp_spawn.x + 6400.0f, camp_spawn.z), -1);
    // Half a metre past the west edge is -0.005 cells. Plain truncation would turn that into
    // column 0, so the coordinate has to be floored or checked before it becomes an integer.
    EXPECT_EQ(map_cell_index(camp_spawn.x - 6400.5f, camp_spawn.z), -1);
    // NaN and huge values can't be converted to int with a defined result in C++, so they must be
    // refused while still floats.
    EXPECT_EQ(map_cell_index(NAN, 0.0f), -1);
    EXPECT_EQ(map_cell_index(1e30f, -1e30f), -1);
    // map_cell_x and map_cell_z give a cell's low corner, not its middle: column 64 maps to the
    // camp's own x and row 0 to 6400 m below the camp's z.
    EXPECT_FLOAT_EQ(map_cell_x(64), camp_spawn.x);
    EXPECT_FLOAT_EQ(map_cell_z(0), camp_spawn.z - 6400.0f);

    // The hiker stands on the corner shared by four cells, so marking reaches two cells each way:
    // columns and rows 62 to 65, which makes 4 * 4 = 16.
    map_explore_mark();
    EXPECT_EQ(map_explored_count(), 16);
    for (int r = 62; r <= 65; ++r)
        for (int c = 62; c <= 65; ++c) EXPECT_EQ(marked(c, r), 1) << c << "," << r;

    // 6.5 km east: only the sample points still in the grid, the last column's.
    map_state_reset();
    hiker_state.x = camp_spawn.x + 6500.0f;
    map_explore_mark();
    for (int r = 62; r <= 65; ++r) EXPECT_EQ(marked(127, r), 1) << r;
    EXPECT_EQ(map_explored_count(), 4);
    map_state_reset();
    // At 6600 m the grid's edge is 200 m behind the hiker, and no sample point reaches further
    // back than that, so nothing is marked.
    hiker_state.x = camp_spawn.x + 6600.0f;
    map_explore_mark();
    EXPECT_EQ(map_explored_count(), 0);
}

// The world step marks every 0.5 s of its own time.
TEST_F(TripTest, MapCellsAreMarkedEveryHalfSecondOfWorldStep) {
    camp_spawn = {0.0f, 0.0f, 0.0f};
    map_state_reset();
    world_step(0.6f);  // the timer has just run out and starts again at 0.5 s
    // The move of 1000 m is ten cells, well clear of the patch marked round the old position, so
    // the cell tested below can only be set by a new mark.
    hiker_state.x = 1000.0f;
    const int k = map_cell_index(hiker_state.x, hiker_state.z);
    ASSERT_GE(k, 0);
    // The steps add up to 0.49 s, just short of the 0.5 s interval. The 0.02 s step further down
    // brings the total to 0.51 s and triggers the mark.
    world_step(0.2f);
    world_step(0.29f);
    EXPECT_EQ(explored_cells[k], 0);
    world_step(0.02f);
    EXPECT_EQ(explored_cells[k], 1);
    map_state_reset();
}

TEST_F(MapState, TripKeysWriteAndReadBack) {
    map_pin_add(12.3456f, -7.0009f, 3, "Berries");
    map_pin_add(-0.5f, 2.0f, 9, "Odd");
    map_pins.pin[1].colour = 4;
    map_pins.pin[1].day = 7;
    map_pins.followed = 1;
    // One low cell and the very last one are set, so a string that is short, long or shifted by
    // one shows up at either end.
    explored_cells[5] = explored_cells[MAP_CELLS - 1] = 1;
    Val obj = json_object();
    map_explored_save(obj);
    map_pins_save(obj);
    const Val& pins = json_object_get(obj, "pins");
    // Six values are stored per pin, so two pins give 12 and the second pin's x is at index 6.
    ASSERT_EQ(json_len(pins), 12);
    // Positions are stored in whole thousandths cut toward zero: 12.3456 becomes 12345, not 12346,
    // and -7.0009 becomes -7000, not -7001.
    EXPECT_EQ(json_as_int(json_at(pins, 0)), 12345);
    EXPECT_EQ(json_as_int(json_at(pins, 1)), -7000);
    EXPECT_EQ(json_as_int(json_at(pins, 6)), -500);
    EXPECT_EQ(json_get_int(obj, "pin_active", 9), 1);
    const Val& map = json_object_get(obj, "map");
    ASSERT_EQ(map.txt.size(), (size_t)MAP_CELLS);
    EXPECT_EQ(map.txt[5], '1');
    EXPECT_EQ(map.txt[6], '0');

    map_state_reset();
    // The object goes through text and back, so the test covers what a file would hold and not
    // only the values in memory.
    const Val back = json_parse(json_write(obj));
    map_explored_load(back);
    map_pins_load(back);
    ASSERT_EQ(map_pins.count, 2);
    EXPECT_FLOAT_EQ(map_pins.pin[0].x, 12.345f);
    EXPECT_FLOAT_EQ(map_pins.pin[0].z, -7.0f);
    EXPECT_EQ(map_pins.pin[1].icon, 9);
    EXPECT_EQ(map_pins.pin[1].colour, 4);
    EXPECT_EQ(map_pins.pin[1].day, 7);
    EXPECT_STREQ(map_pins.pin[1].name, "Odd");
    EXPECT_EQ(map_pins.followed, 1);
    EXPECT_EQ(map_explored_count(), 2);
    EXPECT_EQ(explored_cells[MAP_CELLS - 1], 1);
}

TEST_F(MapState, TripKeysReadWhatTheyCanOfBadValues) {
    // A group needs all six values: 13 entries make two pins and the last one is ignored, while
    // five make none. A name that isn't a string becomes empty without losing the pin. A
    // pin_active that names no loaded pin, such as 1 with a single pin or -4, reads as no follow.
    struct Case {
        const char* json;
        int pins, followed, cells;
        const char* first_name;
    } cases[] = {
        {R"({"pins":[1,2,3,4,5,"a",6,7,8,9,10,"b",11],"pin_active":1})", 2, 1, 0, "a"},
        {R"({"pins":[1,2,3,4,5],"pin_active":0})", 0, -1, 0, nullptr},
        {R"({"pins":[1000,2,3,4,5,7],"pin_active":1})", 1, -1, 0, ""},
        {R"({"pins":[1000,2,3,4,5,"n"],"pin_active":-4})", 1, -1, 0, "n"},
        {R"({"pin_active":0})", 0, -1, 0, nullptr},
        {R"({"pins":"nope","pin_active":0})", 0, -1, 0, nullptr},
        {R"({"pins":{"a":1,"b":2,"c":3,"d":4,"e":5,"f":"g"},"pin_active":0})", 0, -1, 0, nullptr},
        {R"({"map":"1111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111111"})",
         0, -1, 100, nullptr},
        {R"({"map":12})", 0, -1, 0, nullptr},
        {R"({"map":"0101x1"})", 0, -1, 3, nullptr},
    };
    for (const Case& c : cases) {
        // Old pins, follow, selection and an explored cell are planted first, because loading has
        // to replace the former state even when its key is absent or of the wrong type.
        map_pin_add(0.0f, 0.0f, 0, "left over");
        map_pins.followed = 0;
        map_pins.selected = 0;
        explored_cells[MAP_CELLS - 1] = 1;
        const Val obj = json_parse(c.json);
        // In "0101x1" the characters at 1, 3 and 5 mark cells. The x counts as unexplored and
        // doesn't stop the reading, so the total is 3.
        map_explored_load(obj);
        map_pins_load(obj);
        EXPECT_EQ(map_pins.count, c.pins) << c.json;
        EXPECT_EQ(map_pins.followed, c.followed) << c.json;
        EXPECT_EQ(map_pins.selected, -1) << c.json;
        EXPECT_EQ(map_explored_count(), c.cells) << c.json;
        if (c.first_name) {
            EXPECT_STREQ(map_pins.pin[0].name, c.first_name) << c.json;
        }
    }
    // Entry 7 is the string of one hundred 1s. It fills cells 0 to 99, and the cells past the end
    // of a short string stay unexplored.
    const Val hundred = json_parse(cases[7].json);
    map_explored_load(hundred);
    EXPECT_EQ(explored_cells[99], 1);
    EXPECT_EQ(explored_cells[100], 0);
    // A hand-edited real counts by its whole thousandths.
    map_pins_load(json_parse(R"({"pins":[1500.7,-2.5,1.9,0,3,"r"]})"));
    ASSERT_EQ(map_pins.count, 1);
    EXPECT_FLOAT_EQ(map_pins.pin[0].x, 1.5f);
    EXPECT_FLOAT_EQ(map_pins.pin[0].z, -0.002f);
    EXPECT_EQ(map_pins.pin[0].icon, 1);
    // 33 groups load 32 pins.
    std::string many = "{\"pins\":[";
    // Groups are numbered p0 to p32. Finding p31 in the last slot shows that the first 32 are kept
    // and the surplus one is dropped.
    for (int i = 0; i < 33; ++i) many += std::string(i ? "," : "") + "1,2,3,4,5,\"p" + std::to_string(i) + "\"";
    map_pins_load(json_parse(many + "]}"));
    EXPECT_EQ(map_pins.count, MAP_PINS);
    EXPECT_STREQ(map_pins.pin[31].name, "p31");
}

// The old grid is 64 cells a side, the new one 128, so old cells move by 32 in both directions.
// Old 5, 10 goes to 37, 42, which is index 37 + 128 * 42 = 5413.
TEST_F(MapState, AFormatFourTripSavesTheOldGridInTheMiddle) {
    tvtest::TmpDir dir("tv-map-trip");
    tvtest::EnvGuard appdata("APPDATA", dir.path.c_str());
    maps_register();
    std::string old(4096, '0');
    old[0] = '1';                // old column 0, row 0 -> 32, 32
    old[63 + 64 * 63] = '1';     // old 63, 63 -> 95, 95
    old[5 + 64 * 10] = '1';      // old 5, 10 -> 37, 42
    Val obj = json_parse("{\"version\":4,\"day\":2}");
    json_object_set(obj, "map", json_str(old));
    // The version check runs before the load. Read as a plain string, the 4096 characters would
    // fill cells from index 0, and cell 0 would come out explored.
    ASSERT_TRUE(trip_version_check(obj)) << trip_load_status.message;
    map_explored_load(obj);
    EXPECT_EQ(map_explored_count(), 3);
    EXPECT_EQ(marked(32, 32), 1);
    EXPECT_EQ(marked(95, 95), 1);
    EXPECT_EQ(marked(37, 42), 1);
    Val out = json_object();
    map_explored_save(out);
    const std::string& text = json_object_get(out, "map").txt;
    ASSERT_EQ(text.size(), (size_t)MAP_CELLS);
    EXPECT_EQ(text[32 + 128 * 32], '1');
    EXPECT_EQ(text[95 + 128 * 95], '1');
    EXPECT_EQ(text[37 + 128 * 42], '1');
    EXPECT_EQ(text[0], '0');
}

// A synthetic valley: land west of x = 1600, sea east of it, a shore grid over it.
struct MapWorld : MapState {
    // map_current points at this member while a test runs, so the base TearDown has to restore the
    // old pointer before the fixture is destroyed.
    MapDef def;
    std::vector<float> field;
    std::unique_ptr<tvtest::Ground> ground;
    void SetUp() override {
        // The base goes first, since it clears the current map and puts the camp at 1000, -500.
        // The lines after it replace both.
        MapState::SetUp();
        def.key = "testvale";
        def.name = "Test Vale";
        def.sea = 0.0f;
        def.swim_r = 300.0f;
        camp_spawn = {0.0f, 0.0f, 0.0f};
        hiker_state.x = hiker_state.z = 0.0f;
        map_current = &def;
        map_current_id = def.key;
        ground = std::make_unique<tvtest::Ground>(6400, 0.0f, 0.0f, [](float x, float) {
            if (x < 1600.0f) return 20.0f;
            if (x < 2400.0f) return -1.0f;  // a metre under the sea
            return -30.0f;
        });
        testing::internal::CaptureStdout();
        // The shore grid is built last because it depends on the map and the ground set above.
        // What it prints is captured and dropped to keep the test log short.
        shore_field_build();
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        ground.reset();
        MapState::TearDown();
    }
};

// The share counts the central block only, columns and rows 32 to 95, which is 64 * 64 = 4096
// cells. A cell is land when the shore distance at its low corner is 0 or less. Cells outside the
// block or in the sea add nothing.
TEST_F(MapWorld, TheShareCountsExploredLand) {
    EXPECT_EQ(map_explored_share(), 0);
    int land = 0;
    for (int r = 32; r <= 95; ++r)
        for (int c = 32; c <= 95; ++c) land += shore_distance(map_cell_x(c), map_cell_z(r)) <= 0.0f;
    // Land covers about 4800 m of the block's 6400 m width, near 48 of 64 columns or some 3072
    // cells. The loose bounds only make sure that the block holds both land and sea.
    ASSERT_GT(land, 2000);
    ASSERT_LT(land, 4096);
    EXPECT_EQ(map_land_count(), land);
    // All of the grid explored, sea and the outer ring too: never above 100.
    for (int k = 0; k < MAP_CELLS; ++k) explored_cells[k] = 1;
    EXPECT_EQ(map_explored_share(), 100);
    // Only the central land cells: 100 as well.
    map_state_reset();
    for (int r = 32; r <= 95; ++r)
        for (int c = 32; c <= 95; ++c)
            if (shore_distance(map_cell_x(c), map_cell_z(r)) <= 0.0f) explored_cells[c + 128 * r] = 1;
    EXPECT_EQ(map_explored_share(), 100);
    // Half the land: the integer share.
    int half = 0;
    // The first half of the land cells is unmarked again. With 3072 land cells, 1536 stay explored
    // and the share is 1536 * 100 / 3072 = 50; the division drops any fraction.
    for (int k = 0; k < MAP_CELLS && half < land / 2; ++k)
        if (explored_cells[k]) {
            explored_cells[k] = 0;
            ++half;
        }
    EXPECT_EQ(map_explored_share(), (land - half) * 100 / land);
}

TEST_F(MapWorld, TheLandCountFollowsTheCampSpot) {
    const int here = map_land_count();
    // The block now runs from x = -6200 to 200, all west of the shore at 1600. The map is
    // unchanged, so a count remembered by map alone would be out of date here.
    camp_spawn.x = -3000.0f;  // the central block moves west, over more land
    int land = 0;
    for (int r = 32; r <= 95; ++r)
        for (int c = 32; c <= 95; ++c) land += shore_distance(map_cell_x(c), map_cell_z(r)) <= 0.0f;
    EXPECT_GT(land, here);
    EXPECT_EQ(map_land_count(), land);
}

TEST_F(MapWorld, ReliefShadesWaterByDepthAndDistance) {
    std::vector<uint8_t> px((size_t)MAP_RELIEF_N * MAP_RELIEF_N * 4);
    const int margin = map_relief_fill(px.data());
    // The margin is 780 + 300 = 1080 m on each side of the terrain. The image therefore spans 2 *
    // (1080 + 6400) = 14960 m, about 29 m per pixel.
    EXPECT_EQ(margin, (int)(300.0f * 2.6f) + 300);
    const float side = 2.0f * (float)(margin + 6400), left = -(float)(margin + 6400);
    auto at = [&](int i, int j) { return &px[(size_t)4 * (i * MAP_RELIEF_N + j)]; };
    // The half added to k gives the pixel's middle. Row 256 is then about 15 m from the centre
    // line, and column 0 about 7465 m west of it.
    auto world = [&](int k) { return left + ((float)k + 0.5f) / (float)MAP_RELIEF_N * side; };
    // The outer ring: the empty view's colour, opaque.
    for (int k = 0; k < MAP_RELIEF_N; k += 37)
        for (const uint8_t* p : {at(0, k), at(k, 0), at(511, k), at(k, 511)}) {
            EXPECT_EQ(p[0], (int)(0.035f * 255.0f));
            EXPECT_EQ(p[1], (int)(0.08f * 255.0f));
            EXPECT_EQ(p[2], (int)(0.15f * 255.0f));
            EXPECT_EQ(p[3], 255);
        }
    int shallow = 0, dry = 0;
    for (int j = 1; j < MAP_RELIEF_N - 1; ++j) {
        const float x = world(j), z = world(256);
        // Outside the terrain square the height test below has no meaning, so those columns are
        // left to the far sea check after the loop.
        if (std::fabs(x) >= 6400.0f) continue;
        const uint8_t* p = at(256, j);
        const float ground = terrain_height_bilinear(x, z);
        if (x < 1500.0f && ground > 10.0f) {
            EXPECT_EQ(p[3], 0) << x;
            ++dry;
        } else if (x > 1700.0f && x < 2300.0f && std::fabs(ground + 1.0f) < 1e-4f) {
            const float d = shore_distance_smooth(x, z);
            // On this shelf the depth part is 0.5 and the distance part runs from 0.5 to 1. Alpha
            // therefore goes from int(0.25 * 255) = 63 where the smoothstep is 0 to int(0.5 * 255)
            // = 127 where it is 1.
            EXPECT_EQ(p[3], (int)((0.5f + 0.5f * map_smoothstep(40.0f, 260.0f, d)) * 0.5f * 255.0f)) << x;
            ++shallow;
        }
    }
    // These counts make sure the loop really met both kinds of ground; without them, conditions
    // that matched no pixel would pass unseen.
    EXPECT_GT(dry, 100);
    EXPECT_GT(shallow, 10);
    // Beyond the terrain square the depth factor is 1: far sea is opaque and dark.
    const uint8_t* far = at(256, 505);
    EXPECT_EQ(far[3], 255);
    EXPECT_LT(far[2], 60);
    map_current = nullptr;
    // With no current map there is nothing to draw, and -1 takes the place of the margin.
    EXPECT_EQ(map_relief_fill(px.data()), -1);
}

TEST_F(MapWorld, FogDimsUnexploredLandOnly) {
    std::vector<uint8_t> px((size_t)MAP_CELLS * 4);
    explored_cells[10 + 128 * 64] = 1;
    map_fog_fill(px.data());
    auto alpha = [&](int c, int r) { return px[(size_t)4 * (c + 128 * r) + 3]; };
    EXPECT_EQ(alpha(10, 64), 0);                       // explored
    // Unexplored land gets int(0.68 * 255) = 173.
    EXPECT_EQ(alpha(11, 64), (int)(0.68f * 255.0f));   // land
    // Column 82 starts at x = 1800, on the shallow shelf. Water stays clear even when it is
    // shallow and unexplored.
    EXPECT_EQ(alpha(82, 64), 0);                       // a metre under the sea
    EXPECT_EQ(alpha(120, 64), 0);                      // deep sea
    EXPECT_EQ(px[0], (int)(ui_palette_r(13) * 255.0f));
    // The key moves with every newly explored cell and with the map.
    const uint32_t key = map_fog_key();
    // The key is the map's hash times 7919 plus the index + 1 of the explored cell, here 8202 + 1
    // = 8203, in wrapping 32-bit arithmetic. The + 1 lets cell 0 change the key too.
    EXPECT_EQ(key, (uint32_t)map_id_hash("testvale") * 7919u + (uint32_t)(10 + 128 * 64 + 1));
    explored_cells[11 + 128 * 64] = 1;
    EXPECT_NE(map_fog_key(), key);
    map_current = nullptr;
    map_state_reset();
    // With no explored cells the sum adds nothing, and what remains is 7 * 7919 = 55433.
    EXPECT_EQ(map_fog_key(), 55433u);
}

// ---- The screen

namespace {

struct MapScreen : uirec::UiTest {
    MapDef* map_before = map_current;
    void SetUp() override {
        UiTest::SetUp();
        map_current = nullptr;
        // The terrain reaches 4096 m from the origin on both axes; the panning and centring tests
        // below expect the view's centre to stop there.
        terrain_frame = TerrainFrame{4096, 0.0f, 0.0f};
        camp_spawn = {200.0f, -100.0f, 0.0f};
        hiker_state = {};
        hiker_state.x = 300.0f;
        hiker_state.z = 50.0f;
        thing_list.clear();
        camp_ring = {};
        for (int& t : gear_tiers) t = 0;
        clock_day = 4;
        clock_hour = 9.0f;
        toast_clear();
        map_state_init();
        compass_points_clear();
        screen_id = 9;
    }
    void TearDown() override {
        map_current = map_before;
        map_state_reset();
    }
    // One frame of the screen with the mouse at (x, y).
    int frame(int x, int y, bool down = false, int wheel = 0) {
        // The mouse state is set before the frame begins, so the screen sees it in this same
        // frame. A click needs two calls, one with the button down and one with it up.
        mouse(x, y, down, wheel);
        begin();
        const int r = map_screen_draw();
        end();
        return r;
    }
    int centre_x() const { return map_view.left + map_view.size / 2; }
    int centre_y() const { return map_view.top + map_view.size / 2; }
    // The world point under a screen point by the frame's transform.
    float world_x(int sx) const {
        // At zoom 1 the view shows 6400 m across. In a view 640 pixels wide that is 10 m per
        // pixel, or 2.5 m at zoom 4. The centre used is the one the last frame was drawn with, so
        // this is valid only after a frame.
        return map_view.draw_cx + (float)(sx - map_view.left - map_view.size / 2) * 6400.0f / map_view.zoom / (float)map_view.size;
    }
    float world_z(int sy) const {
        return map_view.draw_cz + (float)(sy - map_view.top - map_view.size / 2) * 6400.0f / map_view.zoom / (float)map_view.size;
    }
};

}  // namespace

TEST_F(MapScreen, FirstOpeningCentresOnTheCampSpot) {
    frame(10, 10);
    EXPECT_TRUE(map_view.centre_set);
    EXPECT_FLOAT_EQ(map_view.cx, 200.0f);
    EXPECT_FLOAT_EQ(map_view.cz, -100.0f);
    EXPECT_FLOAT_EQ(map_view.zoom, 1.0f);
    EXPECT_GT(map_view.size, 600);
    // A new trip keeps the view.
    map_view.zoom = 3.0f;
    map_view.cx = 900.0f;
    map_state_reset();
    frame(10, 10);
    EXPECT_FLOAT_EQ(map_view.zoom, 3.0f);
    EXPECT_FLOAT_EQ(map_view.cx, 900.0f);
}

TEST_F(MapScreen, TheWheelKeepsThePointUnderTheMouse) {
    frame(10, 10);
    // The point is off the centre on purpose. Under the exact centre, zooming would keep the point
    // in place even without any correction.
    const int mx = map_view.left + map_view.size / 5, my = map_view.top + map_view.size * 2 / 3;
    struct Step {
        int wheel;
        float zoom;
    } steps[] = {{3, 1.48f}, {5, 1.48f * 1.8f}, {-2, 1.48f * 1.8f * 0.68f}, {40, 8.0f}, {-40, 0.5f}};
    for (const Step& s : steps) {
        // A frame without wheel input comes first, so the world point is measured against a
        // settled view.
        frame(mx, my);
        const float px = world_x(mx), pz = world_z(my);
        frame(mx, my, false, s.wheel);
        // A wheel step of n multiplies the zoom by 1 + 0.16 n: 3 gives 1.48, then 5 gives a
        // further 1.8 and -2 gives 0.68. The result is held between 0.5 and 8, which also catches
        // the negative factor that -40 would give.
        EXPECT_NEAR(map_view.zoom, s.zoom, 1e-4f) << s.wheel;
        // The redraw updates the drawn centre after the zoom. The point may then shift by at most
        // about one pixel's worth of metres.
        frame(mx, my);
        EXPECT_NEAR(world_x(mx), px, 6400.0f / map_view.zoom / (float)map_view.size + 0.01f) << s.wheel;
        EXPECT_NEAR(world_z(my), pz, 6400.0f / map_view.zoom / (float)map_view.size + 0.01f) << s.wheel;
    }
    // The wheel outside the view does nothing.
    const float z = map_view.zoom;
    frame(map_view.left - 5, my, false, 3);
    EXPECT_FLOAT_EQ(map_view.zoom, z);
}

TEST_F(MapScreen, DraggingPansButNeverOffTheTerrain) {
    frame(10, 10);
    const int x = centre_x(), y = centre_y();
    frame(x, y, true);
    // The map follows the hand, so the centre moves the other way: 100 pixels to the right take it
    // 100 * mpp metres west.
    frame(x + 100, y + 50, true);
    const float mpp = 6400.0f / (float)map_view.size;
    EXPECT_NEAR(map_view.cx, 200.0f - 100.0f * mpp, 0.01f);
    EXPECT_NEAR(map_view.cz, -100.0f - 50.0f * mpp, 0.01f);
    // At any view size below 4000 pixels this drag asks for more than 4800 m, enough to run into
    // both limits, west on x and south on z.
    frame(x + 3000, y - 3000, true);
    EXPECT_FLOAT_EQ(map_view.cx, -4096.0f);
    EXPECT_FLOAT_EQ(map_view.cz, 4096.0f);
    frame(x + 3000, y - 3000, false);
    EXPECT_FALSE(map_view.dragging);
    // Keys and buttons clamp as well: "f" on a hiker far outside.
    hiker_state.x = 9000.0f;
    hold(102);
    frame(10, 10);
    EXPECT_FLOAT_EQ(map_view.cx, 4096.0f);
    EXPECT_FLOAT_EQ(map_view.zoom, 4.0f);
}

TEST_F(MapScreen, KeysZoomAlwaysAndCentreOnlyWithoutASelection) {
    frame(10, 10);
    struct Case {
        int key;
        bool selected;
        float zoom;
        float cx;
    } cases[] = {
        {61, false, 1.3f, 200.0f},  {43, true, 1.3f, 200.0f}, {45, true, 1.0f / 1.3f, 200.0f},
        {99, false, 4.0f, 200.0f},  {102, false, 4.0f, 300.0f}, {99, true, 1.0f, 200.0f},
        {102, true, 1.0f, 200.0f},
    };
    // The key codes are ASCII: 61 is =, 43 +, 45 -, 99 c and 102 f. The zoom keys work by a factor
    // of 1.3 with or without a selection. For c the expected centre equals the starting one, so
    // its zoom of 4 is what shows that the key acted.
    for (const Case& c : cases) {
        map_pins_clear();
        // A real pin is needed, so that selecting index 0 is a valid selection.
        map_pin_add(0.0f, 0.0f, 0, "p");
        map_pins.selected = c.selected ? 0 : -1;
        map_view.zoom = 1.0f;
        map_view.cx = 200.0f;
        map_view.cz = -100.0f;
        hold(c.key);
        frame(10, 10);
        EXPECT_NEAR(map_view.zoom, c.zoom, 1e-5f) << c.key << " " << c.selected;
        EXPECT_FLOAT_EQ(map_view.cx, c.cx) << c.key << " " << c.selected;
    }
}

TEST_F(MapScreen, APressOnTheButtonsStartsNoDrag) {
    frame(10, 10);
    frame(10, 10);  // the buttons' rectangle is known from the frame before
    const int* b = map_view.buttons;
    ASSERT_GT(b[2], 0);
    // The rectangle is stored as left, top, width and height. Five pixels in from its right end at
    // half height falls on the last button.
    const int bx = b[0] + b[2] - 5, by = b[1] + b[3] / 2;  // the "-" button
    ASSERT_TRUE(map_buttons_hit(bx, by));
    frame(bx, by, true);
    EXPECT_FALSE(map_view.dragging);
    // The press alone starts no drag; by the end of the release frame the button has zoomed out
    // once, by 1 / 1.3.
    frame(bx, by, false);
    EXPECT_NEAR(map_view.zoom, 1.0f / 1.3f, 1e-5f);
    // Placing is not fooled either.
    map_pins.place = 1;
    frame(bx, by, true);
    frame(bx, by, false);
    EXPECT_EQ(map_pins.count, 0);
}

TEST_F(MapScreen, PlacingAndSelectingPins) {
    frame(10, 10);
    map_pins.place = 1;
    map_pins.icon = 6;
    const int mx = centre_x() + 40, my = centre_y() - 30;
    // The pin is placed on the press, without waiting for the release. It becomes the selection,
    // takes the current icon and is named for clock_day, and place mode ends.
    frame(mx, my, true);
    ASSERT_EQ(map_pins.count, 1);
    EXPECT_STREQ(map_pins.pin[0].name, "Day 4");
    EXPECT_EQ(map_pins.pin[0].icon, 6);
    EXPECT_EQ(map_pins.pin[0].colour, 0);
    EXPECT_EQ(map_pins.selected, 0);
    EXPECT_EQ(map_pins.place, 0);
    EXPECT_NEAR(map_pins.pin[0].x, world_x(mx), 0.01f);
    EXPECT_NEAR(map_pins.pin[0].z, world_z(my), 0.01f);
    // The release is needed before the next click, or the button would count as held and not as
    // newly pressed.
    frame(mx, my, false);

    // Two pins under the mouse: the later one wins; a click on empty map keeps the selection.
    map_pin_add(map_pins.pin[0].x + 20.0f, map_pins.pin[0].z, 0, "later");
    map_pins.selected = -1;
    frame(mx, my, true);
    frame(mx, my, false);
    EXPECT_EQ(map_pins.selected, 1);
    // This click is well away from both pins and must not clear the selection.
    frame(centre_x() - 200, centre_y() + 200, true);
    frame(centre_x() - 200, centre_y() + 200, false);
    EXPECT_EQ(map_pins.selected, 1);

    // A full table refuses the placing click and leaves place mode.
    while (map_pins.count < MAP_PINS) map_pin_add(0.0f, 0.0f, 0, "f");
    toast_clear();
    map_pins.place = 1;
    frame(mx, my, true);
    EXPECT_EQ(map_pins.count, MAP_PINS);
    EXPECT_EQ(map_pins.place, 0);
    EXPECT_EQ(full_toasts(), 1);
}

TEST_F(MapScreen, ImagesClipToTheViewWithMatchingCoordinates) {
    map_view.left = 100;
    map_view.top = 50;
    map_view.size = 800;
    // No screen frame is drawn here, so the view's rectangle and drawn centre are set by hand
    // before map_image_draw uses them.
    map_view.draw_cx = map_view.draw_cz = 0.0f;
    struct Case {
        float zoom;
        float x0, z0, x1, z1;
        int drawn;
        float sx0, sy0, sx1, sy1, u0, v0, u1, v1;
    } cases[] = {
        // Zoomed out, the image ends inside the view: only its square is drawn, whole.
        {1.0f, -1000.0f, -500.0f, 1000.0f, 1500.0f, 1, 375, 388, 625, 637, 0.0f, 0.0f, 1.0f, 1.0f},
        // Zoomed in, the view's part of the image with the texture coordinates under it.
        {8.0f, -1000.0f, -500.0f, 1000.0f, 1500.0f, 1, 100, 50, 900, 850, 0.3f, 0.05f, 0.7f, 0.45f},
        // Away from the view: nothing.
        {8.0f, 2000.0f, 2000.0f, 3000.0f, 3000.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    // At zoom 1 the 800-pixel view has 8 m per pixel and its middle at x = 500, so -1000 m lands
    // at 500 - 125 = 375. At zoom 8 the view shows -400 to 400 m, and the left texture coordinate
    // is (-400 + 1000) / 2000 = 0.3.
    for (const Case& c : cases) {
        map_view.zoom = c.zoom;
        uirec::reset();
        map_image_draw(7, c.x0, c.z0, c.x1, c.z1, true, 1.0f);
        // Texture 0 means no image: this second call has to add no quad, which is why the expected
        // count is at most one.
        map_image_draw(0, c.x0, c.z0, c.x1, c.z1, true, 1.0f);
        std::vector<uirec::Quad> q = uirec::of_kind(uirec::quads(), uirec::IMAGE);
        ASSERT_EQ((int)q.size(), c.drawn) << c.zoom;
        if (!c.drawn) continue;
        EXPECT_EQ(q[0].tex, 7);
        EXPECT_NEAR(q[0].x0, c.sx0, 0.5f);
        EXPECT_NEAR(q[0].y0, c.sy0, 0.5f);
        EXPECT_NEAR(q[0].x1, c.sx1, 0.5f);
        EXPECT_NEAR(q[0].y1, c.sy1, 0.5f);
        EXPECT_NEAR(q[0].u0, c.u0, 1e-4f);
        EXPECT_NEAR(q[0].v0, c.v0, 1e-4f);
        EXPECT_NEAR(q[0].u1, c.u1, 1e-4f);
        EXPECT_NEAR(q[0].v1, c.v1, 1e-4f);
        EXPECT_NEAR(q[0].b, 0.96f, 1e-4f);
    }
}

TEST_F(MapScreen, ScaleAndZoomTexts) {
    // With 600 pixels for 6400 m at zoom 1, 1 km is about 94 pixels long. The other cases give
    // bars between 75 pixels, for 100 m at zoom 8, and about 117, for 500 m at zoom 2.5.
    map_view.size = 600;
    struct Case {
        float zoom;
        int metres;
        const char* scale;
        const char* zoom_text;
    } cases[] = {
        {1.0f, 1000, "1 km", "x1.0"}, {0.5f, 2000, "2 km", "x0.5"}, {8.0f, 100, "100 m", "x8.0"},
        {2.5f, 500, "500 m", "x2.5"}, {4.0f, 250, "250 m", "x4.0"},
    };
    for (const Case& c : cases) {
        map_view.zoom = c.zoom;
        EXPECT_EQ(map_scale_metres(), c.metres) << c.zoom;
        EXPECT_EQ(map_scale_text(map_scale_metres()), c.scale) << c.zoom;
        EXPECT_EQ(map_zoom_text(), c.zoom_text) << c.zoom;
    }
}

// The side panel's forecast is the weather's own text: a state outside the chain reads as snow there,
// as on the radio, and not as clear skies.
TEST_F(MapScreen, TheForecastLineIsTheWeathersOwnText) {
    const WeatherState before = weather_state;
    // Counts all glyphs in a whole frame. Only the forecast changes between calls, so a different
    // total means a different forecast text. The mouse is far off the screen to keep hover effects
    // out of the count.
    auto glyphs = [&](int forecast) {
        weather_state.forecast = forecast;
        frame(5000, 5000);
        int n = 0;
        for (const uirec::Text& t : uirec::texts(uirec::quads())) n += t.glyphs;
        return n;
    };
    const int snow = glyphs(4);
    EXPECT_EQ(glyphs(-1), snow);
    EXPECT_EQ(glyphs(9), snow);
    EXPECT_NE(glyphs(0), snow);
    weather_state = before;
}

TEST_F(MapScreen, DeveloperSwitches) {
    tvtest::EnvGuard dev("R3D_DEV", "1");
    // The gate has to be worked out again now that R3D_DEV is set.
    dev_switch_state = -1;
    struct Case {
        const char* zoom;
        const char* pan;
        const char* pins;
        const char* zoom_text;
        float cx, cz;
        int count, full;
    } cases[] = {
        {"3", nullptr, nullptr, "x0.5", 200.0f, -100.0f, 0, 0},
        {"25", "-300,40", "6", "x2.5", -100.0f, -60.0f, 6, 0},
        // Eight refusals; the toast line keeps the last four of them.
        {"80", "500", "40", "x8.0", 700.0f, -100.0f, 32, TOAST_MAX},
        {"3", nullptr, "34", "x0.5", 200.0f, -100.0f, 32, 2},
    };
    for (const Case& c : cases) {
        // A fresh state for each case, since zoom, centre and pins from the case before would
        // otherwise add to this one.
        map_state_init();
        toast_clear();
        tvtest::EnvGuard z("R3D_MAPZOOM", c.zoom), p("R3D_MAPPAN", c.pan), n("R3D_MAPPINS", c.pins);
        map_dev_switches();
        // The zoom switch counts in tenths: 25 gives 2.5, and 3 asks for 0.3 but is held at 0.5.
        // The pan is added to the camp spot, so -300,40 gives 200 - 300 = -100 and -100 + 40 =
        // -60. A lone 500 moves x only.
        EXPECT_EQ(map_zoom_text(), c.zoom_text) << c.zoom;
        EXPECT_FLOAT_EQ(map_view.cx, c.cx) << c.zoom;
        EXPECT_FLOAT_EQ(map_view.cz, c.cz) << c.zoom;
        EXPECT_EQ(map_pins.count, c.count) << c.zoom;
        // Asking for 34 pins gives 32 and two refusals, each with its own toast.
        EXPECT_EQ(full_toasts(), c.full) << c.zoom;
        if (c.count > 0) {
            EXPECT_EQ(map_pins.selected, 0);
            EXPECT_EQ(map_pins.followed, 0);
            EXPECT_STREQ(map_pins.pin[5].name, "Huckleberries by the long rock 5");
            EXPECT_FLOAT_EQ(map_pins.pin[5].x, 200.0f + 300.0f - 90.0f);
            EXPECT_FLOAT_EQ(map_pins.pin[5].z, -100.0f + 90.0f - 40.0f);
            EXPECT_EQ(map_pins.pin[5].icon, 5);
            EXPECT_EQ(map_pins.pin[5].colour, 0);
            // Pin 4 has colour 4 and pin 5 has colour 0 again, so the colours repeat after five,
            // while the icon still follows the index at 5.
            EXPECT_EQ(map_pins.pin[4].colour, 4);
        }
    }
    // Without the developer gate nothing but the centre.
    tvtest::EnvGuard off("R3D_DEV", "0"), z("R3D_MAPZOOM", "30"), n("R3D_MAPPINS", "3");
    dev_switch_state = -1;
    map_state_init();
    map_dev_switches();
    EXPECT_FLOAT_EQ(map_view.zoom, 1.0f);
    EXPECT_EQ(map_pins.count, 0);
    dev_switch_state = -1;
}

// ---- The generated maps

namespace {

// A generated map made current as the game has it: its height field, frame and shore grid.
struct RealMap {
    // height_field points into this vector after load, so the object has to outlive any code that
    // reads the terrain.
    std::vector<float> field;
    // Returns false for an unknown key or a field that can't be loaded, before any of the current
    // map's globals are changed. The shore grid comes last because it needs the height field,
    // frame and map already in place.
    bool load(const char* key) {
        maps_register();
        MapDef* m = mapdef_find(key);
        if (!m || !tvtest::map_field_load(m, &field)) return false;
        height_field = field.data();
        terrain_frame = TerrainFrame{m->half, m->origin_x, m->origin_z};
        terrain_texel_scale = 0.0f;
        map_current = m;
        map_current_id = m->key;
        testing::internal::CaptureStdout();
        shore_field_build();
        testing::internal::GetCapturedStdout();
        return true;
    }
    ~RealMap() {
        // The pointer is cleared only if it still refers to this object's field. With two maps
        // alive, the one loaded last owns it, and the other's end must not take it away.
        if (height_field == field.data()) height_field = nullptr;
    }
};

// The same count as map_land_count, worked out cell by cell. It is at least 1 because the share
// divides by it.
int land_by_hand() {
    int n = 0;
    for (int r = 32; r <= 95; ++r)
        for (int c = 32; c <= 95; ++c) n += shore_distance(map_cell_x(c), map_cell_z(r)) <= 0.0f;
    return n < 1 ? 1 : n;
}

}  // namespace

TEST_F(MapState, EachMapMeasuresItsOwnLand) {
    RealMap tavrin, videz;
    ASSERT_TRUE(tavrin.load("tavrin"));
    camp_spawn = {map_current->start_x, map_current->start_z, 0.0f};
    const int t_land = land_by_hand();
    // Columns and rows 40 to 89 lie wholly inside the counted block of 32 to 95, so every land
    // cell marked here adds to the share. The marks stay in place when the other map is loaded.
    for (int r = 40; r < 90; ++r)
        for (int c = 40; c < 90; ++c) explored_cells[c + 128 * r] = 1;
    const int t_share = map_explored_share();
    EXPECT_EQ(map_land_count(), t_land);
    ASSERT_TRUE(videz.load("videz"));
    camp_spawn = {map_current->start_x, map_current->start_z, 0.0f};
    const int v_land = land_by_hand();
    ASSERT_NE(v_land, t_land);
    EXPECT_EQ(map_land_count(), v_land);
    int a = 0;
    for (int r = 40; r < 90; ++r)
        for (int c = 40; c < 90; ++c) a += shore_distance(map_cell_x(c), map_cell_z(r)) <= 0.0f;
    EXPECT_EQ(map_explored_share(), std::min(100, a * 100 / v_land));
    // Going back to the first map checks that its count is measured or found again, not left over
    // from the second.
    ASSERT_TRUE(tavrin.load("tavrin"));
    camp_spawn = {map_current->start_x, map_current->start_z, 0.0f};
    EXPECT_EQ(map_land_count(), t_land);
    EXPECT_EQ(map_explored_share(), t_share);
}

TEST_F(MapState, ReliefOfTheGeneratedMaps) {
    for (const char* key : {"tavrin", "videz"}) {
        RealMap map;
        ASSERT_TRUE(map.load(key)) << key;
        std::vector<uint8_t> px((size_t)MAP_RELIEF_N * MAP_RELIEF_N * 4);
        const int margin = map_relief_fill(px.data());
        EXPECT_EQ(margin, (int)(map_current->swim_r * 2.6f) + 300) << key;
        const float half = (float)terrain_frame.half, side = 2.0f * (half + (float)margin);
        int inside = 0, clear = 0, dry = 0, dry_clear = 0, deep = 0, deep_dark = 0;
        for (int i = 1; i < MAP_RELIEF_N - 1; ++i)
            for (int j = 1; j < MAP_RELIEF_N - 1; ++j) {
                // Pixels are turned into world positions by their middles: columns run along x and
                // rows along z, from the outer edge of the margin.
                const float x = terrain_frame.origin_x - half - margin + ((float)j + 0.5f) / MAP_RELIEF_N * side;
                const float z = terrain_frame.origin_z - half - margin + ((float)i + 0.5f) / MAP_RELIEF_N * side;
                const uint8_t* p = &px[(size_t)4 * (i * MAP_RELIEF_N + j)];
                if (std::fabs(x - terrain_frame.origin_x) < half && std::fabs(z - terrain_frame.origin_z) < half) {
                    ++inside;
                    clear += p[3] == 0;
                    // Ground counts as dry from 2 m above the local water level, which keeps the
                    // shoreline's blended pixels out of this check.
                    if (terrain_height_bilinear(x, z) > water_level_at(x, z) + 2.0f) {
                        ++dry;
                        dry_clear += p[3] == 0;
                    }
                } else if (shore_distance_smooth(x, z) > 2.6f * map_current->swim_r + 60.0f) {
                    // Past 2.6 times swim_r plus 60 m from the shore, outside the terrain, the
                    // relief has to be opaque with the empty view's blue, int(0.15 * 255) = 38.
                    ++deep;
                    deep_dark += p[3] == 255 && p[2] == (int)(0.15f * 255.0f);
                }
            }
        // Dry land lets the photograph through; the valley is mostly land, ringed by water.
        EXPECT_EQ(dry_clear, dry) << key;
        EXPECT_GT(clear, inside / 3) << key;
        EXPECT_LT(clear, inside) << key;
        EXPECT_EQ(deep_dark, deep) << key;
        // Kept for looking at: build/map_relief_<key>.ppm, the relief over a grey board.
        const std::string path = std::string(TV_BINARY_DIR) + "/map_relief_" + key + ".ppm";
        // The picture is only an aid, so a file that can't be opened is skipped and doesn't fail
        // the test.
        if (FILE* f = fopen(path.c_str(), "wb")) {
            fprintf(f, "P6\n%d %d\n255\n", MAP_RELIEF_N, MAP_RELIEF_N);
            for (size_t k = 0; k < px.size(); k += 4) {
                // PPM has no alpha, so each pixel is blended over grey 128: alpha 0 writes plain
                // 128 and alpha 255 the relief's own colour.
                const float a = (float)px[k + 3] / 255.0f;
                for (int ch = 0; ch < 3; ++ch) fputc((int)(px[k + ch] * a + 128.0f * (1.0f - a)), f);
            }
            fclose(f);
        }
    }
}

namespace {
std::vector<OverlayRecord> screen_texts;
std::vector<std::string> screen_text_strings;
// Both lists grow together, so one index names the same text in each. The string is copied at once
// because the record carries only a pointer to it.
void record_texts(const OverlayRecord& r) {
    if (r.kind != OVERLAY_REC_TEXT) return;
    screen_texts.push_back(r);
    screen_text_strings.push_back(r.text ? r.text : "");
}
}  // namespace

TEST_F(MapScreen, TheNameFieldHoldsTwentyTwoBytes) {
    map_pin_add(200.0f, -100.0f, 2, "Pool");
    map_pins.selected = 0;
    screen_texts.clear();
    screen_text_strings.clear();
    overlay_record_hook = record_texts;
    frame(10, 10);
    overlay_record_hook = nullptr;
    int at = -1;
    for (size_t i = 0; i < screen_text_strings.size(); ++i)
        if (screen_text_strings[i] == "Name") at = (int)i;
    ASSERT_GE(at, 0);
    // The field is found through the drawn word "Name", so the test doesn't depend on a fixed
    // layout.
    const int fx = (int)screen_texts[(size_t)at].x0 + 4, fy = (int)screen_texts[(size_t)at].y0 + 4;
    frame(fx, fy, true);
    frame(fx, fy, false);
    // "Pool" and the 23 typed characters make 27. The field takes them until it holds 22, which
    // ends the name right after the comma.
    type(" by the long rock, east");
    frame(fx, fy, false);
    EXPECT_STREQ(map_pins.pin[0].name, "Pool by the long rock,");
    EXPECT_EQ(strlen(map_pins.pin[0].name), 22u);
}

TEST_F(MapScreen, LabelsAboveZoomTwoAndNeverOverlapping) {
    struct Case {
        float zoom;
        float gamma_dx;  // metres east of beta
        std::vector<std::string> shown;
    } cases[] = {
        {2.0f, 400.0f, {"beta"}},                    // only the followed pin
        {2.5f, 400.0f, {"beta", "alpha", "gamma"}},  // followed first, then the others in table order
        {2.5f, 2.0f, {"beta", "alpha"}},             // gamma's box would lie on beta's
    };
    for (const Case& c : cases) {
        map_pins_clear();
        map_pin_add(-200.0f, -100.0f, 0, "alpha");
        map_pin_add(200.0f, -100.0f, 0, "beta");
        map_pin_add(200.0f + c.gamma_dx, -100.0f, 0, "gamma");
        map_pins.followed = 1;
        map_view.zoom = c.zoom;
        map_view.cx = 200.0f;
        map_view.cz = -100.0f;
        // Marking the centre as set keeps the first opening's centring on the camp from replacing
        // the view chosen above.
        map_view.centre_set = true;
        screen_texts.clear();
        screen_text_strings.clear();
        overlay_record_hook = record_texts;
        frame(10, 10);
        overlay_record_hook = nullptr;
        std::vector<std::string> shown;
        // Texts are kept in the order they were drawn, so the comparison checks which label gets
        // its place first as well as which ones appear. At 2 m apart, beta and gamma are less than
        // a pixel from each other in a 640-pixel view.
        for (const std::string& t : screen_text_strings)
            if (t == "alpha" || t == "beta" || t == "gamma") shown.push_back(t);
        EXPECT_EQ(shown, c.shown) << c.zoom << " " << c.gamma_dx;
    }
}
