// A trip's photo roll as another player's or an edited trip hands it over: read, priced, sorted,
// deleted from and written back; the roll stays within 40 and its files inside the photos folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/items/album.h"
#include "game/items/photo_roll.h"
#include "game/trip/trip_file.h"
#include "runtime/json.h"
#include "runtime/userdir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    static bool ready = false;
    if (!ready) {
        setenv("APPDATA", "/tmp/tv-fuzz-photos", 1);
        ready = true;
    }
    photos_from_json(json_parse(std::string_view((const char*)data, n)));
    const PhotoRoll& r = photo_roll;
    if (r.count < 0 || r.count > PHOTO_ROLL_MAX) __builtin_trap();
    if (album_state.cover < -1 || album_state.cover >= r.count) __builtin_trap();
    for (int i = 0; i < r.count; ++i) {
        if (!r.file[i].empty() && trip_photo_path_confine(r.file[i]) != r.file[i]) __builtin_trap();
        if (r.mask[i] & ~1023) __builtin_trap();
        photo_sale_value(i);
    }
    for (int s = 0; s < 3; ++s) {
        album_state.sort = s;
        album_sort();
    }
    Val out = json_object();
    photos_to_json(out);
    json_write(out);
    while (photo_roll.count > 0) photo_delete(photo_roll.count / 2);
    return 0;
}
