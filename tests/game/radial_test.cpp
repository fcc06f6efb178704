// The tool wheel on a fresh trip, driven frame by frame with scripted keys, mouse and pad, and drawn
// through the recording overlay: slots and pages, categories, choosing, the latch and the forced wheel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/items/hand_tools.h"
#include "game/items/items.h"
#include "game/items/radial.h"
#include "game/life/valley.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"
#include "trip_fixture.h"
#include "ui/bindings.h"
#include "ui/ui_record.h"

namespace {

// Kept at file level because the recording hook is a plain function and cannot reach a fixture's
// members.
std::vector<OverlayRecord> shapes;
std::vector<std::string> words;
void keep(const OverlayRecord& r) {
    shapes.push_back(r);
    // A shape without text still adds an empty word, so both lists stay the same length and index
    // i means the same record in each.
    words.push_back(r.text ? r.text : "");
}

// A gtest fixture cannot be created while TestBody is pure virtual. The empty body lets Wheel hold
// the trip fixture as a member and run its SetUp by hand.
struct FreshTrip : TripTest {
    void TestBody() override {}
};

// Runs the wheel without a window: step feeds one frame of input through radial_update, draw
// records one frame of radial_draw, and the tests read radial_state, held_item and the recorded
// shapes. The pack starts empty, so each test decides which entries the wheel can have.
struct Wheel : uirec::UiTest {
    FreshTrip trip;
    int q = 0;
    void SetUp() override {
        UiTest::SetUp();
        trip.SetUp();
        items_init();
        for (int& c : pack_counts) c = 0;
        held_item = HeldItem{-1, 0, 0};
        radial_state = RadialState{};
        radial_state.slot = -1;
        frame_count = 1000;
        q = key_default_primary(ACT_TOOL_WHEEL);
        overlay_record_hook = keep;
    }
    void TearDown() override {
        overlay_record_hook = nullptr;
        radial_state = RadialState{};
        ride_mode = 0;
        dev_switch_state = -1;
    }
    // One frame in play: the wheel key held or not, mouse motion and buttons, the pad as it stands.
    void step(bool key, float dx = 0.0f, float dy = 0.0f, bool click = false, float dt = 1.0f / 60.0f) {
        // A frame with the key up is one that does not call hold, so releasing the key is
        // step(false).
        if (key) hold(q);
        input_state.mouse_dx = (int)dx;
        input_state.mouse_dy = (int)dy;
        input_state.mouse_buttons = click ? 1 : 0;
        pad_menu_edges();
        begin(dt);
        radial_update(dt);
        end();
        // Mouse motion belongs to a single frame; left in place, it would push the pointer again
        // on the next step.
        input_state.mouse_dx = input_state.mouse_dy = 0;
        // Makes this frame's buttons the previous ones, so a button that stays down counts as
        // pressed only once.
        input_state.pads[0].buttons_before = input_state.pads[0].buttons;
        frame_count += 1;
    }
    // Leaves out radial_update and uses a zero time step, so drawing does not move the pointer or
    // lengthen the hold.
    void draw() {
        shapes.clear();
        words.clear();
        begin(0.0f);
        radial_draw();
        end();
    }
    bool said(const std::string& t) const {
        for (const std::string& w : words)
            if (w == t) return true;
        return false;
    }
    // Recognises the highlight by colour, comparing red and green with palette entry 3; the
    // tolerance allows for float rounding.
    int highlight_arcs() const {
        int n = 0;
        for (const OverlayRecord& r : shapes)
            n += r.kind == OVERLAY_REC_ARC && std::fabs(r.r - ui_palette_r(3)) < 1e-4f &&
                 std::fabs(r.g - ui_palette_g(3)) < 1e-4f;
        return n;
    }
    // Lists the whole category and not just the current page, since n counts all its entries.
    std::vector<int> kinds() const {
        std::vector<int> out;
        for (int i = 0; i < radial_state.n; ++i) out.push_back(radial_state.entries[i].kind);
        return out;
    }
};

}  // namespace

TEST_F(Wheel, SlotsSplitTheCircleFromStraightUpAndPagesSpreadEvenly) {
    const float d = 100.0f;
    // Turns a clockwise angle from straight up into an offset. Screen y grows downwards, hence the
    // minus. Four slots are 90 degrees wide and centred on their directions, so slot 0 runs from
    // -45 to 45: 44 is still slot 0, 46 is slot 1, and 316 is slot 0 again.
    auto at = [&](float deg) {
        const float a = deg * 3.14159265f / 180.0f;
        return radial_slot_at(d * std::sin(a), -d * std::cos(a), 4);
    };
    struct Case {
        float deg;
        int slot;
    } cases[] = {{0, 0}, {44, 0}, {46, 1}, {90, 1}, {180, 2}, {270, 3}, {314, 3}, {316, 0}, {-44, 0}};
    for (const Case& c : cases) EXPECT_EQ(at(c.deg), c.slot) << c.deg;
    EXPECT_EQ(radial_slot_at(37.0f, 0.0f, 4), -1) << "dead zone";
    EXPECT_EQ(radial_slot_at(0.0f, -38.0f, 4), 0) << "just outside it";
    EXPECT_EQ(radial_slot_at(0.0f, -100.0f, 0), -1);
    // A single slot takes the full circle, so a point just left of straight up is still slot 0.
    EXPECT_EQ(radial_slot_at(-1.0f, -100.0f, 1), 0);

    struct Pages {
        int n;
        std::vector<int> counts;
    } pages[] = {{0, {0}}, {12, {12}}, {13, {7, 6}}, {25, {9, 9, 7}}, {36, {12, 12, 12}}, {37, {10, 10, 10, 7}}};
    // A page holds up to 12, and entries are spread instead of filling pages to the brim: 13 need
    // two pages, so 7 go on each and the last has 6; 37 need four, giving 10, 10, 10 and 7. No
    // entries still make one empty page.
    for (const Pages& p : pages) {
        ASSERT_EQ(radial_pages(p.n), (int)p.counts.size()) << p.n;
        for (int i = 0; i < (int)p.counts.size(); ++i) {
            EXPECT_EQ(radial_page_count(p.n, i), p.counts[i]) << p.n << " page " << i;
            EXPECT_EQ(radial_page_start(p.n, i), i * radial_per_page(p.n));
        }
        EXPECT_EQ(radial_page_count(p.n, (int)p.counts.size()), 0);
    }
}

TEST_F(Wheel, CategoriesSortThePackAndTheBoatKeepsTwo) {
    for (int k : {1, 2, 8, 11, 13, 16, 19, 20, 23, 26, 42, 59, 64}) pack_counts[k] = 2;
    radial_build(0);
    EXPECT_EQ(kinds(), (std::vector<int>{11, 13, 16, 19}));
    radial_build(1);
    EXPECT_EQ(kinds(), (std::vector<int>{1, 2, 26}));
    // Kinds 1 and 2 appear in two categories, and the mode tells the entries apart: 0 to eat, 1 to
    // leave as feed.
    EXPECT_EQ(radial_state.entries[0].mode, 0) << "Huckleberries to eat";
    radial_build(2);
    EXPECT_EQ(kinds(), (std::vector<int>{1, 2, 8, 20, 64}));
    EXPECT_EQ(radial_state.entries[0].mode, 1) << "and as feed";
    EXPECT_STREQ(radial_action_label(1, 1), "Leave as feed");
    radial_build(3);
    EXPECT_EQ(kinds(), (std::vector<int>{23, 42, 59}));
    // An index past the last category falls back to the name of the first.
    EXPECT_STREQ(radial_category_name(7), "Tools");

    // Left on Lures & traps, it reopens on Tools in the rowboat; on the horse it never opens.
    radial_state.category = 2;
    ride_mode = 3;
    // The boat offers only the first two categories, so the remembered category 2 no longer exists
    // and opening starts from 0.
    EXPECT_EQ(radial_category_count(), 2);
    step(true);
    ASSERT_TRUE(radial_state.open);
    EXPECT_EQ(radial_state.category, 0);
    // The key has to come up before the next check, or the wheel would still be open from the
    // boat.
    step(false);
    ride_mode = 1;
    step(true);
    step(true);
    EXPECT_FALSE(radial_state.open);
}

TEST_F(Wheel, ATapDoesNothingAndALongerHoldPutsTheToolAway) {
    pack_counts[13] = 1;
    hold_item(13);
    ASSERT_EQ(held_item.kind, 13);
    for (int i = 0; i < 10; ++i) step(true);  // 1/6 s in the dead zone
    ASSERT_TRUE(radial_state.open);
    step(false);
    EXPECT_FALSE(radial_state.open);
    EXPECT_EQ(held_item.kind, 13) << "a tap keeps the tool";
    // 25 frames are about 0.42 s against 0.17 s above; the limit between a tap and a hold lies
    // between the two.
    for (int i = 0; i < 25; ++i) step(true);
    draw();
    EXPECT_TRUE(said("Put it away"));
    step(false);
    EXPECT_EQ(held_item.kind, -1);
}

TEST_F(Wheel, AClickChoosesAndTheWheelWaitsForTheKeyToComeUp) {
    // Two entries split the circle into an upper and a lower half.
    pack_counts[11] = pack_counts[13] = 1;  // the rod at the top, the axe at the bottom
    step(true);
    // The frame before only opens the wheel; this one moves the pointer 90 up, well outside the
    // dead zone.
    step(true, 0.0f, -90.0f);
    EXPECT_EQ(radial_state.slot, 0);
    draw();
    EXPECT_TRUE(said("Fishing rod"));
    EXPECT_EQ(highlight_arcs(), 1);
    step(true, 0.0f, 0.0f, true);
    EXPECT_EQ(held_item.kind, 11);
    EXPECT_FALSE(radial_state.open);
    for (int i = 0; i < 5; ++i) step(true);
    EXPECT_FALSE(radial_state.open) << "latched while the key stays down";
    // Letting the key up clears the latch, so the next press opens the wheel again.
    step(false);
    step(true);
    EXPECT_TRUE(radial_state.open);

    // The held tool chosen again stays in the hand.
    step(true, 0.0f, -90.0f);
    // Releasing the key over a slot chooses it, just as a click does.
    step(false);
    EXPECT_EQ(held_item.kind, 11);
    // The pointer is held on the circle of 150: a long pull downwards still lands on the axe.
    step(true);
    step(true, 0.0f, 900.0f);
    EXPECT_FLOAT_EQ(radial_state.py, 150.0f);
    step(false);
    EXPECT_EQ(held_item.kind, 13);
}

TEST_F(Wheel, PagingWrapsOverTheCategoriesAndThePadSteers) {
    int food = 0;
    // Finds 13 food kinds without naming them: add one of a kind, rebuild category 1, and take it
    // out again if the category did not grow. Thirteen is the smallest count that needs a second
    // page.
    for (int k = 0; k < ITEM_KINDS && food < 13; ++k) {
        pack_counts[k] = 1;
        radial_build(1);
        if (radial_state.n == food) pack_counts[k] = 0;
        food = radial_state.n;
    }
    ASSERT_EQ(radial_category_size(1), 13);
    step(true);
    radial_category_set(3);
    ASSERT_EQ(radial_state.category, 3);
    radial_page_step(1);
    EXPECT_EQ(radial_state.category, 0) << "past Camp comes Tools";
    radial_page_step(-1);
    EXPECT_EQ(radial_state.category, 3);
    radial_page_step(-1);
    EXPECT_EQ(radial_state.category, 2);
    radial_page_step(-1);
    EXPECT_EQ(radial_state.category, 1);
    EXPECT_EQ(radial_state.page, 1) << "entered from the right: the last page";
    EXPECT_EQ(radial_page_count(radial_state.n, 1), 6);

    // Digit keys pick a category; the pad's D-pad down the next one, its right shoulder the next page.
    hold('1');
    step(true);
    EXPECT_EQ(radial_state.category, 0);
    input_state.pads[0].connected = 1;
    step(true);  // the pad's first sample has no edges
    input_state.pads[0].buttons = 1 << PAD_DOWN;
    step(true);
    EXPECT_EQ(radial_state.category, 1);
    // Assigning replaces the D-pad bit, so the shoulder is the only new press.
    input_state.pads[0].buttons = 1 << PAD_RSHOULDER;
    step(true);
    EXPECT_EQ(radial_state.page, 1);
    input_state.pads[0].buttons = 0;
    // The stick points: full right is the slot on the right of a page of 6.
    input_state.pads[0].axes[0] = 65536;
    step(true);
    // With six slots of 60 degrees, full right lies on the border between slots 1 and 2, so the
    // expected slot is computed by the same function instead of written as a number.
    EXPECT_EQ(radial_state.slot, radial_slot_at(150.0f, 0.0f, 6));
    EXPECT_FLOAT_EQ(radial_state.px, 150.0f);
    // Pads are global, and a connected one with its stick held over would steer the next test's
    // wheel.
    input_state.pads[0] = PadState{};
}

TEST_F(Wheel, TheForcedWheelChecksItsSlotAndCategory) {
    tvtest::EnvGuard dev{"R3D_DEV", "1"};
    tvtest::EnvGuard slot{"R3D_RADIAL", "99"};
    tvtest::EnvGuard cat{"R3D_RADIAL_CAT", "1"};
    // Comes after R3D_DEV is set, so that an answer remembered from before does not count.
    dev_switch_state = -1;
    for (int k : {1, 2, 26, 13}) pack_counts[k] = 3;
    // The key is up; the environment alone opens the wheel.
    step(false);
    EXPECT_TRUE(radial_state.open);
    EXPECT_EQ(radial_state.category, 1);
    EXPECT_EQ(radial_state.slot, -1) << "no slot 99 on a page of 3";
    draw();
    EXPECT_EQ(highlight_arcs(), 0);
    EXPECT_TRUE(said("Point at one"));

    // The variables are read again while the wheel runs, so the change takes effect on the next
    // step.
    setenv("R3D_RADIAL", "2", 1);
    step(false);
    EXPECT_EQ(radial_state.slot, 2);
    draw();
    EXPECT_EQ(highlight_arcs(), 1);
    // Slot 2 is the third of the food kinds 1, 2 and 26.
    EXPECT_TRUE(said(item_name(26)));
    EXPECT_TRUE(said("Eat & drink"));

    setenv("R3D_RADIAL_CAT", "9", 1);
    step(false);
    EXPECT_EQ(radial_state.category, 0) << "a missing category is Tools";
    EXPECT_EQ(radial_state.slot, -1) << "Tools holds only the axe";
}
