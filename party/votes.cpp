// Votes on the steps that change the trip for the whole party: the host asks and counts, each
// guest answers once, and a passed step is taken on the host.
#include <string>

#include "game/hud/hud.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/toast.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_life.h"
#include "party/party_play.h"
#include "party/players.h"
#include "render3d/scene/font.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "party/handshake.h"

VoteState vote_state = {0, 0, std::string(), 0.0f, 0, 0, -1, 0, {0}, 0, -1, 0};

// 1 tells the caller to take the step at once, as there is nobody else to ask. 0 means that it
// must wait for the vote or, on a guest, drop the step; with a vote already open the new question
// is not queued.
int vote_ask(int kind, int value, const std::string& question) {
    if (party_mode == 0) return 1;
    if (party_mode == 2) {
        toast("That is for the host to put to the party.");
        return 0;
    }
    if (party_has_others()) {
        vote_open(kind, value, question);
        return 0;
    }
    return 1;
}

int vote_open(int kind, int value, const std::string& question) {
    if (net_role != 1) return 0;
    VoteState& v = vote_state;
    // The time left doubles as the open flag: a vote is open while it is above 0.
    if (v.left > 0.0f) {
        toast("A vote is already open.");
        return 0;
    }
    // Answers and results carry this number, so those of an earlier vote can be told apart and
    // dropped.
    v.id += 1;
    v.kind = kind;
    v.value = value;
    v.question = question;
    v.left = 30.0f;
    // The host's question counts as its own yes. Setting answer to 1 also keeps vote_answer from
    // counting the host again.
    v.yes = 1;
    v.no = 0;
    v.answer = 1;
    v.answered_n = 0;
    v.answered_vote = v.id;
    msg_begin();
    msg_write_int(v.id);
    msg_write_int(kind);
    msg_write_string(question);
    net_broadcast(14, 1, -1);
    toast(("You asked the party: " + question).c_str());
    // The host's yes may already be enough, so the count is checked at once; the opening message
    // has gone out by then and the guests know the vote when its result arrives.
    vote_tally();
    return 1;
}

void vote_tally() {
    const VoteState& v = vote_state;
    const int n = ply_count();
    // Yes needs more than half, while half is enough for no. With 4 hikers 3 yes or 2 no end the
    // vote early; with 5 it takes 3 of either.
    if (2 * v.yes > n || 2 * v.no >= n || v.yes + v.no >= n) vote_decide();
}

void vote_decide() {
    VoteState& v = vote_state;
    // The party is counted anew, since hikers may have come or gone since the vote was opened.
    // Missing answers work against the step: 2 yes of 4 when the time runs out is a no.
    const int n = ply_count();
    // Closing the vote first makes vote_on_answer turn away answers that arrive late.
    v.left = 0.0f;
    const int agreed = 2 * v.yes > n ? 1 : 0;
    v.result = agreed;
    msg_begin();
    msg_write_int(v.id);
    msg_write_bool(agreed);
    net_broadcast(16, 1, -1);
    toast(((agreed ? "The party agreed: " : "The party said no: ") + v.question).c_str());
    if (agreed) vote_apply();
}

void vote_apply() {
    switch (vote_state.kind) {
    case 1: survey_begin(vote_state.value); break;
    case 2: story_flags |= 1 << 8; break;  // the ledger is handed over
    case 3: story_flags |= 1 << 12; break;  // the survey is reported
    default: break;
    }
}

void vote_answer(bool yes) {
    VoteState& v = vote_state;
    // An answer is final: once it has left -1, further key presses are ignored.
    if (!(v.left > 0.0f) || v.answer != -1) return;
    v.answer = yes ? 1 : 0;
    if (party_runs_world()) return;
    msg_begin();
    msg_write_int(v.id);
    msg_write_bool(v.answer);
    net_queue(0, 15, 1);
}

void vote_on_open() {
    const int id = msg_read_int(), kind = msg_read_int();
    const std::string question = msg_read_text(MSG_STRING_MAX);
    if (msg_in.over || kind < 1 || kind > 3) return;
    VoteState& v = vote_state;
    v.id = id;
    v.kind = kind;
    // The message carries no value; guests only show the question, and the step itself is taken on
    // the host.
    v.value = 0;
    v.question = question;
    v.left = 30.0f;
    v.answer = -1;
    v.result = -1;
    toast(("A vote: " + question + " - open the menu to answer.").c_str());
}

void vote_on_answer(int slot) {
    const int id = msg_read_int(), yes = msg_read_bool();
    VoteState& v = vote_state;
    if (msg_in.over || slot < 0 || slot >= NET_PEERS || id != v.id || !(v.left > 0.0f)) return;
    // One answer per player and vote, however often a guest sends it.
    const int pid = net_peers[slot].pid;
    // The list of those who answered belongs to one vote and starts empty for the next.
    if (v.answered_vote != v.id) {
        v.answered_vote = v.id;
        v.answered_n = 0;
    }
    for (int i = 0; i < v.answered_n; ++i)
        if (v.answered[i] == pid) return;
    if (v.answered_n < 12) v.answered[v.answered_n++] = pid;
    if (yes)
        v.yes++;
    else
        v.no++;
    vote_tally();
}

void vote_on_result() {
    const int id = msg_read_int(), agreed = msg_read_bool();
    // A result for another vote must not close the one now open.
    if (msg_in.over || id != vote_state.id) return;
    vote_state.left = 0.0f;
    vote_state.result = agreed ? 1 : 0;
}

void vote_timer_tick(float dt) {
    VoteState& v = vote_state;
    if (!(v.left > 0.0f)) return;
    v.left -= dt;
    // On a guest the countdown serves the banner alone; only the host turns a run-out time into a
    // decision.
    if (net_role == 1 && !(v.left > 0.0f)) vote_decide();
}

bool vote_banner_shown() { return net_in_session() && vote_state.left > 0.0f; }

std::string vote_banner_text() {
    const VoteState& v = vote_state;
    // The seconds are cut, not rounded: 29.6 shows as 29, and the last second shows as 0.
    const std::string s = "  (" + std::to_string((int)v.left) + " s)";
    std::string t = "The party is asked: " + v.question;
    if (v.answer == -1)
        t += std::string("   [") + binding_text(ACT_VOTE_YES) + "] yes  [" + binding_text(ACT_VOTE_NO) + "] no";
    else
        t += v.answer == 1 ? "   You said yes." : "   You said no.";
    return t + s;
}

void vote_hud() {
    if (!vote_banner_shown()) return;
    const std::string text = vote_banner_text();
    const int W = ui_screen_w();
    // The width is measured on the translated text plus 18 units of margin on either side, then
    // capped to leave 40 units free at each screen edge.
    int w = text_width(ui_px(20), translate(text.c_str())) + ui_px(36);
    if (w > W - ui_px(80)) w = W - ui_px(80);
    const int x = W / 2 - w / 2, y = hud_top_margin() + ui_px(108);
    ui_theme_button(x, y, w, ui_px(40), 13, 0.7f);
    ui_text_fit(x + ui_px(18), y + ui_px(7), ui_px(20), w - ui_px(36), text.c_str(), 12, 1.0f, false);
}
