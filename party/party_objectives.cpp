/*
 * Combines the hikers' values for the current chapter's steps into party results and exchanges
 * them between guests and host. A guest fills row 0 in party_obj_refresh and sends it with
 * party_obj_report; the host stores it in that player's row through party_obj_on_report.
 * obj_combine then folds the rows, and relies on its callers to refresh first. The host sends the
 * outcome with party_obj_state_write, and party_obj_state_read applies it to the guest's story.
 * The table is tagged with its chapter, so rows from another chapter are dropped before new values
 * go in.
 */
#include "party/party_objectives.h"

#include <cstring>
#include <string>

#include "game/hiker/looks.h"
#include "game/hud/sound_cues.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/trip/collapse.h"
#include "game/trip/home.h"
#include "game/trip/toast.h"
#include "game/trip/world_step.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_play.h"
#include "party/party_sync.h"
#include "party/players.h"
#include "party/handshake.h"

// The -1 entries differ from a row of zeros, so a first report goes out even when nothing has been
// achieved. The clock far in the past keeps the quarter-second limit from delaying it.
PartyObjTable party_obj_table = {{}, {-1, -1, -1, -1, -1, -1}, -1000.0f};
PartyObjCounts party_obj_counts = {};

// The chapter the table belongs to is party_requests.obj_reported (-1 none) and party_obj_first is
// party_requests.obj_summary, so that party_sync_reset starts both over.


static bool obj_step_ok(int i) {
    // A finished arc has chapter equal to chapter_count and fails here. The chapter is checked
    // before it indexes steps, and i < 6 keeps to the table's columns.
    const StoryState& s = story_state;
    return s.chapter >= 0 && s.chapter < s.chapter_count && i >= 0 && i < s.steps[s.chapter] && i < 6;
}

// The story keeps its steps in flat arrays, STORY_STEPS per chapter. The chapter and step must
// have been checked before the result is used as an index.
static int obj_slot(int i) { return story_state.chapter * STORY_STEPS + i; }

static void obj_clear() {
    std::memset(party_obj_table.rows, 0, sizeof party_obj_table.rows);
    for (int& v : party_obj_table.last_sent) v = -1;
    party_obj_table.last_clock = -1000.0f;
    // Tags the table with the current chapter; without this every refresh would clear it again and
    // lose the guests' rows.
    party_requests.obj_reported = story_state.chapter;
}

void party_obj_reset() { obj_clear(); }

void party_obj_refresh() {
    // Comes before the range check so that rows are also dropped when the arc has just finished.
    if (party_requests.obj_reported != story_state.chapter) obj_clear();
    const StoryState& s = story_state;
    if (s.chapter < 0 || s.chapter >= s.chapter_count) return;
    for (int i = 0; i < s.steps[s.chapter] && i < 6; ++i) {
        const int k = obj_slot(i);
        party_obj_table.rows[0][i] = story_step_share_value(s.kind[k], s.sub[k], s.count[k]);
    }
}

// Step i's values over the members: or, sum, or maximum by the kind's rule, and for the kinds every
// hiker must meet the members and those who met it.
struct ObjCombined {
    int value, members, meeting;
};

static ObjCombined obj_combine(int i) {
    // Mode 2 adds, mode 4 takes the maximum and any other mode combines bits. Values 3 and 5 give
    // 8, 5 and 7 respectively.
    const int mode = story_step_share_mode(story_state.kind[obj_slot(i)]);
    long long sum = 0;
    ObjCombined c = {0, 0, 0};
    for (int r = 0; r < PARTY_OBJ_ROWS; ++r) {
        // Row 0 is the local hiker and is always counted. Rows of absent players may still hold
        // old values and must be skipped.
        if (r > 0 && !ply_on(r)) continue;
        const int v = party_obj_table.rows[r][i];
        // Counted before the switch because the maximum takes the first member's value as it is:
        // -3 and -5 give -3, not the starting 0.
        c.members++;
        c.meeting += v != 0;
        switch (mode) {
        case 2: sum += v; break;
        case 4: c.value = c.members == 1 || v > c.value ? v : c.value; break;
        default: c.value |= v; break;
        }
    }
    // The sum is kept in 64 bits and limited here, so large values cannot wrap around to the other
    // sign.
    if (mode == 2) c.value = sum > 2147483647LL ? 2147483647 : sum < -2147483647LL ? -2147483647 : (int)sum;
    return c;
}

int party_obj_step_done(int i) {
    // Outside a session the story's own test decides and the table is not touched.
    if (!net_in_session()) return story_step_met(story_state.chapter, i);
    party_obj_refresh();
    if (!obj_step_ok(i)) return 0;
    const int k = obj_slot(i);
    const ObjCombined c = obj_combine(i);
    return story_step_party_met(story_state.kind[k], story_state.sub[k], story_state.count[k], c.value, c.members,
                                c.meeting);
}

int party_obj_step_value(int i) {
    if (!net_in_session() || !obj_step_ok(i)) return -1;
    // A guest holds no other hiker's values: it shows what the host sent for the first open step.
    if (party_mode == 2) return i == party_obj_first_step() ? party_obj_first_value() : -1;
    const int k = obj_slot(i);
    // A negative tally marks a step without a number to show, and -1 passes that on.
    if (story_step_tally(story_state.kind[k], story_state.sub[k]) < 0) return -1;
    party_obj_refresh();
    return story_step_party_tally(story_state.kind[k], story_state.sub[k], obj_combine(i).value);
}

static bool obj_every_kind(int i) {
    const int kind = story_state.kind[obj_slot(i)];
    return kind == 5 || kind == 18;
}

void party_obj_summary() {
    // Cleared first, so that no old counts remain outside a session or after the last chapter.
    party_obj_counts = PartyObjCounts{};
    if (!net_in_session() || story_state.chapter < 0 || story_state.chapter >= story_state.chapter_count) return;
    party_obj_refresh();
    party_obj_counts.members = ply_count();
    // A guest who has not reported yet has a zero row, and so counts as a member who has not met
    // the step.
    for (int i = 0; i < 6; ++i)
        if (obj_step_ok(i) && obj_every_kind(i)) party_obj_counts.met[i] = obj_combine(i).meeting;
}

int party_obj_summary_pack() {
    party_obj_summary();
    int word = 0;
    // Six counts of four bits fill bits 0..23, and a count of at most 12 fits. Counts 3 and 2 for
    // the first two steps with 4 members give 0x04000023.
    for (int i = 0; i < 6; ++i) word |= (party_obj_counts.met[i] & 15) << (4 * i);
    return word | (party_obj_counts.members & 255) << 24;
}

void party_obj_summary_unpack(int word) {
    // The mask after the shift also removes copies of the sign bit if the word is negative.
    for (int i = 0; i < 6; ++i) party_obj_counts.met[i] = (word >> (4 * i)) & 15;
    party_obj_counts.members = (word >> 24) & 15;
}

void party_obj_focus_refresh() {
    const StoryState& s = story_state;
    // Collected in locals and stored at the end: on a guest party_obj_step_value reads the stored
    // pair, which must still be the host's while the loop runs.
    int first = -1, value = -1;
    if (net_in_session() && s.chapter >= 0 && s.chapter < s.chapter_count) {
        for (int i = 0; i < s.steps[s.chapter] && i < 6; ++i)
            if (!story_step_done(i)) {
                first = i;
                value = party_obj_step_value(i);
                break;
            }
    }
    party_requests.obj_summary[0] = first;
    party_requests.obj_summary[1] = value;
}

int party_obj_shown_value(int i) {
    return net_in_session() && i >= 0 && i == party_obj_first_step() ? party_obj_first_value() : -1;
}

int party_obj_first_step() { return party_requests.obj_summary[0]; }
int party_obj_first_value() { return party_requests.obj_summary[1]; }

std::string party_obj_step_text(int i) {
    if (!net_in_session() || !obj_step_ok(i) || !obj_every_kind(i)) return "";
    // The host counts afresh; a guest shows what the last world state said.
    if (party_mode == 1) party_obj_summary();
    // A hiker alone in the session gets no "0/1" text.
    if (party_obj_counts.members <= 1) return "";
    return std::to_string(party_obj_counts.met[i]) + "/" + std::to_string(party_obj_counts.members);
}

std::string party_obj_waiting_names(int i) {
    // Only the host holds the other hikers' rows, so a guest gets an empty string.
    if (party_mode != 1 || !net_in_session() || !obj_step_ok(i) || !obj_every_kind(i)) return "";
    party_obj_refresh();
    std::string names;
    for (int r = 0; r < PARTY_OBJ_ROWS; ++r) {
        if (r > 0 && !ply_on(r)) continue;
        if (party_obj_table.rows[r][i] != 0) continue;
        if (!names.empty()) names += ", ";
        names += r == 0 ? current_look.name.c_str() : ply_name(r);
    }
    return names;
}

void party_obj_report() {
    if (party_runs_world() || !net_in_session()) return;
    party_obj_refresh();
    PartyObjTable& t = party_obj_table;
    // An unchanged row is not sent again. A change held back by the time limit below is not lost,
    // because last_sent stays as it was and a later call finds the difference.
    if (std::memcmp(t.rows[0], t.last_sent, sizeof t.last_sent) == 0) return;
    // A clock that went back (a new party) does not hold the report.
    if (net_clock >= t.last_clock && net_clock - t.last_clock < 0.25f) return;
    t.last_clock = net_clock;
    std::memcpy(t.last_sent, t.rows[0], sizeof t.last_sent);
    msg_begin();
    // The chapter goes first so that the host can reject values meant for another one.
    msg_write_int(story_state.chapter);
    for (int v : t.rows[0]) msg_write_int(v);
    net_queue(0, 47, 1);
}

void party_obj_on_report(int slot) {
    const int chapter = msg_read_int();
    // Everything is read into locals before any check, so a short message leaves the table
    // untouched.
    int v[6];
    for (int& x : v) x = msg_read_int();
    if (msg_in.over || slot < 1 || slot >= NET_PEERS || chapter != story_state.chapter) return;
    // Peer slots and player slots are numbered separately; the player id links them. Row 0 belongs
    // to the host's own hiker and is refused.
    const int row = ply_find(net_peers[slot].pid);
    if (row < 1) return;
    // If the chapter has just changed, the table must be cleared before this row is stored, or the
    // next refresh would wipe it.
    if (party_requests.obj_reported != story_state.chapter) obj_clear();
    std::memcpy(party_obj_table.rows[row], v, sizeof v);
}

void party_obj_state_write() {
    // Has to precede the writes below, which send the pair it stores. The order of the five values
    // must match party_obj_state_read.
    party_obj_focus_refresh();
    const int summary = party_obj_summary_pack();
    msg_write_int(story_state.chapter);
    msg_write_int(story_state.ch_done);
    msg_write_int(summary);
    msg_write_int(party_obj_first_step());
    msg_write_int(party_obj_first_value());
}

int party_obj_state_read(int apply) {
    // All five values are read even when they are not applied, so that the next section of the
    // message starts at the right place.
    const int chapter = msg_read_int(), done = msg_read_int(), summary = msg_read_int();
    const int first = msg_read_int(), value = msg_read_int();
    if (!apply || msg_in.over) return msg_in.over ? 0 : 1;
    StoryState& s = story_state;
    // A chapter the arc does not have (the count itself means the arc is finished) is not taken.
    if (chapter < 0 || chapter > s.chapter_count) return 1;
    party_obj_summary_unpack(summary);
    // The step is used as an index, so anything outside 0..5 becomes "no open step" and its value
    // is dropped too.
    const bool first_ok = first >= 0 && first < 6;
    party_requests.obj_summary[0] = first_ok ? first : -1;
    party_requests.obj_summary[1] = first_ok ? value : -1;
    if (chapter == s.chapter) {
        for (int i = 0; i < 6 && chapter < s.chapter_count && i < s.steps[chapter]; ++i) {
            // Announces only steps that the host has done and this game has not. This works
            // because ch_done is replaced after the loop.
            if (!((done >> i) & 1) || story_step_done(i)) continue;
            sound_chime();
            toast((story_arc_name() + ": " + story_step_label(chapter, i)).c_str());
        }
    } else {
        s.chapter = chapter;
        s.ch_real = 0.0f;
        s.ch_day0 = clock_day;
        // The finished arc has no heading or intro to show.
        if (chapter < s.chapter_count) toast((story_chapter_heading(chapter) + ": " + s.intro[(size_t)chapter]).c_str());
        quests_recheck();
        side_jobs_recheck();
    }
    // Six steps, so only the low six bits are kept.
    s.ch_done = done & 63;
    return 1;
}

void party_on_arc_done(int slot) {
    // Only the host ends a guest's trip.
    if (slot != 0 || party_runs_world()) return;
    // Signed before the trip finishes, and not a second time if that was already done.
    if (!survey_active() && !home_state.ledger_signed) home_ledger_sign();
    trip_finish();
}
