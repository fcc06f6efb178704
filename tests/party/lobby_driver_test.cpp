// Party driver copies in a loopback-only network namespace going through the join screen's and the
// roster's own actions: joining by address and by join code, the roster's texts on both sides, Cancel
// while the host is asked, Remove and the host's end of the party.
#include <gtest/gtest.h>

#include <string>

#include "driver_run.h"
#include "party/join_codes.h"
#include "support/tmpdir.h"

namespace {

const std::string env = "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1";

bool has(const std::string& log, const std::string& line) { return log.find(line) != std::string::npos; }

std::string copy_line(const std::string& tmp, const std::string& file, const std::string& args) {
    return env + " XDG_DATA_HOME=" + tmp + "/" + file + " " + drv::driver + " " + args + " > " + tmp + "/" + file +
           ".log 2>&1 &\nP=\"$P $!\"\n";
}

}  // namespace

TEST(PartyLobbyDrivers, JoinScreenRosterRemoveAndEnd) {
    tvtest::TmpDir tmp("lobby");
    const std::string t = tmp.path;
    const std::string code = join_code_encode(0x7F000001u, 27415);
    const std::string body =
        "P=\n" +
        copy_line(t, "h", "--name Hosta --host 27415 --size 4 --seconds 700 --at 0 await:3 --at 0 roster "
                          "--at 0 kick:2 --at 0 fewer:3 --at 0 wait:1 --at 0 endparty --at 0 wait:2 --at 0 quit") +
        drv::wait_for(t + "/h.log", "driver: role 1", 4000) +
        copy_line(t, "a", "--name Guesta --idle --seconds 700 --at 0 joinscreen:127.0.0.1 --at 0 await:2 --at 0 roster") +
        // Nobody hosts on 27499: the join stays at asking until Cancel.
        copy_line(t, "c", "--name Guestc --idle --seconds 700 --at 0 joinscreen:127.0.0.1:27499 --at 0 wait:1 "
                          "--at 0 cancel --at 0 wait:1 --at 0 quit") +
        drv::wait_for(t + "/h.log", "welcomed pid 2 ", 4000) +
        copy_line(t, "b", "--name Guestb --idle --seconds 700 --at 0 joinscreen:" + code + " --at 0 await:3") +
        drv::wait_for(t + "/b.log", "driver: last screen", 6000) + drv::wait_for(t + "/a.log", "driver: last screen", 600) +
        drv::wait_for(t + "/c.log", "driver: last screen", 600) +
        drv::wait_for(t + "/h.log", "driver: last screen", 600) + "kill $P 2>/dev/null\nwait\n";
    drv::run_in_netns(body, 900);
    const std::string h = drv::read_text(tmp / "h.log"), a = drv::read_text(tmp / "a.log"),
                      b = drv::read_text(tmp / "b.log"), c = drv::read_text(tmp / "c.log");

    // By address and by join code, each reaching the party as a guest.
    EXPECT_TRUE(has(a, "driver: join hint That is 127.0.0.1, port 27415.\n")) << a;
    EXPECT_TRUE(has(b, "driver: join hint That is 127.0.0.1, port 27415.\n")) << b;
    EXPECT_TRUE(has(h, "driver: role 1\n")) << h;
    for (const std::string* log : {&a, &b}) {
        EXPECT_TRUE(has(*log, "driver: role 2\n")) << *log;
        EXPECT_TRUE(has(*log, "driver: role 3\n")) << *log;
    }

    // The guest's roster: the host's name in the subtitle and on player 1's row, its own row last word.
    EXPECT_TRUE(has(a, "driver: roster title: 2 players, hosted by Hosta\n")) << a;
    EXPECT_TRUE(has(a, "driver: roster row: Guesta (you) | in a menu\n")) << a;
    EXPECT_TRUE(has(a, "driver: roster row: Hosta (host) | ")) << a;
    // The host's: the count of the limit, the join line from the loopback address, its own row.
    EXPECT_TRUE(has(h, "driver: roster title: 3 of 4 players\n")) << h;
    EXPECT_TRUE(has(h, "driver: roster join: Join code " + code + "  (or 127.0.0.1, port 27415)\n")) << h;
    EXPECT_TRUE(has(h, "driver: roster row: Hosta (you) | in a menu\n")) << h;
    EXPECT_FALSE(has(h, "Hosta (host)")) << h;
    EXPECT_TRUE(has(h, "driver: roster row: Guesta | ")) << h;

    // Cancel while asking: out of the party, on the party step, the text kept.
    EXPECT_TRUE(has(c, "driver: role 2\n")) << c;
    EXPECT_TRUE(has(c, "driver: after cancel role 0 page 1 text 127.0.0.1:27499\n")) << c;
    EXPECT_FALSE(has(c, "driver: role 3\n")) << c;

    // Remove lands the guest on the party-over screen with its reason; the host's end tells the rest.
    EXPECT_TRUE(has(a, "driver: ended: The host removed you from the party.\n")) << a;
    EXPECT_TRUE(has(a, "driver: last screen 16\n")) << a;
    EXPECT_TRUE(has(b, "driver: ended: ended\n")) << b;
    EXPECT_TRUE(has(b, "driver: last screen 16\n")) << b;
    EXPECT_TRUE(has(h, "driver: role 0\n")) << h;
    EXPECT_TRUE(has(h, "driver: last screen 0\n")) << h;
}
