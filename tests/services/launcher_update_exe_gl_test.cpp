// The launcher's update run end to end: the built game as the launcher, a feed served over TLS on
// 127.0.0.1 with a certificate made for the test, and a recording stand-in for the Update program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>

#include "runtime/files.h"
#include "runtime/hash.h"
#include "support/game_shot.h"
#include "support/loopback_http.h"
#include "support/run_cmd.h"
#include "support/tmpdir.h"

namespace {

namespace fs = std::filesystem;

// Bytes that look random but are the same on each run for a given seed, so a digest taken here
// matches what the server sends later. The unsigned arithmetic wraps by design.
std::string filler(size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Taken from bits 16 to 23, as the low bits of such a generator repeat quickly; the lowest
        // one just alternates.
        s[i] = (char)(seed >> 16);
    }
    return s;
}

// The digest as hex text, two characters a byte, so 32 bytes give 64 characters.
std::string sha_of(const std::string& s) {
    uint8_t d[32];
    sha256(s.data(), s.size(), d);
    return hex_encode(d, 32);
}

// One entry of the release list as JSON. Size comes from the real data while the digest is passed
// in, so a test can pair good data with a wrong digest. The texts go in unescaped and must hold no
// quotes or backslashes.
std::string asset(const char* type, const char* v, const std::string& file, const std::string& data,
                  const std::string& sha) {
    return std::string("{\"PackageId\":\"TavrinZoza\",\"Version\":\"") + v + "\",\"Type\":\"" + type +
           "\",\"FileName\":\"" + file + "\",\"SHA256\":\"" + sha + "\",\"Size\":" + std::to_string(data.size()) + "}";
}

// Copies a picture out of the run's tree into the binary folder, over the one from an earlier run.
// The error lands in ec, so a picture that was not drawn fails the expectation instead of
// throwing.
void keep(const tvtest::TmpDir& tree, const char* name) {
    std::error_code ec;
    fs::copy_file(tree / ("build/" + std::string(name)), std::string(TV_BINARY_DIR) + "/" + name,
                  fs::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << name;
}

// The folder tree, the packages and the TLS server of one run. Members are initialised in the
// order written: the certificate has to exist in the tree before the server is given its path, and
// the server goes before the data it serves. The route captures this, so a Feed must stay where it
// was made.
struct Feed {
    tvtest::TmpDir tree{"tvupd"};
    std::string root = tree / "root";
    // Deltas above the 4 MiB the digest reads a frame, so the check shows for a frame or two.
    std::string full060 = filler(11 << 20, 1), full070 = filler(12 << 20, 2);
    std::string d060 = filler(5 << 20, 3), d070 = filler(5 << 20, 4);
    std::string releases;
    bool cert_ok = tvtest::make_test_cert(tree.path);
    tvtest::LoopbackHttp srv{tree / "cert.pem", tree / "key.pem"};

    Feed() {
        fs::create_directories(root + "/packages");
        const std::string stub = root + "/Update";
        // The script appends its arguments as one line to calls.txt. In a patch call the sixth
        // argument is the delta and the eighth the output, so "patching" copies the delta there
        // and the next patch finds a file to start from.
        file_write_atomic(stub, "#!/bin/sh\necho \"$@\" >> '" + root + "/calls.txt'\n"
                                "if [ \"$1\" = patch ]; then cp \"$6\" \"$8\"; fi\nexit 0\n");
        chmod(stub.c_str(), 0755);
        // The release list is read at the time of the request, so a test can fill it in after
        // construction, as long as it does so before run().
        srv.route = [this](const tvtest::HttpSeen& s) {
            tvtest::HttpReply r;
            if (s.path == "/latest.json") {
                r.body = "{\"version\":\"0.7.0\",\"notes\":{\"en\":[\"The ridge trail opens.\",\"Cooking at the "
                         "lake stations takes the wind into account.\"]}}";
            } else if (s.path == "/releases.win.json") {
                r.body = releases;
            } else {
                r.content_type = "application/octet-stream";
                r.chunk_delay_ms = 4;
                // The 0.6.0 full package has no branch here although the first test lists it; a
                // request for it would get a 404.
                if (s.path == "/TavrinZoza-0.6.0-delta.nupkg") r.body = d060;
                else if (s.path == "/TavrinZoza-0.7.0-delta.nupkg") r.body = d070;
                else if (s.path == "/TavrinZoza-0.7.0-full.nupkg") r.body = full070;
                else r.status = 404;
            }
            return r;
        };
    }
    // The certificate made for the test is also handed over as the CA file, since no public
    // authority signed it. Root and package folder both point into the tree, which keeps the run
    // off a real installation.
    tvtest::CmdRun run() {
        const std::string env = "SDL_AUDIODRIVER=dummy R3D_DEV=1 R3D_GAME=launcher R3D_UPDATE_ACT=50 R3D_UPDATE_FEED=" +
                                srv.base() + " R3D_CA_FILE='" + (tree / "cert.pem") + "' R3D_UPDATE_ROOT='" + root +
                                "' R3D_UPDATE_PACKAGES='" + root + "/packages'";
        return tvtest::run_game_in(tree, env, "", tvtest::ShotScene::interface);
    }
};

TEST(LauncherUpdateExeGl, TwoDeltasArePatchedAndTheNewestIsApplied) {
    Feed f;
    ASSERT_TRUE(f.cert_ok);
    // The 0.7.0 delta is listed before the 0.6.0 one, so the patch order checked below has to come
    // from the versions and not from the list.
    f.releases = "{\"Assets\":[" + asset("Full", "0.6.0", "TavrinZoza-0.6.0-full.nupkg", f.full060, sha_of(f.full060)) +
                 "," + asset("Full", "0.7.0", "TavrinZoza-0.7.0-full.nupkg", f.full070, sha_of(f.full070)) + "," +
                 asset("Delta", "0.7.0", "TavrinZoza-0.7.0-delta.nupkg", f.d070, sha_of(f.d070)) + "," +
                 asset("Delta", "0.6.0", "TavrinZoza-0.6.0-delta.nupkg", f.d060, sha_of(f.d060)) + "]}";
    // The first patch needs an installed package as its --old file. Its content does not matter,
    // because the script copies the delta alone.
    file_write_atomic(f.root + "/packages/TavrinZoza-0.5.1-full.nupkg", "the installed version's package");
    tvtest::CmdRun r = f.run();
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("update test: pressed Update\n"), std::string::npos) << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("update test: Downloading ([0-9.]+) of 4\\.9 MB - ([0-9]+)%")))
        << r.out;
    // The search stops at the first matching line, so it is the earliest progress reported that
    // must be at 5 percent or more.
    EXPECT_GE(std::stoi(m[2]), 5) << r.out;
    EXPECT_NE(r.out.find("update test: Checking the download - Working - "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("update: installing 0.7.0; the launcher closes for it\n"), std::string::npos) << r.out;
    // The stand-in runs on after the launcher ended; give it a moment to write.
    std::string calls;
    // Up to 100 rounds of 50 ms, so 5 s at most, ending early once the apply line is there.
    for (int i = 0; i < 100 && calls.find("apply") == std::string::npos; ++i) {
        usleep(50000);
        calls = file_read_text(f.root + "/calls.txt");
    }
    const std::string pk = f.root + "/packages/";
    // The chain 0.5.1 to 0.6.0 to 0.7.0: the output of the first patch is the --old file of the
    // second.
    const std::string want =
        "patch --silent --old " + pk + "TavrinZoza-0.5.1-full.nupkg --delta " + pk + "TavrinZoza-0.6.0-delta.nupkg --output " +
        pk + "TavrinZoza-0.6.0-full.nupkg\n" + "patch --silent --old " + pk + "TavrinZoza-0.6.0-full.nupkg --delta " + pk +
        "TavrinZoza-0.7.0-delta.nupkg --output " + pk + "TavrinZoza-0.7.0-full.nupkg\n";
    // Just the start is compared, as the apply line after it holds a process id that differs from
    // run to run.
    EXPECT_EQ(calls.substr(0, want.size()), want) << calls;
    // The leading line break and the closing anchor put apply after both patches, as the end of
    // the text. The id must be a number that does not start with 0.
    EXPECT_TRUE(std::regex_search(calls, std::regex("\napply --silent --waitPid [1-9][0-9]* --package " + pk +
                                                    "TavrinZoza-0\\.7\\.0-full\\.nupkg\n$")))
        << calls;
    keep(f.tree, "launcher-update.ppm");
    keep(f.tree, "launcher-update-check.ppm");
}

TEST(LauncherUpdateExeGl, AWrongDigestStopsWithItsReason) {
    Feed f;
    ASSERT_TRUE(f.cert_ok);
    // 64 times "a" has the length of a real digest, so the entry reads as valid and fails at the
    // comparison with the downloaded data.
    f.releases = "{\"Assets\":[" +
                 asset("Full", "0.7.0", "TavrinZoza-0.7.0-full.nupkg", f.full070, std::string(64, 'a')) + "]}";
    tvtest::CmdRun r = f.run();
    // A refused package ends the update, not the launcher: the exit code is still 0.
    EXPECT_EQ(r.rc, 0) << r.out;
    EXPECT_NE(r.out.find("update: TavrinZoza-0.7.0-full.nupkg did not download correctly.\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("update test: stopped - TavrinZoza-0.7.0-full.nupkg did not download correctly.\n"),
              std::string::npos)
        << r.out;
    // The package must not be left under its final name, and since the script creates calls.txt on
    // its first call, no such file means it was not started.
    EXPECT_FALSE(file_exists(f.root + "/packages/TavrinZoza-0.7.0-full.nupkg"));
    EXPECT_FALSE(file_exists(f.root + "/calls.txt"));
    keep(f.tree, "launcher-update-end.ppm");
}

}  // namespace
