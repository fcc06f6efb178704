// A party member without a window or GPU: builds the generated valley, hosts or joins as the command
// line says, steps 1/60 s frames in real time and prints the party's log lines and toasts.
//
//   partydriver --name NAME [--map KEY] [--seconds S] (--host PORT [--size N] | --join ADDRESS | --room CODE)
//               [--tent C] [--at T chat:TEXT | --at T pos:X,Z | --at T await:N | --at T hour:H | --at T sleep |
//                --at T getup | --at T clock | --at T wait:S | --at T quit] ...
//
// Cues run in order: one waits for its time, "await:N" holds the later ones until the party has N
// members, and "wait:S" holds them for S seconds after it ran.
//
// On joining it prints "driver: member NAME tent up" (or "no tent") for every member the welcome named.
// Every chat line delivered prints "driver: chat from pid P: TEXT"; "clock" prints "driver: day D hour H".
// At the end it prints "driver: states from pid P: N" for every member whose hiker states arrived.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/camp/pitches.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/trip/maps.h"
#include "game/trip/sleep.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "party/handshake.h"
#include "party/join_codes.h"
#include "party/matchmaker.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_life.h"
#include "party/players.h"
#include "party/pump.h"
#include "render3d/models/world_setup.h"

namespace {

struct Cue {
    double at;
    std::string action;
    bool done;
};

std::map<int, int> driver_states;

// Counts hiker states and prints every chat line as it is delivered (toasts beyond the few on
// screen at once push each other out, so they cannot be counted).
void driver_tap(int, int len, int kind) {
    if (kind == 6 && len >= 4) driver_states[(int)net_get_u32(msg_in.buf, 0)]++;
    if (kind == 8 && len >= 8) {
        const int n = (int)net_get_u32(msg_in.buf, 4);
        if (n >= 0 && n <= MSG_STRING_MAX && n <= len - 8)
            printf("driver: chat from pid %d: %.*s\n", (int)net_get_u32(msg_in.buf, 0), n, (const char*)msg_in.buf + 8);
    }
}

double now_s() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + ts.tv_nsec * 1e-9;
}

void run_cue(const std::string& a) {
    if (a.rfind("chat:", 0) == 0) {
        chat_send(a.substr(5));
    } else if (a.rfind("hour:", 0) == 0) {
        clock_hour = (float)atof(a.c_str() + 5);
    } else if (a == "sleep") {
        sleep_now();
    } else if (a == "getup") {
        party_get_up();
    } else if (a == "clock") {
        printf("driver: day %d hour %.2f\n", clock_day, clock_hour);
    } else if (a.rfind("pos:", 0) == 0) {
        float x = 0, z = 0;
        if (sscanf(a.c_str() + 4, "%f,%f", &x, &z) == 2) {
            hiker_state.x = x;
            hiker_state.z = z;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string name = "Hiker", map = "tavrin", join, room;
    int host_port = -1, size = 4, tent = 1;
    double seconds = 10.0;
    std::vector<Cue> cues;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--name" && more) name = argv[++i];
        else if (a == "--map" && more) map = argv[++i];
        else if (a == "--seconds" && more) seconds = atof(argv[++i]);
        else if (a == "--host" && more) host_port = atoi(argv[++i]);
        else if (a == "--size" && more) size = atoi(argv[++i]);
        else if (a == "--join" && more) join = argv[++i];
        else if (a == "--room" && more) room = argv[++i];
        else if (a == "--tent" && more) tent = atoi(argv[++i]);
        else if (a == "--at" && i + 2 < argc) {
            cues.push_back(Cue{atof(argv[i + 1]), argv[i + 2], false});
            i += 2;
        } else {
            fprintf(stderr, "partydriver: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    maps_register();
    model_kit_dir = "assets/kit";
    map_current = nullptr;
    if (map_switch(map) != 1) {
        printf("driver: no map %s\n", map.c_str());
        return 1;
    }
    current_look.name = name;
    current_look.tent = tent;
    net_deliver_tap = driver_tap;
    int ok = 0;
    if (host_port >= 0) {
        ok = party_host(host_port, size);
    } else if (!room.empty() && room_code_valid(room)) {
        ok = party_matchmaker_start(room);
    } else {
        const std::string where = !room.empty() ? room : join;
        ok = net_parse_address(where) && party_join_direct(parsed_addr.ip, parsed_addr.port);
    }
    if (!ok) {
        printf("driver: ended: %s\n", party_end_reason.c_str());
        return 1;
    }
    const double start = now_s();
    const float dt = 1.0f / 60.0f;
    int shown = 0;
    int role = -1;
    double next = start;
    bool quit = false;
    double hold = 0.0;
    while (!quit && now_s() - start < seconds) {
        net_update(dt);
        const double t = now_s() - start;
        for (Cue& c : cues) {
            if (c.done) continue;
            if (t < c.at || t < hold) break;
            if (c.action.rfind("await:", 0) == 0 && ply_count() < atoi(c.action.c_str() + 6)) break;
            c.done = true;
            if (c.action == "quit") quit = true;
            else if (c.action.rfind("wait:", 0) == 0) hold = t + atof(c.action.c_str() + 5);
            else run_cue(c.action);
        }
        for (; shown < toast_lines.count; ++shown) printf("toast: %s\n", toast_lines.text[shown].c_str());
        toast_tick(dt);
        if (shown > toast_lines.count) shown = toast_lines.count;
        if (net_role != role) {
            role = net_role;
            printf("driver: role %d\n", role);
            if (role == 4) printf("driver: ended: %s\n", party_end_reason.c_str());
            // The members the welcome named, and whether each one's tent stands.
            if (role == 3)
                for (int i = 1; i < PLY_SLOTS; ++i) {
                    if (!ply_on(i)) continue;
                    const int pitch = camp_pitch_find(ply_table[i]->pid);
                    printf("driver: member %s %s\n", ply_table[i]->name.c_str(),
                           pitch >= 0 && camp_tent_standing(pitch) ? "tent up" : "no tent");
                }
        }
        if (net_role == 4) break;
        next += dt;
        const double wait = next - now_s();
        if (wait > 0) {
            timespec ts = {0, (long)(wait * 1e9)};
            nanosleep(&ts, nullptr);
        } else if (wait < -0.5) {
            next = now_s();
        }
    }
    printf("driver: members %d\n", ply_count());
    for (const auto& s : driver_states) printf("driver: states from pid %d: %d\n", s.first, s.second);
    return 0;
}
