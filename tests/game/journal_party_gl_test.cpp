// The whole game in this process hosting on 127.0.0.1 with two headless driver guests: the journal's
// Party tab in a party of three at 1920 x 1080, read through the recording overlay and kept as
// build/journal_party.ppm; then the end of the Life list with its bests, as build/journal_bests.ppm.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/hiker/looks.h"
#include "game/hiker/screen_router.h"
#include "game/quests/journal.h"
#include "game/quests/records.h"
#include "game/trip/home.h"
#include "game/trip/dev_scenarios.h"
#include "party/handshake.h"
#include "party/net_role.h"
#include "platform/process.h"
#include "platform/udp.h"
#include "render3d/scene/overlay.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"
#include "runtime/kit/gfx2d.h"
#include "ui/lists.h"
#include "support/game_frames.h"
#include "support/tmpdir.h"

namespace {

using tvtest::has;
using tvtest::keep_text;
using tvtest::now_s;
using tvtest::texts;

}  // namespace

TEST(JournalPartyGl, TheHostsPartyTabWithTwoGuests) {
    // A tree of its own: its shots are not those of another game test running side by side.
    tvtest::GameTree tree{"tvjournalparty"};
    const tvtest::TmpDir& home = tree.dir;
    tvtest::GameEnv env{home.path, "1920x1080"};
    tvtest::EnvGuard nostun{"R3D_NET_NOSTUN", "1"};
    tvtest::EnvGuard netlog{"R3D_NET_LOG", "1"};
    tvtest::EnvGuard tab{"R3D_TAB", nullptr};
    tvtest::write_interface_shot_settings(home.path);
    tvtest::start_game_here();
    ASSERT_EQ(screen_id, 0);

    setenv("R3D_GAME", "journal", 1);
    dev_switch_state = -1;
    dev_scenarios_run();
    ASSERT_EQ(screen_id, 10);
    ASSERT_EQ(party_host(0, 4), 1) << party_end_reason;
    const int port = udp_local_port(net_socket);
    ASSERT_GT(port, 0);

    // The guests join the host on loopback; each has a data folder of its own.
    std::vector<int> guests;
    for (const char* name : {"Guesta", "Guestb"}) {
        const std::string data = home.path + "/" + name;
        const std::string cmd = "XDG_DATA_HOME='" + data + "' R3D_DEV=1 R3D_NET_NOSTUN=1 exec '" TV_BINARY_DIR
                                "/tools/partydriver' --name " +
                                name + " --join 127.0.0.1:" + std::to_string(port) + " --seconds 400 > '" + data +
                                ".log' 2>&1";
        const int p = process_spawn("/bin/sh", {"-c", cmd});
        ASSERT_GE(p, 0);
        guests.push_back(p);
    }
    // While the guests start, the host's frames at full size are spent on nothing: half a second
    // between them keeps the handshake going at a fraction of their cost.
    const double end = now_s() + 360.0;
    int waited = 0;
    while (ply_count() < 3 && now_s() < end && !quit_flag) {
        tvtest::run_frames(1);
        ++waited;
        if (ply_count() < 3) usleep(500000);
    }
    printf("journalparty: %d host frames until the party was full\n", waited);
    EXPECT_EQ(ply_count(), 3);

    journal_tab = 5;
    tvtest::run_frames(3);
    texts.clear();
    overlay_record_hook = keep_text;
    tvtest::run_frames(1);
    overlay_record_hook = nullptr;
    EXPECT_EQ(journal_tab, 5);
    EXPECT_TRUE(has("The party: 3 of 4, reputation 0"));
    EXPECT_TRUE(has(current_look.name + " (you)"));
    EXPECT_TRUE(has("in a menu")) << "the host is in the journal";
    EXPECT_FALSE(has(current_look.name + " (you) (host)"));
    for (const char* name : {"Guesta", "Guestb"}) EXPECT_TRUE(has(name)) << name;
    EXPECT_TRUE(has("The party's jobs"));

    const tvtest::Shot s = tvtest::game_shot("journal_party.ppm");
    EXPECT_EQ(s.w, 1920);
    EXPECT_EQ(s.h, 1080);

    // The end of the Life list: the last rows and the bests under them.
    records_state.fish[0] = 38;
    records_state.fish[2] = 22;
    home_state.fish[3] = 71;
    records_state.longest = 5250.0f;
    records_state.nights = 2;
    records_state.best_nights = 4;
    records_state.first_day[8] = 1;
    records_state.seen[8] = 1;
    records_state.mask[8] = 1;
    journal_tab = 4;
    ui_scroll_set(9, 100000);
    tvtest::run_frames(2);
    texts.clear();
    overlay_record_hook = keep_text;
    tvtest::run_frames(1);
    overlay_record_hook = nullptr;
    EXPECT_TRUE(has("Bests"));
    EXPECT_TRUE(has("longest day: 5.2 km"));
    EXPECT_TRUE(has("nights out: 2 in a row, best 4"));
    EXPECT_TRUE(has("standing work done: 0"));
    const tvtest::Shot b = tvtest::game_shot("journal_bests.ppm");
    EXPECT_EQ(b.w, 1920);

    for (int p : guests) {
        process_kill(p);
        process_release(p);
    }
    party_end("test over");
}
