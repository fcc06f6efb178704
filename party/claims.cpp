/*
 * Settles which party member gets a thing that several may reach for, with the host deciding. A
 * guest's press sends a request and does nothing more; the host checks holder and availability,
 * marks the thing taken, answers the guest and tells the others, and the answer then carries out
 * the use on the guest. The host's own press goes ahead at once and is announced after the use.
 * Holds are separate notices of who is gathering. Claims travel as numbers, and the low ones are
 * positions in a list each machine builds itself, so those lists must match.
 */
#include "party/claims.h"

#include <cmath>
#include <cstring>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/gatherables.h"
#include "game/camp/thing_use.h"
#include "game/camp/tree_index.h"
#include "game/camp/world_things.h"
#include "game/hiker/looks.h"
#include "game/hiker/use_dispatch.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "party/crate_requests.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_play.h"
#include "party/players.h"
#include "party/shared_stations.h"
#include "runtime/devswitch.h"
#include "party/handshake.h"

// An entry's index is its claim id in messages, so the order must not change during a session.
// Entries are not null, because claim_contested refuses null.
std::vector<Thing*> claim_list;
ClaimState claim_state = {-1, 0.0f, -1, -1, 0, -1, 0};

// One holder and hold start per list entry; the list is built when claim_built is 0.
static std::vector<int> claim_holders;
static std::vector<float> claim_starts;
static int claim_built = 0;
// 1 when the list's uids rise with the index, so a Thing's entry can be found by halving.
static int claim_uids_rising = 0;

static const int SIDE_JOB_CACHES = 2, SIDE_JOB_LOST = 4;

static bool claim_host() { return net_in_session() && party_mode == 1; }

// Carries a float unchanged through an integer message field. Copying the bytes avoids both
// rounding and reading one type through a pointer to another.
static int float_bits(float f) {
    int v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

static float bits_float(int v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

static void claim_ensure() {
    if (!claim_built) claim_list_build();
}

// Ids follow the order of thing_list and which things qualify at this moment. Building again also
// drops all holds, because holders and start times are kept by index.
void claim_list_build() {
    claim_list.clear();
    claim_list.reserve(8);
    for (Thing* t : thing_list)
        if (claim_contested(t)) claim_list.push_back(t);
    claim_holders.assign(claim_list.size(), 0);
    claim_starts.assign(claim_list.size(), 0.0f);
    // Equal neighbours count as not rising too; claim_id_of then searches one by one.
    claim_uids_rising = 1;
    for (size_t i = 1; i < claim_list.size(); ++i)
        if (claim_list[i]->uid <= claim_list[i - 1]->uid) claim_uids_rising = 0;
    claim_state.tree = -1;
    claim_state.tree_pid = 0;
    claim_built = 1;
}

int claim_count() {
    claim_ensure();
    return (int)claim_list.size();
}

void claims_reset() {
    claim_list.clear();
    claim_holders.clear();
    claim_starts.clear();
    claim_built = 0;
    claim_state = {-1, 0.0f, -1, -1, 0, -1, 0};
}

bool claim_contested(const Thing* t) {
    // Tested when the list is built and again in claim_id_of, so a listed thing that later gains
    // an owner no longer has a claim id.
    if (!t || t->owner >= 0) return false;
    return t->kind == 4 || t->kind == 5 || t->kind == 10 || t->kind == 23;
}

bool claim_is_side_job(int cid) { return cid >= CLAIM_SIDE_BASE; }

// Goes through claim_count, which builds the list when needed, so a true result means the index
// can be used at once.
static bool claim_in_list(int cid) { return cid >= 0 && cid < claim_count(); }
// Ids fall into three ranges: list entries, then trees from CLAIM_TREE_BASE, then side jobs from
// CLAIM_SIDE_BASE.
static bool claim_is_tree(int cid) { return cid >= CLAIM_TREE_BASE && cid < CLAIM_SIDE_BASE; }
static int claim_tree_of(int cid) { return cid - CLAIM_TREE_BASE; }
static bool claim_tree_known(int tree) { return tree >= 0 && tree < tree_table.count; }

// Crates, the lost hiker and trees get ids from their own fields without the list. -1 means the
// thing needs no claim, and claim_request and claim_hold_start then let the use go ahead.
int claim_id_of(const Thing* t) {
    if (!t) return -1;
    if (t->kind == 13) return CLAIM_CRATE_BASE + t->id;
    if (t->kind == 14) return CLAIM_LOST_HIKER;
    if (t->kind == 29) return CLAIM_TREE_BASE + t->n;
    if (!claim_contested(t)) return -1;
    claim_ensure();
    const int n = (int)claim_list.size();
    if (claim_uids_rising) {
        int lo = 0, hi = n - 1;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            const int u = claim_list[(size_t)mid]->uid;
            if (u == t->uid) return mid;
            if (u < t->uid) lo = mid + 1;
            else hi = mid - 1;
        }
        return -1;
    }
    for (int i = 0; i < n; ++i)
        if (claim_list[(size_t)i]->uid == t->uid) return i;
    return -1;
}

Thing* claim_thing(int cid) {
    if (cid < 0) return nullptr;
    if (claim_is_side_job(cid)) {
        // The low four bits number a crate and the rest names the group: CLAIM_CRATE_BASE + 3 is
        // crate 3. This relies on a crate's id being its index in side_crates, since claim_id_of
        // builds the number from the id.
        const int low = cid & 15, group = cid & ~15;
        if (group == CLAIM_CRATE_BASE) return low < (int)side_crates.size() ? side_crates[(size_t)low] : nullptr;
        if (group == CLAIM_LOST_HIKER) return side_hiker.thing;
        return nullptr;
    }
    if (cid < CLAIM_TREE_BASE) return claim_in_list(cid) ? claim_list[(size_t)cid] : nullptr;
    // A tree number the table does not have names no Thing.
    if (!claim_tree_known(claim_tree_of(cid)) || !tree_proxy_point(cid)) return nullptr;
    // All trees are answered with the shared tree_proxy, so the pointer cannot tell one tree from
    // another.
    return tree_proxy;
}

bool claim_available(int cid) {
    if (cid < 0) return false;
    if (claim_is_side_job(cid)) {
        const int group = cid & ~15;
        // One bit per opened crate: progress 5 means 0 and 2 are open and 1 can still be claimed.
        if (group == CLAIM_CRATE_BASE)
            return side_job_state.state[SIDE_JOB_CACHES] == 1 &&
                   ((side_job_state.progress[SIDE_JOB_CACHES] >> (cid & 15)) & 1) == 0;
        if (group == CLAIM_LOST_HIKER)
            return side_job_state.state[SIDE_JOB_LOST] == 1 && side_job_state.progress[SIDE_JOB_LOST] == 0;
        return false;
    }
    if (cid < CLAIM_TREE_BASE) {
        if (!claim_in_list(cid)) return false;
        // Kind 10 is not hidden when taken, so its used flag has to be tested as well.
        const Thing* t = claim_list[(size_t)cid];
        return t && t->active && (t->kind != 10 || t->used == 0);
    }
    const int tree = claim_tree_of(cid);
    if (!claim_tree_known(tree)) return false;
    // A tree is free again from its stored hour on: with 60 stored it is refused at 59 and granted
    // at 60.
    return !(hour_stamp() < tree_table.back[(size_t)tree]);
}

int claim_holder(int cid) {
    if (claim_is_side_job(cid)) return 0;
    if (claim_in_list(cid)) {
        int& h = claim_holders[(size_t)cid];
        // Reading the holder also ends a hold that has run too long, so a player who vanished
        // while gathering does not block the thing. Tree holds have no such limit.
        if (h != 0 && net_clock - claim_starts[(size_t)cid] > CLAIM_HOLD_LAPSE) h = 0;
        return h;
    }
    if (claim_is_tree(cid)) return claim_state.tree == claim_tree_of(cid) ? claim_state.tree_pid : 0;
    return 0;
}

// pid 0 releases. Setting the same holder again restarts the time of a list entry's hold.
void claim_set_holder(int cid, int pid) {
    if (claim_is_side_job(cid)) return;
    if (claim_in_list(cid)) {
        claim_holders[(size_t)cid] = pid;
        claim_starts[(size_t)cid] = net_clock;
        return;
    }
    // A tree the table does not have takes no slot, so it cannot push out a real tree's hold.
    if (!claim_is_tree(cid) || !claim_tree_known(claim_tree_of(cid))) return;
    // There is one slot for all trees, so a hold on tree 9 replaces one on tree 7. A later release
    // of 7 then changes nothing, because the slot no longer names it.
    if (pid != 0) {
        claim_state.tree = claim_tree_of(cid);
        claim_state.tree_pid = pid;
    } else if (claim_state.tree == claim_tree_of(cid)) {
        claim_state.tree = -1;
        claim_state.tree_pid = 0;
    }
}

// The value that goes out with a finished take, read back from the world after the use: a tree's
// return hour as float bits, a list entry's timer as a whole number.
int claim_value(int cid) {
    if (claim_is_tree(cid)) {
        const int tree = claim_tree_of(cid);
        return claim_tree_known(tree) ? float_bits(tree_table.back[(size_t)tree]) : 0;
    }
    if (claim_in_list(cid)) return (int)claim_list[(size_t)cid]->timer;
    if (claim_is_side_job(cid) && (cid & ~15) == CLAIM_LOST_HIKER) return sp_leader;
    return 0;
}

int claim_grant_value(int cid, int requester) {
    // For the lost hiker, claim_mark_taken stores this pid as sp_leader.
    if (claim_is_side_job(cid)) return requester;
    if (claim_is_tree(cid)) {
        const float now = hour_stamp();
        // Draws a random number, so call this once per grant and pass the result on; a second call
        // would give another hour. The tree returns 14 to 26 hours from now: at hour 100 a draw of
        // 0.5 gives 120.
        const float u = rng_unit(0);
        return float_bits(now + 14.0f + 12.0f * u);
    }
    if (!claim_in_list(cid)) return 0;
    const Thing* t = claim_list[(size_t)cid];
    return t->kind == 23 ? (int)plant_regrow_day(t) : 0;
}

// A plant's regrowth day and a tree's deadwood hour as a peer sends them: days stay far inside what
// the trip file's thousandths hold, hours are finite.
static bool claim_value_ok(int cid, int value) {
    if (claim_in_list(cid) && claim_list[(size_t)cid]->kind == 23) return value >= 0 && value <= 1000000;
    if (claim_is_tree(cid)) {
        // Any bit pattern can arrive here, so infinities and values that are not numbers are
        // refused. The limit of 24 million hours equals the million days allowed for plants.
        const float back = bits_float(value);
        return std::isfinite(back) && std::fabs(back) <= 24.0e6f;
    }
    return true;
}

// Sets flags and values instead of counting, so marking the same take twice with one value is
// harmless. Both the host's grant and the guests' messages end here.
void claim_mark_taken(int cid, int value) {
    if (cid < 0) return;
    if (claim_is_side_job(cid)) {
        const int group = cid & ~15;
        if (group == CLAIM_LOST_HIKER) {
            side_job_state.progress[SIDE_JOB_LOST] = 1;
            sp_leader = value;
        } else if (group == CLAIM_CRATE_BASE) {
            int& opened = side_job_state.progress[SIDE_JOB_CACHES];
            opened |= 1 << (cid & 15);
            // Goes over all crates, so that one opened earlier but still active is hidden too.
            for (Thing* c : side_crates)
                if (c && c->active && c->id >= 0 && c->id < 16 && ((opened >> c->id) & 1)) thing_hide(c);
        }
        return;
    }
    if (claim_in_list(cid)) {
        Thing* t = claim_list[(size_t)cid];
        if (t->kind == 10) {
            t->used = 1;
            return;
        }
        thing_hide(t);
        // For a plant the timer holds the day it grows back, which the host chose.
        if (t->kind == 23) t->timer = (float)value;
        return;
    }
    if (!claim_is_tree(cid)) return;
    const int tree = claim_tree_of(cid);
    if (claim_tree_known(tree)) tree_table.back[(size_t)tree] = bits_float(value);
}

const char* pid_name(int pid) {
    if (pid == net_self_pid) return current_look.name.c_str();
    return hiker_name_by_pid(pid);
}

const char* claim_holder_text(const Thing* t) {
    // Static so that the returned pointer outlives the call; the next call that names a holder
    // overwrites the text.
    static std::string text;
    if (!net_in_session() || !t) return "";
    const int cid = claim_id_of(t);
    if (cid < 0) return "";
    const int h = claim_holder(cid);
    if (h == 0 || h == net_self_pid) return "";
    text = std::string(hiker_name_by_pid(h)) + " is gathering this";
    return text.c_str();
}

int claim_waiting() {
    // If no answer comes in time the request is forgotten, so the player can ask again.
    if (claim_state.pending >= 0 && net_clock - claim_state.pending_at > CLAIM_PENDING_LAPSE) claim_state.pending = -1;
    return claim_state.pending;
}

// ---- Messages

static void claim_send_pair(int kind, int a, int b, int slot) {
    msg_begin();
    msg_write_int(a);
    msg_write_int(b);
    net_queue(slot, kind, 1);
}

static void claim_broadcast_pair(int kind, int a, int b, int except) {
    msg_begin();
    msg_write_int(a);
    msg_write_int(b);
    net_broadcast(kind, 1, except);
}

// Clears the holder after a take: list entries hold nobody from now, a tree frees its slot.
static void claim_clear_holder(int cid) { claim_set_holder(cid, 0); }

static void claim_uselog(const std::string& line) { uselog_write(line.c_str()); }

int claim_request(Thing* t) {
    // 1 lets the caller use the thing now, 0 ends the press. While granted_use is set everything
    // passes, because the host has already agreed.
    if (!net_in_session() || claim_state.granted_use || !t) return 1;
    const int cid = claim_id_of(t);
    if (cid < 0) return 1;
    const int h = claim_holder(cid);
    if (h != 0 && h != net_self_pid) {
        toast((std::string(hiker_name_by_pid(h)) + " is already gathering that.").c_str());
        return 0;
    }
    if (party_mode == 1) {
        if (claim_available(cid)) {
            // Remembered so that claim_done can see after the use whether the thing was really
            // taken.
            claim_state.own_pending = cid;
            return 1;
        }
        toast("Somebody got there first.");
        return 0;
    }
    if (cid == claim_waiting()) {
        claim_uselog("claim: already waiting on " + std::to_string(cid) + ", this press does nothing");
        return 0;
    }
    claim_state.pending = cid;
    claim_state.pending_at = net_clock;
    claim_uselog("claim: asking the host for " + std::to_string(cid));
    // The guest's press ends here; the use happens in claim_on_answer if the host grants it.
    claim_send_pair(19, cid, 1, 0);
    return 0;
}

void claim_done() {
    const int cid = claim_state.own_pending;
    claim_state.own_pending = -1;
    // Still available after the use means nothing was taken, so nothing is announced. On a guest
    // own_pending stays -1, since a granted use passes claim_request before it is set.
    if (cid < 0 || claim_available(cid)) return;
    claim_clear_holder(cid);
    claim_broadcast_pair(21, cid, claim_value(cid), -1);
    claim_broadcast_pair(22, cid, 0, -1);
}

int claim_hold_start(Thing* t) {
    if (!net_in_session() || !t) return 1;
    const int cid = claim_id_of(t);
    if (cid < 0) return 1;
    const int h = claim_holder(cid);
    if (h != 0 && h != net_self_pid) {
        toast((std::string(hiker_name_by_pid(h)) + " is already gathering that.").c_str());
        return 0;
    }
    // Unlike a take, a hold is assumed at once, without waiting for the host; if somebody else has
    // it, claim_hold_lost ends it later.
    claim_set_holder(cid, net_self_pid);
    claim_state.local_hold = cid;
    // The host sends the holder's pid. A guest sends just 1 or 0, and the host finds the pid from
    // the slot.
    if (party_mode == 1) claim_broadcast_pair(22, cid, net_self_pid, -1);
    else claim_send_pair(22, cid, 1, 0);
    return 1;
}

void claim_hold_end() {
    const int cid = claim_state.local_hold;
    // Cleared before the session test, so no old hold remains after leaving a party.
    claim_state.local_hold = -1;
    if (cid < 0 || !net_in_session()) return;
    // Releases only the player's own hold; by now the thing may be held by somebody else.
    if (!claim_is_side_job(cid) && claim_holder(cid) == net_self_pid) claim_clear_holder(cid);
    if (party_mode == 1) claim_broadcast_pair(22, cid, 0, -1);
    else claim_send_pair(22, cid, 0, 0);
}

void claim_on_request(int slot) {
    const int cid = msg_read_int();
    // Kind 19 carries a second number, which is read but plays no part in the decision.
    msg_read_int();
    if (msg_in.over || slot < 0 || slot >= NET_PEERS) return;
    const int requester = net_peers[slot].pid;
    // Kept from before the take, because a refused guest uses it to name who was first.
    const int before = claim_holder(cid);
    const bool granted = (before == 0 || before == requester) && claim_available(cid);
    int value = 0;
    if (granted) {
        // The take is marked before the answer goes out, so a second request for the same thing
        // finds it unavailable. The requester is left out of both broadcasts, as its answer
        // carries the value.
        value = claim_grant_value(cid, requester);
        claim_mark_taken(cid, value);
        claim_clear_holder(cid);
        claim_broadcast_pair(21, cid, value, slot);
        claim_broadcast_pair(22, cid, 0, slot);
    }
    msg_begin();
    msg_write_int(cid);
    msg_write_bool(granted ? 1 : 0);
    msg_write_int(value);
    msg_write_int(before);
    net_queue(slot, 20, 1);
}

void claim_on_answer() {
    const int cid = msg_read_int();
    const int granted = msg_read_bool();
    const int value = msg_read_int();
    const int holder = msg_read_int();
    if (msg_in.over || (granted && !claim_value_ok(cid, value))) return;
    // The answer is acted on even when it is not the one being waited for, because the host has
    // already marked the thing taken.
    if (cid == claim_state.pending) claim_state.pending = -1;
    claim_uselog("grant: " + std::to_string(cid) + " ok " + (granted ? "1" : "0") + " holder " + std::to_string(holder));
    if (!granted) {
        const std::string who = holder != 0 && holder != net_self_pid ? hiker_name_by_pid(holder) : "Somebody";
        toast((who + " got there first.").c_str());
        return;
    }
    Thing* t = claim_thing(cid);
    if (!t) return;
    // Set around the use so that claim_request lets it through instead of asking the host again.
    claim_state.granted_use = 1;
    if (claim_request(t)) {
        thing_use(t);
        claim_done();
    }
    claim_state.granted_use = 0;
    // Comes after the use, so the host's value replaces any return time the use itself stored and
    // all players agree on it.
    claim_mark_taken(cid, value);
    claim_clear_holder(cid);
}

// The local hold on this claim ends when somebody else took or holds it.
static void claim_hold_lost(int cid, const std::string& refusal) {
    if (!hold_use.thing || claim_id_of(hold_use.thing) != cid) return;
    hold_use_refuse(refusal.c_str());
    // With the id gone, a later claim_hold_end has nothing to release or announce.
    claim_state.local_hold = -1;
}

void claim_on_holder(int slot) {
    const int cid = msg_read_int();
    // The meaning depends on the direction: the host receives 1 or 0 for start or end, a guest
    // receives the holder's pid or 0.
    const int second = msg_read_int();
    if (msg_in.over) return;
    if (net_role == 1) {
        if (slot < 0 || slot >= NET_PEERS) return;
        const int sender = net_peers[slot].pid;
        const int current = claim_holder(cid);
        if (second != 0) {
            // The first holder keeps the hold, and below only that holder can end it.
            if (current != 0 && current != sender) return;
            claim_set_holder(cid, sender);
        } else {
            if (current != sender) return;
            claim_clear_holder(cid);
        }
        // Sends the holder as stored, not the number received. Side jobs store none, so they go
        // out as 0.
        claim_broadcast_pair(22, cid, claim_holder(cid), slot);
        return;
    }
    if (cid < 0) return;
    if (cid < CLAIM_SIDE_BASE) {
        if (claim_is_tree(cid)) claim_set_holder(cid, second);
        else if (claim_in_list(cid)) claim_set_holder(cid, second);
    }
    if (second != 0 && second != net_self_pid)
        claim_hold_lost(cid, std::string(hiker_name_by_pid(second)) + " got there first.");
}

void claim_on_taken() {
    const int cid = msg_read_int();
    const int value = msg_read_int();
    if (msg_in.over || !claim_value_ok(cid, value)) return;
    claim_mark_taken(cid, value);
    claim_clear_holder(cid);
    // A guest still gathering the thing is stopped, since it is gone.
    claim_hold_lost(cid, "Somebody got there first.");
}

void claim_on_moved() {
    const int i = msg_read_int();
    const float x = msg_read_real(), z = msg_read_real();
    if (msg_in.over || !world_xz_ok(x, z)) return;
    // Only list entries can move; tree and side job ids are refused here.
    if (!claim_in_list(i)) return;
    Thing* t = claim_list[(size_t)i];
    if (t) thing_move(t, x, z, t->yaw, 0.02f);
}

void claim_snapshot_send(int slot) {
    if (slot < 0 || slot >= NET_PEERS) return;
    const int n = claim_count();
    for (int i = 0; i < n; ++i) {
        const Thing* t = claim_list[(size_t)i];
        // Plants get their position sent whether or not they are taken, so a later regrowth
        // appears at the host's place.
        if (t->kind == 23) {
            msg_begin();
            msg_write_int(i);
            msg_write_real(t->x);
            msg_write_real(t->z);
            net_queue(slot, 23, 1);
        }
        if (!claim_available(i)) claim_send_pair(21, i, (int)t->timer, slot);
    }
    const float now = hour_stamp();
    // Only trees still waiting for their hour are sent; the others are available anyway.
    for (int k = 0; k < tree_table.count; ++k)
        if (now < tree_table.back[(size_t)k]) claim_send_pair(21, CLAIM_TREE_BASE + k, float_bits(tree_table.back[(size_t)k]), slot);
}

// xs and zs hold the positions before the move, in list order, with at least claim_count entries.
// The exact comparison is intended: an entry that was not moved keeps identical numbers.
void claim_moved_send(const float* xs, const float* zs) {
    if (!claim_host() || !xs || !zs) return;
    const int n = claim_count();
    for (int i = 0; i < n; ++i) {
        const Thing* t = claim_list[(size_t)i];
        if (t->x == xs[i] && t->z == zs[i]) continue;
        msg_begin();
        msg_write_int(i);
        msg_write_real(t->x);
        msg_write_real(t->z);
        net_broadcast(23, 1, -1);
    }
}

bool claims_on_message(int slot, int kind, bool host) {
    switch (kind) {
    case 19: if (host) claim_on_request(slot); return true;
    case 20: if (!host) claim_on_answer(); return true;
    case 21: if (!host) claim_on_taken(); return true;
    // Holds travel both ways, so this kind has no role test here. For the one-way kinds true is
    // returned even when the role does not fit.
    case 22: claim_on_holder(slot); return true;
    case 23: if (!host) claim_on_moved(); return true;
    case 24: if (host) bench_on_request(slot); return true;
    case 25: if (!host) bench_on_answer(); return true;
    case 45: if (host) fire_on_add_wood(slot); return true;
    case 46: if (!host) fire_on_answer(); return true;
    case 48: if (host) crate_on_take(slot); return true;
    case 49: if (!host) crate_on_answer(); return true;
    case 50: crate_on_change(slot); return true;
    default: return false;
    }
}
