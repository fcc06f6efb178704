// Party driver copies that reach their host only through a relay: the matchmaker and the relay are
// stand-ins of our own, all in a loopback-only network namespace.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "driver_run.h"
#include "support/tmpdir.h"

namespace {

struct RelayFrame {
    double t;
    int port;
    std::string hex;
};

std::vector<RelayFrame> relay_frames(const std::string& log) {
    std::vector<RelayFrame> out;
    std::istringstream in(log);
    RelayFrame f;
    while (in >> f.t >> f.port >> f.hex) out.push_back(f);
    return out;
}

}  // namespace

// The host registers room ABCDEF and says hello to the relay every 3 s; two guests, forced through the
// relay, send their hellos wrapped for the room, are welcomed on relay slots of their own and chat.
TEST(PartyDrivers, GuestsJoinThroughTheRelay) {
    if (access("/usr/bin/openssl", X_OK) != 0 || access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "needs openssl and python3";
    tvtest::TmpDir tmp("drvrelay");
    const std::string t = tmp.path;
    int mk = process_spawn("/usr/bin/openssl",
                           {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                            "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", tmp / "key.pem", "-out", tmp / "cert.pem"});
    ASSERT_GE(mk, 0);
    int made = -1;
    for (int i = 0; i < 600 && (made = process_exit_code(mk)) == -1; ++i) usleep(50000);
    process_release(mk);
    ASSERT_EQ(made, 0);
    const std::string standins = TV_SOURCE_DIR "/tests/party/";
    const std::string env = "R3D_DEV=1 R3D_NET_LOG=1 R3D_NET_NOSTUN=1 R3D_NET_CA_FILE=" + t +
                            "/cert.pem R3D_NET_SIGNAL=https://127.0.0.1:$(cat " + t + "/port)";
    auto copy = [&](const char* name, const char* file, const std::string& args) {
        return env + " XDG_DATA_HOME=" + t + "/" + file + " " + drv::driver + " --name " + name + " " + args + " > " +
               t + "/" + file + ".log 2>&1 &\nP=\"$P $!\"\n";
    };
    const std::string body =
        "python3 " + standins + "relay_standin.py " + t + " 200 &\nS=$!\n" +
        drv::wait_for(t + "/relay_port", ".", 100) + "echo 127.0.0.1:$(cat " + t + "/relay_port) > " + t +
        "/relay\n"
        "python3 " + standins + "matchmaker_standin.py " + t + " ok 200 &\nS=\"$S $!\"\n" +
        drv::wait_for(t + "/port", ".", 100) +
        copy("Hosta", "h", "--host 27415 --size 4 --seconds 180") +
        drv::wait_for(t + "/h.log", "net: room ABCDEF", 1200) + drv::wait_for(t + "/relay_log", "544C5248", 100) +
        copy("Guesta", "a", "--room abcdef --seconds 180 --at 0 await:3 --at 0 chat:through-the-relay") +
        copy("Guestb", "b", "--room ABCDEF --tent 5 --seconds 180") +
        drv::wait_for(t + "/b.log", "toast: Guesta: through-the-relay", 1800) +
        // Long enough for the host's relay hellos to show their period.
        "sleep 7\n"
        "kill $P $S 2>/dev/null\nwait\n";
    const std::string force = "R3D_NET_FORCE_RELAY=1 ";
    // Only the guests are forced through the relay.
    std::string script = body;
    for (const char* who : {"Guesta", "Guestb"}) {
        const size_t at = script.find(std::string("--name ") + who);
        const size_t line = script.rfind('\n', at) + 1;
        script.insert(line, force);
    }
    ASSERT_NE(drv::run_in_netns(script, 300.0), -2);
    const std::string h = drv::read_text(tmp / "h.log"), a = drv::read_text(tmp / "a.log"),
                      b = drv::read_text(tmp / "b.log");
    const std::vector<RelayFrame> frames = relay_frames(drv::read_text(tmp / "relay_log"));

    EXPECT_NE(h.find("toast: Friends anywhere can join with room code ABCDEF.\n"), std::string::npos) << h;
    for (const std::string* log : {&a, &b}) {
        EXPECT_NE(log->find("net: room ABCDEF: no answer directly, through the relay\n"), std::string::npos) << *log;
        EXPECT_EQ(log->find("dialling"), std::string::npos) << "forced: no direct dial\n" << *log;
    }
    EXPECT_NE(a.find("toast: You joined Hosta's party. Your tent is the orange one.\n"), std::string::npos) << a;
    EXPECT_NE(b.find("toast: You joined Hosta's party. Your tent is the blue one.\n"), std::string::npos) << b;
    EXPECT_EQ(drv::count_of(b, "toast: Guesta: through-the-relay\n"), 1) << b;
    // The sender shows its own line once and never hears it back.
    EXPECT_EQ(drv::count_of(a, "toast: Guesta: through-the-relay\n"), 1) << a;
    EXPECT_EQ(drv::count_of(a, ": through-the-relay\n"), 1) << a;
    EXPECT_NE(h.find("net: welcomed pid 2 at site "), std::string::npos) << h;
    EXPECT_NE(h.find("net: welcomed pid 3 at site "), std::string::npos) << h;

    // The host's hellos: "TLRH" and the code alone, every 3 s of its clock; the countdown holds while a
    // poll of the room runs (the stand-in holds each poll 0.2 s), so the gaps grow by that much.
    std::vector<double> hellos;
    int host_port = -1;
    for (const RelayFrame& f : frames)
        if (f.hex.rfind("544C5248", 0) == 0) {
            EXPECT_EQ(f.hex, "544C5248" "414243444546");
            hellos.push_back(f.t);
            host_port = f.port;
        }
    ASSERT_GE(hellos.size(), 3u);
    for (size_t i = 1; i < hellos.size(); ++i) {
        EXPECT_GT(hellos[i] - hellos[i - 1], 2.9);
        EXPECT_LT(hellos[i] - hellos[i - 1], 5.0);
    }
    EXPECT_EQ(host_port, 27415);

    // Each guest's first frame is "TLRG", the code, then a party datagram whose first message is the
    // hello; the host answers on both relay slots.
    std::vector<int> guest_ports;
    bool slot1 = false, slot2 = false;
    for (const RelayFrame& f : frames) {
        if (f.hex.rfind("544C5247", 0) == 0 && std::find(guest_ports.begin(), guest_ports.end(), f.port) == guest_ports.end()) {
            guest_ports.push_back(f.port);
            EXPECT_EQ(f.hex.substr(0, 28), "544C5247" "414243444546" "544C0101") << f.hex;
            EXPECT_EQ(f.hex.substr(60, 2), "01") << "the hello first: " << f.hex;
        }
        if (f.port == host_port && f.hex.rfind("544C52530001", 0) == 0) slot1 = true;
        if (f.port == host_port && f.hex.rfind("544C52530002", 0) == 0) slot2 = true;
    }
    EXPECT_EQ(guest_ports.size(), 2u);
    EXPECT_TRUE(slot1);
    EXPECT_TRUE(slot2);
}
