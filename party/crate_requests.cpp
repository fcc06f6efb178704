#include "party/crate_requests.h"

#include <climits>
#include <string>

#include "game/camp/campfire.h"
#include "game/camp/stash.h"
#include "game/items/items.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/handshake.h"

static const int CRATE_PART_MONEY = 1;
static const float FIRE_REQUEST_LAPSE = 3.0f;

static bool crate_kind_ok(int kind) { return kind >= 0 && kind < ITEM_KINDS; }

// To every open peer from the host, to the host from a guest.
static void crate_announce(int part, int kind, int value) {
    if (!net_in_session()) return;
    msg_begin();
    msg_write_int(part);
    msg_write_int(kind);
    msg_write_int(value);
    if (party_mode == 1) net_broadcast(50, 1, -1);
    else net_queue(0, 50, 1);
}

void crate_send_slot(int kind) {
    if (!crate_kind_ok(kind)) return;
    pcrate_alloc();
    crate_announce(0, kind, pcrate_counts[kind]);
}

void crate_send_money() { crate_announce(CRATE_PART_MONEY, 0, pcrate_money); }

static void crate_ask(int part, int kind, int n) {
    msg_begin();
    msg_write_int(part);
    msg_write_int(kind);
    msg_write_int(n);
    net_queue(0, 48, 1);
}

void crate_take_items(int kind, int n) {
    if (!crate_kind_ok(kind)) return;
    const int room = carry_capacity(kind) - pack_counts[kind];
    if (n > room) n = room;
    if (n < 0) n = 0;
    crate_ask(0, kind, n);
}

void crate_take_money(int n) { crate_ask(CRATE_PART_MONEY, 0, n < 0 ? 0 : n); }

// A guest's deposit is a take of a negative amount: the host adds it to its own count, so deposits
// made at once add up.
void crate_put_items(int kind, int n) {
    if (crate_kind_ok(kind) && n > 0) crate_ask(0, kind, -n);
}

void crate_put_money(int n) {
    if (n > 0) crate_ask(CRATE_PART_MONEY, 0, -n);
}

static int crate_grant(int amount, int have) {
    if (amount < 0) return 0;
    return amount < have ? amount : (have > 0 ? have : 0);
}

void crate_on_take(int slot) {
    const int part = msg_read_int();
    const int kind = msg_read_int();
    const int amount = msg_read_int();
    if (msg_in.over || slot < 0 || slot >= NET_PEERS) return;
    pcrate_alloc();
    const bool cash = part == CRATE_PART_MONEY;
    // The kind picks a count of the crate: anything outside the item table is ignored.
    if (!cash && !crate_kind_ok(kind)) return;
    int& have = cash ? pcrate_money : pcrate_counts[kind];
    if (amount < 0) {
        // A deposit: added to the host's count, which everyone then hears.
        const long long sum = (long long)have - (long long)amount;
        have = sum > INT_MAX ? INT_MAX : (int)sum;
        if (cash) crate_send_money();
        else crate_send_slot(kind);
        return;
    }
    const int granted = crate_grant(amount, have);
    have -= granted;
    msg_begin();
    msg_write_int(cash ? 1 : 0);
    msg_write_int(cash ? 0 : kind);
    msg_write_int(granted);
    net_queue(slot, 49, 1);
    if (cash) crate_send_money();
    else crate_send_slot(kind);
}

// What a host grants is added without passing the largest int.
static int crate_add(int have, int granted) {
    const long long sum = (long long)have + granted;
    return sum > INT_MAX ? INT_MAX : (int)sum;
}

void crate_on_answer() {
    const int part = msg_read_int();
    const int kind = msg_read_int();
    const int granted = msg_read_int();
    if (msg_in.over) return;
    const bool cash = part == CRATE_PART_MONEY;
    if (!cash && !crate_kind_ok(kind)) return;
    if (granted <= 0) {
        toast("Somebody got there first.");
        return;
    }
    if (cash) {
        money = crate_add(money, granted);
        toast(("$" + std::to_string(granted) + " out of the party crate.").c_str());
        return;
    }
    pcrate_alloc();
    pcrate_counts[kind] = crate_add(pcrate_counts[kind], granted);
    pcrate_take_granted(kind, granted);
}

void crate_on_change(int) {
    const int part = msg_read_int();
    const int kind = msg_read_int();
    const int value = msg_read_int();
    if (msg_in.over) return;
    // The host keeps its own counts: guests change them by amounts (kind 48), never by a count.
    if (net_role == 1) return;
    const bool cash = part == CRATE_PART_MONEY;
    // A count below 0, or of a kind outside the item table, is never stored.
    if (value < 0 || (!cash && !crate_kind_ok(kind))) return;
    pcrate_alloc();
    if (cash) pcrate_money = value;
    else pcrate_counts[kind] = value;
}

void fire_add_wood() {
    if (fire_request.pending && !(net_clock - fire_request.sent > FIRE_REQUEST_LAPSE)) return;
    fire_request.pending = 1;
    fire_request.sent = net_clock;
    msg_begin();
    msg_write_int(pack_counts[0]);
    net_queue(0, 45, 1);
}

void fire_on_add_wood(int slot) {
    const int wood = msg_read_int();
    if (msg_in.over || slot < 0 || slot >= NET_PEERS) return;
    const int code = fire_action_code(wood);
    fire_action_apply(code);
    msg_begin();
    msg_write_int(code);
    msg_write_int(fire_action_wood(code));
    net_queue(slot, 46, 1);
}

void fire_on_answer() {
    const int code = msg_read_int();
    const int used = msg_read_int();
    if (msg_in.over || code < 0 || code > 5 || used < 0 || used > 3) return;
    fire_request.pending = 0;
    if (used > 0 && pack_counts[0] >= used) {
        pack_take(0, used);
        trip_wood = pack_counts[0];
    }
    fire_result_say(code);
}
