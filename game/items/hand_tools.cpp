#include "game/items/hand_tools.h"

// No hand tool is built yet: nothing is held and no torch burns.
Actor* held_item_actor = nullptr;
Actor* torch_flame_actor = nullptr;
