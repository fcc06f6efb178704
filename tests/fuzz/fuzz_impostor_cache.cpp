// Bake cache files from the user's cache folder: the header and both zlib streams (a single
// texture's file has only the first).
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render3d/models/impostor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n > (1 << 22)) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), n);
    ImpostorCacheHeader c;
    if (!impostor_cache_header(bytes, &c)) return 0;
    // The header promises the data sizes; the streams must fit the file it was checked against.
    if (c.at[1] + c.zlen[1] > n || c.at[0] + c.zlen[0] > c.at[1]) __builtin_trap();
    // A single texture (RGBA8, float, a BC3 chain or the sky's light) has no second atlas; two atlases
    // are never empty.
    const bool single = c.format >= 2;
    if (single != (c.raw[1] == 0) || (single && c.zlen[1] != 0) || c.raw[0] == 0) __builtin_trap();
    for (int k = 0; k < 2; k++) {
        if (c.raw[k] == 0 || c.raw[k] > (1u << 24)) continue;
        std::vector<uint8_t> out(c.raw[k]);
        uLongf got = c.raw[k];
        uncompress(out.data(), &got, data + c.at[k], c.zlen[k]);
    }
    return 0;
}
