// The host setting out on a new trip: every guest is told, with the survey's heading, to follow.
#include "party/new_trip.h"

#include "game/story/story.h"
#include "game/story/surveys.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"

void party_new_trip_send() {
    if (party_mode != 1 || (net_role != 1 && net_role != 3)) return;
    net_log("a new trip: the party follows");
    const std::string heading = survey_heading(survey_state.survey_n);
    for (int slot = 1; slot < NET_PEERS; ++slot) {
        if (!net_peers[slot].on) continue;
        msg_begin();
        msg_write_string(heading);
        net_queue(slot, 42, 1);
    }
}
