// The host, join, roster and party-over screens and the HUD roster through the recording overlay:
// their texts, what their rows and buttons change, and the state words.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/trip/toast.h"
#include "party/handshake.h"
#include "party/join_codes.h"
#include "party/matchmaker.h"
#include "party/net.h"
#include "party/net_msg.h"
#include "party/net_role.h"
#include "party/party_lobby.h"
#include "party/party_play.h"
#include "party/party_roster.h"
#include "party/players.h"
#include "runtime/devswitch.h"
#include "support/tmpdir.h"
#include "ui/screens.h"
#include "ui/ui_record.h"

using namespace uirec;

namespace {

// R3D_NET_SIGNAL set or not for the scope: a matchmaker address configured or none.
struct Matchmaker {
    tvtest::EnvGuard dev, signal;
    explicit Matchmaker(bool on)
        : dev("R3D_DEV", "1"), signal("R3D_NET_SIGNAL", on ? "https://127.0.0.1:9" : nullptr) {
        dev_switch_state = -1;
    }
    ~Matchmaker() { dev_switch_state = -1; }
};

TEST(LobbyTexts, JoinTextKindsAndHints) {
    const char* anywhere =
        "A room code (six letters) joins from anywhere; the host's ABCDE-FGHJK or an address like 192.168.1.20 joins "
        "on the same network.";
    const char* near = "The host's code looks like ABCDE-FGHJK; an address like 192.168.1.20 works too.";
    struct Case {
        bool matchmaker;
        std::string text;
        int kind;
        std::string hint;
    };
    const Case cases[] = {
        {true, "abcdef", 1, "Room ABCDEF: the matchmaker will find the host."},
        {true, "abcdeo", 0, anywhere},  // O is not in the alphabet
        {false, "abcdef", 0, near},     // a room code needs the matchmaker
        {false, "192.168.1.20", 2, "That is 192.168.1.20, port 27415."},
        {true, "192.168.1.20:3000", 2, "That is 192.168.1.20, port 3000."},
        {false, join_code_encode(0x0A000007u, 28000), 2, "That is 10.0.0.7, port 28000."},
        {false, "", 0, near},
        {false, "192.168.1", 0, near},
    };
    for (const Case& c : cases) {
        Matchmaker mm(c.matchmaker);
        EXPECT_EQ(join_text_kind(c.text), c.kind) << c.text;
        EXPECT_EQ(join_hint_text(c.text), c.hint) << c.text;
    }
}

TEST(LobbyTexts, TentNamesWaitingDotsAndSizes) {
    const struct {
        int tent;
        const char* want;
    } tents[] = {{0, "teal"}, {2, "red"}, {7, "purple"}, {8, "teal"}, {9, "teal"}, {-1, "teal"}};
    for (const auto& c : tents)
        EXPECT_EQ(join_as_text("Sam", c.tent), std::string("You join as Sam, in the ") + c.want + " tent.") << c.tent;
    const struct {
        float clock;
        const char* want;
    } dots[] = {{0.0f, ""}, {0.49f, ""}, {0.5f, "."}, {1.6f, "..."}, {2.0f, ""}, {3.1f, ".."}, {-1.0f, ""}};
    for (const auto& c : dots) EXPECT_EQ(join_wait_dots(c.clock), c.want) << c.clock;
    EXPECT_EQ(party_size_text(0), "2 players");
    EXPECT_EQ(party_size_text(10), "12 players");
}

TEST(LobbyTexts, StateWordsOfTheRosterAndTheHud) {
    struct Case {
        const char* what;
        int down, sleeping, menu, vendor;
        float dist;
        const char* roster;
        const char* hud;
    };
    const Case cases[] = {
        {"turned in and down", 1, 1, 1, -1, 5.0f, "in the tent", "down - needs a hand"},
        {"down", 1, 0, 1, -1, 5.0f, "down - needs a hand", "down - needs a hand"},
        {"turned in", 0, 1, 1, -1, 5.0f, "in the tent", "in the tent"},
        {"playing, 0.9 m away", 0, 0, 1, -1, 0.9f, "in the valley", "0 m"},
        {"playing, 37.6 m away", 0, 0, 1, -1, 37.6f, "in the valley", "37 m"},
        {"playing, no distance", 0, 0, 1, -1, NAN, "in the valley", "0 m"},
        {"walked out", 0, 0, 4, -1, 0.0f, "walked out", "walked out"},
        {"at Mateo's", 0, 0, 7, 1, 0.0f, "talking to Mateo (general store)", "talking to Mateo (general store)"},
        {"vendor screen, no vendor", 0, 0, 7, -1, 0.0f, "in a menu", "in a menu"},
        {"vendor screen, vendor 3", 0, 0, 7, 3, 0.0f, "in a menu", "in a menu"},
        {"vendor 2 but the pack", 0, 0, 6, 2, 0.0f, "in a menu", "in a menu"},
        {"camera raised", 0, 0, 11, -1, 0.0f, "in the valley", "in the valley"},
        {"the roster", 0, 0, 17, -1, 0.0f, "in a menu", "in a menu"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(party_state_word(c.down ? -2 : c.menu, c.vendor, c.sleeping), c.roster) << c.what;
        EXPECT_EQ(party_hud_state_word(c.down, c.sleeping, c.menu, c.vendor, c.dist), c.hud) << c.what;
    }
}

// The screens at 1920 x 1080 on the recording overlay, outside any party.
class LobbyScreens : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        net_role = 0;
        party_mode = 0;
        party_page = 1;
        party_limit = 4;
        party_open = 1;
        host_port = 27415;
        join_text.clear();
        saved_trip = SavedTripSummary{};
        current_look.name = "Sam";
        current_look.tent = 1;
    }
    // One frame of a screen with a key held and text typed, the focus on widget `focus`.
    template <class Screen>
    int frame(Screen screen, int focus, int key = 0, const char* typed = "") {
        begin();
        end();
        if (key) hold(key);
        type(typed);
        begin();
        ui_input.focus = focus;
        const int r = screen();
        end();
        return r;
    }
};

// Widgets of the host screen's party step: size row 0, the port stepper's minus 1, plus 2 and field 3,
// the door row 4, then the extra button with a saved trip and the footer's Back and right button.
TEST_F(LobbyScreens, HostPartyStepRows) {
    struct Case {
        const char* what;
        int limit, port, focus, key;
        const char* typed;
        int want_limit, want_port, want_open;
    };
    const Case cases[] = {
        {"12 stepped forward wraps to 2", 12, 27415, 0, KEY_RIGHT, "", 2, 27415, 1},
        {"2 stepped back wraps to 12", 2, 27415, 0, KEY_LEFT, "", 12, 27415, 1},
        {"4 stepped forward", 4, 27415, 0, KEY_RIGHT, "", 5, 27415, 1},
        {"a size out of range shows 2", 40, 27415, 9, 0, "", 12, 27415, 1},
        {"a digit past 65535 clamps", 4, 27415, 3, 0, "0", 4, 65535, 1},
        {"a port of 70000 clamps", 4, 70000, 9, 0, "", 4, 65535, 1},
        {"a port of 80 clamps", 4, 80, 9, 0, "", 4, 1024, 1},
        {"the door row flips New players", 4, 27415, 4, KEY_RIGHT, "", 4, 27415, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        party_limit = c.limit;
        host_port = c.port;
        frame(host_screen, c.focus, c.key, c.typed);
        EXPECT_EQ(party_limit, c.want_limit) << c.what;
        EXPECT_EQ(host_port, c.want_port) << c.what;
        EXPECT_EQ(party_open, c.want_open) << c.what;
    }
}

TEST_F(LobbyScreens, HostFooterResults) {
    struct Case {
        const char* what;
        bool saved;
        int focus, want, want_page;
    };
    const Case cases[] = {
        {"no saved trip: the right button hosts a new trip", false, 6, 2, 1},
        {"no saved trip: Back", false, 5, 0, 0},
        {"a saved trip: the right button hosts it", true, 7, 1, 1},
        {"a saved trip: the extra button hosts a new trip", true, 5, 2, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        saved_trip.present = saved_trip.can_continue = c.saved ? 1 : 0;
        EXPECT_EQ(frame(host_screen, c.focus, KEY_ENTER), c.want) << c.what;
        EXPECT_EQ(party_page, c.want_page) << c.what;
    }
}

TEST_F(LobbyScreens, HostingTheSavedTripThatCannotBeResumedStaysPut) {
    tvtest::TmpDir home("lobby-host");
    tvtest::EnvGuard xdg("XDG_DATA_HOME", home.path.c_str());
    screen_id = 18;
    saved_trip.present = saved_trip.can_continue = 1;
    host_screen_act(1);
    EXPECT_EQ(screen_id, 18);
    EXPECT_EQ(net_role, 0);
    EXPECT_EQ(saved_trip.present, 0) << "the summary is refreshed";
}

// The join screen's party step: field 0, Back 1, Join 2. Join answers only for a text it can use.
TEST_F(LobbyScreens, JoinFieldAndJoinButton) {
    struct Case {
        const char* what;
        bool matchmaker;
        const char* text;
        int want;
    };
    const Case cases[] = {
        {"an address", false, "192.168.1.20", 1},
        {"a join code", false, "DMC79-SAAAB", 1},
        {"a room code with a matchmaker", true, "abcdef", 1},
        {"a room code without one", false, "abcdef", 0},
        {"not a room code", true, "abcdeo", 0},
        {"nothing", false, "", 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Matchmaker mm(c.matchmaker);
        join_text = c.text;
        EXPECT_EQ(frame(join_screen, 2, KEY_ENTER), c.want) << c.what;
        EXPECT_EQ(join_text, c.text) << c.what;
    }
    SetUp();
    join_text = "192.168.1.20";
    frame(join_screen, 0, 0, ":27416 and far too much more");
    EXPECT_EQ(join_text, "192.168.1.20:27416 an") << "cut to 21 bytes";
    join_text = "192.168.1.20:2741";
    frame(join_screen, 0, 0, "\xc3\xab\xc3\xab\xc3\xab");
    EXPECT_EQ(join_text, "192.168.1.20:2741\xc3\xab\xc3\xab") << "cut at a whole character";
}

TEST_F(LobbyScreens, JoinTakesAFailureThatComesAtOnceAsAToast) {
    toast_clear();
    net_role = 3;  // already in a party: the party layer refuses at once
    party_end_reason = "Could not open a network socket.";
    join_text = "192.168.1.20";
    join_screen_act(1);
    ASSERT_GE(toast_lines.count, 1);
    EXPECT_EQ(toast_lines.text[0], "Could not open a network socket.");
    toast_clear();
    join_text = "nothing usable";
    join_screen_act(1);
    EXPECT_EQ(toast_lines.count, 0) << "an unusable text only keeps Join off";
    net_role = 0;
}

// The HUD roster: one row per other hiker in a live party, none alone; eleven fit without clipping.
TEST_F(LobbyScreens, HudRosterRows) {
    ply_init();
    ply_clear();
    net_role = 1;
    party_mode = 1;
    begin();
    party_hud_roster(27);
    EXPECT_TRUE(quads().empty()) << "a party of one shows no list";
    end();
    for (int pid = 2; pid <= 12; ++pid) {
        const int s = ply_add(pid);
        ASSERT_GT(s, 0);
        ply_set_name(s, ((pid < 10 ? "Hiker0" : "Hiker") + std::to_string(pid)).c_str(), pid % 8);
        ply_table[(size_t)s]->menu = 17;
    }
    begin();
    party_hud_roster(27);
    std::vector<Rect> rows;
    for (const Quad& q : of_kind(quads(), WHITE))
        if (rect(q).w == 300) rows.push_back(rect(q));
    const std::vector<Text> t = texts(quads());
    end();
    ASSERT_EQ(rows.size(), 11u);
    const int top = 27 + 134 + 76;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], (Rect{27, top + (int)i * 34, 300, 30})) << i;
        EXPECT_LE(rows[i].y + rows[i].h, 1080) << i;
    }
    // Every name whole (seven glyphs) and every state word drawn.
    int names = 0, words = 0;
    for (const Text& x : t) {
        if (x.size == 16 && x.x == 27 + 32 && x.glyphs == 7) ++names;
        if (x.size == 16 && x.pal == 5) ++words;
    }
    EXPECT_EQ(names, 11);
    EXPECT_EQ(words, 11);
    ply_clear();
    net_role = 0;
    party_mode = 0;
}

// The roster of a guest holds no join lines, door, Remove or Hand over; the host's rows have both
// buttons; rows past the band draw nothing and take no ids.
TEST_F(LobbyScreens, RosterButtonsByRoleAndTheBand) {
    ply_init();
    ply_clear();
    const auto add = [](int pid) { ply_set_name(ply_add(pid), ("P" + std::to_string(pid)).c_str(), 0); };
    for (int pid = 1; pid <= 3; ++pid) add(pid);
    net_role = 3;
    party_mode = 2;
    begin();
    party_roster_screen();
    const int guest_ids = ui_input.count;
    end();
    EXPECT_EQ(guest_ids, 2) << "Leave the party and Close";

    ply_clear();
    net_role = 1;
    party_mode = 1;
    for (int pid = 2; pid <= 3; ++pid) add(pid);
    begin();
    party_roster_screen();
    const int host_ids = ui_input.count;
    end();
    EXPECT_EQ(host_ids, 1 + 2 * 2 + 2) << "the door, two buttons a guest row, end and Close";

    for (int pid = 4; pid <= 12; ++pid) add(pid);
    begin();
    party_roster_screen();
    const int full_ids = ui_input.count;
    std::vector<Text> t = texts(quads());
    end();
    int names = 0;
    for (const Text& x : t)
        if (x.size == 24) ++names;
    EXPECT_LT(names, 12) << "twelve rows do not fit the band";
    EXPECT_GT(names, 3);
    EXPECT_EQ(full_ids, 1 + 2 * (names - 1) + 2) << "only rows in the band take ids";
    ply_clear();
    net_role = 0;
    party_mode = 0;
}

}  // namespace

namespace {

// "Hand over" on a guest's row that the host cannot hand to (here no peer carries that player)
// shows the refusal.
// A refused hand-over is said on the roster's own line (palette 7) frame after frame, not in a toast
// hidden under the screen; leaving the screen clears it.
TEST_F(LobbyScreens, RefusedHandOverSaysSo) {
    ply_init();
    ply_clear();
    ply_set_name(ply_add(2), "P2", 0);
    net_init();
    net_role = 1;
    party_mode = 1;
    toast_clear();
    auto notice_shown = [this] {
        begin();
        ui_input.focus = -1;
        party_roster_screen();
        const std::vector<Text> t = texts(quads());
        end();
        for (const Text& x : t)
            if (x.pal == 7 && x.size == ui_px(20)) return true;
        return false;
    };
    EXPECT_FALSE(notice_shown());
    frame([] { return party_roster_screen(); }, 1, KEY_ENTER);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(notice_shown()) << "frame " << i;
    EXPECT_EQ(toast_lines.count, 0);
    // Opened again from the pause menu's party button, the roster starts without it.
    screen_id = 2;
    frame([] {
        screen_router();
        return 0;
    }, 1, KEY_ENTER);
    EXPECT_EQ(screen_id, 17);
    EXPECT_FALSE(notice_shown());
    screen_id = 0;
    ply_clear();
    net_role = 0;
    party_mode = 0;
}

}  // namespace
