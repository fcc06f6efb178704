/*
 * Pins the behaviour of the map registry: the data of its two maps, the rules that data must keep,
 * and the queries made against it. Registration fills map_list and points map_current at one
 * entry; calls such as water_level_at and mapdef_spawn_count take no map and answer for
 * map_current, while the mapdef_body calls are handed one. All of that is global state, and
 * several tests edit it in place, so the fixture registers the maps anew before and after each of
 * its tests. The hash test needs no maps and stands outside the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/trip/maps.h"
#include "runtime/devswitch.h"
#include "tests/support/tmpdir.h"

namespace {

// Registering again in TearDown as well as SetUp keeps a test's edits, such as a changed lake
// count or a null map_current, from reaching whatever runs next.
struct Registry : ::testing::Test {
    void SetUp() override {
        // Has to come before maps_register, which consults the developer switch when it picks the
        // current map; the switch test resets the same variable after each change of environment.
        dev_switch_state = -1;
        maps_register();
    }
    void TearDown() override {
        dev_switch_state = -1;
        maps_register();
    }
};

// Turns 16.16 fixed point into metres, so fx(-2903900) is about -44.31. Dividing by a power of two
// is exact, but an int beyond 24 bits is rounded on its way to float, so the exact comparisons
// below need the registry to arrive at the same rounded float.
float fx(int v) { return (float)v / 65536.0f; }

}  // namespace

TEST_F(Registry, BothMapsAsRegistered) {
    // An assert rather than an expect, because the two lines after it index the list and must not
    // run on a shorter one.
    ASSERT_EQ(map_list.size(), 2u);
    const MapDef* t = map_list[0];
    const MapDef* v = map_list[1];
    EXPECT_EQ(t->key, "tavrin");
    EXPECT_EQ(v->key, "videz");
    // Compares pointers: the current map is the list entry itself, so an edit made through
    // map_list shows in every query that goes through map_current.
    EXPECT_EQ(map_current, t);
    EXPECT_EQ(map_current_id, "tavrin");

    EXPECT_EQ(t->name, "Tavrin Vero");
    EXPECT_EQ(t->blurb, "A lake in a high basin under the Tavrin Bells, ringed by talus and subalpine forest, with a trailhead at the north end.");
    EXPECT_EQ(t->dem, "assets/usgs/tavrin_island.png");
    EXPECT_EQ(t->ortho, "assets/usgs/tavrin_island_ortho.png");
    EXPECT_EQ(t->cover, "");
    EXPECT_EQ(t->dem_min, 2528.0f);
    EXPECT_EQ(t->dem_max, 4277.0f);
    EXPECT_EQ(t->dem_base, 2958.0f);
    EXPECT_EQ(t->origin_x, -921.0f);
    EXPECT_EQ(t->origin_z, 1040.0f);
    EXPECT_EQ(t->half, 4096);
    EXPECT_EQ(t->tree_x0, -4400.0f);
    EXPECT_EQ(t->tree_x1, 3500.0f);
    EXPECT_EQ(t->tree_z0, -3000.0f);
    EXPECT_EQ(t->tree_z1, 3800.0f);
    EXPECT_EQ(t->sea, -213.0f);
    EXPECT_EQ(t->sea_name, "Roaring Fork Sound");
    EXPECT_EQ(t->fog_base, 0.0f);
    EXPECT_EQ(t->fog_noon, fx(13));
    EXPECT_EQ(t->snow_line, 1265.0f);
    EXPECT_EQ(t->reflect_body, 1);
    EXPECT_EQ(t->zoza_lvl, -38.5f);
    EXPECT_EQ(t->zoza_cx, 835.0f);
    EXPECT_EQ(t->zoza_cz, -231.0f);
    EXPECT_EQ(t->zoza_ex, 376.0f);
    EXPECT_EQ(t->zoza_ez, 216.0f);
    EXPECT_TRUE(t->zoza_baked);
    EXPECT_EQ(t->isle_cx, -921.0f);
    EXPECT_EQ(t->isle_cz, 1040.0f);
    EXPECT_EQ(t->coast_margin, 0.0f);
    EXPECT_EQ(t->coast_fall, 0.0f);
    EXPECT_EQ(t->swim_r, 900.0f);
    EXPECT_EQ(t->start_x, 1038.0f);
    EXPECT_EQ(t->start_z, -405.0f);
    EXPECT_EQ(t->start_yaw, 124);
    EXPECT_EQ(t->land_yaw, 124);
    EXPECT_EQ(t->landmark, "the Tavrin Bells");
    EXPECT_EQ(t->fish, (std::vector<std::string>{"cutthroat trout", "rainbow trout", "brook trout"}));
    EXPECT_EQ(t->legend, "Old Tavrin");

    EXPECT_EQ(v->name, "Videz Valley");
    EXPECT_EQ(v->blurb, "A wide valley of grass and sage between forested benches, with a trout lake on the bench above a sound that runs up the valley floor.");
    EXPECT_EQ(v->dem, "assets/usgs/videz_1m.png");
    EXPECT_EQ(v->ortho, "");
    EXPECT_EQ(v->cover, "assets/usgs/videz_cover.png");
    EXPECT_EQ(v->dem_min, fx(132243784));
    EXPECT_EQ(v->dem_max, fx(187167539));
    EXPECT_EQ(v->dem_base, 2958.0f);
    EXPECT_EQ(v->origin_x, 0.0f);
    EXPECT_EQ(v->origin_z, 0.0f);
    EXPECT_EQ(v->half, 2560);
    EXPECT_EQ(v->tree_x0, -2460.0f);
    EXPECT_EQ(v->tree_x1, 2460.0f);
    EXPECT_EQ(v->tree_z0, -2460.0f);
    EXPECT_EQ(v->tree_z1, 2460.0f);
    EXPECT_EQ(v->sea, -918.0f);
    EXPECT_EQ(v->sea_name, "Yellowstone Sound");
    EXPECT_EQ(v->fog_base, -879.5f);
    EXPECT_EQ(v->fog_noon, fx(20));
    EXPECT_EQ(v->snow_line, 330.0f);
    // Body 0 is the sea and lakes count from 1, so this map reflects at sea level, -918, where the
    // first map reflects at its main lake.
    EXPECT_EQ(v->reflect_body, 0);
    EXPECT_EQ(v->zoza_lvl, fx(-54934241));
    EXPECT_EQ(v->zoza_cx, 756.0f);
    EXPECT_EQ(v->zoza_cz, -804.0f);
    EXPECT_EQ(v->zoza_ex, 170.0f);
    EXPECT_EQ(v->zoza_ez, 160.0f);
    EXPECT_FALSE(v->zoza_baked);
    EXPECT_EQ(v->isle_cx, 0.0f);
    EXPECT_EQ(v->isle_cz, 0.0f);
    EXPECT_EQ(v->coast_margin, 120.0f);
    EXPECT_EQ(v->coast_fall, 360.0f);
    EXPECT_EQ(v->swim_r, 400.0f);
    EXPECT_EQ(v->start_x, -960.0f);
    EXPECT_EQ(v->start_z, 1220.0f);
    EXPECT_EQ(v->start_yaw, 250);
    EXPECT_EQ(v->land_yaw, 26);
    EXPECT_EQ(v->landmark, "the ridge above Soda Butte");
    EXPECT_EQ(v->fish, (std::vector<std::string>{"Yellowstone cutthroat", "rainbow trout", "cutthroat-rainbow hybrid"}));
    EXPECT_EQ(v->legend, "Old Soda Butte");

    for (const MapDef* m : map_list)
        for (int i = 0; i < MAP_PLANTS; ++i) EXPECT_EQ(m->grows[i], 1) << m->key << " plant " << i;
}

TEST_F(Registry, LakesAndSpecies) {
    const MapDef* t = map_list[0];
    const MapDef* v = map_list[1];
    struct Lake {
        const MapDef* m;
        int i;
        const char* name;
        float lvl, cx, cz, ex, ez;
    };
    const Lake lakes[] = {
        {t, 0, "Tavrin Vero", -38.5f, 835, -231, 376, 216},
        {t, 1, "Willow Vero", fx(24213586), -803, -1684, 282, 172},
        {t, 2, "Crater Vero", fx(7612662), -1134, 1036, 302, 391},
        {t, 3, "West Tarn", fx(-2903900), -4173, 1717, 105, 120},
        {v, 0, "Trout Vero", fx(-54934241), 756, -804, 170, 160},
    };
    EXPECT_EQ(t->lk_n, 4);
    EXPECT_EQ(v->lk_n, 1);
    for (const Lake& l : lakes) {
        // Adds the lake's name to any failure in this pass, since the expectations themselves show
        // only indexes and numbers.
        SCOPED_TRACE(l.name);
        EXPECT_EQ(l.m->lk_names[l.i], l.name);
        EXPECT_EQ(l.m->lk_lvl[l.i], l.lvl);
        EXPECT_EQ(l.m->lk_cx[l.i], l.cx);
        EXPECT_EQ(l.m->lk_cz[l.i], l.cz);
        EXPECT_EQ(l.m->lk_ex[l.i], l.ex);
        EXPECT_EQ(l.m->lk_ez[l.i], l.ez);
    }
    // Whole metres over the datum, as the registry check reports them.
    const int metres[] = {2919, 3327, 3074, 2913};
    // The cast truncates: -38.5 + 2958 is 2919.5 and gives 2919, and -44.31 + 2958 is 2913.69 and
    // gives 2913.
    for (int i = 0; i < 4; ++i) EXPECT_EQ((int)(t->lk_lvl[i] + 2958.0f), metres[i]);
    // The lake stands at about -838.23 and the sea at -918, a drop of 79.77 cut to 79.
    EXPECT_EQ((int)(v->zoza_lvl - v->sea), 79);

    // Indexed by species. These tables must have at least MAP_SPECIES entries, or the loop below
    // reads past them.
    const int t_ranges[] = {8, 4, 4, 6, 9, 9, 8, 5, 3, 0}, t_pop[] = {5, 6, 1, 2, 4, 3, 4, 3, 1, 0};
    const int v_ranges[] = {5, 4, 3, 4, 5, 5, 5, 3, 2, 0}, v_pop[] = {4, 6, 1, 2, 3, 3, 3, 3, 1, 0};
    for (int k = 0; k < MAP_SPECIES; ++k) {
        EXPECT_EQ(t->ranges[k], t_ranges[k]);
        EXPECT_EQ(t->pop[k], t_pop[k]);
        EXPECT_EQ(v->ranges[k], v_ranges[k]);
        EXPECT_EQ(v->pop[k], v_pop[k]);
    }
    // For the current map the spawn count is ranges times population: 8 * 5 for species 0. An
    // index off either end gives 0.
    EXPECT_EQ(mapdef_spawn_count(0), 40);
    EXPECT_EQ(mapdef_range_count(4), 9);
    EXPECT_EQ(mapdef_range_pop(1), 6);
    EXPECT_EQ(mapdef_spawn_count(10), 0);
    EXPECT_EQ(mapdef_spawn_count(-1), 0);
}

TEST_F(Registry, InvariantsHoldForEveryMap) {
    for (const MapDef* m : map_list) {
        SCOPED_TRACE(m->key);
        EXPECT_EQ(m->dem_base, 2958.0f);
        // A map needs at least one of the two images; the first has only an ortho and the second
        // only a cover.
        EXPECT_FALSE(m->ortho.empty() && m->cover.empty());
        // The fog base follows the reflecting water: -38.5 + 38.5 is 0 on the first map, -918 +
        // 38.5 is -879.5 on the second. Changing a water level or reflect_body means changing
        // fog_base too.
        EXPECT_EQ(m->fog_base, mapdef_reflect_level(m) + 38.5f);
        EXPECT_GE(m->reflect_body, 0);
        // Equality is allowed because lakes are numbered from 1, so the last lake's number is lk_n
        // itself.
        EXPECT_LE(m->reflect_body, m->lk_n);
        EXPECT_EQ(m->fish.size(), 3u);
        EXPECT_FALSE(m->legend.empty());
        EXPECT_FALSE(m->sea_name.empty());
        // The start must lie in the square around the origin: on the first map 1038 is 1959 from
        // -921, within 4096.
        EXPECT_LE(std::fabs(m->start_x - m->origin_x), (float)m->half);
        EXPECT_LE(std::fabs(m->start_z - m->origin_z), (float)m->half);
        // water_level_at falls back to the sea outside every lake, so each lake has to stand above
        // it.
        for (int i = 0; i < m->lk_n; ++i) EXPECT_GT(m->lk_lvl[i], m->sea);
        // The main lake is the first lake.
        EXPECT_EQ(m->lk_lvl[0], m->zoza_lvl);
        EXPECT_EQ(m->lk_cx[0], m->zoza_cx);
        EXPECT_EQ(m->lk_ez[0], m->zoza_ez);
    }
    // No two lakes of a map share any of their bounding box.
    for (const MapDef* m : map_list)
        for (int i = 0; i < m->lk_n; ++i)
            for (int j = i + 1; j < m->lk_n; ++j)
                EXPECT_TRUE(std::fabs(m->lk_cx[i] - m->lk_cx[j]) > m->lk_ex[i] + m->lk_ex[j] ||
                            std::fabs(m->lk_cz[i] - m->lk_cz[j]) > m->lk_ez[i] + m->lk_ez[j])
                    << m->lk_names[i] << " and " << m->lk_names[j];
    EXPECT_NE(map_id_hash(map_list[0]->key), map_id_hash(map_list[1]->key));
    EXPECT_GT(map_list[0]->zoza_lvl, map_list[0]->sea + 150);
}

TEST(MapIdHash, Values) {
    EXPECT_EQ(map_id_hash("tavrin"), 902799);
    // Each byte does h = (h * 131 + byte) % 1000003, starting from 7. Before the final z, h is
    // 582307; times 131 plus 122, reduced, gives 282111.
    EXPECT_EQ(map_id_hash("videz"), 282111);
    EXPECT_EQ(map_id_hash(""), 7);
    EXPECT_EQ(map_id_hash("a"), (7 * 131 + 97) % 1000003);
    // Bytes count unsigned.
    EXPECT_EQ(map_id_hash("\xff"), (7 * 131 + 255) % 1000003);
}

TEST_F(Registry, WaterAtAPoint) {
    MapDef* t = map_list[0];
    // The answer is the lake's index plus one, leaving 0 to mean no lake, where the level is the
    // sea's.
    EXPECT_EQ(water_body_at(832, -264), 1);
    EXPECT_EQ(water_level_at(832, -264), -38.5f);
    EXPECT_EQ(water_level_at(2400, -1200), -213.0f);
    EXPECT_EQ(water_body_at(-1134, 1036), 3);
    EXPECT_EQ(water_level_at(-4173, 1717), fx(-2903900));
    // Exactly on the ellipse is outside it.
    EXPECT_EQ(water_body_at(835 + 376, -231), 0);
    EXPECT_EQ(water_level_at(835 + 376, -231), -213.0f);
    EXPECT_EQ(water_body_at(835 + 375.9f, -231), 1);
    EXPECT_EQ(water_body_at(20000, 20000), 0);
    EXPECT_EQ(water_level_at(20000, 20000), -213.0f);
    // Overlapping lakes answer the earlier one.
    MapDef* m = mapdef_new("overlap", "Overlap", "");
    // mapdef_new has put the map on the list. Taking it off keeps map_list[1] the second
    // registered map and leaves no dangling entry after the delete at the end.
    map_list.pop_back();
    m->sea = -10;
    mapdef_add_zoza(m, "a", 5, 0, 0, 100, 100);
    mapdef_add_zoza(m, "b", 7, 50, 0, 100, 100);
    map_current = m;
    // x = 60 is inside both lakes, which reach 100 and 150, so the first wins; x = 120 is inside
    // the second alone, and 300 is in neither.
    EXPECT_EQ(water_body_at(60, 0), 1);
    EXPECT_EQ(water_level_at(120, 0), 7.0f);
    EXPECT_EQ(water_level_at(300, 0), -10.0f);
    // The return value is the lake count after the call, so a refused lake shows as a count that
    // did not rise.
    EXPECT_EQ(mapdef_add_zoza(m, "c", 1, 0, 0, 1, 1), 3);
    EXPECT_EQ(mapdef_add_zoza(m, "d", 1, 0, 0, 1, 1), 4);
    EXPECT_EQ(mapdef_add_zoza(m, "e", 1, 0, 0, 1, 1), 4) << "a fifth lake is refused";
    EXPECT_EQ(m->lk_names.size(), 4u);
    map_current = map_list[1];
    EXPECT_EQ(water_level_at(756, -804), fx(-54934241));
    EXPECT_EQ(water_level_at(756 + 170 * 1.05f, -804), -918.0f);
    // Moves the global off the temporary map before it is freed.
    map_current = t;
    delete m;
}

TEST_F(Registry, BodiesOfAMap) {
    const MapDef* t = map_list[0];
    // Four lakes plus the sea. Body n above 0 reads lake n - 1, so body 2 is Willow Vero and body
    // 4 is West Tarn.
    EXPECT_EQ(mapdef_body_count(t), 5);
    EXPECT_EQ(mapdef_body_level(t, 0), -213.0f);
    EXPECT_EQ(mapdef_body_level(t, 2), fx(24213586));
    EXPECT_EQ(mapdef_body_cx(t, 0), -921.0f);
    EXPECT_EQ(mapdef_body_cz(t, 4), 1717.0f);
    EXPECT_EQ(mapdef_body_ex(t, 0), 20000.0f);
    EXPECT_EQ(mapdef_body_ez(t, 1), 216.0f);
    EXPECT_STREQ(mapdef_body_name(t, 0), "Roaring Fork Sound");
    EXPECT_STREQ(mapdef_body_name(t, 3), "Crater Vero");
    EXPECT_EQ(mapdef_reflect_level(t), -38.5f);
    EXPECT_EQ(mapdef_reflect_level(map_list[1]), -918.0f);
}

TEST_F(Registry, ALakeCountPastTheArraysReadsOnlyTheArrays) {
    MapDef* t = map_list[0];
    // Corrupts the registered map on purpose. The count is clamped to 0 through MAP_LAKES wherever
    // it is used, and a body number beyond the clamped count falls back to the sea level.
    t->lk_n = 9;
    t->reflect_body = 7;
    EXPECT_EQ(mapdef_lakes(t), MAP_LAKES);
    EXPECT_EQ(mapdef_reflect_level(t), t->sea);
    EXPECT_EQ(mapdef_body_level(t, 6), t->sea);
    // Far from every lake the walk stops at the fourth.
    EXPECT_EQ(water_body_at(3000.0f, 3000.0f), 0);
    t->lk_n = -3;
    EXPECT_EQ(mapdef_lakes(t), 0);
    // This point lies in the first lake, so only the negative count, taken as none, can make the
    // answer 0.
    EXPECT_EQ(water_body_at(832.0f, -264.0f), 0);
}

TEST_F(Registry, LookupsWithAndWithoutAMap) {
    EXPECT_STREQ(mapdef_name(), "Tavrin Vero");
    EXPECT_EQ(mapdef_sea_level(), -213.0f);
    EXPECT_STREQ(mapdef_fish_name(1), "rainbow trout");
    // Each map names three fish, so 3 and -1 are both out of range and get the generic name.
    EXPECT_STREQ(mapdef_fish_name(3), "trout");
    EXPECT_STREQ(mapdef_fish_name(-1), "trout");
    EXPECT_STREQ(mapdef_legend_fish(), "Old Tavrin");
    EXPECT_TRUE(mapdef_plant_grows(12));
    EXPECT_FALSE(mapdef_plant_grows(13));
    // From here each query must give its default instead of reading through the pointer.
    // mapdef_find still works because it searches the list, matching case exactly.
    map_current = nullptr;
    EXPECT_STREQ(mapdef_name(), "the valley");
    EXPECT_EQ(mapdef_sea_level(), 0.0f);
    EXPECT_EQ(water_level_at(832, -264), 0.0f);
    EXPECT_EQ(water_body_at(832, -264), 0);
    EXPECT_TRUE(mapdef_plant_grows(0));
    EXPECT_STREQ(mapdef_fish_name(0), "trout");
    EXPECT_STREQ(mapdef_legend_fish(), "Old Tavrin");
    EXPECT_EQ(mapdef_spawn_count(0), 0);
    EXPECT_EQ(mapdef_find("videz"), map_list[1]);
    EXPECT_EQ(mapdef_find("Videz"), nullptr);
}

TEST_F(Registry, DeveloperSwitchChoosesTheMap) {
    struct Case {
        const char* dev;
        const char* value;
        const char* key;
        const char* id;
    };
    // The map variable counts only when the developer switch is "1" and the key is registered;
    // otherwise the first map is chosen.
    const Case cases[] = {
        {"1", "videz", "videz", "videz"},
        {"1", "nowhere", "tavrin", "tavrin"},
        {"1", "tavrin", "tavrin", "tavrin"},
        {"0", "videz", "tavrin", "tavrin"},
        {nullptr, "videz", "tavrin", "tavrin"},
    };
    for (const Case& c : cases) {
        tvtest::EnvGuard dev("R3D_DEV", c.dev);
        tvtest::EnvGuard map("R3D_MAP", c.value);
        // Both variables must be set before this reset and the registration, or the choice would
        // rest on the earlier environment.
        dev_switch_state = -1;
        maps_register();
        EXPECT_EQ(map_current->key, c.key) << c.value;
        EXPECT_EQ(map_current_id, c.id) << c.value;
        // Registering repeatedly must rebuild the list, not append to it.
        EXPECT_EQ(map_list.size(), 2u);
    }
}
