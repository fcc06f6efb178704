// At a frame a second a key or click is often down and up again between two frames. The game's own
// frame (the poll, then the game half) still sees such a tap as a press in the next frame: it moves the
// hiker, reaches the use dispatcher, opens and closes the pause screen and confirms or clicks in a menu.
// A key let go and pressed again between two frames, or struck twice inside one, is a press each time:
// in the creator's name field and for the action keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hiker/creator.h"
#include "game/hiker/game_input.h"
#include "game/hiker/looks.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hiker/use_dispatch.h"
#include "game/hud/advice.h"
#include "game/camp/world_things.h"
#include "game/life/people.h"
#include "platform/input.h"
#include "platform/window.h"
#include "render3d/gpu/camera.h"
#include "support/sdl_events.h"
#include "tests/game/trip_fixture.h"
#include "ui/bindings.h"
#include "ui/ui_frame.h"
#include "ui/ui_record.h"

namespace {

struct SlowFrames : TripTest {
    Thing snare{};
    void SetUp() override {
        TripTest::SetUp();
        window_open(320, 240, 3, "Tavrin Vero");
        ASSERT_NE(window_handle(), nullptr) << SDL_GetError();
        SDL_SetEventFilter(tvtest::drop_real_focus, nullptr);
        for (int i = 0; i < 5; i++) {
            SDL_Delay(5);
            win_pump();
        }
        window_state.close = 0;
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
        people_topup_hour = clock_hour;
    }
    void TearDown() override { thing_list.clear(); }
    // One slow frame: the events of a second gone by, the poll, then the game half.
    static void frame() {
        input_poll();
        game_input(1.0f / 60.0f);
    }
    static SDL_Scancode scancode(int32_t code) {
        return code == KEY_ESC         ? SDL_SCANCODE_ESCAPE
               : code == KEY_ENTER     ? SDL_SCANCODE_RETURN
               : code == KEY_BACKSPACE ? SDL_SCANCODE_BACKSPACE
                                       : (SDL_Scancode)key_scancode_of(code);
    }
    static void tap(int32_t code) {
        tvtest::push_key(true, scancode(code), 0);
        tvtest::push_key(false, scancode(code), 0);
    }
};

TEST_F(SlowFrames, ATapInsideOneFramesEventsIsAPress) {
    frame();
    ASSERT_EQ(screen_id, 1);
    ASSERT_EQ(hiker_state.speed, 0.0f);

    // Movement: a tap of the forward key starts the hiker walking in the next frame.
    tap(key_bindings.primary[ACT_FORWARD]);
    frame();
    EXPECT_GT(hiker_state.speed, 0.0f);

    // The use: a tap takes back the snare in reach.
    snare = Thing{};
    snare.kind = 9;
    snare.z = -2.0f;
    snare.active = 1;
    snare.reach = 2.5f;
    snare.id = 4;
    snare.owner = -1;
    thing_list.push_back(&snare);
    frame();
    ASSERT_EQ(snare.active, 1);
    tap(key_bindings.primary[ACT_USE]);
    frame();
    EXPECT_EQ(snare.active, 0);

    // The menus: Esc opens the pause screen, Enter and a click reach its widgets, Esc resumes.
    tap(KEY_ESC);
    frame();
    EXPECT_EQ(screen_id, 2);
    tap(KEY_ENTER);
    frame();
    EXPECT_TRUE(ui_input.confirm);
    frame();
    EXPECT_FALSE(ui_input.confirm);
    tvtest::push_button(true, SDL_BUTTON_LEFT);
    tvtest::push_button(false, SDL_BUTTON_LEFT);
    frame();
    EXPECT_TRUE(ui_input.click);
    frame();
    EXPECT_FALSE(ui_input.click);
    tap(KEY_ESC);
    frame();
    EXPECT_EQ(screen_id, 1);
}

// The events of each slow frame for one key: 'd' down, 'u' up.
struct KeyFrames {
    const char* name;
    std::vector<const char*> frames;
    int presses;
};

TEST_F(SlowFrames, EveryPressBetweenTwoFramesCounts) {
    // The creator's name field, focused: each Backspace press takes one character.
    const KeyFrames name_cases[] = {
        {"five quick taps over four frames", {"du", "dudu", "du", "du"}, 5},
        {"two holds of 0.4 s, the second pressed in the frame the first ends", {"d", "ud", "u", ""}, 2},
        {"a hold over three frames", {"d", "", "u"}, 1},
    };
    uirec::reset();
    font_tables_load(fontfix::json(95), uirec::kFontTex);
    screen_id = 8;
    for (const KeyFrames& c : name_cases) {
        SCOPED_TRACE(c.name);
        current_look.name = "Sam Hiker";
        for (const char* f : c.frames) {
            for (const char* e = f; *e; ++e) tvtest::push_key(*e == 'd', SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
            input_poll();
            ui_frame_begin(1.0f / 60.0f);
            ui_input.focus = 0;
            uirec::reset();
            creator_rows(40, 40, 900, 56, 68);
        }
        EXPECT_EQ(current_look.name, std::string("Sam Hiker").substr(0, 9 - c.presses));
    }

    // An action key: the journal opens on one tap and closes on the next, in the frame after.
    screen_id = 1;
    frame();
    const int32_t j = key_bindings.primary[ACT_JOURNAL];
    tap(j);
    frame();
    ASSERT_EQ(screen_id, 10);
    tap(j);
    frame();
    EXPECT_EQ(screen_id, 1) << "the second tap closes the journal";
    // A hold that ends as the next press begins.
    tvtest::push_key(true, scancode(j), 0);
    frame();
    ASSERT_EQ(screen_id, 10);
    tvtest::push_key(false, scancode(j), 0);
    tvtest::push_key(true, scancode(j), 0);
    frame();
    EXPECT_EQ(screen_id, 1);
    tvtest::push_key(false, scancode(j), 0);
    frame();
    EXPECT_EQ(screen_id, 1) << "letting go is no press";

    // Clicks in two frames in a row are two clicks.
    tvtest::push_button(true, SDL_BUTTON_LEFT);
    tvtest::push_button(false, SDL_BUTTON_LEFT);
    frame();
    EXPECT_TRUE(ui_input.click);
    tvtest::push_button(true, SDL_BUTTON_LEFT);
    tvtest::push_button(false, SDL_BUTTON_LEFT);
    frame();
    EXPECT_TRUE(ui_input.click);
    frame();
    EXPECT_FALSE(ui_input.click);
}

}  // namespace
