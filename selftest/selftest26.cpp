// Test 26: where the player's files live, that this run writes to a folder of its own, and the
// move of an old data folder into a new one.
#include <string>

#include "runtime/files.h"
#include "runtime/userdir.h"
#include "selftest/ledger.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

// Checks where the folders point, then runs one folder merge on real files. user_dir gives the
// player's location and user_data_dir the root this run uses; the first must be absolute, and the
// second must not contain it as text. The merge works on two scratch folders under that root. A
// failed check clears one shared result and the run carries on, so a single run can report several
// failures.
int contains(const std::string& text, const char* part) { return selftest_text_contains(text.c_str(), part); }

// A file that cannot be read gives an empty string, which matches none of the contents expected
// below, so a missing file fails the comparison.
std::string read_or_empty(const std::string& path) {
    std::string text;
    if (!file_read_all(path, &text)) text.clear();
    return text;
}

}  // namespace

int selftest26() {
    const std::string player = user_dir("APPDATA", "Tavrin Vero");
    selftest_say("selftest26: a player's trip lives in " + player);
    // The length is tested first because the drive form reads up to the third character. A leading
    // '/' passes, and so does 'C:/', but only with a forward slash.
    int ok = player.size() >= 3 && (player[0] == '/' || (player[1] == ':' && player[2] == '/'));
    if (!ok) selftest_say("selftest26: not an absolute path");
    if (!contains(player, "Tavrin Vero")) {
        selftest_say("selftest26: does not name 'Tavrin Vero'");
        ok = 0;
    }
    if (contains(player, "/build/") || contains(player, ".app/")) {
        selftest_say("selftest26: inside the build or the bundle");
        ok = 0;
    }

    const std::string root = user_data_dir();
    selftest_say("selftest26: this headless run saves to " + root);
    if (root == player) {
        selftest_say("selftest26: THE SELF-TESTS ARE WRITING TO THE PLAYER'S SAVE");
        ok = 0;
    }
    if (contains(root, player.c_str())) {
        selftest_say("selftest26: the test root is inside the player's directory");
        ok = 0;
    }
    // A miss here fails the test without printing a line of its own.
    if (!contains(trip_path(), root.c_str()) || !contains(settings_path(), root.c_str()) ||
        !contains(photos_dir(), root.c_str()))
        ok = 0;

    // An old folder with a trip, settings and a photo; a new one that already holds its settings.
    const std::string from = root + "/mig_from", to = root + "/mig_to";
    // Leftovers from a run that stopped early would change the move count and the contents
    // compared below.
    selftest_remove_tree(from.c_str());
    selftest_remove_tree(to.c_str());
    mkdir_p(from);
    mkdir_p(to);
    mkdir_p(from + "/photos");
    file_write_atomic(from + "/trip.json", "OLD TRIP");
    file_write_atomic(from + "/settings.json", "OLD SETTINGS");
    file_write_atomic(from + "/photos/one.png", "OLD PHOTO");
    file_write_atomic(to + "/settings.json", "NEW SETTINGS");

    const int moved = dir_move_tree(from, to);
    const std::string trip = read_or_empty(to + "/trip.json");
    const std::string settings = read_or_empty(to + "/settings.json");
    const std::string photo = read_or_empty(to + "/photos/one.png");
    const int left = (int)dir_list(from).size();
    selftest_say("selftest26: moved " + std::to_string(moved) + " file(s); trip '" + trip + "', settings '" + settings +
                 "', photo '" + photo + "', " + std::to_string(left) + " left behind");
    // Three old files give only two moves: the trip and the photo. The settings already in the new
    // folder win, yet the old copy must still be gone, because the old folder has to list as
    // empty.
    if (moved != 2 || trip != "OLD TRIP" || settings != "NEW SETTINGS" || photo != "OLD PHOTO" || left != 0) ok = 0;

    selftest_remove_tree(from.c_str());
    selftest_remove_tree(to.c_str());
    return ok;
}
