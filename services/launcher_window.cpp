// The launcher window: the front page, its Settings page, the rescue and crash pages, the child
// game it starts and waits for, and the developer automation of the launcher.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/hud/sound_cues.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/window.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "render3d/vk/gvk.h"
#include "runtime/args.h"
#include "runtime/devcam.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "services/boot_counter.h"
#include "services/launcher.h"
#include "services/telemetry.h"
#include "services/update.h"
#include "services/version.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/screens.h"
#include "ui/settings.h"
#include "ui/settings_screen.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/video_page.h"
#include "ui/widgets.h"

LauncherState launcher = {0, -1, -1, 0, 0, 0, 0, 0, -1, 0, 0, nullptr, 0};

static const char* const kTitle = "Tavrin Vero";

// Flushed line by line, so that a script reading the output sees each line as it happens.
void launcher_log(const std::string& text) {
    printf("%s\n", text.c_str());
    fflush(stdout);
    if (dev_switch_set("R3D_LAUNCHER_LOG")) {
        std::string line = text + "\n";
        file_append(dev_switch_value("R3D_LAUNCHER_LOG"), line);
    }
}

// Launcher pages use screen numbers from 100 up, page 1 being 101, which keeps them apart from the
// settings sub-screen's 3.
void launcher_page_set(int page) {
    launcher.page = page;
    ui_screen_reset(100 + page);
}

float launcher_frame_dt() {
    const uint64_t now = clock_us();
    // Zero marks a first frame with nothing to measure from, so it gets a fixed step of 1088 /
    // 65536, about 0.0166 s. launcher_wait_game sets it back to zero, so the time the game ran is
    // not taken for a frame.
    if (launcher.last_us == 0) {
        launcher.last_us = now;
        return 1088.0f / 65536.0f;
    }
    float dt = (float)(now - launcher.last_us) / 1000000.0f;
    launcher.last_us = now;
    // Held between 4 and 50 ms: after a stall of one second the interface moves on by 0.05 s and
    // does not jump.
    if (dt < 0.004f) dt = 0.004f;
    if (dt > 0.05f) dt = 0.05f;
    return dt;
}

std::string launcher_video_summary() {
    static const char* const dlss_names[5] = {"Off", "DLAA", "Quality", "Balanced", "Performance"};
    std::string s;
    // The table has five names, so a setting above 4 shows "Off" and is not used as an index.
    // Renderer 1 with setting 2 gives "Vulkan, DLSS Quality"; with setting 0 it gives plain
    // "Vulkan".
    if (settings_renderer == 1 && settings_dlss > 0)
        s = std::string("Vulkan, DLSS ") + (settings_dlss <= 4 ? dlss_names[settings_dlss] : "Off");
    else
        s = settings_renderer == 1 ? "Vulkan" : "OpenGL";
    if (settings_renderer == 1 && settings_hdr_out) s += ", HDR";
    if (settings_full) return s + ", full screen";
    return s + ", " + window_size_text(settings_win) + " window";
}

static void settings_write_unless_unkept() {
    // While safe mode runs with settings the player has not kept, the file is left alone, so their
    // own settings survive the rescue.
    if (!safe_mode_unkept()) file_write_atomic(settings_path(), json_write(settings_to_json()));
    telemetry_video_settings();
}

static void launcher_shot(const char* path) {
    if (gpu_backend == 2)
        gvk_screenshot(path);
    else
        gl_screenshot_ppm(path);
}

// The update test's pending screenshot and line, on the frame about to be presented.
static void launcher_update_shot() {
    if (!launcher.update_shot) return;
    launcher_shot(launcher.update_shot);
    // The closing picture also ends the launcher, which is why it is acted on here, after the
    // picture, and not where it was asked for.
    if (launcher.update_shot_end) {
        printf("update test: stopped - %s\n", update_run.fail_reason.c_str());
        launcher.result = 0;
    } else {
        printf("update test: %s - %s\n", update_status_text().c_str(), update_progress_detail().c_str());
    }
    fflush(stdout);
    // Cleared so that one request gives one picture.
    launcher.update_shot = nullptr;
}

static void window_bind_clear(int depth) {
    const int W = gl_window.width, H = gl_window.height;
    if (gpu_backend == 2)
        gvk_fb_bind(0);
    else
        gpu_fb_bind(gpu_default_fb());
    gpu_viewport(0, 0, W, H);
    gpu_clear_color(2818, 5636, 8716, 65536);
    // 0x4000 clears colour and 0x100 depth. Waiting frames draw nothing and clear colour alone.
    gpu_clear(depth ? (0x4000 | 0x100) : 0x4000);
}

void launcher_backdrop() {
    const int W = ui_screen_w(), H = ui_screen_h();
    const float a = ui_fade;
    // A picture that failed to load is -1 and is skipped; the gradient and top bar are still
    // drawn.
    if (launcher.backdrop > 0) {
        // The 16:9 picture covers the window and the excess is cut off evenly. At 1920 x 1200 the
        // width gives a height of 1080, too little, so the height becomes 1200 and the width 2133,
        // with the left edge at -106.
        int bw = W, bh = W * 9 / 16;
        if (bh < H) {
            bh = H;
            bw = H * 16 / 9;
        }
        overlay_image(launcher.backdrop, (W - bw) / 2, (H - bh) / 2, bw, bh, 1.0f);
    }
    if (ui_theme.grad) ui_gradient(0, 0, W * 58 / 100, H, 13, 0.82f * a, false);
    ui_box_rgba(0, 0, W, ui_px(5), ui_palette[3][0], ui_palette[3][1], ui_palette[3][2], a);
}

static void tooltip_if_focused(int id, const char* text) {
    if (ui_input.focus == id) {
        ui_input.tip_title = text;
        ui_input.tip_line.clear();
    }
}

// Draws pages 0, 2 and 3; launcher_frame handles page 1. The buttons for starting and quitting
// just set launcher.result, which launcher_run acts on once the frame is finished. The y position
// runs down the column, so a row added here pushes the later ones down.
void launcher_page() {
    const int W = ui_screen_w(), H = ui_screen_h();
    const float a = ui_fade;
    const int x = ui_px(120);
    ui_text(x, ui_px(110), ui_px(30), "A season at the Bells", 3, a);
    const int big = ui_px(118);
    text_draw(x + ui_px(4), ui_px(154), big, kTitle, 0.0f, 0.0f, 0.0f, 0.6f * a);
    ui_text(x, ui_px(150), big, kTitle, 4, a);
    const std::string version = std::string("Version ") + game_version;
    ui_text(x, ui_px(290), ui_px(22), version.c_str(), 5, a);
    const int bw = ui_px(440), bh = ui_px(56), step = ui_px(68);
    // The subtitle keeps to the buttons' column, beside the backdrop's peaks: two lines above Play.
    const float* sc = ui_palette[5];
    text_draw_wrapped(x, ui_px(312), ui_px(18), bw,
                      translate("Launcher - the game opens in its own window when you press Play"), sc[0], sc[1],
                      sc[2], 0.85f * a);

    int y = ui_px(360);
    if (launcher.page == 0) {
        if (ui_button(x, y, bw, bh, "Play", ui_icon_index("tent"), true, true)) {
            sound_click();
            launcher.result = 1;
        }
        y += step;
        if (ui_button(x, y, bw, bh, "Rescue mode", ui_icon_index("heart"), true, false)) {
            sound_click();
            launcher.result = 2;
        }
        // The button just drawn has the id count - 1, so this call must come directly after it,
        // before another widget is added.
        tooltip_if_focused(ui_input.count - 1,
                           "Starts the game with safe graphics settings, for when it will not start or shows nothing.");
        y += step;
    } else {
        std::string msg;
        if (launcher.page == 2)
            msg = "Tavrin Vero did not start properly the last two times. Rescue mode starts it with safe graphics "
                  "settings; nothing is saved unless you keep them.";
        else
            msg = "Tavrin Vero closed unexpectedly (code " + std::to_string(launcher.exit_code) +
                  "). If it happens again, rescue mode starts it with safe graphics settings; nothing is saved unless "
                  "you keep them.";
        const float* c = ui_palette[7];
        const int bottom = text_draw_wrapped(x, y, ui_px(22), bw, translate(msg.c_str()), c[0], c[1], c[2], a);
        // The message wraps to a different number of lines in each language, so the buttons start
        // from the bottom it returns.
        y = bottom + ui_px(20);
        if (ui_button(x, y, bw, bh, "Start in rescue mode", ui_icon_index("heart"), true, true)) {
            sound_click();
            launcher.result = 2;
        }
        y += step;
        if (ui_button(x, y, bw, bh, "Try again", ui_icon_index("tent"), true, false)) {
            sound_click();
            launcher.result = 1;
        }
        y += step;
    }
    if (ui_button(x, y, bw, bh, "Settings", ui_icon_index("menu"), true, false)) {
        sound_click();
        settings_tab = 0;
        // Takes effect in the next frame; the rest of this page is still drawn in the current one.
        launcher_page_set(1);
    }
    y += step;
    const int quit_top = y;
    if (ui_button(x, y, bw, bh, "Quit", ui_icon_index("cross"), true, false)) {
        launcher.result = 0;
        telemetry_app_quit("launcher");
    }
    int ly = lang_picker_row(x, quit_top + ui_px(80), bw, bh);
    // The old value is kept for comparison, so the settings file is written when the toggle
    // changes and not every frame.
    const int shown = settings_launcher;
    settings_launcher = ui_toggle(x, ly, bw, bh, "Show this launcher at start", settings_launcher);
    if (settings_launcher != shown) settings_write_unless_unkept();

    const std::string starts = "Starts on " + launcher_video_summary();
    const char* note = nullptr;
    if (telemetry.notice && settings_telemetry && telemetry_enabled()) {
        note = "Tavrin Vero shares play statistics to get better. Settings, Game turns it off.";
        // The frame counter rises after drawing, so 1 is the second frame. It is not reset after a
        // game ends, so one launcher run counts the notice at most once.
        if (launcher.frames == 1) telemetry_notice_count();
    } else if (!settings_launcher) {
        note = "Hidden next time. Turn it back on in Settings, Game.";
    }
    ui_text(x, H - ui_px(74), ui_px(20), starts.c_str(), 5, a);
    // At full strength: the dim colour faded further does not read against the backdrop.
    if (note) ui_text(x, H - ui_px(46), ui_px(18), note, 5, a);
    update_poll();
    int title_w = text_width(big, kTitle) + ui_px(4);
    // The update panel stands to the right of the title or the button column, whichever is wider.
    if (title_w < bw) title_w = bw;
    update_panel(x + title_w + ui_px(40), H - ui_px(90));
    (void)W;
}

void launcher_frame(float dt) {
    telemetry_tick();
    window_bind_clear(1);
    overlay_begin();
    ui_frame_begin(dt);
    // The launcher raises the smallest font size for its own drawing and must put the old value
    // back before leaving the frame.
    const int32_t kept_min = font_min_size;
    font_min_size = font_readable_px;
    launcher_backdrop();
    const int esc = key_pressed(KEY_ESC);
    if (launcher.page == 1) {
        // Read before ui_key_capture, which may end the capture in this very frame. Otherwise the
        // Esc that cancels a key capture would also close the page.
        const int capturing = ui_input.capture >= 0;
        ui_key_capture();
        // Esc on this sub-page goes back one level, to the settings, and not out to the front
        // page.
        if (video_subpage == 2 && !capturing && esc) {
            settings_subpage_close();
            settings_write_unless_unkept();
            ui_screen_reset(3);
        } else if (settings_screen_draw() || (esc && !capturing)) {
            sound_click();
            settings_write_unless_unkept();
            settings_snapshot_clear();
            launcher_page_set(0);
        }
    } else {
        launcher_page();
    }
    ui_frame_end();
    font_min_size = kept_min;
    overlay_end();
    gpu_blend(0);
    gpu_depth_test(1);
    if (launcher.shot_frame >= 0 && launcher.frames == launcher.shot_frame) {
        // While the update check is in state 1 the target moves on by one each frame, so the
        // picture waits until the check has left that state.
        if (update_check_state == 1) {
            launcher.shot_frame += 1;
        } else {
            const char* path = "build/launcher.ppm";
            launcher_shot(path);
            launcher_log(std::string("launcher: shot ") + path);
            launcher.result = 0;
        }
    }
    launcher_update_shot();
    gpu_present();
}

// Returns 0 when the program's path is unknown or the spawn gives a negative slot. launcher_run
// then leaves its loop with the choice still in launcher.result.
int launcher_play(int rescue) {
    const std::string& exe = program_exe_path();
    if (exe.empty()) return 0;
    std::vector<std::string> args = {"--play"};
    if (rescue) args.push_back("--safe-mode");
    launcher.child = process_spawn(exe, args);
    Val p = json_object();
    json_object_set(p, "mode", json_str(rescue ? "rescue" : "play"));
    telemetry_event("launcher_play", p);
    launcher_log("launcher: started the game (" + std::to_string(launcher.child) + ")");
    return launcher.child >= 0;
}

void launcher_wait_frame() {
    window_bind_clear(0);
    gpu_present();
}

// Blocks until the game ends or the launcher's window is closed. Returns 1 when the launcher
// should end too, and 0 after a nonzero exit code, with the window shown again for the crash page.
int launcher_wait_game() {
    window_hide();
    int code;
    for (;;) {
        if (!input_polled) input_poll();
        if (!window_is_open()) {
            // The slot is given up without waiting for the game's exit code, so no crash is
            // reported on this path.
            process_release(launcher.child);
            launcher.child = -1;
            return 1;
        }
        code = process_exit_code(launcher.child);
        // A negative code means the game is still running.
        if (code >= 0) break;
        telemetry_tick();
        launcher_wait_frame();
        sleep_whole_ms(15000);
    }
    process_release(launcher.child);
    launcher.child = -1;
    launcher.exit_code = code;
    launcher_log("launcher: the game ended with " + std::to_string((uint32_t)code));
    if (code == 0) return 1;
    Val p = json_object();
    json_object_set(p, "exit_code", json_int(code));
    telemetry_event("game_crashed", p);
    // Saved at once, so the crash event does not depend on how the launcher itself ends later.
    telemetry_queue_save();
    window_show();
    launcher.last_us = 0;
    return 0;
}

// A script run by frame number: open the settings on tab 2, start a capture for action 6, press
// key 103, release it, then judge at frame 14. It passes when action 6 holds 103, action 20 holds
// 101, the capture is over and page 1 is still open.
void launcher_key_test() {
    const int f = launcher.frames;
    if (f == 3) {
        settings_tab = 2;
        launcher.page = 1;
        ui_screen_reset(101);
    } else if (f == 6) {
        ui_input.capture = 6;
    } else if (f == 8) {
        // Held through the next polls, as a real key would be.
        key_inject_down(103);
    } else if (f == 10) {
        key_inject_up(103);
    } else if (f == 14) {
        const int u = key_bindings.primary[6], g = key_bindings.primary[20], c = ui_input.capture, p = launcher.page;
        const int ok = c < 0 && u == 103 && g == 101 && p == 1;
        launcher_log("key test: use=" + std::to_string(u) + " gear=" + std::to_string(g) + " capture=" +
                     std::to_string(c) + " page=" + std::to_string(p) + " " + std::to_string(ok));
        // Puts the default bindings back after the check, before the launcher ends.
        keys_default();
        launcher.result = 0;
    }
}

// Draws frames until a result is set. Play or rescue starts the game and waits for it: a clean end
// closes the launcher, and a crash returns to the loop on page 3. The exits inside the loop use
// break and not return, so the two flags raised here are lowered again below.
int launcher_run() {
    in_launcher = 1;
    settings_apply_held = 1;
    window_fixed_size_set(1);
    if (!overlay_ready) {
        overlay_init("assets/kit/font");
        font_default.loaded = "assets/kit/font";
        lang_select(settings_lang_code().c_str());
    }
    ui_theme_load();
    settings_load();
    if (!launcher.backdrop) {
        launcher.backdrop = tex_from_png("assets/app/backdrop.png", true);
        // Any failure is stored as -1, so a later call does not try the file again.
        if (launcher.backdrop <= 0) launcher.backdrop = -1;
    }
    launcher.boot_count = boot_count_read();
    // Two unfinished starts open the rescue page, the same threshold at which launcher_decide
    // opens the launcher.
    launcher.page = launcher.boot_count >= 2 ? 2 : 0;
    if (dev_switch_set("R3D_LAUNCHER_PAGE")) launcher.page = decimal_int(dev_switch_value("R3D_LAUNCHER_PAGE"));
    // A page number from the switch that is outside 0 to 3 falls back to the front page.
    if (launcher.page < 0 || launcher.page > 3) launcher.page = 0;
    if (dev_switch_set("R3D_TAB")) settings_tab = dev_switch_int("R3D_TAB", 0);
    launcher.shot_frame = dev_switch_set("R3D_LAUNCHER_SHOT") ? dev_switch_int("R3D_LAUNCHER_SHOT", 30) : -1;
    ui_screen_reset(100 + launcher.page);
    launcher.result = -1;
    do {
        if (!input_polled) input_poll();
        if (!window_is_open()) {
            launcher.result = 0;
            break;
        }
        launcher_frame(launcher_frame_dt());
        launcher.frames += 1;
        if (launcher.frames == 5 && dev_switch_set("R3D_LAUNCHER_ACT"))
            launcher.result = strcmp(dev_switch_value("R3D_LAUNCHER_ACT"), "rescue") == 0 ? 2 : 1;
        if (dev_switch_set("R3D_UPDATE_ACT")) launcher_update_test();
        if (dev_switch_set("R3D_KEYTEST")) launcher_key_test();
        if (launcher.result == 1 || launcher.result == 2) {
            const int r = launcher.result;
            // Written before the game starts, so that the child can load what was chosen here.
            settings_write_unless_unkept();
            // The result stays 1 or 2 here, which tells launcher_result_apply that the choice
            // still has to be carried out.
            if (!launcher_play(r == 2)) break;
            boot_pending_clear();
            // Back to none, so that after a crash the loop goes on and the old choice is not acted
            // on a second time.
            launcher.result = -1;
            if (launcher_wait_game()) {
                launcher.result = 0;
                launcher.exit_code = 0;
                break;
            }
            launcher.page = 3;
            ui_screen_reset(103);
        }
    } while (launcher.result < 0);
    settings_apply_held = 0;
    in_launcher = 0;
    telemetry_queue_save();
    if (launcher.result == 0) return 0;
    boot_pending_clear();
    return launcher.result;
}

// Called once a frame, it moves at most one step each time: press Update, picture the progress,
// picture state 3. Each picture is only requested here; launcher_update_shot takes it in the next
// frame.
void launcher_update_test() {
    if (!dev_switch_set("R3D_UPDATE_ROOT")) {
        printf("update test: needs R3D_UPDATE_ROOT\n");
        launcher.result = 0;
        return;
    }
    const int at = decimal_int(dev_switch_value("R3D_UPDATE_ACT"));
    switch (launcher.update_step) {
        case 0:
            if (update_check_state == 3) {
                update_feed_fetch();
                printf("update test: pressed Update\n");
                launcher.update_step = 1;
            }
            break;
        case 1:
            // The switch's number is in thousandths, so 500 asks for the picture at half way.
            if (update_run.state == 2 && update_progress_permille() >= at) {
                launcher.update_shot = "build/launcher-update.ppm";
                launcher.update_step = 2;
            }
            break;
        case 2:
            if (update_run.state == 3) {
                launcher.update_shot = "build/launcher-update-check.ppm";
                launcher.update_step = 3;
            }
            break;
        default: break;
    }
    // State 6 is given ten frames to reach the screen before the last picture. The counter passes
    // 10 once, so the picture is requested once.
    if (launcher.update_step >= 1 && update_run.state == 6 && ++launcher.update_failed_frames == 10) {
        launcher.update_shot = "build/launcher-update-end.ppm";
        launcher.update_shot_end = 1;
    }
    fflush(stdout);
}
