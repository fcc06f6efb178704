/*
 * Draws the title, end and pause screens anew on each call and reports the button that fired as a
 * small number, 0 for none, leaving the action to the caller. Widgets are drawn and tested in the
 * same call, so their order also decides which one a focus index means. saved_trip_summary reads
 * the saved trip into the shared saved_trip, and title_menu then draws its card and enables
 * Continue from that. It therefore has to run before the title is shown and again whenever the
 * save may have changed. Positions pass through ui_px, and the panels are clamped to the window.
 */
#include "ui/screens.h"

#include <algorithm>
#include <string>

#include "game/camp/camp.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/story/story.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "game/trip/maps.h"
#include "game/trip/trip_file.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/settings.h"
#include "party/net_role.h"
#include "party/players.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"
#include "services/boot_counter.h"
#include "services/update.h"

// Filled by saved_trip_summary; title_card also keeps the cover texture here between frames.
SavedTripSummary saved_trip = {};
// The paragraph end_screens shows when the ledger was not earned.
std::string end_text;
int safe_mode_dialog_pending = 0;

bool safe_mode_dialog_showing() { return safe_mode_dialog() != 0; }

static const char* const game_title = "TAVRIN VERO";

// The ids do not follow the order of hardness: 3 is the easiest, then 0, 1 and 2. Id 1 and unknown
// ids read as Standard.
const char* difficulty_name(int id) {
    switch (id) {
    case 0: return "Relaxed (2/5)";
    case 2: return "Hard (4/5)";
    case 3: return "Gentle (1/5)";
    default: return "Standard (3/5)";
    }
}

// Returns the y for whatever follows the row. At least one choice is offered, so an empty language
// list still gives a row that reads English.
int lang_picker_row(int x, int y, int w, int h) {
    const int count = lang_count() > 0 ? lang_count() : 1;
    int index = lang_index(lang_code);
    // A current code that is not in the list shows as the first language.
    if (index < 0) index = 0;
    // A language that could not be saved says so on its own row.
    const std::string value = std::string(index < lang_count() ? lang_name_at(index) : "English") +
                              (settings_save_failed ? ", not saved" : "");
    const int next = ui_option_row(x, y, w, h, "Language", index, count, value.c_str());
    if (next != index) {
        const std::string code = next >= 0 && next < lang_count() ? lang_code_at(next) : "en";
        // The language is switched before the save, so it takes effect even when saving fails; the
        // row reads settings_save_failed on the next frame and adds the remark.
        settings_lang = code;
        lang_select(code.c_str());
        settings_save();
    }
    return y + ui_px(64);
}

// The early returns leave the name, money, rep and chapter of an earlier call in place. That does
// not show, because title_card draws nothing for an absent trip and just the note when the day is
// 0.
void saved_trip_summary() {
    SavedTripSummary& t = saved_trip;
    t.day = 0;
    t.can_continue = 1;
    t.note.clear();
    t.cover_path.clear();
    t.cover_tex = 0;
    // The same checks as Continue: a damaged trip.json with a whole backup shows the backup.
    Val v;
    if (!trip_check_saved(&v)) {
        // Status 1 is treated as no saved trip at all: no card and no Continue.
        if (trip_load_status.status == 1) {
            t.present = 0;
            return;
        }
        t.present = 1;
        const MapDef* other = trip_load_status.status == 4 && !trip_load_status.foreign_map.empty()
                                  ? mapdef_find(trip_load_status.foreign_map)
                                  : nullptr;
        // A trip on another known map stays continuable. The note names the map, and the fields
        // below are still read from v.
        if (other) {
            t.note = "on " + other->name;
        } else if (trip_load_status.status != 4 || trip_load_status.foreign_map.empty()) {
            // A save that cannot be used still gets a card, so the player learns why Continue is
            // disabled.
            t.can_continue = 0;
            t.note = trip_load_status.message;
            return;
        }
    } else {
        t.present = 1;
        t.note = trip_load_status.message;
    }
    // Play in a copy that cannot save would be lost: the trip is continued in the copy that holds the folder.
    if (userdir_locked_out) {
        // Replaces any earlier note, since this one explains the disabled Continue. The day is
        // still read below, so the card also shows whose trip it is.
        t.note = trip_save_failed_text();
        t.can_continue = 0;
    }
    // A missing day counts as 1, which keeps the card visible: title_card takes 0 to mean that no
    // day was read.
    t.day = json_get_int(v, "day", 1);
    t.money = json_get_int(v, "money", 0);
    t.rep = json_get_int(v, "rep", 0);
    if (json_object_has(v, "name")) {
        const Val& n = json_object_get(v, "name");
        // A name that is not a string becomes empty; the default name is for saves without the
        // key.
        t.name = json_tag(n) == JSON_STR ? json_as_text(n) : "";
    } else {
        t.name = "Sam";
    }
    t.chapter = story_chapter_heading(json_get_int(v, "chapter", 0));
    const int c = json_get_int(v, "cover", -1);
    const Val& photos = json_object_get(v, "photos");
    // The cover is an index into photos and must lie inside the array: with three photos, 2 is
    // accepted, while 3 and the default of -1 give no cover.
    if (c >= 0 && json_tag(photos) == JSON_ARR && json_len(photos) > c) {
        const Val& f = json_object_get(json_at(photos, c), "file");
        if (json_tag(f) == JSON_STR) t.cover_path = json_as_text(f);
    }
}

// The saved trip's card in the lower right.
static void title_card(int W, int H, float a) {
    SavedTripSummary& t = saved_trip;
    if (!t.present || (t.day <= 0 && t.note.empty())) return;
    // The cover needs the taller card: at a scale of 1 the picture is 380 by 213 and sits 20 above
    // the bottom edge, leaving 237 of the 470 for the text.
    const int cw = ui_px(420), ch = ui_px(t.cover_path.empty() ? 230 : 470);
    const int x = W - cw - ui_px(90), y = H - ch - ui_px(120);
    ui_panel(x, y, cw, ch, a);
    if (!t.cover_path.empty()) {
        // 0 means not tried yet and -1 means the load failed. Without the -1 a missing picture
        // would be read from disk again every frame.
        if (t.cover_tex == 0) {
            t.cover_tex = tex_from_png(t.cover_path.c_str(), true);
            if (t.cover_tex == 0) t.cover_tex = -1;
        }
        const int iw = cw - ui_px(40), ih = iw * 9 / 16;
        if (t.cover_tex > 0) overlay_image(t.cover_tex, x + ui_px(20), y + ch - ui_px(20) - ih, iw, ih, a);
    }
    int ly = ui_panel_title(x + ui_px(28), y + ui_px(24), cw - ui_px(56), ui_icon_index("quest"), "Saved trip", "");
    const std::string who = t.name + ", day " + std::to_string(t.day);
    // A note takes the place of the chapter, money and rep, so those show just for a trip with
    // nothing to report.
    if (t.note.empty()) {
        ui_text(x + ui_px(28), ly, ui_px(24), who.c_str(), 4, a);
        ui_text(x + ui_px(28), ly + ui_px(34), ui_px(22), t.chapter.c_str(), 5, a);
        const int cy = ly + ui_px(68);
        const std::string m = "$" + std::to_string(t.money), r = "rep " + std::to_string(t.rep);
        const int right = ui_icon_chip(x + ui_px(28), cy, ui_px(38), ui_icon_index("coin"), m.c_str(), 12, a);
        ui_icon_chip(right + ui_px(10), cy, ui_px(38), ui_icon_index("star"), r.c_str(), 8, a);
    } else {
        const float* c = ui_palette[7];
        const int bottom = text_draw_wrapped(x + ui_px(28), ly, ui_px(21), cw - ui_px(56), translate(t.note.c_str()),
                                             c[0], c[1], c[2], a);
        if (t.day > 0) ui_text(x + ui_px(28), bottom + ui_px(10), ui_px(22), who.c_str(), 5, a);
    }
}

// The key caps along the bottom and the labels after them.
static void title_key_hints(int H, float a) {
    struct Hint {
        std::string key;
        const char* label;
        // The least distance from the cap's right edge to the next cap, before ui_px. The last
        // entry has no follower, so its 0 has no visible effect.
        int gap;
    };
    const Hint hints[] = {
        {move_keys_text(), "walk", 90},           {binding_text(ACT_RUN), "run", 80},
        {binding_text(ACT_USE), "use", 80},       {binding_text(ACT_MAP), "map", 90},
        {binding_text(ACT_PACK), "pack", 90},     {binding_text(ACT_JOURNAL), "journal", 110},
        {binding_text(ACT_MOUSE_CAPTURE), "mouse capture", 0},
    };
    // The floored size is the one used for the plate's height, so that the plate fits text that
    // was kept from getting too small.
    const int y = H - ui_px(74), size = ui_px(20), ts = text_size_floored(size);
    // Each cap follows the last one by its gap, or further when a translated label needs more room.
    int lefts[7], x = ui_px(120), end = x;
    for (int i = 0; i < 7; ++i) {
        const Hint& h = hints[i];
        lefts[i] = x;
        const int cw = ui_key_cap_width(size, h.key.c_str()), lw = text_width(size, translate(h.label));
        // Ends at the label itself, without the gap after it, so the plate closes right behind the
        // last label.
        end = x + cw + ui_px(8) + lw;
        // At a scale of 1, a label 60 wide with a gap of 80 needs 8 + 60 + 22 = 90, so the next
        // cap starts 90 after this one's right edge instead of 80.
        x += cw + std::max(ui_px(h.gap), ui_px(8) + lw + ui_px(22));
    }
    // A dark plate under the strip: the labels read over the sunlit grass of the title's view.
    const int pad = ui_px(12);
    ui_theme_button(ui_px(120) - pad, y - pad / 2, end - ui_px(120) + 2 * pad, ts * 13 / 10 + pad, 13, 0.72f * a);
    for (int i = 0; i < 7; ++i) {
        const int right = ui_key_cap(lefts[i], y, size, hints[i].key.c_str());
        ui_text(right + ui_px(8), y + ui_px(3), size, hints[i].label, 5, a);
    }
}

// Returns the result number of the fired row, or 0. The numbers belong to the actions and do not
// follow the order on screen.
int title_menu() {
    const int W = ui_screen_w(), H = ui_screen_h();
    const float a = ui_fade;
    if (ui_theme.grad) ui_gradient(0, 0, W * 58 / 100, H, 13, 0.82f * a, false);
    ui_box_rgba(0, 0, W, ui_px(5), ui_palette[3][0], ui_palette[3][1], ui_palette[3][2], a);
    ui_text(ui_px(120), ui_px(110), ui_px(30), "A season at the Bells", 3, a);
    const int big = ui_px(118);
    // The dark copy, 4 units right and down, is the shadow and has to be drawn before the title
    // itself.
    text_draw(ui_px(124), ui_px(154), big, game_title, 0.0f, 0.0f, 0.0f, 0.6f * a);
    ui_text(ui_px(120), ui_px(150), big, game_title, 4, a);
    ui_text(ui_px(120), ui_px(290), ui_px(24), "Make camp. Read the valley. Earn the ranger's ledger.", 5, a);

    const bool can_continue = saved_trip.present && saved_trip.can_continue;
    // Focus resting on a disabled Continue moves to New trip, except in a frame that carries a
    // vertical step.
    if (!can_continue && ui_input.focus == 0 && ui_input.step_y == 0) ui_input.focus = 1;
    struct Row {
        const char* label;
        const char* icon;
        bool enabled, selected;
        int result;
    };
    const Row rows[] = {
        {"Continue the trip", "tent", can_continue, true, 1},
        {"New trip", "boots", true, !saved_trip.present, 2},
        {"Host a party", "heart", true, false, 5},
        {"Join a party", "marker", true, false, 6},
        {"Settings", "menu", true, false, 3},
        {"Quit", "cross", true, false, 4},
    };
    // Indexed by result, 1 to 6, with slot 0 unused. A new result above 6 needs a larger array and
    // a place in the list at the end.
    bool fired[7] = {};
    // The buttons are the frame's first widgets, so button i holds the focus when the focus is i.
    // The default button is drawn selected only while it holds the focus: a highlight elsewhere
    // (the mouse over another button, the language row) is then the only one.
    for (int i = 0; i < 6; ++i) {
        const Row& r = rows[i];
        if (ui_button(ui_px(120), ui_px(380) + i * ui_px(68), ui_px(440), ui_px(56), r.label, ui_icon_index(r.icon),
                      r.enabled, r.selected && ui_input.focus == i))
            fired[r.result] = true;
    }
    // Below the six buttons: at a scale of 1 the last one spans 720 to 776 and this row starts at
    // 800. It must stay after them, or the focus indexes in the loop above would shift.
    lang_picker_row(ui_px(120), ui_px(380) + 5 * ui_px(68) + ui_px(80), ui_px(440), ui_px(56));
    title_card(W, H, a);
    title_key_hints(H, a);
    if (!settings_launcher) update_panel(ui_px(120) + ui_px(440) + ui_px(40), H - ui_px(90));
    // The footer on a dark plate and at full strength, to read over the grass of the title's view.
    const char* footer = "Tavrin Vero  |  Kavel render3d";
    const int fw = text_width(ui_px(17), translate(footer)), fpad = ui_px(10);
    ui_theme_button(W - ui_px(40) - fw - fpad, H - ui_px(40) - fpad / 2, fw + 2 * fpad,
                    text_size_floored(ui_px(17)) * 13 / 10 + fpad, 13, 0.8f * a);
    ui_text_right(W - ui_px(40), H - ui_px(40), ui_px(17), footer, 5, a);
    // Should several buttons fire in one frame, the lowest on the screen wins, from Quit up to
    // Continue.
    for (int r : {4, 3, 6, 5, 2, 1})
        if (fired[r]) return r;
    return 0;
}

// A nonzero ledger shows the finished ledger, 0 the screen for being walked out. Returns 1 to
// carry on, 2 for the main menu and 0 while nothing is chosen.
int end_screens(int ledger) {
    const int W = ui_screen_w(), H = ui_screen_h();
    const float a = ui_fade;
    ui_box_rgba(0, 0, W, H, 0.0f, 0.0f, 0.0f, 0.6f * a);
    const int pw = std::min(ui_px(820), W - ui_px(48)), ph = std::min(ui_px(600), H - ui_px(48));
    const int px = W / 2 - pw / 2, py = H / 2 - ph / 2;
    ui_panel(px, py, pw, ph, a);
    const std::string nights = std::to_string(trip_nights) + " nights";
    const int T = ui_panel_title(px + ui_px(36), py + ui_px(30), pw - ui_px(72),
                                 ui_icon_index(ledger ? "star" : "heart"),
                                 ledger ? "THE RANGER'S LEDGER" : "YOU WERE WALKED OUT", nights.c_str());
    const char* para = ledger ? "Ada signs the ledger and hands you the key to the far cabin. That is the last chapter, "
                                "not the last day: walk back out and her standing work is on the board, the year turns "
                                "on without you, and the life list in your journal keeps filling. The trip carries on "
                                "from here."
                              : end_text.c_str();
    const float* c = ui_palette[4];
    const int bottom = text_draw_wrapped(px + ui_px(36), T + ui_px(6), ui_px(24), pw - ui_px(72), translate(para), c[0],
                                         c[1], c[2], a);
    const int metres = (int)trip_dist;
    // The tenths are cut off, not rounded: 12345 metres gives 12 and 345 / 100 = 3, so "12.3 km",
    // and 1999 gives "1.9 km".
    const std::string km = std::to_string(metres / 1000) + "." + std::to_string(metres % 1000 / 100) + " km";
    struct Chip {
        const char* icon;
        std::string label;
        int pal;
        // A chip that is not shown takes no room, as with the party's rep when nobody else is in
        // the party.
        bool shown;
    };
    const Chip row1[] = {
        {"photo", std::to_string(stat_photos) + " photos", 8, true},
        {"wood", std::to_string(stat_wood) + " wood", 9, true},
        {"boots", km, 6, true},
        {"fish", std::to_string(trip_fish_n) + " fish", 8, true},
    };
    const Chip row2[] = {
        {"coin", "$" + std::to_string(money), 12, true},
        {"star", "rep " + std::to_string(rep), 8, true},
        {"heart", "party " + std::to_string(party_rep), 8, party_has_others() != 0},
        {"quest", std::to_string(trip_qdone + side_job_state.done) + " quests", 6, true},
        {"legend", std::to_string(story_legends_on_film()) + " legends", 3, true},
    };
    int y = bottom + ui_px(20);
    for (const auto* row : {&row1[0], &row2[0]}) {
        // The loop sees bare pointers without a length, so the counts are spelled out here and
        // must follow the two arrays.
        const int n = row == row1 ? 4 : 5;
        int x = px + ui_px(36);
        for (int i = 0; i < n; ++i) {
            if (!row[i].shown) continue;
            // The returned right edge places the next chip, so the row adapts to the width of its
            // labels.
            x = ui_icon_chip(x, y, ui_px(40), ui_icon_index(row[i].icon), row[i].label.c_str(), row[i].pal, a) +
                ui_px(10);
        }
        y += ui_px(52);
    }
    // The buttons hang from the panel's bottom edge, not from the text, so they stay put whatever
    // the length of the paragraph.
    const int by = py + ph - ui_px(100);
    if (!ledger && trip_collapses > 0) {
        const std::string line =
            "Walked out " + std::to_string(trip_collapses) + " times this trip. Nothing you have done is lost.";
        ui_text_centred(W / 2, by - ui_px(34), ui_px(19), line.c_str(), 5, a);
    }
    const int left = ui_button(W / 2 - ui_px(360) - ui_px(8), by, ui_px(360), ui_px(60),
                               ledger ? "Back to the valley" : "Wake at the camp", ui_icon_index("check"), true, true);
    // Both buttons are called before either result is looked at, so the second is still drawn in
    // the frame where the first fires.
    const int right = ui_button(W / 2 + ui_px(8), by, ui_px(360), ui_px(60), "Back to the main menu", -1, true, false);
    return right ? 2 : left ? 1 : 0;
}

// Returns the fired row's result, or 0. In a party the valley keeps running, so the title and the
// hints do not speak of a pause.
int pause_menu() {
    const int W = ui_screen_w(), H = ui_screen_h();
    const float a = ui_fade;
    ui_box_rgba(0, 0, W, H, 0.0f, 0.0f, 0.0f, 0.5f * a);
    const bool party = party_active(), guest = party_mode == 2, host = party_mode == 1;
    const int pw = std::min(ui_px(560), W - ui_px(48));
    // The heights differ by 72, the step between rows: eight rows alone, nine for a guest and ten
    // for a host. A row added below needs another 72 here.
    const int ph = std::min(ui_px(host ? 928 : guest ? 856 : 784), H - ui_px(48));
    const int px = W / 2 - pw / 2, py = H / 2 - ph / 2;
    ui_panel(px, py, pw, ph, a);
    std::string sub = "Day " + std::to_string(clock_day) + "  " + clock_text();
    if (party) sub += "  - the valley goes on";
    const int T = ui_panel_title(px + ui_px(36), py + ui_px(30), pw - ui_px(72), ui_icon_index("tent"),
                                 party ? "Menu" : "Paused", sub.c_str());
    const std::string objective = story_open_step_label();
    ui_text_fit(px + ui_px(36), T + ui_px(4), ui_px(20), pw - ui_px(72), objective.c_str(), 5, a, false);

    struct Row {
        const char* label;
        const char* icon;
        int result;
        bool shown;
    };
    // Must outlive rows, which keeps just the pointer from c_str.
    const std::string party_label = "The party (" + std::to_string(ply_count()) + ")";
    // The three labels share result 4; what leaving means for a host or a guest is up to the
    // caller.
    const char* leave = host ? "End the party and go to the title" : guest ? "Leave the party" : "Main menu";
    const Row rows[] = {
        {"Resume", "arrow", 1, true},          {party_label.c_str(), "heart", 9, party},
        {"Your hiker", "boots", 10, party},    {"Save the trip", "check", 2, !guest},
        {"Journal", "quest", 6, true},         {"Encyclopaedia", "info", 8, true},
        {"I'm stuck", "boots", 7, true},       {"Settings", "menu", 3, true},
        {leave, "town", 4, true},              {"Quit to desktop", "cross", 5, true},
    };
    int result = 0, y = T + ui_px(60);
    for (const Row& r : rows) {
        // Skipped before the button call, so a hidden row leaves no gap and creates no widget that
        // could take the focus.
        if (!r.shown) continue;
        if (ui_button(W / 2 - ui_px(220), y, ui_px(440), ui_px(58), r.label, ui_icon_index(r.icon), true,
                      r.result == 1))
            result = r.result;
        y += ui_px(72);
    }
    ui_text_centred(W / 2, py + ph - ui_px(44), ui_px(19), party ? "Esc goes back to the valley" : "Esc resumes", 5,
                    a);
    return result;
}

