/*
 * Draws the settings screen and its HDR calibration page, with each row writing straight into the
 * settings variables. A frame first deals with a pending restart question, then with an open
 * calibration, and only then draws the tabs, the scrolled page and the footer. Changes are applied
 * at the end of every such frame but are not saved by it. A JSON snapshot taken on the first frame
 * lets the footer tell whether anything has changed. The list height measured in one frame drives
 * the scrolling of the next.
 */
#include "ui/settings_screen.h"

#include <cstddef>
#include <string>

#include "game/hud/advice.h"
#include "game/hud/sound_cues.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/r3d.h"
#include "render3d/vk/gvk_output.h"
#include "runtime/devcam.h"
#include "runtime/devswitch.h"
#include "runtime/json.h"
#include "services/boot_counter.h"
#include "services/launcher.h"
#include "services/telemetry.h"
#include "ui/advanced_video.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/quality.h"
#include "ui/screens.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/video_page.h"
#include "ui/widgets.h"

// 0 Video, 1 Audio, 2 Controls, 3 Game.
int settings_tab = 0;
// While pending is set, the restart dialog is drawn instead of the screen; declined records that
// the player turned it down.
int settings_restart_pending = 0, settings_restart_declined = 0;
int hdr_calibration_is_open = 0;
// 0 peak brightness, 1 paper white, 2 black level.
int hdr_calibration_step = 0;

// Height of the list as measured last frame; the scroll list needs it before this frame's rows
// have been laid out.
static int settings_content_h = 0;
static std::string settings_snapshot;
static int settings_snapshot_taken = 0;
static int settings_switches_read = 0;

// Makes the next drawn frame take a fresh snapshot, so later edits are compared with the settings
// of that moment.
void settings_snapshot_clear() { settings_snapshot_taken = 0; }

static int imin(int a, int b) { return a < b ? a : b; }

// Writes the y under the wrapped text to out_y. As y is passed by value, one variable can serve as
// both, which is how the paragraphs are chained.
static void dim_text(int x, int y, int w, const char* text, int* out_y) {
    *out_y = text_draw_wrapped(x, y, ui_px(20), w, translate(text), ui_palette[5][0], ui_palette[5][1], ui_palette[5][2],
                               1.0f);
}

// The first true case wins. A failed save comes before everything else because the player's
// changes would be lost on exit. The comparison with the snapshot writes all settings to text
// again on each call, so an option changed and then changed back counts as unchanged.
const char* settings_footer_hint() {
    if (settings_save_failed) return SETTINGS_NOT_SAVED;
    if (settings_apply_held) return "Esc goes back - video settings apply to the game when you press Play";
    if (settings_snapshot_taken && json_write(settings_to_json()) == settings_snapshot) return "Esc goes back";
    if (renderer_changed()) return "Esc goes back - the renderer changes next time the game starts";
    if (lighting_changed()) return "Esc goes back - the lighting is rebuilt when you do";
    return "Esc goes back - your changes are saved when you do";
}

// A run of on/off rows one step apart; returns the y under the last.
struct ToggleRow {
    // value points at the settings variable itself, which the row both shows and updates.
    const char* label;
    int* value;
};

template <size_t N>
static int toggle_rows(int x, int y, int w, int h, int step, const ToggleRow (&rows)[N]) {
    for (const ToggleRow& r : rows) {
        *r.value = ui_toggle(x, y, w, h, r.label, *r.value);
        y += step;
    }
    return y;
}

static int audio_rows(int x, int y, int w, int h) {
    int step = ui_px(64);
    // The slider's 0 to 1 matches the 0 to 1000 thousandths allowed in the key table. The new
    // volume is heard at once, since settings_apply runs at the end of the frame.
    settings_volume = ui_slider(x, y, w, h, "Master volume", settings_volume, 0.0f, 1.0f);
    y += step;
    static const ToggleRow rows[] = {{"Ambient sound (wind, water, fire, rain)", &settings_ambient},
                                     {"Animal calls", &settings_calls},
                                     {"Interface sounds", &settings_ui_sound}};
    return toggle_rows(x, y, w, h, step, rows);
}

static int controls_rows(int x, int y, int w, int h) {
    int step = ui_px(64);
    // Keep these limits equal to those of "sens" in the key table, 200 to 3000 thousandths. A
    // value the slider allowed beyond them would fall back to the default on the next load.
    settings_sens = ui_slider(x, y, w, h, "Mouse sensitivity", settings_sens, 0.2f, 3.0f);
    y += step;
    static const ToggleRow rows[] = {{"Invert mouse Y", &settings_invert},
                                     {"Mouse look without holding a button", &settings_look_always},
                                     {"Run key toggles instead of holding", &settings_run_toggle}};
    y = toggle_rows(x, y, w, h, step, rows);
    struct K {
        const char* label;
        // Index into the binding tables. The rows are in reading order, not index order
        // (Photograph, 15, comes before Pack, 10). The file stores bindings by index, so rows may
        // be moved freely but the numbers must stay.
        int action;
    } keys[29] = {{"Forward", 0},
                  {"Back", 1},
                  {"Left", 2},
                  {"Right", 3},
                  {"Jump", 4},
                  {"Run", 5},
                  {"Use", 6},
                  {"Sit down", 7},
                  {"Sneak (hold)", 8},
                  {"Tool wheel (hold)", 9},
                  {"Photograph", 15},
                  {"Pack", 10},
                  {"Gear", 20},
                  {"Pack up", 21},
                  {"Map", 11},
                  {"Journal", 12},
                  {"Light", 13},
                  {"Radio", 14},
                  {"Tracking view", 16},
                  {"Forager's glass", 27},
                  {"What is the matter (the tip card)", 28},
                  {"Mark the map", 17},
                  {"First person", 26},
                  {"Capture or free the mouse", 18},
                  {"Objectives and hints (hold)", 19},
                  {"Talk to the party", 22},
                  {"Mark a spot for the party", 23},
                  {"Vote yes", 24},
                  {"Vote no", 25}};
    for (const K& k : keys) {
        ui_key_binding(x, y, w, ui_px(46), k.label, k.action);
        y += ui_px(50);
    }
    y += ui_px(8);
    if (ui_button_plain(x, y, ui_px(320), ui_px(46), "Reset keys to defaults", true)) {
        keys_default();
        // Ends a capture that is waiting for a key, so that the next key pressed does not replace
        // one of the restored defaults.
        ui_input.capture = -1;
        sound_click();
    }
    int end;
    dim_text(x + ui_px(6), y + ui_px(62), w - ui_px(12),
             "Keys are where they sit on the keyboard, not the letter printed on them, so walking is under your left "
             "hand on any layout, in any language and with Caps Lock on. The names shown are what your keyboard "
             "prints there. Click a key and press the one you want; a key already in use swaps with it. Esc cancels. "
             "The second column is an alternative way in - it takes a mouse button as well as a key, and Backspace "
             "clears it.",
             &end);
    return end;
}

// The privacy contact and the page that says more are settings of the build.
#ifndef TV_PRIVACY_CONTACT
#define TV_PRIVACY_CONTACT ""
#endif
#ifndef TV_PRIVACY_PAGE
#define TV_PRIVACY_PAGE ""
#endif

// Puts general words in place of a contact or page the build does not set, so the sentences stay
// whole. Both macros must be string literals, as they are indexed and joined here.
static std::string settings_privacy_text() {
    const std::string contact = TV_PRIVACY_CONTACT[0] ? TV_PRIVACY_CONTACT : "the makers' privacy contact";
    const std::string page = TV_PRIVACY_PAGE[0] ? TV_PRIVACY_PAGE : "the privacy page of the game's web site";
    return "To see or delete what was sent under this id, write to " + contact + " with it. " + page +
           " says more.";
}

// A guest in a party (party_mode 2) sees the host's difficulty and thirst as plain text and gets
// no autosave row. The guest's own values of these settings are left untouched.
static int game_rows(int x, int y, int w, int h) {
    int step = ui_px(64);
    int guest = party_mode == 2;
    y = lang_picker_row(x, y, w, h);
    if (guest) {
        ui_row_label(x, y, w, h, false, "Difficulty");
        std::string t = std::string(translate(difficulty_name(host_settings.diff))) + translate(" - the host's");
        text_draw(x + w - ui_px(24) - text_width(ui_px(22), t.c_str()), y + (h - ui_px(22)) / 2, ui_px(22), t.c_str(),
                  ui_palette[5][0], ui_palette[5][1], ui_palette[5][2], 1.0f);
    } else {
        int v = ui_option_row(x, y, w, h, "Difficulty (applies to the next day)", settings_diff, 4, difficulty_name(settings_diff));
        // Turns the guide on only at the moment Gentle (3) is picked, so the player can switch it
        // off afterwards. It must come before settings_diff is overwritten, or the change could
        // not be seen.
        if (v == 3 && settings_diff != 3) settings_guide = 1;
        settings_diff = v;
    }
    y += step;
    if (guest) {
        ui_row_label(x, y, w, h, false, "Thirst");
        const char* t = translate(host_settings.thirst ? "on - the host's" : "off - the host's");
        text_draw(x + w - ui_px(24) - text_width(ui_px(22), t), y + (h - ui_px(22)) / 2, ui_px(22), t, ui_palette[5][0],
                  ui_palette[5][1], ui_palette[5][2], 1.0f);
    } else {
        settings_thirst = ui_toggle(x, y, w, h, "Thirst: drink to keep the water bar up", settings_thirst);
    }
    y += step;
    static const ToggleRow guide_rows[] = {{"Show where to go next", &settings_guide},
                                           {"Tell me what is the matter and what to do", &settings_tips}};
    y = toggle_rows(x, y, w, h, step, guide_rows);
    // The row exists only while tips are hidden; after a click it is gone on the next frame and
    // the rows below move up.
    const int hidden = advice_hidden_count();
    if (hidden > 0) {
        std::string label = "Show the " + std::to_string(hidden) + " hidden tips again";
        if (ui_button_plain(x, y, w, h, label.c_str(), true)) {
            advice_hidden_clear();
            advice_timer = 0.0f;
            sound_click();
        }
        y += step;
    }
    static const ToggleRow hud_rows[] = {{"Show control hints on the HUD", &settings_hints},
                                         {"Compass strip at the top of the screen", &settings_compass_top},
                                         {"Crosshair while the mouse is captured", &settings_crosshair}};
    y = toggle_rows(x, y, w, h, step, hud_rows);
    // Left out while applying is held, as it is in the launcher's own loop.
    if (!settings_apply_held) {
        settings_launcher = ui_toggle(x, y, w, h, "Open the launcher when the game starts", settings_launcher);
        y += step;
    }
    settings_telemetry = ui_toggle(x, y, w, h, "Share play statistics", settings_telemetry);
    y += step;
    if (!guest) {
        settings_autosave_every = ui_option_row(x, y, w, h, "Save the trip by itself", settings_autosave_every, 4,
                                                autosave_choice_text(settings_autosave_every).c_str());
        y += step;
    }
    static const ToggleRow field_rows[] = {{"Mark the map where you first photograph a species", &settings_auto_pin},
                                           {"Show what the animals have made of you", &settings_stalk_bar},
                                           {"A glint on things you can gather", &settings_glint}};
    y = toggle_rows(x, y, w, h, step, field_rows);
    int end;
    // y is already one step below the last row, so this goes back to that row's bottom edge and
    // adds a gap. At scale 1, a last row at 500 gives y = 564, a bottom edge at 556 and text at
    // 566.
    dim_text(x + ui_px(6), y + ui_px(10) - step + h, w - ui_px(12),
             "Gentle: hunger, thirst and cold barely move and never become dangerous, no animal threatens you, lake "
             "water is always safe, and the guide shows where to go. Relaxed: slower hunger and cold, animals forgive a "
             "heavy step. Standard: the trip as designed. Hard: colder nights, warier animals, the bear is bolder, "
             "nothing is refunded. A full bar of food or water is a day at an ordinary pace, and about fourteen hours "
             "if you run everywhere. With thirst off the water bar goes from the screen and never falls; you can still "
             "drink, and the trip is otherwise the same.",
             &end);
    dim_text(x + ui_px(6), end + ui_px(10), w - ui_px(12),
             "Play statistics: when and how you play, the chapters and jobs you work on, what you catch, photograph, "
             "eat and trade, your hikers' names and looks, crashes, and your graphics card, frame rate and video "
             "settings. They are sent under an id made from this computer. Turning them off deletes anything not yet "
             "sent.",
             &end);
    // The id and the privacy text appear only once there is an id to quote.
    if (!telemetry.player_id.empty()) {
        const std::string id = std::string(translate("Your player id: ")) + telemetry.player_id;
        ui_text_fit(x + ui_px(6), end + ui_px(10), ui_px(20), w - ui_px(12), id.c_str(), 4, ui_fade, false);
        dim_text(x + ui_px(6), end + ui_px(40), w - ui_px(12), settings_privacy_text().c_str(), &end);
    }
    return end;
}

const char* hdr_step_name(int step) {
    return step == 0 ? "Peak brightness" : (step == 1 ? "Paper white" : "Black level");
}

// Resets only the step on show, to the same values as the defaults in the key table.
void hdr_step_reset() {
    if (hdr_calibration_step == 0) settings_hdr_peak = 1000.0f;
    else if (hdr_calibration_step == 1) settings_hdr_paper = 200.0f;
    else settings_hdr_black = 0.0f;
}

// Begins at the first step each time, wherever the last calibration ended.
void hdr_calibration_open() {
    hdr_calibration_is_open = 1;
    hdr_calibration_step = 0;
    ui_screen_reset(3);
}

// Saves at once instead of waiting for the screen to be left. The result is not checked here
// because settings_save records a failure, which the footer then shows.
void settings_subpage_close() {
    hdr_calibration_is_open = 0;
    settings_save();
    ui_screen_reset(3);
}

const char* hdr_step_help(int step) {
    switch (step) {
    case 0:
        return "The small square is the brightest the game will draw; the large one is brighter than any display. "
               "Raise the value until the small square just disappears into the large one, and stop there.";
    case 1:
        return "How bright the picture's whites and the menus are. Choose what looks like a sheet of white paper in "
               "a well-lit room - most displays want 150 to 250 nits.";
    default:
        return "Lower the value until the square on the black is only just visible. If night scenes crush to black "
               "on your display, raise it a step.";
    }
}

// A white square of side e centred on (cx, cy) at a brightness in nits (0 draws paper white).
static void hdr_square(int cx, int cy, int e, float nits) {
    // The level applies to overlay drawing that follows, so it is reset right after the square to
    // keep the panel and text at their normal brightness.
    overlay_hdr_nits(nits);
    overlay_rect(cx - e / 2, cy - e / 2, e, e, 1.0f, 1.0f, 1.0f, 1.0f);
    overlay_hdr_reset();
}

// Returns 1 on the frame Done is pressed and 0 otherwise. Test patterns are drawn only when HDR
// output is active; without it the rows still work and the text asks for HDR.
int hdr_calibration() {
    int W = r3d_window_w(), H = r3d_window_h();
    int pw = imin(ui_px(1100), W - ui_px(48)), ph = ui_px(430);
    int left = (W - pw) / 2, top = H - ui_px(60) - ph;
    const bool hdr = gvk_hdr_active();
    // The peak and black steps need a black field around their squares. The paper-white step
    // leaves the picture visible, to be judged along with the menu.
    if (hdr_calibration_step != 1) overlay_rect(0, 0, W, H, 0.0f, 0.0f, 0.0f, 1.0f);
    if (hdr) {
        const int e = ui_px(320), cx = W / 2, cy = H * 32 / 100;
        if (hdr_calibration_step == 0) {
            // The large square goes first so that the small one lies on top of it. 10000 nits is
            // also the highest peak the key table allows.
            hdr_square(cx, cy, e, 10000.0f);
            hdr_square(cx, cy, e / 3, settings_hdr_peak);
        } else if (hdr_calibration_step == 1) {
            ui_theme_button(cx - e / 4, cy - e / 3, e / 2, 2 * e / 3, 4, 1.0f);
        } else {
            // The added 0.05 keeps the level above 0, which would be drawn as paper white instead
            // of black. With a black level of 0 the square is drawn at 0.05 nits.
            hdr_square(cx, cy, e / 3, settings_hdr_black + 0.05f);
        }
    }
    ui_panel_faded(left, top, pw, ph);
    const std::string count = std::to_string(hdr_calibration_step + 1) + " / 3";
    const int text_top = ui_panel_title(left + ui_px(36), top + ui_px(28), pw - ui_px(72), ui_icon_index("eye"),
                                        hdr_step_name(hdr_calibration_step), count.c_str());
    int y = text_draw_wrapped(left + ui_px(36), text_top, ui_px(21), pw - ui_px(72),
                              translate(hdr ? hdr_step_help(hdr_calibration_step)
                                            : "Turn on HDR output to calibrate: the patterns need an HDR picture."),
                              ui_palette[4][0], ui_palette[4][1], ui_palette[4][2], 1.0f) + ui_px(14);
    int rx = left + ui_px(36), rw = pw - ui_px(72), rh = ui_px(56);
    if (hdr_calibration_step == 0) {
        int c = hdr_choice_nearest(settings_hdr_peak, true);
        std::string t = std::to_string(hdr_peak_choice(c)) + " nits";
        int n = ui_option_row(rx, y, rw, rh, "Peak brightness", c, 10, t.c_str());
        // Stored only when the choice really changes. The saved value may lie between two choices,
        // and writing back the nearest one would alter it just by opening the page.
        if (n != c) {
            settings_hdr_peak = (float)hdr_peak_choice(n);
            // Choosing a peak below paper white pulls paper white down with it; the next step does
            // the reverse and raises the peak.
            if (settings_hdr_peak < settings_hdr_paper) settings_hdr_paper = settings_hdr_peak;
        }
    } else if (hdr_calibration_step == 1) {
        int c = hdr_choice_nearest(settings_hdr_paper, false);
        std::string t = std::to_string(hdr_paper_choice(c)) + " nits";
        int n = ui_option_row(rx, y, rw, rh, "Paper white", c, 10, t.c_str());
        if (n != c) {
            settings_hdr_paper = (float)hdr_paper_choice(n);
            if (settings_hdr_peak < settings_hdr_paper) settings_hdr_peak = settings_hdr_paper;
        }
    } else {
        int c = hdr_black_choice(settings_hdr_black);
        int n = ui_option_row(rx, y, rw, rh, "Black level", c, 10, number_or_off(c).c_str());
        if (n != c) settings_hdr_black = hdr_black_value(n);
    }
    // Needed here because settings_screen_draw returns before settings_apply while this page is
    // open. Without it the picture would not follow the rows.
    gvk_hdr_set(settings_hdr_peak, settings_hdr_paper, settings_hdr_black);
    // Three buttons with two gaps of 24. At scale 1 and a panel of 1100 each is 326 wide, and the
    // third ends at 1026 of the 1028 available.
    int bw = (pw - ui_px(72) - ui_px(48)) / 3, by = H - ui_px(144);
    if (ui_button_plain(rx, by, bw, ui_px(56), "Reset", true)) {
        hdr_step_reset();
        sound_click();
    }
    // Disabled on the first step, which keeps the step number from going below 0.
    if (ui_button_plain(rx + bw + ui_px(24), by, bw, ui_px(56), "Back", hdr_calibration_step > 0)) {
        hdr_calibration_step--;
        ui_screen_reset(3);
        sound_click();
    }
    if (ui_button_primary(rx + 2 * (bw + ui_px(24)), by, bw, ui_px(56), hdr_calibration_step == 2 ? "Done" : "Next", -1,
                          true)) {
        sound_click();
        // Returns before the increment, so the step number never passes 2.
        if (hdr_calibration_step == 2) return 1;
        hdr_calibration_step++;
        ui_screen_reset(3);
    }
    return 0;
}

// Developer switches of the screen, read once: the tab and the calibration page.
static void settings_switches() {
    // Without this guard the switches would set the tab again on every frame and the player could
    // not leave it.
    if (settings_switches_read) return;
    settings_switches_read = 1;
    if (dev_switch_set("R3D_TAB")) {
        int t = dev_switch_int("R3D_TAB", 0);
        settings_tab = t < 0 || t > 3 ? 0 : t;
    }
    // Handled after R3D_TAB, so when both are set the Video tab wins.
    if (dev_switch_set("R3D_HDRCAL")) {
        settings_tab = 0;
        video_subpage = 2;
        hdr_calibration_open();
    }
}

// Returns 1 when the restart is declined, 0 while the dialog or the calibration is on show, and
// otherwise what the footer reports.
int settings_screen_draw() {
    settings_switches();
    if (settings_restart_pending) {
        int a = restart_needed_dialog();
        if (a == 2) {
            settings_restart_pending = 0;
            settings_restart_declined = 1;
            return 1;
        }
        if (a == 1) {
            // A restart would not take settings that were not written: back to the screen, whose footer says so.
            if (settings_save()) relaunch("");
            else settings_restart_pending = 0;
        }
        return 0;
    }
    if (hdr_calibration_is_open) {
        // Even on the frame it closes, nothing else is drawn; the tabs come back on the next one.
        if (hdr_calibration()) settings_subpage_close();
        return 0;
    }
    // Must be taken before any row is drawn, as rows change the settings directly and an edit made
    // in this frame would otherwise be part of the snapshot.
    if (!settings_snapshot_taken) {
        settings_snapshot = json_write(settings_to_json());
        settings_snapshot_taken = 1;
    }
    int W = r3d_window_w(), H = r3d_window_h();
    int pw = imin(ui_px(960), W - ui_px(48)), ph = imin(ui_px(1000), H - ui_px(48));
    int top = ui_modal_panel(pw, ph, ui_icon_index("menu"), "Settings", "");
    int left = (W - pw) / 2, ptop = (H - ph) / 2;
    static const char* const labels[4] = {"Video", "Audio", "Controls", "Game"};
    int icons[4] = {ui_icon_index("eye"), ui_icon_index("radio"), ui_icon_index("arrow"), ui_icon_index("quest")};
    // Number of the first tab among the frame's widgets, read before the tabs are added. It lets
    // the focus be put on the newly chosen tab.
    const int first_tab = ui_input.count;
    int t = ui_tabs(left + ui_px(36), top, pw - ui_px(72), ui_px(50), labels, 4, icons, settings_tab);
    if (t != settings_tab) {
        settings_tab = t;
        ui_input.focus = first_tab + t;
        sound_click();
    }
    int x = left + ui_px(36), w = pw - ui_px(72), h = ui_px(56);
    int list_top = top + ui_px(70);
    // Leaves 96 scaled pixels at the bottom of the panel for the footer.
    int list_h = ptop + ph - ui_px(96) - list_top;
    int off = ui_scroll_list(31, x - ui_px(4), list_top, w + ui_px(18), list_h, settings_content_h);
    // Rows start above the list's top edge by the amount scrolled.
    int y = list_top - off;
    int end = y;
    switch (settings_tab) {
    case 0: end = video_settings_page(x, y, w, h); break;
    case 1: end = audio_rows(x, y, w, h); break;
    case 2: end = controls_rows(x, y, w, h); break;
    default: end = game_rows(x, y, w, h); break;
    }
    // Adding off cancels the scroll, so the height is the same at any position. With list_top 200
    // and off 150, rows start at 50; if they end at 950 the height is 950 + 10 - 200 + 150 = 910.
    settings_content_h = end + ui_px(10) - list_top + off;
    ui_scroll_end();
    // Runs after the rows so that an edit takes effect in the same frame. It does nothing while
    // applying is held.
    settings_apply();
    return ui_panel_footer(left, ptop, pw, ph, settings_footer_hint(), "Back");
}
