// The host's animals for its guests: each animal's full record once, the positions and states of
// the animals near each guest every 0.1 s, and a guest's copies gliding toward them.
#pragma once

// The most animal copies a guest makes: above any valley's own animal table.
constexpr int ANIMAL_COPIES_MAX = 1024;

struct Animal;

// Host: the full record (kind 32) of one animal into the writer, and the state word of kind 33.
void animal_write_full(const Animal* a);
int animal_state_word(const Animal* a);
// Host: every animal's record to one peer, marking each sent.
void animals_send_all(int slot);
// Host: one kind 33 of the animals near (x, z) to one peer; the count sent, 0 when none qualified.
int animal_write_nearby(int slot, float x, float z, float radius, bool rotating);
// Host, every frame of a live party: new animals to everybody, then the 0.1 s tick.
void animal_sync_host(float dt);
// The animal of a net id, searched from after the last hit and wrapping once; null when none.
Animal* animal_by_nid(int nid);
void animal_on_snapshot();
void animal_on_nearby();
// Host: a guest freed the animal of a net id from a snare.
void animal_on_event(int slot);
// Guest: swaps the valley's own animals for the copies, and back.
void animals_set_aside();
void animals_restore();
// After a party: the valley's animals back, every animal to be sent again.
void animals_sync_reset();
// A new trip builds its own animals: the copies' bookkeeping is dropped without putting anything back.
void animal_copies_forget();
// 1 while a guest shows the host's animals.
int animal_copies_on();

// Routes kinds 32 to 34 by role; false for any other kind.
bool animals_on_message(int slot, int kind, bool host);
