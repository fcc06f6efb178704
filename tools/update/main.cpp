// The installer's Update program: "patch --silent --old A --delta B --output C" turns a delta package
// into a full one, "apply --silent --waitPid P --package C" installs a full package into the root it
// lives in, beside the version folders.
#include <unistd.h>

#include <string>
#include <vector>

#include "runtime/devswitch.h"
#include "services/launcher.h"
#include "services/update_pkg.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string root = n > 0 ? path_dir(std::string(self, (size_t)n)) : std::string(".");
    if (dev_switch_set("R3D_UPDATE_ROOT")) root = dev_switch_value("R3D_UPDATE_ROOT");
    return upkg_main(args, root);
}
