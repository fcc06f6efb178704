#include "services/restart_test.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "render3d/gpu/gpu.h"
#include "runtime/devswitch.h"
#include "runtime/files.h"
#include "services/launcher.h"

static struct {
    int called;
    int relaunched;
} restart_test = {0, 0};

std::string restart_test_dir() {
    const char* t = getenv("TEMP");
    if (!t || !*t) t = getenv("TMPDIR");
    std::string d = t && *t ? t : ".";
    for (char& c : d)
        if (c == '\\') c = '/';
    return d;
}

std::string restart_test_marker_path() { return restart_test_dir() + "/tavrin-lake-restart-test"; }
std::string restart_test_ok_path() { return restart_test_dir() + "/tavrin-lake-restart-ok"; }

void restart_test_tick(int frame) {
    if (!dev_switch_set("R3D_RESTART_AT")) return;
    const std::string marker = restart_test_marker_path();
    if (!restart_test.called) {
        restart_test.called = 1;
        if (file_exists(marker)) {
            if (unlink(marker.c_str()) != 0) rmdir(marker.c_str());
            file_write_atomic(restart_test_ok_path(),
                              std::string("relaunched and running on ") + (gpu_backend == 2 ? "vulkan" : "opengl"));
            printf("restart test: this is the relaunched game - it started, and will not restart again\n");
            restart_test.relaunched = 1;
            return;
        }
    }
    if (restart_test.relaunched || frame != decimal_int(dev_switch_value("R3D_RESTART_AT")) || file_exists(marker)) return;
    file_write_atomic(marker, "1");
    printf("restart test: relaunching at frame %d\n", frame);
    relaunch_plain();
}
