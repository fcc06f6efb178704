// Screen 7, the vendor trade screen: the panel with the vendor's icon, name and purse, and its four
// pages: Buy the vendor's stock, Sell what it buys (Ada also buys photographs), Gear upgrades and
// Talk (the vendor's line, Ada's forecast and hand-ins, the notice board and standing work).
#include <algorithm>
#include <string>

#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/sound_cues.h"
#include "game/items/album.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/prices.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/story/story.h"
#include "game/story/surveys.h"
#include "game/trip/calendar.h"
#include "game/trip/toast.h"
#include "game/trip/trip_start.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "party/party_hooks.h"
#include "party/party_life.h"
#include "party/players.h"
#include "services/telemetry.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

// Index of the open page, in the order of the tabs array in vendor_screen: 0 Buy, 1 Sell, 2 Gear
// and anything else Talk. vendor_open sets it back to 0.
int vendor_page = 0;
// The item kind picked on the Buy or Sell page, or -1 for none. It is a kind and not a tile
// position, so it still names the same item when the tiles shift after a sale.
int vendor_pick = -1;

// Each page passes its own id to ui_scroll_list, so the four scroll areas are told apart.
static const int LIST_BUY = 4, LIST_SELL = 5, LIST_GEAR = 6, LIST_TALK = 7;

// Opens the screen only after three refusals: an index out of range, a winter road for anyone but
// vendor 0, and a survey that closes this vendor. A refusal leaves vendor_current and screen_id as
// they were.
void vendor_open(int vendor) {
    if (vendor < 0 || vendor >= VENDORS) return;
    if (!road_open() && vendor != 0) {
        toast("The road is shut for the winter. Only Ada is still up here, at the station.");
        return;
    }
    if (survey_vendor_closed(vendor)) {
        // A vendor closed by a survey still counts as talked to, although the screen stays shut;
        // the winter refusal above does not. Vendor 2 sets bit 2, which is the value 4.
        story_state.talked |= 1 << vendor;
        toast(survey_vendor_closed_text(vendor).c_str());
        return;
    }
    vendor_current = vendor;
    story_state.talked |= 1 << vendor;
    // Page and pick are shared by all vendors, so they are cleared here; otherwise a kind picked
    // at the last vendor could open its popup at this one.
    vendor_page = 0;
    vendor_pick = -1;
    daily_task_flags.visited = 1;
    screen_id = 7;
    ui_screen_reset(7);
    ui_popup_reset();
    hiker_state.control = 0;
    cursor_mode_refresh();
}

// Indexes other than 1 and 2 fall back to entry 0, so the lookup stays inside keys whatever is
// passed.
int vendor_icon(int vendor) {
    static const char* const keys[VENDORS] = {"star", "town", "boat"};
    return ui_icon_index(keys[vendor == 1 || vendor == 2 ? vendor : 0]);
}

// Names the first other player, searching from slot 1, whose open menu is 7, this screen's own
// number, at the same vendor. Later matches are not listed, and the result is empty when net_role
// is neither 1 nor 3 or nobody matches.
std::string vendor_fellow_line() {
    if (net_role != 1 && net_role != 3) return std::string();
    for (int s = 1; s < PLY_SLOTS; ++s)
        if (ply_on(s) && ply_menu(s) == 7 && ply_vendor(s) == vendor_current)
            return ply_name(s) + std::string(translate(" is here too"));
    return std::string();
}

std::string vendor_talk_line(int vendor) {
    switch (vendor) {
    case 1:
        return "Mateo: \"Batteries, fuel, rope, a tarp for the rain, a box the bear can't open. The ATV's yours for "
               "sixty, bring it back full. Boots and packs on the gear shelf.\"";
    case 2:
        return "June: \"Rods, bait, and the spinner that Old Tavrin can't leave alone. The boat's free once the ranger "
               "vouches for you. Not in a storm.\"";
    default: break;
    }
    // Vendors without a case of their own get Ada's lines. Outside a survey the line changes at
    // chapters 5 and 8; inside one it depends on how far chapter is from chapter_count.
    const StoryState& s = story_state;
    if (!survey_active()) {
        if (s.chapter < 5)
            return "Ada: \"Mule deer on the meadow, elk higher up, a bear that likes fish. Bring me pictures, or read "
                   "the tracks for me. Snares are catch-and-release here, and I'll pay for tags.\"";
        if (s.chapter < 8)
            return "Ada: \"You've read the valley better than most. Now the three nobody photographs: the Ghost Elk at "
                   "dawn, the Silver Fox by scent at night, Old Bruin at dusk.\"";
        return "Ada: \"That's everything. The census, the legends, the summit. Give me the ledger and I'll sign it.\"";
    }
    // These two tests must come before the intro lookup. With a chapter_count of 6, chapter 6
    // gives the closing line, chapter 5 asks for the report, and chapters 0 to 4 read their intro.
    if (s.chapter >= s.chapter_count) return "Ada: \"That's the survey done, and done properly. It's on your shelf now.\"";
    if (s.chapter + 1 == s.chapter_count) return "Ada: \"Everything's in. Give me the report and I'll sign it off.\"";
    // A chapter with no intro entry gives an empty text between the quotes instead of reading past
    // the list.
    const std::string intro = s.chapter >= 0 && s.chapter < (int)s.intro.size() ? s.intro[(size_t)s.chapter] : "";
    return "Ada: \"" + intro + "\"";
}

// A sale whose money and pack change are made: telemetry, the day's count, the story flag, the click.
void vendor_sell(int kind, int count) {
    telemetry_trade_event("item_sold", kind, count, item_offer_price(kind));
    daily_task_flags.sold += count;
    // Bit 2 is shared with sell_photos, so selling items or photographs sets the same story flag.
    story_flags |= 1 << 2;
    sound_click();
}

// The price is taken without a check here. The caller must make sure of the money and of room for
// one more, as buy_page does when it enables its button.
static void vendor_buy(int kind, int price) {
    money -= price;
    if (pack_counts[kind] < carry_capacity(kind)) pack_add(kind, 1);
    sound_pickup();
    telemetry_trade_event("item_bought", kind, 1, price);
}

// Wrapped text in a palette colour; the y below it.
static int wrapped(int x, int y, int size, int w, const std::string& text, int pal) {
    return text_draw_tr_wrapped(x, y, size, w, text.c_str(), ui_palette_r(pal), ui_palette_g(pal), ui_palette_b(pal),
                                ui_fade);
}

// The tile grid of a page: size, pitches and height.
struct TileGrid {
    int size, across, down, height;
};
// Lays out five columns with four gaps. At a scale of 1 and w = 1048, a tile is (1048 - 48) / 5 =
// 200, the column pitch 212 and the row pitch 200 + 32 + 12 = 244. The 32 is a strip under the
// tile, which the popup placement counts as part of it.
static TileGrid tile_grid(int w, int count) {
    const int T = (w - 4 * ui_px(12)) / 5;
    // Adding 4 rounds the division up: 7 items make 11 / 5 = 2 rows. An empty list still gets the
    // height of one row.
    const int rows = std::max((count + 4) / 5, 1);
    return TileGrid{T, T + ui_px(12), T + ui_px(32) + ui_px(12), rows * (T + ui_px(32) + ui_px(12))};
}

// Where the picked tile stands on screen, when it lies in the visible band.
struct PickSpot {
    bool shown;
    int x, y;
};

// Clicking the picked tile again drops the pick. The popup is reset on each change because it then
// belongs to another tile or to none.
static void pick_toggle(int kind) {
    vendor_pick = vendor_pick == kind ? -1 : kind;
    ui_popup_reset();
    sound_click();
}

// Also true when the pack already holds more than its capacity, since the difference is then
// negative.
static bool pack_full(int kind) { return carry_capacity(kind) - pack_counts[kind] < 1; }

static void buy_page(int x, int y, int w, int h, int vendor) {
    int kinds[ITEM_KINDS], n = 0;
    // The stock is read only when it holds one list per vendor, so indexing by vendor stays in
    // range; otherwise the page is empty.
    if ((int)vendor_stock.size() == VENDORS)
        for (int k : vendor_stock[(size_t)vendor]) {
            // A negative entry ends the list, and the second test keeps a longer one from
            // overrunning kinds.
            if (k < 0 || n >= ITEM_KINDS) break;
            kinds[n++] = k;
        }
    const TileGrid g = tile_grid(w, n);
    const int off = ui_scroll_list(LIST_BUY, x, y, w, h, g.height);
    PickSpot spot = {false, 0, 0};
    for (int i = 0; i < n; ++i) {
        const int k = kinds[i], price = item_shop_price(k);
        // Tile 7 falls in column 2 of row 1. Subtracting the scroll offset moves the whole grid up
        // as the list scrolls.
        const int tx = x + (i % 5) * g.across, ty = y + (i / 5) * g.down - off;
        const bool full = pack_full(k);
        const std::string badge = full ? std::string(translate("full")) : "$" + std::to_string(price);
        const char* tip = full ? "There is no room for another in the pack." : item_description(k);
        if (ui_item_tile(tx, ty, g.size, k, badge.c_str(), item_name(k), item_name(k), tip, k == vendor_pick,
                         money < price || full))
            pick_toggle(k);
        // Tested after the tile has handled its click, so the popup follows a new pick in the same
        // frame. A partly visible tile is enough; one scrolled fully out of the band keeps its
        // pick but shows no popup.
        if (k == vendor_pick && ty + g.size > y && ty < y + h) spot = PickSpot{true, tx, ty};
    }
    ui_scroll_end();
    // The popup is drawn only after the scroll list has been ended, so it is not part of the
    // scrolled content.
    if (!spot.shown || vendor_pick < 0) return;
    const int k = vendor_pick, price = item_shop_price(k);
    const int pw = ui_px(300), ph = ui_px(60);
    ui_popup_place(spot.x, spot.y, g.size, g.size + ui_px(32), pw, ph, x, w);
    ui_popup_begin(pw, ph);
    const int px = ui_input.popup_x, py = ui_input.popup_y;
    const std::string have = std::string(translate("have ")) + std::to_string(pack_counts[k]) + "/" +
                             std::to_string(carry_capacity(k));
    ui_text(px + ui_px(12), py + ui_px(20), ui_px(19), have.c_str(), 4, ui_fade);
    const std::string label = std::string(translate("Buy $")) + std::to_string(price);
    if (ui_button_primary(px + pw - ui_px(150) - ui_px(10), py + ui_px(10), ui_px(150), ui_px(40), label.c_str(), -1,
                          money >= price && !pack_full(k)))
        vendor_buy(k, price);
    ui_popup_end();
}

// The sum Ada would pay for the roll as it stands.
static int photos_worth() {
    int sum = 0;
    // Bounded by the array size as well as by the count, so a count that is too large cannot read
    // past the roll.
    for (int i = 0; i < photo_roll.count && i < PHOTO_ROLL_MAX; ++i) sum += photo_sale_value(i);
    return sum;
}

// money is not changed in this function: photos_sell_all returns the total, and only the toast
// uses it here.
static void sell_photos() {
    const int total = photos_sell_all();
    toast((std::string(translate("Ada pays $")) + std::to_string(total) + translate(" for the photographs.")).c_str());
    // The whole roll is logged as one sale of kind 18 and adds one to the day's count, however
    // many photographs it held.
    telemetry_trade_event("item_sold", 18, 1, item_offer_price(18));
    daily_task_flags.sold += 1;
    story_flags |= 1 << 2;
    sound_click();
    sound_pickup();
}

static void sell_page(int x, int y, int w, int h, int vendor) {
    const std::string wanted = std::string(translate("Wanted this week: ")) + translate(wanted_text(vendor).c_str());
    ui_text_fit(x, y, ui_px(19), w, wanted.c_str(), 12, ui_fade, false);
    // The wanted line takes 34 from the top. Lowering y and shrinking h by the same amount keeps
    // the bottom edge of the list in place.
    y += ui_px(34);
    h -= ui_px(34);
    int kinds[ITEM_KINDS], n = 0;
    // Built anew each frame from what the pack holds, so a kind disappears once its last piece is
    // sold. Each kind is added at most once, which keeps n within the array.
    for (int k = 0; k < ITEM_KINDS; ++k)
        if (pack_counts[k] >= 1 && vendor_buys(vendor, k)) kinds[n++] = k;
    const TileGrid g = tile_grid(w, n);
    // Vendor 0 needs room for the photograph row: a gap of 8, the row of 58 and 8 below it make
    // 74.
    const int content = g.height + (vendor == 0 ? ui_px(74) : 0);
    const int off = ui_scroll_list(LIST_SELL, x, y, w, h, content);
    PickSpot spot = {false, 0, 0};
    // Says that the picked kind is still in the list, even when scrolled out of view, while spot
    // is set only for a visible tile. Using spot alone to clear the pick would lose it on
    // scrolling.
    bool picked_shown = false;
    for (int i = 0; i < n; ++i) {
        const int k = kinds[i], offer = item_offer_price(k);
        const int tx = x + (i % 5) * g.across, ty = y + (i / 5) * g.down - off;
        const bool want = wanted_has(vendor, k) != 0;
        const std::string badge = "$" + std::to_string(offer) + (want ? "+" : "");
        const std::string title = std::string(item_name(k)) + "  x" + std::to_string(pack_counts[k]);
        // Being wanted comes before overstock: a kind that is both shows the wanted tip.
        const char* tip = want ? "They want these this week."
                               : wanted_overstock_is(vendor, k) ? "They are full of these." : item_description(k);
        if (ui_item_tile(tx, ty, g.size, k, badge.c_str(), item_name(k), title.c_str(), tip, k == vendor_pick, false))
            pick_toggle(k);
        if (k == vendor_pick) {
            picked_shown = true;
            if (ty + g.size > y && ty < y + h) spot = PickSpot{true, tx, ty};
        }
    }
    if (vendor == 0) {
        const int worth = photos_worth();
        // tile_grid reports one row even for no items, so with an empty list that height is left
        // out and the photograph row moves to the top.
        const int ry = y + (n > 0 ? g.height : 0) + ui_px(8) - off;
        const std::string title = std::string(translate("Wildlife photographs worth $")) + std::to_string(worth);
        ui_list_row(x, ry, w - ui_px(230), ui_px(58), ui_icon_index("photo"), title.c_str(),
                    "the first frame of each species, and every legend", nullptr, false);
        if (ui_button(x + w - ui_px(210), ry + ui_px(6), ui_px(200), ui_px(46), "Sell photos", -1, worth > 0, false))
            sell_photos();
    } else if (n == 0) {
        ui_text(x + ui_px(14), y + ui_px(14) - off, ui_px(24), "Nothing they'd buy in the pack.", 5, ui_fade);
    }
    ui_scroll_end();
    // Sold out since the last frame: the pick goes with its tile.
    if (!picked_shown) vendor_pick = -1;
    if (!spot.shown || vendor_pick < 0) return;
    const int k = vendor_pick, offer = item_offer_price(k), count = pack_counts[k];
    const int pw = ui_px(430), ph = ui_px(60);
    ui_popup_place(spot.x, spot.y, g.size, g.size + ui_px(32), pw, ph, x, w);
    ui_popup_begin(pw, ph);
    const int px = ui_input.popup_x + ui_px(10), py = ui_input.popup_y + ui_px(10);
    const std::string one = std::string(translate("Sell one $")) + std::to_string(offer);
    const std::string all = std::string(translate("Sell all $")) + std::to_string(offer * count);
    // Money is added only when pack_take reports that the pieces were removed, so a failed removal
    // pays nothing. The same holds for the button that sells all.
    if (ui_button_primary(px, py, ui_px(190), ui_px(40), one.c_str(), -1, count > 0) && pack_take(k, 1)) {
        money += offer;
        vendor_sell(k, 1);
    }
    if (ui_button(px + ui_px(200), py, ui_px(210), ui_px(40), all.c_str(), -1, count > 0, false) &&
        pack_take(k, count)) {
        // Every piece is paid at the same offer: 3 at $7 bring $21.
        money += offer * count;
        vendor_sell(k, count);
    }
    ui_popup_end();
}

// A hand-in that a party puts to a vote: a guest is told so, a host with company opens the vote.
static void party_hand_in(int vote_kind, int value, const char* question, int flag) {
    // flag is a bit number, not a mask. The bit is set only when vote_ask returns true; until it
    // is set, the talk page goes on showing the button.
    if (vote_ask(vote_kind, value, question)) story_flags |= 1 << flag;
}

// The talk page scrolls over at least 1400 pixels, and over all it drew in the last frame when that is
// more: Ada's boards together run longer, and their lowest rows must be reachable.
static int talk_content = 0;

static void talk_page(int x, int y, int w, int h, int vendor) {
    // The full height is known only after drawing, so this uses the one measured in the last
    // frame; a page that grows can be scrolled to its new end one frame later.
    const int off = ui_scroll_list(LIST_TALK, x, y, w, h, std::max(ui_px(1400), talk_content));
    // cy is the running y of the page. Each block draws at it and moves it down, so a new block
    // must advance it or the next one draws on top.
    int cy = y - off;
    const int tw = w - ui_px(18);  // the rows stop short of the scrollbar
    cy = wrapped(x, cy, ui_px(22), tw, vendor_talk_line(vendor), 4);
    if (vendor == 0) {
        const std::string fc = std::string(translate("Forecast: ")) + translate(weather_forecast_text()) + ".";
        ui_text(x, cy + ui_px(12), ui_px(19), fc.c_str(), 5, ui_fade);
        cy += ui_px(12) + ui_px(19) + ui_px(30);
        const StoryState& s = story_state;
        // Offered outside a survey at chapter 8 until bit 8 of story_flags is set; after that the
        // button and its space are gone.
        if (!survey_active() && s.chapter == 8 && !(story_flags >> 8 & 1)) {
            if (ui_button(x, cy, ui_px(360), ui_px(52), "Hand Ada the ledger", ui_icon_index("quest"), true, false))
                party_hand_in(2, 0, "Hand Ada the ledger", 8);
            cy += ui_px(66);
        }
        // The survey counterpart: offered in the last chapter, when one is left of chapter_count,
        // until bit 12 is set.
        if (survey_active() && s.chapter_count == s.chapter + 1 && !(story_flags >> 12 & 1)) {
            if (ui_button(x, cy, ui_px(360), ui_px(52), "Report to Ada", ui_icon_index("quest"), true, false))
                party_hand_in(3, 0, "Report to Ada", 12);
            cy += ui_px(66);
        }
        const int n = survey_next_number();
        if (n > 0) {
            const std::string heading = survey_heading(n);
            cy = wrapped(x, cy, ui_px(21), tw, "Ada: \"" + survey_briefing(n) + "\"", 4);
            cy = wrapped(x, cy + ui_px(8), ui_px(19), tw,
                         "Signing on starts " + heading +
                             " from nothing: money, reputation, gear, the map and your pins are left behind. Your "
                             "trophies and the signed Ledger stay at home.",
                         5);
            cy += ui_px(8);
            const std::string button = "Sign on for " + heading;
            if (ui_button(x, cy, ui_px(520), ui_px(52), button.c_str(), ui_icon_index("legend"), true, false)) {
                // The order matters: survey_begin runs only once vote_ask returns true, and the
                // chime sounds only if the survey really began.
                if (vote_ask(1, n, button) && survey_begin(n)) sound_chime();
            }
            cy += ui_px(66);
        } else if (survey_active() && s.chapter >= s.chapter_count) {
            // Reached when the current survey is finished and survey_next_number gives no number
            // above 0.
            ui_text(x, cy, ui_px(19), "Ada has no survey ready yet.", 5, ui_fade);
            cy += ui_px(30);
        }
    }
    cy += ui_px(6);
    ui_text(x, cy, ui_px(22), "The notice board", 3, ui_fade);
    cy = quest_board(x, cy + ui_px(32), tw, vendor);
    ui_text(x, cy + ui_px(12), ui_px(22), "Longer jobs", 3, ui_fade);
    cy = side_jobs_talk_list(x, cy + ui_px(12) + ui_px(32), tw, vendor);
    if (vendor == 0) {
        cy = contract_board_heading(x, cy + ui_px(10), tw);
        cy = contract_board(x, cy, tw);
    }
    // Adding the offset back makes the height independent of scrolling: with y = 200, off = 300
    // and cy ending at 1700, the content is 1800 high.
    talk_content = cy + off - y;
    ui_scroll_end();
}

// Handles and draws one frame. A nonzero result means the screen should be left: the footer
// reported it, or vendor_current is out of range.
int vendor_screen() {
    const int v = vendor_current;
    if (v < 0 || v >= VENDORS) return 1;
    // Done before the pages are drawn, so the old popup is gone in this frame and a tile clicked
    // at the same time can still become the pick.
    if (ui_popup_clicked_outside()) vendor_pick = -1;
    const int W = ui_screen_w(), H = ui_screen_h();
    // The panel is 1180 by 920 at most and shrinks to keep 24 free on each side. At a scale of 1,
    // a screen 1000 wide gives pw = 952 and px = 500 - 476 = 24.
    const int pw = std::min(ui_px(1180), W - ui_px(48)), ph = std::min(ui_px(920), H - ui_px(48));
    const int px = W / 2 - pw / 2, py = H / 2 - ph / 2;
    const std::string fellow = vendor_fellow_line();
    const int below_title = ui_modal_panel(pw, ph, vendor_icon(v), vendor_names[(size_t)v].c_str(), fellow.c_str());

    const int chip_h = ui_px(38), chip_y = py + ui_px(28);
    const int right = ui_standing_chips(px + pw - ui_px(36), chip_y, chip_h, ui_fade);
    const std::string purse = "$" + std::to_string(money);
    ui_icon_chip_right(right - ui_px(22) + ui_px(8), chip_y, chip_h, ui_icon_index("coin"), purse.c_str(), 12,
                       ui_fade);

    // The order of names and icons must match the cases of the switch below, because the tab index
    // is used directly as the page.
    static const char* const tabs[4] = {"Buy", "Sell", "Gear", "Talk"};
    const int icons[4] = {ui_icon_index("box"), ui_icon_index("coin"), ui_icon_index("upgrade"), ui_icon_index("info")};
    const int tab_y = below_title;
    const int tab = ui_tabs(px + ui_px(36), tab_y, pw - ui_px(72), ui_px(50), tabs, 4, icons, vendor_page);
    if (tab != vendor_page && tab >= 0 && tab < 4) {
        vendor_page = tab;
        // Buy and Sell share the pick, so without this a kind picked on one page could open its
        // popup on the other.
        vendor_pick = -1;
        ui_popup_reset();
        sound_click();
    }
    // The body ends 100 above the panel's bottom, which leaves room for the footer. With py = 80,
    // ph = 920 and y = 266, h is 1000 - 100 - 266 = 634.
    const int x = px + ui_px(36), y = tab_y + ui_px(66), w = pw - ui_px(72), h = py + ph - ui_px(100) - y;
    switch (vendor_page) {
    case 0: buy_page(x, y, w, h, v); break;
    case 1: sell_page(x, y, w, h, v); break;
    case 2: {
        // This height is fixed, unlike the talk page's measured one, so gear rows drawn below it
        // could not be scrolled into view.
        const int off = ui_scroll_list(LIST_GEAR, x, y, w, h, 6 * ui_px(98));
        gear_upgrade_screen(x, y - off, w, v);
        ui_scroll_end();
        break;
    }
    default: talk_page(x, y, w, h, v); break;
    }
    return ui_panel_footer(px, py, pw, ph, "Esc leaves   wheel scrolls", "Leave") != 0;
}
