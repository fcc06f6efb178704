// The ledger self-tests' shared helpers.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "game/trip/home.h"
#include "game/trip/trip_start.h"
#include "render3d/models/world_setup.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "selftest/ledger.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

int selftest_text_contains(const char* text, const char* part) {
    const size_t n = strlen(text), m = strlen(part);
    // A part longer than the text cannot occur in it, and leaving here keeps the unsigned lengths
    // out of the loop.
    if (m > n) return 0;
    // The bound i + m <= n keeps memcmp inside text: 5 bytes searched for 3 tries starts 0, 1 and
    // 2.
    for (size_t i = 0; i + m <= n; ++i)
        if (memcmp(text + i, part, m) == 0) return 1;
    return 0;
}

static int is_link(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so a link whose target is gone still counts as one.
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int selftest_remove_tree(const char* path) {
    const std::string p = path;
    if (is_link(p)) return unlink(p.c_str()) == 0;
    if (!file_exists(p)) return 0;
    for (const std::string& name : dir_list(p)) {
        if (name == "." || name == "..") continue;
        const std::string child = p + "/" + name;
        if (is_link(child)) {
            unlink(child.c_str());
            continue;
        }
        // Opening succeeds only for a directory; the handle is closed before the recursion lists
        // and removes it.
        if (DirList* d = dir_open(child)) {
            dir_close(d);
            selftest_remove_tree(child.c_str());
        } else {
            file_delete(child);
        }
    }
    // By now the children have been dealt with, so a directory should be empty.
    return file_delete(p);
}

void selftest_ledger_clean_up() {
    file_delete(home_path());
    file_delete(home_bak_path());
    file_delete(trip_path());
    file_delete(trip_bak_path());
    home_reset();
    selftest_fresh_trip("tavrin");
}
