// Task reports, announcements, legend catches, objective reports and the world state's task,
// objectives, side-job and contract sections as host and guest receive them from a peer.
#include <cstddef>
#include <cstdint>

#include "support/progress_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    progress_world::feed(data, n);
    return 0;
}
