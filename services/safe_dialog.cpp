// The rescue dialog over the title: keep the safe graphics settings, or leave the player's own.
#include <algorithm>

#include "game/hud/sound_cues.h"
#include "render3d/scene/font.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "services/boot_counter.h"
#include "services/telemetry.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/screens.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

void safe_settings_keep() {
    safe_keep = 1;
    safe_mode_dialog_pending = 0;
    file_write_atomic(settings_path(), json_write(settings_to_json()));
    telemetry_video_settings();
    sound_click();
}

void safe_dialog_dismiss() {
    safe_mode_dialog_pending = 0;
    sound_click();
}

int safe_mode_dialog() {
    if (!safe_mode_dialog_pending) return 0;
    const int W = ui_screen_w(), H = ui_screen_h();
    const float a = ui_fade;
    const int pw = std::min(ui_px(760), W - ui_px(48)), ph = std::min(ui_px(320), H - ui_px(48));
    const int icon = ui_icon_index("menu");
    const int top = ui_modal_panel(pw, ph, icon, "Rescue mode", "");
    const int px = W / 2 - pw / 2, py = H / 2 - ph / 2;
    const int x = px + ui_px(32), wrap = pw - ui_px(64);
    const char* first = safe_mode == 2
                            ? "The last starts did not finish, so the game started with safe graphics settings."
                            : "The game started with safe graphics settings, as you asked.";
    const float* c4 = ui_palette[4];
    const float* c5 = ui_palette[5];
    int y = text_draw_wrapped(x, top, ui_px(22), wrap, translate(first), c4[0], c4[1], c4[2], a);
    text_draw_wrapped(x, y + ui_px(12), ui_px(20), wrap,
                      translate("Keep them, or leave your own settings as they were for the next start. Your trip is "
                                "not touched either way."),
                      c5[0], c5[1], c5[2], a);
    const int bw = (pw - ui_px(88)) / 2, by = py + ph - ui_px(84);
    if (ui_button(x, by, bw, ui_px(56), "Keep safe settings", -1, true, true))
        safe_settings_keep();
    else if (ui_button(x + bw + ui_px(24), by, bw, ui_px(56), "Keep mine for next time", -1, true, false))
        safe_dialog_dismiss();
    return 1;
}
