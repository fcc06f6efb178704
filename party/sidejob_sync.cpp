/*
 * Writes and reads two sections of the party message, the side-job state and the contract board,
 * and applies what was read to the local tables. The messages carry no field names, so a writer
 * and its reader must keep the same order and number of values. Both readers take in their whole
 * section before they decide whether to use it, which leaves the read position right for whatever
 * follows. A changed party seed lays the running party jobs out again, and that in turn hides the
 * caches already opened.
 */
#include "party/sidejob_sync.h"

#include <cmath>
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/quests/contracts.h"
#include "game/quests/side_jobs.h"
#include "game/trip/toast.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/players.h"

// A job number outside the table falls back to the hiker's own seed instead of reading past the
// array.
int side_job_seed(int job) {
    const bool party = job >= 0 && job < SIDE_JOB_SLOTS && side_job_table.party[job];
    return party ? sp_party_seed : sp_seed;
}

void side_job_caches_hide() {
    const int opened = side_job_state.progress[2];
    for (Thing* c : side_crates) {
        // Bit n of the progress stands for the crate with id n: progress 5 (binary 101) hides
        // crates 0 and 2. Ids stop at 30 so that the tested bit stays below the sign bit.
        if (!c || !c->active || c->id < 0 || c->id > 30 || !((opened >> c->id) & 1)) continue;
        // The crate must still be in thing_list; one that is no longer there is left alone.
        bool in_world = false;
        for (const Thing* t : thing_list) in_world = in_world || t == c;
        if (in_world) thing_hide(c);
    }
}

void side_job_party_layout(int job) {
    if (job < 0 || job >= SIDE_JOB_SLOTS || !side_job_table.party[job]) return;
    side_job_setup(job);
    if (job == 2) side_job_caches_hide();
}

// The leader's party slot, 0 (the local hiker) when the leader is unset, this game or not in the table.
static int lost_hiker_leader_slot() {
    if (sp_leader == 0 || sp_leader == net_self_pid) return 0;
    const int slot = ply_find(sp_leader);
    return slot > 0 ? slot : 0;
}

float lost_hiker_leader_x() { return ply_x(lost_hiker_leader_slot()); }

float lost_hiker_leader_z() { return ply_z(lost_hiker_leader_slot()); }

void sidejob_state_write() {
    msg_write_int(sp_party_seed);
    msg_write_int(sp_leader);
    msg_write_real(side_hiker.x);
    msg_write_real(side_hiker.z);
    msg_write_bool(sidejob_figure_walking);
}

int sidejob_state_read(int apply) {
    const int seed = msg_read_int(), leader = msg_read_int();
    const float x = msg_read_real(), z = msg_read_real();
    const int walked = msg_read_bool();
    // With apply at 0 the values are read and dropped. The result is 0 only when the message ran
    // out.
    if (!apply || msg_in.over) return msg_in.over ? 0 : 1;
    sp_leader = leader > 0 ? leader : 0;
    if (seed != sp_party_seed) {
        // The seed is stored before the layouts, because side_job_seed hands it out for party
        // jobs.
        sp_party_seed = seed;
        for (int j = 0; j < SIDE_JOB_SLOTS; ++j)
            if (side_job_table.party[j] && side_job_state.state[j] == 1) side_job_party_layout(j);
    }
    if (side_job_state.state[4] == 1 && world_xz_ok(x, z)) {
        side_hiker.x = x;
        side_hiker.z = z;
        sidejob_figure_walking = walked;
    }
    return 1;
}

void sidejob_slots_write() {
    for (int i = 0; i < CONTRACT_SLOTS; ++i) {
        // Without a board, empty slots of kind -1 go out, so the section keeps its length.
        const ContractSlot c = contract_slots ? contract_slots[i] : ContractSlot{-1, 0, 0, 0, 0, 0, 0, 0};
        for (int v : {c.kind, c.target, c.count, c.progress, c.money, c.rep, c.state, c.day}) msg_write_int(v);
    }
    msg_write_int(ct_total);
}

int sidejob_slots_read(int apply) {
    ContractSlot got[CONTRACT_SLOTS];
    for (ContractSlot& c : got) {
        int* f[8] = {&c.kind, &c.target, &c.count, &c.progress, &c.money, &c.rep, &c.state, &c.day};
        for (int* p : f) *p = msg_read_int();
    }
    const int total = msg_read_int();
    if (!apply || msg_in.over) return msg_in.over ? 0 : 1;
    if (!contract_slots) return 1;
    for (int i = 0; i < CONTRACT_SLOTS; ++i) {
        // A slot the board cannot show is not taken.
        if (!contract_slot_valid(got[i])) continue;
        // The old slot is compared before it is overwritten: the toast needs to see the step from
        // state 0 to 1.
        const ContractSlot& mine = contract_slots[i];
        if (got[i].state == 1 && mine.state == 0 && got[i].kind == mine.kind)
            toast(("Ready to hand in: " + contract_text(i)).c_str());
        contract_slots[i] = got[i];
    }
    if (total >= 0) ct_total = total;
    return 1;
}

void contract_report_apply(int report, int index, int target, int amount) {
    if (!contract_slots) return;
    // For report 7 the index is an event kind and not a slot, so it is handled before the slot
    // range check.
    if (report == 7) {
        contract_progress(index, target, amount);
        return;
    }
    if (index < 0 || index >= CONTRACT_SLOTS) return;
    ContractSlot& c = contract_slots[index];
    // Once the state is 1 a repeated report 8 changes nothing.
    if (report == 8 && c.state == 0 && c.kind == 5) {
        c.progress = 1;
        c.state = 1;
    } else if (report == 9) {
        contract_hand_in(index);
    }
}
