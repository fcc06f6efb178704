// Radiance HDR and binary PPM images.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "render3d/gpu/hdr.h"
#include "render3d/gpu/ppm.h"

// The same bytes go to both HDR decoders and the PPM one, and each result is freed at once.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n > (1 << 22)) return 0;
    free(hdr_decode(data, (int)n, "fuzz.hdr"));
    int levels = 0;
    free(hdr_decode_rgb9e5(data, (int)n, "fuzz.hdr", &levels));
    // The last byte picks a factor from 1 to 8, so 13 gives 6.
    int factor = n ? 1 + data[n - 1] % 8 : 1;
    free(ppm_decode(data, (int)n, factor));
    return 0;
}
