// The scripted party test's steps in one process on a flat dry map: the host's cues by frame, the help
// and the feed watch, the verdict cue after the rejoin, the guest's cue handling and the snapshot pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/camp/camp_layout.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/side_jobs.h"
#include "game/trip/maps.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/handshake.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/nettest.h"
#include "party/party_hooks.h"
#include "party/party_life.h"
#include "party/party_play.h"
#include "party/players.h"
#include "render3d/scene/terrain_height.h"

namespace {

int count_of(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// A live party of the local hiker and, unless told otherwise, pid 2; every harness flag at its start.
struct ScriptedSteps : testing::Test {
    MapDef def;
    MapDef* map_before = nullptr;
    float* field = nullptr;
    std::vector<Thing*> things_before;
    std::vector<Animal*> animals_before;
    std::vector<Thing> things;
    std::vector<Animal> animals;
    void SetUp() override {
        map_before = map_current;
        field = height_field;
        height_field = nullptr;
        def.sea = -100.0f;
        map_current = &def;
        things_before = thing_list;
        animals_before = animal_list;
        thing_list.clear();
        animal_list.clear();
        claim_list.clear();
        items_init();
        for (int& c : pack_counts) c = 0;
        species_init();
        hiker_state = HikerState{};
        current_look.name = "Hosta";
        ply_init();
        ply_clear();
        net_role = 1;
        party_mode = 1;
        net_self_pid = 1;
        nettest_role = 0;  // the host's timeline with the own echo shown, so the sent cue can be read
        nettest_cues = std::vector<std::string>();
        nettest_take_id = nettest_race_id = -1;
        nettest_helped = nettest_job_done = nettest_feed_sent = nettest_verdict_sent = nettest_verdict_asked = 0;
        nettest_rejoin_frame = -1;
        nettest_snapshot_text.reset();
        nettest_last_line.clear();
        party_flags = {};
        downed_state = {std::string(), 0, 0.0f, std::string(), 0.0f};
        side_job_state = {};
        side_hiker = {};
        sp_leader = 0;
        toast_clear();
    }
    void TearDown() override {
        thing_list = things_before;
        animal_list = animals_before;
        claim_list.clear();
        map_current = map_before;
        height_field = field;
        ply_clear();
        net_role = 0;
        party_mode = 0;
        net_self_pid = 0;
        nettest_role = -1;
        side_job_state = {};
        side_hiker = {};
    }
    Player& guest(float x, float z) {
        const int s = ply_add(2);
        EXPECT_GT(s, 0);
        Player& p = *ply_table[(size_t)s];
        p.x = x;
        p.z = z;
        p.name = "Guesto";
        return p;
    }
    // The cue that the host's frame sent, "" when none.
    std::string cue_of_frame(int frame) {
        chat_last_line.clear();
        testing::internal::CaptureStdout();
        nettest_run(frame);
        testing::internal::GetCapturedStdout();
        const std::string echo = "Hosta: ";
        return chat_last_line.rfind(echo, 0) == 0 ? chat_last_line.substr(echo.size()) : chat_last_line;
    }
    void list_things() {
        for (Thing& t : things) thing_list.push_back(&t);
    }
    void list_animals() {
        for (Animal& a : animals) animal_list.push_back(&a);
    }
};

TEST_F(ScriptedSteps, HostCuesByFrame) {
    struct Case {
        int frame;
        const char* cue;
    } cases[] = {{10, "cue:take"},  {20, "cue:feed"},  {40, "cue:down"},      {150, "cue:race:-1"}, {165, "cue:walk"},
                 {185, "cue:arm"},  {250, "cue:print"}, {260, "cue:hiker"}, {270, "cue:snapshot"}, {11, ""},
                 {0, ""},           {300, ""}};
    for (const Case& c : cases) EXPECT_EQ(cue_of_frame(c.frame), c.cue) << c.frame;
    // Without a second active plant the host's own take leaves the race id at -1 and lands nothing.
    EXPECT_EQ(nettest_race_id, -1);
    testing::internal::CaptureStdout();
    nettest_run(250);
    nettest_run(260);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "nettest animals: host 0\nnettest people: host " + nettest_people_text() + "\nnettest board: host " +
                  nettest_board_text() + "\nnettest race: host got 0\nnettest hiker: host 0 0 9999\n");
}

// The race cue names the host's second active plant by its contested index.
TEST_F(ScriptedSteps, RaceCueNamesTheSecondPlant) {
    things.resize(4);
    const int kinds[] = {23, 4, 23, 23};
    for (size_t i = 0; i < things.size(); ++i) {
        things[i].kind = kinds[i];
        things[i].active = 1;
        things[i].owner = -1;
    }
    list_things();
    EXPECT_EQ(cue_of_frame(150), "cue:race:2");
}

TEST_F(ScriptedSteps, HelpsPlayerTwoOnce) {
    Player& p = guest(5.0f, 7.0f);
    p.down = 1;
    nettest_run(50);
    EXPECT_EQ(nettest_helped, 1);
    EXPECT_FLOAT_EQ(hiker_state.x, 5.0f);
    EXPECT_FLOAT_EQ(hiker_state.z, 7.0f);
    EXPECT_EQ(p.down, 0);
    // Down a second time: not helped again, the host stays where it was.
    p.down = 1;
    p.x = 30.0f;
    nettest_run(51);
    EXPECT_FLOAT_EQ(hiker_state.x, 5.0f);
    EXPECT_EQ(p.down, 1);
}

// The feed watch passes over birds, the bear, the horse and the dead, tries again every frame and sends
// the first animal that qualifies to eat the guest's feed at once.
TEST_F(ScriptedSteps, FeedWatch) {
    things.resize(2);
    things[0] = Thing{};
    things[0].kind = 7, things[0].active = 1, things[0].owner = 0;  // the host's own feed
    things[1] = Thing{};
    things[1].kind = 7, things[1].active = 1, things[1].owner = 2, things[1].x = 30.0f, things[1].z = 40.0f;
    list_things();
    animals.resize(5);
    const int species[] = {6, 2, 9, 0, 3};
    for (size_t i = 0; i < animals.size(); ++i) {
        animals[i] = Animal{};
        animals[i].sp = species[i];
        animals[i].alive = 1;
        animals[i].alert = 50.0f;
        animals[i].timer = 10.0f;
    }
    animals[3].alive = 0;
    animal_list.assign({&animals[0], &animals[1], &animals[2], &animals[3]});
    for (int f = 60; f < 63; ++f) nettest_run(f);
    EXPECT_EQ(nettest_feed_sent, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(animals[(size_t)i].target, nullptr) << i;
    animal_list.push_back(&animals[4]);
    nettest_run(63);
    EXPECT_EQ(nettest_feed_sent, 1);
    const Animal& fox = animals[4];
    EXPECT_EQ(fox.target, &things[1]);
    EXPECT_EQ(fox.state, 4);
    EXPECT_FLOAT_EQ(fox.timer, -1.0f);
    EXPECT_FLOAT_EQ(fox.x, 30.0f);
    EXPECT_FLOAT_EQ(fox.z, 40.0f);
    EXPECT_FLOAT_EQ(fox.alert, 0.0f);
}

// The verdict cue goes 90 frames after the first frame past 280 with company, once.
TEST_F(ScriptedSteps, VerdictCueAfterTheRejoin) {
    nettest_run(281);
    EXPECT_EQ(nettest_rejoin_frame, -1) << "alone";
    guest(1.0f, 1.0f);
    nettest_run(280);
    EXPECT_EQ(nettest_rejoin_frame, -1) << "not past the new trip";
    nettest_run(290);
    EXPECT_EQ(nettest_rejoin_frame, 290);
    nettest_run(300);
    EXPECT_EQ(nettest_rejoin_frame, 290);
    EXPECT_EQ(cue_of_frame(379), "");
    EXPECT_EQ(cue_of_frame(380), "cue:verdict");
    EXPECT_EQ(nettest_verdict_sent, 1);
}

TEST_F(ScriptedSteps, GuestCues) {
    nettest_role = 2;
    party_mode = 2;
    net_role = 3;
    net_self_pid = 2;
    // No queue yet: nothing happens.
    nettest_guest_step();
    EXPECT_EQ(nettest_cues.capacity(), 0u);
    // Five huckleberries in the pack: the feed leaves none and one feed on the ground, the fed flag clear.
    pack_counts[1] = 5;
    trip_fed = 1;
    nettest_cue_push("cue:feed");
    nettest_guest_step();
    EXPECT_EQ(pack_counts[1], 0);
    EXPECT_EQ(trip_fed, 0);
    ASSERT_EQ(thing_list.size(), 1u);
    EXPECT_EQ(thing_list[0]->kind, 7);
    EXPECT_EQ(thing_list[0]->active, 1);
    // Walking and the arm move nothing before job 4 is taken here, or after it is done.
    Thing lost{};
    lost.kind = 14;
    lost.active = 1;
    side_hiker.thing = &lost;
    side_hiker.x = 50.0f;
    side_hiker.z = 60.0f;
    hiker_state.x = hiker_state.z = 0.0f;
    for (int state : {0, 2}) {
        side_job_state.state[4] = state;
        nettest_cue_push("cue:walk");
        nettest_cue_push("cue:arm");
        nettest_guest_step();
        EXPECT_FLOAT_EQ(hiker_state.x, 0.0f) << state;
    }
    side_job_state.state[4] = 1;
    nettest_cue_push("cue:walk");
    nettest_guest_step();
    EXPECT_FLOAT_EQ(hiker_state.x, 52.0f);
    EXPECT_FLOAT_EQ(hiker_state.z, 60.0f);
    // The race by its prefix: -1 picks the own second plant, of which there is none here; unknown
    // lines and near-misses are ignored.
    nettest_race_id = 7;
    nettest_cue_push("cue:race:-1");
    nettest_cue_push("cue:dance");
    nettest_cue_push("cue:verdict2");
    nettest_guest_step();
    EXPECT_EQ(nettest_race_id, -1);
    EXPECT_EQ(nettest_verdict_asked, 0);
    // The first snapshot is kept; a later one changes nothing.
    clock_day = 3;
    nettest_cue_push("cue:snapshot");
    nettest_guest_step();
    ASSERT_TRUE(nettest_snapshot_text.has_value());
    const std::string kept = *nettest_snapshot_text;
    EXPECT_EQ(kept.find(" day "), std::string::npos) << kept;
    clock_day = 4;
    nettest_cue_push("cue:snapshot");
    nettest_cue_push("cue:verdict");
    nettest_guest_step();
    EXPECT_EQ(*nettest_snapshot_text, kept);
    EXPECT_EQ(nettest_verdict_asked, 1);
    EXPECT_TRUE(nettest_cues.empty());
}

// The snapshot's pieces on both sides, from small situations.
TEST_F(ScriptedSteps, SnapshotPieces) {
    struct Case {
        const char* what;
        int role;        // test role
        int net;         // net role
        int down;        // the own down flag
        const char* rescuer;
        float need;
        int own_feeds;   // uneaten own feeds on the ground
        const char* has;  // a piece (or a run of pieces) the text holds
        const char* lacks;
        int has_count;
    } cases[] = {
        {"left the party", 2, 0, 0, "Hosta", 50.0f, 0, " not live (state 0: the host left) sees 1 players", "", 1},
        {"never helped", 2, 3, 0, "", 0.0f, 0, " not helped up (down 0, by '') a need at 0 after the hand up", "", 1},
        {"still down", 2, 3, 1, "Hosta", 50.0f, 0, " not helped up (down 1, by 'Hosta')", " a need at", 1},
        {"helped by the host", 2, 3, 0, "Hosta", 35.9f, 0, " not helped up", " a need at", 0},
        {"weak after the help", 2, 3, 0, "Hosta", 12.7f, 0, " a need at 12 after the hand up", "", 1},
        {"two uneaten feeds", 2, 3, 0, "Hosta", 50.0f, 2, " the eaten feed is still here", "", 2},
        {"take never named (guest)", 2, 3, 0, "Hosta", 50.0f, 0, " the take was not granted", "", 1},
        {"take never named (host)", 1, 1, 0, "", 0.0f, 0, " the guest's take did not reach the host", " not helped", 1},
        {"host with its guest", 1, 1, 0, "", 0.0f, 0, " no guest body heard '' never saw the guest go down", " no pid 2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ply_clear();
        if (c.net != 0) {
            Player& p = guest(0.0f, 0.0f);
            if (c.role == 2) p.pid = 1;  // on a guest the other hiker is the host
        }
        nettest_role = c.role;
        net_role = c.net;
        party_mode = c.role == 1 ? 1 : 2;
        party_end_reason = "the host left";
        host_name = "Hosta";
        clock_day = 3;
        nettest_last_line = c.role == 1 ? "" : "from the host";
        party_flags.downed = c.down;
        downed_state.last_rescuer = c.rescuer;
        downed_state.lowest_need = c.need;
        thing_list.clear();
        things.assign((size_t)c.own_feeds, Thing{});
        for (Thing& t : things) t.kind = 7, t.active = 1, t.owner = 0;
        list_things();
        const std::string s = nettest_snapshot();
        if (c.has_count == 0) {
            EXPECT_EQ(s.find(c.has), std::string::npos) << s;
        } else {
            EXPECT_EQ(count_of(s, c.has), c.has_count) << s;
        }
        if (*c.lacks) {
            EXPECT_EQ(s.find(c.lacks), std::string::npos) << s;
        }
        // What the set-up settles never shows on a live guest.
        if (c.role == 2 && c.net == 3) {
            for (const char* piece : {" not live", " sees 1", " host is called", " day ", " a guest owns", " heard "})
                EXPECT_EQ(s.find(piece), std::string::npos) << piece << " in " << s;
        }
    }
}

TEST_F(ScriptedSteps, VerdictLines) {
    nettest_role = 2;
    EXPECT_EQ(nettest_scripted_verdict(), "NETTEST GUEST FAILED: no snapshot was taken");
    nettest_snapshot_text = "";
    EXPECT_EQ(nettest_scripted_verdict(), "NETTEST GUEST OK");
    nettest_snapshot_text = " the host's body is not drawn here";
    EXPECT_EQ(nettest_scripted_verdict(), "NETTEST GUEST FAILED: the host's body is not drawn here");
    // Without a kept snapshot the host judges from what it holds now.
    nettest_role = 1;
    nettest_snapshot_text.reset();
    Player& p = guest(3.0f, 4.0f);
    p.name = "Gus";
    nettest_last_line = "from the guest";
    nettest_helped = nettest_feed_sent = 1;
    Thing taken{};
    taken.kind = 23;
    taken.active = 0;
    taken.owner = -1;
    thing_list.push_back(&taken);
    claim_list.clear();
    nettest_take_id = 0;
    EXPECT_EQ(nettest_scripted_verdict(), "NETTEST HOST FAILED: guest is called 'Gus'");
    p.name = "Guesto";
    EXPECT_EQ(nettest_scripted_verdict(), "NETTEST HOST OK");
    // A snapshot kept before the new trip wins over the party that formed again.
    nettest_snapshot_text = " no guest body";
    EXPECT_EQ(nettest_scripted_verdict(), "NETTEST HOST FAILED: no guest body");
}

}  // namespace
