/*
 * Draws the character creator afresh on each call and edits current_look in place. creator_screen
 * lays out the panel and the scrolling list, and creator_rows passes each widget the present value
 * and stores what it returns, so a change reaches the rows below in the same frame. The log line
 * and look_apply come after the rows and so see the finished choice. The height of the rows is
 * known only once they are drawn, so the scroll list works with the height from the frame before.
 */
#include "game/hiker/creator.h"

#include <algorithm>
#include <string>

#include "game/camp/pitches.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hud/sound_cues.h"
#include "game/trip/profile.h"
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
    // With ui_px at one to one, a screen 1920 wide gives min(820, 1872, 936) = 820 and one 1280
    // wide gives min(820, 1232, 616) = 616.
    return std::min({ui_px(820), W - ui_px(48), W / 2 - ui_px(24)});
}

int creator_side_width() { return ui_screen_w() - creator_panel_width() - ui_px(32); }

void look_randomize() {
    Look& cur = current_look.look;
    for (int i = 0; i < 40; ++i) {
        // Seeds run from 1 to 1000000. Each try takes one draw from lane 0 and a match takes one
        // more for the tent, so the number of draws varies; after 40 misses the look stays as it
        // was, without a click.
        const uint32_t seed = (uint32_t)rng_next(0) % 1000000u + 1u;
        const Look l = look_random(seed);
        if (l.body != cur.body) continue;
        const int body = cur.body;
        cur = l;
        cur.body = body;
        cur.hair = index_or_zero(cur.hair, wardrobe_count(body, LOOK_HAIR));
        current_look.tent = rng_next(0) & 7;
        sound_click();
        return;
    }
}

// A palette as the swatch row's RGB triples.
static int creator_swatches(int x, int y, const char* label, int selected, const Palette& p, int count) {
    const int n = std::min(count, p.n);
    return ui_swatch_row(x, y, label, index_or_zero(selected, n), n, &p.c[0][0], false);
}

// An option row over one piece type of the body, shown by display name.
static int creator_piece_row(int x, int y, int w, int h, const char* label, int body, int type, int index) {
    const int n = wardrobe_count(body, type);
    // With no pieces there is no row, and the names list is not read.
    if (n <= 0) return 0;
    const int i = index_or_zero(index, n);
    return ui_option_row(x, y, w, h, label, i, n, wardrobe_names(body, type)[i]);
}

int creator_rows(int x, int y, int w, int row_h, int step) {
    Look& l = current_look.look;
    const std::string name = ui_text_field(x, y, w, row_h, "Name", current_look.name, HIKER_NAME_MAX);
    // A longer name is refused whole, not cut: 12 bytes are stored, 13 leave the earlier name.
    if (name.size() <= (size_t)HIKER_NAME_MAX) current_look.name = name;
    const int y1 = y + ui_px(6);
    if (l.body < 0 || l.body > 1) l.body = 0;
    const int body = ui_option_row(x, y1 + step, w, row_h, "Body", l.body, 2, l.body == 0 ? "Male" : "Female");
    if (body != l.body) {
        l.body = body;
        // The index belonged to the other body's hair list, so it starts again at 0.
        l.hair = 0;
    }
    if (ui_button(x, y1 + 2 * step, w, row_h, "Surprise me", -1, true, false)) look_randomize();
    l.skin = creator_swatches(x, y1 + 3 * step, "Skin", l.skin, palette_skin, 4);
    l.hair = creator_piece_row(x, y1 + 4 * step, w, row_h, "Hairstyle", l.body, LOOK_HAIR, l.hair);
    l.hairc = creator_swatches(x, y1 + 5 * step, "Hair colour", l.hairc, palette_hair, 5);
    const int suits = wardrobe_count(l.body, LOOK_SUIT);
    // Choice 0 of the row is a separate top and bottom, and choice n is suit n - 1: 3 suits make 4
    // choices, and choice 0 stores -1. A suit index out of range shows as choice 0.
    const int outfit = l.suit < 0 || l.suit >= suits ? 0 : l.suit + 1;
    const int pick = ui_option_row(x, y1 + 6 * step, w, row_h, "Outfit", outfit, suits + 1,
                                   outfit == 0 ? "Top and bottom" : wardrobe_names(l.body, LOOK_SUIT)[outfit - 1]);
    l.suit = pick - 1;
    // From here b runs down the rows, since a suit leaves out the Top and Bottom rows. Their
    // indices are kept meanwhile, so taking the suit off brings the same pieces back.
    int b = y1 + 7 * step;
    if (l.suit < 0) {
        l.top = creator_piece_row(x, b, w, row_h, "Top", l.body, LOOK_TOP, l.top);
        b += step;
    }
    l.topc = creator_swatches(x, b, "Top colour", l.topc, palette_top, 8);
    b += step;
    if (l.suit < 0) {
        l.bottom = creator_piece_row(x, b, w, row_h, "Bottom", l.body, LOOK_BOTTOM, l.bottom);
        b += step;
    }
    l.pantsc = creator_swatches(x, b, "Bottom colour", l.pantsc, palette_pants, 8);
    b += step;
    l.shoes = creator_piece_row(x, b, w, row_h, "Shoes", l.body, LOOK_SHOES, l.shoes);
    b += step;
    l.shoec = creator_swatches(x, b, "Shoe colour", l.shoec, palette_shoe, 5);
    b += step;
    tent_colour_row(x, b, current_look.tent);
    return b + step;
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
    // bottom is already shifted up by o, so adding o back makes the height independent of
    // scrolling: y0 = 200, o = 100 and bottom = 1024 give 924.
    creator_content_h = o + bottom - y0;
    ui_scroll_end();
    creator_log();
    look_apply();
    const char* hint = profile_write_failed ? "Your hiker could not be saved: this look lasts until the game closes"
                                            : "click the name to type it;  Tab or the arrows move between choices";
    return ui_panel_footer(px, py, pw, ph, hint, "Start the trip");
}
