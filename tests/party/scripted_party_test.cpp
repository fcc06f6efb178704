// The scripted party test between a host "Hosta" and a guest "Guesto", two driver copies on loopback:
// the cues, the view lines, the new trip and the verdict lines. One run is shared by the checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "driver_run.h"
#include "support/tmpdir.h"

namespace {

struct ScriptedRun {
    std::string h, g;
};

// The lines of text that begin with prefix, in order.
std::vector<std::string> lines_with(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

std::string first_line(const std::string& text, const std::string& prefix) {
    const std::vector<std::string> all = lines_with(text, prefix);
    return all.empty() ? std::string() : all[0];
}

// The part of a view line after its side word ("host " or "guest ").
std::string view_value(const std::string& text, const std::string& view, const std::string& side) {
    const std::string line = first_line(text, "nettest " + view + ": " + side + " ");
    return line.empty() ? "<none>" : line.substr(("nettest " + view + ": " + side + " ").size());
}

}  // namespace

struct ScriptedPartyTest : ::testing::Test {
    static ScriptedRun* run;

    static void SetUpTestSuite() {
        run = new ScriptedRun;
        static tvtest::TmpDir tmp("scripted");
        const std::string t = tmp.path;
        auto copy = [&](const std::string& file, const std::string& args) {
            return "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1 XDG_DATA_HOME=" + t + "/" + file + " " + drv::driver +
                   " --seconds 120 --nettest scripted " + args + " > " + t + "/" + file + ".log 2>&1 &\nP=\"$P $!\"\n";
        };
        const std::string body = "P=\n" + copy("h", "--name Hosta --host 27415 --size 4") +
                                 drv::wait_for(t + "/h.log", "driver: role 1", 1200) +
                                 copy("g", "--name Guesto --join 127.0.0.1") +
                                 drv::wait_for(t + "/g.log", "driver: last screen", 1500) +
                                 drv::wait_for(t + "/h.log", "driver: last screen", 300) + "kill $P 2>/dev/null\nwait\n";
        drv::run_in_netns(body, 240.0);
        run->h = drv::read_text(tmp / "h.log");
        run->g = drv::read_text(tmp / "g.log");
        // The verdicts, for seeing which pieces remain.
        printf("%s\n%s\n", first_line(run->g, "NETTEST GUEST").c_str(), first_line(run->h, "NETTEST HOST").c_str());
    }
    static void TearDownTestSuite() {
        delete run;
        run = nullptr;
    }
};
ScriptedRun* ScriptedPartyTest::run = nullptr;

// Every cue reaches the guest once and in the host's order, and no copy shows one as a chat line.
TEST_F(ScriptedPartyTest, CuesArriveOnceInOrderAndUnshown) {
    const std::string& g = run->g;
    std::vector<std::string> cues;
    const std::string from = "driver: chat from pid 1: ";
    for (const std::string& l : lines_with(g, from + "cue:")) cues.push_back(l.substr(from.size()));
    const std::vector<std::string> want = {"cue:take", "cue:feed", "cue:down", "cue:race:", "cue:walk",
                                           "cue:arm",  "cue:print", "cue:hiker", "cue:snapshot", "cue:verdict"};
    ASSERT_EQ(cues.size(), want.size()) << g;
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] == "cue:race:") {
            EXPECT_EQ(cues[i].rfind("cue:race:", 0), 0u) << cues[i];
            // The tavrin valley has a second active plant, so the host names it.
            const std::string id = cues[i].substr(9);
            EXPECT_FALSE(id.empty() || id.find_first_not_of("0123456789") != std::string::npos) << cues[i];
        } else {
            EXPECT_EQ(cues[i], want[i]);
        }
    }
    for (const std::string* log : {&run->g, &run->h})
        for (const std::string& toast : lines_with(*log, "toast: "))
            EXPECT_EQ(toast.find("cue:"), std::string::npos) << toast;
}

// On "cue:print" the guest prints its four view lines together, in order; the host prints its own at
// frame 250; only one side lands the raced plant, and the host (taking first) is the one.
TEST_F(ScriptedPartyTest, ViewLinesOnPrint) {
    const std::string& g = run->g;
    const size_t at = g.find("driver: chat from pid 1: cue:print\n");
    ASSERT_NE(at, std::string::npos) << g;
    const std::vector<std::string> after = lines_with(g.substr(at), "nettest ");
    ASSERT_GE(after.size(), 4u) << g;
    const char* views[] = {"nettest animals: guest ", "nettest people: guest ", "nettest board: guest ",
                           "nettest race: guest got "};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(after[(size_t)i].rfind(views[i], 0), 0u) << after[(size_t)i];
    EXPECT_NE(first_line(g, "nettest hiker: guest "), "") << g;
    const std::string& h = run->h;
    for (const char* view : {"animals", "people", "board", "race"}) EXPECT_NE(view_value(h, view, "host"), "<none>") << view;
    // Progress, leader and distance; a leader without a slot in the host's table (0, nobody) reads 9999.
    int progress = -1, leader = -1, metres = -1;
    ASSERT_EQ(sscanf(view_value(h, "hiker", "host").c_str(), "%d %d %d", &progress, &leader, &metres), 3) << h;
    if (leader == 0) {
        EXPECT_EQ(metres, 9999);
    }
    EXPECT_EQ(view_value(h, "race", "host"), "got 1");
    EXPECT_EQ(view_value(g, "race", "guest"), "got 0");
    // The guest draws the host's animals and people, so it counts what the host counts.
    EXPECT_EQ(view_value(g, "animals", "guest"), view_value(h, "animals", "host"));
    EXPECT_EQ(view_value(g, "people", "guest"), view_value(h, "people", "host"));
}

// After the new trip at frame 280 the guest follows and the party forms again; the host asks for the
// verdict 90 frames after that, and the guest hears it in the new party.
TEST_F(ScriptedPartyTest, NewTripAndVerdictCue) {
    const std::string &h = run->h, &g = run->g;
    EXPECT_NE(h.find("net: a new trip: the party follows\n"), std::string::npos) << h;
    const size_t follow = g.find("net: the host set out on a new trip: joining again\n");
    ASSERT_NE(follow, std::string::npos) << g;
    const size_t again = g.find("driver: role 3\n", follow);
    ASSERT_NE(again, std::string::npos) << g;
    EXPECT_GT(g.find("driver: chat from pid 1: cue:verdict\n"), again);
    const int rejoin = drv::number_after(h, "driver: together again at frame ");
    const int verdict = drv::number_after(h, ", verdict asked at frame ");
    EXPECT_GT(rejoin, 280) << h;
    EXPECT_EQ(verdict, rejoin + 90) << h;
}

// The guest's verdict holds none of the pieces that the party's set-up and world state already settle.
TEST_F(ScriptedPartyTest, GuestVerdictHasNoSetUpPieces) {
    const std::string verdict = first_line(run->g, "NETTEST GUEST ");
    ASSERT_NE(verdict, "") << run->g;
    for (const char* piece : {" not live", " sees 1 players", " host is called", " day ", " a guest owns the world", " heard "})
        EXPECT_EQ(verdict.find(piece), std::string::npos) << piece << " in " << verdict;
    EXPECT_NE(first_line(run->h, "NETTEST HOST "), "") << run->h;
}

TEST_F(ScriptedPartyTest, BothVerdictsReadOk) {
    EXPECT_NE(run->g.find("NETTEST GUEST OK\n"), std::string::npos) << first_line(run->g, "NETTEST GUEST");
    EXPECT_NE(run->h.find("NETTEST HOST OK\n"), std::string::npos) << first_line(run->h, "NETTEST HOST");
    EXPECT_EQ(view_value(run->g, "board", "guest"), view_value(run->h, "board", "host"));
}
