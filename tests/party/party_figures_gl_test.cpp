// The whole game in this process, in a network namespace of its own with only the loopback link: first
// the "party" scene with its downed member, whose figures and name plates are read through the
// recording overlay and kept as build/party_figures.ppm; then a guest of a second game hosting the
// "herd" scene on 127.0.0.1, whose copies of the herd show with the host's own figure; the guest's
// view is kept as build/party_herd_guest.ppm. (The copies' hiding and return are the drivers' test.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "driver_run.h"
#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/life/people.h"
#include "game/life/species.h"
#include "game/trip/dev_scenarios.h"
#include "party/animal_copies.h"
#include "party/handshake.h"
#include "party/net.h"
#include "party/net_role.h"
#include "party/players.h"
#include "party/remote_hikers.h"
#include "platform/process.h"
#include "render3d/models/actor.h"
#include "render3d/scene/overlay.h"
#include "runtime/app.h"
#include "runtime/devswitch.h"
#include "runtime/kit/gfx2d.h"
#include "support/game_frames.h"
#include "support/tmpdir.h"

namespace {

using tvtest::has;
using tvtest::keep_text;
using tvtest::now_s;
using tvtest::texts;

// The host's herd: the deer copies within 25 m of the spot 15 m ahead of the host's hiker.
std::vector<const Animal*> herd_copies(float hx, float hz) {
    std::vector<const Animal*> out;
    for (const Animal* a : animal_list)
        if (a && a->sp == 0 && a->actor && std::hypot(a->x - hx, a->z - (hz - 15.0f)) < 25.0f) out.push_back(a);
    return out;
}

int shown(const std::vector<const Animal*>& herd) {
    int n = 0;
    for (const Animal* a : herd) n += a->actor->visible ? 1 : 0;
    return n;
}

// Frames until done() or the wall-clock limit.
template <typename F>
bool frames_until(double limit_s, F done) {
    const double end = now_s() + limit_s;
    while (!done()) {
        if (now_s() > end || quit_flag) return false;
        tvtest::run_frames(1);
    }
    return true;
}

}  // namespace

TEST(PartyFiguresGl, DownedMemberPlatesAndAGuestsViewOfTheHerd) {
    // This process and the host it starts see only their own loopback link; where no namespace can be
    // made they use the machine's, one such test at a time.
    if (drv::net_place() == drv::NET_PLACE_NS) {
        ASSERT_EQ(unshare(CLONE_NEWNET), 0);
        ASSERT_EQ(system("ip link set lo up"), 0);
    } else {
        const int lock = open("/tmp/tv-party-loopback.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);  // held until this process ends
    }

    tvtest::TmpDir home{"tvpartyfigures"};
    namespace fs = std::filesystem;
    std::error_code ec;
    // The host: a second game hosting the herd scene in a small window.
    const std::string host_tree = home / "host";
    fs::create_directories(host_tree + "/build", ec);
    for (const char* d : {"packages", "assets"}) fs::create_symlink(fs::path(TV_RUN_DIR) / d, host_tree + "/" + d, ec);
    tvtest::write_interface_shot_settings(host_tree + "/home");
    const std::string host_log = host_tree + "/game.log";
    const std::string cmd = "cd '" + host_tree + "' && exec env APPDATA='" + host_tree + "/home' HOME='" + host_tree +
                            "/home' SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_NO_LAUNCHER=1 R3D_NET_NOSTUN=1 R3D_NET_LOG=1 "
                            "R3D_WINTEST=1 R3D_RES=640x360 R3D_GAME=herd R3D_PARTY_HOST=1 '" TV_GAME_SLOT "' '" TV_GAME_EXE
                            "' --play > '" + host_log + "' 2>&1";
    const int host = process_spawn("/usr/bin/setsid", {"/bin/sh", "-c", cmd});
    ASSERT_GE(host, 0);
    // The host's session (its shell, the slot lock and the game) goes as one, also when a check fails.
    struct HostSession {
        int h;
        ~HostSession() {
            const int pid = process_pid(h);
            if (pid > 0) kill(-pid, SIGKILL);
            process_release(h);
        }
    } host_session{host};

    tvtest::GameTree tree{"tvpartyfig-tree"};  // its shots are its own
    tvtest::GameEnv env{home.path, nullptr, "party"};
    tvtest::EnvGuard nostun{"R3D_NET_NOSTUN", "1"};
    tvtest::EnvGuard down{"R3D_DOWNSHOT", "1"};
    tvtest::write_interface_shot_settings(home.path);
    tvtest::start_game_here();
    dev_switch_state = -1;
    dev_scenarios_run();
    ASSERT_EQ(screen_id, 1);
    ASSERT_EQ(net_role, 1);

    // Deniz walks with the axe, Ali sits mounted, Mira lies down in front: each with a plate, once the
    // host's state has come over the link (a loaded machine may take a few frames).
    tvtest::run_frames(3);
    frames_until(20.0, [&] {
        texts.clear();
        overlay_record_hook = keep_text;
        tvtest::run_frames(1);
        overlay_record_hook = nullptr;
        return has("Deniz") && has("Ali") && has("Mira - down");
    });
    for (const char* t : {"Deniz", "Ali", "Mira - down"}) EXPECT_TRUE(has(t)) << t;
    // Her name alone is the HUD roster's row; her plate marks her down.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("Mira")), 1);
    const int deniz = ply_find(2), ali = ply_find(3), mira = ply_find(4);
    ASSERT_GE(deniz, 0);
    ASSERT_GE(mira, 0);
    EXPECT_TRUE(remote_hikers.fig[deniz]->active);
    EXPECT_EQ(remote_hikers.tool_kind[deniz], 13);
    EXPECT_TRUE(remote_hikers.tool[deniz] && remote_hikers.tool[deniz]->visible);
    EXPECT_EQ(remote_hikers.fig[ali]->act, 6);
    EXPECT_FALSE(remote_hikers.tool[ali] && remote_hikers.tool[ali]->visible);
    EXPECT_TRUE(remote_hikers.fig[mira]->active);
    tvtest::game_shot("party_figures.ppm");
    party_end("test over");
    tvtest::run_frames(1);
    EXPECT_FALSE(remote_hikers.fig[deniz]->active) << "no figures outside a party";

    // The herd's host names its port once it hosts; it may first wait minutes for a game slot.
    int port = -1;
    const double end = now_s() + 1200.0;
    while (port <= 0 && now_s() < end) {
        port = drv::number_after(drv::read_text(host_log), "net: hosting on port ");
        if (port <= 0) usleep(200000);
    }
    ASSERT_GT(port, 0) << drv::read_text(host_log);
    ASSERT_EQ(party_join_direct(0x7F000001u, port), 1);
    ASSERT_TRUE(frames_until(300.0, [] { return net_role == 3 && ply_find(1) >= 0 && animal_copies_on(); }))
        << "role " << net_role << "; " << party_end_reason;

    // The host's hiker stands where the scene put it, its herd ahead of it; this hiker watches from
    // behind the host.
    const int hs = ply_find(1);
    ASSERT_TRUE(frames_until(60.0, [&] { return ply_table[hs]->x != 0.0f || ply_table[hs]->z != 0.0f; }));
    const float hx = ply_table[hs]->x, hz = ply_table[hs]->z;
    hiker_place(hx + 2.0f, hz + 6.0f, std::atan2(2.0f, 21.0f));
    std::vector<const Animal*> herd;
    // A still animal is sent only on the rotating pass: on a slow host some copies may lapse for a while.
    EXPECT_TRUE(frames_until(120.0, [&] {
        herd = herd_copies(hx, hz);
        return shown(herd) >= 6;
    })) << shown(herd) << " of " << herd.size() << " shown";
    EXPECT_TRUE(remote_hikers.fig[hs]->active) << "the host's own figure";
    tvtest::run_frames(2);
    tvtest::game_shot("party_herd_guest.ppm");

    party_end("test over");
}
