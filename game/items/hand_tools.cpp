#include "game/items/hand_tools.h"

// No hand tool is built yet: nothing is held and no torch burns.
Actor* held_item_actor = nullptr;
ToolCharges tool_charges = {60.0f, 100.0f, 100.0f};
Actor* torch_flame_actor = nullptr;
