// The Vulkan early warm-up's kept lines from the user's cache folder: every line a parse accepts
// writes back to a line that parses to the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "render3d/vk/gvk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n > (1 << 16)) return 0;
    const std::string line(reinterpret_cast<const char*>(data), n);
    GvkWarmEntry e, again;
    if (!gvk_warm_parse(line, &e)) return 0;
    if (e.rank > 4095 || e.variant.empty() || e.ncol > 2 || (e.samples != 1 && e.samples != 2 && e.samples != 4) ||
        e.tex.size() > 32)
        __builtin_trap();
    const std::string out = gvk_warm_line(e);
    if (!gvk_warm_parse(out, &again) || gvk_warm_line(again) != out) __builtin_trap();
    return 0;
}
