// JSON text: parsed, written back and parsed again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    Val v = json_parse(std::string_view((const char*)data, n));
    std::string text = json_write(v);
    Val again = json_parse(text);
    if (json_write(again) != text) __builtin_trap();
    return 0;
}
