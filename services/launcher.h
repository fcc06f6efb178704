// The launcher window, the start decision, relaunching the game and the shell stand-ins.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// 1 while this process is the launcher.
extern int in_launcher;

// 1 when an argument after the program path equals text exactly.
int arg_present(const char* text);
int safe_mode_arg();
// 1 when the launcher window opens at start: the start rules in order, the first that applies decides.
int launcher_decide();
int launcher_wanted();
// The launcher's own loop: 0 end the program, 1 play chosen but the child did not start,
// 2 rescue chosen but the child did not start.
int launcher_run();
// What start-up does with the launcher's result: 1 go on in this process, 0 this process is done.
int launcher_result_apply(int result);

// The folder of a path: the text before its last "/" or "\", "." without either.
std::string path_dir(const std::string& path);
// The program's own folder; empty when there is no argument vector.
std::string exe_dir();
int installer_hook_arg();
int update_installed();
// A PowerShell single-quoted literal (kept for the digest and machine-id commands of other platforms).
std::string ps_quote(const std::string& text);
// Opens a web address with the desktop's handler, not waited for; an empty address opens nothing.
int open_in_shell(const std::string& target);
// Starts a new copy of the program with these arguments (an argv list, never a command line),
// sends "app_quit" and sets the quit flag. An empty argument vector of the program starts nothing.
void relaunch(const char* args);
void relaunch_plain();

// The launcher window's state.
struct LauncherState {
    int page;       // 0 main, 1 settings, 2 rescue, 3 crash
    int result;     // -1 none yet, 0 quit, 1 play, 2 rescue
    int child;      // process slot, -1 none
    int exit_code;  // the child's last, shown on the crash page
    int boot_count;
    int frames;  // launcher frames drawn
    uint64_t last_us;
    int backdrop;    // texture, 0 not loaded, -1 none
    int shot_frame;  // R3D_LAUNCHER_SHOT, -1 none
    int update_step, update_failed_frames;
    // An update-test screenshot and its line, taken in the next frame before it is presented, so
    // that the picture shows what the line says.
    const char* update_shot;
    int update_shot_end;
};
extern LauncherState launcher;

void launcher_log(const std::string& text);
void launcher_page_set(int page);
float launcher_frame_dt();
std::string launcher_video_summary();
void launcher_backdrop();
void launcher_page();
void launcher_frame(float dt);
int launcher_play(int rescue);
void launcher_wait_frame();
int launcher_wait_game();
void launcher_key_test();
void launcher_update_test();
