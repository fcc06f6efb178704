// Linked into every test, fuzz and benchmark program (with TV_SCRATCH_GTEST, the tests' main). Before anything else runs, HOME points at a
// scratch folder of this process and the other user-folder variables (XDG data, config and state,
// APPDATA, LOCALAPPDATA, USERPROFILE) are cleared, so that the game's folders all fall inside it
// and nothing a test does reaches the folders of whoever runs it. Caches go to the build tree's
// cache folder, which the game runs share. A test sets its own folders on top of these as it needs.
// With TV_HOME_WATCH naming a folder (test.sh's scratch HOME), a test program that leaves a file
// there outside the tools' caches says which test did, in TV_HOME_WATCH/.cache/tv-home-writers.log.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#ifdef TV_SCRATCH_GTEST
#include <gtest/gtest.h>
#endif

namespace {

namespace fs = std::filesystem;

// Plain data: set before the dynamic initialisers of this file run.
char scratch_root[4096];
pid_t scratch_owner = 0;

void scratch_home_remove() {
    // A forked child that exits leaves the folder to its parent.
    if (!scratch_root[0] || getpid() != scratch_owner) return;
    std::error_code ec;
    fs::remove_all(scratch_root, ec);
}

__attribute__((constructor(101))) void scratch_home_make() {
    const char* tmp = getenv("TMPDIR");
    snprintf(scratch_root, sizeof scratch_root, "%s/tv-home-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(scratch_root)) {
        perror("scratch home");
        _exit(70);
    }
    scratch_owner = getpid();
    const std::string home = std::string(scratch_root) + "/home";
    mkdir(home.c_str(), 0700);
    setenv("HOME", home.c_str(), 1);
    for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "APPDATA", "LOCALAPPDATA", "USERPROFILE"})
        unsetenv(v);
    setenv("XDG_CACHE_HOME", TV_BINARY_DIR "/cache", 1);
    atexit(scratch_home_remove);
}

#ifdef TV_SCRATCH_GTEST
// The files under a folder outside the tools' caches (.cache, npm's .npm), relative to it.
std::set<std::string> watched_files(const std::string& dir) {
    std::set<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path rel = it->path().lexically_relative(dir);
        if (*rel.begin() == ".cache" || *rel.begin() == ".npm") {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_directory(ec)) out.insert(rel.string());
    }
    return out;
}

struct HomeWatch : testing::EmptyTestEventListener {
    std::string dir;
    std::set<std::string> seen;
    explicit HomeWatch(std::string d) : dir(std::move(d)), seen(watched_files(dir)) {}
    void OnTestEnd(const testing::TestInfo& t) override {
        std::set<std::string> now = watched_files(dir);
        for (const std::string& f : now) {
            if (seen.count(f)) continue;
            const std::string name = std::string(t.test_suite_name()) + "." + t.name();
            fprintf(stderr, "test support: %s left %s in the HOME of the test run\n", name.c_str(), f.c_str());
            fs::create_directories(dir + "/.cache");
            if (FILE* log = fopen((dir + "/.cache/tv-home-writers.log").c_str(), "a")) {
                fprintf(log, "%s: %s\n", f.c_str(), name.c_str());
                fclose(log);
            }
        }
        seen = std::move(now);
    }
};

#endif

}  // namespace

#ifdef TV_SCRATCH_GTEST
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const char* dir = getenv("TV_HOME_WATCH");
    if (dir && *dir) testing::UnitTest::GetInstance()->listeners().Append(new HomeWatch(dir));
    return RUN_ALL_TESTS();
}
#endif
