/*
 * Keeps the timed bonuses and penalties in parallel arrays whose first count slots are in use.
 * effect_add refreshes or appends an entry, effects_tick runs the clocks down and removes what has
 * expired, and effect_sum gives the total for one kind. Removal closes the gap, so slot numbers
 * are valid only until the next removal. The list is written to and read from the trip's JSON.
 */
#include "game/items/effects.h"

#include "game/trip/toast.h"
#include "ui/theme.h"

TimedEffects timed_effects = {};
float effect_pending_delay = 0.0f;

// About a hundredth of a minute, so a tiny rest left over from subtracting floats does not hold an
// effect back.
static const float EFFECT_ACTIVE_BELOW = 655.0f / 65536.0f;

void effects_init() {
    TimedEffects& e = timed_effects;
    for (int i = 0; i < EFFECT_SLOTS; ++i) {
        e.kind[i] = 0;
        e.mag[i] = e.minutes[i] = e.delay[i] = 0.0f;
        e.meal[i] = 0;
        e.label[i].clear();
    }
    e.count = 0;
    effect_pending_delay = 0.0f;
}

// Shifts the later slots down and keeps their order. The old last slot keeps its stale values,
// which is harmless as long as readers stop at count.
void effect_remove(int slot) {
    TimedEffects& e = timed_effects;
    if (slot < 0 || slot >= e.count) return;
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

void effects_clear() { timed_effects.count = 0; }

// The slot with the fewest minutes left, the earliest on a tie; meals only when asked.
static int effect_shortest(bool meals_only) {
    const TimedEffects& e = timed_effects;
    int best = -1;
    for (int i = 0; i < e.count; ++i) {
        if (meals_only && !e.meal[i]) continue;
        if (best < 0 || e.minutes[i] < e.minutes[best]) best = i;
    }
    return best;
}

// An effect with the same kind and label is refreshed, not stacked: a meal eaten again with 3 of
// its 20 minutes left goes back to 20. Otherwise it takes a new slot, after making room where
// needed.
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
    if (meal) {
        // Brings the meals down to two so that the new one is the third. The one with the least
        // time left goes, and its toast comes first because removal overwrites the label.
        while (meal_effect_count() >= 3) {
            const int s = effect_shortest(true);
            if (s < 0) break;
            toast((e.label[s] + " wears off - you can hold three at a time.").c_str());
            effect_remove(s);
        }
    }
    // With all slots taken, the effect closest to its end makes way, meal or not, which keeps the
    // new slot inside the arrays.
    if (e.count >= EFFECT_SLOTS) effect_remove(effect_shortest(false));
    const int slot = e.count++;
    e.kind[slot] = kind;
    e.mag[slot] = magnitude;
    e.minutes[slot] = minutes;
    e.meal[slot] = meal ? 1 : 0;
    e.delay[slot] = effect_pending_delay;
    e.label[slot] = text;
    effect_pending_delay = 0.0f;
}

// The delay waits for the next effect that takes a new slot, so call this right before the
// effect_add it is meant for.
void effect_next_delay(float minutes) { effect_pending_delay = minutes; }

// Effects of one kind add up, whatever their labels: Coffee at 14 and "The runs" at -3 give 11 for
// kind 0. Delayed ones are left out until their wait is over.
float effect_sum(int kind) {
    const TimedEffects& e = timed_effects;
    float s = 0.0f;
    for (int i = 0; i < e.count && i < EFFECT_SLOTS; ++i)
        if (e.kind[i] == kind && e.delay[i] < EFFECT_ACTIVE_BELOW) s += e.mag[i];
    return s;
}

int meal_effect_count() {
    int n = 0;
    for (int i = 0; i < timed_effects.count; ++i) n += timed_effects.meal[i] != 0;
    return n;
}

// An effect spends a call either on its delay or on its minutes. With 0.5 hours, a delay of 20
// drops to -10 and the minutes stay whole; the extra 10 are not carried over.
void effects_tick(float hours) {
    TimedEffects& e = timed_effects;
    const float m = hours * 60.0f;
    for (int i = 0; i < e.count;) {
        if (e.delay[i] > 0.0f) {
            e.delay[i] -= m;
        } else {
            e.minutes[i] -= m;
            if (e.minutes[i] < 0.0f) {
                effect_remove(i);
                // The next effect has moved into slot i, so i must not advance or that one would
                // miss this tick.
                continue;
            }
        }
        ++i;
    }
}

static const char* effect_icon_key(int kind) {
    switch (kind) {
    case 0: return "boots";
    case 1: return "fire";
    case 2: return "berry";
    case 3: return "pack";
    case 4: return "eye";
    case 5: return "rod";
    case 6: return "boots";
    case 7: case 8: return "bottle";
    default: return "star";
    }
}

int effect_icon(int kind) { return ui_icon_index(effect_icon_key(kind)); }

int effect_palette(int kind) {
    switch (kind) {
    case 0: return 10;
    case 1: return 9;
    case 2: return 11;
    default: return 8;
    }
}

// Writes just the slots in use, under one-letter keys that effects_from_json reads back; change
// both together. A pending delay is not saved.
void effects_to_json(Val& trip) {
    const TimedEffects& e = timed_effects;
    Val arr = json_array();
    for (int i = 0; i < e.count; ++i) {
        Val o = json_object();
        json_object_set(o, "k", json_int(e.kind[i]));
        json_object_set(o, "m", json_from_float(e.mag[i]));
        json_object_set(o, "t", json_from_float(e.minutes[i]));
        json_object_set(o, "b", json_int(e.meal[i] ? 1 : 0));
        json_object_set(o, "d", json_from_float(e.delay[i]));
        json_object_set(o, "l", json_str(e.label[i]));
        json_array_push(arr, std::move(o));
    }
    json_object_set(trip, "effects", std::move(arr));
}

void effects_from_json(const Val& trip) {
    // Clearing comes before the checks, so a trip without an effects list ends up with none and
    // not with those of the trip before.
    effects_clear();
    if (!json_object_has(trip, "effects")) return;
    const Val& arr = json_object_get(trip, "effects");
    if (json_tag(arr) != JSON_ARR) return;
    TimedEffects& e = timed_effects;
    // Entries beyond EFFECT_SLOTS are dropped, and absent numbers become 0.
    for (int i = 0; i < json_len(arr) && e.count < EFFECT_SLOTS; ++i) {
        const Val& o = json_at(arr, i);
        const int s = e.count++;
        e.kind[s] = json_get_int(o, "k", 0);
        e.mag[s] = json_get_float(o, "m", 0.0f);
        e.minutes[s] = json_get_float(o, "t", 0.0f);
        e.meal[s] = json_get_int(o, "b", 0) ? 1 : 0;
        e.delay[s] = json_get_float(o, "d", 0.0f);
        const Val& l = json_object_get(o, "l");
        e.label[s] = json_tag(l) == JSON_STR ? json_as_text(l) : std::string();
    }
}
