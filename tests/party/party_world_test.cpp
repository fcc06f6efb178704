// The player table and the world fingerprint on the generated "tavrin" valley.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/camp/camp_layout.h"
#include "game/camp/pitches.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/life/people.h"
#include "game/life/legends.h"
#include "game/life/species.h"
#include "game/trip/maps.h"
#include "game/trip/world_step.h"
#include "party/dispatch.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/party_sync.h"
#include "party/remote_hikers.h"
#include "render3d/models/actor.h"
#include "party/fingerprint.h"
#include "party/party_play.h"
#include "party/players.h"
#include "render3d/models/world_setup.h"
#include "runtime/devswitch.h"

// Checks the member table, the world hash, a guest message and the drawn figures, all in one
// process with no second machine. The two table tests need no map, while the TavrinParty tests
// share one valley that their fixture builds once. Plain static functions hold the valley checks,
// and the test bodies run them in a fixed order under named traces. They work on globals such as
// hiker_state, ply_table, tree_table, net_role and party_mode, so what one step leaves there is
// what the next one starts from.
TEST(PlayerTable, WithoutATable) {
    // The table lives for the process once made: an earlier suite's table is set aside meanwhile.
    std::vector<Player*> kept;
    kept.swap(ply_table);
    EXPECT_EQ(ply_count(), 1);
    EXPECT_EQ(ply_find(2), -1);
    EXPECT_TRUE(ply_on(0));
    EXPECT_FALSE(ply_on(1));
    EXPECT_STREQ(hiker_name_by_pid(2), "another hiker");
    ply_table.swap(kept);
    // Network ids count up by one from 1 in a fresh process.
    const int first = net_nid_next();
    // Earlier tests in the same process may have drawn ids already, so only the lower bound and
    // the step of one are checked.
    EXPECT_GE(first, 1);
    EXPECT_EQ(net_nid_next(), first + 1);
}

TEST(PlayerTable, SlotsWithoutACamp) {
    hiker_state = {};
    hiker_state.x = 10.0f;
    hiker_state.z = -4.0f;
    ASSERT_EQ(ply_add(0), -1);
    // Slot 0 is the local player, so the eleven remote pids 2 to 12 fill slots 1 to 11 in order;
    // pid 5, for example, gets slot 4.
    for (int pid = 2; pid <= 12; ++pid) EXPECT_EQ(ply_add(pid), pid - 1);
    EXPECT_EQ(ply_add(13), -1) << "a twelfth remote member";
    EXPECT_EQ(ply_count(), 12);
    // One pid added again keeps its one slot.
    EXPECT_EQ(ply_add(5), 4);
    EXPECT_EQ(ply_count(), 12);
    const Player& p = *ply_table[1];
    EXPECT_EQ(p.name, "another hiker");
    // A new member starts at the local hiker's position until a pose arrives. The check on slot 11
    // further down relies on this 10.0.
    EXPECT_EQ(p.x, 10.0f);
    EXPECT_EQ(p.menu, 1);
    EXPECT_EQ(p.noise, 0.0f);
    EXPECT_EQ(p.scent, 1.0f);
    EXPECT_EQ(p.still, 1);
    EXPECT_EQ(p.vendor, -1);
    EXPECT_EQ(p.station, -1);
    EXPECT_EQ(p.hand, -1);

    struct Colour {
        int given, stored;
    };
    // Colours 0 to 7 are stored as given; anything outside, such as 8 or -1, falls back to 0.
    for (Colour c : {Colour{3, 3}, Colour{7, 7}, Colour{8, 0}, Colour{-1, 0}}) {
        ply_set_name(1, "Guesto", c.given);
        EXPECT_EQ(ply_tent(1), c.stored) << c.given;
    }
    EXPECT_STREQ(hiker_name_by_pid(2), "Guesto");
    // Setters leave the local slot and slots off alone.
    ply_set_pose(0, 1, 2, 3, 4, 5, 0);
    ply_set_pose(12, 1, 2, 3, 4, 5, 0);
    // The hiker stands at x 10 while slot 0's own record still holds 0: the local position is read
    // from hiker_state, not from the table.
    EXPECT_EQ(ply_table[0]->x, 0.0f);
    ply_remove(11);
    ply_set_pose(11, 1, 2, 3, 4, 5, 0);
    // The record outlives the removal and can still be read, but the pose sent to the emptied slot
    // did not change it.
    EXPECT_EQ(ply_table[11]->x, 10.0f);
    EXPECT_EQ(ply_find(12), -1);

    // Nearest hiker: the local one wins a tie, a strictly nearer member takes over.
    ply_clear();
    const int s = ply_add(2);
    ply_set_pose(s, 10.0f, 0.0f, -4.0f, 0, 0, 1);
    EXPECT_EQ(ply_near(10.0f, -4.0f), 0.0f);
    EXPECT_EQ(ply_near_slot, 0);
    ply_set_pose(s, 30.0f, 0.0f, -4.0f, 0, 0, 1);
    // ply_near gives the squared distance: the member at x 30 is 3 m from 27 and the hiker at 10
    // is 17 m away, so the result is 9. ply_near_dist gives the plain 3.
    EXPECT_EQ(ply_near(27.0f, -4.0f), 9.0f);
    EXPECT_EQ(ply_near_slot, s);
    EXPECT_EQ(ply_near_dist(27.0f, -4.0f), 3.0f);
    EXPECT_EQ(ply_dist(0, 10.0f, -1.0f), 3.0f);

    // The local slot answers from the hiker.
    hiker_state.speed = 0.1f;
    EXPECT_EQ(ply_still(0), 1);
    hiker_state.speed = 2.0f;
    EXPECT_EQ(ply_still(0), 0);
    EXPECT_EQ(ply_rest(0), 1.0f);
    hiker_state.sitting = 1;
    hiker_state.sit_kind = 1;
    // The speed is still 2.0 here, so sitting takes precedence over moving.
    EXPECT_EQ(ply_still(0), 2);
    EXPECT_EQ(ply_rest(0), 3.0f);
    hiker_state.sit_kind = 0;
    EXPECT_EQ(ply_rest(0), 4.0f);
    ply_set_rest(s, 3.0f, 1);
    EXPECT_TRUE(ply_riding(1));
    EXPECT_FALSE(ply_riding(3));
}

struct TavrinParty : testing::Test {
    static void SetUpTestSuite() {
        maps_register();
        model_kit_dir = "assets/kit";
        // With no current map, the switch below has to load the valley whatever an earlier suite
        // left behind.
        map_current = nullptr;
        camp_ring = {};
        testing::internal::CaptureStdout();
        ASSERT_EQ(map_switch("tavrin"), 1);
        testing::internal::GetCapturedStdout();
    }
};

static void members_take_and_leave_pitches() {
    ASSERT_TRUE(camp_pitches.made);
    const int s = ply_add(2);
    ASSERT_GE(s, 1);
    const int pitch = camp_pitch_find(2);
    ASSERT_GE(pitch, 0);
    EXPECT_TRUE(camp_tent_standing(pitch));
    // The two things differ in owner and by a metre in place, so the removal below must pick by
    // owner and not by kind or nearness.
    Thing* own = thing_new(20, "", camp_ring.x + 3.0f, camp_ring.z, 0.0f, 0.0f, 1.0f, 0);
    own->owner = 2;
    Thing* other = thing_new(20, "", camp_ring.x + 4.0f, camp_ring.z, 0.0f, 0.0f, 1.0f, 0);
    other->owner = 3;
    ply_remove(s);
    EXPECT_FALSE(ply_on(s));
    EXPECT_EQ(own->active, 0);
    EXPECT_EQ(other->active, 1);
    EXPECT_EQ(camp_pitch_find(2), -1);
    EXPECT_FALSE(camp_tent_standing(pitch));
    // Removing an empty slot does nothing.
    ply_remove(s);
    EXPECT_EQ(ply_count(), 1);
}

static void fingerprint_follows_the_valley() {
    // One step xors in the whole 32-bit value and then multiplies by the FNV prime 16777619,
    // modulo 2^32: 2166136261 xor 418009 is 2166029596, and the product wraps to 1501328148.
    EXPECT_EQ(fnv1a_step(2166136261u, 418009u), 1501328148u);
    testing::internal::CaptureStdout();
    const uint32_t a = world_fingerprint();
    const uint32_t b = world_fingerprint();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no line without the developer switch";
    EXPECT_EQ(a, b);
    ASSERT_GT(tree_table.count, 2);

    const float x0 = tree_table.x[0];
    tree_table.x[0] = x0 + 0.1f;
    EXPECT_NE(world_fingerprint(), a) << "a tree moved by 0.1 m";
    // Within the same decimetre the number stays.
    const float dec = (float)(int)(x0 * 10.0f) / 10.0f;
    // The int cast truncates towards zero, so the middle of the decimetre lies away from zero:
    // 12.34 gives 12.3 and then 12.35, and -12.34 gives -12.3 and then -12.35.
    const float inside = x0 >= 0.0f ? dec + 0.05f : dec - 0.05f;
    tree_table.x[0] = inside;
    const uint32_t c = world_fingerprint();
    tree_table.x[0] = x0;
    // Float rounding can push the midpoint into a neighbouring decimetre; the equality is only
    // asked for when both values truncate alike.
    if ((int)(inside * 10.0f) == (int)(x0 * 10.0f)) {
        EXPECT_EQ(c, a);
    }

    // x and z are swapped together, so the set of tree positions stays the same and only the order
    // differs.
    std::swap(tree_table.x[0], tree_table.x[1]);
    std::swap(tree_table.z[0], tree_table.z[1]);
    EXPECT_NE(world_fingerprint(), a) << "the same trees in another order";
    std::swap(tree_table.x[0], tree_table.x[1]);
    std::swap(tree_table.z[0], tree_table.z[1]);
    EXPECT_EQ(world_fingerprint(), a);

    ASSERT_FALSE(claim_list.empty());
    Thing* t = claim_list[0];
    t->owner = 2;
    EXPECT_NE(world_fingerprint(), a) << "a contested thing given an owner";
    t->owner = -1;
    EXPECT_EQ(world_fingerprint(), a);
}

static void fingerprint_developer_line() {
    setenv("R3D_DEV", "1", 1);
    setenv("R3D_NET_FPDEBUG", "1", 1);
    // Set after the environment, so that the developer switch is looked up again instead of
    // keeping an answer from earlier calls.
    dev_switch_state = -1;
    testing::internal::CaptureStdout();
    world_fingerprint();
    world_fingerprint();
    const std::string out = testing::internal::GetCapturedStdout();
    unsetenv("R3D_NET_FPDEBUG");
    const size_t first = out.find("fp: heights ");
    ASSERT_NE(first, std::string::npos) << out;
    // The length is counted from the start of the output, which fits only when the line opens it;
    // the comparison below fails if anything is printed before it.
    const std::string line = out.substr(first, out.find('\n') + 1);
    EXPECT_EQ(out, line + line) << "one line a call, the same each time";
    // The space after the count keeps a shorter number from matching the start of a longer one, as
    // 12 would in 120.
    EXPECT_NE(line.find("; trees " + std::to_string(tree_table.count) + " "), std::string::npos) << line;
    EXPECT_NE(line.find("; contested " + std::to_string(claim_list.size()) + " "), std::string::npos) << line;
    EXPECT_NE(line.find("; map tavrin\n"), std::string::npos) << line;
}

// One valley build serves every check.
TEST_F(TavrinParty, PitchesAndFingerprint) {
    {
        // A failed ASSERT inside a helper returns from that helper only, so the later blocks still
        // run; the trace names the one that failed.
        SCOPED_TRACE("pitches");
        members_take_and_leave_pitches();
    }
    {
        SCOPED_TRACE("fingerprint");
        fingerprint_follows_the_valley();
    }
    {
        SCOPED_TRACE("developer line");
        fingerprint_developer_line();
    }
}

// A guest's fish-scent lure reaches the host's valley: at night a fox comes to it, by day none, nor
// to any other lure.
static void lure_brings_the_fox() {
    species_init();
    net_init();
    net_role = 1;
    party_mode = 1;
    net_self_pid = 1;
    net_peer_open(1, 0x7F000001u, 40001, 2);
    struct Case {
        float hour;
        int id;
        bool fox;
    } const cases[] = {{12.0f, 9, false}, {22.0f, 6, false}, {22.0f, 9, true}};
    const float x = camp_ring.x + 30.0f, z = camp_ring.z;
    for (const Case& c : cases) {
        // Cleared for each case, so a fox found afterwards can only come from this message.
        legend_state.fox = nullptr;
        clock_hour = c.hour;
        msg_begin();
        for (int w : {2, 8}) msg_write_int(w);
        msg_write_real(x);
        msg_write_real(z);
        msg_write_real(0.0f);
        msg_write_int(c.id);
        msg_write_real(40.0f);
        // The message just written is loaded straight back as incoming and dispatched as type 35
        // from peer 1, so the handler runs without a socket. The order of the writes above is the
        // message's field order.
        msg_in_load(msg_out.buf, msg_out.pos);
        net_dispatch(1, msg_out.pos, 35);
        EXPECT_EQ(legend_state.fox != nullptr, c.fox) << c.hour << " " << c.id;
        if (legend_state.fox) {
            EXPECT_EQ(legend_state.fox->sp, 3);
            // The distance is measured from the lure, which lies 30 m from the camp ring, and not
            // from the camp.
            EXPECT_LT(std::hypot(legend_state.fox->x - x, legend_state.fox->z - z), 91.0f);
        }
    }
    net_peer_close(1);
    net_role = 0;
    party_mode = 0;
    net_self_pid = 0;
}

// The figures' actors go with the map's; the next party frame dresses them again.
static void figures_outlive_a_map_switch() {
    net_role = 1;
    party_mode = 1;
    const int s = ply_add(2);
    ASSERT_GE(s, 1);
    Player& p = *ply_table[(size_t)s];
    p.x = camp_ring.x + 4.0f;
    p.z = camp_ring.z;
    // The held item and the lit torch give the figure a tool and a flame besides its body, so the
    // switch has three actor pointers to drop.
    p.hand = 13;
    p.torch = 1;
    remote_hikers_update(0.016f);
    Person* f = remote_hikers.fig[s];
    if (!f->actor) GTEST_SKIP() << "no figure models in this folder";
    testing::internal::CaptureStdout();
    // The valley is already loaded; clearing the pointer makes the switch to the same name a full
    // reload that replaces the actors.
    map_current = nullptr;
    ASSERT_EQ(map_switch("tavrin"), 1);
    testing::internal::GetCapturedStdout();
    // The Person itself survives the switch. Its actor pointers must be null by now, or the next
    // update would use actors that went with the old map.
    EXPECT_EQ(f->actor, nullptr);
    EXPECT_EQ(remote_hikers.tool[s], nullptr);
    EXPECT_EQ(remote_hikers.flame[s], nullptr);
    remote_hikers_update(0.016f);
    ASSERT_NE(f->actor, nullptr);
    for (Actor* a : {f->actor, remote_hikers.tool[s], remote_hikers.flame[s]}) {
        // Tool and flame may lack a model and stay null; the body was already asserted above.
        if (!a) continue;
        bool listed = false;
        for (const Actor* b : *actor_list) listed = listed || b == a;
        EXPECT_TRUE(listed) << "made anew in the new map's list";
        EXPECT_EQ(a->visible, 1);
    }
    net_role = 0;
    // This frame runs with the role back at 0 while the member still holds its slot, so the update
    // sees the party end before the table entry goes.
    remote_hikers_update(0.016f);
    party_mode = 0;
    ply_remove(s);
}

TEST_F(TavrinParty, LureAndFiguresOnTheValley) {
    {
        SCOPED_TRACE("fox lure");
        lure_brings_the_fox();
    }
    {
        SCOPED_TRACE("map switch");
        figures_outlive_a_map_switch();
    }
}
