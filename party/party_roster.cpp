/*
 * Shows who is in the party, as a modal screen and as a HUD list, and handles leaving, removing a
 * player and handing the valley over. Both lists turn the player table's state into short words,
 * sharing screen_word for the common cases. party_roster_screen draws a frame, gathers the row
 * buttons pressed and acts on them after the list is finished. A refused hand-over is kept in
 * roster_notice until party_roster_open clears it. party_leave_button quits the session before it
 * looks at the save results, which decide whether the title follows.
 */
#include "party/party_roster.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/camp/pitches.h"
#include "game/trip/toast.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/hud/hud.h"
#include "game/life/town.h"
#include "game/life/valley.h"
#include "game/quests/standing.h"
#include "game/trip/trip_file.h"
#include "party/hand_over.h"
#include "party/handshake.h"
#include "party/join_codes.h"
#include "party/matchmaker.h"
#include "party/net_role.h"
#include "party/party_play.h"
#include "party/players.h"
#include "platform/udp.h"
#include "render3d/scene/font.h"
#include "ui/lang.h"
#include "ui/lists.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"
#include "ui/widgets.h"

// The roster's message line: a refusal stays shown until the screen is left.
static std::string roster_notice;

static std::string vendor_talk_word(int vendor) {
    // Vendors 0..2 have a talk text, provided that their name is loaded. The empty string tells
    // screen_word that there is none.
    if (vendor < 0 || vendor > 2 || vendor >= (int)vendor_names.size()) return "";
    return "talking to " + vendor_names[(size_t)vendor];
}

// The words both lists share from screen 4 on; screen 1 reads "in the valley" on the roster.
static std::string screen_word(int screen, int vendor) {
    if (screen == 4) return "walked out";
    // A vendor without a name falls through to "in a menu".
    if (screen == 7 && !vendor_talk_word(vendor).empty()) return vendor_talk_word(vendor);
    if (screen == 1 || screen == 11) return "in the valley";
    return "in a menu";
}

std::string party_state_word(int screen, int vendor, int turned_in) {
    // Turned in comes before downed here. The -2 is no real screen: roster_row_word passes it for
    // a downed player.
    if (turned_in) return "in the tent";
    if (screen == -2) return "down - needs a hand";
    return screen_word(screen, vendor);
}

std::string party_hud_state_word(int down, int sleeping, int menu, int vendor, float dist) {
    if (down) return "down - needs a hand";
    if (sleeping) return "in the tent";
    if (menu == 1) {
        // An unusable distance (NaN, infinite or negative) reads as 0 m, and the cap keeps the
        // conversion to an integer in range. 12.9 is shown as "12 m".
        const double m = std::isfinite(dist) && dist > 0.0f ? std::floor((double)dist) : 0.0;
        return std::to_string((long long)std::min(m, 1.0e9)) + " m";
    }
    return screen_word(menu, vendor);
}

std::string roster_subtitle() {
    // The host sees the limit, as in "3 of 8 players"; a guest sees the host's name instead.
    if (net_role == 1)
        return std::to_string(ply_count()) + " of " + std::to_string(party_limit) + " players";
    return std::to_string(ply_count()) + " players, hosted by " + host_name;
}

std::string roster_join_line() {
    const uint32_t ip = join_local_ip();
    // The port is taken from the open socket rather than from the host screen's setting, so the
    // code names the one in use.
    const int port = udp_local_port(net_socket);
    return "Join code " + join_code_encode(ip, port) + "  (or " + ipv4_text(ip) + ", port " + std::to_string(port) +
           ")";
}

std::string roster_room_line() {
    // Empty without a room code, which makes the screen leave the line out.
    return room_code.empty() ? std::string() : "Room code " + room_code + " - for friends anywhere";
}

const char* roster_door_label() { return party_open ? "New players: taken" : "New players: not taken"; }

std::string roster_row_name(int slot) {
    if (slot == 0) return current_look.name + " (you)";
    // Has to come before the table entry is dereferenced below. Player id 1 marks the host.
    if (!ply_on(slot)) return "";
    return std::string(ply_name(slot)) + (ply_table[(size_t)slot]->pid == 1 ? " (host)" : "");
}

std::string roster_row_word(int slot) {
    if (slot == 0) return party_state_word(screen_id, vendor_current, party_flags.turned_in);
    if (!ply_on(slot)) return "";
    // Being down replaces the player's screen with -2, so the word for it wins over any menu.
    return party_state_word(ply_down(slot) ? -2 : ply_menu(slot), ply_vendor(slot), ply_sleeping(slot));
}

static void swatch_box(int x, int y, int size, int tent, float a) {
    // The colours must be set up before the table is read; the clamp keeps a tent number from
    // another player inside it.
    camp_tent_colours_init();
    const float* c = tent_colours[tent_colour_clamp(tent)].swatch;
    ui_box_rgba(x, y, size, size, c[0], c[1], c[2], a);
}

// One row layout serves three uses: a negative rep hides the reputation, and a pid of 0 or less
// hides the buttons. Returns 1 for Remove, 2 for Hand over and 0 for neither.
int party_roster_row(int x, int y, int w, int h, const char* name, int tent, const char* word, int rep, int pid) {
    // A row scrolled out of view is not drawn and its buttons cannot be pressed.
    if (!ui_row_visible(y, h)) return 0;
    const float a = ui_fade;
    ui_theme_button(x, y, w, h, 1, 0.55f * a);
    swatch_box(x + ui_px(12), y + ui_px(12), h - ui_px(24), tent, a);
    const int tx = x + h + ui_px(6);
    ui_text_fit(tx, y + ui_px(8), ui_px(24), w / 2, name, 4, a, false);
    ui_text_fit(tx, y + ui_px(34), ui_px(18), w / 2, word, 5, a, false);
    if (rep >= 0) ui_text_right(x + w - ui_px(20), y + ui_px(18), ui_px(20), ("rep " + std::to_string(rep)).c_str(), 8, a);
    if (pid <= 0) return 0;
    const int by = y + ui_px(8), bh = h - ui_px(16);
    // Both buttons are run before either result is looked at, so a press on one does not make the
    // other vanish for a frame.
    const int hand = ui_button(x + w - ui_px(360), by, ui_px(190), bh, "Hand over", -1, true, false);
    const int remove = ui_button(x + w - ui_px(160), by, ui_px(148), bh, "Remove", -1, true, false);
    return remove ? 1 : hand ? 2 : 0;
}

int party_roster_screen() {
    const int W = ui_screen_w(), H = ui_screen_h();
    const int pw = std::min(ui_px(900), W - ui_px(48)), ph = std::min(ui_px(880), H - ui_px(48));
    // The panel's corner is worked out here for the content and the footer; it has to match where
    // ui_modal_panel draws the centred panel.
    const int px = W / 2 - pw / 2, py = H / 2 - ph / 2;
    const bool host = net_role == 1;
    const std::string sub = roster_subtitle();
    int y = ui_modal_panel(pw, ph, ui_icon_index("heart"), "The party", sub.c_str());
    const int x = px + ui_px(36), w = pw - ui_px(72);
    if (host) {
        ui_text_fit(x, y, ui_px(22), w, roster_join_line().c_str(), 12, ui_fade, false);
        y += ui_px(40);
        const std::string room = roster_room_line();
        if (!room.empty()) {
            ui_text_fit(x, y, ui_px(26), w, room.c_str(), 12, ui_fade, false);
            y += ui_px(40);
        }
        if (ui_button(x, y, ui_px(360), ui_px(48), roster_door_label(), -1, true, false)) party_open = party_open ? 0 : 1;
        y += ui_px(64);
    }
    // Room for the refusal text is taken from the list, so that the two do not overlap.
    const int notice_h = roster_notice.empty() ? 0 : ui_px(36);
    // In a very low window the space can come out negative; the list then gets no height.
    const int list_h = std::max(0, py + ph - ui_px(164) - notice_h - y);
    const int content = (ply_count() + 1) * ui_px(68);
    const int o = ui_scroll_list(13, x, y, w, list_h, content);
    // Rows become narrower when the content overflows, leaving space at the right for the scroll
    // bar.
    const int rw = content > list_h ? w - ui_px(24) : w;
    int ry = y - o;
    party_roster_row(x, ry, rw, ui_px(60), roster_row_name(0).c_str(), current_look.tent, roster_row_word(0).c_str(),
                     rep, -1);
    ry += ui_px(68);
    // Player ids of the pressed buttons, 0 for none. If both are set, the removal is carried out
    // and the hand-over is not.
    int kick = 0, heir = 0;
    for (int s = 1; s < PLY_SLOTS; ++s) {
        if (!ply_on(s)) continue;
        const int pid = ply_table[(size_t)s]->pid;
        // Guests pass -1 as the id and so see no buttons. Another hiker's reputation is not shown
        // either.
        const int r = party_roster_row(x, ry, rw, ui_px(60), roster_row_name(s).c_str(), ply_tent(s),
                                       roster_row_word(s).c_str(), -1, host ? pid : -1);
        if (r == 1) kick = pid;
        if (r == 2) heir = pid;
        ry += ui_px(68);
    }
    ui_scroll_end();
    // The table changes only after every row was drawn from it.
    if (kick > 0) party_kick(kick);
    else if (heir > 0 && !party_hand_over(heir))
        roster_notice = hand_over_unsaved ? std::string("The valley could not be handed over. ") + trip_save_failed_text()
                                          : "The valley could not be handed over.";
    // Drawn after the hand-over attempt, so a refusal is visible in the same frame.
    if (!roster_notice.empty()) ui_text_fit(x, py + ph - ui_px(194), ui_px(20), w, roster_notice.c_str(), 7, ui_fade, false);
    const int end = ui_button(x, py + ph - ui_px(154), w, ui_px(54),
                              host ? "End the session for everyone" : "Leave the party", -1, true, false);
    const int close = ui_panel_footer(px, py, pw, ph, "Esc closes", "Close");
    // Closing wins if both are pressed in one frame.
    return close ? 1 : end ? 2 : 0;
}

void party_roster_open() {
    // A refusal from the last visit must not appear again.
    roster_notice.clear();
    screen_id = 17;
    ui_screen_reset(17);
}

bool party_over_screen() {
    const int W = ui_screen_w(), H = ui_screen_h();
    const int pw = std::min(ui_px(700), W - ui_px(48)), ph = std::min(ui_px(360), H - ui_px(48));
    const int px = W / 2 - pw / 2, py = H / 2 - ph / 2;
    const int y = ui_modal_panel(pw, ph, ui_icon_index("cross"), "The party is over", "");
    text_draw_wrapped(px + ui_px(36), y, ui_px(24), pw - ui_px(72), translate(party_end_reason.c_str()),
                      ui_palette_r(4), ui_palette_g(4), ui_palette_b(4), ui_fade);
    // The footer's note tells the player whether their own things were saved when the party ended.
    return ui_panel_footer(px, py, pw, ph, party_own_unsaved ? "Your own things were not saved." : "Your own things were kept.",
                           "Back to the title") != 0;
}

void party_over_to_title() { title_return(); }

void party_leave_button() {
    // party_mode is tested as well, so a game that still runs as host takes this branch even when
    // net_role is no longer 1.
    if (net_role == 1 || party_mode == 1) {
        party_quit("ended");
        // Solo now: a failed save keeps the host in the valley with the reason, once.
        if (!leave_saved()) return;
    } else if (net_role != 0) {
        party_quit("left");
        // Read after party_quit. If the guest's own things were not saved, the closing screen
        // appears instead of the title, so that the player gets to see it.
        if (party_own_unsaved) {
            party_over_show("You left the party.");
            return;
        }
    }
    party_over_to_title();
}

void party_hud_roster(int margin) {
    // Shown to a host or a guest already in the party; role 2 is still waiting to join. The count
    // includes the local hiker, so 1 means there is nobody to list.
    if ((net_role != 1 && net_role != 3) || ply_count() <= 1) return;
    const int w = ui_px(300), h = ui_px(30);
    int y = hud_right_column_y() + ui_px(76);
    for (int s = 1; s < PLY_SLOTS; ++s) {
        if (!ply_on(s)) continue;
        ui_theme_button(margin, y, w, h, 13, 0.45f);
        swatch_box(margin + ui_px(8), y + ui_px(8), h - ui_px(16), ply_tent(s), 1.0f);
        ui_text_fit(margin + ui_px(32), y + ui_px(4), ui_px(16), w / 2 - h, ply_name(s), 4, 1.0f, false);
        const std::string word = party_hud_state_word(ply_down(s), ply_sleeping(s), ply_menu(s), ply_vendor(s),
                                                      ply_dist(s, hiker_state.x, hiker_state.z));
        ui_text_right(margin + w - ui_px(10), y + ui_px(5), ui_px(16), word.c_str(), 5, 1.0f);
        // Moves down only after a drawn row, so empty slots leave no gaps.
        y += h + ui_px(4);
    }
}
