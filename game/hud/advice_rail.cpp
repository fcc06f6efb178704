// Advice cards on screen: the rail at the HUD's right edge, the keys that open, step through and hide
// cards, the advice screen over the game and the hiding of a card for good.
#include <string>

#include "game/hiker/screen_router.h"
#include "game/hud/advice.h"
#include "game/hud/compass.h"
#include "game/hud/hud.h"
#include "game/hud/sound_cues.h"
#include "game/trip/toast.h"
#include "platform/input.h"
#include "platform/window.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "ui/bindings.h"
#include "ui/lang.h"
#include "ui/settings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

// Draws the stacked advice cards at the right of the HUD, handles the keys that open, step through
// and hide them, and paints the advice screen for the open card. The keys change only the shared
// selection: advice_rail_pos is the highlighted row and advice_focus the open card, which the
// drawing code then looks up in the table. Hiding a card sets its flag, closes it and zeroes
// advice_timer, so the next selection refills the rail without it.
static int px(int n) { return ui_px(n); }

// Gives null for -1 and for numbers past the table, including every number while the table is
// still empty, so callers test the result instead of the range.
static const Cond* card_of(int n) {
    return n >= 0 && n < (int)advice_cards.size() ? advice_cards[(size_t)n] : nullptr;
}

int advice_severity_colour(int sev) {
    if (sev >= 3) return 7;
    if (sev == 2) return 9;
    if (sev == 1) return 12;
    return 8;
}

// The rail must clear the radar disc when there is one. Without a disc compass_disc_top gives the
// screen height, so the second limit wins. At scale 1 with height 1080 and margin 20, the disc
// gives 728 and the fixed limit 850, so the smaller y is used.
int advice_rail_bottom() {
    const int a = compass_disc_top() - px(10);
    const int b = ui_screen_h() - hud_top_margin() - px(210);
    return a < b ? a : b;
}

// ---- The rail

void advice_hud_cards(int m) {
    if (!settings_tips || advice_rail_count <= 0 || screen_id != 1) return;
    const int W = ui_screen_w();
    const int n = advice_rail_count < ADVICE_RAIL_MAX ? advice_rail_count : ADVICE_RAIL_MAX;
    const int h = px(32), g = px(6), t = text_size_floored(px(17));
    const char* key = translate(binding_text(ACT_TIP_CARD));
    // The stack grows upward from the bottom limit, so the first and most urgent card lands on top
    // and the last ends one gap above the limit.
    int y = advice_rail_bottom() - n * (g + h);
    for (int i = 0; i < n; ++i, y += g + h) {
        const Cond* c = card_of(advice_rail[i]);
        // The loop header still advances y, so a number without a card leaves an empty row.
        if (!c) continue;
        const bool lit = i == advice_rail_pos;
        const char* line = translate(c->line);
        int w = text_width(t, line) + px(46);
        // The lit card is widened for the key cap. With the cap starting px(20) plus the key's
        // width from the right edge, this leaves about px(8) between the line and the cap.
        if (lit) w += text_width(t, key) + px(22);
        // The card in focus stands out; the others stay dark enough behind their lines to read.
        const float a = lit ? 0.92f : 0.8f;
        // Cards differ in width but share their right edge, so they grow to the left.
        const int x = W - m - w;
        ui_theme_button(x, y, w, h, 13, 0.8f);
        hud_layout_add(HUD_PIECE_ADVICE, x, y, w, h);
        const int sc = advice_severity_colour(c->sev);
        const float sr = ui_palette_r(sc), sg = ui_palette_g(sc), sb = ui_palette_b(sc);
        overlay_texture(overlay_white_tex);
        overlay_quad((float)x, (float)y, (float)(x + px(3)), (float)(y + h), 0, 0, 1, 1, sr, sg, sb, a);
        if (c->item == -1)
            ui_icon(c->icon, x + px(9), y + px(5), px(22), sr, sg, sb, a);
        else
            ui_item_icon(c->item < 65 ? c->item : -1, x + px(8), y + px(3), px(26), a);
        text_draw(x + px(40), y + px(7), t, line, ui_palette_r(4), ui_palette_g(4), ui_palette_b(4), a);
        if (lit) {
            const int kw = text_width(t, key);
            const int kx = W - m - kw - px(20);
            ui_theme_button(kx, y + px(6), (3 * t) / 4 + kw, (13 * t) / 10, 4, 0.95f);
            text_draw(kx + (3 * t) / 8, y + px(6) + (13 * t) / 20 - (55 * t) / 100, t, key, ui_palette_r(13),
                      ui_palette_g(13), ui_palette_b(13), 1.0f);
        }
    }
}

// ---- The keys

void advice_focus_step(int step) {
    // With one card there is nothing to step to, and with none the modulo below would divide by
    // zero.
    const int n = advice_rail_count;
    if (n < 2) return;
    // Wraps both ways. With 3 cards at position 0, a step of -1 gives 2 % 3 = 2, the last card;
    // the second modulo keeps the result from going negative.
    advice_rail_pos = ((n + advice_rail_pos + step) % n + n) % n;
    advice_focus = advice_rail[advice_rail_pos];
    sound_click();
}

// Closes the open card whatever the rail holds, but opens one only when the rail has cards.
void advice_focus_toggle() {
    if (advice_focus != -1) {
        advice_focus = -1;
        sound_click();
        return;
    }
    if (advice_rail_count <= 0) return;
    // The rail may have shrunk since the position was set, so a position outside it falls back to
    // the first card before it is used as an index.
    if (advice_rail_pos >= advice_rail_count || advice_rail_pos < 0) advice_rail_pos = 0;
    advice_focus = advice_rail[advice_rail_pos];
    sound_click();
}

void advice_key_cycle() {
    // Left, Right and Enter act only while a card is open. One key is handled per call, so Enter
    // cannot hide a card in the same call that steps to another.
    if (advice_focus != -1) {
        if (key_pressed(KEY_LEFT)) {
            advice_focus_step(-1);
            return;
        }
        if (key_pressed(KEY_RIGHT)) {
            advice_focus_step(1);
            return;
        }
        if (key_pressed(KEY_ENTER)) {
            advice_hide_current();
            return;
        }
    }
    if (action_pressed(ACT_TIP_CARD)) advice_focus_toggle();
}

void advice_hide_current() {
    const int n = advice_focus;
    if (n == -1) return;
    const Cond* c = card_of(n);
    // The title is taken before the focus is dropped, because the message below still needs it.
    const std::string title = c ? c->title : "";
    // The flag has to be set before settings_save, or the saved list would lack this card. If
    // saving fails the flag stays set in memory, so the card is hidden for this run only.
    advice_hidden_set(n, 1);
    advice_focus = -1;
    advice_timer = 0.0f;
    const bool saved = settings_save();
    sound_click();
    if (saved)
        toast(("Hidden: " + title + ". Settings, Game brings the hidden tips back.").c_str());
    else
        toast(("Hidden for now: " + title + ". The settings could not be saved, so it shows again next time.").c_str());
}

// ---- The advice screen

void advice_card_draw(int x, int y, int w, int number, const char* text, int picture) {
    // A picture code of 1012 draws item kind 12, while 12 alone draws icon cell 12. Codes above
    // 1064 go to the item drawing as -1.
    const int bh = px(150);
    ui_theme_button(x, y, w, bh, 1, 0.75f);
    const int p = px(66), lx = x + w / 2 - p / 2;
    if (picture < 1000)
        ui_icon_pal(picture, lx, y + px(16), p - px(8), 3, 1.0f);
    else
        ui_item_icon(picture <= 1064 ? picture - 1000 : -1, lx, y + px(14), p, 1.0f);
    ui_theme_button(x + px(8), y + px(8), px(24), px(24), 3, 0.9f);
    ui_text_centred(x + px(20), y + px(10), px(18), std::to_string(number).c_str(), 13, 1.0f);
    ui_text_fit_centred(x + w / 2, y + bh - px(42), px(18), w - px(16), text, 4, 1.0f, false);
}

// The footer: where the open card stands on the rail and the key that closes it.
static std::string advice_footer() {
    const std::string key = binding_text(ACT_TIP_CARD);
    // Positions count from 0 but are shown from 1, so position 1 of 3 reads "2 of 3". A single
    // card gets no hint about left and right.
    if (advice_rail_count > 1)
        return std::to_string(advice_rail_pos + 1) + " of " + std::to_string(advice_rail_count) +
               "   left and right for the others   " + key + " closes this";
    return key + " closes this";
}

// Draws nothing when no card is open, since card_of gives null for -1. The dimming goes first so
// that it darkens the game and not the panel.
void advice_screen() {
    const Cond* c = card_of(advice_focus);
    if (!c) return;
    const int W = ui_screen_w(), H = ui_screen_h();
    const int pw = px(760), ph = px(436);
    overlay_rect(0, 0, W, H, 0.0f, 0.0f, 0.0f, 0.45f);
    const int X = W / 2 - pw / 2, Y = H / 2 - ph / 2, B = Y + ph;
    ui_panel(X, Y, pw, ph, 1.0f);

    const int sc = advice_severity_colour(c->sev);
    if (c->item == -1)
        ui_icon_pal(c->icon, X + px(28), Y + px(26), px(52), sc, 1.0f);
    else
        ui_item_icon(c->item < 65 ? c->item : -1, X + px(24), Y + px(20), px(64), 1.0f);
    ui_text(X + px(104), Y + px(28), px(30), c->title, 4, 1.0f);
    ui_text(X + px(104), Y + px(64), px(19), c->line, 5, 1.0f);

    // Three boxes share the panel width less two side margins and two gaps. At scale 1 that is
    // (760 - 48 - 24) / 3 = 229 each.
    const int bw = (pw - px(48) - px(24)) / 3, by = Y + px(110);
    const int x1 = X + px(24), x2 = x1 + px(12) + bw, x3 = x2 + bw + px(12);
    advice_card_draw(x1, by, bw, 1, c->s1, c->i1);
    advice_card_draw(x2, by, bw, 2, c->s2, c->i2);
    advice_card_draw(x3, by, bw, 3, c->s3, c->i3);

    const int ly = B - px(134);
    ui_theme_button(X + px(24), ly, pw - px(48), px(46), 3, 0.12f);
    ui_icon_pal(ui_icon_index("star"), X + px(34), ly + px(11), px(24), 3, 1.0f);
    ui_text_fit(X + px(66), ly + px(13), px(18), pw - px(100), c->later, 4, 0.95f, false);

    const int s = px(17);
    // Both texts are measured in translation, so that the key cap and the sentence are centred
    // together in whatever language is shown.
    const int e = text_width(s, translate("Enter"));
    const int hw = text_width(s, translate("I know this - do not show it again"));
    const int rx = W / 2 - (e + px(8) + hw + (3 * s) / 4) / 2, ry = B - px(74);
    ui_theme_button(rx, ry, (3 * s) / 4 + e, (13 * s) / 10, 4, 0.95f);
    ui_text(rx + (3 * s) / 8, ry + (13 * s) / 20 - (55 * s) / 100, s, "Enter", 13, 1.0f);
    ui_text(rx + (3 * s) / 4 + e + px(8), ry + px(1), s, "I know this - do not show it again", 5, 0.9f);

    ui_text_centred(W / 2, B - px(36), px(19), advice_footer().c_str(), 5, 0.9f);
}
