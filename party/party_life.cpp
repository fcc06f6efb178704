// The shared night, gifts between hikers, downed hikers helped up, and the party's share of the
// play screen's input.
#include "party/party_life.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/camp/camp.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/life/vehicles.h"
#include "game/quests/quest_table.h"
#include "game/quests/quests.h"
#include "game/quests/standing.h"
#include "game/story/story.h"
#include "game/trip/collapse.h"
#include "game/trip/needs.h"
#include "game/trip/sleep.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/net_state.h"
#include "party/party_hooks.h"
#include "party/party_play.h"
#include "party/players.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/sun.h"
#include "runtime/devswitch.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "party/handshake.h"

DownedState downed_state = {std::string(), 0, 0.0f, std::string(), 0.0f};

// ---- The shared night ----

bool party_turn_in() {
    if (party_flags.turned_in) return true;
    party_flags.turned_in = 1;
    hiker_state.control = 0;
    // The flag is set first, so the count in this text leaves the own hiker out.
    toast(party_sleep_text());
    if (party_mode == 2) {
        msg_begin();
        msg_write_int(1);
        net_queue(0, 12, 1);
    } else {
        // The host may be the last one in, so it checks at once; a guest's turning in reaches the
        // same check through message 12.
        party_sleep_check();
    }
    return true;
}

void party_get_up() {
    if (!party_flags.turned_in) return;
    party_flags.turned_in = 0;
    hiker_state.control = 1;
    if (party_mode == 2) {
        msg_begin();
        msg_write_int(0);
        net_queue(0, 12, 1);
    }
    toast("You get up again.");
}

void party_on_turned_in(int slot) {
    if (slot < 1 || slot >= NET_PEERS) return;
    const int v = msg_read_int();
    if (msg_in.over) return;
    party_turned_in[slot] = v != 0 ? 1 : 0;
    party_sleep_check();
}

// Passes the night once the host is in and no connected guest is still up. It runs after the host
// turns in and after each valid message 12; empty slots hold nothing up.
void party_sleep_check() {
    if (net_role != 1 || !party_flags.turned_in) return;
    for (int i = 1; i < NET_PEERS; ++i)
        if (net_peers[i].on && !party_turned_in[i]) return;
    party_night_passes();
    // Without this, last night's flags would let the next night pass as soon as the host turned
    // in.
    for (int i = 1; i < NET_PEERS; ++i) party_turned_in[i] = 0;
    msg_begin();
    msg_write_int(clock_day);
    for (int i = 0; i < NET_PEERS; ++i) net_queue(i, 13, 1);
    msg_begin();
    world_state_write();
    for (int i = 0; i < NET_PEERS; ++i) net_queue(i, 7, 0);
}

// Ends the night on this copy. The call to night_pass and the progress recheck run for host and
// guest; the fire, clock and day steps are skipped on a guest, which is sent the day and world
// state by the host.
void party_night_passes() {
    party_flags.turned_in = 0;
    hiker_state.control = 1;
    night_pass();
    if (party_mode == 2) {
        toast(warm_night ? "You slept well." : "You shivered through the night.");
    } else {
        fire_state.lit = 0;
        fire_state.fuel = 0.0f;
        clock_hour = 6.5f;
        day_rollover();
        sky_set_hour(clock_hour);
        night_outcome();
    }
    progress_recheck();
    if (autosave_enabled()) trip_save();
}

int party_count_awake() {
    int awake = party_flags.turned_in ? 0 : 1;
    for (int i = 1; i < PLY_SLOTS; ++i)
        if (ply_on(i) && !ply_sleeping(i)) ++awake;
    return awake;
}

const char* party_sleep_text() {
    const int awake = party_count_awake();
    if (awake == 0) return "Everyone is in. The night goes by.";
    if (awake == 1) return "Turned in. Waiting for one more.";
    // Static, so the returned pointer stays good after the return; the next call with two or more
    // awake rewrites it.
    static std::string line;
    line = "Turned in. Waiting for " + std::to_string(awake) + " more.";
    return line.c_str();
}

std::string party_still_up_names() {
    std::string up;
    for (int i = 1; i < PLY_SLOTS; ++i) {
        if (!ply_on(i) || ply_sleeping(i)) continue;
        up += (up.empty() ? "" : ", ") + std::string(ply_name(i));
    }
    return up;
}

// Centred on the window with integer halving, through the translation lookup.
static void life_text_centred(int y, int size, const char* text, int pal, float a) {
    // Measured in translation, since a longer or shorter translated text would otherwise sit off
    // centre.
    const char* t = translate(text);
    ui_text(ui_screen_w() / 2 - text_width(size, t) / 2, y, size, text, pal, a);
}

void party_sleep_hud() {
    if (!party_flags.turned_in) return;
    const int W = ui_screen_w(), H = ui_screen_h(), mid = H / 2;
    overlay_rect(0, 0, W, H, 0.0f, 0.0f, 0.0f, 0.55f);
    life_text_centred(mid - ui_px(30), ui_px(30), party_sleep_text(), 4, 1.0f);
    const std::string up = party_still_up_names();
    if (!up.empty()) life_text_centred(mid + ui_px(20), ui_px(20), (std::string(translate("Still up: ")) + up).c_str(), 5, 1.0f);
    life_text_centred(mid + ui_px(64), ui_px(16), "Esc gets up again", 5, 1.0f);
}

// ---- Gifts ----

int party_hiker_at_hand() {
    if (!net_in_session()) return -1;
    int pid = -1;
    // Both the reach and the nearest so far: hikers at 2.5 and 1.8 give the second, and one at
    // exactly 3 is out of reach.
    float best = 3.0f;
    for (int i = 1; i < PLY_SLOTS; ++i) {
        if (!ply_on(i)) continue;
        const float d = ply_dist(i, hiker_state.x, hiker_state.z);
        if (d < best) {
            best = d;
            pid = ply_table[i]->pid;
        }
    }
    return pid;
}

// The "Supply crate" is never given.
static bool gift_kind_ok(int kind) { return kind >= 0 && kind < ITEM_KINDS && kind != 25; }

// Gives up to count items and reports whether anything was given. The items leave the pack before
// the message goes; what the receiver cannot carry comes back through gift_on_receive.
bool gift_give(int to, int kind, int count) {
    if (!net_in_session() || count < 1 || !gift_kind_ok(kind)) return false;
    const int have = pack_counts[kind];
    if (have <= 0) return false;
    // A receiver who is no longer in the party is refused before anything leaves the pack.
    if (net_role == 1 ? net_peer_by_pid(to) < 0 : (to == net_self_pid || ply_find(to) < 0)) return false;
    const int give = std::min(count, have);
    if (count >= have && held_item.kind == kind) hold_item(-1);
    pack_counts[kind] -= give;
    gift_send(net_self_pid, to, kind, give, 0);
    toast((std::string("You gave ") + hiker_name_by_pid(to) + " " + std::to_string(give) + " " + item_name(kind) + ".")
              .c_str());
    sound_pickup();
    return true;
}

// Writes the five fields in the order gift_on_receive reads them. The host queues straight to the
// receiver's slot; a guest queues to slot 0, and the host passes it on or keeps it.
void gift_send(int from, int to, int kind, int count, int returned) {
    msg_begin();
    msg_write_int(from);
    msg_write_int(to);
    msg_write_int(kind);
    msg_write_int(count);
    msg_write_bool(returned);
    if (net_role == 1)
        net_queue(net_peer_by_pid(to), 17, 1);
    else
        net_queue(0, 17, 1);
}

// Handles gifts and returns alike. On the host, one meant for another hiker is forwarded and ends
// there; otherwise the receiver keeps what fits. Only a first gift is answered with a return, so
// two full packs do not send items back and forth.
void gift_on_receive(int slot) {
    const int from = msg_read_int(), to = msg_read_int();
    const unsigned kind = (unsigned)msg_read_int();
    const int count = msg_read_int(), returned = msg_read_bool();
    if (msg_in.over || kind > 64 || count <= 0) return;
    if (net_role == 1) {
        // Gift or return, the sender speaks only for itself.
        if (slot < 0 || slot >= NET_PEERS || from != net_peers[slot].pid) return;
        if (to != net_self_pid) {
            const int peer = net_peer_by_pid(to);
            if (peer >= 0) {
                msg_copy_received();
                net_queue(peer, 17, 1);
            } else {
                // The receiver has gone: a gift goes back to its giver, and items sent back for lack
                // of room to the one who sent them, each as if there were no room.
                gift_send(to, from, (int)kind, count, 1);
            }
            return;
        }
    } else if (to != net_self_pid) {
        return;
    }
    const int k = (int)kind;
    // Never below 0: holding 12 with a capacity of 10 gives 0, not -2, which would take items
    // away.
    const int room = std::max(0, carry_capacity(k) - pack_counts[k]);
    const int fit = std::min(count, room);
    pack_counts[k] += fit;
    const std::string n = std::to_string(fit);
    if (!returned) {
        if (fit > 0) {
            toast((std::string(hiker_name_by_pid(from)) + " gave you " + n + " " + item_name(k) + ".").c_str());
            sound_pickup();
        }
        // With 5 offered and room for 2, 2 stay and 3 go back marked as returned.
        if (room < count) gift_send(net_self_pid, from, k, count - fit, 1);
    } else if (fit > 0) {
        toast((std::string(hiker_name_by_pid(from)) + " had no room for " + n + " " + item_name(k) +
               "; it is back in your pack.")
                  .c_str());
    }
}

// ---- Downed and helped up ----

void downed_start(const char* reason) {
    party_flags.downed = 1;
    party_flags.down_left = 90.0f;
    downed_state.reason = reason ? reason : "";
    trip_collapses += 1;
    hiker_state.control = 0;
    collapse_countdown = {0.0f, 0};
    if (ride_mode != 0) vehicle_get_off();
    toast(("You are down. " + downed_state.reason).c_str());
    sound_warn();
}

// From 50 a loss of 15 leaves 35, from 30 it leaves 20; a need already at 10 is raised to 20.
float need_floor_after_loss(float value, float loss) { return std::max(20.0f, value - loss); }

// The teammate's way up: the hiker stands where it fell and pays in needs, energy most of all.
// None ends below 20.
void downed_get_up_weak() {
    needs.warmth = need_floor_after_loss(needs.warmth, 15.0f);
    needs.food = need_floor_after_loss(needs.food, 15.0f);
    needs.water = need_floor_after_loss(needs.water, 15.0f);
    needs.energy = need_floor_after_loss(needs.energy, 25.0f);
    collapse_countdown = {0.0f, 0};
    party_flags.downed = 0;
    hiker_state.control = 1;
}

void ranger_arrives() {
    party_flags.downed = 0;
    toast("A ranger found you and walked you back to your tent.");
    rescue_wake();
}

void downed_ranger_tick(float dt, bool now) {
    if (!party_flags.downed) return;
    hiker_state.control = 0;
    party_flags.down_left -= dt;
    if (now || party_flags.down_left < 0.0f) ranger_arrives();
}

int downed_nearest() {
    if (!net_in_session() || party_flags.downed) return 0;
    int pid = 0;
    // Compared with squared distance, so 9 means a reach of 3: offsets of 1 and 2 give 5 and
    // count, 3 and 0 give 9 and do not.
    float best = 9.0f;
    for (int i = 1; i < PLY_SLOTS; ++i) {
        if (!ply_on(i) || !ply_down(i)) continue;
        const float dx = ply_x(i) - hiker_state.x, dz = ply_z(i) - hiker_state.z, d = dx * dx + dz * dz;
        if (d < best) {
            best = d;
            pid = ply_table[i]->pid;
        }
    }
    return pid;
}

// Run once a frame with its length. Holding adds up only while the same downed hiker stays
// nearest; letting go or losing the target drops the time to 0. Returns 1 when the frame went to
// helping.
int downed_help_hold(float dt, bool use_held) {
    DownedState& d = downed_state;
    const int t = downed_nearest();
    if (t == 0 || !use_held) {
        d.help_target = 0;
        d.help_time = 0.0f;
        return 0;
    }
    if (t == d.help_target) {
        d.help_time += dt;
    } else {
        d.help_target = t;
        d.help_time = dt;
    }
    // Full at 3 s: with frames of 0.5 s the sixth one raises the hiker.
    if (downed_help_progress() < 1.0f) return 1;
    downed_help_up(t);
    d.help_target = 0;
    d.help_time = 0.0f;
    return 1;
}

// Shows the hiker as up here at once, then tells the party; the helped copy changes its own needs
// and flag when the message reaches downed_on_help.
void downed_help_up(int pid) {
    const int s = ply_find(pid);
    if (s >= 0) ply_table[s]->down = 0;
    toast((std::string("You help ") + hiker_name_by_pid(pid) + " up.").c_str());
    rep_add(1);
    msg_begin();
    msg_write_int(net_self_pid);
    msg_write_int(pid);
    if (net_role == 1)
        net_broadcast(31, 1, -1);
    else
        net_queue(0, 31, 1);
}

// Runs on the host and on guests. The helped hiker gets up, other copies only clear its row, and
// the host then passes the message on, giving the sender's slot to net_broadcast.
void downed_on_help(int slot) {
    const int helper = msg_read_int(), helped = msg_read_int();
    if (msg_in.over) return;
    // Nobody raises a hiker in another hiker's name.
    if (net_role == 1 && (slot < 0 || slot >= NET_PEERS || helper != net_peers[slot].pid)) return;
    if (helped != net_self_pid) {
        const int s = ply_find(helped);
        if (s >= 0) ply_table[s]->down = 0;
    } else if (party_flags.downed) {
        // Only reached while still down, so a second helper's message costs no further needs.
        downed_get_up_weak();
        downed_state.lowest_need = std::min(std::min(needs.warmth, needs.energy), std::min(needs.food, needs.water));
        downed_state.last_rescuer = hiker_name_by_pid(helper);
        toast((downed_state.last_rescuer + " helps you up. You are weak, but walking.").c_str());
        sound_chime();
    }
    if (net_role == 1) {
        msg_copy_received();
        net_broadcast(31, 1, slot);
    }
}

float downed_help_progress() {
    if (downed_state.help_target == 0) return 0.0f;
    // 1.5 s of holding gives 0.5; a long last frame is capped at 1.
    return std::clamp(downed_state.help_time / 3.0f, 0.0f, 1.0f);
}

// Two wordings for the nearest downed hiker: the key to hold, or the progress once
// downed_help_hold has made that hiker its target.
std::string downed_help_prompt() {
    const int t = downed_nearest();
    if (t == 0) return "";
    const std::string name = hiker_name_by_pid(t);
    if (t == downed_state.help_target) return "Helping " + name + " up...";
    return std::string("[") + binding_text(ACT_USE) + "] Hold to help " + name + " up";
}

std::string downed_panel_line() {
    return "A teammate can help you up. A ranger comes in " + std::to_string((int)party_flags.down_left) + " s.";
}

void downed_hud() {
    if (!party_flags.downed) return;
    const int w = ui_screen_w(), h = ui_screen_h();
    overlay_rect(0, 0, w, h, 0.18f, 0.0f, 0.0f, 0.45f);
    life_text_centred(h / 2 - ui_px(40), ui_px(30), "You are down", 7, 1.0f);
    life_text_centred(h / 2 + ui_px(10), ui_px(20), downed_panel_line().c_str(), 4, 1.0f);
    life_text_centred(h / 2 + ui_px(52), ui_px(16), "Esc waits for the ranger", 5, 1.0f);
}

// ---- Input and reset ----

bool party_life_input(float dt, bool back) {
    // The order decides who gets Esc: down calls the ranger, then an open chat takes it, and only
    // then does it get a turned-in hiker up.
    if (party_flags.downed) {
        downed_ranger_tick(dt, back);
        return true;
    }
    if (chat_open) {
        hiker_state.control = 0;
        chat_entry(back);
        return true;
    }
    if (party_flags.turned_in) {
        hiker_state.control = 0;
        if (back) party_get_up();
        return true;
    }
    return false;
}

// Clears only this copy's state and sends nothing, so it does not need a live connection.
void party_life_reset() {
    party_flags.turned_in = 0;
    party_flags.downed = 0;
    vote_state.left = 0.0f;
    chat_open = 0;
    chat_line.clear();
    downed_state.help_target = 0;
    downed_state.help_time = 0.0f;
}
