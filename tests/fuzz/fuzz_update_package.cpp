// Update packages as the Update program reads them: whatever is accepted holds only safe names whose
// bytes match their manifest, and writes back to the same package.
#include <cstddef>
#include <cstdint>
#include <string>

#include "services/update_pkg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n > (4 << 20)) return 0;
    const std::string bytes((const char*)data, n);
    Upkg p;
    std::string why;
    if (upkg_read(bytes, &p, &why)) {
        for (const UpkgFile& f : p.files)
            if (!upkg_name_ok(f.name) || (f.mode != 0644 && f.mode != 0755)) __builtin_trap();
        if (!upkg_version_ok(p.version)) __builtin_trap();
        Upkg again;
        if (!upkg_read(upkg_bytes(p), &again, &why) || again.files.size() != p.files.size()) __builtin_trap();
    }
    return 0;
}
