#include "game/items/items.h"

int pack_counts[ITEM_KINDS] = {};
int money = 0;
HeldItem held_item = {-1, 0, 0};
int jacket_worn = 0;
int gear_tiers[GEAR_LINES] = {};
TimedEffects timed_effects = {};
ViewfinderState viewfinder_state = {0};

float effect_sum(int kind) {
    float s = 0.0f;
    for (int i = 0; i < timed_effects.count && i < EFFECT_SLOTS; ++i)
        if (timed_effects.kind[i] == kind && timed_effects.delay[i] < 655.0f / 65536.0f) s += timed_effects.mag[i];
    return s;
}

void effects_clear() { timed_effects.count = 0; }

// Nothing adds effects yet, so there is nothing to run down.
void effects_tick(float) {}

// There are no held models yet: emptying the hands only lowers the camera.
void hold_item(int kind) {
    if (kind < 0) {
        held_item.kind = -1;
        held_item.light_on = 0;
        viewfinder_state.up = 0;
    }
}

// No torch, flashlight or radio is built yet.
void tools_tick(float) {}
void viewfinder_focus_tick(float) {}
