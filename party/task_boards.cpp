/*
 * Keeps shared quests, side jobs and contracts in step between the host and its guests. A guest
 * sends what it did as message 26, the host checks and merges it in party_task_on_report, and the
 * outcome comes back in the world state that party_task_state_read applies. Rewards travel apart
 * from that, as message 27. The watch copies link the two directions on a guest: a difference from
 * them is the guest's own change and gets reported, so whatever the host sent must be written into
 * them too.
 */
#include "party/task_boards.h"

#include <climits>
#include <string>

#include "game/hud/sound_cues.h"
#include "game/items/items.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/toast.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_play.h"
#include "party/party_sync.h"
#include "party/players.h"
#include "party/sidejob_sync.h"
#include "party/handshake.h"

// The guest's side jobs as last reported; taken on the watch's first call (party_requests.task_copy).
static int watch_state[SIDE_JOB_SLOTS], watch_progress[SIDE_JOB_SLOTS];
// A change of the guest's own that a world state overwrote before the watch reported it: the watch
// reports these values next.
static int pending_on[SIDE_JOB_SLOTS], pending_state[SIDE_JOB_SLOTS], pending_progress[SIDE_JOB_SLOTS];

static bool task_job_ok(int job) { return job >= 0 && job < SIDE_JOB_SLOTS; }
static bool task_party_job(int job) { return task_job_ok(job) && side_job_table.party[job] != 0; }
static bool task_party_quest(int i) { return quest_table && i >= 0 && i < QUEST_COUNT && quest_table[i].party; }

// Job 2 with 5 and 2 gives 7, while a job that counts gives 5. Merging the same value twice
// changes nothing, so a repeated report does no harm.
int party_task_merge(int job, int own, int other) {
    if (job == 1 || job == 2 || job == 5) return own | other;
    if (job == 9) return own;
    return own > other ? own : other;
}

int party_task_watch_state(int job) { return task_job_ok(job) ? watch_state[job] : 0; }
int party_task_watch_progress(int job) { return task_job_ok(job) ? watch_progress[job] : 0; }

void party_task_report(int type, int a, int b, int c) {
    // The host and a hiker outside a session send nothing, so callers need not check for that
    // themselves.
    if (party_runs_world() || !net_in_session()) return;
    msg_begin();
    msg_write_int(type);
    msg_write_int(a);
    msg_write_int(b);
    msg_write_int(c);
    net_queue(0, 26, 1);
}

void party_task_announce(int money_paid, int points, const std::string& text) {
    if (party_mode != 1 || net_role != 1) return;
    msg_begin();
    msg_write_int(money_paid);
    msg_write_int(points);
    msg_write_string(text);
    net_broadcast(27, 1, -1);
}

// An event kind of the quests' table (0..8) or the contracts' (0, 1, 3, 5), a species or -1, and a
// count of at least one: anything else from a guest changes nothing.
static bool task_event_ok(int report, int kind, int species, int amount) {
    if (species < -1 || species > 9 || amount < 1) return false;
    if (report == TASK_QUEST_EVENT) return kind >= 0 && kind <= 8;
    return kind == 0 || kind == 1 || kind == 3 || kind == 5;
}

void party_task_on_report(int slot) {
    const int kind = msg_read_int(), index = msg_read_int(), value = msg_read_int(), extra = msg_read_int();
    if (msg_in.over || slot < 1 || slot >= NET_PEERS) return;
    switch (kind) {
    case TASK_QUEST_TAKEN: {
        // Two guests may take the same quest at nearly the same time; the second report finds
        // state 1 and is dropped without a toast.
        if (!task_party_quest(index) || quest_table[index].state != 0) return;
        QuestSlot& q = quest_table[index];
        q.state = 1;
        toast((std::string(hiker_name_by_pid(net_peers[slot].pid)) + " took on: " + (q.title ? q.title : "")).c_str());
        quests_recheck();
        return;
    }
    case TASK_QUEST_HANDED_IN: {
        if (!task_party_quest(index)) return;
        const QuestSlot& q = quest_table[index];
        // The host judges by its own count, so a hand-in that arrives while its progress is still
        // short is ignored.
        if (q.state == 1 && q.progress >= q.count) quest_hand_in(index);
        return;
    }
    case TASK_QUEST_EVENT:
        // For an event the three numbers mean event kind, species and amount, not a table index.
        if (task_event_ok(kind, index, value, extra)) party_quest_progress(index, value, extra);
        return;
    case TASK_JOB_TAKEN:
        if (task_party_job(index) && side_job_state.state[index] == 0) side_job_take(index);
        return;
    case TASK_JOB_CHANGED: {
        // A job in state 2 takes no more changes, so a late report cannot alter it.
        if (!task_party_job(index) || side_job_state.state[index] == 2) return;
        int& progress = side_job_state.progress[index];
        // Here value is the guest's state and extra its progress. The progress is merged in any
        // case, but of the states only the step from 1 to 3 is taken over.
        progress = party_task_merge(index, progress, extra);
        if (value == 3 && side_job_state.state[index] == 1) side_job_state.state[index] = 3;
        if (index == 2) side_job_caches_hide();
        return;
    }
    case TASK_JOB_DONE:
        if (task_party_job(index) && side_job_state.state[index] != 2) side_job_progress(index);
        return;
    case TASK_CONTRACT_EVENT:
        if (task_event_ok(kind, index, value, extra)) contract_report_apply(kind, index, value, extra);
        return;
    case TASK_CONTRACT_DAWN:
    case TASK_CONTRACT_HANDED_IN: contract_report_apply(kind, index, value, extra); return;
    default: return;
    }
}

void party_task_on_announce(int slot) {
    const int paid = msg_read_int(), points = msg_read_int();
    const std::string text = msg_read_text(MSG_STRING_MAX);
    // Rewards come only from the host.
    if (msg_in.over || slot != 0 || party_runs_world()) return;
    // The sum is made in a wider type and then clamped: 50 with -80 paid gives 0, and a sum above
    // INT_MAX stays at INT_MAX.
    const long long m = (long long)money + paid;
    money = m > INT_MAX ? INT_MAX : m < 0 ? 0 : (int)m;
    // The standing is held between 0 and 100: 95 with 10 points gives 100.
    const long long r = (long long)rep + points;
    rep = r > 100 ? 100 : r < 0 ? 0 : (int)r;
    story_banner = {text, 6.0f};
    sound_chime();
}

void party_task_watch() {
    if (party_runs_world() || !net_in_session()) return;
    if ((int)side_job_table.title.size() < SIDE_JOB_SLOTS) return;
    // The first call takes the present values as the starting point, so nothing is reported for
    // them. Clearing task_copy makes the next call start afresh.
    if (!party_requests.task_copy) {
        for (int j = 0; j < SIDE_JOB_SLOTS; ++j) {
            watch_state[j] = side_job_state.state[j];
            watch_progress[j] = side_job_state.progress[j];
            pending_on[j] = 0;
        }
        party_requests.task_copy = 1;
    }
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j) {
        if (!side_job_table.party[j]) continue;
        // The set-aside change goes out before the live comparison, because the world state has
        // already made the live values and the watch copies equal.
        if (pending_on[j]) {
            party_task_report(TASK_JOB_CHANGED, j, pending_state[j], pending_progress[j]);
            pending_on[j] = 0;
        }
        const int st = side_job_state.state[j], pr = side_job_state.progress[j];
        if (st == watch_state[j] && pr == watch_progress[j]) continue;
        party_task_report(TASK_JOB_CHANGED, j, st, pr);
        watch_state[j] = st;
        watch_progress[j] = pr;
    }
}

void party_task_state_write() {
    for (int i = 0; i < QUEST_COUNT; ++i) {
        const bool shared = task_party_quest(i);
        // A quest that is not shared still takes up its two numbers, with state -1, so that the
        // reader finds the next one in its place.
        msg_write_int(shared ? quest_table[i].state : -1);
        msg_write_int(shared ? quest_table[i].progress : 0);
    }
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j) {
        const bool shared = side_job_table.party[j] != 0;
        msg_write_int(shared ? side_job_state.state[j] : -1);
        msg_write_int(shared ? side_job_state.progress[j] : 0);
    }
}

int party_task_state_read(int apply) {
    int qs[QUEST_COUNT], qp[QUEST_COUNT], js[SIDE_JOB_SLOTS], jp[SIDE_JOB_SLOTS];
    for (int i = 0; i < QUEST_COUNT; ++i) {
        qs[i] = msg_read_int();
        qp[i] = msg_read_int();
    }
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j) {
        js[j] = msg_read_int();
        jp[j] = msg_read_int();
    }
    // Nothing is applied from a message that ran out, so the tables are not left half updated.
    if (!apply || msg_in.over) return msg_in.over ? 0 : 1;
    // A state this game does not have leaves the slot alone, as a slot not shared does.
    for (int i = 0; i < QUEST_COUNT; ++i) {
        if (!task_party_quest(i) || qs[i] < 0 || qs[i] > 2) continue;
        quest_table[i].state = qs[i];
        quest_table[i].progress = qp[i];
    }
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j) {
        if (!task_party_job(j) || js[j] < 0 || js[j] > 3) continue;
        const int old = side_job_state.state[j];
        // The watch runs before the frame's own changes, so one made since its last call is still to
        // be reported: the host's state must not take its place.
        if (party_requests.task_copy && (old != watch_state[j] || side_job_state.progress[j] != watch_progress[j])) {
            pending_on[j] = 1;
            pending_state[j] = old;
            pending_progress[j] = side_job_state.progress[j];
        }
        side_job_state.state[j] = js[j];
        // The host's value stands in the place of own, so for job 9 the host's number wins here as
        // it does in party_task_on_report. For the other jobs the guest keeps progress the host
        // has not heard of yet.
        side_job_state.progress[j] = party_task_merge(j, jp[j], side_job_state.progress[j]);
        // Setup and cleanup run only when the state changes, not with each world state that
        // repeats it.
        if (old != 0 && js[j] == 0)
            side_job_cleanup(j);
        else if (old != 1 && js[j] == 1)
            side_job_setup(j);
        if (j == 2) side_job_caches_hide();
        // The copies take the merged result, otherwise the next watch would send the host's own
        // change back as the guest's.
        watch_state[j] = side_job_state.state[j];
        watch_progress[j] = side_job_state.progress[j];
    }
    return 1;
}
