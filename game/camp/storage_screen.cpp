/*
 * Draws the storage screen one frame at a time and applies its clicks as they come. The two tile
 * lists run first: a click in one sets the selection in storage_state, and each list reports where
 * its selected tile lies. The popups then use those spots to place their buttons, which move items
 * between the pack and the open store. The money row below moves dollars the same way. The
 * selection and the stepper amounts live in storage_state between frames, while counts, capacity
 * and money are read afresh from the pack and the store.
 */
#include "game/camp/storage_screen.h"

#include <algorithm>
#include <string>

#include "game/camp/pitches.h"
#include "game/camp/stash.h"
#include "game/hiker/looks.h"
#include "game/hud/sound_cues.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/trip/toast.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

StorageScreen storage_state = {-1, -1, 0, 0};

static const int KIND_SUPPLY_CRATE = 25;
// Each column has its own scroll list id, so the two scroll apart from each other.
static const int LIST_PACK = 11, LIST_STORE = 12;

// One row of row + 8 for each kind held, plus 40: three kinds at a row of 50 give 3 x 58 + 40 =
// 214. A null table counts as empty and gives 40.
int storage_list_height(const int* counts, int row) {
    int kinds = 0;
    for (int k = 0; counts && k < ITEM_KINDS; ++k) kinds += counts[k] > 0;
    return kinds * (row + 8) + 40;
}

static int count_total(const int* counts) {
    int s = 0;
    for (int k = 0; counts && k < ITEM_KINDS; ++k) s += counts[k];
    return s;
}

std::string storage_capacity_line() {
    const int used = count_total(store_counts()), cap = store_capacity();
    std::string s = std::to_string(used) + translate(" of ") + std::to_string(cap) + translate(" spaces used. ");
    // The party crate returns here, so the gear tier below describes the own stash only.
    if (store_flag == 1) return s + translate("Everybody's: what goes in is the party's, and what comes out is first come.");
    const int tier = gear_tiers[14];
    if (tier <= 0) return s + translate("A plain crate; Mateo sells bigger ones.");
    const int top = gear_table.max_tier[14];
    // The name is looked up with the tier held down to the top one, so tier 4 with a top of 3 is
    // named as tier 3. A top of 0 or less sets no limit.
    const std::string name = translate(gear_tier_name(14, tier < top || top <= 0 ? tier : top));
    if (tier >= top) return s + name + translate(", the biggest there is.");
    return s + name + translate("; Mateo sells bigger ones.");
}

// Room is counted per kind, so the pack can be full for one kind and still take another.
static bool pack_room_for(int kind) { return carry_capacity(kind) - pack_counts[kind] > 0; }

void storage_empty_pack() {
    const int moved = store_all();
    if (moved > 0) toast((std::to_string(moved) + " things into the stash.").c_str());
    // This toast needs both things left in the pack and no room in the store. It can follow the
    // first toast when only part of the pack fitted.
    if (pack_total() > 0 && store_room_left() <= 0) toast("The stash is full. The rest stays in the pack.");
    sound_pickup();
}

// Where the selected tile of a list was drawn, when it lay in the list's visible band.
struct TileSpot {
    // When false, x and y are 0 and mean nothing.
    bool shown;
    int x, y;
};

// One column's list of tiles; a click selects in this column and clears the other one.
static TileSpot tile_list(int list, int x, int y, int w, int h, const int* counts, bool store_side) {
    const float fade = ui_fade;
    StorageScreen& st = storage_state;
    // Kinds are packed to the front in rising order, so tile i shows kinds[i] and a kind that runs
    // out closes the gap.
    int kinds[ITEM_KINDS], n = 0;
    for (int k = 0; counts && k < ITEM_KINDS; ++k)
        if (counts[k] > 0) kinds[n++] = k;
    // Three tiles and two gaps of 12 fill the width. With ui_px at scale 1, a width of 624 gives T
    // = 200, a step across of 212 and a step down of 244.
    const int T = (w - ui_px(24)) / 3, across = T + ui_px(12), down = T + ui_px(44);
    // Rounds up, so 7 kinds take 3 rows. An empty list still gets the height of one row.
    const int rows = (n + 2) / 3;
    const int off = ui_scroll_list(list, x, y, w, h, std::max(rows, 1) * down + ui_px(16));
    TileSpot spot = {false, 0, 0};
    // References into storage_state, so a click below changes the stored selection directly.
    int& sel = store_side ? st.store_sel : st.pack_sel;
    int& other = store_side ? st.pack_sel : st.store_sel;
    for (int i = 0; i < n; ++i) {
        const int k = kinds[i];
        const int tx = x + (i % 3) * across, ty = y + (i / 3) * down - off;
        // Dimmed tiles cannot be moved: stored kinds the pack has no room for, and the supply
        // crate on the pack side.
        const bool dimmed = store_side ? !pack_room_for(k) : k == KIND_SUPPLY_CRATE;
        const std::string badge = std::to_string(counts[k]);
        if (ui_item_tile(tx, ty, T, k, badge.c_str(), item_name(k), item_name(k), item_description(k), k == sel,
                         dimmed)) {
            // A second click on the selected tile clears it. Selecting here clears the other
            // column, which keeps a single popup open.
            if (k == sel) {
                sel = -1;
            } else {
                sel = k;
                other = -1;
            }
            ui_popup_reset();
            sound_click();
        }
        // Tested after the click, so the spot follows the new selection in the same frame. A tile
        // counts as shown when any part of its square lies inside the band.
        if (k == sel && ty + T > y && ty < y + h) spot = TileSpot{true, tx, ty};
    }
    ui_scroll_end();
    if (n == 0)
        ui_text(x + ui_px(14), y + ui_px(14), ui_px(22), store_side ? "Nothing stored yet." : "The pack is empty.", 5,
                fade);
    return spot;
}

// The popup of the selected tile with its two buttons.
static void tile_popup(const TileSpot& spot, int T, int bx, int bw, bool store_side) {
    const StorageScreen& st = storage_state;
    const int k = store_side ? st.store_sel : st.pack_sel;
    // The kind is tested as well as the spot: a click in the store list clears pack_sel after the
    // pack list has already returned its spot, and -1 must not index the counts.
    if (!spot.shown || k < 0) return;
    const int pw = ui_px(300), ph = ui_px(60);
    ui_popup_place(spot.x, spot.y, T, T + ui_px(32), pw, ph, bx, bw);
    ui_popup_begin(pw, ph);
    const int x = ui_input.popup_x + ui_px(10), y = ui_input.popup_y + ui_px(10);
    const int x2 = ui_input.popup_x + ui_px(150);
    if (!store_side) {
        const bool can = store_room_left() > 0 && k != KIND_SUPPLY_CRATE;
        // Read before the buttons, so the label and the amount passed on are the same number.
        const int held = pack_counts[k];
        const std::string all = std::string(translate("Store all ")) + std::to_string(held);
        if (ui_button(x, y, ui_px(130), ui_px(40), "Store", -1, can, false)) {
            stash_store(k, 1);
            sound_click();
        }
        if (ui_button(x2, y, ui_px(140), ui_px(40), all.c_str(), -1, can, false)) {
            stash_store(k, held);
            sound_click();
        }
    } else {
        const bool can = pack_room_for(k);
        const int stored = store_counts() ? store_counts()[k] : 0;
        const std::string all = std::string(translate("Take all ")) + std::to_string(stored);
        if (ui_button(x, y, ui_px(130), ui_px(40), "Take", -1, can, false)) {
            stash_take(k, 1);
            sound_click();
        }
        if (ui_button(x2, y, ui_px(140), ui_px(40), all.c_str(), -1, can, false)) {
            stash_take(k, stored);
            sound_click();
        }
    }
    ui_popup_end();
}

// The "Empty the pack" button and the two money halves.
static void money_row(int x, int y, int w) {
    StorageScreen& st = storage_state;
    const int h = ui_px(50), gap = ui_px(12);
    // For a width of 1000 at scale 1 the button gets 220, each half (1000 - 220 - 24) / 2 = 378,
    // its stepper 207 and its money button 163.
    const int bw = w * 22 / 100;
    if (ui_button(x, y, bw, h, "Empty the pack", ui_icon_index("pack"), store_room_left() > 0 && pack_total() > 0,
                  false))
        storage_empty_pack();
    const int half = (w - bw - 2 * gap) / 2;
    const int lx = x + bw + gap, rx = lx + half + gap;
    const int sw = half * 55 / 100, btn_w = half - sw - ui_px(8);
    st.put = ui_number_stepper(lx, y, sw, h, st.put, 1, money);
    const std::string put = std::string(translate("Store $")) + std::to_string(st.put);
    if (ui_button(lx + sw + ui_px(8), y, btn_w, h, put.c_str(), -1, money > 0, false)) {
        // Never more than the cash in hand: with 50 in the stepper and 30 carried, 30 goes in.
        store_money_put(std::min(st.put, money));
        sound_click();
    }
    st.take = ui_number_stepper(rx, y, sw, h, st.take, 1, store_money());
    const std::string take = std::string(translate("Take $")) + std::to_string(st.take);
    if (ui_button(rx + sw + ui_px(8), y, btn_w, h, take.c_str(), -1, store_money() > 0, false)) {
        // The balance is asked for again here, since the press handled above may have changed it.
        store_money_take(std::min(st.take, store_money()));
        sound_click();
    }
}

int storage_screen() {
    StorageScreen& st = storage_state;
    const bool crate = store_flag == 1;
    // Runs on every frame with the crate open, ahead of the first read of the store's money and
    // counts.
    if (crate) pcrate_alloc();
    const int W = ui_screen_w(), H = ui_screen_h();
    // Leaves at least 24 on each side: at scale 1 a screen 1280 wide gives a panel of 1232
    // starting at x = 24.
    const int pw = std::min(ui_px(1240), W - ui_px(48)), ph = std::min(ui_px(940), H - ui_px(48));
    const int px = W / 2 - pw / 2, py = H / 2 - ph / 2;
    const int below_title =
        ui_modal_panel(pw, ph, ui_icon_index("box"), crate ? "The party crate" : "Your stash", "");
    // Done before the lists are drawn, so a tile clicked in this same frame can still set a new
    // selection.
    if (ui_popup_clicked_outside()) st.pack_sel = st.store_sel = -1;
    const float fade = ui_fade;

    const int chip_h = ui_px(38), chip_y = py + ui_px(28);
    int right = px + pw - ui_px(36);
    const std::string stored = std::string(translate("stored $")) + std::to_string(store_money());
    // The chips are laid from right to left; the returned edge is where the next one ends.
    right = ui_icon_chip_right(right, chip_y, chip_h, ui_icon_index("box"), stored.c_str(), 4, fade);
    const std::string carried = std::string(translate("carried $")) + std::to_string(money);
    ui_icon_chip_right(right, chip_y, chip_h, ui_icon_index("coin"), carried.c_str(), 12, fade);

    const int cx = px + ui_px(36), cw = pw - ui_px(72);
    const std::string line = storage_capacity_line();
    ui_text_fit(cx, below_title, ui_px(20), cw, line.c_str(), 5, fade, false);

    const int head_y = below_title + ui_px(36);
    const int col_w = (cw - ui_px(24)) / 2, right_x = cx + col_w + ui_px(24);
    ui_text(cx, head_y, ui_px(22), "In your pack", 3, fade);
    ui_text(right_x, head_y, ui_px(22), crate ? "In the crate" : "In the stash", 3, fade);

    // The 244 kept free under the lists holds the money row, the tent colour row and the footer.
    const int list_y = head_y + ui_px(38), list_h = py + ph - ui_px(244) - list_y;
    // Must stay the same formula as in tile_list, or the popups are placed against the wrong tile
    // size.
    const int T = (col_w - ui_px(24)) / 3;
    const TileSpot pack_spot = tile_list(LIST_PACK, cx, list_y, col_w, list_h, pack_counts, false);
    const TileSpot store_spot = tile_list(LIST_STORE, right_x, list_y, col_w, list_h, store_counts(), true);
    // Both popups come after both lists, because a click in either list can change either
    // selection.
    tile_popup(pack_spot, T, cx, col_w, false);
    tile_popup(store_spot, T, right_x, col_w, true);

    const int row_y = list_y + list_h + ui_px(14);
    money_row(cx, row_y, cw);
    if (!crate) tent_colour_row(cx, row_y + ui_px(72), current_look.tent);

    const char* hint = crate ? "Anyone in the party can take from this crate.   Esc closes"
                             : "What is stored is safe: a collapse costs only what you carry.   Esc closes";
    return ui_panel_footer(px, py, pw, ph, hint, "Close") != 0;
}
