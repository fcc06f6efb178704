// The user data folder and the user's standard folders.
#pragma once
#include <string>
#include <vector>

// Replaces the trip file's path when not empty (party hand-over).
extern std::string trip_path_override;

std::string user_dir(const char* var, const std::string& sub);
std::string home_dir();
std::string config_dir(const std::string& sub);
std::string data_dir(const std::string& sub);
std::string cache_dir(const std::string& sub);
std::string temp_dir();
const char* os_name();
const char* arch_name();
std::vector<const char*> program_arg_list();
int playtest_number();

std::string user_data_dir_main();
std::string user_data_dir_playtest();
// The self-test run's data folder: while set, user_data_dir returns it, runs no move of an old
// folder and ignores R3D_PLAYTEST. test_root_error says why it could not be made.
extern std::string test_root;
extern std::string test_root_error;
// A fresh empty folder under the system temp folder, fixed as the test root; 0 when it cannot be made.
int test_root_make();
std::string user_data_dir();
std::string settings_path();
std::string trip_path();
std::string trip_bak_path();
std::string photos_dir();
void data_dir_migrate();
// Set once the one-time move has run in this process (tests clear it).
extern int migrate_done;
int dir_move_tree(const std::string& src, const std::string& dst);
std::string selftest_temp_dir();

// The lock that one running copy of the game holds on its user data folder (flock, so the kernel drops
// it when that copy ends, however it ends). userdir_lock takes it for the current folder: 1 when this
// copy holds it (or the folder cannot hold a lock file), 0 when another copy does; a copy that lost
// the race writes no saves (userdir_locked_out) and removes nothing.
int userdir_lock();
void userdir_unlock();
extern int userdir_locked_out;
// Removes the temporary files a killed copy left beside the saves: "*.json.tmp" in the folder, "*.tmp"
// in guest/ and handoff/; the count removed.
int userdir_tmp_sweep();
