// Hand tools: what is held and its model, the torch and flashlight light, and the ranger radio.
// hold_item, tools_tick and held_item_name are declared with the items.
#pragma once
#include <string>

#include "game/items/items.h"
#include "runtime/json.h"

struct Actor;
struct Model;

// Null while nothing is held or no torch has burned; both survive a map switch.
extern Actor* held_item_actor;
extern Actor* torch_flame_actor;

// Beside tool_state (the torch and the batteries): the radio's timer and rotation.
struct RadioState {
    float timer;  // game minutes to the next line
    int count;    // the rotation counter; never reset or saved
};
extern RadioState radio_state;

constexpr int HELD_MODEL_CACHE = 16;

// The empty model cache and both batteries full.
void tools_init();
// A new trip's hand: empty, light and radio off, batteries 100, a fresh torch.
void tools_reset();
// The town kit node of a hand tool, "" for every other kind.
const char* hand_tool_node(int kind);
bool is_hand_tool(int kind);
// Cached, else loaded while the cache has room; null without a node or when loading fails.
Model* held_tool_model(int kind);
void light_toggle();
void radio_toggle();
// 1 when a battery went into the flashlight or the radio.
int battery_insert();
void radio_message();
// Holds the next (+1) or previous (-1) carried hand tool, wrapping round.
void hand_item_cycle(int direction);
// The trip keys "flash", "radio" and "torch" (thousandths); "hand" is written with the place.
void tools_to_json(Val& obj);
void tools_from_json(const Val& obj);
