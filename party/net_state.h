// The look block, the hiker state every member sends ten times a second and the world state the host
// sends twice a second.
#pragma once

// The guest's last day seen; -1 none (set by every welcome).
extern int net_last_day;
// The party has caught the legendary fish.
extern int legend_fish_party;
// Set while the welcome's world state is applied: no fire-out line then.
extern int world_state_from_welcome;

void net_write_look();
// Reads a look block; a slot above 0 takes it when it read whole, each field kept inside its table.
void net_read_look(int slot);
void net_skip_look();
int hiker_state_flags();
void hiker_state_write();
// The named player id; -1 when the state was short or not whole. A required id other than 0 applies
// only a state naming that player.
int hiker_state_apply(int required_pid);
void world_state_write();
void world_state_apply();
