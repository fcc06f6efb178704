// Party driver copies in a loopback-only network namespace, each with its own user folder: leaving,
// removal and the end of a party, the return to a valley through the guest save, a new trip that the
// party follows and the hand-over of the valley to a guest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "driver_run.h"
#include "platform/process.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "support/tmpdir.h"

namespace {

const std::string driver = TV_BINARY_DIR "/tools/partydriver";
const std::string env = "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1";

std::string text_of(const std::string& path) {
    std::string s;
    file_read_all(path, &s);
    return s;
}

bool has(const std::string& log, const std::string& line) { return log.find(line) != std::string::npos; }

// The shell lines of one copy in the background: its own user folder tmp/<file> and log tmp/<file>.log.
std::string copy_line(const std::string& tmp, const std::string& file, const std::string& args) {
    return env + " XDG_DATA_HOME=" + tmp + "/" + file + " " + driver + " " + args + " > " + tmp + "/" + file +
           ".log 2>&1 &\nP=\"$P $!\"\n";
}

std::string wait_line(const std::string& tmp, const std::string& file, const std::string& text, int tenths = 4000) {
    return "for i in $(seq 1 " + std::to_string(tenths) + "); do grep -q '" + text + "' " + tmp + "/" + file +
           ".log && break; sleep 0.1; done\n";
}

// Runs the script in a fresh network namespace with only loopback, for at most limit seconds. The
// copies' own time limits and waits are generous: a copy builds its valley in tens of seconds, far
// longer on a busy machine.
void run_party(const std::string& body, int limit) {
    const std::string script = "ip link set lo up || exit 3\ncd " TV_BINARY_DIR "/run\nP=\n" + body +
                               "kill $P 2>/dev/null\nwait\n";
    const int p = drv::spawn_party_script(script);
    ASSERT_GE(p, 0);
    int code = -1;
    for (int i = 0; i < limit * 10 && (code = process_exit_code(p)) == -1; ++i) usleep(100000);
    if (code == -1) process_kill(p);
    process_release(p);
}

// The one guest save in a user folder, "" when there is none or more than one.
std::string only_guest_save(const std::string& home) {
    std::error_code ec;
    std::string found;
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(home + "/Tavrin Vero/guest", ec)) {
        found = e.path().string();
        ++n;
    }
    return n == 1 ? found : std::string();
}

}  // namespace

// A guest leaves and comes back to where it stood, another is removed, and the host's leaving ends
// the party for the last one.
TEST(PartyLeaving, QuitKickAndTheHostEnding) {
    tvtest::TmpDir tmp("leave");
    const std::string t = tmp.path;
    const std::string body =
        copy_line(t, "h", "--name Hosta --host 27415 --size 5 --seconds 600 --at 0 await:4 --at 0 fewer:4 "
                          "--at 0 kick:3 --at 0 fewer:3 --at 0 await:3 --at 0 wait:2 --at 0 leave:ended") +
        wait_line(t, "h", "driver: role 1") +
        copy_line(t, "a", "--name Guesto --join 127.0.0.1 --seconds 600 --at 0 await:4 --at 0 pos:1040,-410 "
                          "--at 0 leave:left --at 0 quit") +
        wait_line(t, "h", "welcomed pid 2 ") + copy_line(t, "b", "--name Guestb --join 127.0.0.1 --seconds 600") +
        wait_line(t, "h", "welcomed pid 3 ") + copy_line(t, "c", "--name Guestc --join 127.0.0.1 --seconds 600") +
        wait_line(t, "a", "driver: last screen") +
        // The same hiker again, from the same user folder.
        "mv " + t + "/a.log " + t + "/a1.log\n" +
        copy_line(t, "a", "--name Guesto --join 127.0.0.1 --seconds 600 --at 0 welcomes:1 --at 0 wait:1 --at 0 quit") +
        wait_line(t, "c", "driver: ended") + wait_line(t, "a", "driver: last screen");
    run_party(body, 850);
    const std::string h = text_of(tmp / "h.log"), a1 = text_of(tmp / "a1.log"), a2 = text_of(tmp / "a.log"),
                      b = text_of(tmp / "b.log"), c = text_of(tmp / "c.log");
    EXPECT_TRUE(has(h, "toast: Guesto left the party.\n")) << h;
    EXPECT_TRUE(has(h, "toast: Guestb was removed from the party.\n")) << h;
    EXPECT_TRUE(has(h, "driver: role 0\n")) << h;
    EXPECT_TRUE(has(a1, "driver: role 0\n")) << a1;
    EXPECT_TRUE(has(b, "driver: ended: The host removed you from the party.\n")) << b;
    EXPECT_TRUE(has(b, "driver: last screen 16\n")) << b;
    // The others hear kind 5 with an empty text for the one who left and the one removed.
    EXPECT_TRUE(has(c, "toast: Guesto left the party.\n")) << c;
    EXPECT_TRUE(has(c, "toast: Guestb left the party.\n")) << c;
    EXPECT_TRUE(has(c, "driver: ended: ended\n")) << c;
    EXPECT_TRUE(has(c, "driver: last screen 16\n")) << c;

    // The guest save is named by the party key's ten letters and digits.
    const std::string save = only_guest_save(tmp / "a");
    ASSERT_FALSE(save.empty());
    const std::string name = std::filesystem::path(save).filename().string();
    EXPECT_EQ(name.size(), 15u) << name;
    const Val v = json_parse(text_of(save));
    EXPECT_EQ(json_get_int(v, "guest", 0), 1);
    for (const char* key : {"host", "x", "z", "inv", "money"}) EXPECT_TRUE(json_object_has(v, key)) << key;
    const std::string host_trip = text_of(tmp / "h/Tavrin Vero/trip.json");
    EXPECT_FALSE(has(host_trip, "\"guest\"")) << "the host's trip holds none of the guest's things";
    // Back in the valley the guest stands where it left.
    EXPECT_TRUE(has(a2, "driver: at 1040.00,-410.00\n")) << a2;
}

// The host sets out on survey 1 and both guests follow it into the new trip.
TEST(PartyLeaving, NewTripThePartyFollows) {
    tvtest::TmpDir tmp("newtrip");
    const std::string t = tmp.path;
    const std::string guest_cues = " --join 127.0.0.1 --seconds 600 --at 0 welcomes:2 --at 0 wait:3 --at 0 quit";
    const std::string body =
        copy_line(t, "h", "--name Hosta --host 27415 --size 4 --seconds 600 --at 0 await:3 --at 0 signed --at 0 survey:1") +
        wait_line(t, "h", "driver: role 1") + copy_line(t, "a", "--name Guesto" + guest_cues) +
        wait_line(t, "h", "welcomed pid 2 ") + copy_line(t, "b", "--name Guestb" + guest_cues) +
        wait_line(t, "a", "driver: last screen") + wait_line(t, "b", "driver: last screen");
    run_party(body, 850);
    const std::string h = text_of(tmp / "h.log"), a = text_of(tmp / "a.log"), b = text_of(tmp / "b.log");
    EXPECT_TRUE(has(h, "net: a new trip: the party follows\n")) << h;
    EXPECT_TRUE(has(h, "driver: survey 1\n")) << h;
    for (const std::string* log : {&a, &b}) {
        EXPECT_TRUE(has(*log, "net: the host set out on a new trip: joining again\n")) << *log;
        EXPECT_TRUE(has(*log, "toast: The party is setting out: Survey 1: The Raided Camp. Following the host.\n"))
            << *log;
        const size_t first = log->find("net: joined as pid ");
        ASSERT_NE(first, std::string::npos) << *log;
        EXPECT_NE(log->find("net: joined as pid ", first + 1), std::string::npos) << "a second welcome" << *log;
    }
    // The old peers closed and the two returned as new guests.
    EXPECT_TRUE(has(h, "net: welcomed pid 4 ")) << h;
    EXPECT_TRUE(has(h, "net: welcomed pid 5 ")) << h;
}

// The host hands the valley to its first guest; the second joins the heir and the old host is back
// on the title with its trip as it was.
TEST(PartyLeaving, HandOverToTheHeir) {
    tvtest::TmpDir tmp("handover");
    const std::string t = tmp.path;
    std::filesystem::create_directories(tmp / "a/Tavrin Vero");
    const std::string own = "{\"day\":9,\"mine\":1}";
    file_write_atomic(tmp / "a/Tavrin Vero/trip.json", own);
    const std::string body =
        copy_line(t, "h", "--name Hosta --host 27415 --size 4 --seconds 600 --at 0 await:3 --at 0 handover:2 "
                          "--at 0 fewer:2 --at 0 wait:1 --at 0 quit") +
        wait_line(t, "h", "driver: role 1") +
        // The heir waits for its own hosting: the follower may be in already in the frame it takes over.
        copy_line(t, "a", "--name Heir --join 127.0.0.1 --seconds 600 --at 0 welcomes:1 --at 0 role:1 "
                          "--at 0 await:2 --at 0 wait:2 --at 0 quit") +
        wait_line(t, "h", "welcomed pid 2 ") +
        copy_line(t, "b", "--name Follower --join 127.0.0.1 --seconds 600 --at 0 welcomes:2 --at 0 wait:5 --at 0 quit") +
        wait_line(t, "b", "driver: last screen") + wait_line(t, "a", "driver: last screen") +
        wait_line(t, "h", "driver: last screen");
    run_party(body, 850);
    const std::string h = text_of(tmp / "h.log"), a = text_of(tmp / "a.log"), b = text_of(tmp / "b.log");
    const std::string host_trip = text_of(tmp / "h/Tavrin Vero/trip.json");
    ASSERT_FALSE(host_trip.empty());
    const size_t parts = (host_trip.size() + 899) / 900;
    EXPECT_TRUE(has(h, "net: handing the valley to pid 2 in " + std::to_string(parts) + " parts\n")) << h;
    EXPECT_TRUE(has(h, "toast: Handing the valley to Heir...\n")) << h;
    EXPECT_TRUE(has(h, "driver: role 0\n")) << h;
    EXPECT_TRUE(has(h, "driver: last screen 0\n")) << h;
    // The heir's copy is the host's trip byte for byte; its own trip file is untouched.
    EXPECT_EQ(text_of(tmp / "a/Tavrin Vero/handoff/trip.json"), host_trip);
    EXPECT_EQ(text_of(tmp / "a/Tavrin Vero/trip.json"), own);
    EXPECT_TRUE(has(a, "net: the valley is ours now\n")) << a;
    EXPECT_TRUE(has(a, "toast: Hosta handed you the valley. You are the host now.\n")) << a;
    EXPECT_TRUE(has(a, "driver: role 1\n")) << a;
    EXPECT_TRUE(has(a, "driver: last screen ")) << "the heir ended its run itself" << a;
    EXPECT_TRUE(has(b, "net: the valley goes to pid 2: joining 127.0.0.1:")) << b;
    EXPECT_TRUE(has(b, "toast: The host has gone; the valley has a new host. Joining them.\n")) << b;
    const size_t first = b.find("net: joined as pid ");
    ASSERT_NE(first, std::string::npos) << b;
    EXPECT_NE(b.find("net: joined as pid ", first + 1), std::string::npos) << "a welcome from the heir" << b;
    EXPECT_TRUE(has(b, "driver: member Heir tent up\n")) << b;
}
