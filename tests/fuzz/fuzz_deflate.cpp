// DEFLATE streams in their raw, zlib and gzip wrappers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/deflate.h"

// One input goes through all three decoders with the same output buffer and capacity.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n > (1 << 20)) return 0;
    static std::vector<uint8_t> out(1 << 20);
    int32_t len = (int32_t)n;
    // An odd first byte gives the whole 1 MiB; an even one gives a small capacity, so 4 gives 257
    // bytes.
    int32_t cap = n ? (int32_t)(data[0] % 2 ? out.size() : 1 + data[0] * 64) : 16;
    inflate_raw(data, len, out.data(), cap);
    zlib_inflate(data, len, out.data(), cap);
    gzip_inflate(data, len, out.data(), cap);
    return 0;
}
