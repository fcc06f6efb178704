// Damaged and hostile trip and home texts through the bracket test, the checks, every conversion
// step and the readers: nothing reads out of bounds, whatever the file holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "game/camp/camp.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/trip/game_start.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "runtime/json.h"
#include "runtime/rnd.h"
#include "runtime/userdir.h"
#include "tests/support/tmpdir.h"

namespace {

// Each round takes a well-formed text, damages a copy with random edits, parses it and passes it
// on when the root is still an object. Few values are compared, so a round mainly fails by
// crashing, hanging or leaving a contract slot out of range. Both tests seed the shared random
// generator with a fixed number, which makes a failing round repeatable. The readers write into
// the game's globals, so the tables must exist before the trip rounds start, and that test puts
// the globals back at its end.
std::string seed_trip(int version) {
    std::string inv;
    for (int i = 0; i < 66; ++i) inv += (i ? "," : "") + std::to_string(i % 5);
    std::string quests, side;
    for (int i = 0; i < 38; ++i) quests += (i ? "," : "") + std::to_string(i % 4);
    for (int i = 0; i < 24; ++i) side += (i ? "," : "") + std::string(i == 2 ? "1" : "0");
    return "{\"version\":" + std::to_string(version) + ",\"day\":4,\"hours\":9500,\"inv\":[" + inv +
           "],\"money\":2147483000,\"quests\":[" + quests + "],\"party_quests\":[" + quests + "],\"side\":[" + side +
           "],\"map\":\"" + std::string(4096, '1') + "\",\"gear\":[1,2,3],\"picked\":[1,2],\"photos\":[{\"file\":"
           "\"../../x\\\\\\\"y\",\"day\":2}],\"party_key\":\"a/b\",\"swim\":1,\"run_pending\":7,\"stations\":[{\"up\":0},{\"up\":1,\"in\":3},{},"
           "{\"up\":1,\"in\":7,\"slots\":[{\"in\":999,\"st\":1,\"t\":5000},{\"in\":22,\"st\":-3}]}],\"effects\":"
           "[{\"k\":8,\"m\":-5000,\"t\":360000,\"l\":\"The runs\"},{\"k\":99}],\"tarp\":1,\"cabin\":1,\"ring_x\":1000,"
           "\"ring_z\":-2000,\"pins\":[12345,-7000,3,1,4,\"Berries\",-1,2,99,-4,5,7,1],\"pin_active\":1,"
           "\"contracts\":[4,2,3,0,20,3,0,1,1,12,1,0,40,5,0,1,7,9,9,9,9,9,9,9],\"ct_total\":3}";
}

std::string mutate(const std::string& s) {
    std::string t = s;
    // One to eight edits. The loop also stops once a cut has left nothing, because there would be
    // no position left to pick.
    const int flips = 1 + rnd_below(8);
    for (int k = 0; k < flips && !t.empty(); ++k) {
        const int at = rnd_below((int)t.size());
        switch (rnd_below(4)) {
            case 0: t[at] = (char)rnd_below(256); break;
            // Takes out 0 to 15 characters. The count may run past the end, where erase stops by
            // itself.
            case 1: t.erase((size_t)at, (size_t)rnd_below(16)); break;
            // The literal holds 19 characters, so the draw covers them all and stays off the
            // closing zero. They are the ones that change JSON structure or numbers.
            case 2: t.insert((size_t)at, 1, "{}[]\",:\\0123456789-"[rnd_below(19)]); break;
            default: t.resize((size_t)at); break;
        }
    }
    return t;
}

TEST(TripFileFuzz, MutatedTripsNeverBreakTheChecksOrReaders) {
    tvtest::TmpDir dir("tv-trip-fuzz");
    tvtest::EnvGuard appdata("APPDATA", dir.path.c_str());
    maps_register();
    species_init();
    quests_init();
    contracts_init();
    // Seeded after the tables are built, so numbers drawn during set-up cannot shift the rounds.
    rnd_seed(4242);
    for (int round = 0; round < 1500; ++round) {
        // Versions run from 1 to 7, one past the newest format the game reads, so the refusal is
        // reached too.
        const std::string text = mutate(seed_trip(1 + round % 7));
        // The result is dropped on purpose: the parser also has to survive texts that this test
        // would turn away.
        json_text_balanced(text);
        Val v = json_parse(text);
        if (v.tag != JSON_OBJ) continue;
        if (trip_version_check(v)) {
            trip_read_world(v);
            trip_read_player(v);
            trip_read_stats(v);
            for (int slot = 0; slot < CONTRACT_SLOTS; ++slot) {
                // Whatever numbers "contracts" held, the readers must leave slots that
                // contract_text can use on the next line.
                ASSERT_TRUE(contract_slot_valid(contract_slots[slot]));
                contract_text(slot);
            }
            quests_recheck();
        }
        for (int k = 1; k <= 5; ++k) {
            // Parsed afresh for each starting format, since trip_migrate changes the value it is
            // given. The format is forced here, whatever the text claims.
            Val w = json_parse(text);
            if (w.tag == JSON_OBJ) trip_migrate(w, k);
        }
    }
    // Through the file, including texts that are not objects at all.
    for (const std::string& t : {std::string(""), std::string("\""), std::string("[[[[[[[[[["), std::string(300000, '{'),
                                 std::string("{\"version\":\"6\"}"), std::string("{\"version\":6.5}")}) {
        {
            // The inner block closes the stream, so the text is on disk before trip_text_check
            // opens the path.
            std::ofstream f(trip_path(), std::ios::binary | std::ios::trunc);
            f << t;
        }
        Val v;
        if (trip_text_check(trip_path(), &v)) trip_version_check(v);
    }
    // The tests after this one start from a camp without the rings and tarps the files set up, and
    // without the task tables.
    camp_reset();
    delete[] quest_table;
    quest_table = nullptr;
    delete[] contract_slots;
    contract_slots = nullptr;
    SUCCEED();
}

TEST(TripFileFuzz, MutatedHomesNeverBreakTheReader) {
    tvtest::TmpDir dir("tv-home-fuzz");
    tvtest::EnvGuard appdata("APPDATA", dir.path.c_str());
    home_reset();
    home_state.trophies.push_back(HomeTrophy{"survey:1", "A \"quoted\" title", 2, 1, 2, 3, 1, 400, {1, 2, 3}});
    home_state.runs = {"ledger", "survey:1"};
    home_state.wall_score[3] = 2;
    home_state.purse = 2147483600;
    std::string seed = home_to_text();
    // A trophy paid far below nothing must not wrap the purse.
    seed.replace(seed.find("\"paid\":400"), 11, "\"paid\":-2147483647");
    // Cuts from ,"house" through the first ]} after it; the 2 counts those two closing characters.
    seed.replace(seed.find(",\"house\""), seed.find("]}", seed.find(",\"house\"")) + 2 - seed.find(",\"house\""), "");
    {
        Val v = json_parse(seed);
        // The undamaged seed has to pass, or the rounds below might exercise nothing but refusals.
        ASSERT_TRUE(home_version_check(v));
        home_from_json(v);
        // The purse began 47 below the int ceiling and must stop exactly there.
        EXPECT_EQ(home_state.purse, 2147483647);
    }
    rnd_seed(777);
    for (int round = 0; round < 1500; ++round) {
        const std::string text = mutate(seed);
        json_text_balanced(text);
        Val v = json_parse(text);
        if (v.tag != JSON_OBJ) continue;
        if (home_version_check(v)) home_from_json(v);
    }
    SUCCEED();
}

}  // namespace
