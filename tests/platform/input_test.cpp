// The input snapshot without a window: the window layer's held keys, mouse sums and typed queue
// are set directly, injected values stand in for the rest.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/window.h"

namespace {

// The input layer and the window layer keep their state in globals, so each test starts by
// clearing both.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        input_init();
        // The recording buffers are reached through these two pointers. Assigning a fresh
        // InputState would lose them, so they are carried across the reset.
        int32_t* keys = input_state.rec_keys;
        int32_t* frames = input_state.rec_frames;
        input_state = InputState{};
        input_state.rec_keys = keys;
        input_state.rec_frames = frames;
        // Makes the first poll report no mouse motion, as there is no earlier position to measure
        // from.
        input_state.motion_reset = 1;
        memset(window_state.keys, 0, sizeof window_state.keys);
        window_state.mouse_x = window_state.mouse_y = 0;
        window_state.raw_dx = window_state.raw_dy = 0;
        window_state.wheel = window_state.buttons = 0;
        window_state.cursor_mode = 0;
        window_state.typed_n = 0;
        input_polled = 0;
    }
};

TEST_F(InputTest, KeyEdgesAcrossFrames) {
    // A window key reaches the queries at the next input_poll. Pressed and released compare that
    // snapshot with the one before, so each holds for a single frame.
    window_key_set('e', 1);
    input_poll();
    EXPECT_TRUE(key_down('e'));
    EXPECT_TRUE(key_pressed('e'));
    input_poll();
    EXPECT_TRUE(key_down('e'));
    EXPECT_FALSE(key_pressed('e'));
    EXPECT_FALSE(key_released('e'));
    window_key_set('e', 0);
    input_poll();
    EXPECT_FALSE(key_down('e'));
    EXPECT_TRUE(key_released('e'));
    input_poll();
    EXPECT_FALSE(key_released('e'));

    // Injected keys merge with the window's and stay down until injected up.
    key_inject_down(KEY_SPACE);
    input_poll();
    input_poll();
    EXPECT_TRUE(key_down(KEY_SPACE));
    key_inject_up(KEY_SPACE);
    input_poll();
    EXPECT_TRUE(key_released(KEY_SPACE));

    // Codes outside 0 to 255 must be ignored when set as well as when asked for, or they would
    // touch memory outside the key tables.
    for (int32_t code : {-1, 256, 1000}) {
        window_key_set(code, 1);
        key_inject_down(code);
        EXPECT_EQ(key_down(code), 0) << code;
        EXPECT_EQ(key_pressed(code), 0) << code;
    }
}

TEST_F(InputTest, AxesAndMoveDirection) {
    key_inject_down('a');
    key_inject_down('d');
    input_poll();
    // Opposite keys held together cancel out.
    EXPECT_EQ(key_axis('a', 'd'), 0);
    key_inject_up('d');
    key_inject_down('w');
    input_poll();
    // Axis values are fixed point with 65536 as one, so this is a full step to the left.
    EXPECT_EQ(key_axis('a', 'd'), -65536);
    EXPECT_EQ(key_axis_int('a', 'd'), -1);
    AxisPair diag = key_axis2('a', 'd', 'w', 's');
    // A diagonal is scaled to length one: 65536 divided by the square root of 2 is about 46341.
    EXPECT_EQ(diag.x, -46341);
    EXPECT_EQ(diag.y, -46341);
    key_inject_up('a');
    key_inject_up('w');

    // The stick wins past 0.35 of its travel, and is ignored below it.
    struct Case {
        int32_t raw_x;
        int32_t want_x;
    } cases[] = {{-20000, -1}, {-16384, 1}, {0, 1}, {30000, 1}};
    // The held d key asks for 1, so a result of -1 below can come from nothing but the stick.
    key_inject_down('d');
    input_poll();
    for (const Case& c : cases) {
        // With the dead zone taken off, -20000 is about 0.49 of the travel and wins, while -16384
        // is about 0.34 and leaves the keys in charge.
        pad_inject(0, 1, 0, pad_stick_axis(c.raw_x, 0), 0, 0, 0);
        EXPECT_EQ(move_dir().x, c.want_x) << c.raw_x;
    }
    // A pad that is not connected is ignored even with its stick fully over.
    pad_inject(0, 0, 0, -65536, 0, 0, 0);
    EXPECT_EQ(move_dir().x, 1);
    key_inject_up('d');
    key_inject_down(KEY_UP);
    key_inject_down('s');
    input_poll();
    // The arrow keys and the letter keys feed the same direction, so up and s cancel.
    EXPECT_EQ(move_dir().y, 0);
    key_inject_up(KEY_UP);
    key_inject_up('s');
}

TEST_F(InputTest, PadStickDeadZonesAndScale) {
    struct Case {
        int32_t raw, right, want;
    } cases[] = {
        {0, 0, 0},          {7849, 0, 0},        {-7849, 0, 0},       {7850, 0, 2},
        {32767, 0, 65536},  {-32768, 0, -65536}, {20000, 0, 31957},   {8689, 1, 0},
        {8690, 1, 2},       {32767, 1, 65536},   {-32768, 1, -65536}, {-20000, 1, -30786},
    };
    // The dead zone is taken off and the rest stretched to 65536. For the left stick 20000 gives
    // (20000 - 7849) * 65536 / (32767 - 7849) = 31957, rounded towards zero. The right stick's
    // dead zone is 8689. -32768 lies one step beyond the positive end and is held at -65536.
    for (const Case& c : cases) EXPECT_EQ(pad_stick_axis(c.raw, c.right), c.want) << c.raw << " " << c.right;
    // SDL's 0..32767 trigger back on the 0..255 scale: 30 is not pulled, 31 is.
    EXPECT_EQ(pad_trigger_255(30 * 32767 / 255), 30);
    // The conversion rounds to the nearest value: the line above passes 3854, which is 29.99 on
    // the small scale and must read 30.
    EXPECT_EQ(pad_trigger_255(31 * 32767 / 255 + 1), 31);
    EXPECT_EQ(pad_trigger_255(32767), 255);
    EXPECT_EQ(pad_trigger_255(0), 0);
}

TEST_F(InputTest, PadQueriesOutsideTheirRanges) {
    // Injection writes into the current snapshot, so the queries see it without a poll. The
    // buttons are a mask with one bit per button number.
    pad_inject(1, 1, 1 << PAD_B, 100, -200, 300, -400);
    EXPECT_EQ(pad_connected(1), 1);
    EXPECT_EQ(pad_button(1, PAD_B), 1);
    EXPECT_EQ(pad_axis(1, 3), -400);
    // Pads are numbered 0 to 3 and axes 0 to 3; anything outside reads 0.
    EXPECT_EQ(pad_connected(4), 0);
    EXPECT_EQ(pad_connected(-1), 0);
    EXPECT_EQ(pad_button(4, 0), 0);
    EXPECT_EQ(pad_axis(1, 4), 0);
    EXPECT_EQ(pad_axis(-1, 0), 0);
    touch_inject(2, 10, 20, 1);
    EXPECT_EQ(touch_count(), 1);
    EXPECT_EQ(touch_x(2), 10);
    EXPECT_EQ(touch_y(8), 0);
    // A live snapshot knows no touch source and no pad here.
    input_poll();
    EXPECT_EQ(touch_count(), 0);
    EXPECT_EQ(pad_connected(1), 0);
}

// A virtual SDL game controller stands in for a real pad.
TEST_F(InputTest, PadPollReadsAGameController) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc d;
    // Clears the optional callbacks in the description, which SDL would otherwise call through
    // stray pointers.
    memset(&d, 0, sizeof d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = "test pad";
    int dev = SDL_JoystickAttachVirtualEx(&d);
    ASSERT_GE(dev, 0) << SDL_GetError();
    // The virtual setters need an opened joystick, not the device index.
    SDL_Joystick* j = SDL_JoystickOpen(dev);
    ASSERT_NE(j, nullptr);
    // SDL applies these values at its next joystick update, so they are checked after input_poll.
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, 20000);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTX, 5000);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -28000);  // 0..32767 reads 2384: 19 of 255

    input_poll();
    EXPECT_EQ(pad_connected(0), 1);
    EXPECT_EQ(pad_connected(1), 0);
    // The fully pulled right trigger counts as a button. The left one, at 19 of 255, is below the
    // threshold of 31 and must not appear.
    EXPECT_EQ(input_state.pads[0].buttons,
              (1 << PAD_A) | (1 << PAD_START) | (1 << PAD_LEFT) | (1 << PAD_RTRIGGER));
    EXPECT_EQ(pad_axis(0, 0), -65536);
    // Down on SDL's stick is down in the snapshot.
    EXPECT_EQ(pad_axis(0, 1), 31957);
    // 5000 lies inside the right stick's dead zone.
    EXPECT_EQ(pad_axis(0, 2), 0);
    EXPECT_EQ(move_dir().x, -1);
    EXPECT_EQ(move_dir().y, 1);

    // Buttons before follow the frames; a pad that goes away reads disconnected.
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 0);
    input_poll();
    EXPECT_EQ(pad_button(0, PAD_A), 0);
    // The mask of the previous poll is kept next to the new one, which is what makes button edges
    // visible.
    EXPECT_EQ((input_state.pads[0].buttons_before >> PAD_A) & 1, 1);
    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(dev);
    input_poll();
    EXPECT_EQ(pad_connected(0), 0);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST_F(InputTest, MouseMotionAndTheResetAfterAModeChange) {
    window_state.mouse_x = 10;
    window_state.mouse_y = 20;
    input_poll();
    EXPECT_EQ(mouse_dx(), 0);  // the first frame reports no motion
    window_state.mouse_x = 15;
    window_state.wheel = -2;
    input_poll();
    // Without a captured cursor, motion is the difference of positions: 15 - 10 = 5.
    EXPECT_EQ(mouse_dx(), 5);
    EXPECT_EQ(mouse_wheel(), -2);
    // The poll moves the wheel sum into the snapshot and empties it, so a turn is not counted
    // twice.
    EXPECT_EQ(window_state.wheel, 0);

    // In this mode motion comes from the raw sums. A change of mode makes the next poll drop what
    // has gathered, here 40 and -3, so the view does not jump.
    input_cursor_mode_set(2);
    window_state.raw_dx = 40;
    window_state.raw_dy = -3;
    input_poll();
    EXPECT_EQ(mouse_dx(), 0);
    window_state.raw_dx = 7;
    window_state.raw_dy = 2;
    input_poll();
    EXPECT_EQ(mouse_dx(), 7);
    EXPECT_EQ(mouse_dy(), 2);
    // Setting the same mode again keeps the motion.
    input_cursor_mode_set(2);
    window_state.raw_dx = 1;
    input_poll();
    EXPECT_EQ(mouse_dx(), 1);
    input_cursor_mode_set(0);
    window_state.raw_dx = 9;
    input_poll();
    EXPECT_EQ(mouse_dx(), 0);
    EXPECT_EQ(window_state.raw_dx, 0);  // the sums are emptied in every mode

    mouse_inject(3, 4, 2, 1);
    EXPECT_EQ(mouse_x(), 3);
    // The third argument is a button mask; 2 is bit 1, so button 1 is down and button 0 is not.
    EXPECT_EQ(mouse_button(1), 1);
    EXPECT_EQ(mouse_button(0), 0);
    EXPECT_EQ(mouse_wheel(), 1);
}

TEST_F(InputTest, TypedTextToUtf8) {
    // Two halves combine as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes four bytes.
    // Without its partner a half is encoded by itself as three bytes.
    struct Case {
        std::vector<uint16_t> units;
        std::string want;
    } cases[] = {
        {{'h', 'i'}, "hi"},
        {{0xE9}, "\xC3\xA9"},
        {{0x20AC}, "\xE2\x82\xAC"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},  // an emoji's two halves taken together
        {{0xD83D}, "\xED\xA0\xBD"},  // a lone high surrogate stays three bytes
        {{0xDE00, 'x'}, "\xED\xB8\x80x"},
    };
    for (const Case& c : cases) {
        window_state.typed_n = 0;
        for (uint16_t u : c.units) window_state.typed[window_state.typed_n++] = u;
        EXPECT_EQ(text_input_take(), c.want);
        // Taking the text empties the queue.
        EXPECT_EQ(text_input_take(), "");
    }
    // The largest one-byte code, the largest two-byte code and the last code point of Unicode.
    EXPECT_EQ(utf8_encode(0x7F), "\x7F");
    EXPECT_EQ(utf8_encode(0x7FF), "\xDF\xBF");
    EXPECT_EQ(utf8_encode(0x10FFFF), "\xF4\x8F\xBF\xBF");
}

TEST_F(InputTest, KeyNames) {
    struct Case {
        int32_t code;
        const char* want;
    } cases[] = {
        {8, "Backspace"},   {10, "Enter"},      {27, "Esc"},      {32, "Space"},     {130, "Left"},
        {132, "F1"},        {143, "F12"},       {146, "PageUp"},  {150, "CapsLock"}, {152, "Num 0"},
        {161, "Num 9"},     {162, "Num *"},     {166, "Num /"},   {151, ""},         {167, ""},
        {255, ""},          {0, ""},            {127, ""},        {5, ""},
    };
    // Codes without a name give an empty string. The ranges are contiguous: F1 to F12 are 132 to
    // 143 and the number pad digits 152 to 161.
    for (const Case& c : cases) EXPECT_EQ(key_code_name(c.code), c.want) << c.code;
}

TEST_F(InputTest, NamedActions) {
    // Static, so the names outlive the test if the action table, which is global, still points at
    // them.
    static const char* names[34];
    static char buf[34][8];
    EXPECT_EQ(act_find("use"), -1);
    act_default_key("use", 'e');
    act_default_key("use", 'f');  // a default never replaces a key
    act_bind_key("use", 'e');
    act_bind_key("use", KEY_ENTER);
    act_bind_pad("use", PAD_A);
    int32_t use = act_find("use");
    EXPECT_TRUE(act_has_key(use, 'e'));
    EXPECT_FALSE(act_has_key(use, 'f'));
    EXPECT_TRUE(act_has_key(use, KEY_ENTER));
    // 0 marks an empty binding slot and must not match as a key.
    EXPECT_FALSE(act_has_key(use, 0));
    EXPECT_FALSE(act_has_key(-1, 'e'));
    // Buttons are stored plus one, so a zero-filled slot means no button.
    EXPECT_EQ(input_state.acts[use].pads[0], PAD_A + 1);

    // Four keys at most; a fifth changes nothing, a rebind swaps the first match.
    act_bind_key("use", 'g');
    act_bind_key("use", 'h');
    act_bind_key("use", 'i');
    EXPECT_FALSE(act_has_key(use, 'i'));
    act_rebind_key("use", 'g', 'j');
    EXPECT_TRUE(act_has_key(use, 'j'));
    EXPECT_FALSE(act_has_key(use, 'g'));
    // A rebind does not create an action that is missing.
    act_rebind_key("nothing", 'e', 'k');
    EXPECT_EQ(act_find("nothing"), -1);

    uint32_t keys[8] = {};
    // The key set is 256 bits in eight words: the code divided by 32 picks the word, the remainder
    // the bit.
    keys[KEY_ENTER / 32] |= 1u << (KEY_ENTER % 32);
    EXPECT_TRUE(act_active("use", keys, 0));
    const uint32_t none[8] = {};
    EXPECT_TRUE(act_active("use", none, 1 << PAD_A));
    EXPECT_FALSE(act_active("use", none, 1 << PAD_B));
    // An unknown action is inactive even with all button bits set.
    EXPECT_FALSE(act_active("absent", keys, -1));

    // Edges over frames, through the keys and through pad 0.
    key_inject_down('e');
    input_poll();
    EXPECT_TRUE(act_down("use"));
    EXPECT_TRUE(act_pressed("use"));
    key_inject_up('e');
    pad_inject(0, 1, 1 << PAD_A, 0, 0, 0, 0);
    EXPECT_TRUE(act_down("use"));
    input_poll();  // the live snapshot finds no pad: released
    EXPECT_TRUE(act_released("use"));
    EXPECT_FALSE(act_down("absent"));

    // Typed: by this frame's frame key, new when the previous one differs.
    input_state.frame_key_before = 0;
    input_state.frame_key_now = 'e';
    EXPECT_TRUE(act_typed("use"));
    EXPECT_TRUE(act_typed_new("use"));
    // A typed action has the full value of one, which is 65536 in fixed point.
    EXPECT_EQ(act_value("use"), 65536);
    input_state.frame_key_before = 'e';
    EXPECT_FALSE(act_typed_new("use"));
    input_state.frame_key_now = 0;
    EXPECT_FALSE(act_typed("use"));
    EXPECT_EQ(act_value("use"), 0);

    // The table holds 32: names past it fold into the last index.
    for (int i = 0; i < 34; i++) {
        snprintf(buf[i], sizeof buf[i], "a%d", i);
        names[i] = buf[i];
    }
    // "use" already holds one entry, so a0 to a30 fill the table and a31 to a33 find no room.
    for (int i = 0; i < 34; i++) act_add(names[i]);
    EXPECT_EQ(input_state.act_count, 32);
    EXPECT_EQ(act_add(names[31]), 31);
    EXPECT_EQ(act_add(names[32]), 31);
    // A folded name is not stored, so a lookup does not find it although act_add returned an
    // index.
    EXPECT_EQ(act_find(names[32]), -1);
}

TEST_F(InputTest, RecordingKeepsTheFirst8192FramesAndReplays) {
    input_record_start();
    for (int f = 0; f < 9000; f++) {
        // The key is down in odd frames, and the positions repeat with periods of 300 and 7, so a
        // replay that slips by a frame is noticed.
        window_key_set('w', f % 2);
        window_state.mouse_x = f % 300;
        window_state.mouse_y = f % 7;
        input_poll();
    }
    EXPECT_EQ(input_state.rec_count, 8192);
    // The last live frame left w down. Clearing the live keys makes sure the replay answers from
    // the recording.
    memset(window_state.keys, 0, sizeof window_state.keys);

    input_replay_start();
    for (int f = 0; f < 8192; f++) {
        ASSERT_EQ(input_poll(), 0) << f;
        ASSERT_EQ(key_down('w'), f % 2) << f;
        ASSERT_EQ(mouse_x(), f % 300) << f;
        ASSERT_EQ(mouse_y(), f % 7) << f;
    }
    // Past the end: the last recorded frame (not a later one) persists, with no frame key.
    EXPECT_EQ(input_poll(), 0);
    // This is 91, whereas the last live frame, 8999, would give 299.
    EXPECT_EQ(mouse_x(), 8191 % 300);
    EXPECT_EQ(key_down('w'), 1);
    EXPECT_EQ(key_pressed('w'), 0);
    // Leaves replay mode, so later polls read live input again.
    input_state.rec_mode = 0;
}

TEST_F(InputTest, FrameKeyPollsOnlyOutsideTheMainLoop) {
    input_state.frame_key_now = 'x';
    // Marks the frame as already polled, so the stored key is returned as it is. With 0 the call
    // polls by itself, which moves x into frame_key_before.
    input_polled = 1;
    EXPECT_EQ(input_frame_key(), 'x');
    input_polled = 0;
    EXPECT_EQ(input_frame_key(), 0);  // no window: the pump gives no key
    EXPECT_EQ(input_state.frame_key_before, 'x');
}

}  // namespace
