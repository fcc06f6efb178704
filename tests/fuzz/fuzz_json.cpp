// JSON text: parsed, written back and parsed again; the strict check over the text, and the written
// text always passes it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    json_text_whole(std::string_view((const char*)data, n));
    Val v = json_parse(std::string_view((const char*)data, n));
    std::string text = json_write(v);
    if (!json_text_whole(text)) __builtin_trap();
    Val again = json_parse(text);
    if (json_write(again) != text) __builtin_trap();
    return 0;
}
