// Test 73: photo steps and their compass marks, the advice rail and hidden tips, a click on a popover,
// the tool wheel afloat, a full flat stone at the fire ring, and the autosave clock.
#include <string>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/stations.h"
#include "game/camp/world_things.h"
#include "game/hiker/aim.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/advice.h"
#include "game/hud/compass.h"
#include "game/items/items.h"
#include "game/items/radial.h"
#include "game/items/recipes.h"
#include "game/story/story.h"
#include "game/trip/needs.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "game/life/vehicles.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "ui/lists.h"
#include "ui/settings.h"
#include "ui/ui_frame.h"

namespace {

constexpr int K_FIREWOOD = 0, K_RAW_TROUT = 2, K_SKEWER = 47;
constexpr int FLAT_STONE = 3;

// Scans only the first advice_rail_count entries, so the answer reflects the rail as last rebuilt.
// Call reselect() first if the needs or the hidden tips have changed.
bool on_rail(int card) {
    for (int i = 0; i < advice_rail_count; ++i)
        if (advice_rail[i] == card) return true;
    return false;
}

// Rebuilds the rail on demand. The tests call it after changing what the rail depends on and
// before reading advice_rail or its count.
void reselect() {
    advice_timer = 0.0f;
    advice_select(1.0f);
}

// Whether a widget at (x, y, w, h) takes the click at the mouse, through the toolkit's own hit test.
bool widget_takes(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The widget count and the focus are reset so that one probe cannot influence the next, and
    // the click is raised only for this single hit test. The mouse position and the popup flags
    // are left as the caller set them, because they decide the outcome.
    UiInput& in = ui_input;
    in.count = 0;
    in.focus = -1;
    in.click = true;
    const bool took = ui_hit(x, y, w, h);
    in.click = false;
    in.focus = -1;
    return took;
}

// Runs the guide twice in chapter 2 and compares the marks it leaves: with ch_done at 3 there must
// be none, with ch_done at 7 there must be three, each on a sign.
int photo_marks() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    gear_tiers[0] = 3;
    story_state.chapter = 2;
    story_state.ch_done = 3;
    trip_signs = 0;
    compass_points_clear();
    story_guide_targets();
    const int marks = compass_points.count;

    story_state.ch_done = 7;
    // Emptied again so that the count below holds only marks from the second run.
    compass_points_clear();
    story_guide_targets();
    const int views = compass_points.count;
    int on_sign = 0;
    for (int p = 0; p < views; ++p)
        for (int id = 0; id < 3; ++id) {
            const Thing* t = thing_find(6, id);
            if (!t) continue;
            // Distance in plan, with height ignored, compared as a square. Offsets of 0.6 and 0.6
            // give 0.72 and count as on the sign; 0.8 and 0.8 give 1.28 and do not.
            const float dx = compass_points.x[p] - t->x, dz = compass_points.z[p] - t->z;
            if (dx * dx + dz * dz < 1.0f) ++on_sign;
        }
    selftest_say("selftest73: photograph 4 kinds of animal -> " + selftest_str(marks) + " marks; the three views -> " +
                 selftest_str(views) + ", " + selftest_str(on_sign) + " of them on a sign");
    int ok = 1;
    if (marks != 0) {
        selftest_say("selftest73: an animal step is marked at a place - the signs are a clue to nothing that walks");
        ok = 0;
    }
    if (views != 3 || on_sign != 3) {
        selftest_say("selftest73: the three views are not marked at the three signs");
        ok = 0;
    }
    return ok;
}

// The rail and hidden tips (sections 2 and 3).
int rail_and_tips() {
    story_state.ch_done = 0;
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    advice_hidden_clear();
    // Set before the rail is built, so that the cards come from known needs. The walk below wants
    // at least two of them.
    needs.warmth = needs.energy = needs.food = needs.water = 0.0f;
    reselect();
    const int cards = advice_rail_count;

    // Starts from the head of the rail with no card open, which is what a focus of -1 means here.
    // The toggle then opens a card, and one step right followed by one step left must end on that
    // same card.
    advice_rail_pos = 0;
    advice_focus = -1;
    advice_focus_toggle();
    const int first = advice_focus;
    advice_focus_step(1);
    const int next = advice_focus;
    advice_focus_step(-1);
    const int back = advice_focus;
    selftest_say("selftest73: the rail shows " + selftest_str(cards) + "; the key opens " + selftest_str(first) + ", right moves to " +
                 selftest_str(next) + ", left comes back to " + selftest_str(back));
    int ok = 1;
    if (cards < 2) {
        selftest_say("selftest73: not enough on the rail to walk along");
        ok = 0;
    }
    if (next == first) {
        selftest_say("selftest73: the arrows do not move along the rail");
        ok = 0;
    }
    if (back != first) {
        selftest_say("selftest73: the arrows do not come back");
        ok = 0;
    }

    // Remembered before hiding, since hiding is expected to put advice_focus back to -1.
    const int card = advice_focus;
    advice_hide_current();
    reselect();
    // The card >= 0 test matters: with no card open, on_rail(-1) would be false and the check
    // would pass without anything having been hidden.
    const int off = card >= 0 && !on_rail(card) ? 1 : 0;
    const int closed = advice_focus == -1 ? 1 : 0;
    const int one = advice_hidden_count() == 1 ? 1 : 0;

    const Val tips = advice_hidden_to_json();
    advice_hidden_from_json(tips);
    // The range is checked before the card is used to look up its flag. The count must still be
    // one, so reading the tips back may not add to them.
    const int kept = card >= 0 && card < ADVICE_FLAGS && advice_hidden_get(card) && advice_hidden_count() == 1 ? 1 : 0;

    advice_hidden_clear();
    reselect();
    const int given = card >= 0 && on_rail(card) ? 1 : 0;
    selftest_say("selftest73: hiding tip " + selftest_str(card) + " -> off the rail " + selftest_str(off) + ", the card closed " +
                 selftest_str(closed) + ", one hidden " + selftest_str(one) + ", kept across the file " + selftest_str(kept) + ", given back " +
                 selftest_str(given));
    if (!off || !closed || !one || !kept || !given) {
        selftest_say("selftest73: a hidden tip does not stay hidden, or cannot be given back");
        ok = 0;
    }
    // The file holds no hidden tips again.
    settings_save();
    return ok;
}

// The rectangle is x, y, width and height, so it spans 100 to 400 across and 200 to 260 down. The
// mouse at (150, 220) is inside, (90, 220) is left of it, and (400, 260) is the far corner, which
// counts as outside. Only the verb button decides the result; the other findings are just
// reported.
int popover() {
    UiInput& in = ui_input;
    in.popup_rect[0] = 100;
    in.popup_rect[1] = 200;
    in.popup_rect[2] = 300;
    in.popup_rect[3] = 60;
    in.mouse_x = 150;
    in.mouse_y = 220;
    const int on = ui_popup_contains(150, 220) ? 1 : 0;
    const int outside = !ui_popup_contains(90, 220) && !ui_popup_contains(400, 260) ? 1 : 0;

    // A row of the panel behind, drawn while the popover is open but outside it.
    in.popup_was_open = true;
    // Both this cell and the verb button below lie under the mouse, so popup_inside is what
    // differs between the two probes.
    in.popup_inside = false;
    const int behind = widget_takes(40, 200, 600, 40) ? 1 : 0;
    // The popover's verb button, drawn inside it.
    in.popup_inside = true;
    const int verb = widget_takes(110, 205, 120, 30) ? 1 : 0;

    // Lowered again so that later interface code does not believe a popover is open.
    in.popup_was_open = in.popup_open = in.popup_inside = in.popup_outside = false;
    selftest_say("selftest73: a point on the popover " + selftest_str(on) + ", one off it " + selftest_str(outside) +
                 "; the cell behind takes it " + selftest_str(behind) + ", the verb takes it " + selftest_str(verb));
    if (!verb) {
        selftest_say("selftest73: the popover's own buttons cannot be clicked");
        return 0;
    }
    return 1;
}

// Compares the wheel counts for ride_mode 0 and 3, then asks for category 3 while afloat and looks
// for a fall back to 0. It reports only and returns no verdict. The wheel is closed and ride_mode
// restored before leaving.
void wheel_afloat() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    radial_state.category = 0;
    ride_mode = 0;
    const int ashore = radial_category_count();
    ride_mode = 3;
    const int boat = radial_category_count();
    radial_state.category = 3;
    radial_open();
    const int refused = radial_state.category == 0 ? 1 : 0;
    radial_state.open = 0;
    radial_state.category = 0;
    ride_mode = 0;
    selftest_say("selftest73: " + selftest_str(ashore) + " wheels ashore, " + selftest_str(boat) +
                 " in the boat; the camp wheel is refused afloat " + selftest_str(refused));
}

int flat_stone() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;
    if (!station_thing(FLAT_STONE) || !camp_ring.thing) {
        selftest_say("selftest73: no flat stone in the camp");
        return 0;
    }
    hiker_place(camp_ring.thing->x + 1.4f, camp_ring.thing->z, hiker_state.yaw);
    fire_state.lit = 1;
    fire_state.fuel = 120.0f;
    // Empties the stone so that the first recipe_can_make() sees free slots. With six of each
    // making in the pack, a later refusal comes from the full stone and not from a shortage.
    stations_clear();
    const int skewer = recipe_for_output(K_SKEWER);
    pack_counts[K_RAW_TROUT] = 6;
    pack_counts[K_FIREWOOD] = 6;
    const int takes = recipe_can_make(skewer) ? 1 : 0;
    for (int s = 0; s < 4; ++s) station_slot_fill(FLAT_STONE, s, skewer);
    const int refuses = recipe_can_make(skewer) ? 0 : 1;
    // Read after the four slots are filled, so it is the baseline for what follows: a refused make
    // must leave it alone, taking the inputs must lower it by one, and the refund must restore it.
    const int trout = pack_counts[K_RAW_TROUT];
    const int made = recipe_make(skewer) ? 1 : 0;
    const int stays = pack_counts[K_RAW_TROUT] == trout ? 1 : 0;
    recipe_take_inputs(skewer);
    const int take = pack_counts[K_RAW_TROUT] == trout - 1 ? 1 : 0;
    recipe_refund_inputs(skewer);
    const int refund = pack_counts[K_RAW_TROUT] == trout ? 1 : 0;
    selftest_say("selftest73: an empty stone takes a skewer " + selftest_str(takes) + "; full, it refuses " + selftest_str(refuses) +
                 " and the fish stays " + selftest_str(stays) + " (made " + selftest_str(made) + "); take " + selftest_str(take) +
                 " and refund " + selftest_str(refund));
    int ok = 1;
    if (!takes) {
        selftest_say("selftest73: an empty stone will not cook");
        ok = 0;
    }
    if (!refuses) {
        selftest_say("selftest73: a full flat stone still says the fire is ready");
        ok = 0;
    }
    if (made || !stays) {
        selftest_say("selftest73: cooking at a full stone ate the fish");
        ok = 0;
    }
    if (!take || !refund) {
        selftest_say("selftest73: the makings do not come back");
        ok = 0;
    }
    stations_clear();
    return ok;
}

int autosave_intervals() {
    settings_autosave_every = 1;
    autosave_elapsed = 0.0f;
    const int i1 = (int)autosave_interval();
    // With a 300 second interval, 299 is short of it, 2 more makes 301 and falls due, and the next
    // 2 counts from a restarted clock.
    const int short_of = !autosave_due(299.0f) ? 1 : 0;
    const int due = autosave_due(2.0f) ? 1 : 0;
    const int again = !autosave_due(2.0f) ? 1 : 0;
    settings_autosave_every = 0;
    autosave_elapsed = 0.0f;
    // An hour is twice the longest interval, 1800 seconds, so any running setting would have
    // fallen due.
    const int off = !autosave_due(3600.0f) ? 1 : 0;
    settings_autosave_every = 2;
    const int i2 = (int)autosave_interval();
    settings_autosave_every = 3;
    const int i3 = (int)autosave_interval();
    // Setting 1 and a zero clock are also what save_resets_clock() starts from.
    settings_autosave_every = 1;
    autosave_elapsed = 0.0f;
    selftest_say("selftest73: the intervals are " + selftest_str(i1) + " / " + selftest_str(i2) + " / " + selftest_str(i3) +
                 " seconds; short of it " + selftest_str(short_of) + ", on it " + selftest_str(due) + ", and it starts again " +
                 selftest_str(again) + "; Off never falls due " + selftest_str(off));
    int ok = 1;
    if (i1 != 300 || i2 != 900 || i3 != 1800) {
        selftest_say("selftest73: the autosave intervals are not 5, 15 and 30 minutes");
        ok = 0;
    }
    if (!short_of || !due || !again) {
        selftest_say("selftest73: the autosave clock does not fall due once and reset");
        ok = 0;
    }
    if (!off) {
        selftest_say("selftest73: Off still saves");
        ok = 0;
    }
    return ok;
}

// Relies on the 300 second interval and zero clock left by autosave_intervals(). 290 seconds pass,
// then a save, then 20 more: without a reset that would be 310 and due, with one it is only 20.
int save_resets_clock() {
    autosave_due(290.0f);
    trip_save();
    const int reset = !autosave_due(20.0f) ? 1 : 0;
    selftest_say("selftest73: a save of any kind puts the clock back " + selftest_str(reset));
    if (!reset) selftest_say("selftest73: an event save did not reset the autosave clock");
    return reset;
}

}  // namespace

int selftest73() {
    int ok = photo_marks();
    // The &= runs every part even after one has failed, so the report is complete and the order
    // the autosave parts depend on is kept.
    ok &= rail_and_tips();
    ok &= popover();
    wheel_afloat();
    ok &= flat_stone();
    ok &= autosave_intervals();
    ok &= save_resets_clock();
    autosave_elapsed = 0.0f;
    selftest_fresh_trip("tavrin");
    return ok;
}
