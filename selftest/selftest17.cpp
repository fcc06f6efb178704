// Test 17: map marks: a quick mark at the hiker's spot, a second mark, names, symbols, colours and the
// followed mark across a save, rubbing out the first, and the cap of 32 with its toast.
#include <cstring>
#include <string>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/map.h"
#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_start.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "selftest/report.h"
#include "selftest/selftest.h"
#include "selftest/world.h"

namespace {

// Runs the map's marks through their life on the one shared map_pins list: add, edit, save and
// load, remove, then fill to the cap. Marks are known by index, so removing one shifts those after
// it, and the later checks rely on that. Each stage's result is copied to a local before the next
// one changes the list, and the return combines them. A name asked for beyond the count reads as
// empty, so a lost mark fails a comparison instead of reading a stale slot.
std::string pin_name(int i) { return i >= 0 && i < map_pins.count ? std::string(map_pins.pin[i].name) : std::string(); }

}  // namespace

int selftest17() {
    selftest_enter_play();
    map_pins_clear();
    selftest_spawn_place();
    // A reference to the global list, so its count and marks follow each add, clear and load
    // below.
    MapPins& p = map_pins;

    map_quick_mark();
    const int first = p.count;
    const float qx = p.count > 0 ? p.pin[0].x : 0.0f, qz = p.count > 0 ? p.pin[0].z : 0.0f;
    selftest_say("selftest17: P dropped a mark -> " + selftest_str(p.count) + " at " + selftest_num(qx) + "," +
                 selftest_num(qz) + " named '" + pin_name(0) + "'");
    // Exact equality: the mark has to take the hiker's coordinates unrounded.
    const bool at_hiker = first == 1 && qx == hiker_state.x && qz == hiker_state.z;

    // Symbol, colour and followed index are written straight into the list, giving the save
    // something to carry besides the name and the spot.
    if (p.count > 0) {
        map_pin_rename(0, "Deer pool, six in the morning");
        p.pin[0].icon = 1;
        p.pin[0].colour = 2;
        p.followed = 0;
    }
    const int index = map_pin_add(camp_spawn.x + 200.0f, camp_spawn.z, 3, "Huckleberries");
    selftest_say("selftest17: a second mark -> " + selftest_str(p.count) + " (index " + selftest_str(index) + ")");
    const int second = p.count;

    // The list is emptied between save and load, so marks found afterwards can only have come from
    // the file.
    trip_save();
    map_pins_clear();
    if (!trip_load()) {
        selftest_say("selftest17: no reload");
        return 0;
    }
    // -1 stands in for a missing mark and can match neither the expected symbol 1 nor colour 2.
    const int icon0 = p.count > 0 ? p.pin[0].icon : -1, colour0 = p.count > 0 ? p.pin[0].colour : -1;
    selftest_say("selftest17: reloaded -> " + selftest_str(p.count) + " marks, first '" + pin_name(0) + "' symbol " +
                 selftest_str(icon0) + " colour " + selftest_str(colour0) + " followed " + selftest_str(p.followed));
    // The second mark's spot comes back to the millimetre.
    const bool spot = p.count > 1 && (int)(p.pin[1].x * 1000.0f) == (int)((camp_spawn.x + 200.0f) * 1000.0f) &&
                      (int)(p.pin[1].z * 1000.0f) == (int)(camp_spawn.z * 1000.0f);
    // Checks order as well as content: the renamed mark must still be at 0 and the second at 1, or
    // the followed index would point at the wrong one.
    const bool kept = first == 1 && second == 2 && p.count == 2 && pin_name(0) == "Deer pool, six in the morning" &&
                      icon0 == 1 && colour0 == 2 && p.followed == 0 && pin_name(1) == "Huckleberries";

    // Mark 0 is the followed one, so removing it must reset followed to -1, not pass it to the
    // mark that slides into its place.
    map_pin_remove(0);
    selftest_say("selftest17: rubbed the first out -> " + selftest_str(p.count) + " left, first '" + pin_name(0) +
                 "', followed " + selftest_str(p.followed));
    const bool moved = p.count == 1 && pin_name(0) == "Huckleberries";
    const int followed_after = p.followed;

    // Each refused mark says why, and changes nothing.
    int refused = 0, refused_told = 0;
    // One mark is left, so 31 of these 36 fit and the last 5 must be refused: 1 + 31 = 32.
    for (int i = 0; i < 36; ++i) {
        // Cleared on each pass, so the single line looked for below belongs to this refusal and
        // not an earlier one.
        toast_clear();
        const int before = p.count, icon_before = p.icon;
        // The temporary string ends with this statement, so its pointer is good only during the
        // call.
        const int got = map_pin_add(hiker_state.x, hiker_state.z, 0, std::to_string(i).c_str());
        if (got < 0) {
            ++refused;
            if (toast_lines.count == 1 && toast_lines.text[0] == MAP_PINS_FULL && p.count == before &&
                p.icon == icon_before && std::strcmp(MAP_PINS_FULL, "The map has all the pins it will hold. Clear one first.") == 0)
                ++refused_told;
        }
    }
    selftest_say("selftest17: asked for 37 marks, kept " + selftest_str(p.count) + " (the cap is 32)");
    // Read before the list is cleared below, since the return still needs it.
    const int held = p.count;
    if (refused != refused_told) selftest_say("selftest17: " + selftest_str(refused - refused_told) + " refusals said nothing");

    map_pins_clear();
    file_delete(trip_path());
    return kept && spot && at_hiker && followed_after == -1 && moved && held == 32 && refused == 5 &&
           refused_told == 5;
}
