#include "services/launcher.h"

#include <cstdio>

#include "runtime/app.h"

// The launcher is not in the build: it never opens, and a relaunch cannot start a new copy.
int launcher_wanted() { return 0; }

int launcher_run() { return 1; }

void relaunch(const char*) {
    printf("launcher: cannot start a new copy in this build\n");
    quit_flag = 1;
}
