/*
 * Keeps the player's messages as a packed list in toast_lines, oldest at index 0: toast appends,
 * toast_tick ages the lines, and toast_remove closes the gap.
 */
#include "game/trip/toast.h"

ToastLines toast_lines = {};

static void toast_remove(int i) {
    for (int j = i; j + 1 < toast_lines.count; ++j) {
        toast_lines.text[j] = std::move(toast_lines.text[j + 1]);
        toast_lines.timer[j] = toast_lines.timer[j + 1];
    }
    toast_lines.count -= 1;
    toast_lines.text[toast_lines.count].clear();
}

void toast(const char* text) {
    std::string line = text ? text : "";  // the text may be one of the lines
    if (toast_lines.count >= TOAST_MAX) toast_remove(0);
    toast_lines.text[toast_lines.count] = std::move(line);
    toast_lines.timer[toast_lines.count] = 5.0f;
    toast_lines.count += 1;
}

void toast_tick(float dt) {
    for (int i = 0; i < toast_lines.count;) {
        toast_lines.timer[i] -= dt;
        // After a removal i stays put, because the next line has moved into this slot and stepping
        // on would skip its timer for this tick.
        if (toast_lines.timer[i] < 0.0f)
            toast_remove(i);
        else
            ++i;
    }
}

void toast_clear() {
    for (int i = 0; i < TOAST_MAX; ++i) {
        toast_lines.text[i].clear();
        toast_lines.timer[i] = 0.0f;
    }
    toast_lines.count = 0;
}
