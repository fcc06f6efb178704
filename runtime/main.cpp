// Process entry.
#include <cstdio>

#include "runtime/app.h"
#include "runtime/pack.h"

int main(int argc, char** argv) {
    // Line-buffered, so that every log line is out before a crash.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // Packs and the splash come first, before anything reads a file; an installer hook opens nothing.
    if (!app_installer_hook(argc, argv)) resources_init();
    return program_main(argc, argv);
}
