// Feed, lures and snares shared with the party, the host's word of what its animals did with them,
// a charging bear's reach of a guest, and the animal signs the host's animals leave.
#pragma once

struct Thing;

// 7 feed, 8 lure, 9 snare.
bool is_placed_kind(int kind);
// The thing's owner as a player id: the local id for one's own or a world thing.
int thing_owner_pid(const Thing* t);
// How many copies of a kind (with its id) one other player may have out at once; 0 for an id that
// names no item.
int placed_owner_cap(int kind, int id);
// The first active placed thing of a kind and owner within 0.05 m in x and in z; null when none.
Thing* placed_find(int pid, int kind, float x, float z);
// Every frame in a live party: announces, every 0.2 s, the announced things that stopped being active.
void placed_sync(float dt);
void placed_on_new(int slot);
void placed_on_update(int slot);
void snare_on_catch(int slot);
void bear_on_encounter(int slot);
void sign_on_new();
// One sign to one peer with the hour it was made.
void sign_send_to(int slot, int type, float x, float z, float yaw, int species, int extra, float scale, float hour);

// Routes kinds 35 to 39 by role; false for any other kind.
bool placed_on_message(int slot, int kind, bool host);
