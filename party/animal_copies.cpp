/*
 * Keeps a guest's view of the animals in step with the host's. The host sends a full record for
 * each new animal, then at a fixed period sends each peer the motion of animals near that player.
 * On a guest, the first accepted record puts the valley's own animals aside, and animal_list then
 * holds copies until they are restored. The net id links the two kinds of message, so motion for
 * an id without a copy is skipped. Received motion is stored first and the visible copies glide
 * toward it frame by frame.
 */
#include "party/animal_copies.h"

#include <cmath>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/life/behaviour.h"
#include "game/life/legends.h"
#include "game/life/poses.h"
#include "game/life/senses.h"
#include "game/life/species.h"
#include "party/copy_motion.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/people_copies.h"
#include "party/players.h"
#include "render3d/models/actor.h"

// Limits both the list the host sends and the count a guest accepts, so the two must agree: a
// longer list is refused whole.
static const int NEARBY_MAX = 36;
static const float SYNC_PERIOD = 0.1f;
// Seconds on net_clock without news before a copy is hidden.
static const float COPY_SILENCE = 6.0f;
static const float TWO_PI_F = 6.28318530718f;

// Host.
static float sync_timer = 0.0f;
static int sync_ticks = 0;
static std::vector<int> rotation_starts;  // per peer slot; empty until the first tick
static int nearby_pick[NEARBY_MAX];
// Guest.
static int copies_on = 0;
// The guest's own animals while copies_on is 1. Only the pointers are moved; the animals live on.
static std::vector<Animal*> kept_animals;
static LegendState kept_legends = {nullptr, nullptr, nullptr};
static size_t nid_cursor = 0;

static bool animal_species_ok(int sp) { return sp >= 0 && sp < SPECIES_COUNT; }
int animal_copies_on() { return copies_on; }

// animal_on_snapshot reads these fields in this same order, so both must change together.
void animal_write_full(const Animal* a) {
    msg_begin();
    msg_write_int(a->nid);
    msg_write_int(a->sp);
    msg_write_bool(a->legend);
    msg_write_int(a->variant);
    msg_write_real(a->scale);
    msg_write_real(a->yaw);
    msg_write_real(a->x);
    msg_write_real(a->z);
    msg_write_bool(a->alive);
}

int animal_state_word(const Animal* a) {
    const int vis = a->actor && a->actor->visible ? 1 : 0;
    // Bits 0 to 7 hold the state, bit 8 visible and bit 9 alive: state 5, visible and alive, is 5
    // + 256 + 512 = 773.
    return (a->state & 255) | vis << 8 | (a->alive ? 1 : 0) << 9;
}

void animals_send_all(int slot) {
    if (slot < 0 || slot >= NET_PEERS) return;
    for (Animal* a : animal_list) {
        if (!a) continue;
        // Marked so that animal_sync_host does not broadcast the record again.
        a->sent = 1;
        animal_write_full(a);
        net_queue(slot, 32, 1);
    }
}

// Without rotating, the scan starts at index 0 and takes only living animals that moved. With it,
// still and dead ones count too and the scan resumes where this peer's last one stopped. With 100
// animals all in range, three calls cover 0 to 35, 36 to 71, then 72 to 99 and 0 to 7.
int animal_write_nearby(int slot, float x, float z, float radius, bool rotating) {
    const int n = (int)animal_list.size();
    if (n == 0 || slot < 0 || slot >= NET_PEERS) return 0;
    if (rotation_starts.size() < (size_t)NET_PEERS) rotation_starts.assign(NET_PEERS, 0);
    const int start = rotating ? rotation_starts[(size_t)slot] % n : 0;
    int picked = 0, visited = 0;
    const float r2 = radius * radius;
    for (; visited < n && picked < NEARBY_MAX; ++visited) {
        const int i = (start + visited) % n;
        const Animal* a = animal_list[(size_t)i];
        if (!a || (!rotating && !(a->alive && a->moved))) continue;
        const float dx = a->x - x, dz = a->z - z;
        if (dx * dx + dz * dz < r2) nearby_pick[picked++] = i;
    }
    // Moves on by the animals visited, not those picked, and is stored even when nothing is sent.
    if (rotating) rotation_starts[(size_t)slot] = (start + visited) % n;
    if (picked == 0) return 0;
    msg_begin();
    msg_write_int(picked);
    for (int k = 0; k < picked; ++k) {
        const Animal* a = animal_list[(size_t)nearby_pick[k]];
        msg_write_int(a->nid);
        copy_motion_write(a->x, a->y, a->z, a->yaw, a->speed, animal_state_word(a));
    }
    net_queue(slot, 33, 0);
    return picked;
}

void animal_sync_host(float dt) {
    if (party_mode != 1 || (net_role != 1 && net_role != 3)) return;
    // Runs ahead of the timer test, so a new animal's record is queued before motion that names
    // it.
    for (Animal* a : animal_list) {
        if (!a || a->sent) continue;
        a->sent = 1;
        animal_write_full(a);
        net_broadcast(32, 1, -1);
    }
    sync_timer -= dt;
    if (sync_timer > 0.0f) return;
    sync_timer = SYNC_PERIOD;
    ++sync_ticks;
    if (rotation_starts.size() < (size_t)NET_PEERS) rotation_starts.assign(NET_PEERS, 0);
    for (Animal* a : animal_list) {
        if (!a) continue;
        // Compares with the previous tick and then stores the present values, once for all peers.
        // Doing this inside the peer loop would leave later peers with nothing moved.
        a->moved = a->x != a->lx || a->z != a->lz || a->state != a->lstate || a->yaw != a->lyaw;
        a->lx = a->x;
        a->lz = a->z;
        a->lstate = a->state;
        a->lyaw = a->yaw;
    }
    people_mark_moved();
    for (int s = 1; s < NET_PEERS; ++s) {
        const NetPeer& p = net_peers[s];
        if (!p.on || p.pid < 2) continue;
        const int row = ply_find(p.pid);
        // Without a player row there is no position to measure from, so the peer is passed over.
        if (row < 0) continue;
        const float x = ply_x(row), z = ply_z(row);
        animal_write_nearby(s, x, z, 200.0f, false);
        // Twice a second a wider, rotating list also carries animals that stand still or have
        // died, which the list above leaves out.
        if (sync_ticks % 5 == 0) animal_write_nearby(s, x, z, 700.0f, true);
        people_write_nearby(s, x, z, sync_ticks % 10 == 0);
    }
}

Animal* animal_by_nid(int nid) {
    const size_t n = animal_list.size();
    if (n == 0) return nullptr;
    // A hit moves the cursor one past it, so ids asked for in list order are found at the first
    // try. After the last index, or when the list has shrunk, it returns to 0.
    if (nid_cursor >= n) nid_cursor = 0;
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (nid_cursor + k) % n;
        Animal* a = animal_list[i];
        if (a && a->nid == nid) {
            nid_cursor = i + 1;
            return a;
        }
    }
    return nullptr;
}

static void animal_hide(Animal* a) {
    if (a && a->actor) a->actor->visible = 0;
}

// Call only while copies_on is 0; a second call would store the copies over the kept animals. The
// actors are hidden one by one because clearing the list leaves them visible.
void animals_set_aside() {
    copies_on = 1;
    kept_animals = animal_list;
    kept_legends = legend_state;
    for (Animal* a : kept_animals) animal_hide(a);
    animal_list.clear();
    legend_state = LegendState{nullptr, nullptr, nullptr};
    nid_cursor = 0;
}

void animals_restore() {
    if (!copies_on) return;
    for (Animal* a : animal_list) animal_hide(a);
    animal_list = kept_animals;
    legend_state = kept_legends;
    kept_animals.clear();
    kept_legends = LegendState{nullptr, nullptr, nullptr};
    copies_on = 0;
    nid_cursor = 0;
}

void animals_sync_reset() {
    // Comes first, so that the sent marks below are cleared on the valley's own animals and not on
    // the copies.
    animals_restore();
    rotation_starts.clear();
    for (Animal* a : animal_list)
        if (a) a->sent = 0;
}

void animal_copies_forget() {
    copies_on = 0;
    kept_animals.clear();
    kept_legends = LegendState{nullptr, nullptr, nullptr};
    nid_cursor = 0;
    rotation_starts.clear();
}

void animal_on_snapshot() {
    const int nid = msg_read_int();
    const int sp = msg_read_int();
    const int legend = msg_read_bool();
    const int variant = msg_read_int();
    const float scale = msg_read_real(), yaw = msg_read_real(), x = msg_read_real(), z = msg_read_real();
    const int alive = msg_read_bool();
    // One test after all reads covers a message that ends early at any field.
    if (msg_in.over || !animal_species_ok(sp)) return;
    if (!std::isfinite(scale) || !std::isfinite(yaw) || !world_xz_ok(x, z)) return;
    if (!copies_on) animals_set_aside();
    // A repeated record leaves the existing copy as it is.
    if (animal_by_nid(nid)) return;
    // No more copies than a host's valley keeps animals, whatever a host sends.
    if (animal_list.size() >= (size_t)ANIMAL_COPIES_MAX) return;
    Animal* a = animal_new(sp, x, z, legend, yaw, variant, scale, nid);
    if (!a) return;
    a->alive = alive;
    // The record has no height, so the copy stays hidden until net_on is set.
    a->net_on = 0;
    animal_hide(a);
    if (legend && alive) {
        if (sp == 1) legend_state.elk = a;
        else if (sp == 2) legend_state.bear = a;
        else if (sp == 3) legend_state.fox = a;
    }
}

void animal_on_nearby() {
    const int n = msg_read_int();
    if (msg_in.over || n < 1 || n > NEARBY_MAX) return;
    for (int k = 0; k < n; ++k) {
        const int nid = msg_read_int();
        // Read in full before anything can be skipped, so the next entry starts at the right
        // place.
        const CopyMotion m = copy_motion_read();
        const int word = m.word;
        if (msg_in.over) return;
        Animal* a = animal_by_nid(nid);
        const int state = word & 255;
        // A state this game does not have, or a position that is not a number, is skipped.
        if (!a || state > 14) continue;
        if (copy_motion_bad(m)) continue;
        copy_motion_take(a, m, net_clock);
        // Sounds on the change into state 2, not while it lasts, so the old state must still be in
        // place here.
        if (a->sp == 4 && a->state != 2 && state == 2) {
            const float dx = a->x - hiker_state.x, dz = a->z - hiker_state.z;
            if (dx * dx + dz * dz < 60.0f * 60.0f) sound_animal_call(4, a->x, a->z);
        }
        a->state = state;
        a->alive = (word >> 9) & 1;
        a->nvis = (word >> 8) & 1;
        if (!a->alive) {
            // A dead legend gives up its slot.
            if (legend_state.elk && legend_state.elk->nid == a->nid) legend_state.elk = nullptr;
            if (legend_state.bear && legend_state.bear->nid == a->nid) legend_state.bear = nullptr;
            if (legend_state.fox && legend_state.fox->nid == a->nid) legend_state.fox = nullptr;
        }
    }
}

void animal_copies_update(float dt) {
    if (!copies_on) return;
    animals_sightings(dt);
    animal_calls_tick(dt, true);
    // The share of the way to glide this frame, about 0.13 at 1/60 s. The cap at 1 matters for
    // frames longer than 0.125 s.
    const float b = std::fmin(1.0f, 8.0f * dt);
    for (Animal* a : animal_list) {
        if (!a) continue;
        // A silent copy is hidden but stays in the list, so fresh motion can show it again.
        const bool shown = a->alive && a->net_on && a->nvis && !(net_clock - a->net_t > COPY_SILENCE);
        if (!shown || !a->actor) {
            animal_hide(a);
            continue;
        }
        a->actor->visible = 1;
        copy_glide(a, b);
        const float L = species_table.bird[a->sp] ? 0.6f : 1.2f * a->scale;
        // One full turn for each length L travelled: a bird (0.6) at speed 3 for 0.1 s makes half
        // a turn. The test avoids dividing by a zero scale from the record.
        if (L > 0.0f) a->phase = std::fmod(a->phase + a->speed * dt / L * TWO_PI_F, TWO_PI_F);
        const float dx = a->x - hiker_state.x, dz = a->z - hiker_state.z, d2 = dx * dx + dz * dz;
        if (d2 < 60.0f * 60.0f) wildlife_masks.seen |= 1 << a->sp;
        if (d2 < 160.0f * 160.0f) a->pose_due = 1;
        actor_place(a->actor, a->x, a->y, a->z, a->yaw);
    }
}

void animal_on_event(int slot) {
    const int nid = msg_read_int();
    if (msg_in.over || slot < 0 || slot >= NET_PEERS) return;
    Animal* a = animal_by_nid(nid);
    // A late or repeated message finds the animal no longer in state 5 and changes nothing.
    if (!a || a->state != 5) return;
    if (a->target) a->target->id = 0;
    animal_release(a);
}

// True means the kind belongs here, even when this role ignores it.
bool animals_on_message(int slot, int kind, bool host) {
    switch (kind) {
    case 32: if (!host) animal_on_snapshot(); return true;
    case 33: if (!host) animal_on_nearby(); return true;
    case 34: if (host) animal_on_event(slot); return true;
    default: return false;
    }
}
