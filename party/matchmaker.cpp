/*
 * Takes a party through the room-code handshake as a state machine stepped by matchmaker_update,
 * which sends requests, while mm_request_step reads the finished answers and moves the state on. A
 * host goes through states 1, 2 and 3 and keeps polling; a guest goes through 1, 4 and 5. The
 * steps share one request handle and one timer, so what mm_timer measures depends on the state.
 * Failures leave through matchmaker_fail, and matchmaker_close drops the request, the room and the
 * relay.
 */
#include "party/matchmaker.h"

#include "game/trip/toast.h"
#include "party/handshake.h"
#include "party/join_codes.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/relay.h"
#include "party/stun.h"
#include "platform/http.h"
#include "platform/udp.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/json.h"

int mm_state = 0;
int mm_role = 0;
float mm_timer = 0.0f;
std::string room_code;
// Handle of the request in flight; 0 means none, which lets state 3 start its next poll.
int mm_request = 0;
float mm_poll_timer = 0.0f;
std::vector<std::string> mm_guests_seen;
static const size_t MM_GUESTS_SEEN_MAX = 64;
// net_peers[0].heard as it stood just after dialling; while the two are equal, the host has not
// been heard.
float dial_heard = 0.0f;
const char* matchmaker_base_builtin = "";

std::string matchmaker_base() {
    if (dev_switch_set("R3D_NET_SIGNAL")) return dev_switch_value("R3D_NET_SIGNAL");
    return matchmaker_base_builtin;
}

int matchmaker_configured() { return matchmaker_base().empty() ? 0 : 1; }

int room_code_valid(const std::string& text) {
    if (text.size() != 6) return 0;
    for (char c : text)
        if (join_code_letter((unsigned char)c) < 0) return 0;
    return 1;
}

static std::string room_code_upper(const std::string& code) {
    std::string s = code;
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return s;
}

// A developer's own certificate authority for a matchmaker of their own; verification stays on.
static void matchmaker_trust() {
    http_ca_file_set(dev_switch_set("R3D_NET_CA_FILE") ? dev_switch_value("R3D_NET_CA_FILE") : "");
}

// Guest side only. On failure it returns 0 with the reason in party_end_reason, before any role or
// the room code has changed.
int party_matchmaker_start(const std::string& code) {
    if (!matchmaker_configured()) {
        party_end_reason = "Room codes need the matchmaker, which this build does not have.";
        return 0;
    }
    net_init();
    if (!net_socket) net_socket = udp_bind(0);
    if (!net_socket) {
        party_end_reason = "Could not open a network socket.";
        return 0;
    }
    mm_role = 2;
    room_code = room_code_upper(code);
    join_grace = 20.0f;
    net_role = 2;
    hello_timer = 0.0f;
    party_end_reason.clear();
    stun_restart();
    return 1;
}

// The name is the key the other side looks up: "host" from a host, "pub" from a guest. An outside
// address still unknown goes out as an empty string. Values are pasted in without JSON escaping,
// so they must hold no quotes or backslashes.
std::string matchmaker_body(const char* name) {
    const std::string outside = outside_addr.ip ? addr_text(outside_addr.ip, outside_addr.port) : std::string();
    return std::string("{\"") + name + "\": \"" + outside + "\", \"local\": \"" + local_addr_text() + "\"}";
}

std::string json_get_text(const Val& object, const char* key) {
    // Elements of a received array can be of any type, so a non-object gives empty text, just as a
    // non-string value does.
    if (object.tag != JSON_OBJ) return std::string();
    const Val& v = json_object_get(object, key);
    return v.tag == JSON_STR ? v.txt : std::string();
}

int matchmaker_answer(int status, const char* body, Val* out) {
    *out = Val{};
    if (status < 200 || status > 299 || !body) return 0;
    Val v = json_parse(body);
    if (v.tag != JSON_OBJ) return 0;
    *out = std::move(v);
    return 1;
}

// Does not close mm_request, so callers release it first. A guest's failure ends the party
// attempt; a host only gets a toast.
void matchmaker_fail(const std::string& text) {
    net_log("matchmaker: " + text);
    const int role = mm_role;
    mm_state = 0;
    mm_role = 0;
    if (role == 2)
        party_end(text.c_str());
    else
        toast(text.c_str());
}

// A missing or unreadable relay leaves relay_addr as it was.
void matchmaker_read_relay(const Val& answer) {
    const std::string r = json_get_text(answer, "relay");
    if (!r.empty() && net_parse_address(r)) relay_addr = parsed_addr;
}

void matchmaker_dial_host(const std::string& pub, const std::string& local) {
    std::string dial = pub;
    // The same outside IP on both sides means a shared router, and many routers do not pass
    // traffic back in to their own outside address, so the local one is dialled.
    if (pub.empty() || (outside_addr.ip && net_parse_address(pub) && parsed_addr.ip == outside_addr.ip)) dial = local;
    if (!net_parse_address(dial)) {
        matchmaker_fail("The host's address did not make sense.");
        return;
    }
    // parsed_addr is shared and overwritten by the next parse, so the result is copied before
    // further calls.
    const NetAddr a = parsed_addr;
    mm_state = 5;
    mm_timer = 0.0f;
    party_join_direct(a.ip, a.port);
    dial_heard = net_peers[0].heard;
    if (dev_switch_set("R3D_NET_FORCE_RELAY") && relay_addr.ip)
        relay_fallback();
    else
        net_log("room " + room_code + ": dialling " + dial);
}

void matchmaker_punch_guests(const std::string& pub, const std::string& local) {
    const std::string key = pub + "|" + local;
    for (const std::string& s : mm_guests_seen)
        if (s == key) return;
    // A long room keeps the newest guests: the list is bounded whatever the matchmaker sends.
    if (mm_guests_seen.size() >= MM_GUESTS_SEEN_MAX) mm_guests_seen.erase(mm_guests_seen.begin());
    // Remembered before parsing, so an entry with bad addresses is not tried and logged again at
    // each poll.
    mm_guests_seen.push_back(key);
    net_log("room " + room_code + ": a guest at " + pub + " / " + local);
    if (!pub.empty() && net_parse_address(pub)) punch_add(parsed_addr.ip, parsed_addr.port);
    if (net_parse_address(local)) punch_add(parsed_addr.ip, parsed_addr.port);
}

static void mm_request_step() {
    // A negative status means still waiting. Without a handle the status is 0, which falls through
    // and counts as a failed answer.
    const int status = mm_request ? http_status(mm_request) : 0;
    if (status < 0) {
        // Counted from the sending of the request. In state 3 a poll left unanswered this long
        // also closes the room, whereas an error status is ignored and polled again.
        if (mm_timer > 12.0f) {
            http_close(mm_request);
            mm_request = 0;
            matchmaker_fail("The matchmaker did not answer.");
        }
        return;
    }
    Val answer;
    const int ok = matchmaker_answer(status, mm_request ? http_body(mm_request) : nullptr, &answer);
    http_close(mm_request);
    mm_request = 0;
    if (mm_state == 4) {
        if (!ok) {
            matchmaker_fail("No room " + room_code + ". Check the code with the host.");
            return;
        }
        // The relay must be known before dialling, because matchmaker_dial_host may switch to it
        // at once.
        matchmaker_read_relay(answer);
        matchmaker_dial_host(json_get_text(answer, "host"), json_get_text(answer, "local"));
    } else if (mm_state == 2) {
        // The code goes into request paths, relay frames and the code file: only a real room code counts.
        const std::string code = json_get_text(answer, "code");
        // This also catches a failed request: its answer is empty, so the code is too.
        if (!room_code_valid(code)) {
            matchmaker_fail("The matchmaker would not give out a room.");
            return;
        }
        room_code = code;
        matchmaker_read_relay(answer);
        mm_state = 3;
        mm_poll_timer = 0.0f;
        net_log("room " + code);
        if (dev_switch_set("R3D_NET_CODE_FILE")) file_write_atomic(dev_switch_value("R3D_NET_CODE_FILE"), code);
        toast(("Friends anywhere can join with room code " + code + ".").c_str());
    } else if (mm_state == 3 && ok) {
        const Val& guests = json_object_get(answer, "guests");
        if (guests.tag == JSON_ARR)
            for (const Val& g : guests.kids) matchmaker_punch_guests(json_get_text(g, "pub"), json_get_text(g, "local"));
    }
}

void matchmaker_update(float dt) {
    if (!mm_state || !mm_role) return;
    mm_timer += dt;
    switch (mm_state) {
    case 1: {
        // From stun_tries 0, requests go out just after 0.5, 1.0 and 1.5 seconds. With three
        // counted, the next update goes on even without an outside address.
        if (!outside_addr.ip && stun_tries < 3) {
            if (mm_timer > 0.5f) {
                ++stun_tries;
                mm_timer = 0.0f;
                stun_request();
            }
            return;
        }
        matchmaker_trust();
        const std::string base = matchmaker_base();
        if (mm_role == 1) {
            mm_request = http_post(base + "/rooms", matchmaker_body("host").c_str());
            mm_state = 2;
        } else {
            mm_request = http_post(base + "/rooms/" + room_code + "/join", matchmaker_body("pub").c_str());
            mm_state = 4;
        }
        mm_timer = 0.0f;
        return;
    }
    case 2:
    case 4: mm_request_step(); return;
    case 3:
        // While a poll is in flight the timers below stand still, so polls never overlap and the
        // next one starts about a second after the answer.
        if (mm_request) {
            mm_request_step();
            return;
        }
        relay_hello_timer -= dt;
        if (relay_hello_timer < 0.0f && relay_addr.ip) {
            relay_hello_timer = 3.0f;
            relay_hello();
        }
        punch_send(dt);
        mm_poll_timer -= dt;
        if (mm_poll_timer < 0.0f) {
            mm_poll_timer = 1.0f;
            matchmaker_trust();
            const int h = http_open("GET", matchmaker_base() + "/rooms/" + room_code);
            if (h) http_start(h);
            // If no handle was made this stays 0, and the poll is tried again a second later.
            mm_request = h;
            mm_timer = 0.0f;
        }
        return;
    case 5:
        if (relay_on || net_role != 2 || !relay_addr.ip) return;
        // For example, heard was 12.0 at the dial and is still 12.0 once mm_timer passes 4: the
        // direct path is given up for the relay.
        if (dev_switch_set("R3D_NET_FORCE_RELAY") || (net_peers[0].heard == dial_heard && mm_timer > 4.0f)) relay_fallback();
        return;
    default: return;
    }
}

void matchmaker_close() {
    if (mm_request) http_close(mm_request);
    mm_request = 0;
    mm_state = 0;
    mm_role = 0;
    room_code.clear();
    relay_on = 0;
    // Cleared because matchmaker_read_relay keeps the old address when the next room names no
    // relay.
    relay_addr = NetAddr{0, 0};
    punch_clear();
}
