#include "game/hiker/creator.h"

#include <algorithm>
#include <string>

#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hud/sound_cues.h"
#include "game/trip/rng_streams.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

static int creator_content_h = 0;
static std::string creator_last_log;

int creator_panel_width() {
    const int W = ui_screen_w();
    return std::min({ui_px(820), W - ui_px(48), W / 2 - ui_px(24)});
}

int creator_side_width() { return ui_screen_w() - creator_panel_width() - ui_px(32); }

void look_randomize() {
    Look& cur = current_look.look;
    for (int i = 0; i < 40; ++i) {
        const uint32_t seed = (uint32_t)rng_next(0) % 1000000u + 1u;
        const Look l = look_random(seed);
        if (l.body != cur.body) continue;
        const int body = cur.body;
        cur = l;
        cur.body = body;
        current_look.tent = rng_next(0) & 7;
        sound_click();
        return;
    }
}

int creator_rows(int x, int y, int w, int row_h, int step) {
    Look& l = current_look.look;
    const std::string name = ui_text_field(x, y, w, row_h, "Name", hiker_name, HIKER_NAME_MAX);
    if (name.size() <= (size_t)HIKER_NAME_MAX) hiker_name = name;
    const int y1 = y + ui_px(6);
    if (l.body < 0 || l.body > 1) l.body = 0;
    const int body = ui_option_row(x, y1 + step, w, row_h, "Body", l.body, 2, l.body == 0 ? "Male" : "Female");
    if (body != l.body) {
        l.body = body;
        l.hair = 0;
    }
    if (ui_button(x, y1 + 2 * step, w, row_h, "Surprise me", -1, true, false)) look_randomize();
    return y1 + 3 * step;
}

void creator_log() {
    if (!dev_switch_set("R3D_CUSTOM_LOG")) return;
    const Look& l = current_look.look;
    const int v[11] = {l.body, l.skin, l.hair, l.hairc, l.suit, l.top, l.topc, l.bottom, l.pantsc, l.shoes, l.shoec};
    static const char* const k[11] = {"body ", " skin ", " hair ", " haircol ", " suit ", " top ",
                                      " topcol ", " bottom ", " botcol ", " shoes ", " shoecol "};
    std::string line;
    for (int i = 0; i < 11; ++i) line += std::string(k[i]) + std::to_string(v[i]);
    if (line == creator_last_log) return;
    creator_last_log = line;
    const char* path = dev_switch_value("R3D_CUSTOM_LOG");
    if (path && *path) file_append(path, "custom: " + line + "\n");
}

int creator_screen() {
    const int W = ui_screen_w(), H = ui_screen_h();
    const int pw = creator_panel_width(), ph = std::min(ui_px(900), H - ui_px(48));
    const int px = W - (pw + ui_px(32)), py = H / 2 - ph / 2;
    ui_panel(px, py, pw, ph, ui_fade);
    const int y0 = ui_panel_title(px + ui_px(36), py + ui_px(30), pw - ui_px(72), ui_icon_index("boots"), "Your hiker",
                                  "") +
                   ui_px(10);
    const int o = ui_scroll_list(24, px + ui_px(36) - ui_px(4), y0, pw + ui_px(18) - ui_px(72),
                                 py + ph - ui_px(84) - ui_px(8) - y0, creator_content_h);
    const int bottom = creator_rows(px + ui_px(36), y0 - o, pw - ui_px(72), ui_px(54), ui_px(66));
    creator_content_h = o + bottom - y0;
    ui_scroll_end();
    creator_log();
    look_apply();
    return ui_panel_footer(px, py, pw, ph, "click the name to type it;  Tab or the arrows move between choices",
                           "Start the trip");
}
