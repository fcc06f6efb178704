// Test 64: the player can always get the game back - settings out of range fall back to their
// defaults, a damaged settings.json reads as the defaults, the launcher option survives the file,
// rescue mode plays on safe values and writes nothing before "Keep safe settings", the failed-start
// guard rescues the third start, and a list's scrollbar can be dragged. The player's settings.json
// is put back at the end.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>

#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "services/boot_counter.h"
#include "services/launcher.h"
#include "ui/lists.h"
#include "ui/screens.h"
#include "ui/settings.h"
#include "ui/ui_frame.h"

namespace {

// Each group of checks works on the live globals and the real settings file, not on copies, and
// keeps its result as 0 or 1, so one failure does not stop the later groups. The order matters:
// rescue mode holds back plain saves and the guard's third start raises safe_mode, so the flag is
// cleared before the groups that follow. The file's text is read before anything is written and
// goes back last, and a final load brings the globals in line with it.
std::string d(long long v) { return std::to_string(v); }

// A real setting in thousandths, as settings.json keeps it.
long milli(float v) { return std::lround(v * 1000.0f); }

// Deletes a file, or the folder standing in its place.
void path_remove(const std::string& p) {
    // unlink refuses a folder, so its failure leads to rmdir, which removes only an empty one. A
    // missing path fails both calls quietly.
    if (unlink(p.c_str()) != 0) rmdir(p.c_str());
}

int pending_holds(int n) {
    std::string text;
    return file_read_all(boot_pending_path(), &text) && boot_count_parse(text) == n;
}

// One frame of list 28 as a screen draws it, its clip closed again afterwards.
int32_t list28() {
    // A view 200 high over 1000 of content scrolls from 0 to 800. The values expected below fit a
    // thumb of 200 * 200 / 1000 = 40 with 160 of travel, so 5 of offset per pixel.
    int32_t off = ui_scroll_list(28, 100, 100, 400, 200, 1000);
    ui_scroll_end();
    return off;
}

}  // namespace

int selftest64() {
    const std::string path = settings_path();
    std::string kept_text;
    // Kept apart from the text because a file that was absent has to be removed at the end, not
    // written back empty.
    const int had_file = file_read_all(path, &kept_text);
    safe_mode = 0;
    safe_keep = 0;

    // Ranges.
    const int never = launcher_wanted() == 0;
    // Starting from the defaults leaves only the values set here to judge. settings_reflex = 2 is
    // the control: it is in range and must survive the clamp.
    settings_defaults();
    settings_dlss = 9;
    settings_renderer = 7;
    settings_win = 99;
    settings_preset = -1;
    settings_rscale = 3.0f;
    settings_volume = -1.0f;
    settings_reflex = 2;
    settings_clamp();
    // Bad values go to the setting's default, not to the nearest limit: a preset of -1 becomes 1,
    // and an rscale of 3.0 becomes 0.78, compared as 780.
    const int ranges = settings_dlss == 0 && settings_renderer == 0 && settings_win == 0 && settings_preset == 1 &&
                       milli(settings_rscale) == 780 && milli(settings_volume) == 800 && settings_reflex == 2;
    selftest_say("selftest64: never for a test " + d(never) + "; out-of-range settings back to their defaults, in-range kept " +
                 d(ranges));

    // A damaged file.
    file_write_atomic(path, "not json at all");
    settings_load();
    const int unreadable = json_tag(settings_read()) != JSON_OBJ;
    const int launcher_flag = settings_launcher_flag();
    const std::string renderer = settings_renderer_name();
    const int damaged = unreadable && launcher_flag == 1 && renderer == "opengl" && settings_preset == 1;
    if (!damaged)
        selftest_say("selftest64: damaged " + d(unreadable) + " " + d(launcher_flag) + " " + renderer + " " +
                     d(settings_preset));
    settings_launcher = 0;
    settings_save();
    settings_load();
    // The fallback is 1, so a file without the key fails the check.
    const int shown = settings_launcher == 0 && json_get_bool(settings_read(), "launcher", 1) == 0;
    settings_launcher = 1;
    settings_save();
    selftest_say("selftest64: a damaged settings file is the defaults " + d(damaged) +
                 "; \"show the launcher\" saved and read " + d(shown));

    // Rescue mode.
    settings_renderer = 1;
    settings_dlss = 2;
    settings_hdr_out = 1;
    settings_full = 1;
    settings_mesh_grass = 1;
    settings_volume = 0.3f;
    settings_save();
    std::string own_text;
    file_read_all(path, &own_text);
    // The flag goes up before the load because the load puts the safe values in place; volume is
    // the control that must stay at 0.3.
    safe_mode = 1;
    settings_load();
    const std::string safe_name = settings_renderer_name();
    const int volume = (int)(settings_volume * 1000.0f);
    const int rescue = settings_renderer == 0 && settings_dlss == 0 && settings_hdr_out == 0 && settings_full == 0 &&
                       settings_mesh_grass == 0 && volume == 300 && safe_name == "opengl";
    if (!rescue)
        selftest_say("selftest64: safe " + d(settings_renderer) + " " + d(settings_dlss) + " " + d(settings_hdr_out) + " " +
                     d(settings_full) + " " + d(settings_mesh_grass) + " " + d(volume) + " " + safe_name);
    settings_save();
    std::string after_save;
    const int untouched = file_read_all(path, &after_save) && after_save == own_text;
    safe_settings_keep();
    const Val written_file = settings_read();
    const int written = safe_keep == 1 && safe_mode_dialog_pending == 0 &&
                        json_get_int(written_file, "renderer", -1) == 0 && json_get_int(written_file, "dlss", -1) == 0 &&
                        json_get_bool(written_file, "hdr_out", 1) == 0;
    selftest_say("selftest64: rescue plays on safe values and keeps the player's own " + d(rescue) +
                 "; nothing written before Keep " + d(untouched) + "; Keep writes them " + d(written));

    // The failed-start guard.
    safe_mode = 0;
    safe_keep = 0;
    path_remove(boot_pending_path());
    boot_timer.armed = 0;
    // Three starts with no tick between them count as three failures; the third sets safe_mode to
    // 2.
    boot_counter_start();
    const int one = safe_mode == 0 && pending_holds(1);
    boot_counter_start();
    const int two = safe_mode == 0 && pending_holds(2);
    boot_counter_start();
    const int third = safe_mode == 2 && pending_holds(3);
    const uint64_t clear_us = boot_clear_us;
    // A zero wait lets the two ticks clear the count without real time passing.
    boot_clear_us = 0;
    boot_counter_tick();
    boot_counter_tick();
    boot_clear_us = clear_us;
    const int cleared = !file_exists(boot_pending_path()) && boot_timer.armed == 0;
    selftest_say("selftest64: the guard counts failed starts " + d(one) + " " + d(two) + ", rescues the third " + d(third) +
                 ", and clears once frames are shown " + d(cleared));

    // The scrollbar.
    safe_mode = 0;
    safe_keep = 0;
    boot_count = 0;
    const float scale = ui_scale;
    ui_scale = 1.0f;
    ui_scroll.drag = -1;
    ui_scroll_set(28, 0);
    UiInput& in = ui_input;
    const UiInput input_kept = in;
    in.wheel = 0;
    in.step_x = in.step_y = 0;
    in.focus_h = 0;
    in.popup_was_open = in.popup_inside = false;
    in.band = false;
    in.mouse_x = 495;
    in.mouse_y = 110;
    in.down = true;
    in.click = true;
    const int32_t press = list28();
    // Mouse 110 less a grab of 10 puts the thumb's top at 100, the list's own top. The press must
    // also use up in.click.
    const int taken = press == 0 && ui_scroll.drag == 28 && ui_scroll.grab == 10 && !in.click;
    in.mouse_y = 260;
    in.click = false;
    // The thumb's top follows to 260 - 10 = 250, which is 150 down the track, and 150 * 5 = 750.
    const int follows = list28() == 750;
    in.down = false;
    const int stays = list28() == 750 && ui_scroll.drag == -1;
    in.mouse_y = 120;
    in.down = true;
    in.click = true;
    // The thumb now covers 250 to 290, so 120 is bare track. Centring the thumb there puts its top
    // at 100, which is offset 0.
    const int jumps = list28() == 0 && ui_scroll.drag == 28;
    in.down = false;
    in.click = false;
    list28();
    in = input_kept;
    ui_scale = scale;
    selftest_say("selftest64: a scrollbar is taken by its thumb " + d(taken) + ", follows the mouse " + d(follows) +
                 ", stays where it is let go " + d(stays) + ", and jumps to a press on its track " + d(jumps));

    // The player's file back.
    if (had_file) file_write_atomic(path, kept_text);
    else path_remove(path);
    settings_load();
    return never && ranges && damaged && shown && rescue && untouched && written && one && two && third && cleared &&
           taken && follows && stays && jumps;
}
