/*
 * Shares feed, lures and snares between the players and carries the host's news about them and
 * about animal signs. placed_send announces a local thing (kind 35) and sets its rep flag;
 * placed_sync later finds flagged things that went inactive and announces their end (kind 36). The
 * host checks that a guest speaks for its own pid and passes both kinds on. Things have no shared
 * id, so both ends find one by owner, kind and position through placed_index. Kinds 37 to 39 are
 * acted on only by guests.
 */
#include "party/placed_things.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/camp/animal_sign.h"
#include "game/camp/world_things.h"
#include "game/items/items.h"
#include "game/life/behaviour.h"
#include "game/life/ranges.h"
#include "game/life/species.h"
#include "game/life/tracks.h"
#include "game/quests/quest_table.h"
#include "game/quests/standing.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_play.h"
#include "render3d/models/scatter.h"
#include "party/handshake.h"

static float placed_timer = 0.0f;

static const float PLACED_SYNC_PERIOD = 0.2f;
static const float PLACED_NEAR = 0.05f;
static const float PLACED_SINK = 0.02f;
static const float TRACK_SNAPSHOT_HOURS = 12.0f;
static const int CRUSHED_GRASS_MAX = 24;

static bool placed_species_ok(int sp) { return sp >= 0 && sp < SPECIES_COUNT; }

bool is_placed_kind(int kind) { return kind >= 7 && kind <= 9; }

// Active feed, lures and snares by owner (0 the local player's and the world's) and kind, in list
// order, so that kinds 35 and 36 look at one owner's few things instead of the whole list. Made again
// whenever the things list changed behind it; copies made here are added in place.
static std::unordered_map<uint64_t, std::vector<Thing*>> placed_index;
static int placed_index_serial = -1;
static size_t placed_index_size = 0;
static const void* placed_index_list = nullptr;

// The kind fills the low 8 bits and the owner the bits above: owner 3 with kind 9 gives 3 * 256 +
// 9 = 777. Owners 0 and below all share owner 0's keys.
static uint64_t placed_key(int owner, int kind) { return (uint64_t)(uint32_t)(owner > 0 ? owner : 0) << 8 | (uint32_t)kind; }

// The serial, the size and the data address must all match for the index to stand. Things that
// went inactive without changing any of these stay in it, so the callers test the active flag
// themselves.
static void placed_index_fresh() {
    if (placed_index_serial == thing_serial && placed_index_size == thing_list.size() &&
        placed_index_list == thing_list.data())
        return;
    placed_index.clear();
    for (Thing* t : thing_list)
        if (t && t->active && is_placed_kind(t->kind)) placed_index[placed_key(t->owner, t->kind)].push_back(t);
    placed_index_serial = thing_serial;
    placed_index_size = thing_list.size();
    placed_index_list = thing_list.data();
}

// Three packs full of the item (a snare is item 10; feed and lures carry their item as id), and never
// fewer than 32: more than a hiker alone keeps out, since feed and lures wear off and snares are
// taken up again, while a flood from one guest stops there.
int placed_owner_cap(int kind, int id) {
    // A capacity of 5 gives 15, raised to 32, while a capacity of 20 gives 60. An id outside the
    // item table gives 0, which makes placed_on_new turn down every such thing.
    const int item = kind == 9 ? 10 : id;
    if (!is_placed_kind(kind) || item < 0 || item >= ITEM_KINDS) return 0;
    const int packs = 3 * carry_capacity(item);
    return packs > 32 ? packs : 32;
}

int thing_owner_pid(const Thing* t) { return t && t->owner > 0 ? t->owner : net_self_pid; }

// To every open peer from the host, to the host from a guest.
static void placed_queue(int kind) {
    if (party_mode == 1) net_broadcast(kind, 1, -1);
    else net_queue(0, kind, 1);
}

// Only the local player's or the world's things are announced. Owners above 0 mark copies of other
// players' things, and announcing those here would send them out under the local pid.
void placed_send(Thing* t) {
    if (!net_in_session() || !t || !is_placed_kind(t->kind) || t->owner > 0) return;
    t->rep = 1;
    msg_begin();
    msg_write_int(net_self_pid);
    msg_write_int(t->kind);
    msg_write_real(t->x);
    msg_write_real(t->z);
    msg_write_real(t->yaw);
    msg_write_int(t->id);
    msg_write_real(t->timer);
    placed_queue(35);
}

void placed_on_new(int slot) {
    const int pid = msg_read_int();
    const int kind = msg_read_int();
    const float x = msg_read_real(), z = msg_read_real(), yaw = msg_read_real();
    const int id = msg_read_int();
    const float timer = msg_read_real();
    if (msg_in.over || !is_placed_kind(kind) || pid == net_self_pid) return;
    if (!world_xz_ok(x, z) || !std::isfinite(yaw) || !std::isfinite(timer)) return;
    const bool host = net_role == 1;
    // The pid comes from the message, so the host compares it with the one it holds for the
    // sending slot; a guest can't place things in another player's name.
    if (host && (slot < 0 || slot >= NET_PEERS || pid != net_peers[slot].pid)) return;
    if (pid <= 0) return;
    // This must come before the reference below is taken: a rebuild clears the map, and a
    // reference from before it would dangle.
    placed_index_fresh();
    std::vector<Thing*>& mine = placed_index[placed_key(pid, kind)];
    // Inactive copies leave before the cap is tested, so worn-off things don't use up the owner's
    // allowance. Walking backwards keeps the erase from shifting entries not yet looked at.
    for (size_t i = mine.size(); i-- > 0;)
        if (!mine[i]->active) mine.erase(mine.begin() + (long)i);
    if ((int)mine.size() >= placed_owner_cap(kind, id)) return;
    static const char* models[3] = {"feed", "lure", "trap"};
    // The kind less 7 picks the model: 7 feed, 8 lure, 9 trap.
    Thing* t = thing_new(kind, models[kind - 7], x, z, yaw, PLACED_SINK, kind == 7 ? 2.0f : 2.2f, 0);
    if (!t) return;
    mine.push_back(t);
    // The new thing was added to its list by hand above, so the index already matches the changed
    // things list. Taking over the new marks spares a full rebuild at the next lookup.
    placed_index_serial = thing_serial;
    placed_index_size = thing_list.size();
    placed_index_list = thing_list.data();
    t->owner = pid;
    t->id = id;
    t->timer = timer;
    t->rep = 1;
    if (!host) return;
    if (kind == 8 && id == 9) legend_fox_lure(x, z);
    msg_copy_received();
    net_broadcast(35, 1, slot);
}

void placed_sync(float dt) {
    if (!net_in_session()) return;
    placed_timer -= dt;
    if (placed_timer > 0.0f) return;
    // The timer restarts from the full period and lateness isn't carried over, so a long frame
    // leads to one pass, not several.
    placed_timer = PLACED_SYNC_PERIOD;
    for (Thing* t : thing_list) {
        // An active thing still stands, and one without rep was never announced or is already
        // reported. Clearing rep makes each removal go out once. The record has to keep its kind,
        // owner and position until this pass has read them.
        if (!t || !t->rep || t->active) continue;
        t->rep = 0;
        msg_begin();
        msg_write_int(thing_owner_pid(t));
        msg_write_int(t->kind);
        msg_write_real(t->x);
        msg_write_real(t->z);
        placed_queue(36);
    }
}

Thing* placed_find(int pid, int kind, float x, float z) {
    if (!is_placed_kind(kind)) return nullptr;
    placed_index_fresh();
    const auto it = placed_index.find(placed_key(pid == net_self_pid ? 0 : pid, kind));
    if (it == placed_index.end()) return nullptr;
    for (Thing* t : it->second) {
        if (!t || !t->active || t->kind != kind) continue;
        // One's own things may carry owner 0 or -1, and both lie under key 0; any other owner must
        // equal the pid exactly.
        const bool mine = pid == net_self_pid ? (t->owner == 0 || t->owner == -1) : t->owner == pid;
        if (!mine) continue;
        // The position serves as the thing's identity, with a little slack on each axis: 10.00 and
        // 10.04 match, 10.00 and 10.06 don't.
        if (std::fabs(t->x - x) <= PLACED_NEAR && std::fabs(t->z - z) <= PLACED_NEAR) return t;
    }
    return nullptr;
}

// Clearing rep before hiding keeps placed_sync from announcing a removal that was itself learned
// from a message.
static void placed_gone(Thing* t) {
    t->rep = 0;
    thing_hide(t);
}

void placed_on_update(int slot) {
    const int pid = msg_read_int();
    const int kind = msg_read_int();
    const float x = msg_read_real(), z = msg_read_real();
    if (msg_in.over) return;
    // On the host a guest speaks only for its own things.
    if (net_role == 1 && (slot < 0 || slot >= NET_PEERS || pid != net_peers[slot].pid)) return;
    if (Thing* t = placed_find(pid, kind, x, z)) placed_gone(t);
    // The host passes the removal on even when it found no such thing itself, since another guest
    // may still show a copy.
    if (net_role == 1 && slot >= 0 && slot < NET_PEERS) {
        msg_copy_received();
        net_broadcast(36, 1, slot);
    }
}

// Goes to the owner's peer alone, and nowhere if the owner has no peer. The position must be the
// thing's own, because snare_on_catch uses it to find the thing within 0.05 m.
void snare_catch_send(int owner_pid, int what, int species, float x, float z) {
    if (net_role != 1 || party_mode != 1) return;
    const int peer = net_peer_by_pid(owner_pid);
    if (peer < 0) return;
    msg_begin();
    msg_write_int(what);
    msg_write_int(species);
    msg_write_real(x);
    msg_write_real(z);
    net_queue(peer, 37, 1);
}

void snare_on_catch(int slot) {
    const int event = msg_read_int();
    const int species = msg_read_int();
    const float x = msg_read_real(), z = msg_read_real();
    // Only the host's animals eat and get caught; a species outside the table names nothing.
    if (msg_in.over || slot != 0 || !placed_species_ok(species)) return;
    const std::string name = species_table.long_name[species] ? species_table.long_name[species] : "";
    if (event == 2) {
        // The species is stored one higher, so species 0 becomes 1 and can't be confused with an
        // id of 0.
        if (Thing* t = placed_find(net_self_pid, 9, x, z)) t->id = species + 1;
        toast(("Something is in your snare: a " + name + ".").c_str());
    } else if (event == 1) {
        if (Thing* t = placed_find(net_self_pid, 7, x, z)) placed_gone(t);
        // One bit per species: species 3 sets bit 3, value 8. The reputation, quest progress and
        // message follow even when the feed was no longer found here.
        wildlife_masks.fed_mask |= 1 << species;
        trip_fed = 1;
        rep = rep + 1 > 100 ? 100 : rep + 1;
        party_rep = party_rep + 1 > 100 ? 100 : party_rep + 1;
        quest_progress(7, species, 1);
        toast(("The " + name + " ate what you left and settled.").c_str());
    }
}

void bear_on_encounter(int slot) {
    const float x = msg_read_real(), z = msg_read_real();
    if (msg_in.over || slot != 0 || !world_xz_ok(x, z)) return;
    bear_shove(x, z);
}

void sign_send_to(int slot, int type, float x, float z, float yaw, int species, int extra, float scale, float hour) {
    msg_begin();
    msg_write_int(type);
    msg_write_real(x);
    msg_write_real(z);
    msg_write_real(yaw);
    msg_write_int(species);
    msg_write_int(extra);
    msg_write_real(scale);
    msg_write_real(hour);
    // A negative slot means every peer, as sign_send uses it; signs_send_all names a single one.
    if (slot < 0) net_broadcast(39, 1, -1);
    else net_queue(slot, 39, 1);
}

void sign_send(int type, float x, float z, float yaw, int species, int extra, float scale) {
    if (net_role != 1 || party_mode != 1) return;
    sign_send_to(-1, type, x, z, yaw, species, extra, scale, clock_hour);
}

void sign_on_new() {
    const int type = msg_read_int();
    const float x = msg_read_real(), z = msg_read_real(), yaw = msg_read_real();
    const int species = msg_read_int();
    const int extra = msg_read_int();
    const float scale = msg_read_real(), hour = msg_read_real();
    if (msg_in.over || !placed_species_ok(species)) return;
    if (!world_xz_ok(x, z) || !std::isfinite(yaw) || !std::isfinite(scale) || !std::isfinite(hour)) return;
    // The hour goes only on the sign just made: none is made past the limits.
    if (type == 2) {
        if (animal_sign.grass >= CRUSHED_GRASS_MAX) return;
        if (Thing* t = crushed_grass_place(x, z, yaw, species)) t->timer = hour;
    } else if (type == 1) {
        if (Thing* t = scat_place(x, z, yaw, species, scale, extra)) t->timer = hour;
    } else if (type >= 11 && type <= 13) {
        // Types 11 to 13 stand for track rings 1 to 3, the reverse of the 10 + k that
        // signs_send_all writes.
        track_lay_at(type - 10, x, z, yaw, species, extra == 1 ? 1 : 0, hour);
    }
}

void signs_send_all(int slot) {
    if (slot < 0 || slot >= NET_PEERS) return;
    for (const Thing* t : thing_list) {
        if (!t || !t->active) continue;
        // For these signs the heading is read from sx and the hour from timer. The scale goes out
        // as 1, not as the size the sign was made with.
        if (t->kind == 27) sign_send_to(slot, 1, t->x, t->z, t->sx, t->id, t->n, 1.0f, t->timer);
        else if (t->kind == 28) sign_send_to(slot, 2, t->x, t->z, t->sx, t->id, 0, 1.0f, t->timer);
    }
    for (int k = 1; k <= 3; ++k) {
        const TrackRing& r = track_rings[k];
        const Layer* l = r.layer;
        if (!l) continue;
        for (int i = 0; i < l->count && i < TRACK_MAX; ++i) {
            // Track i needs (i + 1) * INST_FLOATS floats in the buffer; the loop stops where the
            // count runs ahead of the data.
            if ((size_t)(i + 1) * INST_FLOATS > l->inst.size()) break;
            float age = clock_hour - r.hour[i];
            // The hours carry no day, so a negative age has passed midnight: at hour 2 a track
            // from hour 23 gives -21 + 24 = 3 and is sent, while at hour 22 one from hour 8 is 14
            // hours old and is left out.
            if (age < 0.0f) age += 24.0f;
            if (age > TRACK_SNAPSHOT_HOURS) continue;
            const float* p = &l->inst[(size_t)i * INST_FLOATS];
            sign_send_to(slot, 10 + k, p[0], p[2], r.heading[i], r.species[i], r.legend[i], 1.0f, r.hour[i]);
        }
    }
}

bool placed_on_message(int slot, int kind, bool host) {
    switch (kind) {
    case 35: placed_on_new(slot); return true;
    case 36: placed_on_update(slot); return true;
    case 37: if (!host) snare_on_catch(slot); return true;
    case 38: if (!host) bear_on_encounter(slot); return true;
    case 39: if (!host) sign_on_new(); return true;
    default: return false;
    }
}
