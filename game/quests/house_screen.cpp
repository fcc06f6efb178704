// Screen 13, "Your house": the trophy shelf and the photo wall on one tab, the yard, the house's shop
// and the bed on the other.
#include <string>

#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/hud/sound_cues.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/life/species.h"
#include "game/quests/house.h"
#include "game/trip/home.h"
#include "game/trip/world_step.h"
#include "platform/window.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/overlay.h"
#include "runtime/files.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

// 0 is the shelf and wall, 1 the yard. house_open does not set it, so the last tab can come up
// again.
int house_tab = 0;
// The piece that the "Put the ... here" buttons offer; set by clicking a piece's name or by buying
// one.
int yard_selected = 0;
// Carries the wish to close from yard_screen, which returns nothing, to house_screen, which
// reports it.
int house_close_request = 0;

static const int LIST_YARD = 14;

void house_open() {
    // A refusal from an earlier visit would otherwise still stand above the Leave button.
    house_refusal.clear();
    screen_id = 13;
    ui_screen_reset(13);
    hiker_state.control = 0;
    cursor_mode_set(0);
    sound_click();
}

// ---- The yard tab

static bool bed_hour() { return clock_hour > 18.5f || clock_hour < 5.0f; }

// Draws the tab and acts on its buttons in one pass, moving down by a running height. hs is a
// reference, so a purchase near the top already shows in the rows drawn after it.
void yard_screen(int x, int y, int w, int h) {
    yard_items_init();
    const HomeState& hs = home_state;
    const bool writable = !hs.read_only;
    const float fade = ui_fade;
    const int R = ui_px(52), gap = ui_px(6), E = x + w;
    // The height of a full list, fixed in advance: 19 rows of 52 are 8 pieces, 8 spots, 2 upgrades
    // and the bed, with the gaps and headings before them. Together that is 1342 units before
    // scaling. A new row has to be added here too, or the end of the list may not scroll into
    // view.
    const int content = ui_px(120) + ui_px(60) + ui_px(60) + ui_px(8 * 6) + ui_px(8 * 6) + ui_px(3 * 6) +
                        ui_px(19 * 52);
    // Shifting y by the scroll offset moves everything below it; later rows are skipped when they
    // fall outside the view.
    y -= ui_scroll_list(LIST_YARD, x, y, w, h, content);

    if (ui_row_visible(y, ui_px(60))) {
        ui_text(x, y, ui_px(24), ("The purse: $" + std::to_string(hs.purse)).c_str(), 12, fade);
        ui_text_right(E - ui_px(10), y + ui_px(2), ui_px(19),
                      "every finished survey pays in: bronze 100, silver 200, gold 400", 5, fade);
    }
    y += ui_px(44);
    if (!writable) {
        if (ui_row_visible(y, ui_px(30)))
            ui_text(x, y, ui_px(19),
                    home_state.status == 3 || home_state.message.empty()
                        ? "This home was saved by a newer version of the game. Nothing here can be changed."
                        : home_state.message.c_str(),
                    7, fade);
        // Moves on whether or not the notice was drawn, or the rows below would jump as it scrolls
        // out of view.
        y += ui_px(30);
    }
    if (ui_row_visible(y, ui_px(34))) ui_text(x, y, ui_px(22), "To buy", 3, fade);

    int top = y + ui_px(34);
    // The step down sits in the loop header, so a row skipped with continue still takes up its
    // height.
    for (int i = 0; i < YARD_ITEM_COUNT; ++i, top += R + gap) {
        if (!ui_row_visible(top, R)) continue;
        ui_theme_button(x, top, w, R, 1, 0.45f * fade);
        if (ui_button(x + ui_px(8), top + ui_px(6), ui_px(300), R - ui_px(12), yard_items.name[i], -1, true, false)) {
            yard_selected = i;
            sound_click();
        }
        const std::string line = "$" + std::to_string(yard_items.price[i]) + "   owned " +
                                 std::to_string(hs.owned[i]) + ", out " + std::to_string(yard_placed_count(i));
        ui_text(x + ui_px(330), top + ui_px(14), ui_px(20), line.c_str(), i == yard_selected ? 12 : 4, fade);
        // This decides whether the button is enabled; yard_buy checks the purse and the read-only
        // state again for itself.
        const bool can_buy = writable && hs.purse >= yard_items.price[i];
        // The purchase runs only on a click, and the sound plays only if it went through; a failed
        // save speaks through the toast and the refusal line.
        if (ui_button(E - ui_px(170), top + ui_px(6), ui_px(160), R - ui_px(12), "Buy", -1, can_buy, false) &&
            yard_buy(i)) {
            // Selects the piece just bought, so the empty spots drawn further down offer it in the
            // same frame.
            yard_selected = i;
            sound_pickup();
        }
    }

    // top is now the last item row's bottom + 6.
    const int yard_y = top + ui_px(16);
    if (ui_row_visible(yard_y, ui_px(34)))
        ui_text(x, yard_y, ui_px(22),
                ("The yard - " + std::to_string(yard_spots.count) + " spots in front of the door").c_str(), 3, fade);
    top = yard_y + ui_px(34);
    // An index outside the table falls back to the first piece, since sel is used to read a name
    // below.
    const int sel = yard_selected >= 0 && yard_selected < YARD_ITEM_COUNT ? yard_selected : 0;
    for (int s = 0; s < yard_spots.count && s < YARD_SPOTS; ++s, top += R + gap) {
        if (!ui_row_visible(top, R)) continue;
        ui_theme_button(x, top, w, R, 1, 0.35f * fade);
        const int item = hs.yard_item[s];
        const std::string spot = "Spot " + std::to_string(s + 1) + ": ";
        if (item < 0 || item >= YARD_ITEM_COUNT) {
            ui_text(x + ui_px(16), top + ui_px(14), ui_px(20), (spot + "empty").c_str(), 5, fade);
            const std::string put = std::string("Put the ") + yard_items.name[sel] + " here";
            // Needs a spare piece, not merely an owned one: with one bench owned and already
            // standing, the button is disabled.
            const bool can_put = writable && yard_unplaced_count(sel) > 0;
            if (ui_button(E - ui_px(420), top + ui_px(6), ui_px(410), R - ui_px(12), put.c_str(), -1, can_put, false) &&
                yard_place(s, sel))
                sound_pickup();
            continue;
        }
        // Quarter turns are shown in degrees, so 3 reads as 270. This is the turn added by the
        // player, not the spot's own heading.
        const std::string line = spot + yard_items.name[item] + ", facing " + std::to_string((hs.yard_turns[s] & 3) * 90) +
                                 " degrees round";
        ui_text(x + ui_px(16), top + ui_px(14), ui_px(20), line.c_str(), 4, fade);
        if (ui_button(E - ui_px(340), top + ui_px(6), ui_px(160), R - ui_px(12), "Turn", -1, writable, false) &&
            yard_turn(s))
            sound_click();
        if (ui_button(E - ui_px(170), top + ui_px(6), ui_px(160), R - ui_px(12), "Store", -1, writable, false) &&
            yard_store(s))
            sound_click();
    }

    const int house_y = (yard_spots.count > 0 ? top : yard_y + ui_px(34)) + ui_px(16);
    if (ui_row_visible(house_y, ui_px(34))) ui_text(x, house_y, ui_px(22), "The house", 3, fade);
    top = house_y + ui_px(34);
    int bed_bottom = top;
    for (int n = 0; n < 2; ++n, top += R + gap) {
        // Recorded before the visibility test, so the bed's row keeps its place even when both
        // upgrade rows are out of view.
        bed_bottom = top + R;
        if (!ui_row_visible(top, R)) continue;
        ui_theme_button(x, top, w, R, 1, 0.45f * fade);
        const std::string line = std::string(upgrade_name(n)) + " - " + upgrade_blurb(n);
        ui_text(x + ui_px(16), top + ui_px(14), ui_px(20), line.c_str(), 4, fade);
        // An upgrade is bought once, so an owned one shows a word in place of the button.
        if (upgrade_owned(n)) {
            ui_text_right(E - ui_px(20), top + ui_px(14), ui_px(20), "yours", 6, fade);
            continue;
        }
        const std::string buy = "Buy - $" + std::to_string(upgrade_price(n));
        const bool can_buy = writable && hs.purse >= upgrade_price(n);
        if (ui_button(E - ui_px(250), top + ui_px(6), ui_px(240), R - ui_px(12), buy.c_str(), -1, can_buy, false) &&
            house_upgrade_buy(n))
            sound_pickup();
    }

    // Asked again after the upgrade rows, so a bed bought in this pass gets its row at once.
    if (upgrade_owned(1)) {
        const int base = bed_bottom + gap;
        if (ui_row_visible(base, R)) {
            const bool open = bed_hour();
            // The button is open after 18:30 or before 5:00; house_bed_sleep itself tests just the
            // ownership before it calls sleep_now. In a party a cast vote counts as success too,
            // so the screen closes then as well.
            if (ui_button(x, base + ui_px(6), ui_px(360), R - ui_px(12), "Sleep in your bed", -1, open, false) &&
                house_bed_sleep())
                house_close_request = 1;
            if (!open)
                ui_text(x + ui_px(380), base + ui_px(14), ui_px(19), "after half past six in the evening", 5, fade);
        }
    }
    // Closes what ui_scroll_list began; nothing between the two returns early, and that has to
    // stay so.
    ui_scroll_end();
}

// ---- The shelf and the wall

static const char* wall_species_name(int i) {
    // A wall slot's number doubles as the species index. An index out of range or a missing name
    // gives "", so callers need no null test.
    const char* n = i >= 0 && i < SPECIES_COUNT ? species_table.long_name[i] : nullptr;
    return n ? n : "";
}

static int wall_score_colour(int score) {
    // The first limit met decides, from the top down: 90 gives 12, 75 gives 6, 74 gives 8, 30
    // gives 4 and 29 gives 5.
    if (score >= 90) return 12;
    if (score > 74) return 6;
    if (score >= 55) return 8;
    if (score >= 30) return 4;
    return 5;
}

// The slot's texture, loaded the first time it is asked for; 0 or less when there is none.
static int wall_texture(int i) {
    WallTextures& wt = wall_textures;
    // tex must already have WALL_SLOTS entries; wall_draw sees to that before it asks for a slot.
    if (wt.tex[i] == 0) {
        if (wt.replaced[i] > 0) {
            // The old texture is released here, in the drawing code, and not by the store that
            // replaced it.
            gpu_tex_free(wt.replaced[i]);
            wt.replaced[i] = 0;
        }
        const std::string path = wall_photo_path(i);
        if (file_exists(path)) wt.tex[i] = image_texture_load(path);
        // A missing file or failed load becomes -1, so it is not tried again on every frame.
        // Storing a new photo sets the slot back to 0, which allows another try.
        if (wt.tex[i] == 0) wt.tex[i] = -1;
    }
    return wt.tex[i];
}

// The shelf from top; its height.
static int shelf_draw(int left, int top, int width) {
    const HomeState& hs = home_state;
    const float fade = ui_fade;
    ui_text(left, top, ui_px(24), "The shelf", 3, fade);
    if (hs.ledger_signed)
        ui_text_right(left + width, top + ui_px(2), ui_px(20),
                      ("the ledger, signed on day " + std::to_string(hs.ledger_day)).c_str(), 5, fade);
    top += ui_px(40);
    const int count = (int)hs.trophies.size();
    if (count == 0) {
        ui_text(left + ui_px(6), top, ui_px(20),
                "Nothing on it yet. Finish one of Ada's surveys and its trophy stands here for good.", 5, fade);
        // The heading's 40 and one line of text; the caller starts the wall this far down.
        return ui_px(40) + ui_px(60);
    }
    const int legend = ui_icon_index("legend");
    // Four to a row and at most eight drawn: i = 5 lands in the second column of the second row.
    for (int i = 0; i < count && i < 8; ++i) {
        const HomeTrophy& t = hs.trophies[(size_t)i];
        const int tx = left + ui_px(296) * (i % 4), ty = top + ui_px(110) * (i / 4);
        const int colour = trophy_grade_colour(t.grade);
        ui_theme_button(tx, ty, ui_px(282), ui_px(96), 1, 0.45f * fade);
        ui_icon_pal(legend, tx + ui_px(14), ty + ui_px(24), ui_px(44), colour, fade);
        ui_text(tx + ui_px(70), ty + ui_px(14), ui_px(21), t.title.c_str(), 4, fade);
        // A trophy without a survey number of its own is numbered by its place on the shelf,
        // counted from 1.
        std::string line = "Survey " + std::to_string(t.n >= 1 ? t.n : i + 1) + ", " + trophy_grade_word(t.grade);
        if (t.day > 0) line += ", " + std::to_string(t.day) + " days";
        ui_text(tx + ui_px(70), ty + ui_px(50), ui_px(19), line.c_str(), colour, fade);
    }
    // Rounds up to whole rows and stops at two, to match the eight drawn: 4 trophies take 1 row, 5
    // take 2, and 9 would take 3 but are held to 2.
    const int rows = (count + 3) / 4 < 2 ? (count + 3) / 4 : 2;
    return ui_px(40) + ui_px(10) + ui_px(110) * rows;
}

static void wall_draw(int left, int top, int width) {
    const HomeState& hs = home_state;
    const float fade = ui_fade;
    ui_text(left, top, ui_px(24), "The wall", 3, fade);
    ui_text_right(left + width, top + ui_px(2), ui_px(20), "your best frame of each, ever", 5, fade);
    // Sized on the first draw. wall_photo_store leaves the textures alone until then, as there is
    // nothing loaded to replace.
    if ((int)wall_textures.tex.size() != WALL_SLOTS) wall_textures.tex.assign(WALL_SLOTS, 0);
    // Five frames and four gaps fill the width, at 16 to 9. With a width of 1168 and a gap of 16,
    // a frame is 220 wide and 123 high after rounding down.
    const int gap = ui_px(16), fw = (width - 4 * gap) / 5, fh = fw * 9 / 16;
    const int photo = ui_icon_index("photo");
    for (int i = 0; i < WALL_SLOTS; ++i) {
        const int x = left + (gap + fw) * (i % 5);
        // The 58 between the rows leaves room for the two caption lines, which start 6 and 30
        // below a frame.
        const int y = i < 5 ? top + ui_px(40) : top + ui_px(40) + fh + ui_px(58);
        const int score = hs.wall_score[i];
        // The score decides whether a slot is filled; a picture file lying there without a score
        // is not loaded.
        const int tex = score >= 1 ? wall_texture(i) : 0;
        if (tex >= 1) {
            overlay_image(tex, x, y, fw, fh, fade);
            overlay_rect_outline(x, y, fw, fh, ui_px(3), ui_palette_r(2), ui_palette_g(2), ui_palette_b(2), 0.9f * fade);
            ui_text(x, y + fh + ui_px(6), ui_px(19), wall_species_name(i), 4, fade);
            const std::string line = std::string(photo_grade_word(score)) + " " + std::to_string(score) + "/100, day " +
                                     std::to_string(hs.wall_day[i]);
            ui_text(x, y + fh + ui_px(30), ui_px(17), line.c_str(), wall_score_colour(score), fade);
            continue;
        }
        ui_theme_button(x, y, fw, fh, 1, 0.35f * fade);
        const int is = ui_px(36);
        ui_icon_pal(photo, x + (fw - is) / 2, y + (fh - is) / 2, is, 5, 0.4f * fade);
        ui_text(x, y + fh + ui_px(6), ui_px(19), wall_species_name(i), 5, 0.6f * fade);
        // A score without a usable picture is told apart from a slot never filled, which shows
        // just the dimmed name.
        if (score > 0) ui_text(x, y + fh + ui_px(30), ui_px(17), "the frame is missing", 5, fade);
    }
}

// ---- The frame

int house_screen() {
    const int W = ui_screen_w(), H = ui_screen_h();
    const int pw = ui_px(1240), ph = ui_px(940);
    const int px = W / 2 - pw / 2, py = H / 2 - ph / 2, bottom = py + ph;
    const std::string sub = std::to_string(home_trophy_count()) + " on the shelf, " + std::to_string(wall_count()) +
                            " on the wall";
    const int y0 = ui_modal_panel(pw, ph, ui_icon_index("town"), "Your house", sub.c_str());

    static const char* const tabs[2] = {"Shelf and wall", "The yard"};
    const int icons[2] = {ui_icon_index("legend"), ui_icon_index("town")};
    const int tab = ui_tabs(px + ui_px(36), y0, pw - ui_px(72), ui_px(50), tabs, 2, icons, house_tab);
    if (tab != house_tab) {
        house_tab = tab;
        // Moves the focus to the new tab's index, as the control that had it may not exist on the
        // other tab.
        ui_input.focus = tab;
        sound_click();
    }

    const int left = px + ui_px(36), top = y0 + ui_px(62), width = pw - ui_px(72);
    int close = 0;
    if (house_tab == 1) {
        // The list ends 100 above the panel's bottom, which leaves room for the refusal line at 99
        // and the Leave button at 78.
        yard_screen(left, top, width, bottom - top - ui_px(100));
        if (house_close_request) {
            // Cleared as it is taken, or the screen would close again as soon as the yard tab was
            // next drawn.
            house_close_request = 0;
            close = 1;
        }
    } else {
        int t = top;
        if (home_state.read_only) {
            // A damaged home that could not be kept aside says so in its own words.
            const char* why = home_state.status == 3 || home_state.message.empty()
                                  ? "This house was saved by a newer version of the game. Nothing here will be changed."
                                  : home_state.message.c_str();
            ui_text(left, t, ui_px(20), why, 7, ui_fade);
            t += ui_px(34);
        }
        // The shelf's height varies with its trophies, so the wall starts where the shelf says it
        // ended.
        t += shelf_draw(left, t, width);
        wall_draw(left, t, width);
    }

    // Drawn after the tab, so a change refused by a click in this pass is explained in the same
    // frame.
    if (!house_refusal.empty())
        ui_text_centred(W / 2, bottom - ui_px(99), ui_px(19), house_refusal.c_str(), 7, ui_fade);
    if (ui_button(W / 2 - ui_px(110), bottom - ui_px(78), ui_px(220), ui_px(48), "Leave", -1, true, true)) close = 1;
    ui_text_centred(W / 2 + ui_px(330), bottom - ui_px(66), ui_px(19), "Esc leaves", 5, ui_fade);
    return close;
}
