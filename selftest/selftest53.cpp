// Test 53: what the four wheels offer from a known pack, and what letting go on them does: a slice of
// the eat wheel eats, a slice of feed leaves one, a long middle press of a food wheel does nothing,
// and paging past a wheel's last page goes on to the next wheel and back.
#include <string>

#include "game/items/items.h"
#include "game/items/radial.h"
#include "game/life/vehicles.h"
#include "game/trip/needs.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr int K_BERRIES = 1, K_TROUT = 2, K_LURE = 8, K_BATTERY = 16, K_RING = 59;

// The last entry of the built list of that kind (and mode, when mode >= 0); -1 when none.
int entry_of(int kind, int mode) {
    int at = -1;
    for (int i = 0; i < radial_state.n; ++i)
        if (radial_state.entries[i].kind == kind && (mode < 0 || radial_state.entries[i].mode == mode)) at = i;
    return at;
}

// Releases a wheel opened on the category with the slot highlighted, held open for held seconds.
void release_on(int category, int slot, float held) {
    radial_state.category = category;
    radial_open();
    radial_state.slot = slot;
    radial_state.time_open = held;
    radial_build(radial_state.category);
    radial_choose(radial_state.n);
}

}  // namespace

int selftest53() {
    selftest_fresh_trip("tavrin");
    pack_counts[K_BERRIES] = 5;
    pack_counts[K_TROUT] = 1;
    pack_counts[K_LURE] = 1;
    pack_counts[K_RING] = 1;
    pack_counts[K_BATTERY] = 1;

    radial_state.category = 1;
    radial_build(1);
    const int berry_slot = entry_of(K_BERRIES, -1);
    const int berries = berry_slot >= 0;
    // The trout's own entry: any second entry would pass a count check without it.
    const int trout = entry_of(K_TROUT, -1) >= 0;
    radial_build(2);
    const int feed_slot = entry_of(K_BERRIES, 1);
    const int feed = feed_slot >= 0;
    const int lure = entry_of(K_LURE, -1) >= 0;
    radial_build(3);
    const int ring = radial_state.n == 1 && radial_state.entries[0].kind == K_RING;
    radial_build(0);
    const int battery = entry_of(K_BATTERY, -1) >= 0;

    needs.food = 40.0f;
    release_on(1, berry_slot, 0.1f);
    const int ate = pack_counts[K_BERRIES] == 4 && needs.food > 40.0f;

    release_on(ride_mode != 0 ? 0 : 2, feed_slot, 0.1f);
    const int left = pack_counts[K_BERRIES] == 3;

    const int before = pack_counts[K_BERRIES];
    release_on(1, -1, 0.8f);
    const int safe = pack_counts[K_BERRIES] == before;

    radial_state.category = 0;
    radial_state.page = 0;
    radial_page_step(+1);
    const int next = radial_state.category == 1 && radial_state.page == 0;
    radial_page_step(-1);
    const int back = radial_state.category == 0;

    radial_state.open = 0;
    radial_state.category = 0;
    selftest_say("selftest53: eat wheel has berries " + selftest_str(berries) + " and the trout " + selftest_str(trout) +
                 "; lures wheel has berries as feed " + selftest_str(feed) + " and the lure " + selftest_str(lure) +
                 "; camp wheel has the ring " + selftest_str(ring) + "; tools wheel has the battery " + selftest_str(battery) +
                 "; ate from a slice " + selftest_str(ate) + ", left feed " + selftest_str(left) + ", a middle tap is safe " +
                 selftest_str(safe) + "; paging on reaches the next wheel " + selftest_str(next) + " and back " + selftest_str(back));
    return berries && trout && feed && lure && ring && battery && ate && left && safe && next && back;
}
