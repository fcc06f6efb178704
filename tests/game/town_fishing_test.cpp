// The trailhead town on the generated maps, the vendors' stock, buying rules and weekly wanted lists,
// the dock deck, fishing with its reel mini-game and the legendary trout, and the fish shoal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/fishing.h"
#include "game/life/shoal.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/quests/records.h"
#include "game/trip/maps.h"
#include "game/trip/rng_streams.h"
#include "game/trip/trip_state.h"
#include "game/trip/weather.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/placement.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/devswitch.h"
#include "support/ground.h"
#include "support/tmpdir.h"
#include "trip_fixture.h"
#include "ui/bindings.h"
#include "ui/settings.h"

namespace {

// Drives the town, fishing and shoal code through its global state and checks that state, the
// toasts and the printed log afterwards. The vendor cases work on tables alone, the town cases
// build whole maps and read the dock's position from the captured log, and the fishing and shoal
// fixtures lay a simple shore under the hiker. Fishing moves through state 0 (idle), 1 (line out),
// 2 (bite) and 3 (reeling); cases often set a state directly instead of playing up to it. Random
// results are steered through rng_streams, lane 0 for fishing and lane 1 for the shoal. Since the
// globals outlive a case, changed ones are put back.
const float PI = 3.14159265358979f;

// Cuts the log from head to the end of its line, without the newline. On a last line with no
// newline the count is npos - at, which is more than what remains, so substr stops at the end of
// the log.
std::string line_of(const std::string& log, const std::string& head) {
    size_t at = log.find(head);
    if (at == std::string::npos) return "";
    return log.substr(at, log.find('\n', at) - at);
}

// Counts the things of one kind in the current world; a negative id, the default, matches whatever
// id they have.
int count_kind(int kind, int id = -1) {
    int n = 0;
    for (const Thing* t : thing_list)
        if (t->kind == kind && (id < 0 || t->id == id)) ++n;
    return n;
}

// ---- vendors ----

TEST(Vendors, NamesStockAndBuying) {
    ASSERT_EQ(vendor_names.size(), 3u);
    EXPECT_EQ(vendor_names[0], "Ranger Ada");
    EXPECT_EQ(vendor_names[1], "Mateo (general store)");
    EXPECT_EQ(vendor_names[2], "June (marina)");
    vendor_stock.clear();
    // With the lists cleared there is no row for vendor 0, so the lookup must answer 0 without
    // reading one.
    EXPECT_EQ(vendor_sells(0, 4), 0) << "no lists yet";
    vendor_stock_init();
    const std::vector<std::vector<int>> stock = {{4, 5, 10, 8, 9}, {16, 4, 5, 20, 21, 26, 27, 28, 29, 64}, {7, 12, 3}};
    for (int v = 0; v < 3; ++v) {
        std::set<int> on(stock[(size_t)v].begin(), stock[(size_t)v].end());
        // Runs over the whole range of kinds, so an item too many in a list fails as surely as a
        // missing one.
        for (int k = 0; k < ITEM_KINDS; ++k) EXPECT_EQ(vendor_sells(v, k), on.count(k) ? 1 : 0) << v << " " << k;
        // Each list is closed by -1, the mark that ends it.
        EXPECT_EQ(vendor_stock[(size_t)v].back(), -1);
    }
    EXPECT_EQ(vendor_sells(3, 4), 0);
    EXPECT_EQ(vendor_sells(-1, 4), 0);

    items_init();
    // The last row goes out of range on purpose. Vendors 5 and -3 still buy kinds that vendor 0
    // buys, unlike vendor_sells, which refuses an unknown vendor. Kinds -1, 65 and 100 are bought
    // by none of the vendors asked.
    struct Case {
        int vendor, kind, buys;
    } cases[] = {
        {0, 1, 1},  {0, 60, 1}, {0, 61, 1}, {0, 62, 1}, {0, 2, 0},  {0, 0, 0},   {1, 0, 1},  {1, 2, 1},
        {1, 7, 1},  {1, 39, 1}, {1, 40, 1}, {1, 30, 1}, {1, 36, 1}, {1, 37, 1},  {1, 47, 1}, {1, 56, 1},
        {1, 57, 0}, {1, 4, 0},  {1, 12, 0}, {2, 2, 1},  {2, 3, 1},  {2, 6, 1},   {2, 7, 1},  {2, 1, 0},
        {5, 60, 1}, {-3, 1, 1}, {1, -1, 0}, {1, 65, 0}, {2, 64, 0}, {0, 100, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(vendor_buys(c.vendor, c.kind), c.buys) << c.vendor << " " << c.kind;
}

// A copy of one week's draw: three wanted kinds per vendor at table[v * 3 + i], so June's are 6 to
// 8, and one overstocked kind per vendor, with -1 for none.
struct Wanted {
    int table[9], over[3];
};
// Draws the lists for a day and copies them, because the next weekly_wanted writes over the shared
// wanted_state. clock_day stays at the given day afterwards.
Wanted wanted_on(int day) {
    clock_day = day;
    weekly_wanted();
    Wanted w;
    for (int i = 0; i < 9; ++i) w.table[i] = wanted_state.table[i];
    for (int i = 0; i < 3; ++i) w.over[i] = wanted_state.overstock[i];
    return w;
}
// Order counts: the same three kinds in other slots are a different draw.
bool same(const Wanted& a, const Wanted& b) {
    for (int i = 0; i < 9; ++i)
        if (a.table[i] != b.table[i]) return false;
    for (int i = 0; i < 3; ++i)
        if (a.over[i] != b.over[i]) return false;
    return true;
}

TEST(Vendors, WeeklyWantedLists) {
    items_init();
    vendor_stock_init();
    const Wanted first = wanted_on(1);
    // Weeks are counted from day 1, so days 1 to 7 are week 0 and day 8 opens week 1. Within a
    // week the lists must not change.
    for (int d = 2; d <= 7; ++d) EXPECT_TRUE(same(wanted_on(d), first)) << "day " << d;
    EXPECT_EQ(wanted_state.week, 0);
    const Wanted second = wanted_on(8);
    EXPECT_EQ(wanted_state.week, 1);
    EXPECT_FALSE(same(first, second));
    // A reload forgets the draw; the same week draws the same lists.
    wanted_state.week = -1;
    // Day 3 lies in week 0 again, so its lists must come from that week's own seed and not carry
    // on from week 1's draws.
    EXPECT_TRUE(same(wanted_on(3), first));

    // These days fall in weeks 0, 1, 2, 7 and 57.
    for (int day : {1, 8, 15, 50, 400}) {
        const Wanted w = wanted_on(day);
        for (int v = 0; v < 3; ++v) {
            std::set<int> seen;
            for (int i = 0; i < 3; ++i) {
                const int k = w.table[v * 3 + i];
                // An empty slot is passed over here and caught below, where three different kinds
                // are required.
                if (k < 0) continue;
                EXPECT_EQ(vendor_buys(v, k), 1);
                EXPECT_TRUE(seen.insert(k).second) << "day " << day << " vendor " << v;
            }
            EXPECT_EQ(seen.size(), 3u) << "day " << day << " vendor " << v;
            if (w.over[v] >= 0) {
                EXPECT_EQ(vendor_buys(v, w.over[v]), 1);
                // A kind can't be wanted and overstocked at once, since the two pull its price in
                // opposite directions.
                EXPECT_EQ(seen.count(w.over[v]), 0u);
            }
        }
        // Ada and June buy four kinds: the overstocked one is the fourth.
        for (int v : {0, 2}) {
            std::set<int> four;
            for (int k = 0; k < ITEM_KINDS; ++k)
                if (vendor_buys(v, k)) four.insert(k);
            ASSERT_EQ(four.size(), 4u);
            for (int i = 0; i < 3; ++i) four.erase(w.table[v * 3 + i]);
            // Three different wanted kinds out of four leave exactly one, the sole candidate for
            // the overstock.
            ASSERT_EQ(four.size(), 1u);
            // 200 draws may miss it (then none is overstocked); the first weeks find it.
            if (w.over[v] >= 0 || day < 15) {
                EXPECT_EQ(w.over[v], *four.begin()) << "day " << day << " vendor " << v;
            }
        }
    }

    // The week's generator: seeded week x 37 + 1013, the first draw of week 0 taken by hand.
    uint32_t s = 1013u * 1103515245u + 12345u;
    // Keeps the low 31 bits as the generator's state. For week 0 that is 1169458570.
    s &= 0x7FFFFFFFu;
    clock_day = 1;
    wanted_state.week = -1;
    weekly_wanted();
    // The draw drops the low 8 bits and takes the rest modulo the 65 kinds: 1169458570 >> 8 =
    // 4568197, and 4568197 % 65 = 62.
    const int k0 = (int)((s >> 8) % 65u);
    // A kind that vendor 0 doesn't buy can't enter the list, so the first draw shows in slot 0
    // only if she buys it. She does buy 62.
    if (vendor_buys(0, k0)) {
        EXPECT_EQ(wanted_state.table[0], k0);
    }

    // Factors and texts follow the open vendor.
    clock_day = 1;
    // Both exist: the loop above has shown that week 0 has an overstocked kind for vendor 0.
    const int want = wanted_state.table[0], over = wanted_state.overstock[0];
    // With no vendor open the same wanted kind trades at the plain price.
    vendor_current = -1;
    EXPECT_FLOAT_EQ(wanted_price_factor(want), 1.0f);
    vendor_current = 0;
    EXPECT_FLOAT_EQ(wanted_price_factor(want), q16(1.5));
    EXPECT_FLOAT_EQ(wanted_price_factor(over), q16(0.6));
    // Kind 20 is not one that vendor 0 buys, so neither factor touches it.
    EXPECT_FLOAT_EQ(wanted_price_factor(20), 1.0f);
    vendor_current = -1;
    std::string text;
    // Builds the expected text from the item names, with a comma between them but none before the
    // first.
    for (int i = 0; i < 3; ++i) text += (i ? ", " : "") + std::string(item_name(wanted_state.table[i]));
    EXPECT_EQ(wanted_text(0), text);
    EXPECT_EQ(wanted_has(0, want), 1);
    EXPECT_EQ(wanted_overstock_is(0, over), 1);
    EXPECT_EQ(wanted_has(7, want), 0);
    // Empties June's three slots to reach the fallback text.
    wanted_state.table[6] = wanted_state.table[7] = wanted_state.table[8] = -1;
    EXPECT_EQ(wanted_text(2), "nothing in particular this week");
    // The table was edited by hand, so the week is marked as not drawn and the next weekly_wanted
    // fills it afresh.
    wanted_state.week = -1;
}

// ---- the town kit ----

TEST(TownKit, NodesAtTrueScale) {
    // The nodes share one file and are loaded by name; the bounds are in metres. Radius and height
    // catch a model exported at the wrong scale, ymin one that sinks below its origin.
    const std::string dir = std::string(TV_RUN_DIR) + "/assets/kit/town";
    struct Want {
        const char* node;
        float rmin, rmax, hmin, hmax, ymin;  // ymin: the lowest point at least this high
    } wants[] = {
        {"store", 5.5f, 7.8f, 5.0f, 6.5f, -0.01f},   {"cabin", 3.5f, 6.0f, 4.2f, 5.5f, -0.01f},
        {"board", 1.0f, 1.6f, 2.4f, 2.9f, -0.01f},   {"hitchrail", 4.5f, 5.0f, 1.0f, 1.3f, -0.01f},
        {"bench", 0.75f, 0.95f, 0.8f, 1.0f, -0.01f}, {"fish", 0.16f, 0.25f, 0.07f, 0.12f, -0.01f},
        {"bobber", 0.035f, 0.06f, 0.1f, 0.15f, -0.05f},
        {"dock", 2.0f, 5.0f, 1.3f, 1.6f, -0.95f},    {"pierhead", 6.0f, 8.0f, 1.7f, 2.0f, -0.95f},
        {"boat", 1.75f, 2.1f, 0.6f, 0.85f, -0.2f},   {"berthpost", 0.12f, 0.25f, 0.9f, 1.0f, -0.1f},
    };
    for (const Want& w : wants) {
        Model* m = gltf_load(dir, "town.gltf", w.node);
        ASSERT_NE(m, nullptr) << w.node;
        EXPECT_GE(m->radius, w.rmin) << w.node;
        EXPECT_LE(m->radius, w.rmax) << w.node;
        EXPECT_GE(m->height, w.hmin) << w.node;
        EXPECT_LE(m->height, w.hmax) << w.node;
        EXPECT_GE(m->ymin, w.ymin) << w.node;
    }
    // The rowboat floats with its waterline at y 0: the keel under it, the gunwales well above.
    Model* boat = gltf_load(dir, "town.gltf", "boat");
    ASSERT_NE(boat, nullptr);
    EXPECT_LT(boat->ymin, -0.1f);
    // The lowest point plus the height is the top of the model, here the gunwales.
    EXPECT_GT(boat->ymin + boat->height, 0.45f);
    // The walk and the pierhead top out at the deck height the hiker walks on.
    Model* head = gltf_load(dir, "town.gltf", "pierhead");
    ASSERT_NE(head, nullptr);
    // The posts reach 0.35 above the deck's 0.58, so the top is expected at 0.93, give or take
    // 0.05.
    EXPECT_NEAR(head->ymin + head->height, q16(0.58) + 0.35f, 0.05f) << "the mooring posts stand above the deck";
}

// ---- the dock deck ----

TEST(DockDeck, HeightsAlongAndAcross) {
    // The deck is shared by the whole program, so it is kept here and put back at the end for the
    // cases after this one.
    const DockDeck keep = dock_deck;
    dock_deck = DockDeck{0, 0, 0, 0, 0};
    // -100000 is the answer for no deck at this point; an unbuilt dock gives it even at its own
    // origin.
    EXPECT_EQ(dock_deck_height(0, 0), -100000.0f);
    // A slanted heading keeps sine and cosine apart, so an exchange of the two would move the
    // points off the deck.
    const float ref = 3.25f, p = 0.7f, sp = std::sin(p), cp = std::cos(p);
    dock_deck = DockDeck{1, 10.0f, -4.0f, ref, p};
    // Turns a point given in the dock's own terms into world x and z. Along grows out over the
    // water and is negative toward the shore; side is measured across, at right angles to it.
    auto at = [&](float along, float side) {
        const float x = 10.0f - along * sp + side * cp, z = -4.0f - along * cp - side * sp;
        return dock_deck_height(x, z);
    };
    // The points sit on both sides of the deck's edges. The ramp begins at along -2.0, and -2.1 is
    // already off. The walk still carries at side -0.79 but not at 1.0, while the wide head
    // carries at side 4.0 but not at 4.6, and it has ended by along 6.5.
    struct Case {
        float along, side, want;
    } cases[] = {
        {6.0f, 4.0f, ref + q16(0.58)},  {3.0f, 1.0f, -100000.0f},       {-2.1f, 0.0f, -100000.0f},
        {-2.0f, 0.0f, ref + q16(0.05)}, {2.0f, 0.5f, ref + q16(0.58)},  {5.0f, 4.6f, -100000.0f},
        {6.5f, 0.0f, -100000.0f},       {5.0f, 0.7f, ref + q16(0.58)},  {0.5f, -0.79f, ref + q16(0.58)},
    };
    for (const Case& c : cases) EXPECT_NEAR(at(c.along, c.side), c.want, 2e-4f) << c.along << " " << c.side;
    // The ramp rises evenly to the deck at along 0.28.
    EXPECT_NEAR(at(-0.86f, 0), ref + q16(0.05) + 1.14f * q16(0.2325), 2e-4f);
    // The ramp has climbed 2.27 m x 0.2325 = 0.528 above its foot at 0.05, which gives 0.578, just
    // short of the deck's 0.58.
    EXPECT_NEAR(at(0.27f, 0), ref + q16(0.05) + 2.27f * q16(0.2325), 2e-4f);
    dock_deck = keep;
}

// ---- the town on the generated maps ----

struct MapTown {
    std::string log;
    // Builds the map from nothing: the current map and the camp ring are cleared first, so a key
    // that is already up can be built once more. The output is captured because the dock's
    // position is read back from the printed line.
    void build(const char* key) {
        maps_register();
        model_kit_dir = "assets/kit";
        if (ply_table.empty()) ply_init();
        map_current = nullptr;
        camp_ring = {};
        testing::internal::CaptureStdout();
        map_switch(key);
        log = testing::internal::GetCapturedStdout();
    }
};

// The parameter is the key of the map, so the same checks run on each generated valley.
class TownOnMap : public testing::TestWithParam<const char*> {};

TEST_P(TownOnMap, SiteDockVendorsAndOutskirts) {
    MapTown m;
    m.build(GetParam());
    ASSERT_NE(map_current, nullptr);
    const std::string dock = line_of(m.log, "town: dock at ");
    ASSERT_NE(dock, "") << m.log;
    printf("%s\n", dock.c_str());
    EXPECT_NE(dock.find(", wet 1"), std::string::npos) << dock;
    int dx = 0, dz = 0, deg = 0, q = 0, wet = 0;
    ASSERT_EQ(sscanf(dock.c_str(), "town: dock at %d,%d heading %d, gangway foot %d m from camp, wet %d", &dx, &dz,
                     &deg, &q, &wet), 5) << dock;
    // The log carries whole metres, so the dock's own position is cut to an integer before the two
    // are compared.
    EXPECT_EQ(dx, (int)dock_deck.x);
    EXPECT_EQ(dz, (int)dock_deck.z);
    EXPECT_EQ(wet, 1);
    EXPECT_EQ(dock_deck.built, 1);
    // The deck's heights are measured from 2 cm above the water plane.
    EXPECT_FLOAT_EQ(dock_deck.ref, hiker_state.water_plane + q16(0.02));
    EXPECT_EQ(town_dock.present, 1);
    EXPECT_FLOAT_EQ(town_dock.x, dock_deck.x);
    EXPECT_FLOAT_EQ(town_dock.heading, dock_deck.heading);
    // The dock point lies over the water, the foot of the gangway on the shore side of it.
    EXPECT_LT(terrain_height(dock_deck.x, dock_deck.z), hiker_state.water_plane + q16(0.05));
    // The deck runs out against its heading. A point 5.5 m along lies on the wide head at the end,
    // where the height is the level deck's.
    const float sp = std::sin(dock_deck.heading), cp = std::cos(dock_deck.heading);
    const float out_x = dock_deck.x - 5.5f * sp, out_z = dock_deck.z - 5.5f * cp;
    EXPECT_NEAR(dock_deck_height(out_x, out_z), dock_deck.ref + q16(0.58), 1e-4f);

    // The store: flat dry ground on the start's bearing, or the start itself.
    const MapDef* map = map_current;
    // The map gives its bearing in degrees, and the town's yaw is the same angle in radians.
    const float y = (float)map->start_yaw * PI / 180.0f;
    EXPECT_FLOAT_EQ(town_pos.yaw, y);
    // The offset from the start to the store, projected on the bearing, gives the distance along
    // it; an offset to the side does not count.
    const float along = (town_pos.x - map->start_x) * std::sin(y) + (town_pos.z - map->start_z) * std::cos(y);
    EXPECT_GE(along, 129.0f);
    EXPECT_LE(along, 230.0f);
    EXPECT_GT(terrain_height(town_pos.x, town_pos.z), hiker_state.water_plane + 2.0f);

    // Things: three vendors, the house, the rail, the far cabin, the stump; the rail's record.
    for (int v = 0; v < 3; ++v) EXPECT_EQ(count_kind(11, v), 1) << v;
    EXPECT_EQ(count_kind(31), 1);
    EXPECT_EQ(count_kind(37), 1);
    EXPECT_EQ(count_kind(17), 1);
    EXPECT_EQ(count_kind(10), 1);
    // The unit vector across the bearing. The rail stands 12 m against it from the store and 4 m
    // back along the bearing.
    const float sx = std::cos(y), sz = -std::sin(y);
    EXPECT_NEAR(town_rail.x, town_pos.x - 12 * sx - 4 * std::sin(y), 1e-3f);
    EXPECT_NEAR(town_rail.z, town_pos.z - 12 * sz - 4 * std::cos(y), 1e-3f);
    const Thing* mateo = nullptr;
    const Thing* june = nullptr;
    for (const Thing* t : thing_list) {
        if (t->kind == 11 && t->id == 1) mateo = t;
        if (t->kind == 11 && t->id == 2) june = t;
    }
    // Both pointers are read below, so the case must stop here if either vendor is absent.
    ASSERT_TRUE(mateo && june);
    EXPECT_NEAR(mateo->x, town_pos.x - q16(5.5) * std::sin(y), 1e-3f);
    // She faces the opposite way to the dock's heading.
    EXPECT_NEAR(june->yaw, dock_deck.heading + PI, 1e-5f);
    // Offsets of 2 m and 2.5 m at right angles make 3.2 m from the dock point, however the dock is
    // turned.
    EXPECT_NEAR(std::hypot(june->x - dock_deck.x, june->z - dock_deck.z), std::hypot(2.0f, 2.5f), 1e-3f);
    // The figures with their looks: Mateo first.
    ASSERT_EQ(vendor_figure_actors.size(), 3u);
    for (const Actor* a : vendor_figure_actors) EXPECT_NE(a->skin, nullptr);
    EXPECT_NEAR(vendor_figure_actors[0]->x, mateo->x, 1e-4f);

    // A second build lays the same dock.
    MapTown again;
    // Cleared again so that the second build repeats the work. Equal dock lines then show that
    // nothing left over from the first build shifts the site.
    map_current = nullptr;
    again.build(GetParam());
    EXPECT_EQ(line_of(again.log, "town: dock at "), dock);
}

INSTANTIATE_TEST_SUITE_P(Maps, TownOnMap, testing::Values("tavrin", "videz"));

// ---- fishing ----

// A shore along x = 0: dry ground at 2 m to the west, a lake 3 m deep to the east, the sea level 0.
struct Fishing : TripTest {
    MapDef def;
    tvtest::Ground* ground = nullptr;
    void SetUp() override {
        TripTest::SetUp();
        // A step at x = 0 with nothing between 2 m and -3 m, so whether a point is wet depends on
        // the sign of x alone.
        ground = new tvtest::Ground(512, 0.0f, 0.0f, [](float x, float) { return x < 0.0f ? 2.0f : -3.0f; });
        def.sea = 0.0f;
        def.fish = {"cutthroat trout", "rainbow trout", "brook trout"};
        def.legend = "Old Tavrin";
        // The map is a member of the fixture, so TearDown must clear this pointer before the
        // fixture goes.
        map_current = &def;
        items_init();
        hiker_state.x = -1.0f;
        hiker_state.z = 0.0f;
        hiker_state.y = 2.0f;
        // The facing is (-sin yaw, -cos yaw), which for -90 degrees is (1, 0).
        hiker_state.yaw = -PI / 2.0f;  // facing +x, over the water
        held_item = {ITEM_FISHING_ROD, 0, 0};
        fishing_state.state = 0;
        fishing_state.show_time = 0.0f;
        trip_fish_n = trip_fish_big = trip_fish_legend = 0;
        records_state = {};
        rng_streams_init();
    }
    // Puts back the pack, rod tier, ride, difficulty and records that the cases change freely.
    // Setting dev_switch_state to -1 makes the next query look at the environment again, after a
    // case's EnvGuards have gone.
    void TearDown() override {
        fishing_stop();
        fishing_state.show_time = 0.0f;  // no landed fish left dripping into later tests
        for (int k : {ITEM_TROUT_RAW, ITEM_BAIT, ITEM_SPINNER}) pack_counts[k] = 0;
        held_item = {-1, 0, 0};
        settings_diff = 1;
        gear_tiers[2] = 0;
        ride_mode = 0;
        records_state = {};
        delete ground;
        map_current = nullptr;
        dev_switch_state = -1;
    }
    // Fishing steps of dt until t seconds have passed.
    void run(float t, float dt = 0.05f) {
        // The small margin keeps rounding in the sum from adding a step: 1.5 s at 0.05 must be 30
        // steps, not 31.
        for (float s = 0; s < t - 1e-4f; s += dt) fishing_tick(dt);
    }
    std::string last() { return toast_lines.count ? toast_lines.text[toast_lines.count - 1] : ""; }
    // Hooks a fish with the next lane-0 draw r.
    void hook(float r) {
        fishing_state.state = 2;
        fishing_state.timer = 1.0f;
        // Set right before the strike, because the draw taken by fishing_use has to be the first
        // one from this state.
        rng_streams[0] = rnd_state_drawing(r);
        fishing_use();
    }
};

TEST_F(Fishing, WaterAheadAndTheCast) {
    EXPECT_EQ(fishing_water_ahead(), 1);
    hiker_state.yaw = PI / 2.0f;  // facing the dry land
    EXPECT_EQ(fishing_water_ahead(), 0);
    fishing_use();
    EXPECT_EQ(last(), "Get to the water's edge to cast.");
    EXPECT_EQ(fishing_state.state, 0);
    ride_mode = 3;
    // Ride mode 3 is the boat, where the facing doesn't matter: the yaw still points at the land
    // here.
    EXPECT_EQ(fishing_water_ahead(), 1);
    ride_mode = 0;
    hiker_state.yaw = -PI / 2.0f;

    // Bait halves the wait, and rod tiers 2 and 3 shorten it to 0.75 and 0.55. The spinner has no
    // factor of its own, but it takes the toast when both are carried; the bait then still halves
    // the wait.
    struct Case {
        int bait, spinner, tier;
        const char* toast;
        float factor;
    } cases[] = {
        {0, 0, 0, "Cast.", 1.0f},
        {1, 0, 0, "Cast, with bait.", 0.5f},
        {1, 1, 2, "Cast, with the spinner.", 0.5f * q16(0.75)},
        {0, 1, 3, "Cast, with the spinner.", q16(0.55)},
    };
    for (const Case& c : cases) {
        fishing_stop();
        toast_clear();
        pack_counts[ITEM_BAIT] = c.bait;
        pack_counts[ITEM_SPINNER] = c.spinner;
        gear_tiers[2] = c.tier;
        // Looks ahead at the draw: r is taken and the lane put back, so the cast draws the same r
        // again.
        const uint32_t lane = rng_streams[0];
        const float r = rng_float();
        rng_streams[0] = lane;
        fishing_use();
        EXPECT_EQ(last(), c.toast);
        EXPECT_EQ(fishing_state.state, 1);
        // The wait runs from 6 to 20 s before the factors. With r = 0.5 it is 13 s, and bait makes
        // that 6.5 s.
        EXPECT_NEAR(fishing_state.timer, (6.0f + 14.0f * r) * c.factor * fish_bite_wait_mult(), 1e-3f) << c.toast;
        // One bait goes with the cast, also when the spinner was named in the toast.
        EXPECT_EQ(pack_counts[ITEM_BAIT], 0);
        EXPECT_EQ(pack_counts[ITEM_SPINNER], c.spinner) << "the spinner is not used up by casting";
        // The cast lands 6 m ahead of the hiker, who stands at x = -1 and faces +x.
        EXPECT_NEAR(fishing_state.bobber_x, 5.0f, 1e-4f);
        EXPECT_NEAR(fishing_state.bobber_z, 0.0f, 1e-4f);
        // The actor can be null, and then the bobber's look is left unchecked.
        if (bobber_actor) {
            EXPECT_EQ(bobber_actor->visible, 1);
            EXPECT_NEAR(bobber_actor->y, q16(0.02), 1e-4f);
        }
    }
    gear_tiers[2] = 0;
    // Reeling in.
    fishing_use();
    // The last case left the line in the water at state 1, so the same press takes it in.
    EXPECT_EQ(last(), "Reeled in.");
    EXPECT_EQ(fishing_state.state, 0);
}

TEST_F(Fishing, BiteOnTheNextStepThenTooSlow) {
    // R3D_BITE sets the wait to 0 s here. The developer switch must be on for it, and the -1 below
    // makes the switch be read again now that both variables are set.
    tvtest::EnvGuard dev{"R3D_DEV", "1"}, bite{"R3D_BITE", "0"};
    dev_switch_state = -1;
    fishing_use();
    EXPECT_EQ(last(), "Cast.");
    EXPECT_EQ(fishing_state.timer, 0.0f);
    fishing_tick(0.05f);
    EXPECT_EQ(last(), "A bite! Strike!");
    EXPECT_EQ(fishing_state.state, 2);
    // The strike window is still open after 1.5 s and has closed by 1.65 s.
    run(1.5f);
    EXPECT_EQ(fishing_state.state, 2);
    run(0.15f);
    EXPECT_EQ(last(), "Too slow. It's gone.");
    EXPECT_EQ(fishing_state.state, 0);
}

TEST_F(Fishing, TheLineStopsWithoutTheRodOrOnTheHorse) {
    // Needs the rod in hand, both feet on the ground, and either no ride or the boat. The 10 s
    // left on the timer keep a bite from ending the wait in the same step.
    struct Case {
        int held, jumping, ride;
        int goes_on;
    } cases[] = {{ITEM_FISHING_ROD, 0, 0, 1}, {ITEM_FISHING_ROD, 0, 3, 1}, {-1, 0, 0, 0},
                 {ITEM_FISHING_ROD, 1, 0, 0}, {ITEM_FISHING_ROD, 0, 1, 0}};
    for (const Case& c : cases) {
        fishing_state.state = 1;
        fishing_state.timer = 10.0f;
        held_item.kind = c.held;
        hiker_state.jumping = c.jumping;
        ride_mode = c.ride;
        toast_clear();
        fishing_tick(0.05f);
        EXPECT_EQ(fishing_state.state, c.goes_on ? 1 : 0) << c.held << " " << c.jumping << " " << c.ride;
        // A line that stops this way does so without a word, and one that goes on has nothing to
        // report yet.
        EXPECT_EQ(toast_lines.count, 0);
    }
    hiker_state.jumping = 0;
    ride_mode = 0;
}

TEST_F(Fishing, TheStrikeChoosesTheKind) {
    // One draw settles both questions. The legend (kind 3) is tried first and needs the spinner:
    // below 0.2 from the shore, about 0.35 from the boat, about 0.56 with rod tier 3. Otherwise
    // the same r picks the kind, with 0.45 opening kind 1 and 0.75 giving kind 2. So 0.57 with
    // tier 3 just misses the legend and gives kind 1, not kind 0.
    struct Case {
        float r;
        int spinner, boat, tier;
        int kind;
    } cases[] = {
        {0.1999f, 1, 0, 0, 3}, {0.2f, 1, 0, 0, 0},    {0.4499f, 1, 0, 0, 0}, {0.45f, 1, 0, 0, 1},
        {0.75f, 1, 0, 0, 2},   {0.0f, 0, 0, 0, 0},    {0.1f, 0, 1, 3, 0},    {0.3f, 1, 1, 0, 3},
        {0.3501f, 1, 1, 0, 0},   {0.55f, 1, 0, 3, 3},   {0.5599f, 1, 0, 3, 3}, {0.57f, 1, 0, 3, 1},
    };
    for (const Case& c : cases) {
        // Set on the fishing state itself, since no cast runs here to take it from the pack.
        fishing_state.spinner = c.spinner;
        ride_mode = c.boat ? 3 : 0;
        gear_tiers[2] = c.tier;
        toast_clear();
        hook(c.r);
        EXPECT_EQ(fishing_state.state, 3);
        EXPECT_EQ(fishing_state.kind, c.kind) << c.r << " spinner " << c.spinner << " boat " << c.boat;
        if (c.kind == 3) {
            EXPECT_EQ(last(), "OLD TAVRIN. Five to land him - and when he runs, let him.");
            EXPECT_EQ(fishing_state.reels_needed, 5);
            EXPECT_EQ(fishing_state.runs_left, 2);
            EXPECT_FLOAT_EQ(fishing_state.timer, 30.0f);
            EXPECT_FLOAT_EQ(fishing_state.green, 0.5f);
        } else {
            // The hint names the key bound at the moment, so the expected text asks the bindings
            // too.
            EXPECT_EQ(last(), std::string("Hooked! Press ") + binding_text(6) + " as the marker crosses the green.");
            EXPECT_EQ(fishing_state.reels_needed, 3);
            EXPECT_FLOAT_EQ(fishing_state.timer, 12.0f);
        }
    }
    // Without a spinner the legend never bites.
    fishing_state.spinner = 0;
    // Rod tier 3 is left from the last case. With a spinner it would bring the legend on over half
    // of the draws, so 200 strikes without him are no luck.
    for (int i = 0; i < 200; ++i) {
        fishing_state.state = 2;
        fishing_use();
        EXPECT_NE(fishing_state.kind, 3);
    }
    ride_mode = 0;
    gear_tiers[2] = 0;
}

TEST_F(Fishing, LengthsByRodTier) {
    gear_tiers[2] = 3;
    fishing_state.spinner = 1;
    // Index 0 is for the ordinary kinds and 1 for the legend. The lows start high and the highs at
    // 0, so the first length replaces them.
    int lo[2] = {1000, 1000}, hi[2] = {0, 0};
    for (int i = 0; i < 600; ++i) {
        fishing_state.state = 2;
        fishing_use();
        const int k = fishing_state.kind == 3 ? 1 : 0;
        lo[k] = std::min(lo[k], fishing_state.length);
        hi[k] = std::max(hi[k], fishing_state.length);
    }
    // For ordinary trout both ends must turn up exactly; for the legend the lengths must stay
    // within 70 to 95 and come near both ends.
    EXPECT_EQ(lo[0], 49);
    EXPECT_EQ(hi[0], 69);
    EXPECT_GE(lo[1], 70);
    EXPECT_LE(hi[1], 95);
    EXPECT_LT(lo[1], 75);
    EXPECT_GT(hi[1], 90);
    gear_tiers[2] = 0;
}

TEST_F(Fishing, ReelsInsideTheGreenOnly) {
    settings_diff = 0;  // Relaxed: the green stays in the middle
    // With no spinner, 0.5 falls in the band of kind 1, the rainbow trout named in the toast at
    // the end.
    hook(0.5f);
    const float w = fishing_green_width();
    // The width is measured from the centre to one edge, so the green covers 0.5 - w to 0.5 + w.
    // Before the first reel it is the rod's plain factor.
    EXPECT_FLOAT_EQ(w, gear_bite_factor());
    // The edges themselves don't count: a marker exactly w away misses, and one 0.0001 further in
    // hits.
    struct Case {
        float marker;
        bool good;
    } cases[] = {{0.5f - w, false}, {0.5f + w, false}, {0.5f, true}, {0.5f - w + 1e-4f, true}};
    for (const Case& c : cases) {
        // A fresh fish for each marker, because a good reel counts on and a miss ends the fight.
        hook(0.5f);
        fishing_state.marker = c.marker;
        toast_clear();
        fishing_use();
        if (c.good) {
            EXPECT_EQ(last(), "Good. 1 of 3.") << c.marker;
            EXPECT_EQ(fishing_state.state, 3);
            EXPECT_FLOAT_EQ(fishing_state.green, 0.5f);
        } else {
            EXPECT_EQ(last(), "It threw the hook.") << c.marker;
            EXPECT_EQ(fishing_state.state, 0);
        }
    }
    // Three good reels land the fish.
    hook(0.5f);
    pack_counts[ITEM_TROUT_RAW] = 0;
    // No step runs between the presses, so the marker stays where it is put.
    for (int i = 0; i < 3; ++i) {
        fishing_state.marker = 0.5f;
        fishing_use();
    }
    EXPECT_EQ(fishing_state.state, 0);
    EXPECT_EQ(trip_fish_n, 1);
    EXPECT_EQ(pack_counts[ITEM_TROUT_RAW], 1);
    EXPECT_EQ(toast_texts()[(size_t)toast_lines.count - 1],
              "A rainbow trout, " + std::to_string(fishing_state.length) + " cm.");
    // The landed fish is held up for 3 s.
    EXPECT_FLOAT_EQ(fishing_state.show_time, 3.0f);
}

TEST_F(Fishing, TheGreenByDifficulty) {
    const float base = gear_bite_factor();
    // On difficulties 0 and 3 repeated picks must leave the green at the centre.
    for (int d : {0, 3}) {
        settings_diff = d;
        for (int i = 0; i < 20; ++i) {
            fishing_green_pick();
            EXPECT_FLOAT_EQ(fishing_state.green, 0.5f);
        }
    }
    settings_diff = 2;
    fishing_state.kind = 0;
    for (int reels = 0; reels < 8; ++reels) {
        fishing_state.reels = reels;
        // Each reel takes a tenth off the width until the floor of 0.55: four reels leave 0.6 of
        // it, and five would leave 0.5, so the floor holds from there on.
        const float want = std::fmax(base * (1.0f - q16(0.1) * (float)reels), base * q16(0.55));
        EXPECT_FLOAT_EQ(fishing_green_width(), want) << reels;
        fishing_green_pick();
        // The whole green stays between 0.05 and 0.95, clear of both ends of the marker's travel.
        EXPECT_GE(fishing_state.green - want, 0.05f - 1e-6f);
        EXPECT_LE(fishing_state.green + want, 0.95f + 1e-6f);
    }
    EXPECT_FLOAT_EQ(fishing_green_width(), base * q16(0.55));
    settings_diff = 1;
    fishing_state.kind = 3;
    gear_tiers[2] = 3;
    fishing_state.reels = 1;
    const float b3 = gear_bite_factor();
    // The legend loses 0.12 per reel, and 1.35 is applied before the floor is: one reel gives 0.88
    // x 1.35 = 1.188 of the rod's factor.
    EXPECT_FLOAT_EQ(fishing_green_width(), std::fmax(b3 * (1 - q16(0.12)) * q16(1.35), b3 * q16(0.45)));
    fishing_state.reels = 9;
    // Nine reels would make the width negative (1 - 1.08), so the floor of 0.45 decides.
    EXPECT_FLOAT_EQ(fishing_green_width(), b3 * q16(0.45));
    gear_tiers[2] = 0;
    fishing_state.reels = 0;
}

TEST_F(Fishing, TheLegendRunsAndTakesLineBack) {
    settings_diff = 0;
    fishing_state.spinner = 1;
    hook(0.0f);
    ASSERT_EQ(fishing_state.kind, 3);
    // Shorter than the next step of 0.1 s, so the run begins inside that step.
    fishing_state.next_run = 0.04f;
    fishing_state.marker = 0.0f;
    toast_clear();
    // The step in which the run starts moves at the speed before it.
    fishing_tick(0.1f);
    EXPECT_EQ(last(), "HE RUNS. Hands off the reel.");
    EXPECT_NEAR(fishing_state.marker, q16(1.3) * 0.1f, 1e-5f);
    // A run lasts 2.2 s, and starting it uses up one of the two he has.
    EXPECT_FLOAT_EQ(fishing_state.run, q16(2.2));
    EXPECT_EQ(fishing_state.runs_left, 1);
    fishing_tick(0.1f);
    // From 0.13 the marker goes on at 4.2 a second, which brings it to 0.55.
    EXPECT_NEAR(fishing_state.marker, q16(1.3) * 0.1f + q16(4.2) * 0.1f, 1e-5f);
    // A press during the run with no reels only warns; with one it takes it back.
    fishing_use();
    EXPECT_EQ(last(), "You checked him mid-run and lost line. Let him go next time.");
    EXPECT_EQ(fishing_state.state, 3);
    // The marker is put on the centre of the green as well, to show that a press during a run
    // costs a reel even there.
    fishing_state.reels = 2;
    fishing_state.marker = 0.5f;
    fishing_use();
    EXPECT_EQ(fishing_state.reels, 1);
    // The run ends on the step that moves at 4.2.
    fishing_state.run = 0.05f;
    const float m0 = fishing_state.marker, dir = fishing_state.marker_dir;
    fishing_tick(0.1f);
    EXPECT_EQ(last(), "He's tiring. Back on the reel.");
    // The marker is held between 0 and 1, and its direction may be either sign after the steps
    // above.
    EXPECT_NEAR(fishing_state.marker, std::fmin(std::fmax(m0 + dir * q16(4.2) * 0.1f, 0.0f), 1.0f), 1e-5f);
    EXPECT_EQ(fishing_state.run, 0.0f);
    // A miss with reels in hand takes one back; with none the hook is thrown.
    fishing_state.marker = 0.0f;
    fishing_use();
    EXPECT_EQ(last(), "He turned and took line back. Wait for the green.");
    // That reel was the last one, so the next press, with the marker still at 0, loses the fish.
    EXPECT_EQ(fishing_state.reels, 0);
    fishing_use();
    EXPECT_EQ(last(), "It threw the hook.");
    EXPECT_EQ(fishing_state.state, 0);
}

TEST_F(Fishing, TheLegendLandedFromShoreAndBoat) {
    // Only rod tier 3 keeps the spinner; tier 2 in the boat loses it like the plain rod on the
    // shore.
    struct Case {
        int boat, tier;
        int spinner_left;
        const char* tail;
    } cases[] = {
        {0, 0, 0, " cm of trout. The spinner is gone with the fight."},
        {1, 2, 0, " cm of trout. The spinner is gone with the fight."},
        {1, 3, 1, " cm of trout, and the guide's rod kept the spinner."},
    };
    for (const Case& c : cases) {
        ride_mode = c.boat ? 3 : 0;
        gear_tiers[2] = c.tier;
        pack_counts[ITEM_SPINNER] = 1;
        pack_counts[ITEM_TROUT_RAW] = 0;
        // Starts two below the cap, so the reward must stop at 100 for the hiker and the party
        // alike.
        rep = party_rep = 98;
        story_flags = 0;
        trip_fish_legend = 0;
        // Goes straight to the landing with a fixed length of 88, so the toast can be compared
        // word for word.
        fishing_state.state = 3;
        fishing_state.kind = 3;
        fishing_state.length = 88;
        toast_clear();
        fish_land();
        EXPECT_EQ(toast_texts()[0], std::string("OLD TAVRIN. 88") + c.tail);
        EXPECT_EQ(pack_counts[ITEM_SPINNER], c.spinner_left);
        EXPECT_EQ(pack_counts[ITEM_TROUT_RAW], 1);
        EXPECT_EQ(trip_fish_legend, 1);
        EXPECT_EQ(rep, 100);
        EXPECT_EQ(party_rep, 100);
        // Bit 4 is set for a landing from the boat and stays clear on the shore; the flags are
        // zeroed for each case so that it can't carry over.
        EXPECT_EQ((story_flags >> 4) & 1, c.boat);
        EXPECT_EQ(records_state.fish[3], 88);
    }
    ride_mode = 0;
    gear_tiers[2] = 0;
    // TearDown doesn't cover these two, so they are put back here.
    rep = party_rep = 0;
}

TEST_F(Fishing, AFullPackStillCountsTheFish) {
    // Fills the pack to its limit, so the landed fish has no place in it.
    pack_counts[ITEM_TROUT_RAW] = carry_capacity(ITEM_TROUT_RAW);
    const int held = pack_counts[ITEM_TROUT_RAW];
    fishing_state.state = 3;
    fishing_state.kind = 1;
    fishing_state.length = 41;
    // A smaller best than the 41 cm landed, so the trip's biggest fish has to change.
    trip_fish_big = 30;
    fish_land();
    EXPECT_EQ(trip_fish_n, 1);
    // The trip's count, its biggest fish and the record are kept although the fish itself goes
    // back.
    EXPECT_EQ(trip_fish_big, 41);
    EXPECT_EQ(pack_counts[ITEM_TROUT_RAW], held);
    EXPECT_EQ(last(), "No room in the pack; it went back in the lake.");
    EXPECT_EQ(records_state.fish[1], 41);
}

TEST_F(Fishing, GentleRingAndTheLegendsMarkerFight) {
    settings_diff = 3;
    // An ordinary fish on difficulty 3 needs one press within the 2 s of the ring, wherever the
    // marker is.
    hook(0.5f);
    EXPECT_EQ(last(), std::string("Hooked! Press ") + binding_text(6) + " before the ring closes.");
    EXPECT_EQ(fishing_state.reels_needed, 1);
    EXPECT_FLOAT_EQ(fishing_state.ring, 2.0f);
    fishing_use();
    EXPECT_EQ(fishing_state.state, 0);
    EXPECT_EQ(trip_fish_n, 1);
    // The ring closes.
    hook(0.5f);
    run(2.1f);
    EXPECT_EQ(last(), "It threw the hook.");
    EXPECT_EQ(fishing_state.state, 0);
    // The legend keeps his five-reel marker fight on Gentle.
    fishing_state.spinner = 1;
    hook(0.0f);
    ASSERT_EQ(fishing_state.kind, 3);
    // Longer than the ring's 2 s, which would have lost an ordinary fish.
    run(2.5f);
    EXPECT_EQ(fishing_state.state, 3);
    EXPECT_GT(fishing_state.marker, 0.0f);
    // He may be in the middle of a run by now, and a press then would cost line instead of
    // counting as a reel.
    fishing_state.run = 0.0f;
    fishing_state.marker = 0.5f;
    fishing_use();
    EXPECT_EQ(fishing_state.reels, 1);
    EXPECT_EQ(fishing_state.state, 3);
    settings_diff = 1;
}

TEST_F(Fishing, TheLineGoesSlack) {
    settings_diff = 1;
    hook(0.5f);
    // An ordinary fish allows 12 s: 11.9 s is within it, and 0.3 s more is past it.
    run(11.9f, 0.1f);
    EXPECT_EQ(fishing_state.state, 3);
    run(0.3f, 0.1f);
    EXPECT_EQ(last(), "The line went slack.");
    EXPECT_EQ(fishing_state.state, 0);
}

// ---- the shoal ----

struct Shoal : TripTest {
    MapDef def;
    tvtest::Ground* ground = nullptr;
    // The first number is a depth and the second a height, so a negative depth is land and a
    // negative height is water. Deleting the old ground is harmless on the first call, when it is
    // null.
    void use_ground(float depth_east, float dry_west) {
        delete ground;
        ground = new tvtest::Ground(512, 0.0f, 0.0f,
                                    [=](float x, float) { return x < 0.0f ? dry_west : -depth_east; });
    }
    void SetUp() override {
        TripTest::SetUp();
        def.sea = 0.0f;
        map_current = &def;
        model_kit_dir = "assets/kit";
        shoal_init();
        // Clears the shoal, so that each case begins with no fish placed.
        shoal_hide();
        hiker_state.x = 0.0f;
        hiker_state.z = 0.0f;
    }
    void TearDown() override {
        shoal_hide();
        delete ground;
        map_current = nullptr;
        dev_switch_state = -1;
    }
};

TEST_F(Shoal, DryLandPlacesNothing) {
    // Without the fish model the checks below would prove nothing.
    ASSERT_EQ(shoal_state.loaded, 1) << "no fish in the town kit";
    use_ground(-5.0f, 10.0f);  // everywhere 5 m above the sea
    shoals_update(0.02f);
    for (int i = 0; i < SHOAL_FISH; ++i) {
        // A radius of 0 marks a fish that has no place.
        EXPECT_EQ(shoal_state.radius[i], 0.0f);
        EXPECT_EQ(shoal_state.actor[i]->visible, 0);
    }
}

TEST_F(Shoal, ShallowWaterHoldsTheLeastDepth) {
    // Water 0.6 m deep on both sides of x = 0.
    use_ground(q16(0.6), -q16(0.6));
    shoals_update(0.02f);
    int placed = 0;
    for (int i = 0; i < SHOAL_FISH; ++i) {
        if (shoal_state.radius[i] <= 0.0f) continue;
        ++placed;
        EXPECT_FLOAT_EQ(shoal_state.depth[i], q16(0.2));
        EXPECT_GE(shoal_state.radius[i], 1.0f);
        EXPECT_LE(shoal_state.radius[i], 1.0f + q16(3.5));
        // The sign of the speed is the way round the circle, so the bounds are on its size.
        EXPECT_GE(std::fabs(shoal_state.speed[i]), q16(0.1));
        EXPECT_LE(std::fabs(shoal_state.speed[i]), q16(0.32));
        // Under the surface by at least 0.12 m, shown over 0.6 m of water.
        EXPECT_LE(shoal_state.actor[i]->y, -q16(0.12) + 1e-5f);
        EXPECT_EQ(shoal_state.actor[i]->visible, 1);
    }
    EXPECT_EQ(placed, SHOAL_FISH);
}

TEST_F(Shoal, WalkingAwayReplacesTheSameWay) {
    use_ground(4.0f, -4.0f);
    tvtest::EnvGuard dev{"R3D_DEV", "1"}, log{"R3D_SHOAL_LOG", "1"};
    dev_switch_state = -1;
    rng_seed(1, 77);
    // Kept to replay the same placement further down.
    const uint32_t lane = rng_streams[1];
    testing::internal::CaptureStdout();
    shoals_update(0.02f);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("shoal: 28 of 28 placed within 26 m of 0,0"), std::string::npos) << out;
    float cx[SHOAL_FISH];
    for (int i = 0; i < SHOAL_FISH; ++i) cx[i] = shoal_state.cx[i];
    // Standing still keeps the shoal; 12.9 m does too; 13.1 m places all 28 again.
    hiker_state.x = 12.9f;
    // The shoal is laid again beyond 13 m from where it was placed, half of its 26 m reach.
    shoals_update(0.02f);
    for (int i = 0; i < SHOAL_FISH; ++i) EXPECT_EQ(shoal_state.cx[i], cx[i]);
    hiker_state.x = 13.1f;
    testing::internal::CaptureStdout();
    shoals_update(0.02f);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("shoal: 28 of 28 placed within 26 m of 13,0"),
              std::string::npos);
    int moved = 0;
    for (int i = 0; i < SHOAL_FISH; ++i) {
        // Adds 1 for each fish whose circle has a new centre; the new centres are measured from
        // the hiker's new place.
        moved += shoal_state.cx[i] != cx[i];
        EXPECT_LE(std::hypot(shoal_state.cx[i] - 13.1f, shoal_state.cz[i]), 26.0f + 1e-3f);
    }
    EXPECT_EQ(moved, SHOAL_FISH);
    // The same lane state at the same point gives the same shoal.
    shoal_hide();
    hiker_state.x = 0.0f;
    rng_streams[1] = lane;
    // The placing is called directly, with the hiker back at x = 0 and the lane put back, since
    // the result depends on both.
    shoal_place();
    for (int i = 0; i < SHOAL_FISH; ++i) EXPECT_EQ(shoal_state.cx[i], cx[i]);
    // Nothing moves on the title screen.
    const float ph = shoal_state.phase[0];
    screen_id = 0;
    shoals_update(0.5f);
    EXPECT_EQ(shoal_state.phase[0], ph);
    // The screen is shared state, so the game screen is put back for later code.
    screen_id = 1;
}

TEST(ShoalHeading, FacesAlongTheCircle) {
    for (int k = 0; k < 16; ++k) {
        // Sixteen phases 22.5 degrees apart; odd ones swim backwards round the circle, so both
        // directions are covered.
        const float phase = (float)k * PI / 8.0f, speed = (k & 1) ? -0.2f : 0.25f;
        EXPECT_TRUE(shoal_heading_ok(phase, speed)) << k;
        // The facing of the opposite direction turns against the motion.
        const float h = fish_heading(phase, -speed), p1 = phase + speed * 0.001f;
        // The way the fish moves in a thousandth of a second, on a circle with x as the sine and z
        // as the cosine of the phase.
        const float mx = std::sin(p1) - std::sin(phase), mz = std::cos(p1) - std::cos(phase);
        // The product of the facing (-sin h, -cos h) with that movement is negative when the fish
        // would swim tail first.
        EXPECT_LT(-std::sin(h) * mx - std::cos(h) * mz, 0.0f) << k;
    }
}

}  // namespace
