// Matchmaker answers: the body after a status line's worth of bytes, read as the client reads the
// room, join and poll answers (without dialling).
#include <cstddef>
#include <cstdint>
#include <string>

#include "party/join_codes.h"
#include "party/matchmaker.h"
#include "party/relay.h"
#include "runtime/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n < 1) return 0;
    const int status = data[0] & 1 ? 200 : 404;
    const std::string body((const char*)data + 1, n - 1);
    Val answer;
    if (!matchmaker_answer(status, body.c_str(), &answer)) return 0;
    room_code_valid(json_get_text(answer, "code"));
    matchmaker_read_relay(answer);
    net_parse_address(json_get_text(answer, "host"));
    net_parse_address(json_get_text(answer, "local"));
    const Val& guests = json_object_get(answer, "guests");
    mm_guests_seen.clear();
    if (guests.tag == JSON_ARR)
        for (const Val& g : guests.kids) matchmaker_punch_guests(json_get_text(g, "pub"), json_get_text(g, "local"));
    punch_clear();
    relay_addr = NetAddr{0, 0};
    return 0;
}
