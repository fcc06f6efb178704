// The use key and hold-to-use.
#pragma once
#include <string>

struct Thing;

// The one running timed use.
struct HoldUse {
    Thing* thing;  // null when no hold runs
    float held, need;
    std::string refusal;
    float refusal_t;  // seconds the refusal line stays shown
};
extern HoldUse hold_use;

// The Use action in play: the first thing that applies, acting on the previous frame's aim.
void use_dispatch();
// 0 when the Thing needs no hold (or is null); 1 when a hold started or was refused.
int hold_use_start(Thing* t);
void hold_use_tick(float dt);
void hold_use_progress(float dt);
void hold_use_cancel();
// Shown only once more than 0.15 s was held.
void hold_use_refuse(const char* text);
void hold_refusal_tick(float dt);
bool hold_refusal_showing();
bool hold_use_active();
float hold_use_fraction();
