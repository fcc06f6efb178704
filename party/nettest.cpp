/*
 * Drives automatic party tests from a frame number: a hand-over, a traffic measurement and a
 * scripted session between host and guest. In the scripted session the host acts at fixed frames
 * and sends "cue:" chat lines; the chat hook queues them on the guest, whose step carries them
 * out. Results gather in the shared nettest globals, and nettest_snapshot turns them into a list
 * of failures where an empty text means success. The snapshot has to be kept before the host
 * starts a new trip, and the verdict is built from it afterwards.
 */
#include "party/nettest.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/camp_objects.h"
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
#include "game/trip/collapse.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/animal_copies.h"
#include "party/handshake.h"
#include "party/hand_over.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/new_trip.h"
#include "party/party_hooks.h"
#include "party/party_life.h"
#include "party/party_play.h"
#include "party/players.h"
#include "party/remote_hikers.h"
#include "render3d/models/actor.h"
#include "runtime/devswitch.h"
#include "runtime/userdir.h"

int nettest_role = -1;
std::vector<std::string> nettest_cues;
std::string nettest_last_line;
// Claim id of the thing the guest takes on "cue:take"; both sides later look at it to see whether
// the take landed. Below 0 the cue does nothing and that check fails.
int nettest_take_id = -1;
// Below 0 until the hand-over test has given this guest its sum, so the sum is set only once.
int nettest_money_expected = -1;
int nettest_handed = 0;
int nettest_followed = 0;
int nettest_race_id = -1;
int nettest_race_item = 0;
int nettest_race_count = 0;
// Readings at the start of the load window; the totals at its end minus these give the traffic
// within the window.
int64_t nettest_load_base_bytes = 0;
float nettest_load_base_clock = 0.0f;
int nettest_helped = 0;
int nettest_job_done = 0;
int nettest_feed_sent = 0;
int nettest_rejoin_frame = -1;
int nettest_verdict_sent = 0;
int nettest_verdict_asked = 0;
// No value and an empty text differ: the first means no snapshot was taken, the second that every
// check passed.
std::optional<std::string> nettest_snapshot_text;
int nettest_money_start = 0;

// The scripted test's side jobs: "The old caches" and "Lost on the ridge", both party jobs.
static const int NETTEST_JOB_CACHES = 2;
static const int NETTEST_JOB_LOST = 4;

bool nettest_is_cue(const std::string& text) { return text.rfind("cue:", 0) == 0; }

void nettest_cue_push(const std::string& text) {
    if (nettest_cues.capacity() == 0) nettest_cues.reserve(8);
    nettest_cues.push_back(text);
}

void nettest_cue_send(const std::string& text) { chat_send("cue:" + text); }

// True claims the line as a cue. The sender's own cue is claimed as well but not queued, and with
// a role of 0 or less nothing is claimed.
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

// n counts from 0 over the active things of kind 23, so 1 asks for the second one. The result is
// an index into claim_list, which nettest_claim_thing accepts as an id, or -1 when there are too
// few. Inactive plants are passed over, so the same n can give another plant later.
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

// Each id range has its own table: below 1000000 an index into claim_list, then trees, then side
// crates, then the lost hiker. 2000035 is side_crates[3], and an id outside the ranges gives null.
Thing* nettest_claim_thing(int id) {
    if (id >= 0 && id <= 999999) {
        if (claim_list.empty()) claim_list_build();
        return id < (int)claim_list.size() ? claim_list[(size_t)id] : nullptr;
    }
    if (id >= 1000000 && id <= 1999999) {
        if (!tree_proxy) return nullptr;
        // All trees share this one proxy, so a pointer returned earlier now names the new tree: id
        // 1000007 sets n to 7 for every holder.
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

// Kind, target and money of each slot as one text, so the lines printed by host and guest can be
// compared directly.
std::string nettest_board_text() {
    if (!contract_slots) return "";
    std::string s;
    for (int i = 0; i < CONTRACT_SLOTS; ++i) {
        const ContractSlot& c = contract_slots[i];
        s += std::to_string(c.kind) + "/" + std::to_string(c.target) + "/" + std::to_string(c.money) + " ";
    }
    return s;
}

// Keeps an id already set, by the host's script or by the cue, so that both players go for the
// same plant; without one it picks the second active plant here.
void nettest_race_take() {
    if (nettest_race_id < 0) nettest_race_id = nettest_nth_plant(1);
    if (nettest_race_id < 0) return;
    Thing* t = nettest_claim_thing(nettest_race_id);
    if (!t) return;
    nettest_race_item = plant_item(t->used);
    // Counted before the claim, because nettest_race_landed calls the race won only when the pack
    // holds more than this: 2 before needs at least 3 after.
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

// Flushed at once, since output to a pipe or file is otherwise held back in a buffer and could be
// lost if the process is stopped.
static void nettest_print(const std::string& line) {
    printf("%s\n", line.c_str());
    fflush(stdout);
}

// Empty when the money is right. Failure pieces start with a space so that they can be strung
// together after "FAILED:".
static std::string nettest_money_piece() {
    if (money == nettest_money_expected) return "";
    return " money " + std::to_string(money) + ", not this player's " + std::to_string(nettest_money_expected);
}

// Called with the frame number; the early part prepares and watches, and the verdict is given on
// one exact frame. By then party_mode tells which guest took over: 1 is the heir, any other value
// a follower.
void nettest_handoff(int frame) {
    const int verdict = nettest_verdict_frame();
    const bool live = net_in_session();
    if (nettest_role == 2 && nettest_money_expected < 0) {
        if (live && ply_count() > 1) {
            // The sum depends on the name's length, so a purse mixed up between players with names
            // of different lengths shows: "Heir" gets 304.
            money = 300 + (int)current_look.name.size();
            nettest_money_expected = money;
        }
    } else if (nettest_role == 1 && !nettest_handed && ply_count() > 2) {
        // Marked before the attempt, so the hand-over is tried once even if it is refused. The day
        // is set first because heir and follower both check for 5.
        nettest_handed = 1;
        clock_day = 5;
        if (party_hand_over(2)) nettest_print("nettest handoff: handing to pid 2");
    }
    // Remembered once seen, so a follower who is gone again by the verdict frame still counts.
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
        // Two welcomes are needed, one from the old host and one from the new.
        if (!live || welcome_count < 2)
            fail += " did not join the new host (welcomed " + std::to_string(welcome_count) + ")";
        if (host_name != "Heir") fail += " the host is '" + host_name + "'";
        fail += nettest_money_piece();
        if (clock_day != 5) fail += " day " + std::to_string(clock_day);
    }
    nettest_print("NETTEST " + word + (fail.empty() ? " OK" : " FAILED:" + fail));
    party_quit("test over");
}

// The guest circles the camp at a radius of 40, turning 0.01 radians a frame, about 628 frames a
// lap, so its position keeps changing. The other role measures between two frames.
void nettest_load(int frame) {
    if (nettest_role == 2) {
        const float a = (float)frame * 0.01f;
        hiker_place(camp_spawn.x + 40.0f * std::cos(a), camp_spawn.z + 40.0f * std::sin(a), hiker_state.yaw);
        return;
    }
    const int from = nettest_load_from(), to = nettest_load_to();
    if (frame == from) {
        if (!net_kind_bytes) net_kind_bytes = new int[64];
        // Cleared at the start so that the figures by kind cover only the measured window.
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
    // The bytes are divided among the guests in whole numbers first: 300000 bytes, 3 guests and 5
    // seconds give 20000. Without guests or elapsed time the rate stays 0, which avoids a division
    // by zero.
    if (guests != 0 && elapsed > 0.0f) rate = (int64_t)((double)(bytes / guests) / (double)elapsed);
    // Whole units of 1024 bytes, rounded down: 1500 bytes show as 1k and 800 as 0k, while a kind
    // with no bytes is left out.
    std::string kinds;
    if (net_kind_bytes)
        for (int k = 0; k < 64; ++k)
            if (net_kind_bytes[k] > 0) kinds += " " + std::to_string(k) + ":" + std::to_string(net_kind_bytes[k] / 1024) + "k";
    nettest_print("nettest load: by kind" + kinds);
    // The time is in tenths of a second, cut to a whole number: 12.34 seconds print as 123 ds.
    nettest_print("nettest load: " + std::to_string(guests) + " guests, " + std::to_string(bytes) + " bytes in " +
                  std::to_string((int64_t)(elapsed * 10.0f)) + " ds - " + std::to_string(rate) +
                  " bytes a second per guest, " + std::to_string(nettest_live_animals()) + " animals, " +
                  nettest_people_text());
}

// The scripted party test.

static std::string nettest_side(bool host) { return host ? "host " : "guest "; }

static void nettest_view_lines(bool host) {
    const std::string side = nettest_side(host);
    nettest_print("nettest animals: " + side + std::to_string(nettest_animal_count()));
    nettest_print("nettest people: " + side + nettest_people_text());
    nettest_print("nettest board: " + side + nettest_board_text());
    nettest_print("nettest race: " + side + "got " + std::to_string(nettest_race_landed()));
}

// Job 4's progress, the lost hiker's leader and its distance to that leader (the host, through the
// player table, 9999 when the leader has no slot) or to the own hiker (a guest).
static void nettest_hiker_line(bool host) {
    float x = hiker_state.x, z = hiker_state.z;
    bool far = false;
    if (host) {
        const int s = ply_find(sp_leader);
        if (s < 1) {
            far = true;
        } else {
            x = ply_x(s);
            z = ply_z(s);
        }
    }
    const int d = far ? 9999 : (int)std::hypot(x - side_hiker.x, z - side_hiker.z);
    nettest_print("nettest hiker: " + nettest_side(host) + std::to_string(side_job_state.progress[NETTEST_JOB_LOST]) +
                  " " + std::to_string(sp_leader) + " " + std::to_string(d));
}

// The first live animal that is neither a bird nor the bear nor the horse goes to eat the guest's feed.
static void nettest_feed_watch() {
    // Looks for the active feed owned by player 2. Until both a feed and a fitting animal are
    // found nettest_feed_sent stays 0, so the host's step tries again on the next frame.
    Thing* feed = nullptr;
    for (Thing* t : thing_list)
        if (t && t->kind == 7 && t->active && t->owner == 2) {
            feed = t;
            break;
        }
    if (!feed) return;
    for (Animal* a : animal_list) {
        // The species is range-checked here because the next line uses it as an index.
        if (!a || !a->alive || a->sp < 0 || a->sp >= SPECIES_COUNT) continue;
        if (species_table.bird[a->sp] || a->sp == 2 || a->sp == 9) continue;
        a->target = feed;
        a->state = 4;
        a->timer = -1.0f;
        // The animal is put on the feed itself, so it has no way to walk.
        a->x = feed->x;
        a->z = feed->z;
        a->alert = 0.0f;
        nettest_feed_sent = 1;
        return;
    }
}

// The script hangs on exact frame numbers, so a frame that is passed over loses its step. Frame 5
// prepares the people, board and fire; the jobs start at 100 and 120, results are printed at 250
// and 260, and the new trip goes out at 280.
static void nettest_host_step(int frame) {
    switch (frame) {
    case 10: nettest_cue_send("take"); break;
    case 20: nettest_cue_send("feed"); break;
    case 40: nettest_cue_send("down"); break;
    case 150:
        // The plant is chosen once, here, and sent by id. The host's own take further down on this
        // frame then uses the same id, so both sides claim one plant.
        nettest_race_id = nettest_nth_plant(1);
        nettest_cue_send("race:" + std::to_string(nettest_race_id));
        break;
    case 165: nettest_cue_send("walk"); break;
    case 185: nettest_cue_send("arm"); break;
    case 250: nettest_cue_send("print"); break;
    case 260: nettest_cue_send("hiker"); break;
    case 270:
        nettest_cue_send("snapshot");
        // Kept now: after the new trip the returning guest has a new player id.
        if (!nettest_snapshot_text) nettest_snapshot_text = nettest_snapshot();
        break;
    default: break;
    }
    const int down = ply_find(2);
    if (down > 0 && ply_down(down) && !nettest_helped) {
        // Runs on the first frame the host sees player 2 down, once only. The host is moved to the
        // guest before helping.
        nettest_helped = 1;
        hiker_place(ply_x(down), ply_z(down), hiker_state.yaw);
        downed_help_up(2);
    }
    if (frame == 120 && !nettest_job_done) {
        nettest_job_done = 1;
        // Taking the job and moving it on once should finish it: the guest's snapshot expects
        // state 2 and exactly this job's reward.
        side_job_take(NETTEST_JOB_CACHES);
        side_job_progress(NETTEST_JOB_CACHES);
    }
    if (frame == 150) nettest_race_take();
    if (frame == 250) nettest_view_lines(true);
    if (frame == 100) {
        side_job_take(NETTEST_JOB_LOST);
    } else if (frame == 5) {
        for (int i = 0; i < 3; ++i) person_spawn(1);
        contracts_refresh();
        fire_state.lit = 1;
        fire_state.fuel = 600.0f;
    }
    if (frame == 260) nettest_hiker_line(true);
    if (frame == 280) party_new_trip_send();
    // The first frame after the new trip on which another player is present. The verdict cue
    // follows 90 frames later, so a return at 340 asks for it at 430.
    if (frame > 280 && nettest_rejoin_frame < 0 && ply_count() > 1) nettest_rejoin_frame = frame;
    if (nettest_rejoin_frame > 0 && frame == nettest_rejoin_frame + 90 && !nettest_verdict_sent) {
        nettest_cue_send("verdict");
        nettest_verdict_sent = 1;
    }
    if (!nettest_feed_sent) nettest_feed_watch();
}

// Beside the lost hiker of job 4 while that job is taken; false when there is nothing to stand by.
static bool nettest_step_beside_lost_hiker() {
    if (side_job_state.state[NETTEST_JOB_LOST] != 1 || !side_hiker.thing) return false;
    hiker_place(side_hiker.x + 2.0f, side_hiker.z, hiker_state.yaw);
    return true;
}

// The thing is used only when the request is granted, and claim_done closes the claim after the
// use.
static void nettest_claim_and_use(Thing* t) {
    if (!claim_request(t)) return;
    thing_use(t);
    claim_done();
}

// The capacity serves as the sign that a cue has ever come in; before the first one there is
// nothing to do.
void nettest_guest_step() {
    if (nettest_cues.capacity() == 0) return;
    std::vector<std::string> lines;
    // The queue is swapped out before it is worked through, so a cue pushed by one of the actions
    // waits for the next call and does not disturb the loop.
    lines.swap(nettest_cues);
    nettest_cues.reserve(8);
    for (const std::string& line : lines) {
        if (line == "cue:take") {
            if (Thing* t = nettest_take_id >= 0 ? nettest_claim_thing(nettest_take_id) : nullptr) nettest_claim_and_use(t);
        } else if (line == "cue:feed") {
            // Cleared first, so that a set trip_fed in the snapshot comes from this feed and not
            // from an earlier one.
            trip_fed = 0;
            pack_counts[1] = 1;
            pack_take(1, 1);
            animal_feed(1);
        } else if (line == "cue:down") {
            collapse("a test fall");
        } else if (line.rfind("cue:race:", 0) == 0) {
            // Nine characters are skipped, the length of "cue:race:", so "cue:race:57" gives 57. A
            // sent -1 makes nettest_race_take choose a plant by itself.
            nettest_race_id = (int)strtol(line.c_str() + 9, nullptr, 10);
            nettest_race_take();
        } else if (line == "cue:walk") {
            nettest_step_beside_lost_hiker();
        } else if (line == "cue:arm") {
            if (nettest_step_beside_lost_hiker()) nettest_claim_and_use(side_hiker.thing);
        } else if (line == "cue:print") {
            nettest_view_lines(false);
        } else if (line == "cue:hiker") {
            nettest_hiker_line(false);
        } else if (line == "cue:snapshot") {
            // Only the first snapshot is kept; a later cue does not replace it.
            if (!nettest_snapshot_text) nettest_snapshot_text = nettest_snapshot();
        } else if (line == "cue:verdict") {
            // Only raises the flag; the verdict text is built by nettest_scripted_verdict.
            nettest_verdict_asked = 1;
        }
    }
}

// Only role 2 follows cues; any other role runs the host's script.
void nettest_run(int frame) {
    if (nettest_role == 2) nettest_guest_step();
    else nettest_host_step(frame);
}

// The take landed: the named thing is gone from the world.
static bool nettest_take_landed() {
    const Thing* t = nettest_take_id >= 0 ? nettest_claim_thing(nettest_take_id) : nullptr;
    return t && !t->active;
}

// The host's figure stands shown in the remote hikers' table.
static bool nettest_host_body_drawn() {
    // Player 1 is the host. The slot is checked against the table size before it is used as an
    // index.
    const int s = ply_find(1);
    if (s <= 0 || s >= PLY_SLOTS || !remote_hikers.made) return false;
    const Person* f = remote_hikers.fig[s];
    return f && f->active && f->actor && f->actor->visible;
}

// Each failed check adds a piece starting with a space, and an empty result means success. The
// host's checks end with an early return; everything after that is judged from the guest's side.
std::string nettest_snapshot() {
    std::string s;
    if (net_role != 1 && net_role != 3)
        s += " not live (state " + std::to_string(net_role) + ": " + party_end_reason + ")";
    if (ply_count() < 2) s += " sees 1 players";
    if (nettest_role == 1) {
        const int g = ply_find(2);
        if (g < 0) {
            s += " no pid 2";
        } else {
            const std::string name = ply_name(g);
            if (name != "Guesto") s += " guest is called '" + name + "'";
            // Exactly 0, 0 is taken to mean that no position has arrived.
            if (ply_x(g) == 0.0f && ply_z(g) == 0.0f) s += " no guest body";
        }
        if (nettest_last_line != "from the guest") s += " heard '" + nettest_last_line + "'";
        if (!nettest_helped) s += " never saw the guest go down";
        if (!nettest_take_landed()) s += " the guest's take did not reach the host";
        if (!nettest_feed_sent) s += " the guest's feed never reached the host";
        return s;
    }
    if (host_name != "Hosta") s += " host is called '" + host_name + "'";
    if (clock_day != 3) s += " day " + std::to_string(clock_day) + ", not the host's 3";
    if (party_mode != 2) s += " a guest owns the world";
    if (nettest_last_line != "from the host") s += " heard '" + nettest_last_line + "'";
    if (party_flags.downed || downed_state.last_rescuer != "Hosta")
        s += " not helped up (down " + std::to_string(party_flags.downed) + ", by '" + downed_state.last_rescuer + "')";
    if (downed_state.lowest_need < 20.0f)
        s += " a need at " + std::to_string((int)downed_state.lowest_need) + " after the hand up";
    // The gain must match the reward exactly: a start of 100 and a reward of 40 need 140 now, so
    // any other income or expense during the test fails as well.
    const int paid = money - nettest_money_start, reward = side_job_table.money[NETTEST_JOB_CACHES];
    if (paid != reward) s += " paid " + std::to_string(paid) + ", not the party job's " + std::to_string(reward);
    if (side_job_state.state[NETTEST_JOB_CACHES] != 2)
        s += " the party job reads " + std::to_string(side_job_state.state[NETTEST_JOB_CACHES]) + " here";
    if (!nettest_take_landed()) s += " the take was not granted";
    // Both are required: the copying must be on and at least one animal must have been placed by
    // it.
    int placed = 0;
    for (const Animal* a : animal_list)
        if (a && a->net_on) ++placed;
    const int mirror = animal_copies_on();
    if (!mirror || placed < 1)
        s += " not drawing the host's animals (mirror " + std::to_string(mirror) + ", " + std::to_string(placed) + " placed)";
    if (!trip_fed) s += " the host's animal ate the feed but the credit never came";
    if (!camp_ring.flame || !camp_ring.flame->visible) s += " the host's fire is lit but no flame is drawn here";
    if (ply_find(1) < 0 || !nettest_host_body_drawn()) s += " the host's body is not drawn here";
    for (const Thing* t : thing_list)
        if (t && t->kind == 7 && t->active && t->owner < 1) s += " the eaten feed is still here";
    return s;
}

// Without a kept snapshot the host checks the present state, while a guest fails outright.
std::string nettest_scripted_verdict() {
    std::string word = "GUEST", fail;
    if (nettest_role == 1) {
        word = "HOST";
        fail = nettest_snapshot_text ? *nettest_snapshot_text : nettest_snapshot();
    } else {
        // A verdict asked before any snapshot was kept has nothing to vouch for.
        fail = nettest_snapshot_text ? *nettest_snapshot_text : " no snapshot was taken";
    }
    return "NETTEST " + word + (fail.empty() ? " OK" : " FAILED:" + fail);
}
