// Camp objects from the pack on a flat dry map: placing with its refusals, packing up, the saved
// "placed" key and other members' objects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/camp_objects.h"
#include "game/camp/gatherables.h"
#include "game/camp/pitches.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/life/valley.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "render3d/models/actor.h"
#include "render3d/scene/colliders.h"
#include "render3d/scene/terrain_height.h"

namespace {

// Camp objects are placed, packed up, saved and loaded through the game's global state, with the
// hiker stood at chosen distances from the ring or the tent. Each step is judged by the pack
// counts, the object's Thing and the newest toast, which this helper returns, or an empty string
// when there is none. The fixture resets that shared state before each test, so a test only fills
// the pack slots it needs.
std::string last_toast() { return toast_lines.count ? toast_lines.text[toast_lines.count - 1] : ""; }

struct CampObjectsWorld : testing::Test {
    MapDef def;
    MapDef* before = nullptr;
    float* field = nullptr;
    void SetUp() override {
        before = map_current;
        field = height_field;
        // Without a height field the ground is flat, and the sea set at -100 leaves it dry, so
        // neither slope nor water can cause a refusal.
        height_field = nullptr;
        def.sea = -100.0f;
        map_current = &def;
        colliders_clear();
        camp_ring = {};
        hiker_state = HikerState{};
        items_init();
        for (int& c : pack_counts) c = 0;
        held_item = {-1, 0, 0};
        for (int& t : gear_tiers) t = 0;
        ride_mode = 0;
        fire_state = {0, 0.0f};
        clock_day = 1;
        map_pins = {};
        // Building the world prints log lines; capturing them keeps the test output readable.
        testing::internal::CaptureStdout();
        world_things_place(0.0f, 0.0f, 0);
        testing::internal::GetCapturedStdout();
        camp_reset();
        // Comes last so that nothing said during the set-up can be taken for a test's own toast.
        toast_clear();
    }
    void TearDown() override {
        colliders_clear();
        // The global points at this fixture's own def, which is destroyed with the fixture, so the
        // earlier map must be put back here.
        map_current = before;
        height_field = field;
    }
    void stand(float x, float z, float yaw = 0.0f) {
        hiker_state.x = x;
        hiker_state.z = z;
        hiker_state.yaw = yaw;
    }
    // The hiker at d metres from the camp ring, on its far side from the tents' fan.
    void stand_from_ring(float d, float yaw = 0.0f) { stand(camp_ring.x + d, camp_ring.z, yaw); }
};

}  // namespace

TEST_F(CampObjectsWorld, TarpOverTheRingOrAHideAndTheHideMoves) {
    // Of the three tarps the first goes over the ring, leaving 2, and the refused one costs
    // nothing. The two remaining are used at 20 m and 30 m, which brings the count to 0.
    pack_counts[24] = 3;
    stand_from_ring(3.0f);
    camp_object_place(24);
    EXPECT_EQ(tarp_up, 1);
    EXPECT_EQ(last_toast(), "The tarp is up over the ring. Rain can do its worst.");
    ASSERT_NE(ring_tarp_thing, nullptr);
    camp_object_place(24);
    EXPECT_EQ(last_toast(), "The tarp is already up.");
    EXPECT_EQ(pack_counts[24], 2);

    stand_from_ring(20.0f);
    camp_object_place(24);
    ASSERT_NE(camp_objects.hide, nullptr);
    Thing* hide = camp_objects.hide;
    EXPECT_EQ(hide_pitched, 1);
    EXPECT_EQ(hide->id, 1);
    EXPECT_EQ(hide->owner, 0);
    stand_from_ring(30.0f);
    camp_object_place(24);
    EXPECT_EQ(camp_objects.hide, hide) << "a second tarp moves the hide";
    // At yaw 0 the hiker faces along negative z, so an object set down ahead keeps the hiker's x
    // exactly.
    EXPECT_FLOAT_EQ(hide->x, camp_ring.x + 30.0f);
    EXPECT_EQ(pack_counts[24], 0);
    EXPECT_NE(campobj_pack_prompt(hide).find("] Pack up the Tarp"), std::string::npos) << campobj_pack_prompt(hide);
    // The hiker still stands where the hide was last set down, so it is the nearest thing to pack.
    EXPECT_TRUE(campobj_pack_up(campobj_nearest_packable()));
    EXPECT_EQ(hide_pitched, 0);
    EXPECT_EQ(pack_counts[24], 1);
    EXPECT_EQ(last_toast(), "The Tarp is packed away.");
}

TEST_F(CampObjectsWorld, FireRingNeedsFortyMetres) {
    pack_counts[59] = 1;
    // 39 m and 41 m bracket the limit; the refusal must also leave the ring in the pack.
    stand_from_ring(39.0f);
    camp_object_place(59);
    EXPECT_EQ(last_toast(), "There is a ring here already. A second one this close is just stones.");
    EXPECT_EQ(pack_counts[59], 1);
    stand_from_ring(41.0f);
    camp_object_place(59);
    ASSERT_NE(ring2_thing, nullptr);
    EXPECT_EQ(ring2_thing->id, 1);
    EXPECT_EQ(ring2_thing->owner, 0);
    // The ring lands 1.6 m ahead of the hiker, who stands at the camp ring's z and faces negative
    // z.
    EXPECT_NEAR(ring2_thing->z, camp_ring.z - 1.6f, 1e-4f);
    ASSERT_EQ(map_pins.count, 1);
    EXPECT_STREQ(map_pins.pin[0].name, "Camp, day 1");
    EXPECT_EQ(map_pins.pin[0].icon, 5);
    // Now the nearer fire; lit, it cannot be packed.
    stand(ring2_thing->x + 1.0f, ring2_thing->z);
    // One metre from the new ring and about 40 m from the old one, so the choice between the two
    // is clear.
    EXPECT_EQ(nearest_fire(), ring2_thing);
    fire_state.lit = 1;
    EXPECT_EQ(campobj_pack_refusal(ring2_thing), "The ring is still burning. Let the fire die down first.");
    fire_state.lit = 0;
    EXPECT_TRUE(campobj_pack_up(ring2_thing));
    EXPECT_EQ(pack_counts[59], 1);
}

TEST_F(CampObjectsWorld, BearBoxPacksOnlyWhenItsFishFit) {
    const Thing* tent = camp_own_tent();
    ASSERT_NE(tent, nullptr);
    pack_counts[23] = 1;
    stand(tent->x + 13.0f, tent->z);
    camp_object_place(23);
    EXPECT_EQ(last_toast(), "Set the bear box up beside your tent.");
    // One metre from the box's spot by the hiker's own pitch, unlike the 13 m from the tent that
    // was refused.
    stand(camp_bearbox_x(camp_own_pitch()) + 1.0f, camp_bearbox_z(camp_own_pitch()));
    camp_object_place(23);
    Thing* box = camp_objects.bearbox;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(pack_counts[23], 0);
    ASSERT_GE(bearbox_collider, 0);
    EXPECT_FLOAT_EQ(collider_table.x[bearbox_collider], box->x);
    // A second box in the pack makes the refusal come from the one already standing; with an empty
    // slot, placing would say nothing.
    pack_counts[23] = 1;
    camp_object_place(23);
    EXPECT_EQ(last_toast(), "The box is already by the tent.");

    bear_box_fish = 3;
    // The pack holds 10 raw trout, so 8 + 3 is refused and the box stays up, while 7 + 3 below
    // fits exactly.
    pack_counts[2] = 8;  // room for 2 raw trout
    EXPECT_FALSE(campobj_pack_up(box));
    EXPECT_EQ(last_toast(), "The fish in the box will not fit in the pack.");
    EXPECT_EQ(box->active, 1);
    pack_counts[2] = 7;
    // Empties the slot so that the box itself has room and the 1 found afterwards is the one
    // packed up.
    pack_counts[23] = 0;
    EXPECT_TRUE(campobj_pack_up(box));
    EXPECT_EQ(pack_counts[2], 10);
    EXPECT_EQ(bear_box_fish, 0);
    EXPECT_EQ(pack_counts[23], 1);
    // Packing moves the collider far out of the world and leaves its table entry in place, so the
    // index stays valid.
    EXPECT_FLOAT_EQ(collider_table.x[bearbox_collider], 1000000.0f);
}

TEST_F(CampObjectsWorld, WhatIsPackableAndItsRefusals) {
    pack_counts[45] = 1;
    pack_counts[46] = 1;
    pack_counts[10] = 1;
    stand_from_ring(20.0f);
    camp_object_place(45);
    Thing* bedroll = camp_objects.bedroll;
    ASSERT_NE(bedroll, nullptr);
    EXPECT_EQ(last_toast(), "The bedroll is down. You can sleep here tonight.");
    ASSERT_NE(bedroll->actor, nullptr);
    EXPECT_NEAR(bedroll->actor->scale, 0.34f, 1e-4f);
    // 1.1 m ahead; 2.6 m away is out of reach, just inside is in.
    stand(bedroll->x, bedroll->z + 2.601f);
    EXPECT_EQ(campobj_nearest_packable(), nullptr);
    stand(bedroll->x, bedroll->z + 2.59f);
    EXPECT_EQ(campobj_nearest_packable(), bedroll);
    // From here each condition is set alone and then undone, so every null result has a single
    // cause: another owner, swimming, riding.
    bedroll->owner = 7;
    EXPECT_EQ(campobj_nearest_packable(), nullptr) << "another member's";
    bedroll->owner = 0;
    hiker_state.swimming = 1;
    EXPECT_EQ(campobj_nearest_packable(), nullptr);
    hiker_state.swimming = 0;
    ride_mode = 1;
    EXPECT_EQ(campobj_nearest_packable(), nullptr);
    ride_mode = 0;
    pack_counts[45] = carry_capacity(45);
    EXPECT_EQ(campobj_pack_refusal(bedroll), "There is no room for it in the pack.");
    pack_counts[45] = 0;

    stand_from_ring(20.0f);
    camp_object_place(10);
    EXPECT_EQ(last_toast(), "Set the Snare trap down.");
    // New objects are appended to the list, so the last entry is the one just placed. Its kind is
    // a separate numbering from the pack item: item 10 gives kind 9.
    Thing* snare = thing_list.back();
    EXPECT_EQ(snare->kind, 9);
    // On a snare a nonzero id marks a catch, so writing it by hand stands in for an animal walking
    // in; zero makes the snare empty again.
    snare->id = 3;
    EXPECT_EQ(campobj_pack_refusal(snare), "There is an animal in the snare. Check it first.");
    snare->id = 0;

    camp_object_place(46);
    EXPECT_EQ(thing_list.back()->kind, 18);
    EXPECT_EQ(last_toast(), "The chair is out. Sit down and look at it for a while.");

    // Other members' objects and their hiding.
    Thing* theirs = campobj_make(5, 24, 10.0f, 10.0f, 0.0f);
    EXPECT_EQ(theirs->owner, 5);
    EXPECT_TRUE(campobj_ownable(theirs));
    // Hiding goes by owner: member 5's tarp turns inactive while the bedroll, owned by 0, stays.
    things_hide_owner(5);
    EXPECT_EQ(theirs->active, 0);
    EXPECT_EQ(bedroll->active, 1);
}

TEST_F(CampObjectsWorld, PlacedKeyRoundTrip) {
    pack_counts[45] = 1;
    pack_counts[24] = 1;
    stand_from_ring(20.0f, 0.5f);
    camp_object_place(45);
    camp_object_place(24);
    const Val saved = campobj_to_json();
    // Each object takes four numbers in one flat array, so two objects give 8. The fourth is the
    // yaw in thousandths: 0.5 is saved as 500.
    ASSERT_EQ(json_len(saved), 8);
    EXPECT_EQ(json_as_int(json_at(saved, 0)), 24);
    EXPECT_EQ(json_as_int(json_at(saved, 3)), 500);
    // The second group is the bedroll, although it was placed first. It is saved under 15, not its
    // pack item 45, so the leading number cannot be read as a pack item in general.
    EXPECT_EQ(json_as_int(json_at(saved, 4)), 15);

    camp_reset();
    EXPECT_EQ(json_len(campobj_to_json()), 0);
    Val obj = json_object();
    Val seven = json_array();
    // One whole group of four and three numbers of a cut-off second one; the loader must keep the
    // first and drop the rest.
    for (int v : {24, 5000, -3000, 250, 9, 1000, 2000}) json_array_push(seven, json_int(v));
    json_object_set(obj, "placed", std::move(seven));
    campobj_from_json(obj);
    const Val back = campobj_to_json();
    ASSERT_EQ(json_len(back), 4) << "a trailing group of three is ignored";
    EXPECT_EQ(json_as_int(json_at(back, 1)), 5000);
    EXPECT_EQ(json_as_int(json_at(back, 2)), -3000);
    EXPECT_EQ(json_as_int(json_at(back, 3)), 250);
}

TEST_F(CampObjectsWorld, FeedAndLures) {
    pack_counts[9] = 1;
    stand_from_ring(20.0f);
    camp_object_place(9);
    const Thing* lure = thing_list.back();
    EXPECT_EQ(lure->kind, 8);
    // A lure keeps the pack item it was made from in its id, and its owner is -1 where the hiker's
    // own camp objects have 0.
    EXPECT_EQ(lure->id, 9);
    EXPECT_EQ(lure->owner, -1);
    EXPECT_FLOAT_EQ(lure->timer, 40.0f);
    EXPECT_EQ(last_toast(), "Set the Fish scent down.");
    // The pack holds none of item 64 here, and the feed is still laid: this call does not depend
    // on the count, unlike camp_object_place at the end.
    animal_feed(64);
    EXPECT_EQ(thing_list.back()->kind, 7);
    EXPECT_FLOAT_EQ(thing_list.back()->timer, 120.0f);
    EXPECT_EQ(last_toast(), "Seed on the ground. Stand back and wait.");
    animal_feed(1);
    EXPECT_EQ(last_toast(), "Left Huckleberries on the ground for the animals.");
    // Nothing in the pack: nothing happens and nothing is said.
    toast_clear();
    camp_object_place(8);
    EXPECT_EQ(toast_lines.count, 0);
}
