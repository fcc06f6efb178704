/*
 * Routes a received party message to its handler by kind; the switch reads nothing of the message
 * itself, so each handler takes its own fields, and unlisted kinds do nothing.
 */
#include "party/party_hooks.h"

#include "game/trip/toast.h"
#include "party/handshake.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/nettest.h"
#include "party/party_legends.h"
#include "party/party_objectives.h"
#include "party/players.h"
#include "party/task_boards.h"

void party_play_on_message(int slot, int kind) {
    switch (kind) {
    case 26: party_task_on_report(slot); return;
    case 27: party_task_on_announce(slot); return;
    case 29: party_on_arc_done(slot); return;
    case 30: legend_on_caught(slot); return;
    case 47: party_obj_on_report(slot); return;
    default: return;
    }
}
