// The Update program on a scratch installation root: patching deltas into full packages, applying a
// package, and what refused packages and interrupted installs leave behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/packwrite.h"
#include "services/update_pkg.h"
#include "support/run_cmd.h"
#include "support/tmpdir.h"

using tvtest::TmpDir;

namespace {

Upkg full(const std::string& v, std::vector<UpkgFile> files) { return Upkg{0, v, "", std::move(files), {}}; }

const std::vector<UpkgFile> kTree051 = {
    {"tavrin-vero", "#!/bin/sh\necho 0.5.1\n", 0755},
    {"assets/lake.txt", "the lake at 0.5.1", 0644},
    {"assets/old/gone.txt", "removed in 0.6.0", 0644},
};
const std::vector<UpkgFile> kTree060 = {
    {"tavrin-vero", "#!/bin/sh\necho 0.6.0\n", 0755},
    {"assets/lake.txt", "the lake at 0.5.1", 0644},
    {"assets/ridge.txt", "new in 0.6.0", 0644},
};
const std::vector<UpkgFile> kTree070 = {
    {"tavrin-vero", "#!/bin/sh\necho 0.7.0\n", 0755},
    {"assets/lake.txt", "the lake at 0.7.0", 0644},
    {"assets/ridge.txt", "new in 0.6.0", 0644},
};

struct Root {
    TmpDir tmp{"updroot"};
    std::string root = tmp.path;
    std::string pk(const std::string& n) const { return root + "/packages/" + n; }
    std::string current() const {
        char b[256];
        const ssize_t n = readlink((root + "/current").c_str(), b, sizeof b - 1);
        return n > 0 ? std::string(b, (size_t)n) : std::string();
    }
    Root() {
        mkdir_p(root + "/packages");
        file_write_atomic(pk("TavrinZoza-0.5.1-full.nupkg"), upkg_bytes(full("0.5.1", kTree051)));
        EXPECT_EQ(run("apply --silent --waitPid 0 --package " + pk("TavrinZoza-0.5.1-full.nupkg")).rc, 0);
    }
    tvtest::CmdRun run(const std::string& args, const std::string& env = "") const {
        return tvtest::run_command("R3D_DEV=1 R3D_UPDATE_ROOT='" + root + "' " + env + " '" TV_UPDATE_EXE "' " + args +
                                   " 2>&1");
    }
    // The installed tree under current matches files exactly.
    void expect_tree(const std::string& version, const std::vector<UpkgFile>& files) const {
        EXPECT_EQ(current(), "app-" + version);
        for (const UpkgFile& f : files) {
            const std::string p = root + "/current/" + f.name;
            EXPECT_EQ(file_read_text(p), f.data) << p;
            struct stat st;
            ASSERT_EQ(stat(p.c_str(), &st), 0) << p;
            EXPECT_EQ((int)(st.st_mode & 0777), f.mode) << p;
        }
        std::vector<PackEntry> all;
        pack_collect(root + "/current/", "", &all);
        EXPECT_EQ(all.size(), files.size());
    }
};

std::string delta_of(const std::string& base_bytes, const std::string& v, std::vector<UpkgFile> changed,
                     std::vector<std::string> removed) {
    return upkg_bytes(Upkg{1, v, upkg_sha_hex(base_bytes), std::move(changed), std::move(removed)});
}

TEST(UpdateProgram, PatchesTwoDeltasAndSwitchesCurrent) {
    Root r;
    r.expect_tree("0.5.1", kTree051);
    const std::string b051 = upkg_bytes(full("0.5.1", kTree051)), b060 = upkg_bytes(full("0.6.0", kTree060));
    file_write_atomic(r.pk("d060.nupkg"),
                      delta_of(b051, "0.6.0", {kTree060[0], kTree060[2]}, {"assets/old/gone.txt"}));
    file_write_atomic(r.pk("d070.nupkg"), delta_of(b060, "0.7.0", {kTree070[0], kTree070[1]}, {}));

    tvtest::CmdRun p1 = r.run("patch --silent --old " + r.pk("TavrinZoza-0.5.1-full.nupkg") + " --delta " +
                              r.pk("d060.nupkg") + " --output " + r.pk("TavrinZoza-0.6.0-full.nupkg"));
    ASSERT_EQ(p1.rc, 0) << p1.out;
    // The patched package is byte for byte the published full one, so the next delta's base matches.
    EXPECT_EQ(file_read_text(r.pk("TavrinZoza-0.6.0-full.nupkg")), b060);
    tvtest::CmdRun p2 = r.run("patch --silent --old " + r.pk("TavrinZoza-0.6.0-full.nupkg") + " --delta " +
                              r.pk("d070.nupkg") + " --output " + r.pk("TavrinZoza-0.7.0-full.nupkg"));
    ASSERT_EQ(p2.rc, 0) << p2.out;
    EXPECT_EQ(file_read_text(r.pk("TavrinZoza-0.7.0-full.nupkg")), upkg_bytes(full("0.7.0", kTree070)));

    // Apply waits for the given process to end first.
    const pid_t waiter = fork();
    if (waiter == 0) {
        usleep(300000);
        _exit(0);
    }
    std::thread reap([&] {
        int st;
        waitpid(waiter, &st, 0);
    });
    const auto t0 = std::chrono::steady_clock::now();
    tvtest::CmdRun a = r.run("apply --silent --waitPid " + std::to_string(waiter) + " --package " +
                             r.pk("TavrinZoza-0.7.0-full.nupkg"));
    reap.join();
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(290));
    ASSERT_EQ(a.rc, 0) << a.out;
    r.expect_tree("0.7.0", kTree070);
    // The old version's folder stays as it was.
    EXPECT_EQ(file_read_text(r.root + "/app-0.5.1/assets/old/gone.txt"), "removed in 0.6.0");
    EXPECT_FALSE(file_exists(r.root + "/app-0.7.0.partial"));
}

// Hand-made packs that a release tool would never write.
std::string raw_pack(const std::string& manifest, std::vector<std::pair<std::string, std::string>> files) {
    std::vector<PackEntry> e;
    for (auto& f : files) e.push_back({"files/" + f.first, f.second, "", 0, 0, 0});
    e.push_back({"update.manifest", manifest, "", 0, 0, 0});
    return pack_bytes(e);
}

std::string record(const std::string& name, const std::string& data, const std::string& extra = "") {
    return "{\"name\":\"" + name + "\",\"size\":" + std::to_string(data.size()) + ",\"mode\":420,\"sha256\":\"" +
           upkg_sha_hex(data) + "\"" + extra + "}";
}

TEST(UpdateProgram, RefusedPackagesLeaveTheInstalledVersion) {
    Root r;
    std::string damaged = upkg_bytes(full("0.7.0", kTree070));
    damaged[damaged.find("the lake at 0.7.0")] = 'T';
    const std::string ok = "x";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a file's bytes changed", damaged},
        {"not a pack", "KPAK but nothing more"},
        {"a name climbing out", raw_pack("{\"kind\":\"full\",\"version\":\"0.7.0\",\"files\":[" + record("../x", ok) + "]}",
                                         {{"../x", ok}})},
        {"an absolute name", raw_pack("{\"kind\":\"full\",\"version\":\"0.7.0\",\"files\":[" + record("/etc/x", ok) + "]}",
                                      {{"/etc/x", ok}})},
        {"a link", raw_pack("{\"kind\":\"full\",\"version\":\"0.7.0\",\"files\":[" +
                                record("lnk", ok, ",\"link\":\"/etc/passwd\"") + "]}",
                            {{"lnk", ok}})},
        {"a file outside the manifest", raw_pack("{\"kind\":\"full\",\"version\":\"0.7.0\",\"files\":[" + record("a", ok) + "]}",
                                                 {{"a", ok}, {"b", ok}})},
        {"a version that names a path", raw_pack("{\"kind\":\"full\",\"version\":\"../0.7\",\"files\":[" + record("a", ok) + "]}",
                                                 {{"a", ok}})},
        {"a delta handed to apply",
         delta_of(upkg_bytes(full("0.5.1", kTree051)), "0.6.0", {kTree060[2]}, {})},
    };
    for (const Case& c : cases) {
        file_write_atomic(r.pk("bad.nupkg"), c.bytes);
        tvtest::CmdRun a = r.run("apply --silent --waitPid 0 --package " + r.pk("bad.nupkg"));
        EXPECT_NE(a.rc, 0) << c.what << "\n" << a.out;
        r.expect_tree("0.5.1", kTree051);
        EXPECT_FALSE(file_exists(r.root + "/app-0.7.0")) << c.what;
    }
}

TEST(UpdateProgram, PatchRefusesAWrongBase) {
    Root r;
    const std::string b060 = upkg_bytes(full("0.6.0", kTree060));
    file_write_atomic(r.pk("d070.nupkg"), delta_of(b060, "0.7.0", {kTree070[1]}, {}));
    const std::string out = r.pk("TavrinZoza-0.7.0-full.nupkg");
    tvtest::CmdRun p = r.run("patch --silent --old " + r.pk("TavrinZoza-0.5.1-full.nupkg") + " --delta " +
                             r.pk("d070.nupkg") + " --output " + out);
    EXPECT_NE(p.rc, 0);
    EXPECT_NE(p.out.find("update: the delta does not apply to"), std::string::npos) << p.out;
    EXPECT_FALSE(file_exists(out));
    // Arguments outside the contract do nothing.
    EXPECT_NE(r.run("patch --silent --old " + r.pk("TavrinZoza-0.5.1-full.nupkg")).rc, 0);
    EXPECT_NE(r.run("install --package x").rc, 0);
    r.expect_tree("0.5.1", kTree051);
}

TEST(UpdateProgram, AKillAtAnyMomentLeavesOneWholeVersion) {
    Root r;
    std::vector<UpkgFile> big = kTree070;
    for (int i = 0; i < 40; ++i) big.push_back({"assets/many/f" + std::to_string(i), std::string(5000, 'a' + i % 26), 0644});
    file_write_atomic(r.pk("TavrinZoza-0.7.0-full.nupkg"), upkg_bytes(full("0.7.0", big)));
    const std::string apply = "apply --silent --waitPid 0 --package " + r.pk("TavrinZoza-0.7.0-full.nupkg");
    for (const char* stage : {"verified", "unpacking", "unpacked", "renamed", "linked"}) {
        tvtest::CmdRun k = r.run(apply, std::string("R3D_UPDATE_KILL_AT=") + stage);
        EXPECT_TRUE(k.rc == -1 || k.rc == 137) << stage << " " << k.rc << " " << k.out;  // killed
        r.expect_tree("0.5.1", kTree051);
    }
    // A later install finishes over what the killed ones left.
    tvtest::CmdRun a = r.run(apply);
    ASSERT_EQ(a.rc, 0) << a.out;
    r.expect_tree("0.7.0", big);
    EXPECT_FALSE(file_exists(r.root + "/current.next"));
}

}  // namespace
