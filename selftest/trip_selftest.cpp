// The trip-file test, lines "save: ": a save and a load, every older format migrated, the table
// fingerprint, and the loader's answers to a newer format, another map, a cut file and a file that
// is not a trip. It damages and finally deletes trip.json and trip.bak.json.
#include <cstdio>
#include <string>
#include <vector>

#include "game/hiker/screen_router.h"
#include "game/hud/map.h"
#include "game/items/items.h"
#include "game/quests/quests.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "game/trip/world_step.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "selftest/selftest.h"


// trip_save, then trip.json read whole and parsed.
static Val save_and_read_back() {
    trip_save();
    std::string text;
    if (!file_read_all(trip_path(), &text)) return json_object();
    JP jp{text.data(), 0, (int32_t)text.size(), 0};
    Val obj = json_parse_value(&jp);
    return obj.tag == JSON_OBJ ? obj : json_object();
}

// The changed object over trip.json, with no backup rotated.
static void write_back(const Val& obj) { file_write_atomic(trip_path(), json_write(obj)); }

static Val int_array(const std::vector<int>& values) {
    Val arr = json_array();
    for (int v : values) json_array_push(arr, json_int(v));
    return arr;
}

static void forget_pack() {
    pack_counts[0] = 0;
    money = 0;
    clock_day = 1;
}

int trip_selftest() {
    int pass = 1;
    selftest_fresh_trip("tavrin");
    screen_id = 1;

    // 1. The index-keyed tables the trip file relies on.
    const int fp = table_fingerprint();
    printf("save: format %d, table fingerprint %u (SAVE_FP %d)\n", SAVE_VERSION, (unsigned)fp, SAVE_FP);
    if (fp != SAVE_FP) {
        printf("save: the index-keyed tables changed. If items were only APPENDED, set SAVE_FP to the number above; if "
               "any index MOVED, bump SAVE_VERSION and write the migration first.\n");
        pass = 0;
    }

    // 2. Today's file.
    pack_counts[0] = 5;
    trip_wood = 5;
    money = 123;
    clock_day = 4;
    trip_save();
    forget_pack();
    if (!trip_load()) {
        printf("save: today's file did not load\n");
        return 0;
    }
    printf("save: version %d -> day %d money %d wood %d migrated %d\n", trip_load_status.format, clock_day, money,
           trip_wood, trip_load_status.migrated);
    if (trip_load_status.format != SAVE_VERSION || trip_load_status.migrated || clock_day != 4 || money != 123 ||
        trip_wood != 5)
        pass = 0;

    // 3. Format 2.
    trip_rewrite_as_format(2);
    forget_pack();
    int loaded = trip_load();
    printf("save: a format 2 trip -> loaded %d from %d migrated %d day %d money %d wood %d\n", loaded,
           trip_load_status.format, trip_load_status.migrated, clock_day, money, trip_wood);
    if (!loaded || trip_load_status.format != 2 || !trip_load_status.migrated || clock_day != 4 || money != 123 ||
        trip_wood != 5)
        pass = 0;

    // 4. No "version" key: format 1.
    trip_save();
    trip_rewrite_as_format(1);
    forget_pack();
    loaded = trip_load();
    printf("save: a trip with no version -> loaded %d from %d day %d\n", loaded, trip_load_status.format, clock_day);
    if (!loaded || trip_load_status.format != 1 || clock_day != 4) pass = 0;

    // 5. Format 3 with two fuel cans at the old entry 19.
    clock_day = 4;
    money = 100;
    pack_counts[4] = 3;
    pack_counts[19] = 1;
    side_job_state.state[1] = 1;
    side_job_state.progress[1] = 7;
    Val obj = save_and_read_back();
    trip_inv_old_layout(obj);
    json_object_set(obj, "inv", trip_array_set_copy(json_object_get(obj, "inv"), 19, 2));
    obj = trip_obj_without_key(obj, "fp");
    json_object_set(obj, "version", json_int(3));
    write_back(obj);
    pack_counts[4] = 0;
    pack_counts[19] = 0;
    money = 0;
    loaded = trip_load();
    printf("save: a format 3 trip with 2 fuel cans -> loaded %d from %d money %d rope %d jacket %d rounds %d/%d\n",
           loaded, trip_load_status.format, money, pack_counts[4], pack_counts[19], side_job_state.state[1],
           side_job_state.progress[1]);
    if (!loaded || trip_load_status.format != 3 || money != 128 || pack_counts[4] != 3 || pack_counts[19] != 1 ||
        side_job_state.state[1] != 0 || side_job_state.progress[1] != 0)
        pass = 0;

    // 6. Format 4's 64 x 64 map moves into the middle of the 128 x 128 one.
    std::vector<int> cells_kept(explored_cells ? explored_cells : nullptr,
                                explored_cells ? explored_cells + MAP_CELLS : nullptr);
    obj = save_and_read_back();
    std::string old_map(4096, '0');
    old_map[453] = '1';
    json_object_set(obj, "map", json_str(old_map));
    json_object_set(obj, "version", json_int(4));
    write_back(obj);
    loaded = trip_load();
    int seen = 0, moved_in = 0;
    if (explored_cells) {
        for (int i = 0; i < MAP_CELLS; ++i) seen += explored_cells[i] != 0;
        moved_in = explored_cells[5029] != 0;
    }
    printf("save: a format 4 trip's map -> loaded %d from %d, %d cell seen, moved in %d\n", loaded,
           trip_load_status.format, seen, moved_in);
    if (!loaded || trip_load_status.format != 4 || seen != 1 || !moved_in) pass = 0;
    if (explored_cells && cells_kept.size() == (size_t)MAP_CELLS)
        for (int i = 0; i < MAP_CELLS; ++i) explored_cells[i] = cells_kept[(size_t)i];

    // 7. Format 5 with the deliveries on the board, the side jobs of the time and a supply crate.
    obj = save_and_read_back();
    std::vector<int> quests;
    for (int n = 0; n <= 18; ++n) {
        quests.push_back(1);
        quests.push_back(n);
    }
    std::vector<int> side(24, 0);
    side[22] = 1;
    json_object_set(obj, "quests", int_array(quests));
    json_object_set(obj, "side", int_array(side));
    json_object_set(obj, "inv", trip_array_set_copy(json_object_get(obj, "inv"), 25, 1));
    json_object_set(obj, "version", json_int(5));
    write_back(obj);
    loaded = trip_load();
    const int board = quest_table && quest_table[0].progress == 0 && quest_table[4].progress == 6 &&
                      quest_table[9].progress == 11 && quest_table[15].progress == 18;
    printf("save: a format 5 trip with the deliveries -> loaded %d from %d; the board moved up %d; crate %d\n", loaded,
           trip_load_status.format, board, pack_counts[25]);
    if (!loaded || trip_load_status.format != 5 || !board || pack_counts[25] != 0) pass = 0;

    // 8. A newer format is refused and left on disk.
    if (quest_table)
        for (int i = 0; i < QUEST_COUNT; ++i) quest_table[i].state = quest_table[i].progress = 0;
    clock_day = 4;
    money = 123;
    pack_counts[0] = 5;
    trip_wood = 5;
    trip_save();
    obj = save_and_read_back();
    json_object_set(obj, "version", json_int(7));
    write_back(obj);
    loaded = trip_load();
    const int kept = file_exists(trip_path()) ? 1 : 0;
    printf("save: a newer format -> loaded %d status %d file kept %d\n", loaded ? 1 : 0, trip_load_status.status, kept);
    printf("save: and it says so - \"%s\"\n", trip_load_status.message.c_str());
    if (loaded || trip_load_status.status != 3 || !kept) pass = 0;

    // 9. A trip of a map that is not registered.
    obj = save_and_read_back();
    json_object_set(obj, "world", json_int(474618));
    write_back(obj);
    loaded = trip_load();
    printf("save: another map's trip -> loaded %d status %d\n", loaded, trip_load_status.status);
    if (loaded || trip_load_status.status != 4) pass = 0;

    // 10. A file cut short opens the last good save.
    clock_day = 6;
    money = 77;
    trip_save();
    trip_save();
    file_write_atomic(trip_path(), "{\"day\":6,\"money\":7");
    clock_day = 1;
    money = 0;
    loaded = trip_load();
    printf("save: a truncated file -> loaded %d day %d money %d (\"%s\")\n", loaded, clock_day, money,
           trip_load_status.message.c_str());
    if (!loaded || clock_day != 6 || money != 77) pass = 0;

    // 11. Neither file is a trip.
    file_write_atomic(trip_path(), "not json");
    file_write_atomic(trip_bak_path(), "not json either");
    loaded = trip_load();
    printf("save: a file that is not a trip -> loaded %d status %d\n", loaded, trip_load_status.status);
    if (loaded || trip_load_status.status != 2) pass = 0;

    // 12. Both files go.
    file_delete(trip_path());
    file_delete(trip_bak_path());
    return pass;
}
