/*
 * Runs the party's share of a frame and clears what a party leaves pending. Remote hikers are
 * updated in any role; the later steps run only in net roles 1 and 3, and the people, animal and
 * placed-thing syncs also need a live session.
 */
#include "party/party_sync.h"

#include "game/camp/campfire.h"
#include "game/hiker/screen_router.h"
#include "game/life/species.h"
#include "party/animal_copies.h"
#include "party/claims.h"
#include "party/hand_over.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/people_copies.h"
#include "party/placed_things.h"
#include "party/handshake.h"

PartyRequests party_requests = {-1, 0.0f, -1, 0.0f, -1, 0, -1, {-1, -1}};


void party_sync_start_over() {
    for (Animal* a : animal_list)
        if (a) a->sent = 0;
    people_sync_reset();
}

void party_frame_sync(float dt) {
    if (screen_id != 6) party_requests.station = -1;
    remote_hikers_update(dt);
    if (net_role != 1 && net_role != 3) return;
    party_hand_over_done();
    if (net_in_session()) {
        people_sync_host();
        animal_sync_host(dt);
        placed_sync(dt);
    }
    party_task_watch();
    legend_caught_send();
    PartyRequests& r = party_requests;
    // A claim left unanswered for more than 3 seconds of net clock is dropped, or it would stay
    // pending; the add-wood request expires the same way on its own clock.
    if (r.claim_pending >= 0 && net_clock - r.claim_asked > 3.0f) r.claim_pending = -1;
    if (fire_request.pending && fire_request.clock - fire_request.sent > 3.0f) fire_request.pending = 0;
}

void party_sync_reset() {
    party_sync_start_over();
    animals_sync_reset();
    claims_reset();
    party_requests = PartyRequests{-1, 0.0f, -1, 0.0f, -1, 0, -1, {-1, -1}};
    fire_request.pending = 0;
    party_flags.downed = 0;
}
