// The launcher window, the start decision, relaunching the game and the shell stand-ins.
#pragma once
#include <string>
#include <vector>

// 1 while this process is the launcher.
extern int in_launcher;

// 1 when an argument after the program path equals text exactly.
int arg_present(const char* text);
int safe_mode_arg();
// 1 when the launcher window opens at start.
// The start rules in order; launcher_wanted follows them once the launcher window is built.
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
