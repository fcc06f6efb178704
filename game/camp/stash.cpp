/*
 * Moves items and money between the pack and whichever store is open, the own stash or the party
 * crate, with store_flag choosing between them. Each move is clamped to what the giver has and the
 * taker can hold, and returns the amount really moved. For the party crate a host changes the
 * counts and sends them on. A guest's deposit is shown at once and reported, while a guest's
 * withdrawal is only requested and completed later by pcrate_take_granted.
 */
#include "game/camp/stash.h"

#include <string>

#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/trip/toast.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "platform/window.h"
#include "ui/settings.h"
#include "ui/ui_frame.h"
#include "party/players.h"

StashState stash_state = {};
int* pcrate_counts = nullptr;
int pcrate_money = 0;
int store_flag = 0;

static bool kind_ok(int kind) { return item_kind_check(kind) >= 0; }
static int at_least_0(int v) { return v < 0 ? 0 : v; }
static int least(int a, int b) { return a < b ? a : b; }

// The tier picks the size: tier 2 gives 160, anything below 1 gives 40, and anything above 3 stays
// at 300.
int stash_capacity() {
    const int t = gear_tiers[14];
    return t >= 3 ? 300 : t == 2 ? 160 : t == 1 ? 90 : 40;
}

int stash_total() {
    int s = 0;
    for (int c : stash_state.counts) s += c;
    return s;
}

int pcrate_total() {
    if (!pcrate_counts) return 0;
    int s = 0;
    for (int k = 0; k < ITEM_KINDS; ++k) s += pcrate_counts[k];
    return s;
}

void pcrate_alloc() {
    if (!pcrate_counts) pcrate_counts = new int[ITEM_KINDS]();
}

// Clamped because the total may exceed the capacity: 100 items against 90 leave room for 0, not
// -10.
int stash_room_left() { return at_least_0(stash_capacity() - stash_total()); }
int pcrate_room_left() { return at_least_0(PCRATE_CAPACITY - pcrate_total()); }

bool storable(int kind) { return kind_ok(kind) && kind != 25; }

static bool on_crate() { return store_flag == 1; }

// Null while the party crate is open but its table is not yet made, so callers have to check.
const int* store_counts() { return on_crate() ? pcrate_counts : stash_state.counts; }
int store_capacity() { return on_crate() ? PCRATE_CAPACITY : stash_capacity(); }
int store_money() { return on_crate() ? pcrate_money : stash_state.money; }
int store_room_left() { return on_crate() ? pcrate_room_left() : stash_room_left(); }

void stash_clear() { stash_state = StashState{}; }

// Zeroes the table in place, so pointers handed out by store_counts stay valid.
void pcrate_clear() {
    pcrate_alloc();
    for (int k = 0; k < ITEM_KINDS; ++k) pcrate_counts[k] = 0;
    pcrate_money = 0;
}

int stash_store(int kind, int n) {
    // The kind picks a slot of both tables: anything outside them is refused, whoever asks.
    if (!storable(kind)) return 0;
    const int held = pack_counts[kind];
    // With 12 in the pack, room for 5 and a request for 12, n becomes 5. A negative request falls
    // out at the next test.
    n = least(n, least(held, store_room_left()));
    if (n <= 0) return 0;
    // The last of a kind is leaving the pack, so it can no longer be held in the hand or worn. A
    // partial deposit changes neither.
    if (n == held) {
        if (held_item.kind == kind) hold_item(-1);
        if (kind == 19 && jacket_worn) {
            jacket_worn = 0;
            look_apply();
        }
    }
    pack_counts[kind] -= n;
    if (on_crate()) {
        pcrate_alloc();
        pcrate_counts[kind] += n;
        // A guest's copy shows the deposit at once; the host adds the amount and tells the count.
        if (party_guest()) crate_put_items(kind, n);
        else crate_send_slot(kind);
    } else {
        stash_state.counts[kind] += n;
    }
    return n;
}

// Limited first by the store's count and then by the room the pack has for that kind. With 10
// stored, 20 asked for and room for 4, the result is 4.
int stash_take(int kind, int n) {
    if (!kind_ok(kind)) return 0;
    // A guest changes nothing here and gets 0, because the host decides; the items arrive through
    // pcrate_take_granted.
    if (on_crate() && party_guest()) {
        crate_take_items(kind, n);
        return 0;
    }
    const int have = on_crate() ? (pcrate_counts ? pcrate_counts[kind] : 0) : stash_state.counts[kind];
    n = least(n, have);
    if (n <= 0) return 0;
    n = least(n, at_least_0(carry_capacity(kind) - pack_counts[kind]));
    if (n <= 0) return 0;
    pack_counts[kind] += n;
    if (on_crate()) {
        pcrate_counts[kind] -= n;
        crate_send_slot(kind);
    } else {
        stash_state.counts[kind] -= n;
    }
    return n;
}

// Goes up through the kinds, and each call measures the room afresh. With room for 10, a first
// kind of 6 goes in whole and a next kind of 8 only by 4. Kinds that are not storable stay in the
// pack.
int store_all() {
    int moved = 0;
    for (int k = 0; k < ITEM_KINDS; ++k)
        if (pack_counts[k] > 0) moved += stash_store(k, pack_counts[k]);
    return moved;
}

// Money takes up no room, so only the purse limits n.
int store_money_put(int n) {
    n = least(n, money);
    if (n <= 0) return 0;
    money -= n;
    if (on_crate()) {
        pcrate_money += n;
        if (party_guest()) crate_put_money(n);
        else crate_send_money();
    } else {
        stash_state.money += n;
    }
    return n;
}

int store_money_take(int n) {
    // For a guest this clamps to the local copy of the crate's money before the request goes out.
    n = least(n, store_money());
    if (n <= 0) return 0;
    if (on_crate() && party_guest()) {
        crate_take_money(n);
        return 0;
    }
    if (on_crate()) {
        pcrate_money -= n;
        crate_send_money();
    } else {
        stash_state.money -= n;
    }
    money += n;
    return n;
}

void pcrate_take_granted(int kind, int n) {
    pcrate_alloc();
    // The kind comes from the host's answer.
    if (!kind_ok(kind) || n <= 0) return;
    n = least(n, pcrate_counts[kind]);
    // Clamped to the local crate count and to the pack's room, so neither count can go below zero
    // or past its limit here.
    const int g = least(n, at_least_0(carry_capacity(kind) - pack_counts[kind]));
    if (g <= 0) return;
    pack_counts[kind] += g;
    pcrate_counts[kind] -= g;
    toast((std::to_string(g) + " " + item_name(kind) + " out of the party crate.").c_str());
}

// One screen serves both stores. The flag stays set after closing, so later store calls act on the
// store opened last.
static void storage_screen_open(int flag) {
    store_flag = flag;
    screen_id = 15;
    ui_screen_reset(15);
    hiker_state.control = 0;
    cursor_mode_set(0);
    if (settings_ui_sound) sound_click();
}

void stash_open() { storage_screen_open(0); }

void pcrate_open() {
    // Made before the screen opens, so store_counts has a table to return.
    pcrate_alloc();
    storage_screen_open(1);
}

static void counts_to_json(Val& obj, const char* key, const int* counts) {
    Val a = json_array();
    // A table not yet made is written as zeros, which keeps the array at its full length.
    for (int k = 0; k < ITEM_KINDS; ++k) json_array_push(a, json_int(counts ? counts[k] : 0));
    json_object_set(obj, key, std::move(a));
}

static void counts_from_json(const Val& obj, const char* key, int* counts) {
    // Zeroed first, so a missing key, a wrong type or a shorter array leaves the remaining kinds
    // at 0. Entries past the last kind are ignored.
    for (int k = 0; k < ITEM_KINDS; ++k) counts[k] = 0;
    if (!json_object_has(obj, key)) return;
    const Val& a = json_object_get(obj, key);
    if (json_tag(a) != JSON_ARR) return;
    const int n = json_len(a);
    for (int k = 0; k < ITEM_KINDS && k < n; ++k) counts[k] = json_as_int(json_at(a, k));
}

void stash_to_json(Val& obj) {
    counts_to_json(obj, "stash", stash_state.counts);
    json_object_set(obj, "stash_money", json_int(stash_state.money));
}

void stash_from_json(const Val& obj) {
    stash_state.money = json_get_int(obj, "stash_money", 0);
    counts_from_json(obj, "stash", stash_state.counts);
}

void pcrate_to_json(Val& obj) {
    counts_to_json(obj, "pstash", pcrate_counts);
    json_object_set(obj, "pstash_money", json_int(pcrate_money));
}

void pcrate_from_json(const Val& obj) {
    // counts_from_json writes straight into the table, so it has to exist by now.
    pcrate_alloc();
    pcrate_money = json_get_int(obj, "pstash_money", 0);
    counts_from_json(obj, "pstash", pcrate_counts);
}
