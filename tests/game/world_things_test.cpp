// The world build on the generated "tavrin" and on a flat dry map, the use search, holds, prompts
// and uses of Things.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/gatherables.h"
#include "game/camp/pitches.h"
#include "game/camp/thing_use.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/quests/quests.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "render3d/models/actor.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"
#include "ui/bindings.h"

namespace {

const float PI = 3.14159265358979f;

std::string line_of(const std::string& log, const std::string& head) {
    size_t at = log.find(head);
    if (at == std::string::npos) return "";
    return log.substr(at, log.find('\n', at) - at);
}

Thing* first_of(int kind, int id = -1) {
    for (Thing* t : thing_list)
        if (t && t->kind == kind && (id < 0 || t->id == id)) return t;
    return nullptr;
}

int count_of(int kind) {
    int n = 0;
    for (const Thing* t : thing_list) n += t && t->kind == kind;
    return n;
}

// A flat map at height 0 with the sea far below: dry ground everywhere.
struct FlatWorld : testing::Test {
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
        hiker_state = HikerState{};
        items_init();
        held_item = {-1, 0, 0};
        for (int& t : gear_tiers) t = 0;
        toast_clear();
    }
    void TearDown() override {
        colliders_clear();
        map_current = before;
        height_field = field;
    }
};

}  // namespace

TEST_F(FlatWorld, SignsFallBackOnDryGround) {
    testing::internal::CaptureStdout();
    world_things_place(0.0f, 0.0f, 0);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(thing_list.empty());
    const Thing* proxy = thing_list[0];
    EXPECT_EQ(proxy->kind, 29);
    EXPECT_EQ(proxy->active, 0);
    EXPECT_FLOAT_EQ(proxy->reach, 183501.0f / 65536.0f);
    EXPECT_EQ(tree_proxy, proxy);

    // Start yaw 0: the Lakeshore search runs toward -z and finds no water, the Overlook toward +x.
    EXPECT_EQ(lakeside_flag, 0);
    const Thing* lake = first_of(6, 0);
    const Thing* over = first_of(6, 1);
    const Thing* far = first_of(6, 2);
    const Thing* summit = first_of(6, 3);
    ASSERT_TRUE(lake && over && far && summit);
    EXPECT_NEAR(lake->x, 0.0f, 1e-3f);
    EXPECT_NEAR(lake->z, -135.0f, 1e-3f);
    EXPECT_NEAR(lake->yaw, PI, 1e-5f);
    EXPECT_NEAR(over->x, 90.0f, 1e-3f);
    EXPECT_NEAR(over->z, 0.0f, 1e-3f);
    // Every point is dry: the Far Shore stands at 230 m, the Summit at the fan's first point.
    const float h = 42.0f * PI / 180.0f;
    EXPECT_NEAR(far->x, -std::sin(h) * 230.0f, 1e-2f);
    EXPECT_NEAR(far->z, -std::cos(h) * 230.0f, 1e-2f);
    EXPECT_NEAR(std::hypot(summit->x, summit->z), 260.0f, 1e-2f);
    for (const Thing* t : {lake, over, far, summit}) {
        EXPECT_NEAR(t->y, -1311.0f / 65536.0f, 1e-6f);
        EXPECT_FLOAT_EQ(t->reach, 170394.0f / 65536.0f);
    }
    // The two sign seats look out along the start facing.
    EXPECT_EQ(count_of(18), 2);

    // Camp: ring, crate on the facing turned back, four ring seats, bench and stone, one tent.
    const Thing* ring = camp_ring.thing;
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->kind, 2);
    ASSERT_NE(pcrate_thing, nullptr);
    const float ry = camp_ring.yaw;
    EXPECT_NEAR(pcrate_thing->x, camp_ring.x - 3.4f * std::sin(ry), 1e-3f);
    EXPECT_NEAR(pcrate_thing->z, camp_ring.z - 3.4f * std::cos(ry), 1e-3f);
    EXPECT_NEAR(pcrate_thing->yaw, ry + PI, 1e-5f);
    EXPECT_EQ(count_of(3), 4);
    EXPECT_EQ(count_of(22), 1);
    EXPECT_EQ(count_of(20), 1);
    EXPECT_EQ(count_of(1), 1);
    EXPECT_NEAR(camp_spawn.x, camp_pitch_front_x(0), 1e-4f);
    EXPECT_NEAR(camp_spawn.z, camp_pitch_front_z(0), 1e-4f);
    // The camp's own firewood and bushes come first, 12 to 77 m and 14 to 64 m out, outside the camp.
    int branches = 0, bushes = 0;
    for (const Thing* t : thing_list) {
        const float d = std::hypot(t->x, t->z);
        if (t->kind == 4 && branches < 16) {
            ++branches;
            EXPECT_TRUE(d >= 11.9f && d <= 77.1f) << d;
            EXPECT_FALSE(camp_contains(t->x, t->z, 1.0f));
        }
        if (t->kind == 5 && bushes < 6) {
            ++bushes;
            EXPECT_TRUE(d >= 13.9f && d <= 64.1f) << d;
            EXPECT_FALSE(camp_contains(t->x, t->z, 2.0f));
        }
    }
    EXPECT_EQ(branches, 16);
    EXPECT_EQ(bushes, 6);
    EXPECT_NE(line_of(log, "gatherables: "), "") << log;

    // Every collider spans all heights.
    for (int i = 0; i < collider_table.count; ++i) {
        EXPECT_EQ(collider_table.ymin[i], -16777216.0f);
        EXPECT_EQ(collider_table.ymax[i], 16777216.0f);
    }
}

// The spawn keeps the start yaw over open ground; where the ground ahead drops away over a brow it
// turns to the nearest whole degree that looks past it, left first.
TEST_F(FlatWorld, SpawnFacesPastABrow) {
    const int indexed = tree_table.indexed;
    tree_table.indexed = 0;  // no forest on this map
    world_things_place(0.0f, 0.0f, 0);
    EXPECT_EQ(camp_spawn.yaw, 0.0f);
    const float sx = camp_spawn.x, sz = camp_spawn.z;

    // A trench 24 m wide straight ahead of the spawn: flat for 20 m, then falling 1 m in 2.
    std::vector<float> brow((size_t)TERRAIN_N * TERRAIN_N, 0.0f);
    const TerrainFrame frame = terrain_frame;
    terrain_frame = TerrainFrame{4096, 0.0f, 0.0f};
    terrain_texel_scale = 0.0f;
    const float texel = 2.0f * 4096.0f / (float)TERRAIN_N;
    for (int j = 0; j < TERRAIN_N; ++j)
        for (int i = 0; i < TERRAIN_N; ++i) {
            const float x = ((float)i + 0.5f) * texel - 4096.0f, z = ((float)j + 0.5f) * texel - 4096.0f;
            const float past = (sz - 20.0f) - z;
            if (std::fabs(x - sx) < 12.0f && past > 0.0f) brow[(size_t)j * TERRAIN_N + i] = -0.5f * past;
        }
    height_field = brow.data();
    testing::internal::CaptureStdout();
    world_things_place(0.0f, 0.0f, 0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(camp_spawn.x, sx, 1e-3f);
    EXPECT_NEAR(camp_spawn.z, sz, 1e-3f);
    const float turned = camp_spawn.yaw * 180.0f / PI;
    EXPECT_GT(turned, 10.0f);
    EXPECT_LT(turned, 45.0f);
    EXPECT_NEAR(turned, std::round(turned), 1e-3f);
    EXPECT_EQ(line_of(log, "camp: the spawn faces "),
              "camp: the spawn faces " + std::to_string((int)std::lround(turned)) +
                  " degrees, the start yaw 0 looks over a brow");
    // The trip starts there, facing that way; the camp itself keeps the start yaw.
    EXPECT_EQ(campsite.yaw, camp_spawn.yaw);
    EXPECT_EQ(camp_ring.yaw, 0.0f);
    height_field = nullptr;
    terrain_frame = frame;
    tree_table.indexed = indexed;
}

TEST_F(FlatWorld, SeatsAndModels) {
    world_things_place(0.0f, 0.0f, 0);
    // The seat spot lies 0.3 m toward the look point; looking at itself it sits at itself.
    Thing* s = thing_new_seat("log", 5.0f, 5.0f, 0.0f, 0.06f, 5.0f, 15.0f);
    EXPECT_NEAR(s->sx, 5.0f, 1e-5f);
    EXPECT_NEAR(s->sz, 5.3f, 1e-4f);
    EXPECT_NEAR(std::fabs(s->syaw), PI, 1e-5f);  // facing +z
    EXPECT_EQ(s->kind, 18);
    EXPECT_FLOAT_EQ(s->reach, 144179.0f / 65536.0f);
    Thing* self = thing_new_seat("log", 7.0f, 2.0f, 0.0f, 0.06f, 7.0f, 2.0f);
    EXPECT_FLOAT_EQ(self->sx, 7.0f);
    EXPECT_FLOAT_EQ(self->sz, 2.0f);

    // Which kit a name comes from.
    ASSERT_NE(camp_model("log"), nullptr) << "the camp kit is missing";
    EXPECT_EQ(s->actor ? s->actor->model : nullptr, camp_model("log"));
    Thing* chair = thing_new(18, "chair", 3.0f, 3.0f, 0.0f, 0.0f, 2.2f, 0);
    ASSERT_NE(chair->actor, nullptr);
    EXPECT_EQ(camp_model("chair"), nullptr);  // the camp kit has no chair: the town kit's was drawn
    Thing* yard_ring = thing_new(33, "firering", 3.0f, 3.0f, 0.0f, 0.0f, 2.0f, 1000);
    ASSERT_NE(yard_ring->actor, nullptr);
    EXPECT_EQ(yard_ring->actor->model, camp_model("firering"));
    Thing* yard_crate = thing_new(33, "crate", 3.0f, 3.0f, 0.0f, 0.0f, 2.0f, 1001);
    ASSERT_NE(yard_crate->actor, nullptr);
    EXPECT_NE(yard_crate->actor->model, camp_model("crate"));
    // A missing node gives a usable Thing without an Actor, and the failure is kept.
    Thing* none = thing_new(23, "no_such_node", 1.0f, 1.0f, 0.0f, 0.0f, 2.0f, 0);
    EXPECT_EQ(none->actor, nullptr);
    EXPECT_EQ(none->active, 1);
    EXPECT_EQ(camp_model("no_such_node"), nullptr);
    const int serial = thing_serial;
    EXPECT_EQ(thing_new(11, "", 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0)->uid, serial + 1);
}

TEST_F(FlatWorld, UseSearchReachAndTies) {
    thing_list.clear();
    hiker_state.x = hiker_state.z = 0.0f;
    Thing* near_short = thing_new(3, "", 2.9f, 0.0f, 0.0f, 0.0f, 2.2f, 0);
    EXPECT_EQ(usable_thing(), near_short);
    near_short->x = 3.0f;
    EXPECT_EQ(usable_thing(), nullptr);
    near_short->x = near_short->z = -2.2f;  // within reach along each axis, 3.11 m off diagonally
    EXPECT_EQ(usable_thing(), nullptr);
    near_short->x = near_short->z = -2.1f;  // 2.97 m
    EXPECT_EQ(usable_thing(), near_short);
    near_short->x = 3.0f;
    near_short->z = 0.0f;
    Thing* wide = thing_new(17, "", 0.0f, 5.9f, 0.0f, 0.0f, 6.0f, 0);
    EXPECT_EQ(usable_thing(), wide);
    // A tie goes to the earlier Thing; the tree proxy and inactive Things are never offered.
    Thing* a = thing_new(4, "", -1.0f, 0.0f, 0.0f, 0.0f, 1.9f, 0);
    Thing* b = thing_new(5, "", 1.0f, 0.0f, 0.0f, 0.0f, 2.2f, 0);
    EXPECT_EQ(usable_thing(), a);
    a->active = 0;
    EXPECT_EQ(usable_thing(), b);
    Thing* tree = thing_new(29, "", 0.1f, 0.0f, 0.0f, 0.0f, 2.8f, 0);
    EXPECT_NE(usable_thing(), tree);

    EXPECT_TRUE(thing_height_ok(0.5f));
    EXPECT_TRUE(thing_height_ok(-1.19f));
    EXPECT_FALSE(thing_height_ok(0.51f));
    EXPECT_FALSE(thing_height_ok(-1.21f));
}

TEST_F(FlatWorld, HoldTimes) {
    plants_table_init();
    Thing puff{}, scat{}, tree{}, stripped{}, straw{}, clay{};
    puff.kind = 23, puff.used = 2;
    scat.kind = 27;
    tree.kind = 29;
    stripped.kind = 29, stripped.used = 1;
    straw.kind = 23, straw.used = 0;
    clay.kind = 23, clay.used = 11;
    struct Case {
        const Thing* t;
        float bare, axe2;
    } cases[] = {
        {&puff, 1.5f, 1.08f}, {&scat, 1.5f, 1.08f}, {&tree, 2.6f, 1.872f},
        {&stripped, 0.0f, 0.0f}, {&straw, 0.0f, 0.0f}, {&clay, 3.0f, 2.16f},
    };
    for (const Case& c : cases) {
        held_item.kind = -1;
        EXPECT_NEAR(thing_hold_seconds(c.t), c.bare, 1e-4f) << c.t->kind << "/" << c.t->used;
        held_item.kind = 13;
        gear_tiers[3] = 2;
        EXPECT_NEAR(thing_hold_seconds(c.t), c.axe2, 1e-4f) << c.t->kind << "/" << c.t->used;
        gear_tiers[3] = 0;
    }
    // An axe held without the gear line shortens nothing; no hold passes 4 s.
    held_item.kind = 13;
    EXPECT_NEAR(thing_hold_seconds(&clay), 3.0f, 1e-4f);
    for (int type = 0; type < 13; ++type) {
        Thing p{};
        p.kind = 23, p.used = type;
        held_item.kind = -1;
        EXPECT_LE(thing_hold_seconds(&p), 4.0f);
    }
    EXPECT_EQ(thing_hold_seconds(nullptr), 0.0f);
    EXPECT_EQ(thing_hold_label(&puff), "Lifting the puffball");
    EXPECT_EQ(thing_hold_label(&scat), "Reading the sign");
    EXPECT_EQ(thing_hold_label(&tree), "Breaking off deadwood");
    EXPECT_EQ(thing_hold_label(nullptr), "Working");
}

TEST_F(FlatWorld, PromptsAndNames) {
    world_things_place(0.0f, 0.0f, 0);
    const std::string key = std::string("[") + binding_text(6) + "]";
    Thing* ring = camp_ring.thing;
    fire_state.lit = 0;
    pack_counts[0] = 2;
    trip_wood = 2;
    EXPECT_EQ(thing_prompt(ring), key + " Light the campfire (3 wood, have 2)");
    fire_state.lit = 1;
    EXPECT_EQ(thing_prompt(ring), key + " Add wood to the fire (2 left)");
    fire_state.lit = 0;

    Thing* cabin = thing_new(17, "", 0.0f, 0.0f, 0.0f, 0.0f, 6.0f, 0);
    cabin_unlocked = 0;
    EXPECT_EQ(thing_prompt(cabin), "The far cabin - locked. Ada keeps the key until the ledger is signed.");
    cabin_unlocked = 1;
    clock_hour = 18.5f;
    EXPECT_EQ(thing_prompt(cabin), "The far cabin - yours to use");
    clock_hour = 18.5f + 1.0f / 60.0f;
    EXPECT_EQ(thing_prompt(cabin), key + " Sleep at the far cabin");
    clock_hour = 8.0f;
    cabin_unlocked = 0;

    // A full pack names the Thing and says there is no room.
    Thing* branch = first_of(4);
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(thing_prompt(branch), key + " Pick up firewood");
    pack_counts[0] = 12;
    EXPECT_TRUE(thing_yield_full(branch));
    EXPECT_EQ(thing_prompt(branch), "Firewood - no room in the pack");
    pack_counts[0] = 0;

    Thing* own_tent = camp_own_tent();
    ASSERT_NE(own_tent, nullptr);
    EXPECT_EQ(thing_display_name(own_tent), "Your tent");
    EXPECT_EQ(thing_prompt(own_tent), key + " Sleep in your tent");
    EXPECT_EQ(thing_display_name(first_of(6, 2)), "The Far Shore sign");
    trip_signs = 1 << 2;
    EXPECT_EQ(thing_prompt(first_of(6, 2)), key + " Photograph the Bells again (Far Shore)");
    trip_signs = 0;
    EXPECT_EQ(thing_prompt(pcrate_thing), key + " Open the party crate (0/200)");
    EXPECT_EQ(thing_display_name(first_of(3)), "A seat");
    EXPECT_EQ(thing_prompt(first_of(3)), key + " Sit and rest");

    plants_table_init();
    Thing puff{}, straw{};
    puff.kind = 23, puff.used = 2;
    straw.kind = 23, straw.used = 0;
    EXPECT_EQ(thing_display_name(&puff), "Puffball");
    EXPECT_EQ(thing_prompt(&puff), key + " Hold to gather Puffball");
    EXPECT_EQ(thing_prompt(&straw), key + " Gather Wild strawberries");
    EXPECT_EQ(thing_yield_item(&puff), 32);
    EXPECT_EQ(thing_prompt(nullptr), "");
    EXPECT_EQ(thing_display_name(nullptr), "");
}

TEST_F(FlatWorld, StumpAndBearBox) {
    thing_list.clear();
    Thing* stump = thing_new(10, "", 0.0f, 0.0f, 0.0f, 0.0f, 2.2f, 0);
    const std::string key = std::string("[") + binding_text(6) + "]";
    EXPECT_EQ(thing_prompt(stump), "The stump: needs an axe in hand");
    thing_use(stump);
    EXPECT_EQ(toast_lines.count, 0);
    held_item.kind = 13;
    EXPECT_EQ(thing_prompt(stump), key + " Split logs on the stump");
    pack_counts[0] = 10;  // room for 2
    stat_wood = 0;
    thing_use(stump);
    EXPECT_EQ(pack_counts[0], 12);
    EXPECT_EQ(stat_wood, 3);
    EXPECT_EQ(trip_wood, 12);
    ASSERT_EQ(toast_lines.count, 1);
    EXPECT_EQ(toast_lines.text[0], "Three logs split. Good wood.");
    EXPECT_EQ(thing_prompt(stump), "The stump: split for today");
    thing_use(stump);
    EXPECT_EQ(stat_wood, 3);

    toast_clear();
    Thing* box = thing_new(16, "", 0.0f, 0.0f, 0.0f, 0.0f, 2.4f, 0);
    box->owner = 0;
    bear_box_fish = 0;
    EXPECT_EQ(thing_prompt(box), "The bear box: empty");
    pack_counts[2] = 2;
    pack_counts[3] = 1;
    thing_use(box);
    EXPECT_EQ(bear_box_fish, 3);
    EXPECT_EQ(pack_counts[2] + pack_counts[3], 0);
    EXPECT_EQ(toast_lines.text[toast_lines.count - 1], "3 fish in the box, safe from the bear.");
    EXPECT_EQ(thing_prompt(box), key + " Take the fish out of the bear box (3 inside)");
    thing_use(box);
    EXPECT_EQ(pack_counts[2], 3);
    EXPECT_EQ(bear_box_fish, 0);
    EXPECT_EQ(toast_lines.text[toast_lines.count - 1], "Took 3 fish from the box.");
    // Cooked trout came back raw; with no trout in the pack an empty box gives nothing.
    EXPECT_EQ(pack_counts[3], 0);
    pack_counts[2] = 0;
    toast_clear();
    thing_use(box);
    EXPECT_EQ(toast_lines.count, 0);
    EXPECT_EQ(pack_counts[2], 0);
}

// The use key on a bush marks the day's berries task; on a trail sign it takes a photo of it.
TEST_F(FlatWorld, BushAndSignUses) {
    thing_list.clear();
    Thing* bush = thing_new(5, "", 0.0f, 0.0f, 0.0f, 0.0f, 2.2f, 0);
    clock_day = 1;
    first_day_checklist = 0;
    thing_use(bush);
    EXPECT_EQ(bush->active, 0);
    EXPECT_EQ(first_day_checklist, 1 << 2);
    EXPECT_EQ(day_task_done(2), 1);
    EXPECT_EQ(day_task_done(4), 0);  // plant fiber is another task

    Thing* sign = thing_new(6, "", 0.0f, 0.0f, 0.0f, 0.0f, 2.2f, 0);
    sign->id = 0;
    photos_reset();
    struct Case {
        int camera, count;
        int request;  // -1 none
        const char* toast;
    } cases[] = {
        {1, 0, 100, nullptr},
        {1, 3, 103, nullptr},
        {0, 0, -1, "You have no camera."},
        {1, PHOTO_ROLL_MAX, -1, "The camera's card is full."},
    };
    for (const Case& c : cases) {
        toast_clear();
        pack_counts[18] = c.camera;
        photo_roll.count = c.count;
        photo_save_request = -1;
        thing_use(sign);
        EXPECT_EQ(photo_save_request, c.request) << c.camera << " " << c.count;
        if (c.toast) {
            ASSERT_GE(toast_lines.count, 1);
            EXPECT_EQ(toast_lines.text[toast_lines.count - 1], c.toast);
        }
    }
    photo_save_request = -1;
    photos_reset();
    clock_day = 1;
    first_day_checklist = 0;
}

TEST_F(FlatWorld, OwnedByAnotherHiker) {
    thing_list.clear();
    Thing* snare = thing_new(9, "", 0.0f, 0.0f, 0.0f, 0.0f, 2.2f, 0);
    snare->owner = 7;
    EXPECT_EQ(thing_prompt(snare), "another hiker's snare");
    EXPECT_EQ(thing_display_name(snare), "another hiker's snare");
    thing_use(snare);
    ASSERT_EQ(toast_lines.count, 1);
    EXPECT_EQ(toast_lines.text[0], "That belongs to another hiker.");
    EXPECT_EQ(snare->active, 1);
    // Solo, only the world's gatherables, crates, the lost hiker and trees would ask for a claim.
    Thing placed{};
    placed.kind = 4;
    placed.owner = 0;
    EXPECT_FALSE(thing_needs_claim(&placed));
    placed.owner = -1;
    EXPECT_TRUE(thing_needs_claim(&placed));
    placed.kind = 29;
    EXPECT_TRUE(thing_needs_claim(&placed));
    placed.kind = 38;
    EXPECT_FALSE(thing_needs_claim(&placed));
}

// A thing outlined under the aim when the map is rebuilt: its actor is freed, and the aim lets go of it.
TEST(WorldThingsTavrin, MapSwitchDropsTheOutlinedActor) {
    maps_register();
    model_kit_dir = "assets/kit";
    map_current = nullptr;
    camp_ring = {};
    Thing t{};
    t.kind = 4;
    t.actor = actor_new(nullptr);
    aim_target = AimTarget{1, &t, nullptr, nullptr, 2.0f, 1, 0.0f, 2.0f};
    aim_highlight();
    testing::internal::CaptureStdout();
    const int ok = map_switch("tavrin");
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(aim_outline_clear(), nullptr);
    aim_target = AimTarget{0, nullptr, nullptr, nullptr, 0.0f, 0, 1.0f, 10000.0f};
}

TEST(WorldThingsTavrin, BuildTwiceContinuesIds) {
    maps_register();
    model_kit_dir = "assets/kit";
    map_current = nullptr;
    camp_ring = {};
    testing::internal::CaptureStdout();
    ASSERT_EQ(map_switch("tavrin"), 1);
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string line = line_of(log, "gatherables: ");
    ASSERT_NE(line, "") << log;
    printf("%s\n", line.c_str());
    EXPECT_EQ(lakeside_flag, 1);
    ASSERT_FALSE(thing_list.empty());
    EXPECT_EQ(thing_list[0]->kind, 29);
    EXPECT_EQ(thing_list[0]->active, 0);
    for (int id = 0; id < 4; ++id) EXPECT_NE(first_of(6, id), nullptr) << id;
    // The Lakeshore sign stands on dry ground short of the water.
    const Thing* lake = first_of(6, 0);
    EXPECT_TRUE(dry_ground(lake->x, lake->z));

    const int branches = gatherable_ids.branch, bushes = gatherable_ids.bush, serial = thing_serial;
    int last_branch = -1;
    for (const Thing* t : thing_list)
        if (t->kind == 4) last_branch = t->id;
    EXPECT_EQ(last_branch, branches - 1);
    testing::internal::CaptureStdout();
    world_things_place(world_start.x, world_start.z, map_current->start_yaw);
    const std::string again = line_of(testing::internal::GetCapturedStdout(), "gatherables: ");
    EXPECT_EQ(thing_list[0]->uid, serial + 1);
    int first_branch = -1;
    for (const Thing* t : thing_list)
        if (t->kind == 4) {
            first_branch = t->id;
            break;
        }
    EXPECT_EQ(first_branch, branches);
    EXPECT_GT(gatherable_ids.branch, branches);
    EXPECT_GE(gatherable_ids.bush, bushes);
    EXPECT_NE(again, line);
}
