// Damaged and hostile photo rolls from trip files: the roll stays within 40 entries, species bits
// stay within the ten species, the cover names a photo, files stay inside the photos folder, and
// pricing, sorting, deleting and writing back read nothing out of bounds.
#include <gtest/gtest.h>

#include <string>

#include "game/items/album.h"
#include "game/items/photo_roll.h"
#include "game/trip/trip_file.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/rnd.h"
#include "runtime/userdir.h"
#include "tests/support/tmpdir.h"

namespace {

// Builds a well-formed roll that breaks the limits by its values: 44 photos, negative days, grades
// from -40 to 261, file names that leave the folder, and a number under "why". The mask for i = 10
// is (1 << 10) | 10 = 1034, which has a bit beyond the ten species.
std::string seed_roll() {
    std::string photos;
    for (int i = 0; i < 44; ++i)
        photos += std::string(i ? "," : "") + "{\"day\":" + std::to_string(i - 2) + ",\"hour\":" +
                  std::to_string(i * 997) + ",\"mask\":" + std::to_string((1 << (i % 12)) | i) +
                  ",\"legend\":-1,\"sold\":" + std::to_string(i % 3) + ",\"grade\":" + std::to_string(i * 7 - 40) +
                  ",\"tags\":\"elk\",\"file\":\"" + (i % 2 ? "../x" : "/etc/passwd") + "\",\"why\":7}";
    return "{\"cover\":39,\"photos\":[" + photos + "]}";
}

// Applies one to eight random edits: overwrite a byte, erase up to 15, insert a JSON character, or
// cut the tail. A cut at 0 empties the text, and the loop then stops before it asks for an index
// into nothing.
std::string mutate(const std::string& s) {
    std::string t = s;
    const int flips = 1 + rnd_below(8);
    for (int k = 0; k < flips && !t.empty(); ++k) {
        const int at = rnd_below((int)t.size());
        switch (rnd_below(4)) {
            case 0: t[at] = (char)rnd_below(256); break;
            case 1: t.erase((size_t)at, (size_t)rnd_below(16)); break;
            case 2: t.insert((size_t)at, 1, "{}[]\",:\\0123456789-"[rnd_below(19)]); break;
            default: t.resize((size_t)at); break;
        }
    }
    return t;
}

TEST(PhotoRollFuzz, HostileRollsStayInBounds) {
    tvtest::TmpDir dir("tv-roll-fuzz");
    tvtest::EnvGuard appdata("APPDATA", dir.path.c_str());
    // Stands for the target of "../x" in the seed; deleting photos must leave it in place.
    const std::string outside = dir / "x";
    ASSERT_TRUE(file_write_atomic(outside, "keep"));
    // A fixed seed repeats the same damage and the same deletion order on each run.
    rnd_seed(99);
    for (int round = 0; round < 600; ++round) {
        // Round 0 loads the seed undamaged, so the limits are also tried on text that parses.
        photos_from_json(json_parse(round == 0 ? seed_roll() : mutate(seed_roll())));
        const PhotoRoll& r = photo_roll;
        ASSERT_LE(r.count, PHOTO_ROLL_MAX);
        ASSERT_GE(album_state.cover, -1);
        // With an empty roll this leaves -1 as the one value allowed.
        ASSERT_LT(album_state.cover, r.count);
        for (int i = 0; i < r.count; ++i) {
            EXPECT_EQ(r.mask[i] & ~1023, 0);
            EXPECT_EQ(r.legend[i] & ~1023, 0);
            EXPECT_TRUE(r.file[i].empty() || trip_photo_path_confine(r.file[i]) == r.file[i]) << r.file[i];
            // The price itself is not checked; the call is there for the reads it makes.
            photo_sale_value(i);
        }
        for (int s = 0; s < 3; ++s) {
            album_state.sort = s;
            album_sort();
        }
        Val out = json_object();
        photos_to_json(out);
        json_write(out);
        photos_sell_all();
        while (photo_roll.count > 0) photo_delete(rnd_below(photo_roll.count));
    }
    EXPECT_TRUE(file_exists(outside));
}

}  // namespace
