// Hand tools: the actors of the held item and the torch flame.
#pragma once

struct Actor;

// Null while nothing is held or no torch has burned; both survive a map switch.
extern Actor* held_item_actor;
extern Actor* torch_flame_actor;

// Charges of the hand tools (trip keys "torch", "flash", "radio"): game minutes of the torch 0..60,
// the two batteries in percent.
struct ToolCharges {
    float torch, flash, radio;
};
extern ToolCharges tool_charges;
