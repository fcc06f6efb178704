// Process entry.
#include <cstdio>

#include "runtime/args.h"

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    for (int i = 0; i < argc; ++i) program_args.push_back(argv[i]);
    printf("r3d: no renderer in this build yet; nothing to show\n");
    return 0;
}
