/*
 * Draws the host and join panels one frame per call and turns their results into calls on the
 * party layer. host_screen and join_screen share party_page: step 0 edits the hiker, step 1 sets
 * up the party or takes the join text. Each returns a small code, which host_screen_act or
 * join_screen_act then carries out. join_text_kind classifies the typed text and leaves a parsed
 * address in parsed_addr, so it has to run just before that address is read. Hosting a new trip is
 * deferred through host_pending, while a saved trip is hosted as soon as it has resumed.
 */
#include "party/party_lobby.h"

#include <algorithm>
#include <string>

#include "game/camp/pitches.h"
#include "game/hiker/creator.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/hud/sound_cues.h"
#include "game/trip/toast.h"
#include "game/trip/trip_start.h"
#include "party/handshake.h"
#include "party/join_codes.h"
#include "party/matchmaker.h"
#include "party/net_role.h"
#include "platform/input.h"
#include "platform/udp.h"
#include "render3d/scene/font.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/screens.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

int party_page = 0;
int host_port = NET_PORT_DEFAULT;
std::string join_text;
int host_pending = 0;

// Height of the hiker rows as measured in the last drawn frame. The scroll list needs it before
// the rows are laid out, so each frame uses the previous one's value.
static int lobby_hiker_content_h = 0;

static const char* const host_relay_note =
    "Players on the same network join with the code you are given. Over the internet the host's router has to "
    "let the port through for now; a relay is coming.";

// Index 0 gives "2 players" and index 10 gives "12 players"; the index is not checked here.
std::string party_size_text(int index) { return std::to_string(index + 2) + " players"; }

// Out-of-range ports move to the nearest limit: 80 becomes 1024 and 70000 becomes 65535.
int host_port_clamp(int port) { return std::clamp(port, HOST_PORT_MIN, HOST_PORT_MAX); }

// The room code is tested first, so a text that would pass both tests counts as a room. In that
// case parsed_addr is not refreshed, and callers may read it only after a result of 2.
int join_text_kind(const std::string& text) {
    if (matchmaker_configured() && room_code_valid(text)) return 1;
    return net_parse_address(text) ? 2 : 0;
}

std::string join_hint_text(const std::string& text) {
    switch (join_text_kind(text)) {
    case 1: {
        std::string code = text;
        // Only ASCII letters are raised, so the result does not depend on the locale.
        for (char& c : code)
            if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        return "Room " + code + ": the matchmaker will find the host.";
    }
    // parsed_addr was filled by the join_text_kind call in the switch above.
    case 2: return "That is " + ipv4_text(parsed_addr.ip) + ", port " + std::to_string(parsed_addr.port) + ".";
    default:
        return matchmaker_configured()
                   ? "A room code (six letters) joins from anywhere; the host's ABCDE-FGHJK or an address like "
                     "192.168.1.20 joins on the same network."
                   : "The host's code looks like ABCDE-FGHJK; an address like 192.168.1.20 works too.";
    }
}

std::string join_as_text(const std::string& name, int tent) {
    return "You join as " + name + ", in the " + tent_colour_name(tent) + " tent.";
}

std::string join_wait_text() {
    if (mm_state == 1 || mm_state == 4) return "Asking the matchmaker for room " + room_code;
    return "Asking " + ipv4_text(host_addr.ip) + " to let you in";
}

// Two steps per second, modulo four: a clock of 1.6 gives 3 dots and 2.0 gives none again. A clock
// at or below zero gives none, since a negative count would turn into a huge size_t.
std::string join_wait_dots(float clock) {
    const int n = clock > 0.0f ? (int)(2.0f * clock) % 4 : 0;
    return std::string((size_t)n, '.');
}

void party_screen_enter(int screen) {
    screen_id = screen;
    ui_screen_reset(screen);
    // The step is shared by both screens, so without this one would open where the other was left.
    party_page = 0;
    hiker_state.control = 0;
    input_cursor_mode_set(0);
    sound_click();
}

int party_screen_exits_to_title(int screen) { return screen == 16 || screen == 18 || screen == 19; }

// Two chips share the width with a 12-unit gap: at scale 1 a width of 412 gives 200 each, the
// second starting at x + 212. They only show the step; the footer buttons change it.
int hiker_card_draw(int x, int y, int w, const char* second_label, const char* second_icon) {
    const int cw = (w - ui_px(12)) / 2, ch = ui_px(38);
    const char* labels[2] = {"1  Your hiker", second_label};
    const char* icons[2] = {"boots", second_icon};
    for (int i = 0; i < 2; ++i) {
        const bool current = party_page == i;
        const float s = current ? 1.0f : 0.5f, a = s * ui_fade;
        const int pal = current ? 3 : 5;
        const int cx = x + i * (cw + ui_px(12));
        ui_theme_button(cx, y, cw, ch, 1, 0.7f * a);
        ui_box_rgba(cx, y + ch - ui_px(3), cw, ui_px(3), ui_palette_r(pal), ui_palette_g(pal), ui_palette_b(pal), a);
        ui_icon_pal(ui_icon_index(icons[i]), cx + ui_px(10), y + ui_px(8), ui_px(22), pal, a);
        ui_text_fit(cx + ui_px(38), y + ui_px(9), ui_px(19), cw - ui_px(48), labels[i], pal, a, false);
    }
    return y + ch + ui_px(14);
}

void hiker_page_draw(int x, int y, int w, int h, int top) {
    const int lx = x + ui_px(36), lw = w - ui_px(72);
    const int o = ui_scroll_list(25, lx - ui_px(4), top, lw + ui_px(18), y + h - ui_px(84) - ui_px(8) - top,
                                 lobby_hiker_content_h);
    // The rows are drawn shifted up by the scroll offset, so the offset is added back to get the
    // full height. With top 100, offset 30 and bottom 470 the content is 400 high.
    const int bottom = creator_rows(lx, top - o, lw, ui_px(54), ui_px(66));
    lobby_hiker_content_h = o + bottom - top;
    ui_scroll_end();
    creator_log();
    look_apply();
}

// The panel's rectangle, and in top the y where content may start below the step chips.
struct LobbyPanel {
    int x, y, w, h, top;
};

// The panel at the window's right, centred vertically, with its title row and the step chips.
static LobbyPanel lobby_panel(int height, bool host) {
    const int W = ui_screen_w(), H = ui_screen_h();
    LobbyPanel p;
    p.w = creator_panel_width();
    // A panel too tall for the window shrinks to leave 24 units above and below: at scale 1 a
    // 720-pixel window turns 940 into 672 and y into 24.
    p.h = std::min(ui_px(height), H - ui_px(48));
    p.x = W - ui_px(32) - p.w;
    p.y = H / 2 - p.h / 2;
    ui_panel(p.x, p.y, p.w, p.h, ui_fade);
    const int t = ui_panel_title(p.x + ui_px(36), p.y + ui_px(30), p.w - ui_px(72), ui_icon_index("heart"),
                                 host ? "Host a party" : "Join a party", host ? "Friends join you in your valley" : "");
    p.top = hiker_card_draw(p.x + ui_px(36), t, p.w - ui_px(72), "2  The party", "heart");
    return p;
}

// Returns the y below the last line, from which the callers place what follows.
static int lobby_wrapped(int x, int y, int w, const std::string& text) {
    return text_draw_wrapped(x, y, ui_px(19), w, translate(text.c_str()), ui_palette_r(5), ui_palette_g(5),
                             ui_palette_b(5), ui_fade);
}

// The "Your hiker" step with its Cancel and Next; returns cancel when Cancel was pressed.
static int lobby_hiker_step(const LobbyPanel& p, const char* hint, int cancel) {
    hiker_page_draw(p.x, p.y, p.w, p.h, p.top);
    const int r = ui_panel_footer2(p.x, p.y, p.w, p.h, hint, "Cancel", "Next", true);
    if (r == 1) {
        // This frame has already drawn step 0; the new step appears with the next call.
        party_page = 1;
        ui_input.focus = 0;  // the next step's first row
        sound_click();
    }
    return r == 2 ? cancel : 0;
}

int host_screen() {
    const LobbyPanel p = lobby_panel(party_page == 0 ? 940 : 580, true);
    if (party_page == 0) return lobby_hiker_step(p, "this is how the others will see you", 3);
    const int x = p.x + ui_px(36), w = p.w - ui_px(72), rh = ui_px(54), step = ui_px(66);
    int y = p.top;
    // The row works with indices 0..10 for sizes 2..12, so a limit of 8 is index 6. Clamping
    // before and after the row keeps party_limit in range whatever it held or the row returns.
    const int size = std::clamp(party_limit, 2, 12) - 2;
    const int picked = ui_option_row(x, y, w, rh, "Party size", size, 11, party_size_text(size).c_str());
    party_limit = std::clamp(picked, 0, 10) + 2;
    y += step;
    ui_text(x + ui_px(18), y + (rh - ui_px(22)) / 2, ui_px(22), "Port", 4, ui_fade);
    host_port = host_port_clamp(
        ui_number_stepper(x + w - ui_px(360), y, ui_px(360), rh, host_port_clamp(host_port), HOST_PORT_MIN, HOST_PORT_MAX));
    y += step;
    // The row's index runs opposite to the flag: 0 is "Taken", which is party_open 1. Any change
    // of index therefore just flips the flag.
    const int door = party_open ? 0 : 1;
    if (ui_option_row(x, y, w, rh, "New players", door, 2, party_open ? "Taken" : "Not taken") != door)
        party_open = party_open ? 0 : 1;
    y += step;
    const int below = lobby_wrapped(x, y, w, host_relay_note);
    const bool saved = saved_trip.present && saved_trip.can_continue;
    int result = 0;
    // The result is held instead of returned here, so that the footer is still drawn in this
    // frame. A footer press takes precedence over it.
    if (saved && ui_button(x, below + ui_px(16), w, rh, "Host a new trip", ui_icon_index("boots"), true, false))
        result = 2;
    const int r = ui_panel_footer2(p.x, p.y, p.w, p.h, "Esc goes back", "Back",
                                   saved ? "Host the saved trip" : "Host a new trip", true);
    if (r == 1) return saved ? 1 : 2;
    // Back returns to the hiker step and reports 0; leaving the screen is the Cancel of that step.
    if (r == 2) {
        party_page = 0;
        ui_input.focus = 0;
        sound_click();
        return 0;
    }
    return result;
}

int join_screen() {
    // While an attempt is running the waiting panel replaces both steps, whatever party_page says.
    const bool joining = net_role == 2;
    const LobbyPanel p = lobby_panel(joining ? 360 : party_page == 0 ? 940 : 470, false);
    const int x = p.x + ui_px(36), w = p.w - ui_px(72);
    if (joining) {
        // The dots are added after translation, so the looked-up text stays the same while they
        // cycle.
        const std::string line = std::string(translate(join_wait_text().c_str())) + join_wait_dots(ui_clock);
        ui_text_fit(x, p.top, ui_px(26), w, line.c_str(), 4, ui_fade, false);
        lobby_wrapped(x, p.top + ui_px(26) + ui_px(16), w, "The host's game answers in a moment if it is hosting.");
        return ui_panel_footer(p.x, p.y, p.w, p.h, "Esc cancels", "Cancel") ? 2 : 0;
    }
    if (party_page == 0) return lobby_hiker_step(p, "this is how the party will see you", 4);
    std::string typed = ui_text_field(x, p.top, w, ui_px(54), "Join code or address", join_text, JOIN_TEXT_MAX);
    // A frame's typing may pass the limit: the text is cut back to whole characters within it.
    if (typed.size() > (size_t)JOIN_TEXT_MAX) {
        // typed[n] is the first byte to be dropped. If it is a UTF-8 continuation byte the cut
        // moves back to that character's lead byte: a two-byte character at bytes 20 and 21 is
        // removed whole, leaving 20 bytes.
        size_t n = JOIN_TEXT_MAX;
        while (n > 0 && ((unsigned char)typed[n] & 0xC0) == 0x80) --n;
        typed.resize(n);
    }
    join_text = typed;
    // Judged after the cut, so the hint, the Join button and the stored text agree.
    const int kind = join_text_kind(join_text);
    int y = p.top + ui_px(54) + ui_px(14);
    y = lobby_wrapped(x, y, w, join_hint_text(join_text)) + ui_px(8);
    lobby_wrapped(x, y, w, join_as_text(current_look.name, current_look.tent));
    const int r = ui_panel_footer2(p.x, p.y, p.w, p.h, "click the field to type;  Esc goes back", "Back", "Join",
                                   kind != 0);
    if (r == 2) {
        party_page = 0;
        ui_input.focus = 0;
        sound_click();
    }
    return r == 1 && kind != 0 ? 1 : 0;
}

int host_screen_start() {
    // Read before party_host, which overwrites party_open.
    const int open = party_open;
    if (!party_host(host_port_clamp(host_port), party_limit)) {
        toast(party_end_reason.c_str());
        return 0;
    }
    // party_host opens the door; the screen's choice stands.
    party_open = open ? 1 : 0;
    return 1;
}

void host_screen_act(int result) {
    switch (result) {
    case 1:
        sound_click();
        // A session is opened only once the saved trip has resumed; a failed resume leaves the
        // game unhosted.
        if (trip_resume())
            host_screen_start();
        else
            saved_trip_summary();
        break;
    case 2:
        sound_click();
        // Set before trip_restart so that the request is already there when the creator begins the
        // trip. host_screen_start is not called here because there is no new trip to host yet.
        host_pending = 1;
        trip_restart();
        break;
    case 3: title_return(); break;
    default: break;
    }
}

void join_screen_act(int result) {
    switch (result) {
    case 1: {
        sound_click();
        // Classified again rather than remembered from drawing, because the direct join below
        // reads the parsed_addr this call fills.
        const int kind = join_text_kind(join_text);
        int ok = 0;
        if (kind == 1)
            ok = party_matchmaker_start(join_text);
        else if (kind == 2)
            ok = party_join_direct(parsed_addr.ip, parsed_addr.port);
        // With kind 0 nothing was attempted, so party_end_reason would not describe this press.
        if (kind != 0 && !ok) toast(party_end_reason.c_str());
        // The waiting panel has other widgets: focus and fade start again.
        if (ok) ui_screen_reset(19);
        break;
    }
    case 2:
        sound_click();
        party_leave();
        // Cancelling an attempt returns to the join field, with join_text kept for another try.
        party_page = 1;
        ui_screen_reset(19);
        break;
    case 4: title_return(); break;
    default: break;
    }
}
