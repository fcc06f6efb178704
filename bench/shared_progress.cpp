// The world state with every section filled: world_state_write on the host of a party of 12 (the
// objectives' summary over 12 rows, 16 shared quests, 11 shared side jobs, three contracts) and
// world_state_apply on a guest, each timed alone.
#include <cstdio>
#include <vector>

#include "bench_net.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/net_state.h"
#include "party/party_objectives.h"
#include "party/players.h"
#include "ui/settings.h"

namespace {

void fill_boards() {
    for (int i = 0; i < QUEST_COUNT; ++i) {
        quest_table[i].party = 1;
        quest_table[i].state = 1;
        quest_table[i].progress = i % 3;
    }
    for (int j = 0; j < SIDE_JOB_SLOTS; ++j) {
        side_job_table.party[j] = 1;
        // Taken jobs would be laid out again on the guest's first state; the others are done or ready.
        side_job_state.state[j] = j % 2 ? 2 : 3;
        side_job_state.progress[j] = j;
    }
    for (int s = 0; s < CONTRACT_SLOTS; ++s) contract_slots[s] = ContractSlot{0, s, 3, 1, 20, 2, 0, 1};
}

double time_us(void (*f)()) {
    long n = 0;
    const double t0 = now_s();
    do {
        for (int k = 0; k < 200; ++k) f();
        n += 200;
    } while (now_s() - t0 < 1.0);
    return (now_s() - t0) / (double)n * 1e6;
}

std::vector<uint8_t> state;

void write_once() {
    msg_begin();
    world_state_write();
}

void apply_once() {
    msg_in_load(state.data(), (int)state.size());
    world_state_apply();
}

}  // namespace

int main() {
    settings_autosave_every = 0;
    quests_init();
    contracts_init();
    side_jobs_init();
    story_init();
    peers_reset();
    ply_init();
    fill_boards();
    // The host of twelve, every guest's objective row reported.
    net_role = 1;
    party_mode = 1;
    net_self_pid = 1;
    for (int i = 1; i < PLY_SLOTS; ++i) {
        net_peer_open(i, LOOP, 40000 + i, i + 1);
        const int s = ply_add(i + 1);
        party_obj_refresh();
        for (int k = 0; k < 6; ++k) party_obj_table.rows[s][k] = i + k;
    }
    const double write_us = time_us(write_once);
    state.assign(msg_out.buf, msg_out.buf + msg_out.pos);
    // A guest of the same party applies it.
    net_role = 3;
    party_mode = 2;
    net_self_pid = 2;
    net_last_day = -1;
    apply_once();
    const double apply_us = time_us(apply_once);
    printf("world_state_write, host of 12, every section filled: %8.2f us (%zu bytes)\n", write_us, state.size());
    printf("world_state_apply, guest, every section filled:      %8.2f us\n", apply_us);
    net_role = 0;
    party_mode = 0;
    return 0;
}
