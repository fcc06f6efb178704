// Test 44: the house purse paid for the Ledger and the trophies, yard furniture bought, placed,
// turned and stored, the yard kept across a new trip and a reload, a pre-housing home back-paid once,
// and a read-only home that refuses to buy, place or store.
#include <string>

#include "game/camp/world_things.h"
#include "game/quests/house.h"
#include "game/trip/home.h"
#include "game/trip/trip_start.h"
#include "runtime/files.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

// Plays one home through earning, spending, furnishing and reloading, with each stage resting on
// the purse and yard the previous one left in home_state. selftest_count_furniture and heading_of
// look at the things standing in the world, so a placement is checked there and not only in the
// saved fields. Yard pieces carry the id YARD_ID_FIRST plus their spot, for eight spots. Later the
// home file is replaced by an older one, so nothing from the earlier stages carries past that
// point.
int selftest_count_furniture() {
    int n = 0;
    for (const Thing* t : thing_list)
        if (t && t->active && (t->kind == 33 || t->kind == 18) && t->id >= YARD_ID_FIRST && t->id <= YARD_ID_FIRST + 7)
            ++n;
    return n;
}

namespace {

// Bushes count their ids from 1000 too, so the yard piece is told by its kind as well.
float heading_of(int id) {
    for (const Thing* t : thing_list)
        if (t && t->active && (t->kind == 33 || t->kind == 18) && t->id == id) return t->yaw;
    // A missing piece reads as 0 both before and after a turn, so the two headings are equal and
    // the turn isn't counted.
    return 0.0f;
}

}  // namespace

int selftest44() {
    selftest_clean_home();
    selftest_fresh_trip("tavrin");
    // Stages are joined with &=, so a failed one doesn't keep the later ones from running and
    // logging. This works because each operand is a plain 0 or 1.
    int pass = 1;

    home_ledger_sign();
    // The ledger pays 100 and the bronze trophy another 100, while the same trophy added again
    // pays nothing, which makes 200. Raising it to grade 2 adds 300, for 500 in all.
    const int ledger = home_state.purse;
    home_trophy_add("survey:1", "The Raided Camp", 0);
    home_trophy_add("survey:1", "The Raided Camp", 0);
    const int bronze = home_state.purse;
    home_trophy_add("survey:1", "The Raided Camp", 2);
    const int gold = home_state.purse;
    selftest_say("selftest44: purse -> the ledger " + selftest_str(ledger) + ", a bronze survey banked twice " + selftest_str(bronze) +
                 ", raised to gold " + selftest_str(gold));
    pass &= ledger == 100 && bronze == 200 && gold == 500;

    yard_items_init();
    const int chair = yard_buy(0) ? 1 : 0;
    const int ring = yard_buy(3) ? 1 : 0;
    const int p = home_state.purse;
    // The price list is compared with the purse and the total is pinned too: 500 less 320 means
    // the chair and the ring cost 180 together.
    const int spent = p == gold - yard_items.price[0] - yard_items.price[3] && p == 320;
    // The purse is cut to 10 just for the refusal and put back afterwards, because the reload
    // check below expects p again.
    home_state.purse = 10;
    const int owned_bench = home_state.owned[1];
    const int bench = !yard_buy(1) && home_state.purse == 10 && home_state.owned[1] == owned_bench;
    home_state.purse = p;
    selftest_say("selftest44: bought a chair " + selftest_str(chair) + " and a fire ring " + selftest_str(ring) + ", the purse spent " +
                 selftest_str(spent) + ", a bench with $10 refused " + selftest_str(bench));
    pass &= chair && ring && spent && bench;

    const int spots = yard_spots.count;
    // The first argument is the spot and the second the item. Spot 0 takes the chair and then
    // refuses the ring, spot 1 takes the ring, and spot 2 gets no chair because the only one owned
    // is already out.
    const int chairout = yard_place(0, 0) ? 1 : 0;
    const int taken = !yard_place(0, 3);
    const int ringout = yard_place(1, 3) ? 1 : 0;
    const int second = !yard_place(2, 0);
    const int pieces = selftest_count_furniture();
    const float a = heading_of(YARD_ID_FIRST);
    const int turn_made = yard_turn(0) ? 1 : 0;
    const float b = heading_of(YARD_ID_FIRST);
    const int turned = turn_made && b != a;
    const int stored = yard_store(1) ? 1 : 0;
    const int left = selftest_count_furniture();
    selftest_say("selftest44: " + selftest_str(spots) + " spots; chair out " + selftest_str(chairout) + ", a taken spot refused " +
                 selftest_str(taken) + ", fire ring out " + selftest_str(ringout) + ", no second chair to place " + selftest_str(second) + "; " +
                 selftest_str(pieces) + " pieces stand; turned " + selftest_str(turned) + "; stored the ring " + selftest_str(stored) + ", " +
                 selftest_str(left) + " left");
    pass &= spots >= 3 && chairout && taken && ringout && second && pieces == 2 && turned && stored && left == 1;

    trip_start();
    const int stands = selftest_count_furniture();
    // home_load comes first in the chain, so the fields after it are read from the file. Spot 0
    // holds item 0 turned once, and -1 marks spot 1 as empty after the ring was stored.
    const int kept = home_load() && home_state.yard_item[0] == 0 && home_state.yard_turns[0] == 1 &&
                     home_state.yard_item[1] == -1 && home_state.owned[3] == 1 && home_state.purse == p;
    selftest_say("selftest44: after a new trip " + selftest_str(stands) + " piece stands; after a reload the yard and purse are kept " +
                 selftest_str(kept));
    pass &= stands == 1 && kept;

    // This home has no purse or yard fields, so loading it must work out the pay from the signed
    // ledger and the two grades.
    const char* fixture =
        "{\"home_version\":2,\"game\":\"tavrin-lake\",\"ledger_signed\":true,\"trophies\":[{\"run\":\"survey:1\","
        "\"title\":\"A\",\"grade\":1},{\"run\":\"survey:2\",\"title\":\"B\",\"grade\":0}]}";
    const int written = file_write_atomic(home_path(), fixture);
    // The backup still belongs to the previous home; with it gone, the load can't fall back on
    // that one.
    file_delete(home_bak_path());
    home_load();
    // The pay is 100 for the ledger, 200 for grade 1 and 100 for grade 0, so 400. After a save and
    // a second load it must still be 400 and not 800.
    const int d1 = home_state.purse;
    home_save();
    home_load();
    const int d2 = home_state.purse;
    const int first = written && d1 == 400, again = d2 == 400;
    selftest_say("selftest44: a pre-housing home -> back-paid " + selftest_str(d2) + " " + selftest_str(first) +
                 ", and not again on the next load " + selftest_str(again));
    pass &= first && again;

    home_state.read_only = 1;
    int refused = !yard_buy(2);
    if (refused) refused = !yard_place(3, 0);
    if (refused) refused = !yard_store(0);
    // Unlocked again before the clean-up, so the flag set by hand doesn't carry over into it.
    home_state.read_only = 0;
    selftest_say("selftest44: a read-only home refuses to buy, place or store " + selftest_str(refused));
    pass &= refused;

    selftest_ledger_clean_up();
    return pass;
}
