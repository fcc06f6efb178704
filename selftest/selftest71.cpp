// Test 71: the advice rail - a table of complete cards, more of them true once every need is empty,
// a rail of three in order of severity, need dials that settle at any frame rate - and the mouse
// bindings: Use keeps the left button, and a button bound to a second action leaves the first.
#include <cstring>
#include <string>

#include "game/hiker/screen_router.h"
#include "game/hud/advice.h"
#include "game/hud/hud.h"
#include "game/items/items.h"
#include "game/trip/needs.h"
#include "game/trip/trip_state.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "ui/bindings.h"
#include "ui/screens.h"
#include "ui/theme.h"

namespace {

// Audits the advice cards, then uses them live: it counts the true conditions on a fresh trip,
// empties the needs, counts again and picks the rail from that state. The rail check therefore
// depends on the needs still being at zero. Dial smoothing is run at four frame rates, and the
// mouse bindings are tried by a real rebind that is undone afterwards. Failures clear one result
// and the test carries on to its end.
constexpr int ACT_USE_N = 6, ACT_SIT_N = 7, K_FIREWOOD = 0;

bool empty_text(const char* t) { return !t || !*t; }

// A step picture that can be drawn: an icon cell of the sheet, or 1000 + an item kind.
bool icon_resolves(int code) {
    if (code < 0) return false;
    if (code >= 1000) return code <= 1064;
    return code < ui_icon_count();
}

int true_count() {
    int n = 0;
    for (int i = 0; i < (int)advice_cards.size(); ++i) n += advice_condition(i) ? 1 : 0;
    return n;
}

}  // namespace

int selftest71() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    advice_cards_init();
    int ok = 1;

    const int cards = (int)advice_cards.size();
    // These count faults, not cards: one card can add two to the same counter, and a negative step
    // icon counts both as no picture and as a bad item. A null entry counts once and is skipped
    // before its fields are read.
    int no_line = 0, no_step = 0, no_picture = 0, bad_item = 0;
    for (const Cond* c : advice_cards) {
        if (!c) {
            ++no_line;
            continue;
        }
        no_line += empty_text(c->line) || empty_text(c->title) ? 1 : 0;
        no_line += !c->later || std::strlen(c->later) < 20 ? 1 : 0;
        no_step += empty_text(c->s1) || empty_text(c->s2) || empty_text(c->s3) ? 1 : 0;
        // A card needs either an icon or an item, so only the lack of both counts.
        no_picture += c->icon < 0 && c->item < 0 ? 1 : 0;
        no_picture += c->i1 < 0 || c->i2 < 0 || c->i3 < 0 ? 1 : 0;
        bad_item += c->item > 64 ? 1 : 0;
        bad_item += !icon_resolves(c->i1) || !icon_resolves(c->i2) || !icon_resolves(c->i3) ? 1 : 0;
    }
    selftest_say("selftest71: " + selftest_str(cards) + " conditions; " + selftest_str(no_line) + " with no line, " + selftest_str(no_step) +
                 " with a step missing, " + selftest_str(no_picture) + " with a picture that does not resolve, " +
                 selftest_str(bad_item) + " naming an item that is not one");
    if (cards < 50) {
        selftest_say("selftest71: the rail is supposed to know at least fifty things");
        ok = 0;
    }

    const int fresh = true_count();
    // Carried firewood and the trip's wood go to zero along with the four needs, so conditions
    // about fuel can come true as well.
    needs.warmth = needs.energy = needs.food = needs.water = 0.0f;
    pack_counts[K_FIREWOOD] = 0;
    trip_wood = 0;
    const int empty = true_count();
    selftest_say("selftest71: " + selftest_str(fresh) + " true on a fresh morning, " + selftest_str(empty) + " with every need at nothing");
    // The count has to rise strictly; an equal count means that the empty needs brought no net
    // gain. The card faults gathered above are judged here, since the other branch fails anyway.
    if (empty > fresh) {
        if (no_line || no_step || no_picture || bad_item) ok = 0;
    } else {
        selftest_say("selftest71: emptying every need told the player nothing new");
        ok = 0;
    }

    advice_timer = 0.0f;
    advice_select(1.0f);
    const int shown = advice_rail_count;
    selftest_say("selftest71: the rail shows " + selftest_str(shown) + " of them");
    if (shown != 3) {
        selftest_say("selftest71: the rail is not full when it should be");
        ok = 0;
    }
    int sorted = 1;
    for (int i = 0; i + 1 < shown; ++i) {
        const int a = advice_rail[i], b = advice_rail[i + 1];
        // The indices are tested before they are used, so a bad rail entry counts as unsorted
        // instead of reading outside the table. Equal severities may stand in either order.
        if (a < 0 || b < 0 || a >= cards || b >= cards || advice_cards[(size_t)a]->sev < advice_cards[(size_t)b]->sev)
            sorted = 0;
    }
    if (shown >= 2 && !sorted) {
        selftest_say("selftest71: the rail is not sorted by how much each matters");
        ok = 0;
    }

    int stalls = 0;
    for (int hz : {60, 120, 180, 240}) {
        const float dt = 1.0f / (float)hz;
        // Dropping the stored values and feeding a target of 0 makes each rate begin from an empty
        // dial, not from where the last rate ended.
        hud_gauge_values = nullptr;
        hud_gauge_smooth(0, 0.0f, dt);
        float v = 0.0f;
        // Three seconds of frames, 180 at 60 Hz and 720 at 240 Hz, have to bring the dial fully to
        // 100. Small steps at high rates are where a smoothed value could stop just short.
        for (int f = 0; f < 3 * hz; ++f) v = hud_gauge_smooth(0, 100.0f, dt);
        if (v < 100.0f) {
            selftest_say("selftest71: at " + selftest_str(hz) + " Hz the dial stalled at " + selftest_num(v));
            ++stalls;
        }
    }
    hud_gauge_values = nullptr;

    const std::string keys = binding_text(ACT_USE_N);
    const int left = key_bindings.secondary[ACT_USE_N] == KEY_CODE_MOUSE_LEFT;
    selftest_say("selftest71: the use key reads '" + keys + "', and its alternative is the left button " + selftest_str(left));
    if (left) {
        if (stalls) ok = 0;
    } else {
        selftest_say("selftest71: the use key lost its mouse binding");
        ok = 0;
    }

    // The whole secondary table is saved because a rebind can change the slot of another action as
    // well as its own.
    int kept[ACTION_COUNT];
    for (int i = 0; i < ACTION_COUNT; ++i) kept[i] = key_bindings.secondary[i];
    key_rebind_secondary(ACT_SIT_N, KEY_CODE_MOUSE_LEFT);
    // Read before the table is put back; 0 means that Use has given up the button.
    const int moved = key_bindings.secondary[ACT_USE_N] == 0;
    for (int i = 0; i < ACTION_COUNT; ++i) key_bindings.secondary[i] = kept[i];
    selftest_say("selftest71: a mouse button bound to a second action leaves the first " + selftest_str(moved));
    if (!moved) {
        selftest_say("selftest71: two actions can hold the same button");
        ok = 0;
    }

    selftest_say(std::string("selftest71: the gentlest difficulty reads '") + difficulty_name(3) + "'");
    selftest_fresh_trip("tavrin");
    return ok;
}
