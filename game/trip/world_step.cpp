#include "game/trip/world_step.h"



#include "platform/clock.h"
#include "runtime/devswitch.h"

int frame_dt_fixed = 0;
static int frame_dt_init = 0;
static double frame_dt_last = 0.0;

static double now_s() { return (double)clock_us() * 1e-6; }

float frame_dt() {
    double now = now_s();
    if (!frame_dt_init) {
        frame_dt_init = 1;
        frame_dt_fixed = dev_switch_set("R3D_FIXEDDT");
        frame_dt_last = now;
    }
    float dt = (float)(now - frame_dt_last);
    frame_dt_last = now;
    if (frame_dt_fixed) return 1088.0f / 65536.0f;
    if (dt < 0.004f) dt = 0.004f;
    if (dt > 0.05f) dt = 0.05f;
    return dt;
}

// No world to run yet.
void world_step_fixed(float) {}
