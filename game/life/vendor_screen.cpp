// Screen 7, talking to a vendor: the panel with the vendor's name and purse and its Talk page, the
// notice board, the longer jobs and, for Ada, the standing work. Trade comes with the full trade screen.
#include "game/trip/toast.h"
#include "game/story/surveys.h"
#include <algorithm>
#include <string>

#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/items.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/trip/trip_start.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

void vendor_open(int vendor) {
    if (vendor < 0 || vendor > 2) return;
    if (survey_vendor_closed(vendor)) {
        toast(survey_vendor_closed_text(vendor).c_str());
        return;
    }
    vendor_current = vendor;
    screen_id = 7;
    ui_screen_reset(7);
    hiker_state.control = 0;
    cursor_mode_refresh();
}

// The Talk page's content at (x, y); the y below it.
static int vendor_talk_page(int x, int y, int w, int vendor) {
    ui_text(x, y, ui_px(22), "The notice board", 3, ui_fade);
    y = quest_board(x, y + ui_px(32), w, vendor);
    ui_text(x, y + ui_px(10), ui_px(22), "Longer jobs", 3, ui_fade);
    y = side_jobs_talk_list(x, y + ui_px(42), w, vendor);
    if (vendor != 0) return y;
    y = contract_board_heading(x, y + ui_px(10), w);
    return contract_board(x, y, w);
}

int vendor_screen() {
    const int v = vendor_current;
    if (v < 0 || v > 2) return 1;
    const int W = ui_screen_w(), H = ui_screen_h();
    const int w = std::min(ui_px(1500), W - ui_px(60)), h = std::min(ui_px(1000), H - ui_px(40));
    const int left = W / 2 - w / 2, top = H / 2 - h / 2;
    const std::string purse = "$" + std::to_string(money);
    int y = ui_modal_panel(w, h, ui_icon_index("star"), vendor_names[(size_t)v].c_str(), purse.c_str());
    static const char* const tabs[4] = {"Buy", "Sell", "Gear", "Talk"};
    ui_tabs(left + ui_px(36), y, w - ui_px(72), ui_px(44), tabs, 4, nullptr, 3);
    y += ui_px(60);
    const int x = left + ui_px(36), lw = w - ui_px(72), view = top + h - ui_px(84) - y;
    int content_h = ui_px(32) + quest_board_height(v) + ui_px(42) + side_jobs_talk_list_height(v);
    if (v == 0) content_h += ui_px(10 + 32) + contract_board_height();
    const int off = ui_scroll_list(6, x, y, lw, view, content_h);
    // The rows stop short of the scrollbar.
    vendor_talk_page(x, y - off, lw - ui_px(18), v);
    ui_scroll_end();
    return ui_panel_footer(left, top, w, h, "", "Back");
}
