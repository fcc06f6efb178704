/*
 * Resolves the folders and files the game keeps for its user, and guards them against a second
 * running copy. Paths come from environment variables through env_folder; user_data_dir then picks
 * the test root, the playtest folder or the main one, and the settings, trip, photo and lock paths
 * are built on that choice. Asking for the folder also creates it, and the first request for the
 * main one moves an older folder's content in. userdir_lock should run before userdir_tmp_sweep,
 * which relies on the flag a lost lock sets.
 */
#include "runtime/userdir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/args.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"

std::string trip_path_override;
std::string test_root;
std::string test_root_error;
std::vector<const char*> program_args;
std::string program_path;

int migrate_done = 0;
int userdir_locked_out = 0;

// The open descriptor is the lock itself, -1 when none is held; lock_dir names the folder it
// belongs to, so a change of data folder can be noticed.
static int lock_fd = -1;
static std::string lock_dir;

static std::string slashes(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

static const char* env_nonnull(const char* name) {
    const char* v = getenv(name);
    return v;
}

// The Windows folder variables win when set; otherwise the platform's own folders stand in.
static std::string env_folder(const char* var) {
    if (const char* v = env_nonnull(var)) return v;
    std::string name = var;
    const char* home = getenv("HOME");
    if (name == "APPDATA") {
        if (const char* x = getenv("XDG_DATA_HOME"); x && *x) return x;
        if (home && *home) return std::string(home) + "/.local/share";
    } else if (name == "LOCALAPPDATA") {
        if (const char* x = getenv("XDG_CACHE_HOME"); x && *x) return x;
        if (home && *home) return std::string(home) + "/.cache";
    } else if (name == "TEMP") {
        if (const char* x = getenv("TMPDIR"); x && *x) return x;
        return "/tmp";
    }
    // Reached for any other variable name, and for the two data folders when HOME is missing or
    // empty.
    if (const char* up = getenv("USERPROFILE")) return up;
    if (home && *home) return home;
    return ".";
}

// With HOME=/home/u and neither APPDATA nor XDG_DATA_HOME set, APPDATA and sub "x" give
// /home/u/.local/share/x. Every backslash in the result becomes a slash.
std::string user_dir(const char* var, const std::string& sub) {
    return slashes(env_folder(var) + "/" + sub);
}

std::string home_dir() {
    if (const char* up = getenv("USERPROFILE")) return up;
    if (const char* h = getenv("HOME"); h && *h) return h;
    return ".";
}

std::string config_dir(const std::string& sub) { return user_dir("APPDATA", sub); }
std::string data_dir(const std::string& sub) { return user_dir("APPDATA", sub); }
std::string cache_dir(const std::string& sub) { return user_dir("LOCALAPPDATA", sub); }

std::string temp_dir() {
    return slashes(env_folder("TEMP"));
}

const char* os_name() { return "linux"; }

const char* arch_name() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#else
    return "unknown";
#endif
}

std::vector<const char*> program_arg_list() { return program_args; }

const std::string& program_exe_path() {
    if (program_path.empty()) {
        char buf[4096];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        // readlink cuts a long path without an error, so a result that fills the buffer is
        // dropped. The path then stays empty and the next call tries again.
        if (n > 0 && n < (ssize_t)sizeof buf - 1) program_path.assign(buf, (size_t)n);
    }
    return program_path;
}

int playtest_number() {
    if (!dev_switch_set("R3D_PLAYTEST")) return 0;
    int n = decimal_int(dev_switch_value("R3D_PLAYTEST"));
    return n > 0 ? n : 0;
}

std::string user_data_dir_main() { return user_dir("APPDATA", "Tavrin Vero"); }
std::string user_data_dir_playtest() { return user_dir("APPDATA", "Tavrin Vero Playtest"); }

std::string user_data_dir() {
    if (!test_root.empty()) {
        mkdir_p(test_root);
        return test_root;
    }
    if (playtest_number() > 0) {
        std::string d = user_data_dir_playtest();
        mkdir_p(d);
        return d;
    }
    std::string d = user_data_dir_main();
    // The folder must exist before the migration, since dir_move_tree creates only the subfolders
    // of its destination.
    mkdir_p(d);
    data_dir_migrate();
    return d;
}

int test_root_make() {
    test_root.clear();
    test_root_error.clear();
    std::string base = temp_dir();
    // The temp folder may be given as a relative path; making it absolute keeps the test root in
    // place if the working folder changes later.
    if (base.empty() || base[0] != '/') {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) {
            test_root_error = std::string("no working folder: ") + strerror(errno);
            return 0;
        }
        base = std::string(cwd) + "/" + base;
    }
    std::string pattern = base + "/tavrin-vero-selftest-XXXXXX";
    // mkdtemp replaces the six X's inside pattern itself, which afterwards holds the real path;
    // the error text puts the X's back.
    if (!mkdtemp(pattern.data())) {
        test_root_error = pattern.substr(0, pattern.size() - 6) + "XXXXXX: " + strerror(errno);
        return 0;
    }
    test_root = pattern;
    printf("userdir: test root %s\n", test_root.c_str());
    return 1;
}

std::string settings_path() { return user_data_dir() + "/settings.json"; }

std::string trip_path() {
    if (!trip_path_override.empty()) return trip_path_override;
    return user_data_dir() + "/trip.json";
}

std::string trip_bak_path() {
    if (!trip_path_override.empty()) return trip_path_override + ".bak";
    return user_data_dir() + "/trip.bak.json";
}

std::string photos_dir() {
    std::string d = user_data_dir() + "/photos";
    mkdir_p(d);
    return d;
}

void data_dir_migrate() {
    if (migrate_done) return;
    // Set before the move, so it is tried once per process even if it fails. Files that could not
    // be moved keep the old folder from being deleted, and the next start tries them again.
    migrate_done = 1;
    std::string old_dir = user_dir("APPDATA", "TavrinZoza");
    std::string new_dir = user_dir("APPDATA", "Tavrin Vero");
    if (!file_exists(old_dir)) return;
    int n = dir_move_tree(old_dir, new_dir);
    if (dir_list(old_dir).empty()) file_delete(old_dir);
    if (n > 0) printf("save: moved %d file(s) from %s to %s\n", n, old_dir.c_str(), new_dir.c_str());
}

// A symbolic link is moved as the link itself: its target is never entered, copied or deleted.
static int move_link(const std::string& s, const std::string& d) {
    struct stat st;
    // lstat also sees a dangling link, so whatever already has this name at the destination wins
    // and the source link is dropped, uncounted.
    if (lstat(d.c_str(), &st) == 0) {
        unlink(s.c_str());
        return 0;
    }
    std::string target(4096, '\0');
    ssize_t len = readlink(s.c_str(), target.data(), target.size());
    // A target that fills the buffer may be cut short; the link is then left where it was.
    if (len < 0 || (size_t)len >= target.size()) return 0;
    target.resize((size_t)len);
    if (symlink(target.c_str(), d.c_str()) != 0) return 0;
    unlink(s.c_str());
    return 1;
}

// Merges src into dst and returns how many files and links were moved. Where both hold a file of
// the same name the destination's is kept and the source's deleted: with a and b in src and a in
// dst, the result is 1 and src ends up empty. A source file is deleted only after its copy
// succeeded, so a failed copy leaves it for another attempt.
int dir_move_tree(const std::string& src, const std::string& dst) {
    int n = 0;
    for (const std::string& name : dir_list(src)) {
        std::string s = src + "/" + name, d = dst + "/" + name;
        struct stat st;
        if (lstat(s.c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            n += move_link(s, d);
        } else if (S_ISDIR(st.st_mode)) {
            mkdir_p(d);
            n += dir_move_tree(s, d);
            if (dir_list(s).empty()) file_delete(s);
        } else if (file_exists(d)) {
            file_delete(s);
        } else if (file_copy(s, d)) {
            file_delete(s);
            n++;
        }
    }
    return n;
}

std::string selftest_temp_dir() {
    std::string d = temp_dir() + "/tavrin-lake-selftest";
    // The value becomes one name inside the temporary folder: no separators, no parent steps.
    if (const char* root = getenv("R3D_TEST_ROOT")) {
        std::string tail;
        // At most 64 characters are kept, each one outside letters, digits, "-" and "_" replaced:
        // "../a b" becomes "___a_b". Different values can therefore share a folder.
        for (const char* p = root; *p && tail.size() < 64; ++p) {
            char c = *p;
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_';
            tail += ok ? c : '_';
        }
        d += "-" + tail;
    }
    mkdir_p(d);
    return d;
}

// Closing the descriptor releases the flock. The lock file stays on disk; its presence alone does
// not mean that a copy is running.
void userdir_unlock() {
    if (lock_fd >= 0) close(lock_fd);
    lock_fd = -1;
    lock_dir.clear();
    userdir_locked_out = 0;
}

int userdir_lock() {
    const std::string dir = user_data_dir();
    // A second open of the same file would conflict with this process's own flock, so a lock
    // already held on this folder is simply confirmed. For another folder the old lock is released
    // first.
    if (lock_fd >= 0 && lock_dir == dir) return 1;
    userdir_unlock();
    const int fd = open((dir + "/game.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        printf("save: no lock file in %s; saving without one\n", dir.c_str());
        return 1;
    }
    // LOCK_NB makes the call fail at once instead of waiting for the other copy to end.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        userdir_locked_out = 1;
        printf("save: another copy of the game is using %s; this copy writes no saves\n", dir.c_str());
        return 0;
    }
    lock_fd = fd;
    lock_dir = dir;
    return 1;
}

int userdir_tmp_sweep() {
    // Another copy may be in the middle of a save, and its temporary file must survive.
    if (userdir_locked_out) return 0;
    const std::string dir = user_data_dir();
    int removed = 0;
    for (const std::string& sub : {dir, dir + "/guest", dir + "/handoff"}) {
        // The folder's other writers keep their own files; below it only saves are written.
        const std::string tail = sub == dir ? ".json.tmp" : ".tmp";
        for (const std::string& name : dir_list(sub)) {
            // The main folder loses "trip.json.tmp" but keeps "notes.tmp", which would go in guest
            // or handoff. A name that is nothing but the suffix is kept.
            if (name.size() <= tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
                continue;
            if (unlink((sub + "/" + name).c_str()) == 0) {
                printf("save: removed %s/%s, left by a copy that stopped while saving\n", sub.c_str(), name.c_str());
                ++removed;
            }
        }
    }
    return removed;
}
