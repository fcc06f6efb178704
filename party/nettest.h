// The network test harness: the test role, the cue queue fed by the chat hook, the small reading
// operations of the report lines, and the hand-over, load and scripted party test steps. Idle unless
// a driver sets the role.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// -1 none, 1 host, 2 guest; above 0 the chat hook queues cue lines instead of showing them.
extern int nettest_role;
// Received cue lines, whole, in arrival order.
extern std::vector<std::string> nettest_cues;
// The last chat line heard from another hiker, as sent.
extern std::string nettest_last_line;
extern int nettest_take_id;
extern int nettest_money_expected;
extern int nettest_handed;
extern int nettest_followed;

// The text begins with "cue:".
bool nettest_is_cue(const std::string& text);
void nettest_cue_push(const std::string& text);
// "cue:" + text as a chat line.
void nettest_cue_send(const std::string& text);
// The chat hook: true when the line was a cue taken by the harness (queued, or the own echo dropped).
bool nettest_chat_hook(int pid, const std::string& text);

int nettest_live_animals();
int nettest_animal_count();
// "i:name " for each active person in list order.
std::string nettest_people_text();
// Contested-list index of the first, or the n-th from 0, active plant; -1 none.
int nettest_first_plant();
int nettest_nth_plant(int n);

struct Thing;
extern int nettest_race_id;
extern int nettest_race_item;
extern int nettest_race_count;
// The thing a claim id names: the contested index, the tree proxy on tree n (1000000 + n), a cache
// crate (2000032..2000047) or the lost hiker (2000064..2000079); null for anything else.
Thing* nettest_claim_thing(int id);
// "kind/target/money " per contract slot; "" before the contracts exist.
std::string nettest_board_text();
// Claims the second active plant and gathers it when the claim is granted at once.
void nettest_race_take();
// 1 once the raced plant's item count rose above its count before the take.
int nettest_race_landed();

// R3D_NET_FRAMES as a decimal through the developer gate, else 900.
int nettest_verdict_frame();
// The hand-over test's step, once a frame with a frame number counting up from 0.
void nettest_handoff(int frame);

extern int64_t nettest_load_base_bytes;
extern float nettest_load_base_clock;
// R3D_NET_LOAD_FROM and R3D_NET_LOAD_TO through the developer gate, else 400 and 700.
int nettest_load_from();
int nettest_load_to();
// The load test's step: a guest walks a 40 m circle round its camp spot; the host measures what it
// sends between the start and end frames, by message kind.
void nettest_load(int frame);

// The scripted party test. The host's flags: player 2 helped up, side job 2 taken and completed, an
// animal sent to the guest's feed, "cue:verdict" sent; the first frame after the new trip with company
// again (-1 before). A guest's flag: "cue:verdict" received.
extern int nettest_helped;
extern int nettest_job_done;
extern int nettest_feed_sent;
extern int nettest_rejoin_frame;
extern int nettest_verdict_sent;
extern int nettest_verdict_asked;
// A guest's first snapshot check, kept; none before "cue:snapshot".
extern std::optional<std::string> nettest_snapshot_text;
// The guest's money when the run started, against which the party job's pay is measured.
extern int nettest_money_start;
// One frame of the scripted test: the host's timeline, or on a guest nettest_guest_step.
void nettest_run(int frame);
// A guest handles the cue lines queued since its last call, in arrival order.
void nettest_guest_step();
// This copy's failure pieces after the scripted events (the host's checks on role 1, else the
// guest's), each with its leading space; empty when everything arrived.
std::string nettest_snapshot();
// "NETTEST HOST OK" / "NETTEST HOST FAILED:..." from the host's checks now, or on a guest
// "NETTEST GUEST ..." from its kept snapshot.
std::string nettest_scripted_verdict();
