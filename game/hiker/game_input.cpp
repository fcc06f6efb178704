#include "game/hiker/game_input.h"

#include <cstdio>
#include <string>

#include "game/camp/camp.h"
#include "game/camp/thing_use.h"
#include "game/camp/world_things.h"
#include "game/hud/advice.h"
#include "game/hiker/aim.h"
#include "game/hiker/cameras.h"
#include "game/hiker/hiker.h"
#include "game/hiker/movement.h"
#include "game/hiker/screen_router.h"
#include "game/hiker/use_dispatch.h"
#include "game/hud/hud.h"
#include "game/hud/sound_cues.h"
#include "game/items/album.h"
#include "game/camp/camp_objects.h"
#include "game/items/hand_tools.h"
#include "game/items/items.h"
#include "game/items/radial.h"
#include "game/items/photo_roll.h"
#include "game/items/viewfinder.h"
#include "game/quests/quests.h"
#include "game/life/valley.h"
#include "game/trip/toast.h"
#include "game/trip/trip_start.h"
#include "game/trip/world_step.h"
#include "party/marks.h"
#include "party/party_sync.h"
#include "party/pump.h"
#include "party/net_role.h"
#include "party/party_lobby.h"
#include "party/party_play.h"
#include "party/party_hooks.h"
#include "party/party_life.h"
#include "platform/input.h"
#include "platform/window.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"
#include "ui/bindings.h"
#include "ui/quality.h"
#include "ui/settings.h"
#include "ui/settings_screen.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"
#include "party/handshake.h"

float frame_time = 0.0f;
int camera_ready = 0;
int pack_page = 0;

static const int ITEM_CAMERA = 18;

bool back_edge(int screen) {
    if (key_pressed(KEY_ESC)) return true;
    if (pad_menu_pressed(PAD_START)) return true;
    return screen != 1 && pad_menu_pressed(PAD_B);
}

void shutter_press() {
    if (hiker_state.swimming) {
        toast("Not from the water.");
        return;
    }
    if (held_item.kind != ITEM_CAMERA) {
        toast("Hold the camera (1-6, or the pack) to take photographs.");
        return;
    }
    photo_shutter(-1);
}

void pack_open(int page) {
    pack_page = page;
    screen_id = 6;
    ui_screen_reset(6);
    hiker_state.control = 0;
    input_cursor_mode_set(0);
    sound_click();
}

void graphics_apply() {
    settings_snapshot_clear();
    // A changed renderer takes a restart: the first leave saves and asks, the next one goes.
    if (settings_restart_pending) {
        settings_restart_pending = 0;
        settings_restart_declined = 1;
    } else if (renderer_changed() && !settings_restart_declined) {
        // Unsaved, the renderer would not change on a restart: the screen stays, its footer says why.
        if (!settings_save()) {
            settings_restart_declined = 1;
            return;
        }
        settings_restart_pending = 1;
        return;
    }
    if (!renderer_changed()) settings_restart_declined = 0;
    // A failed write keeps the screen open once, its footer saying so; leaving again goes.
    const int told = settings_save_failed;
    if (!settings_save() && !told) return;
    settings_apply();
    lighting_rebuild();
    screen_id = settings_return_screen;
    ui_screen_reset(screen_id);
    cursor_mode_refresh();
}

// Screen change with the widget reset, the hiker let go and the cursor shown.
void menu_open(int screen) {
    screen_id = screen;
    ui_screen_reset(screen);
    hiker_state.control = 0;
    cursor_mode_refresh();
    sound_click();
}

static void viewfinder_branch(float dt, bool back) {
    aim_outline_clear();
    if (back) {
        hold_item(-1);
        return;
    }
    viewfinder_input(dt);
    world_step_fixed(dt);
    sound_ambient_update(dt);
}

static void menu_branch(float dt, bool back) {
    HikerState& h = hiker_state;
    h.control = 0;
    aim_outline_clear();
    world_step_fixed(dt);
    sense_fade_tick(dt);
    const int s = screen_id;
    if (s == 0 || s == 4 || s == 5 || s == 16)
        title_camera(dt);
    else if (s == 8 && creator_return_screen == 2)
        camera_orbit_update(dt);
    else if (s == 8 || s == 18 || s == 19)
        creator_camera();
    else
        hiker_input(dt);

    const int now = screen_id;
    if (now == 2 && back) {
        play_screen_enter();
        return;
    }
    if (now == 17 && back) {
        screen_id = 2;
        ui_screen_reset(2);
        return;
    }
    // A key being bound on the Controls page takes Esc as well.
    const bool b = back && ui_input.capture < 0;
    if (party_screen_exits_to_title(now) && b) {
        if (now == 19 && net_role == 2) {
            join_screen_act(2);
            return;
        }
        title_return();
        return;
    }
    if (now == 8 && b && creator_return_screen > 0) {
        creator_close_to_return();
        return;
    }
    if (now == 6 && photo_view_is_open()) {
        if (b)
            photo_view_close();
        else if (action_pressed(ACT_LEFT) || key_pressed(KEY_LEFT))
            photo_view_step(-1);
        else if (action_pressed(ACT_RIGHT) || key_pressed(KEY_RIGHT))
            photo_view_step(1);
        ui_key_capture();
        return;
    }
    if (b && (now == 15 || now == 6 || now == 7 || now == 9 || now == 10 || now == 13 || now == 14)) {
        play_screen_enter();
        return;
    }
    if ((now == 9 && action_pressed(ACT_MAP)) || (now == 10 && action_pressed(ACT_JOURNAL)) ||
        (now == 6 && action_pressed(ACT_PACK))) {
        play_screen_enter();
        return;
    }
    if (now == 3 && b) {
        if (hdr_calibration_is_open)
            settings_subpage_close();
        else
            graphics_apply();
        return;
    }
    ui_key_capture();
}


// The action keys of ordinary play, each on its press, in a fixed order.
static void action_keys() {
    if (action_pressed(ACT_PACK)) pack_open(0);
    if (action_pressed(ACT_GEAR)) pack_open(2);
    if (action_pressed(ACT_PACK_UP)) campobj_pack_input();
    if (net_in_session() && action_pressed(ACT_TALK)) {
        chat_open = 1;
        chat_line.clear();
    }
    if (net_in_session() && action_pressed(ACT_PARTY_MARK)) mark_send();
    if (net_in_session() && vote_state.left > 0.0f && vote_state.answer == -1) {
        if (action_pressed(ACT_VOTE_YES)) vote_answer(true);
        if (action_pressed(ACT_VOTE_NO)) vote_answer(false);
    }
    if (action_pressed(ACT_MAP)) menu_open(9);
    if (action_pressed(ACT_JOURNAL)) menu_open(10);
    // Keys 1 to 9 put a carried tool in the hand while the tool wheel is closed.
    if (!radial_state.open)
        for (int code = '1'; code <= '9'; ++code)
            if (key_code_pressed(code)) hud_quick_slot_select(code - '1');
    if (action_pressed(ACT_SIT)) {
        if (ride_mode != 0)
            vehicle_get_off();
        else
            hiker_sit();
    }
    if (action_pressed(ACT_TRACKING)) sense_ground_toggle();
    if (action_pressed(ACT_GLASS)) sense_grows_toggle();
    if (action_pressed(ACT_MARK_MAP)) map_quick_mark();
    if (action_pressed(ACT_LIGHT)) light_toggle();
    if (action_pressed(ACT_RADIO)) radio_toggle();
    if (action_pressed(ACT_PHOTO)) shutter_press();
    if (action_pressed(ACT_FIRST_PERSON)) view_toggle();
    if (action_pressed(ACT_MOUSE_CAPTURE)) {
        settings_look_always = !settings_look_always;
        cursor_mode_refresh();
        const std::string key = binding_text(ACT_MOUSE_CAPTURE);
        if (settings_look_always)
            toast(("Mouse captured (" + key + " frees it).").c_str());
        else
            toast(("Mouse free: hold the left button to look (" + key + " captures it).").c_str());
    }
}

static void play_branch(float dt, bool back) {
    HikerState& h = hiker_state;
    // Down or turned in or typing a chat line: no movement, use or action keys.
    if (party_life_input(dt, back)) {
        world_step_fixed(dt);
        sound_ambient_update(dt);
        return;
    }
    // Esc on an open advice card closes the card, not the game.
    if (back && advice_focus != -1) {
        advice_focus = -1;
        sound_click();
        return;
    }
    if (back) {
        radial_state.open = 0;
        screen_id = 2;
        h.control = 0;
        cursor_mode_refresh();
        return;
    }
    h.control = 1;
    // A click that chose on the wheel is not also a use.
    const bool wheel_was_open = radial_state.open;
    radial_update(dt);
    hiker_input(dt);
    const bool use_pressed = !wheel_was_open && !radial_state.open && action_pressed(ACT_USE);
    // A hand up to a downed teammate takes the use key while it is held. The use acts on last
    // frame's aim: this frame's comes later.
    if (downed_help_hold(dt, action_down(ACT_USE) != 0)) {
        if (use_pressed) uselog_write(("use: swallowed by a hand up to " + std::to_string(downed_nearest())).c_str());
    } else if (use_pressed) {
        use_dispatch();
    }
    hold_use_tick(dt);
    advice_key_cycle();
    action_keys();
    camera_ready = held_item.kind == ITEM_CAMERA && (action_down(ACT_PHOTO) || pad_button(0, PAD_RTRIGGER));
    mode_hints();

    if (frame_count % 30 == 0 && dev_switch_set("R3D_PADDBG")) {
        const PadState& pad = input_state.pads[0];
        printf("paddbg: pad %d raw %d mask %d prev %d pad_sneak %d c %d sneak %d speed %d can_run %d run_latch %d "
               "toggle %d\n",
               pad.connected ? 1 : 0, pad.buttons >> PAD_LSTICK & 1, pad_menu.now, pad_menu.before, pad_sneak_toggle,
               key_down('c') ? 1 : 0, h.sneaking, (int)(h.speed * 100.0f), can_run, h.run_latch, settings_run_toggle);
    }
    if (h.walk_script == 4 && h.clock > 0.3f) {
        h.walk_script = 0;
        thing_use_claimed(usable_thing());
    }
    aim_update();
    legend_cues_tick();
    world_step_fixed(dt);
    autosave_tick(dt);
    sense_fade_tick(dt);
    sound_ambient_update(dt);
}

void game_input(float dt) {
    frame_time = dt;
    pad_menu_edges();
    action_mouse_sample();
    ui_frame_begin(dt);
    net_update(dt);
    party_frame_sync(dt);
    const bool back = back_edge(screen_id);
    if (screen_id == 11)
        viewfinder_branch(dt, back);
    else if (screen_id == 1) {
        play_branch(dt, back);
        // The press that opened a screen from play is spent: the new screen's widgets, drawn later in
        // this frame, do not take it as well (a use click would press what lies under the pointer).
        if (screen_id != 1) {
            ui_input.click = ui_input.confirm = ui_input.space = false;
            ui_input.step_x = ui_input.step_y = 0;
        }
    } else
        menu_branch(dt, back);
}
