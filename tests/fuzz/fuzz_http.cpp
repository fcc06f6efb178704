// HTTP answers as bytes: the status line, the header lines and the body.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    int h = http_response_from_bytes(data, n);
    if (!h) return 0;
    http_status(h);
    http_status_code(h);
    http_body(h);
    http_body_length(h);
    for (const char* name : {"Content-Type", "content-length", "Location", "", "X"}) http_response_header(h, name);
    http_close(h);
    return 0;
}
