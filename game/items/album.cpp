/*
 * Sorts, prices, shows, sells and deletes the photos of the shared photo_roll. The grid goes
 * through album_state.order, which album_sort refills whenever the grid is drawn, while open,
 * cover and armed hold roll indices directly. A click on a tile hands its roll index to
 * photo_view_open, and photo_view draws that photo until it is closed or the roll is empty. Prices
 * depend on which photos are already sold, so a sale or a delete can change what the others are
 * worth. Deleting moves the later entries down, so a stored roll index must be adjusted with it.
 */
#include "game/items/album.h"

#include <string>

#include "game/hud/sound_cues.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/life/species.h"
#include "game/quests/quests.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "runtime/files.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

AlbumState album_state = {0, 0, {}, -1, -1, -1};

// Sort 1 puts the higher grade first, otherwise the lower subject mask wins. The unsigned
// comparison makes a mask with its top bit set sort last instead of first as a negative number; a
// photo with no subject comes ahead of the rest.
static int album_key_better(int a, int b) {
    const PhotoRoll& r = photo_roll;
    if (album_state.sort == 1) return r.grade[a] > r.grade[b];
    return (unsigned)r.mask[a] < (unsigned)r.mask[b];
}

// Fills order with roll indices, then runs a selection sort over them for sorts 1 and 2. With
// three photos, sort 0 simply reads the roll backwards as 2, 1, 0. The roll must not outgrow the
// 40 entries of order.
void album_sort() {
    AlbumState& s = album_state;
    const int n = photo_roll.count;
    for (int i = 0; i < n; ++i) s.order[i] = s.sort == 0 ? n - 1 - i : i;
    if (s.sort != 1 && s.sort != 2) return;
    for (int p = 0; p < n; ++p) {
        int best = p;
        for (int q = p + 1; q < n; ++q)
            if (album_key_better(s.order[q], s.order[best])) best = q;
        const int t = s.order[p];
        s.order[p] = s.order[best];
        s.order[best] = t;
    }
}

const char* album_sort_word() {
    switch (album_state.sort) {
    case 1: return "best first";
    case 2: return "by subject";
    default: return "newest first";
    }
}

// The factor moves in steps: grade 89 gives about 2.4 and grade 90 gives 4. Even the lowest grade
// keeps about a third of the price.
float photo_grade_factor(int score) {
    if (score >= 90) return 4.0f;
    if (score >= 75) return fx16(2.4);
    if (score >= 55) return 1.5f;
    if (score >= 30) return 1.0f;
    return fx16(0.35);
}

// Adds a base price for each species in the photo that no other sold photo shows, plus any legend
// bonus, then scales the sum. An index outside the roll, a sold photo or one without subjects is
// worth 0.
int photo_sale_value(int i) {
    const PhotoRoll& r = photo_roll;
    if (i < 0 || i >= r.count || r.sold[i]) return 0;
    int sum = 0;
    for (int s = 0; s < SPECIES_COUNT; ++s) {
        const int bit = 1 << s;
        if (!(r.mask[i] & bit)) continue;
        bool bought = false;
        for (int k = 0; k < r.count && !bought; ++k) bought = k != i && r.sold[k] && (r.mask[k] & bit);
        if (!bought) sum += 12 + 6 * species_table.size_class[s];
        // The bonus stands outside the test above, so a legend still earns 120 when its species
        // has been bought before.
        if (r.legend[i] & bit) sum += 120;
    }
    if (sum <= 0) return sum;
    // The cast drops the fraction. One new species of size class 2 gives 12 + 6 * 2 = 24; at grade
    // 80 and a pay factor of 1 that is about 57.6, paid as 57.
    return (int)((float)sum * gear_photo_pay_factor() * photo_grade_factor(r.grade[i]));
}

int photos_sell_all() {
    int total = 0;
    for (int i = 0; i < photo_roll.count; ++i) {
        const int v = photo_sale_value(i);
        if (v <= 0) continue;
        // Marked inside the loop because the next photo is priced against it. Of two photos with
        // the same single species and no legend, the first in the roll sells and the second then
        // comes to 0 and stays unsold.
        photo_roll.sold[i] = 1;
        total += v;
        standing_add(2);
    }
    money += total;
    return total;
}

void photo_delete(int i) {
    PhotoRoll& r = photo_roll;
    if (i < 0 || i >= r.count) return;
    // Only a file inside the photos folder is ever removed.
    const std::string inside = trip_photo_path_confine(r.file[i]);
    // When the path comes back empty no file is touched, but the entry still leaves the roll.
    if (!inside.empty()) file_delete(inside);
    // The texture has to be freed before the shift below overwrites its handle.
    if (r.tex[i] > 0) gpu_tex_free(r.tex[i]);
    // The roll is a set of parallel arrays, so a new per-photo field must be moved here and
    // cleared below, or it would end up with the wrong photo.
    for (int k = i; k + 1 < r.count; ++k) {
        r.day[k] = r.day[k + 1];
        r.hour[k] = r.hour[k + 1];
        r.mask[k] = r.mask[k + 1];
        r.legend[k] = r.legend[k + 1];
        r.sold[k] = r.sold[k + 1];
        r.grade[k] = r.grade[k + 1];
        r.tags[k] = r.tags[k + 1];
        r.file[k] = r.file[k + 1];
        r.why[k] = r.why[k + 1];
        r.tex[k] = r.tex[k + 1];
    }
    r.count -= 1;
    const int last = r.count;
    // The vacated slot still holds a copy of the last photo's texture handle. Setting it to 0
    // keeps one owner per handle and lets the next photo stored there load its own.
    r.day[last] = r.mask[last] = r.legend[last] = r.sold[last] = r.grade[last] = r.tex[last] = 0;
    r.hour[last] = 0.0f;
    r.tags[last].clear();
    r.file[last].clear();
    r.why[last].clear();
    AlbumState& s = album_state;
    // The cover follows its photo: with cover 5, deleting 2 makes it 4, and deleting 5 leaves no
    // cover.
    if (s.cover == i)
        s.cover = -1;
    else if (s.cover > i)
        s.cover -= 1;
    // An unchanged open index now shows the photo that followed. After the last one is deleted it
    // steps back by one, reaching -1 when the roll is empty.
    if (s.open > r.count - 1) s.open = r.count - 1;
    toast("Deleted.");
}

void photo_view_open(int i) {
    if (i < 0 || i >= photo_roll.count) return;
    album_state.open = i;
    // Clearing armed here means a Delete armed on an earlier visit needs its first click again.
    album_state.armed = -1;
}

void photo_view_close() {
    album_state.open = -1;
    album_state.armed = -1;
}

bool photo_view_is_open() { return album_state.open >= 0 && album_state.open < photo_roll.count; }

void photo_view_step(int step) {
    AlbumState& s = album_state;
    const int n = photo_roll.count;
    s.armed = -1;
    if (n <= 0) {
        s.open = -1;
        return;
    }
    // Stepping past an end lands on the opposite end, not on a remainder, which suits the steps of
    // -1 and 1 used by the buttons.
    s.open += step;
    if (s.open < 0) s.open = n - 1;
    if (s.open >= n) s.open = 0;
}

// The photo's texture, loaded the first time it is drawn; 0 when the file does not load.
static int photo_texture(int i) {
    PhotoRoll& r = photo_roll;
    if (r.tex[i] == 0) {
        const int t = r.file[i].empty() ? 0 : image_texture_load(r.file[i]);
        // A failed load is stored as -1, so a missing file is tried once and not on every frame; 0
        // means not tried yet.
        r.tex[i] = t > 0 ? t : -1;
    }
    return r.tex[i] > 0 ? r.tex[i] : 0;
}

// The day and its number are translated as one text, so the lookup sees "Day 3" and not "Day"
// alone.
static std::string photo_when(int i, const char* between) {
    return translate(("Day " + std::to_string(photo_roll.day[i])).c_str()) + std::string(between) +
           hour_text(photo_roll.hour[i]);
}

void album_screen(int x, int y, int w, int h) {
    AlbumState& s = album_state;
    const PhotoRoll& r = photo_roll;
    const float fade = ui_fade;
    if (r.count <= 0) {
        ui_text(x + ui_px(14), y, ui_px(24), "No photographs yet. Take the camera from the tool wheel (Q) and press F.",
                5, fade);
        return;
    }
    ui_text_right(x + w - ui_px(10), y - ui_px(30), ui_px(18), "click one to open it", 5, 0.8f * fade);
    if (ui_button(x, y - ui_px(38), ui_px(210), ui_px(32), album_sort_word(), -1, true, false)) {
        s.sort = (s.sort + 1) % 3;
        sound_click();
    }
    // Sorting comes after the button, so a changed sort shows in this frame, and it also picks up
    // photos added or deleted since the last one.
    album_sort();
    // Rounds up, so 9 photos make 2 pages. The clamp below brings the page back when deletes have
    // removed the one being shown.
    const int pages = (r.count + 7) / 8;
    if (s.page > pages - 1) s.page = pages - 1;
    if (s.page < 0) s.page = 0;
    // Four tiles and the three gaps of 10 between them fill the width; the picture is 16:9 with 80
    // more below it for the text lines.
    const int tw = (w - ui_px(30)) / 4, ph = tw * 9 / 16, th = ph + ui_px(80);
    const int legend_icon = ui_icon_index("legend");
    for (int k = 0; k < 8; ++k) {
        const int slot = s.page * 8 + k;
        if (slot >= r.count) break;
        // From here on i is a roll index and no longer a grid position, which is what pricing,
        // textures and the photo view expect.
        const int i = s.order[slot];
        const int tx = x + (k % 4) * (tw + ui_px(10)), ty = y + (k / 4) * (th + ui_px(10));
        const bool focused = ui_hit(tx, ty, tw, th);
        const bool hovered = ui_mouse_over(tx, ty, tw, th);
        ui_panel_box(tx, ty, tw, th, 1, 0.7f * fade);
        if (focused) ui_highlight(tx, ty, tw, th, 0.5f);
        const int tex = photo_texture(i);
        if (tex)
            overlay_image(tex, tx + ui_px(6), ty + ui_px(6), tw - ui_px(12), ph - ui_px(12), fade);
        else
            ui_text(tx + ui_px(12), ty + ui_px(20), ui_px(20), "(frame not found)", 5, fade);
        if (r.legend[i] && legend_icon >= 0) ui_icon_pal(legend_icon, tx + tw - ui_px(40), ty + ui_px(10), ui_px(30), 12, fade);
        int ly = ty + ph;
        std::string when = photo_when(i, " ");
        if (r.sold[i]) when += translate("  sold");
        ui_text(tx + ui_px(10), ly, ui_px(18), when.c_str(), 5, fade);
        const int value = photo_sale_value(i);
        if (value > 0) ui_text_right(tx + tw - ui_px(10), ly, ui_px(18), ("$" + std::to_string(value)).c_str(), 12, fade);
        ly += ui_px(24);
        ui_text_fit(tx + ui_px(10), ly, ui_px(17), tw - ui_px(20), r.tags[i].c_str(), 4, fade, false);
        ly += ui_px(20);
        if (r.mask[i]) {
            const std::string g = std::string(translate(photo_grade_word(r.grade[i]))) + "  " + std::to_string(r.grade[i]);
            ui_text(tx + ui_px(10), ly, ui_px(16), g.c_str(), photo_grade_colour(r.grade[i]), fade);
        }
        if (ui_activated(focused, hovered)) photo_view_open(i);
    }
    if (r.count > 8) {
        const int arrow = ui_icon_index("arrow"), by = y + h - ui_px(50), bs = ui_px(44);
        // Both flags are taken before the buttons can change the page, so the arrow colours match
        // the state the buttons were drawn with.
        const bool back = s.page > 0, on = s.page < pages - 1;
        // The arrow icon points up: turned to point back and on.
        if (ui_icon_button(x, by, bs, -1, "previous page", back)) s.page -= 1;
        if (ui_icon_button(x + ui_px(54), by, bs, -1, "next page", on)) s.page += 1;
        const int pb = back ? 4 : 5, pn = on ? 4 : 5;
        ui_icon_rotated(arrow, x + bs / 2, by + bs / 2, bs * 2 / 3, -1.5707963f, ui_palette_r(pb), ui_palette_g(pb),
                        ui_palette_b(pb), fade);
        ui_icon_rotated(arrow, x + ui_px(54) + bs / 2, by + bs / 2, bs * 2 / 3, 1.5707963f, ui_palette_r(pn),
                        ui_palette_g(pn), ui_palette_b(pn), fade);
        const std::string t = std::string(translate("page ")) + std::to_string(s.page + 1) + translate(" of ") +
                              std::to_string(pages);
        ui_text(x + ui_px(112), y + h - ui_px(40), ui_px(20), t.c_str(), 5, fade);
    }
}

int photo_view() {
    AlbumState& s = album_state;
    const PhotoRoll& r = photo_roll;
    // The roll may have shrunk since the photo was opened, so the index is checked before any
    // array is read.
    if (s.open < 0 || s.open >= r.count) {
        s.open = -1;
        return 0;
    }
    const int i = s.open;
    const int W = ui_screen_w(), H = ui_screen_h();
    const float fade = ui_fade;
    overlay_rect(0, 0, W, H, 0.0f, 0.0f, 0.0f, 0.82f);
    // Fits a 16:9 picture to the width, then to the height if that is tighter. At 1920 by 1080
    // with unscaled sizes, 1740 by 978 exceeds the 690 left, so it becomes 1226 by 690.
    int pw = W - ui_px(180), ph = pw * 9 / 16;
    if (H - ui_px(390) < ph) {
        ph = H - ui_px(390);
        pw = ph * 16 / 9;
    }
    const int px = (W - pw) / 2, py = ui_px(70), cx = W / 2;
    ui_panel_box(px - ui_px(8), py - ui_px(8), pw + ui_px(16), ph + ui_px(16), 13, 0.85f * fade);
    const int tex = photo_texture(i);
    if (tex)
        overlay_image(tex, px, py, pw, ph, fade);
    else
        ui_text_centred(cx, py + ph / 2 - ui_px(12), ui_px(24), "The file is gone from the photo folder.", 5, fade);
    int y = py + ph + ui_px(22);
    ui_text_centred(cx, y, ui_px(26), r.tags[i].c_str(), 4, fade);
    y += ui_px(36);
    std::string info = photo_when(i, ", ");
    const int value = photo_sale_value(i);
    if (r.sold[i])
        info += std::string("   ") + translate("sold");
    else if (value >= 1)
        info += std::string("   ") + translate("Ada would pay $") + std::to_string(value);
    if (r.legend[i]) info += std::string("   ") + translate("a legend");
    if (s.cover == i) info += std::string("   ") + translate("the trip's cover");
    ui_text_centred(cx, y, ui_px(21), info.c_str(), 5, fade);
    y += ui_px(30);
    if (r.mask[i]) {
        std::string g = std::string(translate(photo_grade_word(r.grade[i]))) + "   " + std::to_string(r.grade[i]) + "/100";
        if (r.grade[i] < 90 && !r.why[i].empty()) g += std::string("   -   ") + translate(r.why[i].c_str());
        ui_text_centred(cx, y, ui_px(21), g.c_str(), photo_grade_colour(r.grade[i]), fade);
    }
    y += ui_px(30);
    const int bw = ui_px(210), bh = ui_px(46), gap = ui_px(16);
    // Half the row of four buttons and three gaps of 16 is two buttons plus 24, which centres it
    // on cx.
    const int bx = cx - ui_px(24) - 2 * bw;
    const bool many = r.count > 1;
    if (ui_button(bx, y, bw, bh, "Previous", -1, many, false)) photo_view_step(-1);
    if (ui_button(bx + bw + gap, y, bw, bh, "Next", -1, many, false)) photo_view_step(1);
    // Previous or Next may just have changed the open photo. Cover and Delete are then left out
    // for this frame, as i still names the photo drawn above.
    if (s.open == i) {
        if (ui_button(bx + 2 * (bw + gap), y, bw, bh, "Set as the cover", -1, s.cover != i, false)) {
            s.cover = i;
            toast("That is the one for the card.");
        }
        // The first click stores this photo's index and only a second click on the same photo
        // deletes it; stepping or closing disarms it.
        const bool armed = s.armed == i;
        if (ui_button(bx + 3 * (bw + gap), y, bw, bh, armed ? "Really delete" : "Delete", -1, true, armed)) {
            if (armed) {
                photo_delete(i);
                s.armed = -1;
            } else {
                s.armed = i;
            }
        }
    }
    y += ui_px(62);
    if (ui_button(cx - ui_px(110), y, ui_px(220), bh, "Back to the roll", -1, true, true)) photo_view_close();
    return s.open >= 0 ? 1 : 0;
}
