#include "game/trip/trip_start.h"

#include "game/camp/camp.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/story/story.h"
#include "game/trip/trip_state.h"
#include "platform/input.h"
#include "ui/settings.h"

int first_day_checklist = 0;

void first_day_mark(int i) {
    if (clock_day == 1 && i >= 0 && i < 8) first_day_checklist |= 1 << i;
}

void first_day_update() {
    if (clock_day == 1) {
        if (stat_wood >= 5) first_day_mark(0);
        if (fire_state.lit) first_day_mark(1);
        if (pack_counts[63] >= 4) first_day_mark(4);
        if (trip_signs > 0) first_day_mark(6);
    }
    daily_tasks();
}

void play_screen_enter() {
    screen_id = 1;
    hiker_state.control = 1;
    hiker_state.walk_mode = 1;
    input_cursor_mode_set(settings_look_always ? 2 : 0);
}

void cursor_mode_refresh() {
    input_cursor_mode_set((screen_id == 1 || screen_id == 11) && settings_look_always ? 2 : 0);
}
