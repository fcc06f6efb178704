// Pack files: mounted from disk, then looked up.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include "fuzz_util.h"
#include "runtime/pack.h"

// The input is mounted as the only pack, and every name found must point into that pack's own
// bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n > (4 << 20)) return 0;
    std::string p = fuzz::write_file("t.kpak", data, n);
    // Starting from an empty table puts this pack at index 0, which the range check below relies
    // on.
    packs_reset();
    if (pack_mount(p)) {
        for (const char* name : {"assets/a.txt", "", "a", "zzzz", "./assets/kit/font.png"}) {
            int64_t size = 0;
            const uint8_t* d = pack_data(name, &size);
            if (d && (d < pack_table.base[0] || d + size > pack_table.base[0] + pack_table.len[0])) __builtin_trap();
        }
    }
    packs_reset();
    return 0;
}
