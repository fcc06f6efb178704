// The trip file: header and key order, the backup rule, the checks and their statuses, loading with
// the backup fallback, the format conversions, photo paths, and a save killed at any moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/trip/game_start.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "party/net_role.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "tests/support/tmpdir.h"
#include "tests/support/trip_folder.h"

namespace {

// Checks the trip file by working on a real temporary user folder. A test either sets the game's
// globals, saves and inspects the text, or writes a text by hand, loads it and inspects the
// globals and trip_load_status. When the checks are called directly, trip_text_check comes first
// because it fills the value trip_version_check judges; trip_load runs the whole path, backup
// included. The conversion tests skip the disk and call the steps on JSON values. The globals
// outlive a test, so several tests reset them before loading, which proves that a value came from
// the file.
struct TripFileTest : ::testing::Test {
    tvtest::TmpDir dir{"tv-trip"};
    tvtest::EnvGuard appdata{"APPDATA", nullptr};
    tvtest::EnvGuard dev{"R3D_DEV", nullptr};
    void SetUp() override { tvtest::trip_folder_setup(dir); }
    std::string data() const { return user_data_dir(); }
    std::string read(const std::string& path) const {
        std::string s;
        // The result is ignored, so a file that cannot be read shows up as a wrong text in the
        // caller's comparison.
        file_read_all(path, &s);
        return s;
    }
    // A failed ASSERT leaves just this helper; the calling test is marked failed but runs on.
    void write(const std::string& path, const std::string& text) const { ASSERT_TRUE(file_write_atomic(path, text)); }
};

std::vector<std::string> keys_of(const Val& o) { return o.keys; }

int index_of(const std::vector<std::string>& keys, const std::string& k) {
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == k) return (int)i;
    // A missing key gives -1, which fails the order test below wherever that key stands on the
    // right of the comparison.
    return -1;
}

TEST(TripHash, NameHashAndFolding) {
    EXPECT_EQ(save_hash(7, ""), 7);
    // A letter folds in as h * 131 + byte, modulo 1000003: from 7 the value goes to 1033 after
    // "t", 135420 after "a", 740087 after "v" and ends at 902799, the "world" number of the trip
    // header.
    EXPECT_EQ(save_hash(7, "tavrin"), 902799);
    EXPECT_NE(save_hash(7, "tavrin"), save_hash(7, "videz"));
    // 17 * 131 + 65 is 2292, still below the modulus.
    EXPECT_EQ(save_hash_int(17, 65), (17 * 131 + 65) % 1000003);
    // Bytes above 127 fold as unsigned values.
    EXPECT_EQ(save_hash(0, "\xff"), 255);
}

TEST_F(TripFileTest, HeaderAndGroupsInOrderWithEncodings) {
    clock_day = 4;
    // Fractions are stored as whole thousandths: 8.5 hours becomes 8500 and the yaw of -1.25
    // becomes -1250.
    clock_hour = 8.5f;
    hiker_state.yaw = -1.25f;
    money = 55;
    trip_save();
    EXPECT_EQ(saved_trip_present, 1);
    const std::string text = read(trip_path());
    // rfind with position 0 tests the start of the text only. The number after "fp" is left open
    // because it follows the game's tables.
    ASSERT_EQ(text.rfind("{\"version\":6,\"game\":\"tavrin-lake\",\"world\":902799,\"fp\":", 0), 0u) << text;
    EXPECT_NE(text.find("\"counts\":{\"items\":65,\"gear\":17,\"quests\":16,\"side\":11,\"species\":10,\"stations\":6},"
                        "\"day\":4,\"hours\":8500,"),
              std::string::npos)
        << text;
    const Val v = json_parse(text);
    EXPECT_EQ(json_get_int(v, "yaw", 0), -1250);
    EXPECT_EQ(json_get_int(v, "money", 0), 55);
    const auto keys = keys_of(v);
    // Each group follows the one before, and the writers of other modules sit in their places.
    const char* order[] = {"counts", "day", "moon", "picked", "party_rep", "wx", "ev_cur", "x", "warmth", "inv",
                           "money", "rep", "swim", "hand", "gear", "wood", "dist", "fed_mask"};
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i)
        EXPECT_LT(index_of(keys, order[i - 1]), index_of(keys, order[i])) << order[i - 1] << " " << order[i];
    // Several modules write into the same object; if two picked the same name, a lookup could
    // return just one of the values.
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = i + 1; j < keys.size(); ++j) EXPECT_NE(keys[i], keys[j]);
    // No horse, no rowboat and no pending run: their keys are left out.
    for (const char* k : {"horse_own", "horse_food", "boat_own", "run_pending", "ring_x"}) EXPECT_EQ(index_of(keys, k), -1) << k;
}

TEST_F(TripFileTest, BackupKeepsThePreviousGoodTrip) {
    clock_day = 2;
    trip_save();
    const std::string first = read(trip_path());
    // The second save turns the first file into the backup, so the backup is one save behind.
    clock_day = 3;
    trip_save();
    EXPECT_EQ(read(trip_bak_path()), first);
    EXPECT_NE(read(trip_path()), first);

    // A short file never becomes the backup.
    write(trip_path(), "{\"day\":1}");
    trip_save();
    EXPECT_EQ(read(trip_bak_path()), first);

    // Nor does a long damaged one: after a recovery the backup is the only good copy.
    const std::string good = read(trip_path());
    write(trip_bak_path(), good);
    // The trip file is now half a trip while the backup is whole. Loading recovers from the backup
    // but leaves the damaged file in place, so the next save must not copy it over the backup.
    write(trip_path(), good.substr(0, good.size() / 2));
    ASSERT_TRUE(trip_load());
    EXPECT_EQ(trip_load_status.message, "The trip file was damaged; the last good save was opened instead.");
    trip_save();
    EXPECT_EQ(read(trip_bak_path()), good);
    // These are long enough to pass a length test, and two of them have balanced brackets. They
    // still must not replace the backup: plain text, an array, and an object without trip keys.
    for (const std::string& junk : {std::string(40, 'x'), "[" + std::string(40, '1') + "]", "{\"a\":\"" + std::string(40, 'b') + "\"}"}) {
        write(trip_bak_path(), good);
        write(trip_path(), junk);
        trip_save();
        EXPECT_EQ(read(trip_bak_path()), good) << junk;
    }
}

TEST_F(TripFileTest, GuestWritesNoTripFile) {
    write(trip_path(), "{\"version\":6,\"day\":9}");
    party_mode = 2;
    // The characters outside letters and digits are dropped, so this key names evil.json, and
    // "k3y-1" below names k3y1.json.
    party_key = "../../evil";
    trip_save();
    party_key = "k3y-1";
    trip_save();
    // Put back before the checks, so a failure cannot leave later tests in guest mode.
    party_mode = 0;
    EXPECT_EQ(read(trip_path()), "{\"version\":6,\"day\":9}");
    // Only letters and digits name the file, so a key cannot leave the guest folder.
    EXPECT_FALSE(file_exists(data() + "/evil.json"));
    EXPECT_TRUE(file_exists(data() + "/guest/evil.json"));
    // A guest's file holds the pack but no format number.
    const Val g = json_parse(read(data() + "/guest/k3y1.json"));
    EXPECT_TRUE(json_object_has(g, "inv"));
    EXPECT_FALSE(json_object_has(g, "version"));
    party_key.clear();
}

TEST_F(TripFileTest, ChecksGiveTheirStatusAndMessage) {
    struct Case {
        const char* text;  // null: no file
        bool ok;
        // 0 accepted, 1 no file, 2 damaged or not a trip, 3 a newer format, 4 another map.
        int status;
        const char* message;
    } cases[] = {
        {nullptr, false, 1, ""},
        {"{", false, 2, "That trip file is incomplete."},
        {"not json", false, 2, "That trip file is incomplete."},
        {"{\"day\":5,\"inv\":[1,2", false, 2, "That trip file is incomplete."},
        {"{\"a\":\"}\"", false, 2, "That trip file is incomplete."},
        {"[1,2,3]", false, 2, "That trip file could not be read."},
        {"{\"money\":3}", false, 2, "That trip file could not be read."},
        {"{\"version\":0,\"day\":1}", false, 2, "That trip file could not be read."},
        {"{\"version\":-3}", false, 2, "That trip file could not be read."},
        {"{\"version\":7,\"day\":3}", false, 3,
         "This trip was saved by a newer version of the game (format 7; this one reads 6). Update the game to open it."},
        {"{\"version\":6,\"world\":282111}", false, 4, "That trip was taken on a different map."},
        {"{\"version\":6,\"world\":12345}", false, 4, "That trip was taken on a different map."},
        {"{\"version\":6,\"world\":902799}", true, 0, ""},
        {"{\"version\":6}", true, 0, ""},
        {"{\"day\":5,\"money\":77}", true, 0, ""},
    };
    for (const Case& c : cases) {
        // Without this the row with no file would see the text of an earlier row.
        file_delete(trip_path());
        if (c.text) write(trip_path(), c.text);
        Val v;
        // The version check runs only on a value the text check has filled. An accepted row must
        // also wipe the status and message that the refused row before it left.
        bool ok = trip_text_check(trip_path(), &v) && trip_version_check(v);
        EXPECT_EQ(ok, c.ok) << (c.text ? c.text : "(none)");
        EXPECT_EQ(trip_load_status.status, c.status) << (c.text ? c.text : "(none)");
        EXPECT_EQ(trip_load_status.message, c.message) << (c.text ? c.text : "(none)");
    }
    // 282111 is save_hash(7, "videz"), so the map can be named. 12345 below matches no known map,
    // and the name left from this check must be gone by then.
    write(trip_path(), "{\"version\":6,\"world\":282111}");
    Val v;
    ASSERT_TRUE(trip_text_check(trip_path(), &v));
    trip_version_check(v);
    EXPECT_EQ(trip_load_status.foreign_map, "videz");
    write(trip_path(), "{\"version\":6,\"world\":12345}");
    ASSERT_TRUE(trip_text_check(trip_path(), &v));
    trip_version_check(v);
    EXPECT_EQ(trip_load_status.foreign_map, "");
}

TEST_F(TripFileTest, FormatOneLoadsThroughEveryStepAndSavesAsSix) {
    // A text without "version" counts as format 1.
    write(trip_path(), "{\"day\":5,\"money\":77}");
    ASSERT_TRUE(trip_load());
    EXPECT_EQ(trip_load_status.status, 0);
    EXPECT_EQ(trip_load_status.format, 1);
    EXPECT_EQ(trip_load_status.migrated, 1);
    EXPECT_EQ(clock_day, 5);
    EXPECT_EQ(money, 77);
    // No "inv": the starting pack of the reset stays.
    EXPECT_EQ(pack_counts[5], 2);
    // The file keeps its format until the next save.
    EXPECT_EQ(read(trip_path()), "{\"day\":5,\"money\":77}");
    trip_save();
    const Val v = json_parse(read(trip_path()));
    EXPECT_EQ(json_get_int(v, "version", 0), 6);
    EXPECT_EQ(json_as_text(json_object_get(v, "game")), "tavrin-lake");
    EXPECT_EQ(json_get_int(v, "world", 0), 902799);
    EXPECT_EQ(json_get_int(v, "day", 0), 5);
}

TEST_F(TripFileTest, NewerFormatIsRefusedWithoutTryingTheBackup) {
    trip_save();
    // With a good backup at hand, the refusal shows that the loader chose not to use it. Opening
    // an older trip instead would let the next save overwrite the newer one.
    write(trip_bak_path(), read(trip_path()));
    write(trip_path(), "{\"version\":7,\"day\":3}");
    clock_day = 11;
    EXPECT_FALSE(trip_load());
    EXPECT_EQ(trip_load_status.status, 3);
    // A refused load leaves the running trip as it was.
    EXPECT_EQ(clock_day, 11);
    EXPECT_EQ(read(trip_path()), "{\"version\":7,\"day\":3}");
}

TEST_F(TripFileTest, DamagedTripFallsBackToTheBackup) {
    clock_day = 6;
    money = 123;
    trip_save();
    const std::string good = read(trip_path());
    write(trip_bak_path(), good);
    // Three kinds of damage: no JSON at all, a trip missing its last seven characters, and
    // balanced brackets whose root is not an object.
    for (const std::string& bad : {std::string("not json"), good.substr(0, good.size() - 7), std::string("[]")}) {
        write(trip_path(), bad);
        // After the reset, day 6 and money 123 can only come from the backup.
        trip_state_reset();
        ASSERT_TRUE(trip_load()) << bad;
        // A recovery counts as success; the message alone tells the player that the backup was
        // opened.
        EXPECT_EQ(trip_load_status.status, 0);
        EXPECT_EQ(trip_load_status.message, "The trip file was damaged; the last good save was opened instead.");
        EXPECT_EQ(clock_day, 6);
        EXPECT_EQ(money, 123);
    }
    // Both damaged: refused, nothing reset.
    write(trip_bak_path(), "{\"da");
    write(trip_path(), "{\"da");
    clock_day = 9;
    EXPECT_FALSE(trip_load());
    EXPECT_EQ(trip_load_status.status, 2);
    // The text on its own would be called incomplete. With both files damaged the message is the
    // general one.
    EXPECT_EQ(trip_load_status.message, "That trip file could not be read.");
    EXPECT_EQ(clock_day, 9);
    // No file at all.
    file_delete(trip_path());
    // The damaged backup is still in the folder, yet the status reports the missing trip file.
    EXPECT_FALSE(trip_load());
    EXPECT_EQ(trip_load_status.status, 1);
}

TEST_F(TripFileTest, ReadersGiveDefaultsAndRangeCheckLists) {
    // Short lists, missing keys and a key of the wrong type: "party_key" is a number and must read
    // as empty text.
    write(trip_path(), "{\"version\":6,\"inv\":[3,4],\"gear\":[2],\"swim\":1,\"hand\":-1,\"party_key\":5}");
    ASSERT_TRUE(trip_load());
    EXPECT_EQ(pack_counts[0], 3);
    EXPECT_EQ(pack_counts[1], 4);
    EXPECT_EQ(pack_counts[5], 0);  // "inv" replaces the whole pack
    EXPECT_EQ(trip_wood, 3);       // the firewood counter follows the pack
    EXPECT_EQ(gear_tiers[0], 2);
    // The file gives one tier; the second keeps the value of a fresh trip, unlike the pack, where
    // missing entries become 0.
    EXPECT_EQ(gear_tiers[1], 1);
    EXPECT_EQ(money, 40);
    EXPECT_FLOAT_EQ(needs.food, 70.0f);
    EXPECT_FLOAT_EQ(clock_hour, 8.0f);
    EXPECT_EQ(hiker_state.swimming, 1);
    EXPECT_FLOAT_EQ(hiker_state.breath, 45.0f);
    EXPECT_EQ(party_key, "");
    std::string big = "{\"version\":6,\"inv\":[";
    // With the closing 0 this makes 101 entries for a pack of 65, so the reader has to stop after
    // entry 64.
    for (int i = 0; i < 100; ++i) big += std::to_string(i) + ",";
    big += "0]}";
    write(trip_path(), big);
    ASSERT_TRUE(trip_load());
    EXPECT_EQ(pack_counts[64], 64);

    // An event number outside the five reads as none, and only whole numbers in "picked" name a
    // branch or a bush.
    Thing bush0{}, bush5{};
    // Both bushes start inactive, so the 1 expected for bush0 shows that loading brings back what
    // is not listed. Its id is 0, the number "x" would give if text were read as an integer.
    bush0.kind = bush5.kind = 5;
    bush5.id = 5;
    thing_list = {&bush0, &bush5};
    write(trip_path(), "{\"version\":6,\"ev_cur\":12,\"ev_left\":4,\"picked\":[\"x\",5]}");
    ASSERT_TRUE(trip_load());
    // The out-of-range number is dropped on its own; "ev_left" beside it is still taken.
    EXPECT_EQ(valley_event.cur, -1);
    EXPECT_EQ(valley_event.left, 4);
    EXPECT_EQ(bush0.active, 1);
    EXPECT_EQ(bush5.active, 0);
    // The list points at locals of this test and must be emptied before they go.
    thing_list.clear();
}

TEST(TripMigrate, StepsChangeOnlyTheOldShapes) {
    // Builds n entries of 1, with entries 19 and 20 set apart because the 3 to 4 step removes the
    // first and moves the second into its place.
    auto inv_of = [](int n, int at19, int at20) {
        Val a = json_array();
        for (int i = 0; i < n; ++i) json_array_push(a, json_int(i == 19 ? at19 : (i == 20 ? at20 : 1)));
        return a;
    };
    struct Case {
        // A removed can pays 14: two cans and 7 give 35, and three without a "money" key give 42.
        // The last row would come to 3400000000 and stops at the int ceiling.
        int cans, money_in;
        bool has_money;
        int money_out;
    } cases[] = {
        {2, 7, true, 35},
        {0, 7, true, 7},
        {3, 0, false, 42},
        {100000000, 2000000000, true, 2147483647},
    };
    for (const Case& c : cases) {
        Val o = json_object();
        json_object_set(o, "inv", inv_of(66, c.cans, 9));
        if (c.has_money) json_object_set(o, "money", json_int(c.money_in));
        trip_migrate_3to4(o);
        EXPECT_EQ(json_len(json_object_get(o, "inv")), 65);
        // The 9 that stood at entry 20 has slid down to 19.
        EXPECT_EQ(json_as_int(json_at(json_object_get(o, "inv"), 19)), 9);
        EXPECT_EQ(json_get_int(o, "money", -1), c.cans > 0 || c.has_money ? c.money_out : -1) << c.cans;
    }
    // The second side job is cleared when taken (1) or ready (3), kept otherwise.
    for (int state : {0, 1, 2, 3}) {
        Val o = json_object();
        Val side = json_array();
        // A side job takes two numbers, so the second job is entries 2 and 3. State 1 turns
        // 5,6,1,8 into 5,6,0,0, while state 2 leaves the four as they are.
        for (int v : {5, 6, state, 8, 9, 9}) json_array_push(side, json_int(v));
        json_object_set(o, "side", side);
        trip_migrate_3to4(o);
        const Val& s = json_object_get(o, "side");
        const bool clear = state == 1 || state == 3;
        EXPECT_EQ(json_as_int(json_at(s, 2)), clear ? 0 : state);
        EXPECT_EQ(json_as_int(json_at(s, 3)), clear ? 0 : 8);
        EXPECT_EQ(json_as_int(json_at(s, 0)), 5);
    }

    Val m = json_object();
    // A 64 by 64 grid with its first and last cells marked; 63 * 64 + 63 is 4095, the final
    // character.
    std::string old(4096, '0');
    old[0] = '1';
    old[63 * 64 + 63] = '1';
    json_object_set(m, "map", json_str(old));
    trip_migrate_4to5(m);
    const std::string& grid = json_as_text(json_object_get(m, "map"));
    ASSERT_EQ(grid.size(), 16384u);
    // The old grid sits in the middle of a 128 by 128 one, shifted by 32 both ways: cell 0,0 lands
    // on 32,32 and cell 63,63 on 95,95.
    EXPECT_EQ(grid[32 * 128 + 32], '1');
    EXPECT_EQ(grid[95 * 128 + 95], '1');
    EXPECT_EQ(grid[0], '0');
    // Exactly two marks show that the cells were moved, not enlarged.
    EXPECT_EQ(std::count(grid.begin(), grid.end(), '1'), 2);
    Val other = json_object();
    // One character short of a full grid, so the step leaves it alone.
    json_object_set(other, "map", json_str(std::string(4095, '1')));
    trip_migrate_4to5(other);
    EXPECT_EQ(json_as_text(json_object_get(other, "map")).size(), 4095u);

    Val q = json_object();
    Val quests = json_array(), side = json_array();
    // Entries hold their own index, which lets the result show where each one came from.
    for (int i = 0; i < 38; ++i) json_array_push(quests, json_int(i));
    for (int i = 0; i < 24; ++i) json_array_push(side, json_int(i));
    json_object_set(q, "quests", quests);
    json_object_set(q, "party_quests", json_array());
    json_object_set(q, "side", side);
    json_object_set(q, "inv", inv_of(65, 0, 0));
    json_object_set(json_object_get(q, "inv"), "x", json_int(0));
    trip_migrate_5to6(q);
    const Val& nq = json_object_get(q, "quests");
    ASSERT_EQ(json_len(nq), 32);
    std::vector<int> pairs;
    // A quest is a pair of numbers. Halving the first gives its old place: 38 entries were 19
    // quests, and old places 4, 5 and 12 are gone, leaving 16.
    for (int i = 0; i < 32; i += 2) pairs.push_back(json_as_int(json_at(nq, i)) / 2);
    EXPECT_EQ(pairs, (std::vector<int>{0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18}));
    EXPECT_EQ(json_len(json_object_get(q, "party_quests")), 0);
    // One side job of two numbers is removed, so 24 becomes 22.
    EXPECT_EQ(json_len(json_object_get(q, "side")), 22);
    // inv_of put 1 here; the step empties this slot.
    EXPECT_EQ(json_as_int(json_at(json_object_get(q, "inv"), 25)), 0);

    Val one = json_object();
    json_object_set(one, "day", json_int(2));
    json_object_set(one, "inv", inv_of(3, 0, 0));
    trip_migrate(one, 1);
    EXPECT_EQ(json_get_int(one, "version", 0), 6);
    EXPECT_EQ(json_get_int(one, "world", 0), 902799);
    EXPECT_EQ(json_get_int(one, "fp", 0), table_fingerprint());
    EXPECT_EQ(json_as_text(json_object_get(one, "game")), "tavrin-lake");
    // The counts are the lengths of the lists in this object, not of the game's tables: three pack
    // entries, and 0 for the gear list it lacks.
    EXPECT_EQ(json_write(json_object_get(one, "counts")), "{\"items\":3,\"gear\":0}");
    // Keys added by the conversion go behind the existing ones, so a converted object lacks the
    // header order that a save writes.
    EXPECT_EQ(one.keys.front(), "day");
}

TEST(TripMigrate, CopyHelpers) {
    Val o = json_parse("{\"a\":1,\"b\":2,\"c\":3}");
    EXPECT_EQ(json_write(trip_obj_without_key(o, "b")), "{\"a\":1,\"c\":3}");
    // A key that is not there, like an index past the end below, gives an unchanged copy.
    EXPECT_EQ(json_write(trip_obj_without_key(o, "z")), "{\"a\":1,\"b\":2,\"c\":3}");
    Val a = json_parse("[1,2,3]");
    EXPECT_EQ(json_write(trip_array_set_copy(a, 1, 9)), "[1,9,3]");
    EXPECT_EQ(json_write(trip_array_set_copy(a, 5, 9)), "[1,2,3]");
    // The source array must come through both calls untouched.
    EXPECT_EQ(json_write(a), "[1,2,3]");
}

TEST_F(TripFileTest, RewrittenOlderFormatsLoadBack) {
    for (int n = 1; n <= 5; ++n) {
        trip_state_reset();
        // These are slots of today's pack. Formats 1 to 3 have an extra entry at 19, so rewriting
        // must shift these two up and loading must shift them back.
        pack_counts[19] = 1;
        pack_counts[20] = 4;
        pack_counts[25] = 2;
        money = 10;
        clock_day = 3;
        trip_save();
        ASSERT_TRUE(trip_rewrite_as_format(n));
        const Val old = json_parse(read(trip_path()));
        // Format 1 is recognised by having no version number, so the rewrite has to leave the key
        // out.
        EXPECT_EQ(json_object_has(old, "version"), n > 1);
        EXPECT_FALSE(json_object_has(old, "world"));
        EXPECT_EQ(json_len(json_object_get(old, "inv")), n <= 3 ? 66 : 65);
        trip_state_reset();
        ASSERT_TRUE(trip_load()) << n;
        EXPECT_EQ(trip_load_status.format, n);
        EXPECT_EQ(clock_day, 3);
        // An unchanged 10 shows that the extra entry was written as 0; a can there would have
        // added 14 on loading.
        EXPECT_EQ(money, 10);
        EXPECT_EQ(pack_counts[19], 1) << n;
        EXPECT_EQ(pack_counts[20], 4) << n;
        // The last conversion step empties slot 25, so the 2 set above is lost from every older
        // format.
        EXPECT_EQ(pack_counts[25], 0) << n;
    }
    file_delete(trip_path());
    EXPECT_FALSE(trip_rewrite_as_format(3));
}

TEST_F(TripFileTest, PhotoPathsStayInThePhotosFolder) {
    const std::string p = photos_dir();
    struct Case {
        // A path is kept unchanged or replaced by empty text. It has to name a file directly in
        // the photos folder: subfolders, "..", backslashes and a neighbour folder whose name
        // merely begins the same are refused.
        std::string in, out;
    } cases[] = {
        {p + "/elk-at-dawn.png", p + "/elk-at-dawn.png"},
        {"", ""},
        {"/etc/passwd", ""},
        {p + "/../trip.json", ""},
        {p + "/sub/x.png", ""},
        {p + "/..", ""},
        {p + "/", ""},
        {p + "/a\\..\\..\\b.png", ""},
        {"elk.png", ""},
        {p + "x/elk.png", ""},
        {data() + "/home.json", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(trip_photo_path_confine(c.in), c.out) << c.in;

    write(trip_path(), "{\"version\":6,\"photos\":[{\"file\":\"/etc/passwd\"},{\"file\":\"" + p +
                           "/ok.png\"},{\"file\":7},{\"day\":2}],\"cover\":0}");
    Val v;
    ASSERT_TRUE(trip_text_check(trip_path(), &v));
    ASSERT_TRUE(trip_version_check(v));
    const Val& photos = json_object_get(v, "photos");
    EXPECT_EQ(json_as_text(json_object_get(json_at(photos, 0), "file")), "");
    EXPECT_EQ(json_as_text(json_object_get(json_at(photos, 1), "file")), p + "/ok.png");
    // A number in "file" is replaced by text, so code reading the path finds the type it expects.
    EXPECT_EQ(json_tag(json_object_get(json_at(photos, 2), "file")), JSON_STR);
    // A photo without the key does not gain one.
    EXPECT_FALSE(json_object_has(json_at(photos, 3), "file"));
}

// A child saves over and over; killed at random moments, it always leaves a trip that loads.
TEST_F(TripFileTest, KilledSaveLeavesALoadableTrip) {
    // Saved before the first fork, because the kill may come before the child has finished any
    // save of its own.
    trip_save();
    for (int round = 0; round < 12; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0;; ++i) {
                clock_day = i;
                // Day and pack change together, so successive saves differ in content.
                pack_counts[7] = i;
                trip_save();
            }
        }
        // The wait varies by round between 2 ms and just under 22 ms: round 5 waits 20500
        // microseconds, round 6 wraps round to 4200.
        usleep(2000 + (useconds_t)(round * 3700 % 20000));
        // SIGKILL cannot be caught, so the child gets no chance to finish or tidy up.
        kill(pid, SIGKILL);
        int st = 0;
        // Besides collecting the child, this makes sure that nothing writes to the folder while
        // the files are checked.
        waitpid(pid, &st, 0);
        Val v;
        const bool main_ok = trip_text_check(trip_path(), &v) && trip_version_check(v);
        // Checked apart from trip_load, which would also succeed by falling back to the backup.
        EXPECT_TRUE(main_ok) << round;
        trip_state_reset();
        EXPECT_TRUE(trip_load()) << round;
    }
}

}  // namespace

namespace {

// Trips store the pack and gear as lists by index, so a moved table row would silently give a
// loaded trip different items. The fingerprint turns such a change into a failure here.
TEST(TripHash, FingerprintOfTheTables) {
    // The tables have to be filled before the fingerprint is taken over them.
    items_init();
    gear_table_init();
    const int fp = table_fingerprint();
    // Prints the new number and the choice it calls for before the comparison below fails.
    if (fp != SAVE_FP)
        printf("%d\nsave: the index-keyed tables changed. If items were only APPENDED, set SAVE_FP to the number "
               "above; if any index MOVED, bump SAVE_VERSION and write the migration first.\n",
               fp);
    EXPECT_EQ(fp, SAVE_FP);
}

}  // namespace
