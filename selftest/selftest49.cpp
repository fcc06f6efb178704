// Test 49: Gentle holds the needs and keeps lake water safe, the guide points at the first step of a
// fresh trip, a pad press moves the focus at once and repeats only after its delay, and LB/RB step
// the hand through the carried tools.
#include <cmath>
#include <string>

#include "game/hiker/hiker.h"
#include "game/items/eating.h"
#include "game/items/hand_tools.h"
#include "game/items/items.h"
#include "game/quests/guide.h"
#include "game/trip/needs.h"
#include "platform/input.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "ui/settings.h"
#include "ui/ui_frame.h"

namespace {

constexpr int K_AXE = 13, K_CAMERA = 18;

// One frame of the pad's menu navigation on hand-set flags.
void pad_frame(int before, int now, float dt) {
    pad_menu.before = before;
    pad_menu.now = now;
    pad_menu_nav(dt);
}

}  // namespace

int selftest49() {
    selftest_fresh_trip("tavrin");
    const int kept_diff = settings_diff;

    settings_diff = 3;
    needs.warmth = needs.food = needs.water = 0.0f;
    needs_warning(0.5f);
    const int gentle =
        needs.warmth > 20.0f && needs.food > 20.0f && needs.water > 20.0f && collapse_countdown.left == 0.0f;
    settings_diff = 1;
    const float r1 = hunger_rate_mult();
    settings_diff = 3;
    const float r3 = hunger_rate_mult();
    const int half = r3 < 0.5f * r1;
    const int lake = water_illness_chance() == 0.0f;
    settings_diff = kept_diff;
    needs.warmth = needs.food = needs.water = 80.0f;

    guide_target_update();
    const int found = guide_state.has_target;
    const float dx = guide_state.x - hiker_state.x, dz = guide_state.z - hiker_state.z;
    const int dist = (int)std::sqrt(dx * dx + dz * dz);

    const int held = (1 << PAD_A) | (1 << PAD_DOWN);
    ui_input.confirm = false;
    ui_input.step_y = ui_input.step_x = 0;
    pad_frame(0, held, 0.016f);
    const int moves = ui_input.confirm && ui_input.step_y == 1;
    ui_input.confirm = false;
    ui_input.step_y = 0;
    pad_frame(held, held, 0.1f);
    const int waits = !ui_input.confirm && ui_input.step_y == 0;
    ui_input.step_y = 0;
    pad_frame(held, held, 0.5f);
    const int repeats = ui_input.step_y == 1;
    pad_menu.now = pad_menu.before = 0;
    ui_input.confirm = false;
    ui_input.step_y = ui_input.step_x = 0;

    pack_counts[K_AXE] = 1;
    pack_counts[K_CAMERA] = 1;
    hold_item(-1);
    hand_item_cycle(+1);
    const int hotbar = held_item.kind >= 0;
    hold_item(-1);

    selftest_say("selftest49: gentle holds the needs " + std::to_string(gentle) + ", hunger at under half " +
                 std::to_string(half) + ", lake safe " + std::to_string(lake) + "; the guide found the first step " +
                 std::to_string(found) + " (" + std::to_string(dist) + " m); a pad press moves the focus " +
                 std::to_string(moves) + ", waits before repeating " + std::to_string(waits) + ", repeats " +
                 std::to_string(repeats) + "; LB/RB steps the hotbar " + std::to_string(hotbar));
    return gentle && half && lake && found && moves && waits && repeats && hotbar;
}
