/*
 * Decides whether a start opens the launcher, turns the launcher's result into what this process
 * does next, and starts other programs. The decision reads arguments first, then developer
 * switches, then the count of unfinished starts, and last the player's setting. Children are
 * spawned with an argument list and their slot is released at once, so nothing here waits for
 * them.
 */
#include "services/launcher.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/process.h"
#include "runtime/app.h"
#include "runtime/args.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "services/boot_counter.h"
#include "services/telemetry.h"
#include "ui/settings.h"

int in_launcher = 0;

int arg_present(const char* text) {
    for (size_t i = 1; i < program_args.size(); ++i)
        if (program_args[i] && strcmp(program_args[i], text) == 0) return 1;
    return 0;
}

int safe_mode_arg() { return app_safe_mode_arg((int)program_args.size(), program_args.data()); }

int launcher_decide() {
    // The launcher passes this to the game it starts, which keeps that child from opening a
    // launcher of its own.
    if (arg_present("--play")) return 0;
    if (arg_present("--safe-mode")) return 0;
    // Once set, this switch settles the matter: any value but "launcher" gives 0 and the rules
    // below are not reached.
    if (dev_switch_set("R3D_GAME")) return strcmp(dev_switch_value("R3D_GAME"), "launcher") == 0;
    if (dev_switch_set("R3D_NO_LAUNCHER") || dev_switch_set("R3D_SAFE") || dev_switch_set("R3D_AT") ||
        dev_switch_set("R3D_FLY"))
        return 0;
    if (dev_switch_set("R3D_PLAYTEST") && decimal_int(dev_switch_value("R3D_PLAYTEST")) > 0) return 0;
    // Two unfinished starts bring the launcher up even when the player has hidden it.
    if (boot_count_read() > 1) return 1;
    return settings_launcher_flag();
}

int launcher_wanted() { return launcher_decide(); }

int launcher_result_apply(int result) {
    if (result == 0) return 0;
    if (result == 2) {
        safe_mode = 1;
        return 1;
    }
    // With renderer 1 chosen, play moves to a new process and this one ends. When safe mode is
    // already on, it goes on here instead.
    if (safe_mode == 0 && settings_renderer == 1) {
        relaunch("--play");
        return 0;
    }
    return 1;
}

std::string path_dir(const std::string& path) {
    size_t k = path.find_last_of("/\\");
    if (k == std::string::npos) return ".";
    return path.substr(0, k);
}

// The folder of the running executable itself: a program found through PATH or started from
// another working folder still finds what lies beside it.
std::string exe_dir() {
    const std::string& exe = program_exe_path();
    if (exe.empty()) return "";
    return path_dir(exe);
}

int installer_hook_arg() { return app_installer_hook((int)program_args.size(), program_args.data()); }

int update_installed() {
    // The switch stands in for an installed copy; otherwise an Update entry must lie one level
    // above the program's folder.
    if (dev_switch_set("R3D_UPDATE_ROOT")) return 1;
    std::string d = exe_dir();
    return !d.empty() && file_exists(d + "/../Update");
}

std::string ps_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        // A quote inside the literal is doubled: it's becomes 'it''s'.
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

static const char* const kOpener = "/usr/bin/xdg-open";

int open_in_shell(const std::string& target) {
    if (target.empty()) return 0;
    // Tested before spawning, so a desktop without the opener gives 0 and a printed line.
    if (access(kOpener, X_OK) != 0) {
        printf("launcher: no desktop opener for %s\n", target.c_str());
        return 0;
    }
    int slot = process_spawn(kOpener, {target});
    printf("launcher: opening %s\n", target.c_str());
    if (slot >= 0) process_release(slot);
    return slot >= 0;
}

void relaunch(const char* args) {
    if (!program_args.empty()) {
        // The text is cut at runs of spaces and quotes have no meaning, so one argument cannot
        // contain a space.
        std::vector<std::string> list;
        const char* p = args ? args : "";
        while (*p) {
            while (*p == ' ') ++p;
            const char* s = p;
            while (*p && *p != ' ') ++p;
            if (p > s) list.emplace_back(s, (size_t)(p - s));
        }
        // The running executable's own path, so the copy sees the same program path.
        const std::string& self = program_exe_path();
        int slot = process_spawn(self.empty() ? std::string("/proc/self/exe") : self, list);
        if (slot >= 0) process_release(slot);
        telemetry_app_quit("restart");
    }
    // Set even when the spawn failed: a caller must expect this process to end.
    quit_flag = 1;
}

void relaunch_plain() { relaunch(""); }
