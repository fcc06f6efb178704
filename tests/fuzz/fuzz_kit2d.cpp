// The 2D kit's state record and sprite text sheet, and the grid geometry over what they hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz_util.h"
#include "runtime/kit/image.h"
#include "runtime/kit/tilemap.h"

// The input is used twice: first as a state record, whose registers then supply the cells, angles
// and distances for the geometry calls, and afterwards as a sprite sheet on disk.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n > (1 << 20)) return 0;
    if (FILE* f = fmemopen((void*)data, n ? n : 1, "rb")) {
        gfx2d_state_load(f);
        fclose(f);
    }
    Cell a{gfx2d_reg_get(0), gfx2d_reg_get(1)}, b{gfx2d_reg_get(2), gfx2d_reg_get(3)};
    int32_t deg = gfx2d_angle_to(a, b);
    gfx2d_move_polar(a, gfx2d_reg_get(4), gfx2d_reg_get(5));
    gfx2d_dir_of(deg);
    gfx2d_angle_diff(gfx2d_reg_get(6), gfx2d_reg_get(7));
    gfx2d_line_cells(a.x, a.y, b.x, b.y);
    gfx2d_map_sight(a.x, a.y, b.x, b.y, '#');
    // The mask keeps path ends within 0 to 127, so 300 becomes 44 and -1 becomes 127; the sight
    // line above takes them unmasked.
    gfx2d_map_path(a.x & 127, a.y & 127, b.x & 127, b.y & 127, '#');
    std::string p = fuzz::write_file("sheet.txt", data, n);
    gfx2d_sprites_load_text(p.c_str());
    return 0;
}
