/*
 * Draws the pack window and handles its input in the same pass, once per call. pack_screen lays
 * out the panel, chips and tabs, runs the page that pack_page selects and finishes with the
 * footer. The Items and Craft pages both lay out a scrolling grid five tiles wide, note where the
 * selected tile landed, and open a popup beside it once the scroll region is closed. They share
 * pack_selected, which is why changing tabs clears it. A timed craft begins at the popup's button
 * and advances in craft_hold_tick, which needs calling separately with the elapsed time.
 */
#include "game/items/pack_screen.h"
#include "game/items/recipes.h"

#include <algorithm>
#include <cmath>

#include "game/camp/camp.h"
#include "game/camp/stations.h"
#include "game/hiker/game_input.h"
#include "game/hiker/hiker.h"
#include "game/hud/sound_cues.h"
#include "game/items/album.h"
#include "game/items/gear.h"
#include "game/items/hand_tools.h"
#include "game/items/items.h"
#include "game/trip/toast.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "platform/input.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

// An item kind on the Items page but a recipe index on the Craft page; -1 is no selection.
int pack_selected = -1;
int craft_filter_makeable = 0;
// The recipe being held and the seconds gathered so far; recipe -1 means no hold is running.
CraftHold craft_hold = {-1, 0.0f};
// Filled by items_page and read by the footer later in the same pack_screen call.
std::string pack_status_line;
// Scratch list of recipe indices, overwritten by each craft_group_list call; only the returned
// number of entries is valid.
int craft_group_items[256];

static const int KIND_SUPPLY_CRATE = 25;

// Names the filter's present state, not what a press would switch to.
const char* craft_filter_label() {
    return craft_filter_makeable ? "Showing: what you can make" : "Showing: everything";
}

// Keeps the order of recipe_list and stops at 256 entries, the size of the array. With the filter
// on, recipes that cannot be made now are left out, so the result can change from one call to the
// next.
int craft_group_list(int group) {
    int n = 0;
    for (int r = 0; r < recipe_count() && n < 256; ++r) {
        if (recipe_list[r]->tier != group) continue;
        if (craft_filter_makeable && !recipe_can_make(r)) continue;
        craft_group_items[n++] = r;
    }
    return n;
}

// The first ingredient is always written; the second and third are skipped when their kind is
// negative. Two Rope and one Cloth with no third kind give "Rope x2 + Cloth x1".
std::string recipe_inputs_text(int recipe) {
    if (recipe < 0 || recipe >= recipe_count()) return "";
    const Recipe& p = *recipe_list[recipe];
    std::string t = std::string(item_name(p.a)) + " x" + std::to_string(p.an);
    if (p.b >= 0) t += std::string(" + ") + item_name(p.b) + " x" + std::to_string(p.bn);
    if (p.c >= 0) t += std::string(" + ") + item_name(p.c) + " x" + std::to_string(p.cn);
    return t;
}

void craft_make(int recipe) {
    if (!recipe_can_make(recipe)) return;
    const Recipe& p = *recipe_list[recipe];
    if (!recipe_make(recipe)) return;
    // Only recipes without minutes announce the item as made; timed ones get just the sound here.
    if (p.minutes == 0) toast((std::string("Made ") + item_name(p.out) + ".").c_str());
    sound_pickup();
}

// A recipe without a hold time is made at once. For the others, calling again with the same recipe
// keeps the seconds gathered, while a different recipe starts again from zero.
void craft_hold_begin(int recipe) {
    if (!recipe_can_make(recipe)) return;
    if (recipe_hold_seconds(recipe) <= 0.0f) {
        craft_make(recipe);
        return;
    }
    if (craft_hold.recipe != recipe) craft_hold = CraftHold{recipe, 0.0f};
}

void craft_hold_tick(float dt) {
    CraftHold& h = craft_hold;
    if (h.recipe < 0) return;
    const bool held = mouse_button(0) || pad_menu_down(PAD_A);
    // Checked on every tick, so letting go, or losing an ingredient or the station midway,
    // discards the progress instead of pausing it.
    if (!held || !recipe_can_make(h.recipe)) {
        h = CraftHold{-1, 0.0f};
        return;
    }
    h.seconds += dt;
    // The time must be exceeded, not just reached: a hold of 1.5 seconds in ticks of 0.5 completes
    // on the fourth tick, at 2.0.
    if (recipe_hold_seconds(h.recipe) < h.seconds) {
        // h refers to craft_hold itself, so the recipe is copied out before the reset. Clearing
        // first means one completed hold makes one batch.
        const int r = h.recipe;
        h = CraftHold{-1, 0.0f};
        craft_make(r);
    }
}

// Each part is translated on its own: the line joins only those the pack holds.
std::string pack_status_text() {
    std::string s;
    // The casts drop the fraction, so a charge of 63.8 shows as 63%.
    if (pack_has(15)) s += std::string(translate(("Flashlight " + std::to_string((int)tool_state.flash) + "%").c_str())) + "   ";
    if (pack_has(17)) s += std::string(translate(("Radio " + std::to_string((int)tool_state.radio) + "%").c_str())) + "   ";
    if (pack_has(14)) s += std::string(translate(("Torch " + std::to_string((int)tool_state.torch) + " min").c_str())) + "   ";
    if (pack_has(23) && bear_box_fish > 0) s += translate(("Bear box: " + std::to_string(bear_box_fish) + " fish").c_str());
    // The separator joins this text to the key hints in the footer; with nothing to report, the
    // result stays empty and the hints stand alone.
    if (!s.empty()) s += "   -   ";
    return s;
}

// Shows have/need for one ingredient, such as "2/3", in another colour when the pack is short. The
// tile is 20 scaled pixels taller than its icon square to fit that text, and the hover area covers
// the same height.
void craft_input_tile(int x, int y, int size, int kind, int need) {
    const float fade = ui_fade;
    ui_theme_button(x, y, size, size + ui_px(20), 1, 0.55f * fade);
    ui_item_icon(kind, x + size / 10, y + size / 10, size - 2 * (size / 10), fade);
    const int have = kind >= 0 && kind < ITEM_KINDS ? pack_counts[kind] : 0;
    const std::string t = std::to_string(have) + "/" + std::to_string(need);
    ui_text_centred(x + size / 2, y + size - ui_px(2), ui_px(19), t.c_str(), have < need ? 7 : 4, fade);
    if (ui_mouse_over(x, y, size, size + ui_px(20))) {
        ui_input.tip_title = item_name(kind);
        ui_input.tip_line = item_description(kind);
    }
}

// Must list the same kinds as item_leave_as_feed, or the button would promise feed for an item
// that is merely dropped.
static bool feed_kind(int k) { return k == 1 || k == 2 || k == 3 || k == 64; }

static void items_page(int x, int y, int w, int h) {
    const float fade = ui_fade;
    int kinds[ITEM_KINDS], n = 0;
    for (int k = 0; k < ITEM_KINDS; ++k)
        if (pack_counts[k] > 0) kinds[n++] = k;
    bool listed = false;
    // The selected kind may have run out since the last frame, through use, a gift or a drop; its
    // popup must not outlive it.
    for (int i = 0; i < n; ++i) listed = listed || kinds[i] == pack_selected;
    if (!listed) pack_selected = -1;
    pack_status_line = pack_status_text();
    if (n == 0) {
        ui_text(x, y, ui_px(24), "The pack is empty.", 5, fade);
        return;
    }
    // Five columns with four gaps. With ui_px returning its argument unchanged, a width of 1168
    // gives tiles of (1168 - 48) / 5 = 224 and a row pitch of 12 + 224 + 32 = 268, where the 32
    // leaves space under each tile.
    const int tile = (w - 4 * ui_px(12)) / 5, pitch = ui_px(12) + tile + ui_px(32);
    // Rounds up: 11 kinds need (11 + 4) / 5 = 3 rows.
    const int rows = (n + 4) / 5;
    const int off = ui_scroll_list(0, x, y, w, h, rows * pitch);
    int sel_x = 0, sel_y = 0;
    bool sel_visible = false;
    for (int i = 0; i < n; ++i) {
        const int k = kinds[i];
        const int tx = x + (i % 5) * (tile + ui_px(12)), ty = y + (i / 5) * pitch - off;
        std::string badge;
        // One badge per tile: "worn" comes before "hand", and either replaces the count.
        if (k == 19 && jacket_worn)
            badge = "worn";
        else if (k == held_item.kind)
            badge = "hand";
        else
            badge = std::to_string(pack_counts[k]);
        if (ui_item_tile(tx, ty, tile, k, badge.c_str(), item_name(k), item_name(k), item_description(k),
                         k == pack_selected, false)) {
            pack_selected = k == pack_selected ? -1 : k;
            ui_popup_reset();
            sound_click();
        }
        // Tested after the click above, so a newly chosen tile opens its popup in the same frame.
        // A partly scrolled tile still counts as visible; one fully outside keeps its selection
        // but shows no popup.
        if (k == pack_selected && ty + tile > y && ty < y + h) {
            sel_visible = true;
            sel_x = tx;
            sel_y = ty;
        }
    }
    // Closed ahead of the early returns below, so every path that opened the scroll region also
    // ends it.
    ui_scroll_end();
    if (!sel_visible || pack_selected < 0) return;
    const int k = pack_selected;
    const char* verb = item_action_verb(k);
    // The party hiker at hand for "Give to <name>", -1 when none.
    const int to = k != KIND_SUPPLY_CRATE ? party_hiker_at_hand() : -1;
    const bool drop = item_droppable(k);
    // Sums the buttons that will appear, each with its gap of 10: an action and a drop without a
    // hiker at hand make 20 + 230 + 200 = 450 scaled pixels. The same conditions guard the buttons
    // below and must stay in step with this sum.
    const int pw = ui_px(20) + (verb && *verb ? ui_px(230) : 0) + (to > 0 ? ui_px(250) : 0) + (drop ? ui_px(200) : 0);
    const int ph = ui_px(60);
    // Only the margin is left, so there is no button to show.
    if (pw <= ui_px(20)) return;
    ui_popup_place(sel_x, sel_y, tile, tile + ui_px(32), pw, ph, x, w);
    ui_popup_begin(pw, ph);
    int bx = ui_input.popup_x + ui_px(10);
    const int by = ui_input.popup_y + ui_px(8);
    if (verb && *verb) {
        if (ui_button(bx, by, ui_px(220), ui_px(44), verb, -1, true, false)) {
            // This may use up the last one. k is a local copy, and the selection is cleared at the
            // start of the next items_page call.
            item_use(k);
            sound_click();
        }
        bx += ui_px(230);
    }
    if (to > 0) {
        const std::string label = std::string(translate("Give to ")) + hiker_name_by_pid(to);
        if (ui_button(bx, by, ui_px(240), ui_px(44), label.c_str(), -1, true, false)) gift_give(to, k, 1);
        bx += ui_px(250);
    }
    if (drop && ui_button(bx, by, ui_px(190), ui_px(44), feed_kind(k) ? "Leave as feed" : "Drop", -1, true, false))
        item_leave_as_feed(k);
    ui_popup_end();
}

static void craft_page(int x, int y, int w, int h) {
    const float fade = ui_fade;
    if (ui_button(x + w - ui_px(250), y, ui_px(250), ui_px(40), craft_filter_label(), -1, true, false)) {
        // Flipped before the lists are built, so the tiles follow the new filter in this same
        // frame.
        craft_filter_makeable = !craft_filter_makeable;
        sound_click();
    }
    const int tile = (w - 4 * ui_px(12)) / 5, pitch = ui_px(12) + tile + ui_px(32);
    int content = 0;
    // The first pass only measures, since the scroll region needs its content height before
    // drawing. Its heading, row and gap heights must match those the second pass adds to cy, or
    // the scroll range would be wrong.
    for (int g = 0; g < 5; ++g) {
        const int n = craft_group_list(g);
        if (n) content += ui_px(34) + ((n + 4) / 5) * pitch + ui_px(10);
    }
    const int top = y + ui_px(50), view_h = h - ui_px(50);
    const int off = ui_scroll_list(1, x, top, w, view_h, content);
    int cy = top - off;
    int sel_x = 0, sel_y = 0;
    bool sel_visible = false, listed = false;
    for (int g = 0; g < 5; ++g) {
        const int n = craft_group_list(g);
        if (!n) continue;
        ui_text(x, cy + ui_px(6), ui_px(20), recipe_group_name(g), 3, fade);
        cy += ui_px(34);
        for (int i = 0; i < n; ++i) {
            const int r = craft_group_items[i];
            const Recipe& p = *recipe_list[r];
            const int tx = x + (i % 5) * (tile + ui_px(12)), ty = cy + (i / 5) * pitch;
            std::string badge = p.n >= 2 ? "x" + std::to_string(p.n) : std::string();
            // When the ingredients are there but the station is not, the badge names the station
            // in place of the yield. Stations outside 2 to 5 keep the yield badge.
            if (recipe_has_inputs(r) && !station_usable(p.station)) {
                static const char* const st[6] = {"", "", "pot", "flat stone", "smoker", "work bench"};
                if (p.station >= 2 && p.station <= 5) badge = st[p.station];
            }
            const std::string tip = recipe_inputs_text(r);
            const bool can = recipe_can_make(r);
            if (ui_item_tile(tx, ty, tile, p.out, badge.c_str(), item_name(p.out), item_name(p.out), tip.c_str(),
                             r == pack_selected, !can)) {
                pack_selected = r == pack_selected ? -1 : r;
                ui_popup_reset();
                sound_click();
            }
            // Being listed and being visible are kept apart: scrolling a recipe away only hides
            // its popup, whereas filtering it out drops the selection after the loop.
            if (r == pack_selected) {
                listed = true;
                if (ty + tile > top && ty < top + view_h) {
                    sel_visible = true;
                    sel_x = tx;
                    sel_y = ty;
                }
            }
        }
        cy += ((n + 4) / 5) * pitch + ui_px(10);
    }
    ui_scroll_end();
    if (!listed) pack_selected = -1;
    if (!sel_visible || pack_selected < 0) return;
    const int r = pack_selected;
    const Recipe& p = *recipe_list[r];
    const int inputs = 1 + (p.b >= 0 ? 1 : 0) + (p.c >= 0 ? 1 : 0);
    // Each ingredient takes 96 and the button area 250, so a recipe with two ingredients is 442
    // scaled pixels wide.
    const int pw = ui_px(250) + ui_px(96) * inputs, ph = ui_px(132);
    ui_popup_place(sel_x, sel_y, tile, tile + ui_px(32), pw, ph, x, w);
    ui_popup_begin(pw, ph);
    const int px = ui_input.popup_x, py = ui_input.popup_y;
    int ix = px + ui_px(10);
    const int kinds[3] = {p.a, p.b, p.c}, needs[3] = {p.an, p.bn, p.cn};
    for (int i = 0; i < 3; ++i) {
        if (kinds[i] < 0) continue;
        craft_input_tile(ix, py + ui_px(8), ui_px(86), kinds[i], needs[i]);
        ix += ui_px(96);
    }
    const float hold = recipe_hold_seconds(r);
    const int bx = ix + ui_px(4), by = py + ui_px(30);
    if (ui_button(bx, by, ui_px(220), ui_px(44), hold > 0.0f ? "Hold to make" : "Make", -1, recipe_can_make(r), false))
        craft_hold_begin(r);
    // Draws the hold's progress as an arc starting a quarter turn before angle zero. The share is
    // clamped to 0..1; 0.5 seconds of a 2 second hold gives 0.25, a quarter of the circle.
    if (craft_hold.recipe == r && hold > 0.0f) {
        float f = craft_hold.seconds / hold;
        f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
        const float* c = ui_palette[3];
        overlay_arc((float)(bx + ui_px(220) - ui_px(30)), (float)(by + ui_px(22)), (float)ui_px(24), 3.0f,
                    -1.5707963f, 6.2831853f * f, 28, c[0], c[1], c[2], fade);
    }
    std::string phrase = station_phrase(p.station);
    // The minutes are appended only to a station phrase; without one, the line is left out
    // altogether.
    if (!phrase.empty() && p.minutes > 0) phrase += "   " + std::to_string(p.minutes) + " min";
    if (!phrase.empty()) ui_text(px + ui_px(10), py + ph - ui_px(24), ui_px(18), phrase.c_str(), 5, fade);
    ui_popup_end();
}

// Returns true only when the footer reports a press; both photo view exits return false, so
// looking at a photo does not close the pack.
bool pack_screen() {
    const int W = ui_screen_w(), H = ui_screen_h();
    // The panel shrinks to leave 48 scaled pixels on small screens. With ui_px returning its
    // argument unchanged, 1280 by 720 gives a panel of 1232 by 672 placed at 24, 24.
    const int pw = std::min(ui_px(1240), W - ui_px(48)), ph = std::min(ui_px(940), H - ui_px(48));
    const int px = W / 2 - pw / 2, py = H / 2 - ph / 2;
    // An open photo takes the place of the whole window, so neither the panel nor the tabs are
    // drawn behind it.
    if (pack_page == 2 && photo_view_is_open()) {
        photo_view();
        return false;
    }
    ui_modal_panel(pw, ph, ui_icon_index("pack"), "Pack", "");
    // Only the Items page fills this again; without the clearing, its battery readings would
    // linger in the footer of the other tabs.
    pack_status_line.clear();
    // Comes before the pages, so a click on another tile can close the old popup and still select
    // the new tile.
    if (ui_popup_clicked_outside()) pack_selected = -1;
    const float fade = ui_fade;
    const int chip_h = ui_px(38), chip_y = py + ui_px(26);
    // The chips are laid from right to left, each call returning the edge from which the next one
    // is placed.
    int right = px + pw - ui_px(36);
    if (held_item.kind >= 0)
        right = ui_icon_chip_right(right, chip_y, chip_h, ui_icon_index(item_icon_key(held_item.kind)),
                                   item_name(held_item.kind), 4, fade);
    else
        right = ui_icon_chip_right(right, chip_y, chip_h, ui_icon_index("pack"), "empty hands", 4, fade);
    right = ui_standing_chips(right - ui_px(10), chip_y, chip_h, fade);
    ui_icon_chip_right(right - ui_px(10), chip_y, chip_h, ui_icon_index("coin"), ("$" + std::to_string(money)).c_str(),
                       12, fade);

    static const char* const labels[4] = {"Items", "Craft", "Photos", "Gear"};
    const int icons[4] = {ui_icon_index("pack"), ui_icon_index("rope"), ui_icon_index("photo"),
                          ui_icon_index("upgrade")};
    const int tab_y = py + ui_px(96);
    const int tab = ui_tabs(px + ui_px(36), tab_y, pw - ui_px(72), ui_px(50), labels, 4, icons, pack_page);
    if (tab != pack_page) {
        // The selection and the hold belong to the page being left: item kind 4 would otherwise be
        // read as recipe 4. pack_page is set last, and the switch below already draws the new
        // page.
        for (int l = 0; l < 4; ++l) ui_scroll_set(l, 0);
        pack_selected = -1;
        craft_hold = CraftHold{-1, 0.0f};
        ui_popup_reset();
        sound_click();
        pack_page = tab;
    }
    const int ax = px + ui_px(36), ay = tab_y + ui_px(66), aw = pw - ui_px(72), ah = py + ph - ui_px(100) - ay;
    switch (pack_page) {
    case 0: items_page(ax, ay, aw, ah); break;
    case 1: craft_page(ax, ay, aw, ah); break;
    case 2:
        album_screen(ax, ay + ui_px(44), aw, ah - ui_px(44));
        // The album may have opened a photo during this call; leaving here skips the footer for
        // this frame, and the next call shows the photo alone.
        if (photo_view_is_open()) return false;
        break;
    case 3: {
        // The 17 rows of 98 are the gear lines, GEAR_LINES in number; a new line needs this height
        // raised or the list could not scroll down to it.
        const int off = ui_scroll_list(3, ax, ay, aw, ah, 17 * ui_px(98));
        gear_upgrade_screen(ax, ay - off, aw, -1);
        ui_scroll_end();
        break;
    }
    default: break;
    }
    const std::string hint =
        pack_status_line + translate("I or Esc closes   Q: the tool wheel   wheel scrolls");
    return ui_panel_footer(px, py, pw, ph, hint.c_str(), "Close") != 0;
}
