// TrueType fonts in the 2D kit: tables, outlines, the rasteriser and text layout.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include "runtime/kit/gfx2d.h"
#include "runtime/kit/ttf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n > (1 << 20)) return 0;
    ttf_reset();
    int32_t slot = gfx2d_font_load_bytes(data, (int32_t)n);
    if (slot < 0) return 0;
    for (int32_t g = 0; g < 4; ++g)
        for (int32_t px : {9, 120}) delete[] ttf_rasterize(slot, g, px);
    gfx2d_font_width(slot, "Tavrin Vero \xC3\xA9", 17);
    gfx2d_font_line_height(slot, 2147483647);
    return 0;
}
