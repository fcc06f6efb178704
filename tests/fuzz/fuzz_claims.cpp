// Claim, station, crate, fire, placed-thing, sign and animal messages as host and guest receive them from a peer.
#include <cstddef>
#include <cstdint>

#include "support/claims_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    claims_world::feed(data, n);
    return 0;
}
