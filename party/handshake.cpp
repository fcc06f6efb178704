/*
 * Opens a party as host or guest and settles who may enter. A guest dials through slot 0 and sends
 * a hello; the host checks it and answers with a refusal or with a welcome that holds the guest's
 * id and pitch, the members, the world state and the party key. net_role follows this path: 2
 * while joining, 3 once welcomed, 1 for the host. Messages are read field by field in the order
 * they were written, so a writer and its reader have to change together. A map refusal can switch
 * the guest's map and dial again.
 */
#include "party/handshake.h"

#include <cstring>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/pitches.h"
#include "game/camp/stash.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/life/valley.h"
#include "game/story/story.h"
#include "game/trip/game_start.h"
#include "game/trip/maps.h"
#include "game/trip/rng_streams.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "party/animal_copies.h"
#include "party/fingerprint.h"
#include "party/guest_save.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/net_state.h"
#include "party/party_hooks.h"
#include "party/party_sync.h"
#include "party/people_copies.h"
#include "party/players.h"
#include "party/stun.h"
#include "platform/udp.h"
#include "render3d/models/world_setup.h"
#include "runtime/json.h"
#include "services/telemetry.h"

const char* const game_version = "0.5.1";
NetAddr host_addr = {0, 0};
std::string host_name;
float hello_timer = 0.0f;
float join_grace = 0.0f;
int welcome_count = 0;
int next_guest_pid = 2;
int party_limit = 4;
int party_open = 1;
uint32_t hello_fingerprint = 0;

int net_in_session() { return net_role == 1 || net_role == 3; }

// A draw of 1999999999 gives 2000000000 and a draw of 2000000000 starts over at 1; the highest,
// 2147483647, gives 147483648. The result is never 0, the value net_session has before a welcome.
int party_id_from_draw(int32_t v) { return v <= 1999999999 ? v + 1 : v - 1999999999; }

int party_host(int port, int size) {
    net_init();
    if (net_role == 1 || net_role == 3) return 1;
    // Bound before the old socket is closed, so a taken port leaves the present one open. Port 0
    // lets the system choose.
    const int sock = port >= 0 && port <= 65535 ? udp_bind((uint16_t)port) : 0;
    if (!sock) {
        party_end_reason = "The port is in use. Close the other game or pick another port.";
        return 0;
    }
    if (net_socket) udp_close(net_socket);
    net_socket = sock;
    net_role = 1;
    party_mode = 1;
    net_self_pid = 1;
    next_guest_pid = 2;
    net_session = party_id_from_draw(rng_next(0));
    party_limit = size < 2 ? 2 : (size > 12 ? 12 : size);
    party_open = 1;
    hello_fingerprint = world_fingerprint();
    if (party_key.empty()) {
        const int32_t a = rng_next(2), b = rng_next(2);
        // The key has the form of a join code but holds two random numbers: an id in place of the
        // address and 1 to 65000 in place of the port. A key that is already set stays.
        party_key = join_code_encode((uint32_t)party_id_from_draw(a), b % 65000 + 1);
    }
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    net_log("hosting on port " + std::to_string(udp_local_port(net_socket)) + ", party of " +
            std::to_string(party_limit) + ", world " + std::to_string(hello_fingerprint));
    stun_start();
    toast(("Hosting. Your join code is " + join_code_local() + ".").c_str());
    Val props = json_object();
    json_object_set(props, "max_players", json_int(party_limit));
    telemetry_event("party_hosted", props);
    return 1;
}

// Slot 0 for the host, as a join opens it.
static void join_open_host(uint32_t ip, int port) {
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    net_peer_open(0, ip, port, 1);
}

// Keeps the open socket and takes the role back to 2, so the next welcome sets everything up as
// for a first join. Own things have to be saved before the call, while guest_save_write still sees
// a guest.
void party_follow_host(uint32_t ip, int port) {
    party_sync_reset();
    ply_clear();
    net_flush_peer(0);
    net_peer_close(0);
    host_addr = NetAddr{ip, port};
    net_peer_open(0, ip, port, 1);
    net_session = 0;
    net_self_pid = 0;
    net_role = 2;
    party_mode = 0;
    hello_fingerprint = world_fingerprint();
    hello_timer = -1.0f;
    join_grace = 50.0f;
}

int party_join_direct(uint32_t ip, int port) {
    net_init();
    if (net_role == 1 || net_role == 3) return 0;
    if (!net_socket) net_socket = udp_bind(0);
    if (!net_socket) {
        party_end_reason = "Could not open a network socket.";
        return 0;
    }
    net_role = 2;
    host_addr = NetAddr{ip, port};
    net_session = 0;
    net_self_pid = 0;
    join_open_host(ip, port);
    hello_fingerprint = world_fingerprint();
    hello_timer = -1.0f;
    party_end_reason.clear();
    net_log("joining " + addr_text(ip, port));
    Val props = json_object();
    telemetry_common_props(props);
    telemetry_event("party_join_started", props);
    return 1;
}

// net_host_on_hello reads this order. The look comes last because the host has a place for it only
// after the checks.
void net_send_hello() {
    msg_begin();
    msg_write_string(game_version);
    msg_write_int(NET_TABLE_FP);
    msg_write_string(map_current_id);
    msg_write_int((int)hello_fingerprint);
    net_write_look();
    net_queue(0, 1, 1);
}

static void host_refuse(int slot, int code, const std::string& text) {
    msg_begin();
    msg_write_int(code);
    msg_write_string(text);
    net_queue(slot, 3, 1);
    // The slot closes right after, so this is the refusal's one chance to go out.
    net_flush_peer(slot);
    net_peer_close(slot);
    net_log("refused a join: " + std::to_string(code) + " " + text);
}

// One member of a welcome or a join announcement: id, pitch, name, look, tent colour.
static void write_member(int slot) {
    // The slot must hold a player. Behind id and pitch the fields follow what net_read_look takes,
    // and a player without a look is written as zeros to keep the record's length.
    const Player& p = *ply_table[slot];
    msg_write_int(p.pid);
    msg_write_int(camp_pitch_find(p.pid));
    msg_write_string(p.name);
    for (int i = 0; i < LOOK_FIELDS; ++i) msg_write_int(p.has_look ? p.look[i] : 0);
    msg_write_int(p.tent);
}

static int member_size(int slot) {
    // Counts the bytes write_member makes: two ints, the name's length and text, the look and the
    // tent. A name of 6 bytes takes 22 + 4 * LOOK_FIELDS. A field added there has to be counted
    // here.
    const int name = (int)ply_table[slot]->name.size();
    return 8 + 4 + (name < MSG_STRING_MAX ? name : MSG_STRING_MAX) + 4 * LOOK_FIELDS + 4;
}

void net_host_on_hello(int slot) {
    const std::string version = msg_read_string();
    const int stamp = msg_read_int();
    const std::string map = msg_read_string();
    const int fp = msg_read_int();
    if (msg_in.over) {
        net_peer_close(slot);
        return;
    }
    // A peer that already has a guest id was welcomed before: a second hello gets no second
    // player.
    if (net_peers[slot].pid > 1) return;
    // A closed or full party answers before the map is compared, so that a guest does not switch
    // maps for nothing. The map goes before the fingerprint, which covers it and would differ as
    // well, hiding the refusal that names the host's map.
    if (version != game_version) return host_refuse(slot, 1, game_version);
    if (stamp != NET_TABLE_FP) return host_refuse(slot, 2, "");
    if (!party_open) return host_refuse(slot, 7, "");
    if (ply_count() >= party_limit) return host_refuse(slot, 5, "");
    if (map != map_current_id) return host_refuse(slot, 3, map_current_id);
    if ((uint32_t)fp != hello_fingerprint) return host_refuse(slot, 4, "");

    // Ids only count up while hosting; one whose ply_add fails is not given out again.
    const int pid = next_guest_pid++;
    net_peers[slot].pid = pid;
    const int s = ply_add(pid);
    if (s < 0) {
        net_peer_close(slot);
        return;
    }
    net_read_look(s);
    const int pitch = camp_pitch_find(pid);

    // The world state and the key always close the welcome: members that would push it past what a
    // message holds follow as announcements right behind it.
    msg_begin();
    world_state_write();
    msg_write_string(party_key);
    // This first writing only measures the closing part; the next msg_begin starts the real
    // message.
    const int tail = msg_out.pos;
    std::vector<int> members, later;
    msg_begin();
    msg_write_int(net_session);
    msg_write_int(pid);
    msg_write_int(pitch);
    msg_write_int(survey_state.arc ? 1 : 0);
    msg_write_int(survey_state.survey_n);
    msg_write_int(1);
    msg_write_int(camp_pitches.made ? camp_pitches.own : -1);
    net_write_look();
    int size = msg_out.pos + 4 + tail;
    // Slot 0 is the host, sent above as id 1. Ten members is also what the guest reads at most,
    // and enough for a full party of 12 less the host and the newcomer.
    for (int i = 1; i < PLY_SLOTS; ++i) {
        if (i == s || !ply_on(i)) continue;
        if ((int)members.size() < 10 && size + member_size(i) <= NET_PAYLOAD_MAX) {
            members.push_back(i);
            size += member_size(i);
        } else {
            later.push_back(i);
        }
    }
    msg_write_int((int)members.size());
    for (int i : members) write_member(i);
    world_state_write();
    msg_write_string(party_key);
    net_queue(slot, 2, 1);
    for (int i : later) {
        msg_begin();
        write_member(i);
        net_queue(slot, 4, 1);
    }

    // Has to follow the welcome, on which the guest clears its crate, animal and people copies.
    claim_snapshot_send(slot);
    animals_send_all(slot);
    people_send_all(slot);
    signs_send_all(slot);

    msg_begin();
    write_member(s);
    net_broadcast(4, 1, slot);
    toast((std::string(ply_name(s)) + " joined the party.").c_str());
    net_log("welcomed pid " + std::to_string(pid) + " at site " + std::to_string(pitch));
}

static const char* tent_colour_word(int c) {
    static const char* const words[8] = {"teal", "orange", "red", "yellow", "green", "blue", "grey", "purple"};
    return c >= 0 && c < 8 ? words[c] : "teal";
}

// -1 stands for no pitch and passes; the callers assign only from 0 up.
static bool pitch_ok(int pitch) { return pitch >= -1 && pitch < CAMP_PITCHES; }

void net_guest_on_welcome() {
    const int session = msg_read_int();
    const int pid = msg_read_int();
    const int pitch = msg_read_int();
    const int arc = msg_read_int();
    const int survey = msg_read_int();
    // The own id names a guest, the pitch one of the ring's.
    if (msg_in.over || pid < 2 || !pitch_ok(pitch)) return;
    // Nothing has changed up to here, so a welcome that fails the check leaves the join waiting as
    // it was.
    net_session = session;
    net_self_pid = pid;
    net_role = 3;
    join_grace = 0.0f;
    welcome_count++;
    party_mode = 2;
    trip_state_reset();
    camp_reset();
    // The party crate's copy learns every count from the host's changes; the valley's own animals and
    // people are back until the host's first records set them aside again.
    pcrate_clear();
    animals_sync_reset();
    people_sync_reset();
    // The host's arc, with the checks of any run set; the arc is rebuilt only when it differs.
    if (arc != survey_state.arc || survey != survey_state.survey_n) run_set(arc == 1 ? 1 : 0, survey);
    ply_clear();
    if (pitch >= 0) camp_pitch_assign(0, pitch);

    const int host_pid = msg_read_int();
    const int host_pitch = msg_read_int();
    const int hs = !msg_in.over && host_pid == 1 && pitch_ok(host_pitch) ? ply_add(host_pid) : -1;
    // Called even when hs is -1, since the look's bytes lie before the member count and have to be
    // read past. The host's name comes with them.
    net_read_look(hs);
    if (hs >= 0) {
        if (host_pitch >= 0) camp_pitch_assign(host_pid, host_pitch);
        host_name = ply_name(hs);
    }
    int n = msg_read_int();
    if (n > 10) n = 10;
    for (int i = 0; i < n && !msg_in.over; ++i) {
        const int mpid = msg_read_int();
        const int mpitch = msg_read_int();
        const bool ok = !msg_in.over && mpid >= 2 && mpid != pid && pitch_ok(mpitch);
        const int s = ok ? ply_add(mpid) : -1;
        net_read_look(s);
        if (s >= 0 && mpitch >= 0) camp_pitch_assign(mpid, mpitch);
    }
    net_last_day = -1;
    world_state_from_welcome = 1;
    // Reads its part of the message, so it has to run before the key behind it is read.
    world_state_apply();
    world_state_from_welcome = 0;
    const std::string key = msg_read_string();
    if (!msg_in.over) party_key = key;
    camp_pitches_rebuild();

    const int own = camp_pitches.made ? camp_pitches.own : 0;
    camp_spawn.x = camp_pitch_front_x(own);
    camp_spawn.z = camp_pitch_front_z(own);
    if (vehicle_current) vehicle_current->rider = -1;
    vehicle_current = nullptr;
    ride_mode = 0;
    // The save's file name comes from party_key and host_name, so both are set before this.
    // Without a save the player starts in front of the own tent.
    if (!guest_save_read()) hiker_place(camp_spawn.x, camp_spawn.z, camp_spawn.yaw);
    look_apply();
    toast_clear();
    screen_id = 1;
    toast(("You joined " + host_name + "'s party. Your tent is the " + tent_colour_word(current_look.tent) + " one.")
              .c_str());
    // A save of this player's own things that failed on the way here is said again.
    if (guest_save_failed) toast(trip_save_failed_text());
    net_log("joined as pid " + std::to_string(pid) + " at site " + std::to_string(pitch));
}

void net_guest_on_refused() {
    const int code = msg_read_int();
    if (msg_in.over) {
        msg_read_string();
        party_end("The host could not take you.");
        return;
    }
    const std::string text = msg_read_text(MSG_STRING_MAX);
    if (msg_in.over) {
        party_end("The host could not take you.");
        return;
    }
    switch (code) {
    case 1: party_end(("The host is on version " + text + "; this game is 0.5.1. Update the older one.").c_str()); return;
    case 2: party_end("The host's game reads saves differently. Update the older one."); return;
    case 7: party_end("The host is not taking new players."); return;
    case 5: party_end("The party is full."); return;
    case 3:
        // The only refusal that can go on: a known map other than the present one is switched to,
        // the fingerprint taken again and the host dialled afresh. If the host names the map
        // already loaded, the join ends instead of going round.
        for (const MapDef* m : map_list) {
            if (!m || m->key != text || text == map_current_id) continue;
            map_switch(text);
            hello_fingerprint = world_fingerprint();
            join_open_host(host_addr.ip, host_addr.port);
            hello_timer = -1.0f;
            return;
        }
        party_end("The host is on a map this game does not have.");
        return;
    case 4: party_end("Your valley did not come out the same as the host's. Both games need the same version and files."); return;
    default: party_end("The host could not take you."); return;
    }
}
