// The game half of the frame on the play and pause screens: Esc toggles play and pause, the use key
// acts on last frame's aim and writes the usage log, and a hold completes or is refused by its rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/hiker/aim.h"
#include "game/hiker/screen_router.h"
#include "game/hiker/game_input.h"
#include "game/hiker/use_dispatch.h"
#include "game/hud/advice.h"
#include "game/items/album.h"
#include "game/items/photo_roll.h"
#include "game/items/items.h"
#include "game/items/viewfinder.h"
#include "game/life/people.h"
#include "party/party_life.h"
#include "platform/input.h"
#include "platform/window.h"
#include "render3d/gpu/camera.h"
#include "runtime/devswitch.h"
#include "tests/game/trip_fixture.h"
#include "tests/support/tmpdir.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "ui/bindings.h"
#include "ui/quality.h"
#include "ui/settings.h"
#include "ui/settings_screen.h"

namespace {

struct InputFrames : TripTest {
    Thing thing{};
    void SetUp() override {
        TripTest::SetUp();
        input_state = InputState{};
        input_polled = 0;
        keys_default();
        hiker_state.walk_speed = 3.2f;
        hiker_state.run_speed = 6.8f;
        hiker_state.walk_mode = 1;
        camera_state.position = Vec3{0.0f, 0.5f, 0.0f};
        camera_state.forward = Vec3{0.0f, 0.0f, -1.0f};
        camera_state.fov = 1.0f;
        hold_use = HoldUse{nullptr, 0.0f, 0.0f, "", 0.0f};
        // Nobody walks up: the flat test ground has no town, and a hiker sent to the store stands at
        // the origin, under the crosshair.
        people_topup_hour = clock_hour;
    }
    void TearDown() override {
        key_inject_up(KEY_ESC);
        key_inject_up(key_bindings.primary[ACT_USE]);
        input_poll();
        thing_list.clear();
    }
    // One frame: the poll, then the game half.
    static void frame() {
        input_poll();
        game_input(1.0f / 60.0f);
    }
};

TEST_F(InputFrames, EscTogglesPlayAndPause) {
    frame();
    EXPECT_EQ(screen_id, 1);
    EXPECT_EQ(hiker_state.control, 1);
    key_inject_down(KEY_ESC);
    frame();
    EXPECT_EQ(screen_id, 2);
    EXPECT_EQ(hiker_state.control, 0);
    frame();  // held, not pressed again
    EXPECT_EQ(screen_id, 2);
    key_inject_up(KEY_ESC);
    frame();
    key_inject_down(KEY_ESC);
    frame();
    EXPECT_EQ(screen_id, 1);
    EXPECT_EQ(hiker_state.control, 1);
    EXPECT_EQ(hiker_state.walk_mode, 1);
}

TEST_F(InputFrames, EscClosesAnOpenAdviceCardBeforePausing) {
    frame();
    advice_focus = 1;
    key_inject_down(KEY_ESC);
    frame();
    EXPECT_EQ(screen_id, 1);
    EXPECT_EQ(advice_focus, -1);
    key_inject_up(KEY_ESC);
    frame();
    key_inject_down(KEY_ESC);
    frame();
    EXPECT_EQ(screen_id, 2);
}

TEST_F(InputFrames, UseActsOnLastFramesAimAndLogsIt) {
    tvtest::TmpDir dir("uselog");
    const std::string log = dir.path + "/use.log";
    setenv("R3D_DEV", "1", 1);
    setenv("R3D_USELOG", log.c_str(), 1);
    dev_switch_state = -1;
    frame();
    const int use = key_bindings.primary[ACT_USE];
    key_inject_down(use);
    frame();
    key_inject_up(use);
    frame();
    // A snare appears in reach: the press of the same frame has no aim on it yet and takes the
    // nearest usable Thing instead; taking the snare back hides it, so the next press finds nothing.
    thing = Thing{};
    thing.kind = 9;
    thing.z = -2.0f;
    thing.active = 1;
    thing.reach = 2.5f;
    thing.id = 4;
    thing.owner = -1;
    thing_list.push_back(&thing);
    key_inject_down(use);
    frame();
    EXPECT_EQ(thing.active, 0);
    EXPECT_EQ(aim_target.kind, 0);
    key_inject_up(use);
    frame();
    key_inject_down(use);
    frame();
    unsetenv("R3D_USELOG");
    unsetenv("R3D_DEV");
    dev_switch_state = -1;
    std::ifstream f(log);
    std::stringstream ss;
    ss << f.rdbuf();
    EXPECT_EQ(ss.str(),
              "use: nothing under the crosshair (sitting 0 swimming 0 hand -1)\n"
              "use: thing kind 9 id 4 owner -1 cid -1 holder 0 guest 0 wait -1\n"
              "use: nothing under the crosshair (sitting 0 swimming 0 hand -1)\n");
}

// A Thing that takes time: the press starts a hold and logs it, and keeping the key down completes
// it without a refusal line.
TEST_F(InputFrames, AHoldIsLoggedAndCompletesWhileTheKeyStaysDown) {
    tvtest::TmpDir dir("uselog_hold");
    const std::string log = dir.path + "/use.log";
    tvtest::EnvGuard dev{"R3D_DEV", "1"};
    tvtest::EnvGuard uselog{"R3D_USELOG", log.c_str()};
    dev_switch_state = -1;
    thing = Thing{};
    thing.kind = 27;  // droppings: 1.5 s to read
    thing.z = -2.0f;
    thing.active = 1;
    thing.reach = 2.5f;
    thing.id = 2;
    thing.owner = -1;
    thing_list.push_back(&thing);
    frame();
    const int use = key_bindings.primary[ACT_USE];
    key_inject_down(use);
    frame();
    EXPECT_TRUE(hold_use_active());
    EXPECT_EQ(hold_use.thing, &thing);
    for (int i = 0; i < 100 && hold_use_active(); ++i) frame();
    EXPECT_FALSE(hold_use_active());
    EXPECT_FALSE(hold_refusal_showing());
    key_inject_up(use);
    frame();
    dev_switch_state = -1;
    EXPECT_EQ(file_read_text(log),
              "use: thing kind 27 id 2 owner -1 cid -1 holder 0 guest 0 wait -1\n"
              "use: it is a hold - keep the key down\n");
}

TEST_F(InputFrames, HoldCompletesOnlyWhileHeldStillAndInReach) {
    thing = Thing{};
    thing.z = -1.0f;
    thing.active = 1;
    thing.reach = 1.0f;  // counts as 3 m
    const int use = key_bindings.primary[ACT_USE];
    key_inject_down(use);
    input_poll();

    struct Case {
        const char* what;
        float speed, z;
        bool key;
        float hold_for;
        const char* refusal;  // "" none shown
    };
    const Case cases[] = {
        {"let go early: no line", 0.0f, -1.0f, false, 0.1f, ""},
        {"let go late", 0.0f, -1.0f, false, 0.2f, "Let go"},
        {"walking", 0.31f, -1.0f, true, 0.2f, "You have to stand still"},
        {"barely moving", 0.3f, -1.0f, true, 0.2f, ""},
        {"out of reach", 0.0f, -3.2f, true, 0.2f, "Too far away"},
        {"reach floor of 3 m", 0.0f, -2.9f, true, 0.2f, ""},
    };
    for (const Case& c : cases) {
        hold_use = HoldUse{&thing, 0.0f, 4.0f, "", 0.0f};
        thing.z = -1.0f;
        hiker_state.speed = 0.0f;
        // Held, still and in reach for the first part.
        for (float t = 0.0f; t < c.hold_for - 1e-4f; t += 0.05f) hold_use_tick(0.05f);
        if (!c.key) {
            key_inject_up(use);
            input_poll();
        }
        hiker_state.speed = c.speed;
        thing.z = c.z;
        hold_use_tick(0.01f);
        if (!c.key) {
            key_inject_down(use);
            input_poll();
        }
        if (*c.refusal) {
            EXPECT_FALSE(hold_use_active()) << c.what;
            EXPECT_TRUE(hold_refusal_showing()) << c.what;
            EXPECT_EQ(hold_use.refusal, c.refusal) << c.what;
            EXPECT_FLOAT_EQ(hold_use.refusal_t, 1.5f) << c.what;
        } else {
            EXPECT_FALSE(hold_refusal_showing()) << c.what;
            if (c.key) {
                EXPECT_TRUE(hold_use_active()) << c.what;
            }
        }
        hold_use.refusal_t = 0.0f;
    }
    // Held to the end: the hold clears; a spent Thing cancels silently.
    hiker_state.speed = 0.0f;
    thing.z = -1.0f;
    hold_use = HoldUse{&thing, 0.0f, 0.5f, "", 0.0f};
    hold_use_tick(0.25f);
    EXPECT_NEAR(hold_use_fraction(), 0.5f, 1e-5f);
    hold_use_tick(0.3f);
    EXPECT_FALSE(hold_use_active());
    hold_use = HoldUse{&thing, 0.3f, 0.5f, "", 0.0f};
    thing.active = 0;
    hold_use_tick(0.1f);
    EXPECT_FALSE(hold_use_active());
    EXPECT_FALSE(hold_refusal_showing());
}

TEST_F(InputFrames, MenuScreensStopTheHikerAndBackReturnsToPlay) {
    screen_id = 9;
    hiker_state.control = 1;
    frame();
    EXPECT_EQ(hiker_state.control, 0);
    key_inject_down(KEY_ESC);
    frame();
    EXPECT_EQ(screen_id, 1);
}

TEST_F(InputFrames, EscFromTheTradeScreenLeavesNoVendorOpen) {
    screen_id = 7;
    vendor_current = 0;
    frame();
    key_inject_down(KEY_ESC);
    frame();
    EXPECT_EQ(screen_id, 1);
    EXPECT_EQ(vendor_current, -1);
}

// Leaving the Settings screen: a sub-page closes first, a changed renderer asks for a restart once
// (the settings saved, the screen kept) and the next leave applies and goes back.
TEST_F(InputFrames, LeavingSettingsClosesTheSubPageThenAsksForARestart) {
    tvtest::TmpDir home("settingsleave");
    tvtest::EnvGuard appdata{"APPDATA", home.path.c_str()};
    tvtest::EnvGuard homevar{"HOME", home.path.c_str()};
    tvtest::EnvGuard xdg{"XDG_DATA_HOME", home.path.c_str()};
    settings_apply_held = 1;
    quality_records_take();
    const int was = settings_renderer;
    if (!renderer_changed()) settings_renderer = 1 - settings_renderer;
    ASSERT_TRUE(renderer_changed());
    settings_restart_pending = settings_restart_declined = 0;
    settings_return_screen = 2;
    screen_id = 3;
    auto esc = [&] {
        key_inject_down(KEY_ESC);
        frame();
        key_inject_up(KEY_ESC);
        frame();
    };
    hdr_calibration_is_open = 1;
    esc();
    EXPECT_EQ(hdr_calibration_is_open, 0);
    EXPECT_EQ(screen_id, 3) << "only the sub-page closed";
    EXPECT_EQ(settings_restart_pending, 0);

    std::remove(settings_path().c_str());
    esc();
    EXPECT_EQ(screen_id, 3) << "the restart dialog is up";
    EXPECT_EQ(settings_restart_pending, 1);
    EXPECT_TRUE(file_exists(settings_path())) << "the settings are saved before asking";
    esc();
    EXPECT_EQ(screen_id, 2);
    EXPECT_EQ(settings_restart_pending, 0);
    EXPECT_EQ(settings_restart_declined, 1);

    // Once declined it does not ask again; the renderer put back clears the answer.
    screen_id = 3;
    esc();
    EXPECT_EQ(screen_id, 2);
    settings_renderer = 1 - settings_renderer;
    screen_id = 3;
    esc();
    EXPECT_EQ(screen_id, 2);
    EXPECT_EQ(settings_restart_declined, 0);
    settings_renderer = was;
    settings_apply_held = 0;
}

TEST_F(InputFrames, TheFirstPersonKeySwitchesTheView) {
    tvtest::TmpDir home("firstperson");
    tvtest::EnvGuard appdata{"APPDATA", home.path.c_str()};
    tvtest::EnvGuard homevar{"HOME", home.path.c_str()};
    tvtest::EnvGuard xdg{"XDG_DATA_HOME", home.path.c_str()};
    const int key = key_bindings.primary[ACT_FIRST_PERSON];
    ASSERT_NE(key, 0);
    auto press = [&] {
        key_inject_down(key);
        frame();
        key_inject_up(key);
        frame();
    };
    hiker_state.first_person = 0;
    press();
    EXPECT_EQ(hiker_state.first_person, 1);
    press();
    EXPECT_EQ(hiker_state.first_person, 0);
    hiker_state.sitting = 1;
    toast_clear();
    press();
    EXPECT_EQ(hiker_state.first_person, 0);
    ASSERT_GE(toast_lines.count, 1);
    EXPECT_EQ(toast_lines.text[toast_lines.count - 1], "Stand up first.");
    hiker_state.sitting = 0;
    settings_first_person = 0;
}

// Several action keys pressed in one frame of play act one after another in their fixed order: a
// later screen key wins over an earlier one and the toasts come in key order.
TEST_F(InputFrames, ActionKeysOfOneFrameActInTheirOrder) {
    tvtest::TmpDir home("actionorder");
    tvtest::EnvGuard appdata{"APPDATA", home.path.c_str()};
    tvtest::EnvGuard homevar{"HOME", home.path.c_str()};
    tvtest::EnvGuard xdg{"XDG_DATA_HOME", home.path.c_str()};
    const int look_was = settings_look_always;
    const std::string capture = std::string("Mouse captured (") + binding_text(ACT_MOUSE_CAPTURE) + " frees it).";
    struct Case {
        const char* what;
        std::vector<int> actions;
        int screen, page;  // page -1: not checked
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {"Pack then Gear: the Photos page", {ACT_PACK, ACT_GEAR}, 6, 2, {}},
        {"Gear alone: the Photos page", {ACT_GEAR}, 6, 2, {}},
        {"Pack then Map: the map", {ACT_PACK, ACT_MAP}, 9, -1, {}},
        {"Gear then Journal: the journal", {ACT_GEAR, ACT_JOURNAL}, 10, -1, {}},
        {"Map then Journal: the journal", {ACT_MAP, ACT_JOURNAL}, 10, -1, {}},
        {"reading the ground, the shutter, the view and the mouse",
         {ACT_MOUSE_CAPTURE, ACT_FIRST_PERSON, ACT_PHOTO, ACT_TRACKING},
         1,
         -1,
         {"You would not know what you were looking at. Ada keeps a field guide at the ranger station.",
          "Hold the camera (1-6, or the pack) to take photographs.", "First person.", capture}},
    };
    for (const Case& c : cases) {
        screen_id = 1;
        pack_page = 0;
        settings_look_always = 0;
        hiker_state.first_person = 0;
        frame();
        toast_clear();
        for (int a : c.actions) key_inject_down(key_bindings.primary[a]);
        frame();
        for (int a : c.actions) key_inject_up(key_bindings.primary[a]);
        input_poll();
        EXPECT_EQ(screen_id, c.screen) << c.what;
        if (c.page >= 0) {
            EXPECT_EQ(pack_page, c.page) << c.what;
        }
        std::vector<std::string> got;
        for (int i = 0; i < toast_lines.count; ++i) got.push_back(toast_lines.text[i]);
        EXPECT_EQ(got, c.toasts) << c.what;
    }
    settings_look_always = look_was;
    settings_first_person = 0;
    hiker_state.first_person = 0;
}

// Back and keys under the menus, first match wins: which screen follows and what the photo viewer
// of the pack shows.
TEST_F(InputFrames, MenuBackAndKeysFirstMatch) {
    const int kEsc = -1, kPadB = -2;
    struct Case {
        const char* what;
        int screen, photo;  // photo: the viewer's index, -1 the grid
        int key;            // an action, or kEsc / kPadB
        int want_screen, want_photo;
    };
    const Case cases[] = {
        {"roster: back to the pause menu", 17, -1, kEsc, 2, -1},
        {"pause: back resumes", 2, -1, kEsc, 1, -1},
        {"pause: the pad's B resumes", 2, -1, kPadB, 1, -1},
        {"map: its own key closes it", 9, -1, ACT_MAP, 1, -1},
        {"journal: the map key does not", 10, -1, ACT_MAP, 10, -1},
        {"pack: the pack key closes it", 6, -1, ACT_PACK, 1, -1},
        {"pack: the gear key does not", 6, -1, ACT_GEAR, 6, -1},
        {"pack: the pad's B is back", 6, -1, kPadB, 1, -1},
        {"viewer: back goes to the roll, not to play", 6, 1, kEsc, 6, -1},
        {"viewer: the pack key keeps the pack open", 6, 1, ACT_PACK, 6, 1},
        {"viewer: left from the first wraps to the last", 6, 0, ACT_LEFT, 6, 2},
        {"viewer: right from the last wraps to the first", 6, 2, ACT_RIGHT, 6, 0},
        {"walked out: back is ignored", 4, -1, kEsc, 4, -1},
        {"creator before a trip: back is ignored", 8, -1, kEsc, 8, -1},
    };
    // The poll reads the real pads, so the test's pad goes in after it.
    auto step = [](int pad_buttons) {
        input_poll();
        pad_inject(0, 1, pad_buttons, 0, 0, 0, 0);
        game_input(1.0f / 60.0f);
    };
    photo_roll.count = 3;
    for (const Case& c : cases) {
        screen_id = c.screen;
        album_state.open = c.photo;
        step(0);
        const int code = c.key == kEsc ? KEY_ESC : c.key >= 0 ? key_bindings.primary[c.key] : 0;
        if (code) key_inject_down(code);
        step(c.key == kPadB ? 1 << PAD_B : 0);
        if (code) key_inject_up(code);
        EXPECT_EQ(screen_id, c.want_screen) << c.what;
        EXPECT_EQ(photo_view_is_open() ? album_state.open : -1, c.want_photo) << c.what;
        step(0);
    }
    album_state.open = -1;
    photo_roll.count = 0;
}

// In play the pad's B is the sit key and never opens the pause menu; Esc does.
TEST_F(InputFrames, PadBInPlayNeverPauses) {
    auto step = [](int pad_buttons) {
        input_poll();
        pad_inject(0, 1, pad_buttons, 0, 0, 0, 0);
        game_input(1.0f / 60.0f);
    };
    step(0);
    step(1 << PAD_B);
    EXPECT_EQ(screen_id, 1);
    EXPECT_EQ(hiker_state.control, 1);
    step(0);
    key_inject_down(KEY_ESC);
    step(0);
    EXPECT_EQ(screen_id, 2);
}

// Which frames run the world step: play and the viewfinder do, except the frame that Esc spends
// on a tip card, the pause menu or lowering the camera; a downed hiker's world keeps going.
TEST_F(InputFrames, EscFramesThatSkipTheWorldStep) {
    struct Case {
        const char* what;
        int screen;
        int card;    // the focused advice card, -1 none
        int downed;  // waiting for help in a party
        bool esc;
        bool world_steps;
        int want_screen;
    };
    const Case cases[] = {
        {"play", 1, -1, 0, false, true, 1},
        {"play, Esc on a tip card: the card closes", 1, 1, 0, true, false, 1},
        {"play, Esc: the pause menu", 1, -1, 0, true, false, 2},
        {"viewfinder", 11, -1, 0, false, true, 11},
        {"viewfinder, Esc: the hands are emptied", 11, -1, 0, true, false, 1},
        {"downed, Esc: the ranger walks you back", 1, -1, 1, true, true, 1},
    };
    pack_counts[18] = 1;
    for (const Case& c : cases) {
        screen_id = c.screen;
        advice_focus = -1;
        frame();
        held_item.kind = c.screen == 11 ? 18 : -1;
        viewfinder_state.up = c.screen == 11;
        viewfinder_state.saved_fov = camera_state.fov;
        advice_focus = c.card;
        party_flags.downed = c.downed;
        party_flags.down_left = 60.0f;
        toast_clear();
        // Solo, the ranger's rescue wakes the hiker at 07:30 before the step.
        clock_hour = 8.0f;
        const float hour = c.downed ? 7.5f : clock_hour;
        if (c.esc) key_inject_down(KEY_ESC);
        frame();
        key_inject_up(KEY_ESC);
        input_poll();
        EXPECT_EQ(clock_hour > hour, c.world_steps) << c.what;
        EXPECT_EQ(screen_id, c.want_screen) << c.what;
        EXPECT_EQ(advice_focus, -1) << c.what;
        if (c.screen == 11 && c.esc) {
            EXPECT_EQ(held_item.kind, -1) << c.what;
            EXPECT_EQ(viewfinder_state.up, 0) << c.what;
        }
        if (c.downed) {
            EXPECT_EQ(party_flags.downed, 0) << c.what;
            ASSERT_GE(toast_lines.count, 1) << c.what;
            EXPECT_EQ(toast_lines.text[0], "A ranger found you and walked you back to your tent.") << c.what;
        }
    }
    held_item.kind = -1;
    viewfinder_state.up = 0;
    pack_counts[18] = 0;
    party_flags.downed = 0;
}

// With the chat line open the back key closes the line, also after turning in for the night; only
// then does it get the hiker up.
TEST_F(InputFrames, BackClosesTheChatLineBeforeGettingUp) {
    party_flags.turned_in = 1;
    chat_open = 1;
    chat_line = "good night";
    frame();
    key_inject_down(KEY_ESC);
    frame();
    EXPECT_EQ(chat_open, 0);
    EXPECT_EQ(party_flags.turned_in, 1);
    EXPECT_EQ(hiker_state.control, 0);
    EXPECT_EQ(screen_id, 1);
    party_flags.turned_in = 0;
    chat_line.clear();
}

}  // namespace
