// The use key and hold-to-use.
#pragma once
#include <string>

struct Thing;

// The one running timed use.
struct HoldUse {
    Thing* thing;  // null when no hold runs
    float held, need;
    std::string refusal;
    float refusal_t;
};
extern HoldUse hold_use;
