// Hand tools: the actors of the held item and the torch flame.
#pragma once

struct Actor;

// Null while nothing is held or no torch has burned; both survive a map switch.
extern Actor* held_item_actor;
extern Actor* torch_flame_actor;
