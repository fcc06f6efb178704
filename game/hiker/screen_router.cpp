/*
 * Draws the current screen each frame and acts on what its buttons return. screen_id is the shared
 * state: screen_router dispatches on it, and the step functions change it through screen_go or
 * play_screen_enter. Settings and the creator remember where to go back to, since they open from
 * more than one place. Ways out of a trip pass through leave_saved, so a failed save holds the
 * player back once. Two cameras for the title and the creator, and the save on closing the window,
 * complete it.
 */
#include "game/story/surveys.h"
#include "game/hiker/screen_router.h"

#include <cmath>

#include "game/camp/camp_layout.h"
#include "game/camp/pitches.h"
#include "game/camp/world_things.h"
#include "game/camp/storage_screen.h"
#include "game/hiker/cameras.h"
#include "game/hiker/creator.h"
#include "game/hiker/game_input.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hud/advice.h"
#include "game/hud/hud.h"
#include "game/hud/sound_cues.h"
#include "game/items/pack_screen.h"
#include "game/items/photo_roll.h"
#include "game/items/viewfinder.h"
#include "game/life/valley.h"
#include "game/quests/journal.h"
#include "game/quests/house.h"
#include "game/trip/needs.h"
#include "game/trip/collapse.h"
#include "game/trip/toast.h"
#include "game/trip/profile.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "party/marks.h"
#include "party/net_role.h"
#include "party/party_lobby.h"
#include "party/party_play.h"
#include "party/party_roster.h"
#include "platform/input.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "render3d/models/actor.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/sun.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/app.h"
#include "services/telemetry.h"
#include "ui/frame_pacing.h"
#include "ui/screens.h"
#include "ui/settings.h"
#include "ui/settings_screen.h"
#include "ui/ui_frame.h"
#include "party/handshake.h"
#include "party/players.h"

int screen_id = 0;
int settings_return_screen = 0;
// 0 means that the creator stands at the start of a new trip; above 0 it is the screen to go back
// to, such as 2 for the pause menu.
int creator_return_screen = 0;
int photo_save_request = -1;
float title_orbit_angle = 0.0f;

static const float PI = 3.14159265358979f;

// Changing screens through here also resets the new screen's interface state, which setting
// screen_id alone would not do.
static void screen_go(int screen) {
    screen_id = screen;
    ui_screen_reset(screen);
}

void title_return() {
    sound_click();
    if (net_role == 4) net_role = 0;
    saved_trip_summary();
    screen_go(0);
    input_cursor_mode_set(0);
}

// A profile that could not be written keeps the creator open once, its footer saying so; leaving
// again goes on without it.
static bool profile_saved() {
    // Read before the write, because afterwards the flag would already tell of this attempt and
    // the first failure would let the player go.
    const int told = profile_write_failed;
    return profile_write() || told;
}

// The look is applied and sent before the screen changes, and the return screen is cleared last
// because screen_go still needs it.
void creator_close_to_return() {
    if (!profile_saved()) return;
    look_apply();
    net_send_look();
    screen_go(creator_return_screen);
    creator_return_screen = 0;
}

static void title_step() {
    const int r = title_menu();
    // The menu has been drawn by now, but its choice is dropped while the dialog stands over it.
    if (safe_mode_dialog_showing()) return;
    switch (r) {
    case 1:
        sound_click();
        // When resuming fails, the player stays on the title and the summary is read again to
        // match what is on disk.
        if (!trip_resume()) saved_trip_summary();
        break;
    case 2:
        sound_click();
        trip_restart();
        break;
    case 3:
        sound_click();
        settings_return_screen = 0;
        screen_go(3);
        break;
    case 4:
        telemetry_app_quit("menu");
        quit_flag = 1;
        break;
    case 5: party_screen_enter(18); break;
    case 6: party_screen_enter(19); break;
    default: break;
    }
}

// A save on the way out that failed (it said so) keeps the player in the trip once; leaving again
// leaves without it.
static int leave_save_failed = 0;

bool leave_saved() {
    // The save is tried on every call. The first failure returns false and goes back to play; a
    // second in a row returns true. Either way of returning true clears the flag, so a later trip
    // gets its own warning.
    if (trip_save() || leave_save_failed) {
        leave_save_failed = 0;
        return true;
    }
    leave_save_failed = 1;
    play_screen_enter();
    return false;
}

static void pause_step() {
    switch (pause_menu()) {
    case 1:
        sound_click();
        play_screen_enter();
        break;
    case 2:
        if (party_mode == 2) break;
        sound_click();
        // Only success is announced here, as a failed save has already said so.
        if (trip_save()) toast("Trip saved.");
        play_screen_enter();
        break;
    case 3:
        sound_click();
        settings_return_screen = 2;
        screen_go(3);
        break;
    case 4:
        // In a party, leaving goes through the party's own button, and this branch neither saves
        // nor returns to the title itself.
        if (party_active() || net_in_session()) {
            party_leave_button();
            break;
        }
        sound_click();
        if (leave_saved()) title_return();
        break;
    case 5:
        // The save comes before the party is left and the quit flag is set, so a first failure
        // leaves the session untouched.
        if (!leave_saved()) break;
        if (net_in_session()) party_quit("quit");
        telemetry_app_quit("pause_menu");
        quit_flag = 1;
        break;
    case 6:
        sound_click();
        screen_go(10);
        break;
    case 7:
        sound_click();
        // A downed player is not put back into play, though unstuck still runs.
        if (!party_flags.downed) play_screen_enter();
        unstuck();
        break;
    case 9:
        sound_click();
        party_roster_open();
        break;
    case 10:
        sound_click();
        creator_return_screen = 2;
        screen_go(8);
        break;
    default: break;
    }
}

static void creator_step() {
    if (!creator_screen()) return;
    sound_click();
    // On a first failed write the creator stays open, and nothing below has happened yet.
    if (!profile_saved()) return;
    telemetry_hiker_customized();
    if (creator_return_screen > 0) {
        look_apply();
        net_send_look();
        screen_go(creator_return_screen);
        creator_return_screen = 0;
        return;
    }
    trip_start_next_arc();
    // The trip has to be started before hosting. The flag is cleared first so that a later visit
    // to the creator does not host again.
    if (host_pending) {
        host_pending = 0;
        host_screen_start();
    }
}

static void end_step(int screen) {
    const int r = end_screens(screen == 4 ? 0 : 1);
    if (r != 1 && r != 2) return;
    sound_click();
    if (screen == 4)
        rescue_wake();
    else
        play_screen_enter();
    // By now the end screen has been left for play, so the trip is saved in that state and not as
    // still ended. If the save fails, the player simply remains in play.
    if (r == 2) {
        if (!leave_saved()) return;
        saved_trip_summary();
        screen_go(0);
        cursor_mode_refresh();
    }
}

// Runs once a frame. Between overlay_begin and overlay_end it draws one screen, then the frame
// counter, and closes the interface frame.
void screen_router() {
    // A pending photo takes the frame before any interface is drawn over it.
    photo_save_pending(gl_window.width, gl_window.height);
    overlay_begin();
    // Away from play no HUD is drawn, so its recorded rectangles are dropped rather than left
    // stale.
    if (screen_id != 1) hud_layout_count = 0;
    // The menus keep their texts readable in a small window, as the HUD does.
    const int32_t kept_min = font_min_size;
    if (screen_id == 0 || screen_id == 2 || screen_id == 3 || screen_id == 8) font_min_size = font_readable_px;
    switch (screen_id) {
    case 0: title_step(); break;
    case 1:
        hud_draw();
        advice_screen();
        break;
    case 2: pause_step(); break;
    case 3:
        if (settings_screen_draw()) {
            sound_click();
            graphics_apply();
        }
        break;
    case 4:
    case 5: end_step(screen_id); break;
    case 6:
        // Advances held crafting before the pack is drawn, so the screen shows this frame's
        // progress.
        craft_hold_tick(frame_time);
        if (pack_screen()) {
            sound_click();
            play_screen_enter();
        }
        break;
    case 7:
        if (vendor_screen()) {
            sound_click();
            vendor_current = -1;
            play_screen_enter();
            // Comes after the return to play, so the trip is not saved with the vendor still open.
            if (autosave_enabled()) trip_save();
        }
        break;
    case 8: creator_step(); break;
    case 9:
        if (map_screen_draw()) {
            sound_click();
            play_screen_enter();
        }
        break;
    case 10:
        if (journal_screen()) {
            sound_click();
            play_screen_enter();
        }
        break;
    case 11: viewfinder_screen(); break;
    case 13:
        if (house_screen()) {
            sound_click();
            play_screen_enter();
        }
        break;
    case 14:
        if (survey_summary_screen()) {
            sound_click();
            play_screen_enter();
        }
        break;
    case 15:
        if (storage_screen()) {
            sound_click();
            play_screen_enter();
            if (autosave_enabled()) trip_save();
        }
        break;
    case 16:
        if (party_over_screen()) party_over_to_title();
        break;
    case 17:
        switch (party_roster_screen()) {
        case 1:
            sound_click();
            screen_go(2);
            break;
        case 2: party_leave_button(); break;
        default: break;
        }
        break;
    case 18: host_screen_act(host_screen()); break;
    case 19: join_screen_act(join_screen()); break;
    default: break;
    }
    // The handler above may have changed the screen, so this goes by the one now set. On the frame
    // that enters play the layout is still empty and top stays -1.
    if (screen_id == 1) {
        // Over the HUD the frame counter stands below the tracker, clear of its heading.
        int top = -1;
        for (int i = 0; i < hud_layout_count; ++i)
            if (hud_layout[i].piece == HUD_PIECE_TRACKER) top = hud_layout[i].y + hud_layout[i].h + ui_px(8);
        int rect[4];
        fps_overlay(top, rect);
        hud_layout_add(HUD_PIECE_FPS, rect[0], rect[1], rect[2], rect[3]);
    } else {
        fps_overlay();
    }
    ui_frame_end();
    // The raised minimum is meant for this frame's menu alone; without this, it would leak into
    // later text.
    font_min_size = kept_min;
    overlay_end();
}

void title_camera(float dt) {
    // A full circle takes about 105 s.
    title_orbit_angle += 0.06f * dt;
    // The camera may run while another screen is up, so the morning light is set on the title
    // alone.
    if (screen_id == 0) sky_set_hour(8.2f);
    // Without a ring object the stored camp position serves, with its height taken from the
    // terrain.
    const Thing* ring = camp_ring.thing;
    const float fx = ring ? ring->x : camp_ring.x, fz = ring ? ring->z : camp_ring.z;
    const float fy = ring ? ring->y : terrain_height(fx, fz);
    const float x = fx + 11.0f * std::sin(title_orbit_angle), z = fz + 11.0f * std::cos(title_orbit_angle);
    // Measured from the ground under the camera, so that the orbit rises over hills instead of
    // cutting through them. The pitch then aims 1 m above the ring.
    const float y = terrain_height(x, z) + 2.6f;
    const float dx = fx - x, dz = fz - z;
    camera_state.position = Vec3{x, y, z};
    camera_state.yaw = std::atan2(-dx, -dz);
    camera_state.pitch = std::atan2(fy + 1.0f - y, std::sqrt(dx * dx + dz * dz));
    camera_update();
}

void creator_camera() {
    HikerState& h = hiker_state;
    sky_set_hour(10.5f);
    // Faces the hiker along the sun's direction vector, or keeps the present yaw when there is
    // none.
    const float yaw = sun_state.dir ? std::atan2(-sun_state.dir[0], -sun_state.dir[2]) : h.yaw;
    h.yaw = yaw;
    // The hiker stands 3.2 m out from the own tent along the facing and 1.6 m to its left.
    const int own = camp_pitches.own;
    // The index is checked against the slots before use. Without an own tent the hiker stays where
    // he stands.
    const Thing* tent = camp_pitches.made && own >= 0 && own < CAMP_PITCHES ? camp_pitches.slot[own].tent : nullptr;
    if (tent) {
        h.x = tent->x - 3.2f * std::sin(yaw) - 1.6f * std::cos(yaw);
        h.z = tent->z - 3.2f * std::cos(yaw) + 1.6f * std::sin(yaw);
        h.y = hiker_ground_height(h.x, h.z);
    }
    // Places the actor and its matrix directly, so the model matches the position just set without
    // a movement step.
    if (h.actor) {
        h.actor->x = h.x;
        h.actor->y = h.y;
        h.actor->z = h.z;
        h.actor->yaw = yaw;
        if (h.actor->mat) mat4_model((Mat4*)h.actor->mat, h.x, h.y, h.z, yaw, h.actor->scale);
    }
    const float w = (float)ui_screen_w();
    float shift = 0.0f;
    // Moves the camera sideways so that the hiker stands clear of the panel; the test avoids
    // dividing by a zero width. A panel of 400 with a margin of 32 on a width of 1920, at aspect
    // 16:9, gives about 0.52 m.
    if (w > 0.0f)
        shift = ((float)creator_panel_width() + (float)(int)(32.0f * ui_scale)) / w * 3.4f * 0.384f * camera_state.aspect;
    // The camera stands 3.4 m in front of the hiker and looks back, hence the half turn.
    camera_state.yaw = yaw + PI;
    camera_state.pitch = -0.04f;
    camera_state.position = Vec3{h.x - 3.4f * std::sin(yaw) + shift * std::cos(yaw + PI), h.y + 1.05f,
                                 h.z - 3.4f * std::cos(yaw) - shift * std::sin(yaw + PI)};
    camera_update();
}

// True lets the window close. The title, the party screens listed here and a creator that leads
// into a new trip close without saving, as does party mode 2. Elsewhere a first failed save
// returns false and keeps the window open; closing again goes through.
bool trip_save_on_close() {
    const int s = screen_id;
    if (s == 0 || s == 16 || s == 18 || s == 19 || (s == 8 && creator_return_screen == 0)) return true;
    if (party_mode == 2) return true;
    if (!leave_saved()) return false;
    telemetry_app_quit("window");
    return true;
}
