// A party member without a window or GPU: builds the generated valley, hosts or joins as the command
// line says, steps 1/60 s frames in real time and prints the party's log lines and toasts.
//
//   partydriver --name NAME [--map KEY] [--seconds S]
//               (--host PORT [--size N] | --join ADDRESS | --room CODE | --idle)
//               [--join-delay S] [--nettest handoff|load|scripted] [--nettest-await N] [--copies]
//               [--tent C] [--at T chat:TEXT | --at T pos:X,Z | --at T use:KIND | --at T look:KIND |
//                --at T await:N | --at T quit] ...
//               [--at T leave:REASON | --at T kick:PID | --at T mark | --at T save | --at T signed |
//                --at T survey:N | --at T handover:PID | --at T welcomes:N | --at T fewer:N | --at T wait:S |
//                --at T end:REASON | --at T hour:H | --at T sleep | --at T getup | --at T clock |
//                --at T shift:DX,DZ | --at T animals | --at T role:R]
//
// Cues run in order: one waits for its time, and "await:N" holds the later ones until the party has N
// members, "welcomes:N" until this copy has taken N welcomes, "fewer:N" until it has fewer than N,
// "role:R" until its party role is R and "wait:S" for S seconds from when it is reached. "leave:REASON" leaves with party_quit, "kick:PID"
// removes a guest, "mark" marks the own spot, "save" saves the trip (a guest its guest save), "signed"
// counts the ledger as signed, "survey:N" sets out on survey N, "handover:PID" hands the valley over
// and "end:REASON" ends the party as a lost one does. "hour:H" sets the clock's hour, "sleep" turns in,
// "getup" gets up again and "clock" prints "driver: day D hour H". "shift:DX,DZ" moves the hiker by
// so many metres; "animals" prints "driver: animals N", then "driver: animal NID X Z V" for each animal
// (V its actor's visible flag, -1 without an actor). --copies steps a guest's animal copies every frame,
// as a guest's world step does.
// "job:J,S,P" makes side job J a party job in state S with progress P, "show:J" prints "driver: job J
// state S progress P", "legend:M" adds mask M to the hiker's legends on film, "trout" lands the
// legendary trout, "rep:R" sets the reputation, "announce:M,R,TEXT" pays a party reward (host) and
// "purse" prints "driver: money M rep R banner TEXT". "chapter:K,S,C" makes the arc one chapter of one
// step of kind K, sub-kind S and count C (and a second chapter), "gear:L,T" sets gear line L's tier,
// "objreport" sends the objective report a guest's story step would, and "objtext" prints "driver:
// step text T waiting NAMES done D" for that step. "arc:K,S,C" makes the arc that one chapter alone,
// "flag:N" sets story flag N, "progress" runs one step of chapter progress, "insurvey" counts the run as
// a survey (without leaving the valley) and "home" prints "driver: ledger L purse P". "legendas:P,M"
// sends the host a legend catch of mask M naming player id P, as a tampered copy would.
//
// --idle starts outside any party; "joinscreen:TEXT" then joins as the join screen's Join does with TEXT
// typed (printing "driver: join hint HINT"), "cancel" presses its Cancel while asking ("driver: after
// cancel role R page P text TEXT"), "roster" opens the roster and prints its texts ("driver: roster
// title: ...", the host's "driver: roster join: ...", one "driver: roster row: NAME | WORD" a row)
// and "endparty" presses its end or leave button.
//
// Every change of screen prints "driver: screen N"; the end prints "driver: at X,Z" with the hiker's
// spot and "driver: last screen N".
//
// --join-delay S waits S seconds after the valley is built before joining. --nettest handoff runs the
// hand-over test: the test role 1 on the host, 2 on a guest, and its step every frame from the first
// frame this copy shares a party with another hiker (with --nettest-await N, with N hikers; a guest
// that became the host starts then too), ending after the verdict frame. --nettest load runs
// the load test's step from frame 0, once the party has --nettest-await N hikers when that is given;
// the host ends after its end frame. --nettest scripted runs the scripted party test from the first
// frame this copy shares a party: the host's valley on day 3, then at frame 0 the chat lines "from the
// host" and "from the guest", the first active plant as the take on both sides and the guest's money
// at the start; the world steps on the play screen. A guest prints its verdict on "cue:verdict" and
// leaves; the host prints "driver: together again at frame R, verdict asked at frame V" and its own
// verdict when it sends that cue, and ends once the guest has gone (or 5 s on).
//
// On joining it prints "driver: member NAME tent up" (or "no tent") for every member the welcome named.
// Every chat line delivered prints "driver: chat from pid P: TEXT", every member announced
// "driver: announced pid P", a welcome "driver: welcome of N bytes"; on hosting or joining it prints
// "driver: key KEY", the party's key. "use:KIND" presses the use key on the valley's first Thing of a
// kind, "look:KIND" prints "driver: kind K uid U active A" for it.
// At the end it prints "driver: states from pid P: N" for every member whose hiker states arrived.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/camp/pitches.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/maps.h"
#include "game/trip/home.h"
#include "game/trip/toast.h"
#include "game/trip/trip_state.h"
#include "game/trip/trip_file.h"
#include "game/trip/sleep.h"
#include "game/trip/world_step.h"
#include "game/life/species.h"
#include "party/animal_copies.h"
#include "party/handshake.h"
#include "party/party_play.h"
#include "render3d/models/actor.h"
#include "party/join_codes.h"
#include "party/marks.h"
#include "party/matchmaker.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/nettest.h"
#include "party/party_hooks.h"
#include "party/party_sync.h"
#include "party/party_life.h"
#include "party/party_play.h"
#include "party/party_lobby.h"
#include "party/party_roster.h"
#include "party/players.h"
#include "party/pump.h"
#include "render3d/models/world_setup.h"

namespace {

struct Cue {
    double at;
    std::string action;
    bool done;
    double reached;  // when a wait was first reached, -1 before
};

std::map<int, int> driver_states;

// Counts hiker states and prints every chat line as it is delivered (toasts beyond the few on
// screen at once push each other out, so they cannot be counted).
void driver_tap(int, int len, int kind) {
    if (kind == 6 && len >= 4) driver_states[(int)net_get_u32(msg_in.buf, 0)]++;
    if (kind == 2) printf("driver: welcome of %d bytes\n", len);
    if (kind == 4 && len >= 4) printf("driver: announced pid %d\n", (int)net_get_u32(msg_in.buf, 0));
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
    } else if (a.rfind("use:", 0) == 0 || a.rfind("look:", 0) == 0) {
        // The first world Thing of a kind: used as a press of the use key would, or reported.
        const bool use = a[0] == 'u';
        const int kind = atoi(a.c_str() + (use ? 4 : 5));
        for (Thing* t : thing_list) {
            if (!t || t->kind != kind || t->owner >= 0) continue;
            if (use) thing_use_claimed(t);
            else printf("driver: kind %d uid %d active %d\n", kind, t->uid, t->active);
            break;
        }
    } else if (a.rfind("hour:", 0) == 0) {
        clock_hour = (float)atof(a.c_str() + 5);
    } else if (a == "sleep") {
        sleep_now();
    } else if (a == "getup") {
        party_get_up();
    } else if (a == "clock") {
        printf("driver: day %d hour %.2f\n", clock_day, clock_hour);
    } else if (a.rfind("shift:", 0) == 0) {
        float dx = 0, dz = 0;
        if (sscanf(a.c_str() + 6, "%f,%f", &dx, &dz) == 2) {
            hiker_state.x += dx;
            hiker_state.z += dz;
        }
    } else if (a == "animals") {
        printf("driver: animals %d\n", (int)animal_list.size());
        for (const Animal* an : animal_list)
            if (an)
                printf("driver: animal %d %.3f %.3f %d\n", an->nid, an->x, an->z, an->actor ? an->actor->visible : -1);
    } else if (a.rfind("pos:", 0) == 0) {
        float x = 0, z = 0;
        if (sscanf(a.c_str() + 4, "%f,%f", &x, &z) == 2) {
            hiker_state.x = x;
            hiker_state.z = z;
        }
    } else if (a.rfind("leave:", 0) == 0) {
        party_quit(a.substr(6));
    } else if (a.rfind("end:", 0) == 0) {
        party_end(a.substr(4));
    } else if (a.rfind("kick:", 0) == 0) {
        party_kick(atoi(a.c_str() + 5));
    } else if (a == "mark") {
        mark_send();
    } else if (a == "save") {
        trip_save();
    } else if (a == "signed") {
        home_state.ledger_signed = 1;
    } else if (a.rfind("survey:", 0) == 0) {
        printf("driver: survey %d\n", survey_begin(atoi(a.c_str() + 7)) ? 1 : 0);
    } else if (a.rfind("job:", 0) == 0) {
        int j = -1, st = 0, pr = 0;
        if (sscanf(a.c_str() + 4, "%d,%d,%d", &j, &st, &pr) == 3 && j >= 0 && j < SIDE_JOB_SLOTS) {
            side_job_table.party[j] = 1;
            side_job_state.state[j] = st;
            side_job_state.progress[j] = pr;
        }
    } else if (a.rfind("show:", 0) == 0) {
        const int j = atoi(a.c_str() + 5);
        if (j >= 0 && j < SIDE_JOB_SLOTS)
            printf("driver: job %d state %d progress %d\n", j, side_job_state.state[j], side_job_state.progress[j]);
    } else if (a.rfind("legend:", 0) == 0) {
        wildlife_masks.legend_shot |= atoi(a.c_str() + 7);
    } else if (a == "trout") {
        trip_fish_legend = 1;
    } else if (a.rfind("rep:", 0) == 0) {
        rep = atoi(a.c_str() + 4);
    } else if (a.rfind("announce:", 0) == 0) {
        int m = 0, r = 0, at = 0;
        if (sscanf(a.c_str() + 9, "%d,%d,%n", &m, &r, &at) == 2 && at > 0) party_task_announce(m, r, a.substr(9 + (size_t)at));
    } else if (a.rfind("chapter:", 0) == 0) {
        int k = 0, sub = 0, count = 0;
        if (sscanf(a.c_str() + 8, "%d,%d,%d", &k, &sub, &count) == 3) {
            story_arc_new();
            story_add_chapter("Trial", "A step for the party.", 0, 0);
            story_add_step(k, sub, count, "The step", "");
            story_add_chapter("After", "More to do.", 0, 0);
            story_add_step(0, 0, 99, "Wood", "");
            story_state.chapter = 0;
            story_state.ch_done = 0;
        }
    } else if (a.rfind("arc:", 0) == 0) {
        int k = 0, sub = 0, count = 0;
        if (sscanf(a.c_str() + 4, "%d,%d,%d", &k, &sub, &count) == 3) {
            story_arc_new();
            story_add_chapter("Trial", "A step for the party.", 0, 0);
            story_add_step(k, sub, count, "The step", "");
            story_state.chapter = 0;
            story_state.ch_done = 0;
        }
    } else if (a.rfind("flag:", 0) == 0) {
        story_flags |= 1 << (atoi(a.c_str() + 5) & 15);
    } else if (a == "progress") {
        chapter_progress(0.0f);
    } else if (a == "insurvey") {
        survey_state.arc = 1;
        survey_state.survey_n = 1;
    } else if (a == "home") {
        printf("driver: ledger %d purse %d\n", home_state.ledger_signed, home_state.purse);
    } else if (a.rfind("gear:", 0) == 0) {
        int line = -1, tier = 0;
        if (sscanf(a.c_str() + 5, "%d,%d", &line, &tier) == 2 && line >= 0 && line < GEAR_LINES) gear_tiers[line] = tier;
    } else if (a == "objreport") {
        party_obj_report();
    } else if (a == "objtext") {
        printf("driver: step text %s waiting %s done %d\n", party_obj_step_text(0).c_str(),
               party_obj_waiting_names(0).c_str(), party_obj_step_done(0));
    } else if (a.rfind("legendas:", 0) == 0) {
        int pid = 0, mask = 0;
        if (sscanf(a.c_str() + 9, "%d,%d", &pid, &mask) == 2) {
            msg_begin();
            msg_write_int(pid);
            msg_write_int(mask);
            msg_write_bool(0);
            net_queue(0, 30, 1);
        }
    } else if (a == "purse") {
        printf("driver: money %d rep %d banner %s\n", money, rep, story_banner.text.c_str());
    } else if (a.rfind("joinscreen:", 0) == 0) {
        screen_id = 19;
        party_page = 1;
        join_text = a.substr(11);
        printf("driver: join hint %s\n", join_hint_text(join_text).c_str());
        join_screen_act(1);
    } else if (a == "cancel") {
        join_screen_act(2);
        printf("driver: after cancel role %d page %d text %s\n", net_role, party_page, join_text.c_str());
    } else if (a == "roster") {
        screen_id = 17;
        printf("driver: roster title: %s\n", roster_subtitle().c_str());
        if (net_role == 1) printf("driver: roster join: %s\n", roster_join_line().c_str());
        for (int s = 0; s < PLY_SLOTS; ++s)
            if (s == 0 || ply_on(s))
                printf("driver: roster row: %s | %s\n", roster_row_name(s).c_str(), roster_row_word(s).c_str());
    } else if (a == "endparty") {
        party_leave_button();
    } else if (a.rfind("handover:", 0) == 0) {
        printf("driver: hand over %d\n", party_hand_over(atoi(a.c_str() + 9)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string name = "Hiker", map = "tavrin", join, room;
    int host_port = -1, size = 4, tent = 1, idle = 0;
    double seconds = 10.0, join_delay = 0.0;
    std::string nettest;
    int nettest_await = 0;
    bool copies = false;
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
        else if (a == "--idle") idle = 1;
        else if (a == "--tent" && more) tent = atoi(argv[++i]);
        else if (a == "--join-delay" && more) join_delay = atof(argv[++i]);
        else if (a == "--nettest" && more) nettest = argv[++i];
        else if (a == "--nettest-await" && more) nettest_await = atoi(argv[++i]);
        else if (a == "--copies") copies = true;
        else if (a == "--at" && i + 2 < argc) {
            cues.push_back(Cue{atof(argv[i + 1]), argv[i + 2], false, -1.0});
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
    // The boards the party shares, as the game's start makes them.
    quests_init();
    contracts_init();
    side_jobs_init();
    net_deliver_tap = driver_tap;
    int ok = 0;
    if (join_delay > 0.0 && host_port < 0) {
        timespec ts = {(time_t)join_delay, (long)((join_delay - (double)(time_t)join_delay) * 1e9)};
        nanosleep(&ts, nullptr);
    }
    if (idle) {
        ok = 1;
    } else if (host_port >= 0) {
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
    if (nettest == "handoff" || nettest == "load" || nettest == "scripted") nettest_role = host_port >= 0 ? 1 : 2;
    if (nettest == "scripted") {
        // The task boards a game start makes: the quests, the contract slots and the side-job table.
        quests_init();
        contracts_init();
        side_jobs_init();
        if (nettest_role == 1) clock_day = 3;
        screen_id = 1;
    }
    int nettest_frame = -1;
    double nettest_judged = -1.0;
    const double start = now_s();
    const float dt = 1.0f / 60.0f;
    int role = -1;
    int screen = screen_id;
    double next = start;
    bool quit = false;
    while (!quit && now_s() - start < seconds) {
        net_update(dt);
        party_frame_sync(dt);
        if (copies && net_role == 3) animal_copies_update(dt);
        // The test's frames count from the first frame this copy shares a party with another hiker.
        if (nettest_role > 0 && nettest == "handoff") {
            const bool together = (net_role == 1 || net_role == 3) && ply_count() >= (nettest_await > 2 ? nettest_await : 2);
            if (nettest_frame < 0 && (together || (nettest_role == 2 && party_mode == 1))) nettest_frame = 0;
            if (nettest_frame >= 0) {
                nettest_handoff(nettest_frame);
                if (nettest_frame++ == nettest_verdict_frame()) quit = true;
            }
        }
        // The load test's frames count from the first frame; the host stops after its end frame.
        if (nettest_role > 0 && nettest == "load" && (nettest_frame >= 0 || ply_count() >= nettest_await)) {
            nettest_load(++nettest_frame);
            if (nettest_role == 1 && nettest_frame >= nettest_load_to() && nettest_frame >= nettest_load_from()) quit = true;
        }
        if (nettest_role > 0 && nettest == "scripted") {
            if (nettest_frame < 0 && (net_role == 1 || net_role == 3) && ply_count() >= 2) {
                nettest_frame = 0;
                chat_send(nettest_role == 1 ? "from the host" : "from the guest");
                nettest_take_id = nettest_first_plant();
                if (nettest_role == 2) nettest_money_start = money;
            }
            if (nettest_frame >= 0) {
                nettest_run(nettest_frame++);
                world_step_fixed(dt);
                if (nettest_role == 2 && nettest_verdict_asked) {
                    printf("%s\n", nettest_scripted_verdict().c_str());
                    party_quit("test over");
                    quit = true;
                } else if (nettest_role == 1 && nettest_verdict_sent && nettest_judged < 0) {
                    printf("driver: together again at frame %d, verdict asked at frame %d\n", nettest_rejoin_frame,
                           nettest_frame - 1);
                    printf("%s\n", nettest_scripted_verdict().c_str());
                    nettest_judged = now_s();
                } else if (nettest_judged >= 0 && (ply_count() < 2 || now_s() - nettest_judged > 5.0)) {
                    quit = true;
                }
            }
        }
        const double t = now_s() - start;
        for (Cue& c : cues) {
            if (c.done) continue;
            if (t < c.at) break;
            if (c.action.rfind("await:", 0) == 0 && ply_count() < atoi(c.action.c_str() + 6)) break;
            if (c.action.rfind("welcomes:", 0) == 0 && welcome_count < atoi(c.action.c_str() + 9)) break;
            if (c.action.rfind("fewer:", 0) == 0 && ply_count() >= atoi(c.action.c_str() + 6)) break;
            if (c.action.rfind("role:", 0) == 0 && net_role != atoi(c.action.c_str() + 5)) break;
            if (c.action.rfind("wait:", 0) == 0) {
                if (c.reached < 0) c.reached = t;
                if (t - c.reached < atof(c.action.c_str() + 5)) break;
            }
            c.done = true;
            if (c.action == "quit") quit = true;
            else if (c.action.rfind("wait:", 0) != 0) run_cue(c.action);
        }
        // Every line once, in the frame it was made, then off the line: with four on it a fifth pushes
        // the oldest out and keeps the count, so a count of lines seen would miss it.
        for (int i = 0; i < toast_lines.count; ++i) printf("toast: %s\n", toast_lines.text[i].c_str());
        toast_clear();
        if (screen_id != screen) {
            screen = screen_id;
            printf("driver: screen %d\n", screen);
        }
        if (net_role != role) {
            role = net_role;
            printf("driver: role %d\n", role);
            if (role == 4) printf("driver: ended: %s\n", party_end_reason.c_str());
            // The members the welcome named, and whether each one's tent stands.
            if (role == 1 || role == 3) printf("driver: key %s\n", party_key.c_str());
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
    printf("driver: at %.2f,%.2f\n", hiker_state.x, hiker_state.z);
    printf("driver: last screen %d\n", screen_id);
    for (const auto& s : driver_states) printf("driver: states from pid %d: %d\n", s.first, s.second);
    return 0;
}
