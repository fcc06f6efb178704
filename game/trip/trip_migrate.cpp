// Conversion of trip objects of formats 1 to 5, and the rewriter that turns a current file back
// into an older format.
#include <cstdint>

#include "game/trip/maps.h"
#include "game/trip/trip_file.h"
#include "runtime/files.h"
#include "runtime/userdir.h"

// Runs each step from the file's format upwards, so a format 4 trip goes through 4to5 and 5to6;
// formats 1 and 2 both begin at 2to3. A new format needs its own case and a higher loop bound.
void trip_migrate(Val& obj, int v) {
    for (int k = v < 2 ? 2 : v; k <= 5; ++k) {
        switch (k) {
            case 2: trip_migrate_2to3(obj); break;
            case 3: trip_migrate_3to4(obj); break;
            case 4: trip_migrate_4to5(obj); break;
            case 5: trip_migrate_5to6(obj); break;
            default: break;
        }
    }
    json_object_set(obj, "version", json_int(SAVE_VERSION));
}

// Fills in only missing keys. A trip without "world" is assigned to the first registered map, and
// "counts" comes from the lengths of the file's own arrays.
void trip_migrate_2to3(Val& obj) {
    if (!json_object_has(obj, "world")) {
        const std::string home_map = map_list.empty() ? std::string("tavrin") : map_list[0]->key;
        json_object_set(obj, "world", json_int(save_hash(7, home_map)));
    }
    if (!json_object_has(obj, "fp")) json_object_set(obj, "fp", json_int(table_fingerprint()));
    if (!json_object_has(obj, "game")) json_object_set(obj, "game", json_str("tavrin-lake"));
    if (!json_object_has(obj, "counts")) {
        Val counts = json_object();
        json_object_set(counts, "items", json_int(json_len(json_object_get(obj, "inv"))));
        json_object_set(counts, "gear", json_int(json_len(json_object_get(obj, "gear"))));
        json_object_set(obj, "counts", std::move(counts));
    }
}

static int32_t clamp_i32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return (int32_t)v;
}

void trip_migrate_3to4(Val& obj) {
    const Val& inv = json_object_get(obj, "inv");
    if (inv.tag == JSON_ARR && json_len(inv) >= 20) {
        // Read before "inv" is replaced, because inv refers into obj. Entry 19 is taken out, later
        // entries move down one place, and each unit pays 14 into "money": a count of 3 adds 42.
        const int b = json_as_int(json_at(inv, 19));
        Val cut = json_array();
        for (int i = 0; i < json_len(inv); ++i)
            if (i != 19) json_array_push(cut, json_int(json_as_int(json_at(inv, i))));
        json_object_set(obj, "inv", std::move(cut));
        // A hand-edited count must not wrap the purse round to a debt.
        if (b > 0)
            json_object_set(obj, "money", json_int(clamp_i32((int64_t)json_get_int(obj, "money", 0) + 14 * (int64_t)b)));
    }
    const Val& side = json_object_get(obj, "side");
    if (side.tag == JSON_ARR && json_len(side) >= 4) {
        const int s = json_as_int(json_at(side, 2));
        // With 1 or 3 in entry 2, entries 2 and 3 both go back to 0; other values stay.
        if (s == 1 || s == 3) {
            Val a = trip_array_set_copy(side, 2, 0);
            json_object_set(obj, "side", trip_array_set_copy(a, 3, 0));
        }
    }
}

// Sets the 64 x 64 grid in the middle of a 128 x 128 one, with 32 empty cells on each side. Index
// 0 moves to 32 x 128 + 32 = 4128. A map of another length is left alone.
void trip_migrate_4to5(Val& obj) {
    const Val& map = json_object_get(obj, "map");
    if (map.tag != JSON_STR || map.txt.size() != 4096) return;
    std::string grid(128 * 128, '0');
    for (int r = 32; r <= 95; ++r)
        for (int c = 32; c <= 95; ++c)
            if (map.txt[(size_t)((r - 32) * 64 + (c - 32))] == '1') grid[(size_t)(r * 128 + c)] = '1';
    json_object_set(obj, "map", json_str(grid));
}

// Drops pairs 4, 5 and 12, so 38 entries become 32 and pair 6 moves to place 4. The exact length
// test keeps an already shortened array from being cut again.
void trip_quest_pairs_drop(Val& obj, const char* key) {
    const Val& a = json_object_get(obj, key);
    if (a.tag != JSON_ARR || json_len(a) != 38) return;
    Val out = json_array();
    for (int pair = 0; pair < 19; ++pair) {
        if (pair == 4 || pair == 5 || pair == 12) continue;
        json_array_push(out, json_at(a, 2 * pair));
        json_array_push(out, json_at(a, 2 * pair + 1));
    }
    json_object_set(obj, key, std::move(out));
}

void trip_migrate_5to6(Val& obj) {
    trip_quest_pairs_drop(obj, "quests");
    trip_quest_pairs_drop(obj, "party_quests");
    const Val& side = json_object_get(obj, "side");
    if (side.tag == JSON_ARR && json_len(side) == 24) {
        Val cut = json_array();
        for (int i = 0; i < 22; ++i) json_array_push(cut, json_at(side, i));
        json_object_set(obj, "side", std::move(cut));
    }
    const Val& inv = json_object_get(obj, "inv");
    // The index counts in the layout after 3to4; in a format 3 file this was entry 26.
    if (inv.tag == JSON_ARR && json_len(inv) >= 26) json_object_set(obj, "inv", trip_array_set_copy(inv, 25, 0));
}

Val trip_obj_without_key(const Val& obj, const char* key) {
    Val out = json_object();
    for (int i = 0; i < json_len(obj) && i < (int)obj.keys.size(); ++i)
        if (obj.keys[i] != key) json_object_set(out, obj.keys[i], obj.kids[i]);
    return out;
}

// Builds a new array because arr usually refers into the object whose key is then replaced. An
// index outside the array changes nothing.
Val trip_array_set_copy(const Val& arr, int index, int value) {
    Val out = json_array();
    for (int i = 0; i < json_len(arr); ++i)
        json_array_push(out, json_int(i == index ? value : json_as_int(json_at(arr, i))));
    return out;
}

// Puts a 0 back in at place 19 and moves later entries up one, undoing the shift of 3to4 but not
// its payment.
void trip_inv_old_layout(Val& obj) {
    const Val& inv = json_object_get(obj, "inv");
    if (inv.tag != JSON_ARR || json_len(inv) < 20) return;
    Val out = json_array();
    for (int i = 0; i < json_len(inv); ++i) {
        if (i == 19) json_array_push(out, json_int(0));
        json_array_push(out, json_int(json_as_int(json_at(inv, i))));
    }
    json_object_set(obj, "inv", std::move(out));
}

// Only the inventory layout is turned back; other arrays stay as the file has them. Format 1 gets
// no "version", which loading reads as 1. It writes directly, not through trip_write, so the
// backup is not touched.
bool trip_rewrite_as_format(int n) {
    std::string text;
    if (!file_read_all(trip_path(), &text)) return false;
    Val obj = json_parse(text);
    if (n <= 3) trip_inv_old_layout(obj);
    for (const char* key : {"world", "fp", "counts", "game", "version"}) obj = trip_obj_without_key(obj, key);
    if (n > 1) json_object_set(obj, "version", json_int(n));
    return file_write_atomic(trip_path(), json_write(obj)) != 0;
}
