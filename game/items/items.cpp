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

int radial_open = 0;  // the wheel is not built yet and never opens

static void effect_remove(int slot) {
    TimedEffects& e = timed_effects;
    for (int i = slot; i + 1 < e.count; ++i) {
        e.kind[i] = e.kind[i + 1];
        e.mag[i] = e.mag[i + 1];
        e.minutes[i] = e.minutes[i + 1];
        e.meal[i] = e.meal[i + 1];
        e.delay[i] = e.delay[i + 1];
        e.label[i] = e.label[i + 1];
    }
    e.count -= 1;
}

// Adding only: the three-meal limit is not kept yet.
void effect_add(int kind, float magnitude, float minutes, int meal, const char* label) {
    TimedEffects& e = timed_effects;
    const std::string text = label ? label : "";
    for (int i = 0; i < e.count; ++i) {
        if (e.kind[i] == kind && e.label[i] == text) {
            e.mag[i] = magnitude;
            e.minutes[i] = minutes;
            return;
        }
    }
    if (e.count >= EFFECT_SLOTS) {
        int least = 0;
        for (int i = 1; i < e.count; ++i)
            if (e.minutes[i] < e.minutes[least]) least = i;
        effect_remove(least);
    }
    int slot = e.count++;
    e.kind[slot] = kind;
    e.mag[slot] = magnitude;
    e.minutes[slot] = minutes;
    e.meal[slot] = meal ? 1 : 0;
    e.delay[slot] = 0.0f;
    e.label[slot] = text;
}

const char* held_item_name() { return "empty hands"; }

float gear_walk_speed() {
    int t = gear_tiers[GEAR_BOOTS];
    float f = t >= 3 ? 1.25f : (t == 2 ? 1.05f : 0.9f);
    return f * (1.0f + effect_sum(6));
}

// The item table is not built yet.
const char* item_name(int) { return ""; }
int carry_capacity(int) { return 1; }
