/*
 * Keeps a few small jobs that game events fill in and that pay out when handed in. contracts_init
 * must allocate the slots first; contracts_refresh then fills the empty, finished or old ones
 * through contract_generate. Events go through contract_event, which a guest sends to the host and
 * any other game counts in contract_progress, while contracts_tick checks the hiker's position for
 * kind 5. Meeting the goal moves a slot from state 0 to 1, and contract_hand_in pays it and makes
 * its successor.
 */
#include "game/quests/contracts.h"

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/life/species.h"
#include "game/quests/quest_table.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/calendar.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "party/party_play.h"
#include "runtime/rnd.h"
#include "party/players.h"

ContractSlot* contract_slots = nullptr;
int ct_total = 0;

// Needs the slots to be allocated, which its callers see to. Kind -1 is what makes
// contracts_refresh fill a slot.
static void contracts_empty() {
    for (int s = 0; s < CONTRACT_SLOTS; ++s) contract_slots[s] = ContractSlot{-1, 0, 0, 0, 0, 0, 0, 0};
    ct_total = 0;
}

void contracts_init() {
    if (!contract_slots) contract_slots = new ContractSlot[CONTRACT_SLOTS];
    contracts_empty();
}

void contracts_reset() {
    if (contract_slots) contracts_empty();
}

static bool slot_ok(int slot) { return contract_slots && slot >= 0 && slot < CONTRACT_SLOTS; }

// Maps a draw of 0 to 3 onto the kinds 0, 1, 3 and 5, skipping the retired 2 and 4.
int contract_kind_for_draw(int draw) { return draw == 0 ? 0 : draw == 1 ? 1 : draw == 2 ? 3 : 5; }

bool contract_kind_retired(int kind) { return kind == 2 || kind == 4; }

int contract_pick_species() {
    // Draws from 0 to 9, refusing 9 and species with no census. The limit of 40 tries keeps an
    // empty census from looping forever; species 0 is then the answer.
    for (int tries = 0; tries < 40; ++tries) {
        const int v = rnd_next() % 10;
        if (v != 9 && species_table.census[v] > 0) return v;
    }
    return 0;
}

bool contract_slot_valid(const ContractSlot& c) {
    if (c.state < 0 || c.state > 2) return false;
    switch (c.kind) {
    case -1:
    case 3: return true;
    case 0:
    case 1: return c.target >= 0 && c.target < SPECIES_COUNT;
    case 5: return c.target >= 0 && c.target < 4;
    default: return false;
    }
}

void contract_generate(int slot) {
    if (!slot_ok(slot)) return;
    const int season = cal_season();
    // Each kind has a chance of 1/4. In season 2 a third of the draws then become kind 1, which
    // gives 1/4 + 3/4 * 1/3 = 1/2.
    int kind = contract_kind_for_draw(rnd_next() & 3);
    // In the turn half of all contracts are good photos.
    if (season == 2 && rnd_next() % 3 == 0) kind = 1;
    ContractSlot& c = contract_slots[slot];
    c.kind = kind;
    c.progress = 0;
    c.state = 0;
    c.day = clock_day;
    switch (kind) {
    case 3:
        c.target = -1;
        // Two to five trout, paying 18 to 45 before the season's extra.
        c.count = (rnd_next() & 3) + 2;
        c.money = 9 * c.count;
        c.rep = 3;
        break;
    case 0:
        c.target = contract_pick_species();
        c.count = rnd_next() % 3 + 2;
        c.money = 6 * c.count + 18;
        c.rep = 3;
        break;
    case 1:
        c.target = contract_pick_species();
        // Species 8 can be drawn for sightings but not for photos, where species 0 takes its
        // place.
        if (c.target == 8) c.target = 0;
        c.count = 1;
        c.money = 10 * species_table.size_class[c.target] + 40;
        c.rep = 5;
        break;
    default: {
        // The mask in the next step wraps around, so a blocked sign 3 becomes sign 0.
        int sign = rnd_next() & 3;
        // A survey event that closes the route to a sign sends the contract to another one.
        if (sign == survey_blocked_sign()) sign = (sign + 1) & 3;
        c.target = sign;
        c.count = 1;
        c.money = 26;
        c.rep = 4;
        break;
    }
    }
    // Multiplied before dividing so that the half is not lost early: 26 becomes 39, and 45 becomes
    // 67 after rounding down.
    if (season == 4) c.money = c.money * 3 / 2;
}

void contracts_refresh() {
    if (!contract_slots) return;
    for (int s = 0; s < CONTRACT_SLOTS; ++s) {
        const ContractSlot& c = contract_slots[s];
        // A contract made on day 10 lasts through day 16 and is replaced on day 17, even if it is
        // ready but not handed in. The wider type keeps the subtraction from overflowing.
        if (c.kind < 0 || c.state == 2 || (long long)clock_day - c.day > 6) contract_generate(s);
    }
}

static void contract_ready_toast(int slot, bool chime) {
    toast(("Ready to hand in: " + contract_text(slot)).c_str());
    if (chime) sound_chime();
}

void contract_progress(int kind, int target, int amount) {
    if (!contract_slots) return;
    // Reports from guests arrive unchecked: only the game's own kinds, targets and single events count.
    if ((kind != 0 && kind != 1 && kind != 3 && kind != 5) || target < -1 || target >= SPECIES_COUNT || amount < 1)
        return;
    for (int s = 0; s < CONTRACT_SLOTS; ++s) {
        ContractSlot& c = contract_slots[s];
        if (c.kind != kind || c.state != 0) continue;
        // A target of -1 on either side matches anything, which is how trout events reach their
        // contracts.
        if (c.target >= 0 && target >= 0 && c.target != target) continue;
        // One call adds one, whatever amount says, and progress stops at count.
        c.progress = c.progress < c.count ? c.progress + 1 : c.count;
        if (c.progress >= c.count) {
            c.progress = c.count;
            c.state = 1;
            contract_ready_toast(s, true);
        }
    }
}

void contract_event(int kind, int target, int amount) {
    if (party_guest()) {
        party_task_report(7, kind, target, amount);
        return;
    }
    contract_progress(kind, target, amount);
}

void contract_event_seen(int species) { contract_event(0, species, 1); }

void contract_event_photo(int species, int score) {
    // A score of 55 is the lowest that counts.
    if (score > 54) contract_event(1, species, 1);
}

void contract_event_trout() { contract_event(3, -1, 1); }

void contracts_tick() {
    if (!contract_slots) return;
    if (!(clock_hour > 5.0f && clock_hour < 8.0f)) return;
    for (int s = 0; s < CONTRACT_SLOTS; ++s) {
        ContractSlot& c = contract_slots[s];
        if (c.kind != 5 || c.state != 0) continue;
        const Thing* sign = nullptr;
        for (const Thing* t : thing_list)
            if (t && t->kind == 6 && t->active && (c.target < 0 || t->id == c.target)) {
                sign = t;
                break;
            }
        if (!sign) continue;
        const float dx = hiker_state.x - sign->x, dz = hiker_state.z - sign->z;
        // Compares squared distances, so 900 means within 30 on the ground; height is ignored.
        if (dx * dx + dz * dz >= 900.0f) continue;
        // A guest also marks its own slot below, which stops the same report from going out again
        // on the next step.
        if (party_guest()) party_task_report(8, s, 0, 0);
        c.progress = 1;
        c.state = 1;
        contract_ready_toast(s, false);
    }
}

void contract_hand_in(int slot) {
    if (!slot_ok(slot) || contract_slots[slot].state != 1) return;
    // Taken now because contract_generate overwrites the slot before this function ends.
    const std::string text = contract_text(slot);
    if (party_guest()) {
        // A guest only reports the hand-in; its own slot and total stay unchanged here.
        party_task_report(9, slot, 0, 0);
        toast((text + " - handed in for the party.").c_str());
        return;
    }
    ContractSlot& c = contract_slots[slot];
    reward_pay(1, c.money, c.rep);
    // The announcement carries half the reputation, rounded down: 5 becomes 2.
    party_task_announce(c.money, c.rep / 2, text + " - done. +$" + std::to_string(c.money));
    c.state = 2;
    if (ct_total < 2147483647) ct_total += 1;
    toast((text + " - done. $" + std::to_string(c.money) + " and Ada's thanks.").c_str());
    sound_chime();
    // Must stay last, since the payment, the announcement and the toast above still read the old
    // contract through c.
    contract_generate(slot);
}

static std::string species_long(int sp) {
    const char* n = species_name(sp);
    return n ? n : "";
}

std::string contract_text(int slot) {
    if (!slot_ok(slot)) return "";
    const ContractSlot& c = contract_slots[slot];
    switch (c.kind) {
    case 0: return "Count " + std::to_string(c.count) + " " + species_long(c.target);
    case 1: return "A good photo of " + species_long(c.target);
    case 3: return "Catch " + std::to_string(c.count) + " trout";
    default: {
        const char* sign = c.target >= 0 && c.target < 4 && trail_sign_names[c.target] ? trail_sign_names[c.target] : "";
        return std::string("Be at the ") + sign + " sign at first light";
    }
    }
}

std::string contract_hint(int slot) {
    if (!slot_ok(slot)) return "";
    switch (contract_slots[slot].kind) {
    case 0: return "Get a proper look at that many, at any distance you like.";
    case 1: return "A photo Ada would call good - close, well placed, in good light.";
    case 3: return "Any trout counts. Old Tavrin counts for one.";
    default: return "Between five and eight in the morning.";
    }
}

std::string contract_progress_text(int slot) {
    if (!slot_ok(slot)) return "";
    const ContractSlot& c = contract_slots[slot];
    if (c.state == 1 || c.state == 2) return "ready to hand in";
    return std::to_string(c.progress) + "/" + std::to_string(c.count);
}

void contracts_save(Val& obj) {
    Val arr = json_array();
    for (int s = 0; s < CONTRACT_SLOTS; ++s) {
        const ContractSlot c = contract_slots ? contract_slots[s] : ContractSlot{-1, 0, 0, 0, 0, 0, 0, 0};
        // Eight numbers per slot, 24 in all, in the order of the struct's fields. contracts_load
        // reads them by position, so both must change together.
        for (int v : {c.kind, c.target, c.count, c.progress, c.money, c.rep, c.state, c.day})
            json_array_push(arr, json_int(v));
    }
    json_object_set(obj, "contracts", std::move(arr));
    json_object_set(obj, "ct_total", json_int(ct_total));
}

void contracts_load(const Val& obj) {
    if (!contract_slots) return;
    contracts_empty();
    ct_total = json_get_int(obj, "ct_total", 0);
    if (obj.tag != JSON_OBJ || !json_object_has(obj, "contracts")) return;
    const Val& arr = json_object_get(obj, "contracts");
    if (arr.tag != JSON_ARR) return;
    const int n = json_len(arr);
    // A slot is read only when all eight of its numbers are there: an array of 20 fills two slots
    // and leaves the third empty.
    for (int s = 0; s < CONTRACT_SLOTS && 8 * s + 7 < n; ++s) {
        int v[8];
        for (int k = 0; k < 8; ++k) v[k] = json_as_int(json_at(arr, 8 * s + k));
        ContractSlot& c = contract_slots[s];
        c = ContractSlot{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
        // Retired kinds, and values no list holds, are made anew on the loaded day.
        if (contract_kind_retired(c.kind) || !contract_slot_valid(c)) contract_generate(s);
    }
}
