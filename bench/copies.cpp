// A guest's copies of the host's valley on the generated "tavrin": animal_copies_update plus
// people_copies_update per world step with 120 animal copies and 10 people near the hiker, all moving;
// and remote_hikers_update per frame with 11 walking figures, four with lit torches. Run from the run
// folder (build/run), where the valley build and the figures find assets/kit.
#include <cmath>
#include <cstdio>

#include "bench_timing.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/items/items.h"
#include "game/life/people.h"
#include "game/life/species.h"
#include "game/trip/maps.h"
#include "party/animal_copies.h"
#include "party/dispatch.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/party_sync.h"
#include "party/people_copies.h"
#include "party/players.h"
#include "party/remote_hikers.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/terrain_height.h"

namespace {

constexpr int ANIMALS = 120;
constexpr int PEOPLE = 10;

// Plays the host without a socket: the message just written to msg_out is loaded as incoming and
// dispatched as coming from peer 0. Call it after msg_begin and all the writes.
void deliver(int kind) {
    msg_in_load(msg_out.buf, msg_out.pos);
    net_dispatch(0, msg_out.pos, kind);
}

// Every copy a little further along its circle round the hiker.
void host_positions(int step) {
    const float hx = hiker_state.x, hz = hiker_state.z;
    // At most 36 animals go in one message, each led by its own count: 120 are sent as 36, 36, 36
    // and 12.
    for (int first = 0; first < ANIMALS; first += 36) {
        const int n = ANIMALS - first < 36 ? ANIMALS - first : 36;
        msg_begin();
        msg_write_int(n);
        for (int i = first; i < first + n; ++i) {
            // The radius runs from 20 to 141 in steps of 11, so i = 13 circles at 31. The angle is
            // also sent as the fourth real.
            const float a = (float)i * 0.37f + (float)step * 0.002f, d = 20.0f + (float)(i % 12) * 11.0f;
            const float x = hx + std::cos(a) * d, z = hz + std::sin(a) * d;
            // The same number opens the kind 32 message for animal i, so the two must change
            // together.
            msg_write_int(1000 + i);
            msg_write_real(x);
            msg_write_real(terrain_height(x, z));
            msg_write_real(z);
            msg_write_real(a);
            msg_write_real(1.5f);
            msg_write_int(1 | 1 << 8 | 1 << 9);
        }
        deliver(33);
    }
    msg_begin();
    msg_write_int(PEOPLE);
    for (int i = 0; i < PEOPLE; ++i) {
        // All ten people fit in one message, on circles of radius 30 to 165. Their number i is
        // again the one that opens their kind 40 message.
        const float a = (float)i * 0.63f + (float)step * 0.003f, d = 30.0f + (float)i * 15.0f;
        const float x = hx + std::cos(a) * d, z = hz + std::sin(a) * d;
        msg_write_int(i);
        msg_write_real(x);
        msg_write_real(terrain_height(x, z));
        msg_write_real(z);
        msg_write_real(a);
        msg_write_real(1.2f);
        msg_write_int(0);
    }
    deliver(41);
}

void bench_guest_copies() {
    net_init();
    net_role = 3;
    party_mode = 2;
    net_self_pid = 2;
    // Opened before the first deliver, which names peer 0 as the sender. The address is the
    // loopback one.
    net_peer_open(0, 0x7F000001u, 40000, 1);
    for (int i = 0; i < ANIMALS; ++i) {
        msg_begin();
        // The order of the writes is the message layout, so the integers must stay ahead of the
        // reals.
        for (int w : {1000 + i, i % 9, 0, i % 4}) msg_write_int(w);
        msg_write_real(1.0f);
        msg_write_real(0.0f);
        msg_write_real(hiker_state.x);
        msg_write_real(hiker_state.z);
        msg_write_int(1);
        deliver(32);
    }
    for (int i = 0; i < PEOPLE; ++i) {
        msg_begin();
        for (int w : {i, 500 + i, 1, i % 5, i % 2, 100 + i}) msg_write_int(w);
        msg_write_real(3.0f);
        msg_write_string("Wren");
        msg_write_real(hiker_state.x);
        msg_write_real(hiker_state.z);
        msg_write_real(0.5f);
        deliver(40);
    }
    int step = 0;
    // The copies were all announced at the hiker's own position; this spreads them over their
    // circles before anything is counted or timed.
    host_positions(step);
    int copies = 0;
    for (const Animal* a : animal_list) copies += a && a->actor ? 1 : 0;
    printf("copies: %d animal copies, %d people\n", copies, (int)person_list.size());
    measure("animal_copies_update + people_copies_update, one world step", 40, 20, [&] {
        // Positions arrive every sixth step, or each 0.1 s of net_clock. Writing and dispatching
        // them is therefore part of the measured time, and an animal turns 0.012 radians between
        // two deliveries.
        if (++step % 6 == 0) host_positions(step);
        net_clock += 1.0f / 60.0f;
        animal_copies_update(1.0f / 60.0f);
        people_copies_update(1.0f / 60.0f);
    });
    // Clears the guest's copies and closes the peer, so that the next benchmark can take another
    // role in the same process.
    animals_sync_reset();
    people_sync_reset();
    net_peer_close(0);
}

void bench_remote_hikers() {
    net_role = 1;
    party_mode = 1;
    net_self_pid = 1;
    ply_init();
    ply_clear();
    // Numbers 2 to 12 make eleven players. Those divisible by 3, namely 3, 6, 9 and 12, get the
    // torch and the other hand value.
    for (int pid = 2; pid <= 12; ++pid) {
        const int s = ply_add(pid);
        Player& p = *ply_table[(size_t)s];
        p.name = "Hiker";
        p.has_look = 1;
        for (int& v : p.look) v = 0;
        p.look[0] = pid % 2;
        p.look[6] = pid % 4;
        p.hand = pid % 3 == 0 ? 14 : 13;
        p.torch = pid % 3 == 0;
    }
    int frame = 0;
    auto place = [&] {
        // Starts at slot 1, leaving slot 0 alone. Slot 1 circles at 17 and slot 11 at 107; the
        // speed is a set value, not derived from the movement.
        for (int s = 1; s < PLY_SLOTS; ++s) {
            Player& p = *ply_table[(size_t)s];
            const float a = (float)s * 0.57f + (float)frame * 0.0008f, d = 8.0f + (float)s * 9.0f;
            p.x = hiker_state.x + std::cos(a) * d;
            p.z = hiker_state.z + std::sin(a) * d;
            p.y = terrain_height(p.x, p.z);
            p.yaw = a;
            p.speed = 1.3f;
        }
    };
    // Placing and updating once before measuring keeps the work of the first update out of the
    // timing and lets the number of shown figures be printed.
    place();
    remote_hikers_update(1.0f / 60.0f);
    int shown = 0;
    for (int s = 1; s < PLY_SLOTS; ++s) shown += remote_hikers.fig[s]->active ? 1 : 0;
    printf("remote hikers: %d figures shown\n", shown);
    measure("remote_hikers_update, 11 walking figures", 40, 20, [&] {
        ++frame;
        place();
        remote_hikers_update(1.0f / 60.0f);
    });
    net_role = 0;
    // One more update runs with net_role already back at 0, before party_mode is reset.
    remote_hikers_update(1.0f / 60.0f);
    party_mode = 0;
}

}  // namespace

int main() {
    maps_register();
    model_kit_dir = "assets/kit";
    map_current = nullptr;
    // Any result but 1 ends the run, since the terrain heights and the camp position used below
    // come from the map.
    if (map_switch("tavrin") != 1) {
        printf("copies bench: could not build tavrin\n");
        return 1;
    }
    items_init();
    looks_init();
    species_init();
    // The hiker stands 60 off the camp spawn on both axes, about 85 away. Both benchmarks centre
    // their circles here, so this must be set before they run.
    hiker_state.x = camp_spawn.x + 60.0f;
    hiker_state.z = camp_spawn.z + 60.0f;
    hiker_state.y = terrain_height(hiker_state.x, hiker_state.z);
    bench_guest_copies();
    bench_remote_hikers();
    return 0;
}
