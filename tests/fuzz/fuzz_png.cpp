// PNG files through both readers: the renderer's and the 2D kit's.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "render3d/gpu/png.h"
#include "runtime/kit/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n > (1 << 22)) return 0;
    uint8_t* px = png_decode(data, (int)n, "fuzz.png");
    free(px);
    gfx2d_png_decode_bytes(data, (int32_t)n);
    fflush(stdout);
    return 0;
}
