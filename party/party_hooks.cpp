#include "party/party_hooks.h"

#include "game/trip/toast.h"
#include "party/handshake.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/nettest.h"
#include "party/players.h"

void party_play_on_message(int, int) {}

// The sections carry no words yet; each reads back whole.
void party_obj_state_write() {}
int party_obj_state_read(int) { return 1; }
void party_task_state_write() {}
int party_task_state_read(int) { return 1; }
void sidejob_state_write() {}
int sidejob_state_read(int) { return 1; }
void sidejob_slots_write() {}
int sidejob_slots_read(int) { return 1; }
