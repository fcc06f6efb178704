// The rowboat and the horse on "tavrin" with its real dock, rail, terrain, water and colliders:
// the berths, posts and bays, hiring and mounting, the berth and rail uses, driving the horse into
// trunks, water and slopes, rowing into the shallows, the wind drift, the swell, getting off,
// feeding, dropping a party member's vehicles and the trip keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/life/vehicles.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/maps.h"
#include "game/trip/shore_field.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/weather.h"
#include "party/players.h"
#include "render3d/models/actor.h"
#include "render3d/models/placement.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/json.h"
#include "ui/bindings.h"
#include "tavrin_camp_fixture.h"
#include "trip_fixture.h"

namespace {

const float PI = 3.14159265358979f;
const float DT = 1.0f / 30.0f;

std::vector<std::string> toasts() { return toast_texts(); }
// The use key as prompts show it, and a prompt with it in front.
std::string key() { return binding_text(ACT_USE); }
std::string with_key(const char* rest) { return "[" + key() + "] " + rest; }

struct Vehicles : testing::Test {
    static void SetUpTestSuite() {
        if (ply_table.empty()) ply_init();
        ASSERT_TRUE(tavrintest::camp_enter());
    }
    static void TearDownTestSuite() {
        vehicles_init();
        tavrintest::camp_leave();
    }
    void SetUp() override {
        // A fresh boat at berth 0 and horse at bay 0, as the town brings them.
        if (vehicle_current) vehicle_leave();
        vehicles_init();
        ASSERT_TRUE(vehicle_bring(0, 3, 0));
        ASSERT_TRUE(vehicle_bring(0, 1, 0));
        money = 0;
        rep = party_rep = 0;
        story_flags = 0;
        weather_state = {0, 0, 30.0f, 0, 0.0f, 0.0f, 0, -1, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f};
        for (int& c : pack_counts) c = 0;
        toast_clear();
        hiker_state.sitting = 0;
    }
    static Vehicle* boat() { return vehicle_mine(3); }
    static Vehicle* horse() { return vehicle_mine(1); }
    // Puts the vehicle at (x, z) facing yaw, at rest, and mounts it.
    static void ride_from(Vehicle* v, float x, float z, float yaw) {
        v->x = x;
        v->z = z;
        v->yaw = yaw;
        v->speed = 0.0f;
        v->y = v->kind == 1 ? terrain_height(x, z) : water_level_at(x, z) + q16(0.02);
        v->owned = 1;
        v->food = 100.0f;
        vehicle_mount(v);
    }
};

}  // namespace

TEST_F(Vehicles, BerthsPostsAndBaysFromTheDockAndRail) {
    ASSERT_EQ(town_dock.present, 1);
    const float P = town_dock.heading, R = town_rail.yaw;
    for (int i = 0; i < 4; ++i) {
        const float o = q16(-3.3) + q16(2.2) * (float)i;
        EXPECT_NEAR(dock_berth_x(i), town_dock.x - q16(7.25) * std::sin(P) + o * std::cos(P), 1e-3f);
        EXPECT_NEAR(dock_berth_z(i), town_dock.z - q16(7.25) * std::cos(P) - o * std::sin(P), 1e-3f);
        const float b = q16(-3.9) + q16(2.6) * (float)i;
        EXPECT_NEAR(rail_bay_x(i), town_rail.x - 2.0f * std::sin(R) + b * std::cos(R), 1e-3f);
        EXPECT_NEAR(rail_bay_z(i), town_rail.z - 2.0f * std::cos(R) - b * std::sin(R), 1e-3f);
    }
    // Four posts on the pierhead deck, each with its thin collider.
    int posts = 0;
    for (const Thing* t : thing_list) {
        if (t->kind != 36) continue;
        ++posts;
        ASSERT_GE(t->id, 0);
        ASSERT_LT(t->id, 4);
        EXPECT_NEAR(t->x, berth_post_x(t->id), 1e-4f);
        EXPECT_NEAR(t->y, dock_deck.ref + q16(0.58), 1e-4f);
        EXPECT_NE(t->actor, nullptr) << "the berthpost model";
        EXPECT_NEAR(dock_deck_height(t->x, t->z), dock_deck.ref + q16(0.58), 1e-4f) << "the post stands on the deck";
        EXPECT_TRUE(collider_overlap(t->x + 0.15f, t->z, 0.1f, -1e6f, 1e6f));
    }
    EXPECT_EQ(posts, 4);

    // The town's boat at berth 0 and horse at bay 0, neither hired.
    Vehicle* b = boat();
    Vehicle* h = horse();
    ASSERT_TRUE(b && h);
    EXPECT_EQ(vehicle_at_slot(3, 0), b);
    EXPECT_EQ(vehicle_at_slot(1, 0), h);
    EXPECT_EQ(slot_free(3), 1);
    EXPECT_EQ(slot_free(1), 1);
    EXPECT_FLOAT_EQ(b->yaw, P);
    EXPECT_FLOAT_EQ(h->yaw, R + q16(1.4));
    EXPECT_NEAR(b->y, water_level_at(b->x, b->z) + q16(0.02), 1e-4f);
    EXPECT_NE(b->actor, nullptr) << "the boat model";
    ASSERT_NE(h->animal, nullptr);
    EXPECT_EQ(h->actor, h->animal->actor);
    EXPECT_FLOAT_EQ(h->food, 40.0f);
    EXPECT_FLOAT_EQ(h->fuel, 100.0f);
    EXPECT_FLOAT_EQ(h->seat_h, q16(1.35));
    EXPECT_FLOAT_EQ(b->seat_h, q16(0.3));
    EXPECT_EQ(b->owned + h->owned, 0);
    EXPECT_NE(b->nid, h->nid);
    EXPECT_LT(terrain_height(b->x, b->z), water_level_at(b->x, b->z) - q16(0.35)) << "berth 0 lies afloat";
    EXPECT_EQ(vehicle_new(2, 0, 0, 0), nullptr);
}

TEST_F(Vehicles, HiringTheRowboatAndTheHorse) {
    Vehicle* b = boat();
    Vehicle* h = horse();
    struct Case {
        int rep, money;
        const char* prompt;
        int paid;
    } cases[] = {
        {15, 0, "Take the rowboat (free, rep 15)", 0},
        {14, 20, "Rent the rowboat ($20)", 20},
    };
    for (const Case& c : cases) {
        SetUp();
        b = boat();
        rep = c.rep;
        money = c.money;
        EXPECT_EQ(std::string(vehicle_prompt(b)), with_key(c.prompt));
        vehicle_use(b);
        EXPECT_EQ(b->owned, 1) << c.rep;
        EXPECT_EQ(money, c.money - c.paid);
        EXPECT_EQ(ride_mode, 3) << "a rented boat is rowed at once";
        EXPECT_EQ(toasts(), (std::vector<std::string>{"the rowboat is yours for the trip.", "On the rowboat. " + key() + " to get off."}));
        EXPECT_EQ(std::string(vehicle_prompt(b)), with_key("Row the boat"));
        vehicle_leave();
    }
    SetUp();
    b = boat();
    rep = 14;
    money = 19;
    vehicle_use(b);
    EXPECT_EQ(b->owned, 0);
    EXPECT_EQ(toasts(), std::vector<std::string>{"That costs $20."});

    // The horse: hiring does not mount; the next use mounts with its 40 hay.
    h = horse();
    toast_clear();
    money = 30;
    EXPECT_EQ(std::string(vehicle_prompt(h)), with_key("Hire the horse ($25, needs hay)"));
    vehicle_use(h);
    EXPECT_EQ(h->owned, 1);
    EXPECT_EQ(money, 5);
    EXPECT_EQ(ride_mode, 0);
    EXPECT_EQ(toasts(), std::vector<std::string>{"the horse is yours for the trip."});
    EXPECT_EQ(std::string(vehicle_prompt(h)), with_key("Ride the horse (stamina 100%)"));
    vehicle_use(h);
    EXPECT_EQ(ride_mode, 1);
    EXPECT_EQ(vehicle_current, h);
    EXPECT_EQ(h->rider, 0);
    EXPECT_FLOAT_EQ(h->food, 40.0f);
    EXPECT_EQ(vehicle_nearest(), nullptr) << "nothing to use while riding";
    vehicle_leave();

    // Hungry: the prompt says so and the use refuses.
    toast_clear();
    h->food = 9.0f;
    EXPECT_EQ(std::string(vehicle_prompt(h)), "The horse is hungry: feed it hay from the pack");
    vehicle_use(h);
    EXPECT_EQ(ride_mode, 0);
    EXPECT_EQ(toasts(), std::vector<std::string>{"The horse won't go hungry. Hay is sold at the store."});

    // A storm keeps the boat at the dock.
    toast_clear();
    b->owned = 1;
    weather_state.state = 3;
    weather_state.intensity = 0.5f;
    vehicle_use(b);
    EXPECT_EQ(ride_mode, 0);
    EXPECT_EQ(toasts(), std::vector<std::string>{"June: \"Not in this. The lake goes white in a storm.\""});

    // Another hiker's boat is seen but not used.
    toast_clear();
    b->owner = 5;
    vehicle_use(b);
    EXPECT_EQ(ride_mode, 0);
    ASSERT_EQ(toasts().size(), 1u);
    EXPECT_EQ(toasts()[0].rfind("That belongs to ", 0), 0u);
}

TEST_F(Vehicles, BerthAndRailPromptsAndUses) {
    Vehicle* b = boat();
    EXPECT_EQ(berth_prompt(0), std::string(vehicle_prompt(b)));
    EXPECT_EQ(berth_prompt(1), with_key("Call your boat to this berth"));
    berth_use(1);
    EXPECT_EQ(toasts(), std::vector<std::string>{"June rows your boat round to the berth."});
    EXPECT_EQ(vehicle_at_slot(3, 1), b);
    EXPECT_EQ(vehicle_at_slot(3, 0), nullptr);

    // Someone else's boat in berth 2.
    Vehicle* other = vehicle_new(3, dock_berth_x(2), dock_berth_z(2), town_dock.heading);
    ASSERT_NE(other, nullptr);
    other->owner = 7;
    EXPECT_NE(berth_prompt(2).find("'s boat is in this berth"), std::string::npos);
    toast_clear();
    berth_use(2);
    EXPECT_EQ(toasts(), std::vector<std::string>{"That berth is taken. Try another post."});
    EXPECT_FALSE(vehicle_bring(0, 3, 2));
    EXPECT_FALSE(vehicle_bring(0, 3, 4));

    // Riding the boat away frees its berth; the berth then says so.
    b->owned = 1;
    vehicle_mount(b);
    EXPECT_EQ(berth_prompt(1), "A free berth");
    EXPECT_FALSE(vehicle_bring(0, 3, 1)) << "the boat is being rowed";
    vehicle_leave();

    // The rail: tied up, ridden, called back.
    Vehicle* h = horse();
    EXPECT_EQ(rail_prompt(), "Your horse is tied at the rail");
    h->owned = 1;
    ride_from(h, h->x, h->z, h->yaw);
    EXPECT_EQ(rail_prompt(), "The hitching rail");
    vehicle_leave();
    h->x += 20.0f;
    h->animal->home_x += 20.0f;
    EXPECT_EQ(rail_prompt(), with_key("Call your horse to the rail"));
    toast_clear();
    rail_use();
    EXPECT_EQ(toasts(), std::vector<std::string>{"Your horse is walked back to the rail."});
    EXPECT_EQ(vehicle_at_slot(1, 0), h);

    // No horse yet: the rail offers one.
    vehicles_init();
    EXPECT_EQ(rail_prompt(), with_key("Ask for a horse at the rail"));
    EXPECT_EQ(berth_prompt(3), with_key("Ask June for a boat at this berth"));
    toast_clear();
    rail_use();
    EXPECT_EQ(toasts(), std::vector<std::string>{"A horse is led out to the rail. It is yours to hire."});
    berth_use(3);
    ASSERT_NE(boat(), nullptr);
    EXPECT_EQ(vehicle_at_slot(3, 3), boat());
}

// A horse driven forward from (x, z) facing yaw for up to the given seconds: it never stands where
// the blocking rule forbids.
TEST_F(Vehicles, TheHorseStopsAtTrunksWaterAndSteepRises) {
    Vehicle* h = horse();
    // A trunk: the nearest tree-sized collider to the rail, approached head on.
    const ColliderTable& ct = collider_table;
    int trunk = -1;
    float best = 1e9f;
    for (int i = 0; i < ct.count; ++i) {
        if (ct.r[i] < 0.15f || ct.r[i] > 0.8f) continue;
        const float x = ct.x[i], z = ct.z[i];
        if (terrain_height(x, z) < water_level_at(x, z) + 2.0f) continue;
        const float d = std::hypot(x - town_rail.x, z - town_rail.z);
        if (d < best) {
            best = d;
            trunk = i;
        }
    }
    ASSERT_GE(trunk, 0);
    const float tx = ct.x[trunk], tz = ct.z[trunk], tr = ct.r[trunk];
    // Start 4 m off on the side where the ground is easiest.
    float sx = 0, sz = 0, yaw = 0;
    bool found = false;
    for (int k = 0; k < 16 && !found; ++k) {
        const float a = (float)k * PI / 8.0f;
        sx = tx + 4.0f * std::sin(a);
        sz = tz + 4.0f * std::cos(a);
        yaw = a;  // forward (-sin, -cos) points back at the trunk
        bool ok = !collider_overlap(sx, sz, q16(0.8), -1e6f, 1e6f);
        for (float d = 0.0f; ok && d < 3.0f; d += 0.25f) {
            const float px = sx - d * std::sin(a), pz = sz - d * std::cos(a);
            ok = std::fabs(terrain_height(px, pz) - terrain_height(sx, sz)) < 0.6f;
        }
        found = ok;
    }
    ASSERT_TRUE(found);
    ride_from(h, sx, sz, yaw);
    for (int i = 0; i < 120; ++i) vehicle_drive(0.0f, 1.0f, 0, DT);
    EXPECT_GE(std::hypot(h->x - tx, h->z - tz), tr + q16(0.8) - 0.05f) << "stopped at the trunk";
    EXPECT_LT(std::hypot(h->x - tx, h->z - tz), 4.0f) << "it did walk up to it";
    EXPECT_FLOAT_EQ(hiker_state.y, h->y + h->seat_h);
    vehicle_leave();

    // The lake: ridden from the shore toward the dock point, it never stands on ground under level + 0.4.
    const float P = town_dock.heading;
    float lx = town_dock.x, lz = town_dock.z;
    for (float k = 0.0f; k < 60.0f; k += 0.5f) {
        lx = town_dock.x + k * std::sin(P);
        lz = town_dock.z + k * std::cos(P);
        if (terrain_height(lx, lz) > water_level_at(lx, lz) + 1.5f && !collider_overlap(lx, lz, 0.8f, -1e6f, 1e6f)) break;
    }
    ride_from(h, lx, lz, P);
    float walked = 0.0f;
    for (int i = 0; i < 300; ++i) {
        const float x0 = h->x, z0 = h->z;
        vehicle_drive(0.0f, 1.0f, 0, DT);
        walked += std::hypot(h->x - x0, h->z - z0);
        ASSERT_GE(terrain_height(h->x, h->z), water_level_at(h->x, h->z) + q16(0.4)) << i;
    }
    EXPECT_GT(walked, 0.1f);
    vehicle_leave();

    // A rise steeper than 0.9 m a metre: find one on the map and walk into it.
    float rx = 0, rz = 0, ryaw = 0;
    found = false;
    const float half = map_current->half;
    for (float x = -half * 0.6f; x < half * 0.6f && !found; x += 7.0f)
        for (float z = -half * 0.6f; z < half * 0.6f && !found; z += 7.0f) {
            const float g = terrain_height(x, z);
            if (g < water_level_at(x, z) + 3.0f) continue;
            for (int k = 0; k < 8 && !found; ++k) {
                const float a = (float)k * PI / 4.0f, fx = -std::sin(a), fz = -std::cos(a);
                const float g1 = terrain_height(x + fx * 0.5f, z + fz * 0.5f);
                if (g1 - g > 0.75f && !collider_overlap(x, z, 0.8f, -1e6f, 1e6f)) {
                    rx = x;
                    rz = z;
                    ryaw = a;
                    found = true;
                }
            }
        }
    ASSERT_TRUE(found) << "a slope of 1.5 somewhere on tavrin";
    ride_from(h, rx, rz, ryaw);
    for (int i = 0; i < 60; ++i) {
        const float y0 = h->y, x0 = h->x, z0 = h->z;
        vehicle_drive(0.0f, 1.0f, 1, DT);
        const float step = std::hypot(h->x - x0, h->z - z0);
        ASSERT_LE(h->y - y0, q16(0.9) * step + 1e-4f) << i;
    }
    EXPECT_LT(std::hypot(h->x - rx, h->z - rz), 0.5f) << "held at the foot of the rise";
    vehicle_leave();
}

TEST_F(Vehicles, GallopStaminaAndHay) {
    Vehicle* h = horse();
    // A long flat stretch: the rail's bay row is clear ground.
    ride_from(h, h->x, h->z, h->yaw);
    h->fuel = 100.0f;
    h->food = 40.0f;
    h->speed = 10.0f;
    vehicle_drive(0.0f, 1.0f, 1, 0.5f);
    if (std::fabs(h->speed) > 6.0f) {
        EXPECT_FLOAT_EQ(h->fuel, 97.0f);
    }
    h->speed = 0.0f;
    h->fuel = 50.0f;
    vehicle_drive(0.0f, 0.0f, 0, 1.0f);
    EXPECT_FLOAT_EQ(h->fuel, 53.0f) << "at rest it recovers 3 a second";
    h->fuel = 4.0f;
    h->speed = 4.5f;
    vehicle_drive(0.0f, 1.0f, 1, 0.01f);
    EXPECT_LE(h->speed, 4.5f) << "no gallop at stamina 5 or less";
    vehicle_leave();
}

TEST_F(Vehicles, TheBoatKeepsToDeepWaterAndDriftsNeverAground) {
    Vehicle* b = boat();
    // Rowed from berth 0 straight at the shore.
    ride_from(b, b->x, b->z, town_dock.heading + PI);
    weather_state.wind = 1.0f;
    for (int i = 0; i < 900; ++i) {
        vehicle_drive(0.0f, 1.0f, 0, DT);
        ASSERT_LT(terrain_height(b->x, b->z), water_level_at(b->x, b->z) - q16(0.35)) << i;
    }
    EXPECT_EQ(story_flags >> 3 & 1, 1) << "rowed";
    EXPECT_FLOAT_EQ(hiker_state.y, b->y + b->seat_h);
    // Left to the wind from the middle of the berths: it drifts along the town's facing, never aground.
    ride_from(b, dock_berth_x(1), dock_berth_z(1), town_dock.heading);
    const float x0 = b->x, z0 = b->z;
    for (int i = 0; i < 3000; ++i) {
        vehicle_drive(0.0f, 0.0f, 0, DT);
        ASSERT_LT(terrain_height(b->x, b->z), water_level_at(b->x, b->z) - q16(0.35)) << i;
    }
    const float moved = (b->x - x0) * -std::sin(town_pos.yaw) + (b->z - z0) * -std::cos(town_pos.yaw);
    EXPECT_GE(moved, -1e-3f) << "only ever along the town's facing";
    vehicle_leave();
}

TEST_F(Vehicles, TheSwellSlowsOnlyTheWayOut) {
    Vehicle* b = boat();
    MapDef* m = map_current;
    // The open water farthest from any shore that a coarse search finds.
    float wx = 0, wz = 0, far = -1.0f;
    const float half = m->half;
    for (float x = -half * 0.9f; x < half * 0.9f; x += 40.0f)
        for (float z = -half * 0.9f; z < half * 0.9f; z += 40.0f) {
            if (terrain_height(x, z) > water_level_at(x, z) - 2.0f) continue;
            const float s = shore_distance(x, z);
            const float dx = x - m->isle_cx, dz = z - m->isle_cz;
            if (s > far && dx * dx + dz * dz > 100.0f) {
                far = s;
                wx = x;
                wz = z;
            }
        }
    ASSERT_GT(far, 10.0f);
    const float keep = m->swim_r;
    // The swell starts 30 m inside this spot, so C is 2/3 there.
    m->swim_r = (far - 30.0f + 45.0f) / q16(2.6);
    const float out = std::atan2(-(wx - m->isle_cx), -(wz - m->isle_cz));  // facing away from the island
    ride_from(b, wx, wz, out);
    vehicle_swell_timer = -1.0f;
    vehicle_drive(0.0f, 1.0f, 0, 0.5f);
    const float outward = b->speed;
    EXPECT_EQ(toasts().back(), "The swell out here is beyond a rowboat. Put her about.");
    EXPECT_FLOAT_EQ(vehicle_swell_timer, 14.0f);
    ride_from(b, wx, wz, out + PI);
    vehicle_drive(0.0f, 1.0f, 0, 0.5f);
    const float inward = b->speed;
    EXPECT_FLOAT_EQ(inward, q16(1.2) * 0.5f) << "heading home is not slowed";
    EXPECT_LT(outward, inward * 0.5f);
    // Out here there is nowhere to step off.
    toast_clear();
    vehicle_get_off();
    EXPECT_EQ(ride_mode, 3);
    EXPECT_EQ(toasts(), std::vector<std::string>{"Row nearer a shore to get out."});
    m->swim_r = keep;
    vehicle_leave();
}

TEST_F(Vehicles, GettingOffFeedingAndLeavingTheParty) {
    // From the boat at its berth onto the dock or the shore.
    Vehicle* b = boat();
    ride_from(b, b->x, b->z, b->yaw);
    vehicle_get_off();
    EXPECT_EQ(ride_mode, 0);
    EXPECT_EQ(vehicle_current, nullptr);
    EXPECT_EQ(b->rider, -1);
    EXPECT_NEAR(hiker_state.y, std::fmax(terrain_height(hiker_state.x, hiker_state.z),
                                         dock_deck_height(hiker_state.x, hiker_state.z)), 1e-3f);
    // From the horse at the rail beside it.
    Vehicle* h = horse();
    ride_from(h, h->x, h->z, h->yaw);
    vehicle_get_off();
    EXPECT_EQ(ride_mode, 0);
    EXPECT_LT(std::hypot(hiker_state.x - h->x, hiker_state.z - h->z), 3.0f);

    // Feeding: too far, no hay, then a meal.
    hiker_state.x = h->x + 8.0f;
    hiker_state.z = h->z;
    pack_counts[20] = 2;
    toast_clear();
    horse_feed();
    EXPECT_EQ(toasts(), std::vector<std::string>{"Take the hay to the horse."});
    hiker_state.x = h->x + 2.0f;
    h->food = 70.0f;
    horse_feed();
    EXPECT_FLOAT_EQ(h->food, 100.0f);
    EXPECT_EQ(pack_counts[20], 1);
    EXPECT_EQ(rep, 1);
    EXPECT_EQ(toasts().back(), "The horse eats. Happy.");

    // A party member's vehicles go with them, hidden; the others keep their order.
    Vehicle* theirs = vehicle_new(1, rail_bay_x(2), rail_bay_z(2), 0.0f);
    ASSERT_NE(theirs, nullptr);
    theirs->owner = 4;
    const size_t before = vehicle_list.size();
    vehicles_drop_owner(0);
    EXPECT_EQ(vehicle_list.size(), before);
    Animal* a = theirs->animal;
    vehicles_drop_owner(4);
    EXPECT_EQ(vehicle_list.size(), before - 1);
    EXPECT_EQ(vehicle_list[0], b);
    if (a) {
        EXPECT_EQ(a->alive, 0);
    }
}

TEST_F(Vehicles, TheTripKeepsTheHireAndTheHay) {
    Vehicle* h = horse();
    Vehicle* b = boat();
    h->owned = 1;
    h->food = 37.5f;
    b->owned = 1;
    Val obj = json_object();
    trip_write_player(obj);
    EXPECT_EQ(json_get_int(obj, "horse_food", 0), 37500);
    SetUp();
    vehicle_mount(boat());
    trip_read_player(obj);
    EXPECT_EQ(ride_mode, 0);
    EXPECT_EQ(vehicle_current, nullptr);
    EXPECT_EQ(horse()->owned, 1);
    EXPECT_FLOAT_EQ(horse()->food, 37.5f);
    EXPECT_EQ(boat()->owned, 1);
    // Hay out of range is kept within 0..100; missing keys give an unhired horse with 40.
    json_object_set(obj, "horse_food", json_int(900000));
    trip_read_player(obj);
    EXPECT_FLOAT_EQ(horse()->food, 100.0f);
    Val empty = json_object();
    trip_read_player(empty);
    EXPECT_EQ(horse()->owned, 0);
    EXPECT_FLOAT_EQ(horse()->food, 40.0f);
    EXPECT_EQ(boat()->owned, 0);
}
