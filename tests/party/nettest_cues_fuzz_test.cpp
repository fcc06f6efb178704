// A guest's cue handling over lines of any text from the host: the race id is read from whatever
// follows "cue:race:", near-misses of the other cues are ignored, and no id reaches past the lists.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/camp/world_things.h"
#include "game/items/items.h"
#include "game/trip/toast.h"
#include "party/net_role.h"
#include "party/nettest.h"
#include "party/party_play.h"
#include "party/players.h"

namespace {

TEST(NetTestCuesFuzz, GuestTakesAnyCueLine) {
    ply_init();
    ply_clear();
    std::vector<Thing> plants(3);
    for (Thing& t : plants) {
        t = Thing{};
        t.kind = 23;
        t.active = 1;
        t.owner = -1;
    }
    const std::vector<Thing*> keep = thing_list;
    thing_list.clear();
    for (Thing& t : plants) thing_list.push_back(&t);
    claim_list.clear();
    nettest_role = 2;
    net_role = 3;  // a guest's claims go to the host, here to no peer
    party_mode = 2;
    net_self_pid = 2;
    for (int& c : pack_counts) c = 0;
    std::mt19937 rng(76);
    const char* heads[] = {"cue:race:", "cue:race", "cue:take", "cue:print2", "cue:verdic", "cue:", "cue:snapshot "};
    const std::string alphabet = "0123456789-+ x\t\n\xff";
    for (int k = 0; k < 20000; ++k) {
        std::string line = heads[rng() % (sizeof heads / sizeof heads[0])];
        const int n = (int)(rng() % 24);
        for (int i = 0; i < n; ++i) line += alphabet[rng() % alphabet.size()];
        nettest_take_id = (int)(rng() % 8) - 2;
        nettest_cue_push(line);
        nettest_guest_step();
        // Whatever the line said, nothing was gathered and the race never names past the lists.
        for (int c : pack_counts) ASSERT_EQ(c, 0) << line;
        ASSERT_TRUE(nettest_race_item >= -1 && nettest_race_item < ITEM_KINDS) << line;  // -1: a type that yields nothing
        ASSERT_EQ(nettest_race_landed(), 0) << line;
        ASSERT_EQ(nettest_verdict_asked, 0) << line;
        ASSERT_FALSE(nettest_snapshot_text.has_value()) << line;
    }
    thing_list = keep;
    claim_list.clear();
    nettest_cues.clear();
    nettest_take_id = nettest_race_id = -1;
    nettest_race_item = nettest_race_count = 0;
    nettest_role = -1;
    net_role = 0;
    party_mode = 0;
    net_self_pid = 0;
    toast_clear();
}

}  // namespace
