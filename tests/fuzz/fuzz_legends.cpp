// The "legend_homes" value of an edited or damaged trip: read, the legends respawned and their signs
// laid, then written back; only the three legend slots take a spot, the value keeps three entries and
// the signs laid again and again stay six Things.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/camp/world_things.h"
#include "game/life/legends.h"
#include "runtime/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    legends_reset();
    legends_load(json_parse(std::string_view((const char*)data, n)));
    for (int i = 3; i < LEGEND_SLOTS; ++i)
        if (legend_has_spot(i) || legend_spots.days[i] != 0) __builtin_trap();
    const Val out = legends_save();
    if (json_len(out) != 3) __builtin_trap();
    json_write(out);
    legend_signs_place();
    int signs = 0;
    for (const Thing* t : thing_list) signs += t && t->kind == 34 && t->active;
    if (signs > 6 || thing_list.size() > 6) __builtin_trap();
    for (Thing* t : thing_list) delete t;
    thing_list.clear();
    return 0;
}
