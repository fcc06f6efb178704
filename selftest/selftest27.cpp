// Test 27: the town's prices cannot be played for money, reputation helps both ways, the newcomer
// surcharge stays mild, raw gatherables keep their order, and day-one money buys a first piece of gear.
#include <string>

#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/prices.h"
#include "game/life/town.h"
#include "game/quests/standing.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// Sets the global vendor, reputation and wanted table by hand, then asks the real price functions
// what they charge and pay. The first pass searches each vendor's stock for an item that sells
// back at no loss; the later ones compare prices at reputation 0 and 100 and against the base
// prices. The price calls take only an item kind, so the globals must be set before each reading.
// Reputation is put back before the gear count, which reads only the table.
constexpr int K_FIREWOOD = 0, K_TROUT_COOKED = 3, K_JACKET = 19, K_CHANTERELLES = 31, K_PUFFBALL = 32;

// A negative entry ends a vendor's list early, so anything after it is not stock. A vendor number
// outside the table stocks nothing.
bool stocks(int vendor, int kind) {
    if (vendor < 0 || vendor >= (int)vendor_stock.size()) return false;
    for (int k : vendor_stock[(size_t)vendor]) {
        if (k < 0) break;
        if (k == kind) return true;
    }
    return false;
}

}  // namespace

int selftest27() {
    selftest_fresh_trip("tavrin");
    const int rep_kept = rep;

    int loops = 0;
    std::string first;
    for (int v = 0; v < VENDORS; ++v) {
        vendor_current = v;
        for (int k = 0; k < ITEM_KINDS; ++k) {
            if (!stocks(v, k)) continue;
            // Eleven reputations are tried, 0 to 100 in tens, and each one that fails counts as a
            // separate way.
            for (int r = 0; r <= 100; r += 10) {
                rep = r;
                weekly_wanted();
                // Puts the item in the first of the vendor's three wanted slots, so the offer is
                // read with the item on that list. It follows weekly_wanted so that call cannot
                // replace the entry.
                if (wanted_state.table) wanted_state.table[v * 3] = k;
                const int sell = item_offer_price(k), ask = item_shop_price(k);
                // Breaking even counts as a loop too: buying at $10 and selling at $10 is not
                // skipped.
                if (sell < ask) continue;
                // The count is tested before it goes up, so only the first case is described in
                // the report.
                if (!loops++)
                    first = item_table.names[k] + " at rep " + selftest_str(r) + " (buy $" + selftest_str(ask) + ", sell $" + selftest_str(sell) + ")";
            }
        }
    }
    wanted_state.week = -1;
    selftest_say("selftest27: " + selftest_str(loops) + " way(s) to buy from a vendor and sell it back for more " + first);

    vendor_current = -1;
    rep = 0;
    const int ask0 = item_shop_price(K_JACKET), sell0 = item_offer_price(K_TROUT_COOKED);
    rep = 100;
    const int ask100 = item_shop_price(K_JACKET), sell100 = item_offer_price(K_TROUT_COOKED);
    selftest_say("selftest27: a jacket costs $" + selftest_str(ask0) + " at rep 0 and $" + selftest_str(ask100) +
                 " at rep 100; a cooked trout fetches $" + selftest_str(sell0) + " then $" + selftest_str(sell100));
    int pass;
    if (ask100 < ask0) {
        // The loop search enters the result here; the checks after this can only clear it.
        pass = loops == 0;
    } else {
        selftest_say("selftest27: reputation does not make buying cheaper");
        pass = 0;
    }
    if (sell0 >= sell100) {
        selftest_say("selftest27: reputation does not make selling better");
        pass = 0;
    }

    rep = 0;
    // Both sides are cast because whole-number division would hide the surcharge: 130 / 100 would
    // give 1 and pass. With a base of $80, the limit is $100.
    if ((float)ask0 / (float)item_table.price[K_JACKET] > 1.25f) {
        selftest_say("selftest27: the newcomer surcharge is punishing");
        pass = 0;
    }

    const int f = item_offer_price(K_FIREWOOD), c = item_offer_price(K_CHANTERELLES), p = item_offer_price(K_PUFFBALL);
    selftest_say("selftest27: raw at rep 0 - firewood $" + selftest_str(f) + " (base $" + selftest_str(item_table.price[K_FIREWOOD]) +
                 "), chanterelles $" + selftest_str(c) + " (base $" + selftest_str(item_table.price[K_CHANTERELLES]) + "), puffball $" +
                 selftest_str(p) + " (base $" + selftest_str(item_table.price[K_PUFFBALL]) + ")");
    // Ties pass; only a reversed pair fails.
    if (p < c || c < f) {
        selftest_say("selftest27: raw material has lost its ordering");
        pass = 0;
    }
    // The half is rounded down, so with a base of $9 an offer of $4 passes and $5 fails.
    if (item_table.price[K_PUFFBALL] / 2 < p) {
        selftest_say("selftest27: raw material has become an income");
        pass = 0;
    }
    rep = rep_kept;

    int affordable = 0;
    for (int line = 0; line < GEAR_LINES; ++line) {
        // Prices lie in rows of GEAR_TIERS per gear line, so this index is the first tier of the
        // line. A price below 1 is not counted as affordable.
        const int price = gear_table.price[line * GEAR_TIERS];
        if (price >= 1 && price <= 40) ++affordable;
    }
    selftest_say("selftest27: on day one $40 buys " + selftest_str(affordable) + " of the tier-1 pieces outright");
    if (!affordable) {
        selftest_say("selftest27: day one cannot buy anything at all");
        return 0;
    }
    return pass;
}
