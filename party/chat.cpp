// The party's chat line: the entry bar, sending, the host's check and relay, and showing a line.
#include <string>

#include "game/hiker/looks.h"
#include "game/trip/toast.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/nettest.h"
#include "party/party_hooks.h"
#include "party/party_life.h"
#include "party/party_play.h"
#include "party/players.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

int chat_open = 0;
std::string chat_line;
std::string chat_last_line;

// Within a frame erasing comes first, then typing, then confirming, so letters that arrive
// together with the confirm are still sent.
void chat_entry(bool cancel) {
    if (cancel) {
        chat_open = 0;
        chat_line.clear();
        return;
    }
    const size_t start = chat_line.size();
    // Erase takes one whole UTF-8 character: its continuation bytes and its lead byte.
    for (int i = 0; i < ui_input.erase && !chat_line.empty(); i++) {
        while (chat_line.size() > 1 && ((unsigned char)chat_line.back() & 0xC0) == 0x80) chat_line.pop_back();
        chat_line.pop_back();
    }
    // The limit looks at the bytes present when the frame began. At 89 the typed text is added
    // whole, at 90 it is dropped, even if erasing has just made room.
    if (!ui_input.typed.empty() && start <= 89) chat_line += ui_input.typed;
    if (ui_input.confirm) {
        chat_open = 0;
        const std::string line = chat_line;
        chat_line.clear();
        chat_send(line);
    }
}

void chat_send(const std::string& text) {
    if (text.empty() || (net_role != 1 && net_role != 3)) return;
    // Shown here at once, because the host's relay leaves out the slot a line came from.
    chat_on_line(net_self_pid, text);
    msg_begin();
    msg_write_int(net_self_pid);
    msg_write_string(text);
    for (int i = 0; i < NET_PEERS; ++i) net_queue(i, 8, 1);
}

std::string chat_speaker_name(int pid) {
    if (pid == net_self_pid) return current_look.name;
    return hiker_name_by_pid(pid);
}

void chat_on_line(int pid, const std::string& text) {
    const bool own = pid == net_self_pid;
    // When the hook returns true it has taken the line, which is then neither stored nor shown.
    if (nettest_chat_hook(pid, text)) return;
    if (!own) nettest_last_line = text;
    chat_last_line = chat_speaker_name(pid) + ": " + text;
    toast(chat_last_line.c_str());
}

void chat_on_message(int slot) {
    const int pid = msg_read_int();
    const bool host = net_role == 1;
    // The host accepts a line only under the pid of the slot it came through. A guest cannot test
    // this, since relayed lines carry other speakers' pids.
    if (host && (slot < 0 || slot >= NET_PEERS || pid != net_peers[slot].pid)) return;
    const std::string text = msg_read_text(MSG_STRING_MAX);
    // Cut-off and empty lines stop here, before they are shown or relayed.
    if (msg_in.over || text.empty()) return;
    chat_on_line(pid, text);
    // The others get the line as it is shown here.
    if (host) {
        msg_begin();
        msg_write_int(pid);
        msg_write_string(text);
        net_broadcast(8, 1, slot);
    }
}

std::string chat_bar_text(float clock) {
    std::string t = "Say: " + chat_line;
    // The cursor changes every half second: shown at 0.4, gone at 0.7.
    if ((long long)(2.0f * clock) % 2 == 0) t += "_";
    return t;
}

void chat_entry_draw(int margin) {
    if (!chat_open) return;
    const int w = ui_px(760), h = ui_px(40);
    const int x = ui_screen_w() / 2 - w / 2, y = ui_screen_h() - margin - ui_px(130);
    ui_theme_button(x, y, w, h, 13, 0.8f);
    ui_text_fit(x + ui_px(16), y + ui_px(7), ui_px(20), w - ui_px(32), chat_bar_text(ui_clock).c_str(), 4, 1.0f, false);
}
