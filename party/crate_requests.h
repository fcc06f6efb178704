// The party crate and the camp fire through the host: a guest's takes from the crate, every crate
// change announced to the party, and a guest's add-wood requests.
#pragma once

// Host: one guest's take from the crate (kind 48). Guest: the host's answer (kind 49).
void crate_on_take(int slot);
void crate_on_answer();
// Guest: the host's count of one kind, or the crate's money (kind 50). The host takes no count from a
// guest: a guest's stores reach it as amounts (kind 48 with minus the amount).
void crate_on_change(int slot);
// Guest: asks the host to light or feed the fire with the pack's firewood; nothing while a request
// waits.
void fire_add_wood();
void fire_on_add_wood(int slot);
void fire_on_answer();
