/*
 * Pins the binding tables, rebinding rules, held and pressed queries and key labels by writing the
 * shared globals input_state, key_bindings and settings_look_always directly. The fixture restores
 * defaults before each test; input tests then call frame(), which shifts the held state back one
 * frame before the queries are asked, so a press is the difference between two frame() calls.
 * Characters, named keys and mouse buttons (200 to 202) share one range of codes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/input.h"
#include "platform/window.h"
#include "ui/bindings.h"
#include "ui/settings.h"

namespace {

void keys_clear() {
    input_init();
    memset(input_state.keys_now, 0, sizeof input_state.keys_now);
    memset(input_state.keys_before, 0, sizeof input_state.keys_before);
    input_state.mouse_buttons = 0;
    action_mouse_sets = {0, 0};
}

// One bit per code, 32 to a word: 'e' is 101, so it sets bit 5 of word 3. The code is not
// range-checked.
void key_set(uint32_t* set, int code) { set[code / 32] |= 1u << (code % 32); }

// One frame of input: the held keys and buttons move to the previous frame, the given ones are held.
void frame(std::initializer_list<int> keys, int buttons = 0) {
    // Copied before the clear below; otherwise a key still held would look newly pressed.
    memcpy(input_state.keys_before, input_state.keys_now, sizeof input_state.keys_now);
    memset(input_state.keys_now, 0, sizeof input_state.keys_now);
    for (int k : keys) key_set(input_state.keys_now, k);
    input_state.mouse_buttons = buttons;
    // Sampled once the new mask is in place, so button edges compare this frame with the last.
    action_mouse_sample();
}

struct BindingsTest : ::testing::Test {
    void SetUp() override {
        keys_default();
        keys_clear();
        settings_look_always = 1;
    }
    // Bindings a test changed stay changed until the next SetUp calls keys_default().
    void TearDown() override {
        keys_clear();
        settings_look_always = 1;
    }
};

}  // namespace

TEST_F(BindingsTest, DefaultTable) {
    // Indexed by action number. If ACTION_COUNT grows, the missing entries become 0 and the test
    // expects no primary key there.
    const int primary[ACTION_COUNT] = {119, 115, 97,  100, 32,  16,  101, 120, 99,  113, 105, 9,   106, 108, 114,
                                       102, 116, 112, 109, 107, 103, 117, 10,  122, 121, 110, 118, 98,  104};
    for (int n = 0; n < ACTION_COUNT; ++n) {
        EXPECT_EQ(key_bindings.primary[n], primary[n]) << n;
        EXPECT_EQ(key_default_primary(n), primary[n]) << n;
        const int second = n == ACT_USE ? 200 : (n == ACT_PHOTO ? 201 : 0);
        EXPECT_EQ(key_bindings.secondary[n], second) << n;
        EXPECT_EQ(key_default_secondary(n), second) << n;
        EXPECT_STRNE(action_name(n), "") << n;
    }
    EXPECT_EQ(key_default_primary(29), 0);
    EXPECT_STREQ(action_name(0), "Forward");
    EXPECT_STREQ(action_name(28), "What is the matter (the tip card)");
    EXPECT_STREQ(action_name(29), "");
    EXPECT_TRUE(key_is_mouse(200) && key_is_mouse(202));
    EXPECT_FALSE(key_is_mouse(199) || key_is_mouse(203));
}

TEST_F(BindingsTest, PrimaryRebindingSwaps) {
    // 'a' (97) is the primary of ACT_LEFT, which gets 119 in exchange, so neither action is left
    // without a key.
    key_rebind_primary(ACT_FORWARD, 'a');
    EXPECT_EQ(key_bindings.primary[ACT_FORWARD], 97);
    EXPECT_EQ(key_bindings.primary[ACT_LEFT], 119);

    // A key that nothing else holds moves without a swap; secondaries are never looked at.
    key_rebind_primary(ACT_USE, 200 - 1);
    EXPECT_EQ(key_bindings.primary[ACT_USE], 199);
    EXPECT_EQ(key_bindings.secondary[ACT_USE], 200);

    KeyBindings before = key_bindings;
    // Bad codes, then actions just outside either end; comparing the whole struct also catches a
    // half-done swap.
    for (auto [n, code] : {std::pair{0, 300}, {0, 0}, {0, -5}, {29, 'w'}, {-1, 'w'}}) {
        key_rebind_primary(n, code);
        EXPECT_EQ(memcmp(&before, &key_bindings, sizeof before), 0) << n << " " << code;
    }
}

TEST_F(BindingsTest, SecondaryRebindingSteals) {
    // Unlike a primary swap, the loser gets nothing back: ACT_PHOTO drops to 0 and 200 is not
    // handed over.
    key_rebind_secondary(ACT_USE, 201);
    EXPECT_EQ(key_bindings.secondary[ACT_USE], 201);
    EXPECT_EQ(key_bindings.secondary[ACT_PHOTO], 0);

    // A key may be one action's primary and another's secondary.
    key_rebind_secondary(ACT_JUMP, 'w');
    EXPECT_EQ(key_bindings.secondary[ACT_JUMP], 'w');
    EXPECT_EQ(key_bindings.primary[ACT_FORWARD], 'w');

    // 0 clears a secondary, though a primary refuses it.
    key_rebind_secondary(ACT_JUMP, 0);
    EXPECT_EQ(key_bindings.secondary[ACT_JUMP], 0);
    key_rebind_secondary(ACT_JUMP, 203);
    key_rebind_secondary(30, 5);
    EXPECT_EQ(key_bindings.secondary[ACT_JUMP], 0);

    // Reset puts both tables back.
    keys_default();
    EXPECT_EQ(key_bindings.secondary[ACT_USE], 200);
    EXPECT_EQ(key_bindings.secondary[ACT_PHOTO], 201);
}

TEST_F(BindingsTest, HeldAndPressed) {
    frame({'e'});
    EXPECT_TRUE(action_down(ACT_USE));
    EXPECT_TRUE(action_pressed(ACT_USE));
    frame({'e'});
    EXPECT_TRUE(action_down(ACT_USE));
    EXPECT_FALSE(action_pressed(ACT_USE));

    // Holding the primary while pressing the secondary counts as pressed.
    frame({'e'}, 1);
    EXPECT_TRUE(action_pressed(ACT_USE));
    // Releasing 'e' while the button stays down is no new press, as the button was already held in
    // the previous frame.
    frame({}, 1);
    EXPECT_TRUE(action_down(ACT_USE));
    EXPECT_FALSE(action_pressed(ACT_USE));
    frame({});
    EXPECT_FALSE(action_down(ACT_USE));

    EXPECT_FALSE(action_down(29));
    EXPECT_FALSE(action_pressed(-1));
    EXPECT_FALSE(key_code_down(0));
    EXPECT_FALSE(key_code_down(256));
}

TEST_F(BindingsTest, MouseButtonsCountOnlyWithMouseLook) {
    settings_look_always = 0;
    frame({}, 1);
    EXPECT_FALSE(action_down(ACT_USE));
    EXPECT_FALSE(action_pressed(ACT_USE));
    frame({'e'}, 1);
    EXPECT_TRUE(action_down(ACT_USE));
    // The binding module's own edge still sees the button (the key capture reads it).
    frame({}, 5);
    // 5 is bits 0 and 2: button 0 was held last frame, so only button 2 has an edge.
    EXPECT_FALSE(action_mouse_pressed(0));
    EXPECT_TRUE(action_mouse_pressed(2));

    settings_look_always = 1;
    // 2 is bit 1, code 201; bit 0 is now released, so 200 reads as up.
    frame({}, 2);
    EXPECT_TRUE(action_pressed(ACT_PHOTO));
    EXPECT_TRUE(key_code_down(201));
    EXPECT_FALSE(key_code_down(200));
}

TEST_F(BindingsTest, NamesAndHints) {
    EXPECT_EQ(key_name(0), "-");
    EXPECT_EQ(key_name(-3), "-");
    EXPECT_EQ(key_name(200), "L click");
    EXPECT_EQ(key_name(201), "R click");
    EXPECT_EQ(key_name(202), "M click");
    // A code with no name of its own falls back to its number.
    EXPECT_EQ(key_name(151), "key 151");
    EXPECT_EQ(key_name(KEY_SHIFT), "Shift");
    EXPECT_EQ(key_name(KEY_F1 + 4), "F5");
    EXPECT_EQ(std::string(binding_text(ACT_USE)), key_name('e') + " / L click");
    EXPECT_EQ(std::string(binding_text(ACT_JUMP)), "Space");
    EXPECT_STREQ(binding_text(29), "-");
    EXPECT_STREQ(binding_text(-1), "-");
    EXPECT_EQ(move_keys_text(), key_name('w') + key_name('a') + key_name('s') + key_name('d'));

    // A hint stays valid while other hints are asked for.
    const char* use = binding_text(ACT_USE);
    // Were one buffer shared by all hints, the next two calls would overwrite what use points at
    // and the copy would differ.
    const std::string copy = use;
    binding_text(ACT_PHOTO);
    binding_text(ACT_JUMP);
    EXPECT_EQ(copy, use);
}
