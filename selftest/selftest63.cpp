// Test 63: a guest takes the host's animals - the first record sets the own valley aside and makes a
// copy in the host's coat and size, the nearby message places it, the host's word about a feed and a
// snare credits and fills the guest's own, the copy in the snare is found by it, and the own valley
// comes back.
#include <string>

#include "game/camp/camp_objects.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/items.h"
#include "game/life/behaviour.h"
#include "game/life/species.h"
#include "game/trip/trip_state.h"
#include "party/animal_copies.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/placed_things.h"
#include "render3d/models/actor.h"
#include "render3d/scene/terrain_height.h"
#include "selftest/party_harness.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr int COPY_NID = 9999;
constexpr int HORSE = 9, MULE_DEER = 0, SNOWSHOE_HARE = 5;
constexpr int K_BERRIES = 1, K_SNARE = 10;

Thing* newest_thing() { return thing_list.empty() ? nullptr : thing_list.back(); }

// The host's word about a feed or a snare, into the guest's handler.
void catch_word(int what, int species, const Thing* t) {
    msg_begin();
    msg_write_int(what);
    msg_write_int(species);
    msg_write_real(t ? t->x : 0.0f);
    msg_write_real(t ? t->z : 0.0f);
    selftest_net_loopback();
    snare_on_catch(0);
}

}  // namespace

int selftest63() {
    selftest_party_guest();
    const int count = (int)animal_list.size();
    const Animal* chosen = nullptr;
    for (const Animal* a : animal_list)
        if (a && !species_table.bird[a->sp] && a->sp != HORSE) {
            chosen = a;
            break;
        }

    // The host's record of the chosen animal, under a net id no valley animal has.
    int born = 0, placed = 0;
    Animal* copy = nullptr;
    if (chosen) {
        animal_write_full(chosen);
        net_put_u32(msg_out.buf, 0, (uint32_t)COPY_NID);
        selftest_net_loopback();
        animal_on_snapshot();
        copy = animal_by_nid(COPY_NID);
        born = animal_copies_on() && copy && animal_list.size() == 1 && copy->variant == chosen->variant &&
               copy->scale == chosen->scale && copy->sp == chosen->sp && chosen->actor && !chosen->actor->visible;

        // Where the host says it is.
        const float x = hiker_state.x + 12.0f, z = hiker_state.z;
        msg_begin();
        msg_write_int(1);
        msg_write_int(COPY_NID);
        msg_write_real(x);
        msg_write_real(terrain_height(x, z));
        msg_write_real(z);
        msg_write_real(0.0f);
        msg_write_real(1.5f);
        msg_write_int(1 | 3 << 8);
        selftest_net_loopback();
        animal_on_nearby();
        animal_copies_update(6554 / 65536.0f);
        copy = animal_by_nid(COPY_NID);
        placed = copy && copy->net_on && copy->actor && copy->actor->visible && copy->x == x && copy->z == z &&
                 copy->state == 1;
    } else {
        selftest_say("selftest63: the valley has no animal to copy");
    }
    selftest_say("selftest63: a copy born with the host's coat and size " + std::to_string(born) +
                 "; placed where the host said " + std::to_string(placed));

    // A teammate's feed eaten.
    trip_fed = 0;
    animal_feed(K_BERRIES);
    Thing* feed = newest_thing();
    catch_word(1, MULE_DEER, feed);
    const int credit = trip_fed && feed && feed->kind == 7 && !feed->active && (wildlife_masks.fed_mask >> MULE_DEER & 1);

    // The host's word fills the own snare; the copy held there is found by it.
    pack_counts[K_SNARE] = 1;
    camp_object_place(K_SNARE);
    Thing* snare = newest_thing();
    const int snare_ok = snare && snare->kind == 9;
    catch_word(2, SNOWSHOE_HARE, snare_ok ? snare : nullptr);
    const int filled = snare_ok && snare->id == SNOWSHOE_HARE + 1;
    int tagged = 0;
    copy = animal_by_nid(COPY_NID);
    if (copy && snare_ok) {
        copy->state = 5;
        copy->nx = snare->x;
        copy->nz = snare->z;
        const Animal* held = animal_snared_at(snare);
        tagged = held && held->nid == COPY_NID;
    }
    selftest_say("selftest63: a teammate's credit for the feed " + std::to_string(credit) + "; the host's word fills the snare " +
                 std::to_string(filled) + "; the copy in it can be tagged " + std::to_string(tagged));

    // The own valley back, as leaving gives it.
    animals_restore();
    const int back = (int)animal_list.size() == count;
    selftest_say("selftest63: leaving gives back the " + std::to_string(count) + " animals of this player's own valley " +
                 std::to_string(back));

    party_leave();
    selftest_fresh_trip("tavrin");
    return born && placed && credit && filled && tagged && back;
}
