#include "party/nettest.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/camp/camp_layout.h"
#include "game/camp/gatherables.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/people.h"
#include "game/life/species.h"
#include "game/quests/contracts.h"
#include "game/quests/side_jobs.h"
#include "game/trip/world_step.h"
#include "party/handshake.h"
#include "party/hand_over.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_play.h"
#include "party/players.h"
#include "runtime/devswitch.h"
#include "runtime/userdir.h"

int nettest_role = -1;
std::vector<std::string> nettest_cues;
std::string nettest_last_line;
int nettest_take_id = -1;
int nettest_money_expected = -1;
int nettest_handed = 0;
int nettest_followed = 0;
int nettest_race_id = -1;
int nettest_race_item = 0;
int nettest_race_count = 0;
int64_t nettest_load_base_bytes = 0;
float nettest_load_base_clock = 0.0f;

bool nettest_is_cue(const std::string& text) { return text.rfind("cue:", 0) == 0; }

void nettest_cue_push(const std::string& text) {
    if (nettest_cues.capacity() == 0) nettest_cues.reserve(8);
    nettest_cues.push_back(text);
}

void nettest_cue_send(const std::string& text) { chat_send("cue:" + text); }

bool nettest_chat_hook(int pid, const std::string& text) {
    if (nettest_role <= 0 || !nettest_is_cue(text)) return false;
    if (pid != net_self_pid) nettest_cue_push(text);
    return true;
}

int nettest_live_animals() {
    int n = 0;
    for (const Animal* a : animal_list)
        if (a && a->alive) ++n;
    return n;
}

int nettest_animal_count() { return (int)animal_list.size(); }

std::string nettest_people_text() {
    std::string s;
    for (size_t i = 0; i < person_list.size(); ++i)
        if (person_list[i] && person_list[i]->active) s += std::to_string(i) + ":" + person_list[i]->name + " ";
    return s;
}

int nettest_nth_plant(int n) {
    if (claim_list.empty()) claim_list_build();
    int seen = 0;
    for (size_t i = 0; i < claim_list.size(); ++i) {
        const Thing* t = claim_list[i];
        if (!t || t->kind != 23 || !t->active) continue;
        if (seen++ == n) return (int)i;
    }
    return -1;
}

int nettest_first_plant() { return nettest_nth_plant(0); }

Thing* nettest_claim_thing(int id) {
    if (id >= 0 && id <= 999999) {
        if (claim_list.empty()) claim_list_build();
        return id < (int)claim_list.size() ? claim_list[(size_t)id] : nullptr;
    }
    if (id >= 1000000 && id <= 1999999) {
        if (!tree_proxy) return nullptr;
        tree_proxy->n = id - 1000000;
        return tree_proxy;
    }
    if (id >= 2000032 && id <= 2000047) {
        const size_t k = (size_t)(id - 2000032);
        return k < side_crates.size() ? side_crates[k] : nullptr;
    }
    if (id >= 2000064 && id <= 2000079) return side_hiker.thing;
    return nullptr;
}

std::string nettest_board_text() {
    if (!contract_slots) return "";
    std::string s;
    for (int i = 0; i < CONTRACT_SLOTS; ++i) {
        const ContractSlot& c = contract_slots[i];
        s += std::to_string(c.kind) + "/" + std::to_string(c.target) + "/" + std::to_string(c.money) + " ";
    }
    return s;
}

void nettest_race_take() {
    if (nettest_race_id < 0) nettest_race_id = nettest_nth_plant(1);
    if (nettest_race_id < 0) return;
    Thing* t = nettest_claim_thing(nettest_race_id);
    if (!t) return;
    nettest_race_item = plant_item(t->used);
    nettest_race_count = nettest_race_item >= 0 && nettest_race_item < ITEM_KINDS ? pack_counts[nettest_race_item] : 0;
    if (!claim_request(t)) return;
    thing_use(t);
    claim_done();
}

int nettest_race_landed() {
    if (nettest_race_id < 0) return 0;
    if (nettest_race_item < 0 || nettest_race_item >= ITEM_KINDS) return 0;
    return pack_counts[nettest_race_item] > nettest_race_count ? 1 : 0;
}

// A developer switch read as a decimal (text that is no number reads 0), else the default.
static int nettest_switch_int(const char* name, int def) {
    if (!dev_switch_set(name)) return def;
    return atoi(dev_switch_value(name));
}

int nettest_verdict_frame() { return nettest_switch_int("R3D_NET_FRAMES", 900); }
int nettest_load_from() { return nettest_switch_int("R3D_NET_LOAD_FROM", 400); }
int nettest_load_to() { return nettest_switch_int("R3D_NET_LOAD_TO", 700); }

static void nettest_print(const std::string& line) {
    printf("%s\n", line.c_str());
    fflush(stdout);
}

static std::string nettest_money_piece() {
    if (money == nettest_money_expected) return "";
    return " money " + std::to_string(money) + ", not this player's " + std::to_string(nettest_money_expected);
}

void nettest_handoff(int frame) {
    const int verdict = nettest_verdict_frame();
    const bool live = net_role == 1 || net_role == 3;
    if (nettest_role == 2 && nettest_money_expected < 0) {
        if (live && ply_count() > 1) {
            money = 300 + (int)current_look.name.size();
            nettest_money_expected = money;
        }
    } else if (nettest_role == 1 && !nettest_handed && ply_count() > 2) {
        nettest_handed = 1;
        clock_day = 5;
        if (party_hand_over(2)) nettest_print("nettest handoff: handing to pid 2");
    }
    if (nettest_role == 2 && party_mode == 1 && ply_count() > 1) nettest_followed = 1;
    if (frame != verdict) return;
    std::string fail, word;
    if (nettest_role == 1) {
        word = "HOST";
        if (!nettest_handed) fail += " never handed over";
        if (live || screen_id != 0)
            fail += " still in the party (state " + std::to_string(net_role) + ", screen " + std::to_string(screen_id) + ")";
    } else if (party_mode == 1) {
        word = "HEIR";
        if (!nettest_followed) fail += " nobody followed";
        if (clock_day != 5) fail += " the valley's day is " + std::to_string(clock_day) + ", not the old host's 5";
        fail += nettest_money_piece();
        if (trip_path_override.empty()) fail += " playing over its own trip file";
    } else {
        word = "FOLLOWER";
        if (!live || welcome_count < 2)
            fail += " did not join the new host (welcomed " + std::to_string(welcome_count) + ")";
        if (host_name != "Heir") fail += " the host is '" + host_name + "'";
        fail += nettest_money_piece();
        if (clock_day != 5) fail += " day " + std::to_string(clock_day);
    }
    nettest_print("NETTEST " + word + (fail.empty() ? " OK" : " FAILED:" + fail));
    party_quit("test over");
}

void nettest_load(int frame) {
    if (nettest_role == 2) {
        const float a = (float)frame * 0.01f;
        hiker_place(camp_spawn.x + 40.0f * std::cos(a), camp_spawn.z + 40.0f * std::sin(a), hiker_state.yaw);
        return;
    }
    const int from = nettest_load_from(), to = nettest_load_to();
    if (frame == from) {
        if (!net_kind_bytes) net_kind_bytes = new int[64];
        for (int k = 0; k < 64; ++k) net_kind_bytes[k] = 0;
        nettest_load_base_bytes = net_bytes_sent;
        nettest_load_base_clock = net_clock;
        nettest_print("nettest load: measuring with " + std::to_string(ply_count() - 1) + " guests");
    }
    if (frame != to) return;
    const int guests = ply_count() - 1;
    const float elapsed = net_clock - nettest_load_base_clock;
    const int64_t bytes = net_bytes_sent - nettest_load_base_bytes;
    int64_t rate = 0;
    if (guests != 0 && elapsed > 0.0f) rate = (int64_t)((double)(bytes / guests) / (double)elapsed);
    std::string kinds;
    if (net_kind_bytes)
        for (int k = 0; k < 64; ++k)
            if (net_kind_bytes[k] > 0) kinds += " " + std::to_string(k) + ":" + std::to_string(net_kind_bytes[k] / 1024) + "k";
    nettest_print("nettest load: by kind" + kinds);
    nettest_print("nettest load: " + std::to_string(guests) + " guests, " + std::to_string(bytes) + " bytes in " +
                  std::to_string((int64_t)(elapsed * 10.0f)) + " ds - " + std::to_string(rate) +
                  " bytes a second per guest, " + std::to_string(nettest_live_animals()) + " animals, " +
                  nettest_people_text());
}
