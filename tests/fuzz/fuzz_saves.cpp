// The save loaders over a file of any bytes: the trip, the home, the profile, the settings and the
// guest save. The first byte picks the loader and the rest is the file. A file that loads is saved,
// the saved file is loaded again and saved again, and the two saved texts must be equal: a loader
// that read a damaged file in part, or a save that does not read back as itself, stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_util.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/quests/contracts.h"
#include "game/quests/quest_table.h"
#include "game/quests/quests.h"
#include "game/trip/game_start.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/profile.h"
#include "game/trip/trip_file.h"
#include "game/trip/trip_state.h"
#include "party/guest_save.h"
#include "party/net_role.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"
#include "ui/settings.h"

namespace {

void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("APPDATA", fuzz::scratch_dir().c_str(), 1);
    maps_register();
    map_current = map_list[0];
    map_current_id = map_list[0]->key;
    items_init();
    species_init();
    quests_init();
    contracts_init();
    settings_apply_held = 1;
}

std::string read(const std::string& path) {
    std::string s;
    file_read_all(path, &s);
    return s;
}

// Equal trees, except that a real of more than 2097.151 keeps its thousandths only to the precision
// of a 32-bit float, which a load and a save may move by one.
bool same(const Val& a, const Val& b) {
    if (a.tag != b.tag || a.txt != b.txt || a.keys != b.keys || a.kids.size() != b.kids.size()) return false;
    if (a.num != b.num) {
        const int64_t d = (int64_t)a.num - b.num;
        if (a.tag != JSON_INT || (d != 1 && d != -1) || (a.num > -2097151 && a.num < 2097151)) return false;
    }
    for (size_t i = 0; i < a.kids.size(); ++i)
        if (!same(a.kids[i], b.kids[i])) return false;
    return true;
}

void check(const char* what, const std::string& first, const std::string& second) {
    if (!json_text_whole(first) || !same(json_parse(first), json_parse(second))) {
        fprintf(stderr, "fuzz_saves: the %s does not load back as it was saved\n%s\n%s\n", what, first.c_str(),
                second.c_str());
        abort();
    }
}

void trip_round(const std::string& text) {
    file_delete(trip_bak_path());
    if (!file_write_atomic(trip_path(), text)) return;
    trip_state_reset();
    // A pending run is banked on load, which removes the trip files.
    if (!trip_load() || !file_exists(trip_path())) return;
    if (!trip_save()) return;
    const std::string first = read(trip_path());
    trip_state_reset();
    if (!trip_load()) check("trip", first, "");
    trip_save();
    check("trip", first, read(trip_path()));
}

void home_round(const std::string& text) {
    // The damaged homes an earlier run kept aside.
    for (const std::string& name : dir_list(user_data_dir()))
        if (name.compare(0, 12, "home.damaged") == 0) file_delete(user_data_dir() + "/" + name);
    file_delete(home_bak_path());
    if (!file_write_atomic(home_path(), text)) return;
    if (!home_load() || home_state.read_only) return;
    if (!home_save()) return;
    const std::string first = read(home_path());
    if (!home_load() || home_state.status != 0) check("home", first, "");
    home_save();
    check("home", first, read(home_path()));
}

void profile_round(const std::string& text) {
    const std::string path = user_data_dir() + "/profile.json";
    if (!file_write_atomic(path, text) || !profile_read() || !profile_write()) return;
    const std::string first = read(path);
    if (!profile_read()) check("profile", first, "");
    profile_write();
    check("profile", first, read(path));
}

void settings_round(const std::string& text) {
    const Val v = settings_parse(text);
    if (json_tag(v) != JSON_OBJ) return;
    settings_load_from(v);
    const std::string first = settings_json_text();
    settings_load_from(settings_parse(first));
    check("settings", first, settings_json_text());
}

void guest_round(const std::string& text) {
    party_mode = 2;
    party_key = "ABCDE-FGHIJ";
    mkdir_p(user_data_dir() + "/guest");
    if (file_write_atomic(guest_save_path(), text) && guest_save_read() && guest_save_write()) {
        const std::string first = read(guest_save_path());
        if (!guest_save_read()) check("guest save", first, "");
        guest_save_write();
        check("guest save", first, read(guest_save_path()));
    }
    party_mode = 0;
    party_key.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n < 1) return 0;
    setup();
    const std::string text((const char*)data + 1, n - 1);
    switch (data[0] % 5) {
    case 0: trip_round(text); break;
    case 1: home_round(text); break;
    case 2: profile_round(text); break;
    case 3: settings_round(text); break;
    default: guest_round(text); break;
    }
    return 0;
}
