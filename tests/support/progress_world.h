// A small party for the shared-progress messages: the quests, side jobs, contracts and the main story,
// with the host's two guests or the guest's host as open peers. Feeds one task report, announcement,
// legend catch, objective report or world-state section set to the dispatcher or the section readers,
// and puts back what a side job laid out.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/camp/world_things.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "party/dispatch.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/players.h"
#include "ui/settings.h"

namespace progress_world {

inline void make() {
    static bool made = false;
    if (made) return;
    made = true;
    quests_init();
    side_jobs_init();
    contracts_init();
    story_init();
    net_init();
    ply_init();
    settings_autosave_every = 0;
}

// Byte 0: the message (bits 0-2: 26, 27, 30, 47, or the world state's sections), the role (bit 3),
// the sender's slot (bit 4), the party flags of jobs 1, 2, 4 and 5 (bit 5) and of the quests (bit 6);
// the rest is the payload as received.
inline void feed(const uint8_t* data, size_t n) {
    if (n < 1) return;
    make();
    const int mode = data[0];
    const size_t things = thing_list.size();
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    ply_clear();
    const bool host = (mode & 8) == 0;
    net_role = host ? 1 : 3;
    party_mode = host ? 1 : 2;
    net_self_pid = host ? 1 : 2;
    if (host) {
        net_peer_open(1, 0x7F000001u, 4001, 2);
        net_peer_open(2, 0x7F000001u, 4002, 3);
        ply_add(2);
        ply_add(3);
    } else {
        net_peer_open(0, 0x7F000001u, 4000, 1);
        ply_add(1);
    }
    for (int j : {1, 2, 4, 5}) side_job_table.party[j] = (mode >> 5) & 1;
    for (int i = 0; i < QUEST_COUNT; ++i) quest_table[i].party = (mode >> 6) & 1;
    const int len = (int)(n - 1 < (size_t)MSG_CAP ? n - 1 : (size_t)MSG_CAP);
    msg_in_load(data + 1, len);
    static const int kinds[5] = {26, 27, 30, 47, 7};
    const int kind = kinds[(mode & 7) % 5];
    const int slot = host ? 1 + ((mode >> 4) & 1) : ((mode >> 4) & 1);
    if (kind == 7) {
        const int apply = !host;
        party_obj_state_read(apply && !msg_in.over);
        party_task_state_read(apply && !msg_in.over);
        sidejob_state_read(apply && !msg_in.over);
        sidejob_slots_read(apply && !msg_in.over);
    } else {
        net_dispatch(slot, len, kind);
    }
    // What the side jobs laid out goes again, so that the world stays small.
    for (size_t i = things; i < thing_list.size(); ++i) delete thing_list[i];
    thing_list.resize(things);
    side_crates.clear();
    side_markers.clear();
    side_hiker.thing = nullptr;
    side_spot_target = nullptr;
    for (int i = 0; i < NET_PEERS; ++i) net_peer_close(i);
    net_role = 0;
    party_mode = 0;
}

}  // namespace progress_world
