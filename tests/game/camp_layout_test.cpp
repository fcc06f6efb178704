// The camp's geometry, pitches and tent colours, and the gatherables: placement seeds, gathering,
// regrowth, the day's respawn, spreading and the trip keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/gatherables.h"
#include "game/camp/pitches.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/items/items.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "render3d/models/actor.h"
#include "render3d/models/gltf.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"

namespace {

const float PI = 3.14159265358979f;

std::string line_of(const std::string& log, const std::string& head) {
    size_t at = log.find(head);
    if (at == std::string::npos) return "";
    return log.substr(at, log.find('\n', at) - at);
}

int standing_tents() {
    int n = 0;
    for (int p = 0; p < CAMP_PITCHES; ++p) n += camp_tent_standing(p);
    return n;
}

// A flat map at height 0 with the sea far below, its camp built round the origin facing north.
struct FlatCamp : testing::Test {
    MapDef def;
    MapDef* before = nullptr;
    float* field = nullptr;
    void SetUp() override {
        before = map_current;
        field = height_field;
        height_field = nullptr;
        def.sea = -100.0f;
        map_current = &def;
        colliders_clear();
        camp_ring = {};
        camp_pitches.own = 0;
        current_look.tent = 0;
        hiker_state = HikerState{};
        items_init();
        held_item = {-1, 0, 0};
        for (int& t : gear_tiers) t = 0;
        survey_state.arc = 0;
        survey_state.rule = -1;
        party_mode = 0;
        clock_day = 1;
        toast_clear();
        testing::internal::CaptureStdout();
        world_things_place(0.0f, 0.0f, 0);
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        colliders_clear();
        map_current = before;
        height_field = field;
    }
};

}  // namespace

TEST_F(FlatCamp, RingSpotsAndSeats) {
    const float offsets[12] = {42.5f, 317.5f, 67.5f, 292.5f, 92.5f, 267.5f, 117.5f, 242.5f, 142.5f, 217.5f, 167.5f, 192.5f};
    for (int p = 0; p < 12; ++p) {
        const float deg = (camp_pitch_angle(p) - camp_ring.yaw) * 180.0f / PI;
        EXPECT_NEAR(deg, offsets[p], 1e-3f) << p;
        const float a = camp_pitch_angle(p);
        EXPECT_NEAR(camp_tent_x(p), camp_ring.x - 9.0f * std::sin(a), 1e-3f);
        EXPECT_NEAR(camp_tent_z(p), camp_ring.z - 9.0f * std::cos(a), 1e-3f);
        EXPECT_NEAR(std::sqrt(camp_ring_dist2(camp_pitch_front_x(p), camp_pitch_front_z(p))), 6.4f, 1e-3f);
        EXPECT_NEAR(std::sqrt(camp_ring_dist2(camp_bearbox_x(p), camp_bearbox_z(p))), 11.4f, 1e-3f);
        // The crate is 1.1 m to the right of the line out to the pitch.
        const float cx = camp_crate_x(p) - camp_ring_offset_x(a, 6.8f), cz = camp_crate_z(p) - camp_ring_offset_z(a, 6.8f);
        EXPECT_NEAR(cx, 1.1f * std::cos(a), 1e-3f);
        EXPECT_NEAR(cz, -1.1f * std::sin(a), 1e-3f);
    }
    // Pitch 0 stands to the left of the camp's facing (north at yaw 0): west of north.
    EXPECT_LT(camp_tent_x(0), camp_ring.x);
    EXPECT_GT(camp_tent_x(1), camp_ring.x);
    EXPECT_NEAR(std::sqrt(camp_ring_dist2(camp_stump_x(), camp_stump_z())), 7.5f, 1e-3f);

    int seats = 0;
    for (const Thing* t : thing_list) {
        if (t->kind != 3) continue;
        ++seats;
        EXPECT_NEAR(std::sqrt(camp_ring_dist2(t->x, t->z)), 3.8f, 1e-3f);
        EXPECT_NEAR(std::sqrt(camp_ring_dist2(t->sx, t->sz)), 3.5f, 1e-3f);
        EXPECT_NEAR(t->y, -3932.0f / 65536.0f, 1e-5f);
        // Seated, the hiker faces the ring.
        EXPECT_NEAR(std::sin(t->syaw), -(camp_ring.x - t->sx) / 3.5f, 1e-3f);
        // Two colliders half a metre either side along the seat's right-hand side.
        int beside = 0;
        for (int i = 0; i < collider_table.count; ++i) {
            const float d = std::hypot(collider_table.x[i] - t->x, collider_table.z[i] - t->z);
            beside += std::fabs(d - 0.5f) < 1e-3f && std::fabs(collider_table.r[i] - 0.45f) < 1e-3f;
        }
        EXPECT_EQ(beside, 2);
    }
    EXPECT_EQ(seats, 4);

    // The camp's edge and the ground-cover fade.
    const float rx = camp_ring.x, rz = camp_ring.z;
    EXPECT_TRUE(camp_contains(rx + 13.9f, rz, 0.0f));
    EXPECT_FALSE(camp_contains(rx + 14.1f, rz, 0.0f));
    EXPECT_TRUE(camp_contains(rx, rz + 15.9f, 2.0f));
    EXPECT_FALSE(camp_contains(rx, rz + 16.1f, 2.0f));
    struct Fade {
        float d, plain, flagged;
    } fades[] = {{9.0f, 0.0f, 0.08f}, {11.5f, 0.5f, 0.54f}, {13.0f, 1.0f, 1.0f}, {20.0f, 1.0f, 1.0f}};
    for (const Fade& f : fades) {
        EXPECT_NEAR(camp_fade(rx + f.d, rz, 0), f.plain, 1e-4f) << f.d;
        EXPECT_NEAR(camp_fade(rx + f.d, rz, 1), f.flagged, 1e-4f) << f.d;
    }
}

TEST_F(FlatCamp, PitchesComeAndGo) {
    // Solo: one tent, on pitch 0, with its crate.
    EXPECT_EQ(standing_tents(), 1);
    EXPECT_TRUE(camp_tent_standing(0));
    ASSERT_NE(camp_own_tent(), nullptr);
    EXPECT_EQ(camp_own_tent()->id, 0);
    EXPECT_EQ(camp_pitches.slot[0].crate->kind, 35);
    EXPECT_FLOAT_EQ(camp_pitches.slot[0].crate->reach, 2.0f);
    const int tent_collider = camp_pitches.slot[0].tent_collider;
    EXPECT_FLOAT_EQ(collider_table.r[tent_collider], 1.25f);

    // Guests take pitches 1, 2, 3; after the guest on 1 leaves, the next takes 1.
    EXPECT_EQ(camp_pitch_of(101), 1);
    EXPECT_EQ(camp_pitch_of(102), 2);
    EXPECT_EQ(camp_pitch_of(103), 3);
    EXPECT_EQ(camp_pitch_of(102), 2);
    camp_pitches_rebuild();
    EXPECT_EQ(standing_tents(), 4);
    camp_pitch_free(101);
    EXPECT_FALSE(camp_tent_standing(1));
    EXPECT_EQ(collider_table.x[camp_pitches.slot[1].tent_collider], 1000000.0f);
    EXPECT_EQ(camp_pitch_of(104), 1);
    camp_pitch_free(0);  // never frees the local hiker
    EXPECT_EQ(camp_pitch_find(0), 0);

    // Putting a pitch up again makes no second tent or collider.
    const int things = (int)thing_list.size(), colliders = collider_table.count;
    camp_pitches_rebuild();
    EXPECT_EQ((int)thing_list.size(), things);
    EXPECT_EQ(collider_table.count, colliders);
    EXPECT_TRUE(camp_tent_standing(1));
    EXPECT_NE(collider_table.x[camp_pitches.slot[1].tent_collider], 1000000.0f);

    // A guest's own pitch from the host's welcome; out-of-table pitches change nothing.
    camp_pitch_assign(0, 5);
    EXPECT_EQ(camp_own_pitch(), 5);
    EXPECT_FALSE(camp_tent_standing(0));
    for (int bad : {-1, 12, 1000}) {
        camp_pitch_assign(0, bad);
        EXPECT_EQ(camp_own_pitch(), 5) << bad;
        camp_pitch_assign(77, bad);
        EXPECT_EQ(camp_pitch_find(77), -1) << bad;
    }
    // Leaving the party: the remote hikers are freed and the own tent goes back to pitch 0.
    for (int pid : {102, 103, 104}) camp_pitch_free(pid);
    camp_pitch_assign(0, 0);
    EXPECT_EQ(camp_own_pitch(), 0);
    EXPECT_EQ(standing_tents(), 1);
    EXPECT_TRUE(camp_tent_standing(0));
}

TEST_F(FlatCamp, TentColours) {
    struct Row {
        int index;
        const char* name;
    } rows[] = {{0, "teal"}, {1, "orange"}, {7, "purple"}, {8, "teal"}, {9, "teal"}, {-1, "teal"}};
    for (const Row& r : rows) EXPECT_STREQ(tent_colour_name(r.index), r.name) << r.index;
    EXPECT_EQ(tent_colour_clamp(9), 0);
    EXPECT_EQ(tent_colour_clamp(5), 5);
    EXPECT_NEAR(tent_colours[0].tint[0], 0.0221f, 1e-4f);
    EXPECT_NEAR(tent_colours[3].tint[0], 1.0814f, 1e-4f);  // above 1 is allowed

    Thing* tent = camp_own_tent();
    ASSERT_NE(tent, nullptr);
    ASSERT_NE(tent->actor, nullptr) << "the camp kit has no tent";
    const Model* m = tent->actor->model;
    int fly = -1;
    for (size_t i = 0; i < m->prims.size(); ++i)
        if (m->prims[i]->name && std::string(m->prims[i]->name) == "camp_fly") fly = (int)i;
    ASSERT_GE(fly, 0) << "the tent has a fly of its own";
    current_look.tent = 9;
    camp_tent_tint(0);
    EXPECT_EQ(camp_pitches.slot[0].colour, 0);
    ASSERT_NE(tent->actor->ptint, nullptr);
    EXPECT_EQ(tent->actor->ptint[fly].on, 1);
    EXPECT_NEAR(tent->actor->ptint[fly].r, 0.0221f, 1e-4f);
    EXPECT_NEAR(tent->actor->ptint[fly].g, 0.1131f, 1e-4f);
    EXPECT_NEAR(tent->actor->ptint[fly].b, 0.1539f, 1e-4f);
    current_look.tent = 5;
    camp_tents_retint();
    EXPECT_NEAR(tent->actor->ptint[fly].b, 0.4947f, 1e-4f);
    // Only the fly is tinted.
    for (size_t i = 0; i < m->prims.size(); ++i) {
        if ((int)i != fly) {
            EXPECT_EQ(tent->actor->ptint[i].on, 0) << i;
        }
    }
    current_look.tent = 0;
}

TEST_F(FlatCamp, PlantTableAndRegrowth) {
    struct Row {
        int type, item;
        float hold;
        const char* node;
    } rows[] = {{0, 30, 0.0f, "strawberry"}, {2, 32, 1.5f, "puffball"}, {6, 36, 3.5f, "cattail"},
                {9, 39, 0.0f, "flint"},      {11, 41, 3.0f, "clay"},    {12, 63, 1.6f, "dogbane"}};
    for (const Row& r : rows) {
        EXPECT_EQ(plant_item(r.type), r.item);
        EXPECT_NEAR(plant_hold_seconds(r.type), r.hold, 1e-4f);
        EXPECT_STREQ(plant_node(r.type), r.node);
        EXPECT_NE(camp_model(r.node), nullptr) << r.node;
    }
    EXPECT_EQ(plant_type_of_item(37), 7);
    EXPECT_EQ(plant_type_of_item(5), 0);

    // Day, type and the day it comes back.
    struct Regrow {
        int day, type;
        float back;
    } regrows[] = {
        {91, 2, 111.0f},   // month 10: 3 / 0.15 = 20 days
        {21, 2, 23.0f},    // month 3: 3 / 1.4, 2 days
        {1, 5, 2.0f},      // spruce tips in month 1: back the next day
        {41, 1, 42.0f},    // month 5: 2 / 1.4, 1 day
        {51, 1, 53.0f},    // month 6: 2 / 1.0
        {5, 9, 9999.0f},   // flint never comes back
        {5, 11, 9999.0f},  // nor clay
    };
    for (const Regrow& r : regrows) {
        Thing p{};
        p.kind = 23, p.used = r.type;
        clock_day = r.day;
        EXPECT_FLOAT_EQ(plant_regrow_day(&p), r.back) << r.day << "/" << r.type;
    }
    // A survey's condition and event slow it further: a Lean Year (0.7) and the Flooded Camp (0.85).
    survey_state.arc = 1;
    survey_state.condition = 0;
    survey_state.event = 2;
    clock_day = 51;
    Thing p{};
    p.kind = 23, p.used = 1;
    EXPECT_FLOAT_EQ(plant_regrow_day(&p), 54.0f);
    survey_state = SurveyState{};
    clock_day = 1;
}

TEST_F(FlatCamp, GatheringAndTheNextDays) {
    plants_table_init();
    // A chanterelle gathered on day 5 comes back on day 7 (two days in month 1, where 2 / 0.55 -> 3).
    Thing* plant = plant_new(1, 30.0f, 30.0f);
    ASSERT_NE(plant, nullptr);
    EXPECT_EQ(plant->used, 1);
    clock_day = 5;
    plant_gather(plant);
    EXPECT_EQ(plant->active, 0);
    ASSERT_GE(toast_lines.count, 1);
    const std::string said = toast_lines.text[toast_lines.count - 1];
    EXPECT_TRUE(said == "+1 Chanterelles" || said == "+2 Chanterelles") << said;
    plant->timer = 7.0f;
    day_rollover();  // to day 6
    EXPECT_EQ(clock_day, 6);
    EXPECT_EQ(plant->active, 0);
    day_rollover();
    EXPECT_EQ(plant->active, 1);

    // A full pack keeps the plant and says so.
    pack_counts[31] = carry_capacity(31);
    toast_clear();
    plant_gather(plant);
    EXPECT_EQ(plant->active, 1);
    EXPECT_EQ(toast_lines.text[0], "You can't carry more Chanterelles.");
    pack_counts[31] = 0;

    // Firewood: 11 in a pack of 12 and a roll of 3 gives 1, without grubs.
    uint32_t seed = 1;
    for (;; ++seed) {
        rng_seed(0, seed);
        const float roll = rng_unit(0), grubs = rng_unit(0);
        if (roll >= 0.9f && grubs >= 0.5f) break;
    }
    rng_seed(0, seed);
    pack_counts[0] = 11;
    stat_wood = 0;
    toast_clear();
    firewood_gather();
    EXPECT_EQ(pack_counts[0], 12);
    EXPECT_EQ(stat_wood, 1);
    EXPECT_EQ(trip_wood, 12);
    EXPECT_EQ(toast_lines.text[0], "+1 firewood");
    firewood_gather();
    EXPECT_EQ(toast_lines.text[1], "You can't carry more wood.");
    pack_counts[0] = 0;

    // The roll's cut points by the axe in hand.
    struct Roll {
        int axe, tier;
        float r;
        int pieces;
    } rolls[] = {{0, 3, 0.59f, 1}, {0, 3, 0.6001f, 2}, {1, 0, 0.9f, 3}, {1, 1, 0.34f, 1}, {1, 1, 0.75f, 3}, {1, 2, 0.14f, 1}, {1, 3, 0.49f, 2}};
    for (const Roll& r : rolls) {
        held_item.kind = r.axe ? 13 : -1;
        gear_tiers[3] = r.tier;
        for (seed = 1;; ++seed) {
            rng_seed(0, seed);
            if (std::fabs(rng_unit(0) - r.r) < 1e-5f) break;
        }
        rng_seed(0, seed);
        EXPECT_EQ(firewood_roll(), r.pieces) << r.axe << " " << r.tier << " " << r.r;
    }
    held_item.kind = -1;
    gear_tiers[3] = 0;

    // Berries: food up by 30, three into the pack, the same words when none fit.
    needs.food = 80.0f;
    toast_clear();
    berries_pick();
    EXPECT_FLOAT_EQ(needs.food, 100.0f);
    EXPECT_EQ(pack_counts[1], 3);
    EXPECT_EQ(toast_lines.text[0], "Huckleberries. Sweet and cold. A few for the pack.");
}

TEST_F(FlatCamp, RespawnSpreadAndSaves) {
    plants_table_init();
    // Take a branch, a bush and a plant; save; a reset brings them all back; the load takes them again.
    Thing* branch = nullptr;
    Thing* bush = nullptr;
    for (Thing* t : thing_list) {
        if (t->kind == 4 && !branch) branch = t;
        if (t->kind == 5 && !bush) bush = t;
    }
    ASSERT_TRUE(branch && bush);
    Thing* plant = plant_new(12, 40.0f, -40.0f);
    clock_day = 4;
    thing_pick_hide(branch);
    thing_pick_hide(bush);
    EXPECT_EQ(branch->actor ? branch->actor->visible : 0, 0);
    if (bush->actor) {
        EXPECT_EQ(bush->actor->visible, 1);  // a picked bush keeps its model
    }
    plant_gather(plant);
    const float back = plant->timer;
    EXPECT_GT(back, 4.0f);
    const std::string plants = json_write(plants_to_json()), picked = json_write(picked_to_json());
    EXPECT_NE(plants.find("\"id\":" + std::to_string(plant->id)), std::string::npos) << plants;
    camp_reset();
    EXPECT_TRUE(branch->active && bush->active && plant->active);
    plants_from_json(json_parse(plants));
    picked_from_json(json_parse(picked));
    EXPECT_FALSE(branch->active);
    EXPECT_FALSE(bush->active);
    EXPECT_FALSE(plant->active);
    EXPECT_NEAR(plant->timer, back, 1e-3f);
    // Damaged entries change nothing.
    plants_from_json(json_parse("[5, {\"back\": 3}, {\"id\": -7, \"back\": 99000}]"));
    picked_from_json(json_parse("[\"x\", {}, 99999]"));
    EXPECT_NEAR(plant->timer, back, 1e-3f);

    // The next day brings branches and bushes back, not the plant.
    clock_day = 5;
    camp_day_turn();
    EXPECT_TRUE(branch->active && bush->active);
    EXPECT_FALSE(plant->active);

    // Every third day untouched plants may wander, far from every hiker; a gathered one never does.
    hiker_state.x = 5000.0f;
    hiker_state.z = 5000.0f;
    for (int i = 0; i < 60; ++i) plant_new(12, -200.0f + 7.0f * (float)i, 200.0f);
    plant->timer = 5.0f;
    thing_show(plant);
    std::vector<Thing*> fresh;
    std::vector<float> at;
    for (Thing* t : thing_list)
        if (t->kind == 23 && t->active && t->timer <= 0.0f) {
            fresh.push_back(t);
            at.push_back(t->x);
            at.push_back(t->z);
        }
    const float px = plant->x, pz = plant->z;
    clock_day = 6;
    camp_day_turn();
    int moved = 0;
    for (size_t i = 0; i < fresh.size(); ++i) {
        if (fresh[i]->x == at[2 * i] && fresh[i]->z == at[2 * i + 1]) continue;
        ++moved;
        const float d = std::hypot(fresh[i]->x - at[2 * i], fresh[i]->z - at[2 * i + 1]);
        EXPECT_TRUE(d >= 19.9f && d <= 80.1f) << d;
        EXPECT_TRUE(plant_spot_ok(fresh[i]->used, fresh[i]->x, fresh[i]->z));
    }
    EXPECT_GT(moved, 0);
    EXPECT_LE(moved, 8);
    EXPECT_EQ(plant->x, px);
    EXPECT_EQ(plant->z, pz);
    // Not on other days, nor on a guest.
    clock_day = 7;
    const float fx = fresh[0]->x;
    camp_day_turn();
    party_mode = 2;
    clock_day = 9;
    camp_day_turn();
    party_mode = 0;
    EXPECT_EQ(fresh[0]->x, fx);
}

TEST(Gatherables, CellSeedsAndHabitats) {
    EXPECT_EQ(gatherables_cell_seed(0, 0), 7919u);
    EXPECT_EQ(gatherables_cell_seed(1, 0), 7936u);
    EXPECT_EQ(gatherables_cell_seed(0, 1), 8050u);
}

TEST(GatherablesTavrin, LinesRepeatAndPlantsStandWhereTheyGrow) {
    maps_register();
    model_kit_dir = "assets/kit";
    // Two builds of the same map: the camp line is the same, and each build adds the same counts.
    std::string camp[2];
    int counts[2][3];
    for (int run = 0; run < 2; ++run) {
        map_current = nullptr;
        camp_ring = {};
        const GatherableIds before = gatherable_ids;
        testing::internal::CaptureStdout();
        ASSERT_EQ(map_switch("tavrin"), 1);
        const std::string log = testing::internal::GetCapturedStdout();
        camp[run] = line_of(log, "camp: pitch at");
        ASSERT_NE(line_of(log, "gatherables: "), "") << log;
        counts[run][0] = gatherable_ids.branch - before.branch;
        counts[run][1] = gatherable_ids.bush - before.bush;
        counts[run][2] = gatherable_ids.plant - before.plant;
        printf("%s\n%s\n", camp[run].c_str(), line_of(log, "gatherables: ").c_str());
    }
    EXPECT_NE(camp[0], "");
    EXPECT_EQ(camp[0], camp[1]);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(counts[0][k], counts[1][k]) << k;
    EXPECT_GT(counts[0][0], 30);
    EXPECT_GT(counts[0][2], 20);

    // Every plant stands where its type grows (cattail and mussels unmoved; the rest pushed at most
    // 0.6 m past a collider), and none inside the camp.
    std::set<int> types;
    int dogbane = 0;
    for (const Thing* t : thing_list) {
        if (t->kind != 23) continue;
        types.insert(t->used);
        dogbane += t->used == 12;
        EXPECT_FALSE(camp_contains(t->x, t->z, 0.9f)) << t->used;
        const int item = plant_item(t->used);
        if (item == 36 || item == 37) {
            EXPECT_TRUE(plant_spot_ok(t->used, t->x, t->z)) << t->used;
            EXPECT_LT(t->y, water_level_at(t->x, t->z)) << "in the water";
        }
        EXPECT_EQ(t->used == 12, t->id >= 6000) << t->id;
    }
    EXPECT_GT(dogbane, 0);
    EXPECT_GE(types.size(), 6u);
}
