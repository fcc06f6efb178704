// Translation catalogues and the settings file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/lang.h"
#include "ui/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    std::string text((const char*)data, n);
    po_parse(text);
    settings_parse(text);
    return 0;
}
