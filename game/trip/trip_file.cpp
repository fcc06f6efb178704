/*
 * Turns the running trip into one flat JSON object and back. Saving collects header, world, player
 * and stats keys into a single object and hands the text to trip_write, which first keeps the old
 * file as a backup if it still loads. Loading reads and parses the text, converts old formats,
 * compares the map, and only then lets trip_apply reset the trip and run the readers.
 * trip_load_status carries the outcome of the latest check between these steps and to the callers.
 */
#include "game/trip/trip_file.h"
#include "game/hud/map.h"

#include <cstdio>

#include "game/camp/camp.h"
#include "game/camp/camp_layout.h"
#include "game/camp/camp_objects.h"
#include "game/camp/gatherables.h"
#include "game/camp/stations.h"
#include "game/camp/stash.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hiker/looks.h"
#include "game/items/gear.h"
#include "game/items/photo_roll.h"
#include "game/items/hand_tools.h"
#include "game/items/items.h"
#include "game/life/species.h"
#include "game/life/valley.h"
#include "game/quests/quests.h"
#include "game/quests/side_jobs.h"
#include "game/quests/records.h"
#include "game/story/story.h"
#include "game/trip/game_start.h"
#include "game/trip/home.h"
#include "game/trip/maps.h"
#include "game/trip/needs.h"
#include "game/trip/toast.h"
#include "game/trip/trip_start.h"
#include "game/trip/trip_state.h"
#include "game/trip/valley_events.h"
#include "game/trip/weather.h"
#include "game/trip/world_step.h"
#include "party/net_role.h"
#include "render3d/models/actor.h"
#include "render3d/models/world_setup.h"
#include "render3d/scene/sun.h"
#include "runtime/files.h"
#include "runtime/userdir.h"

int saved_trip_present = 0;
TripLoadStatus trip_load_status = {1, "", "", 1, 0};

// trip_migrate_2to3 spells out the same text for files that lack "game", so the two must change
// together.
static const char* const TRIP_GAME = "tavrin-lake";
static const char* const MSG_INCOMPLETE = "That trip file is incomplete.";
static const char* const MSG_UNREADABLE = "That trip file could not be read.";
static const char* const MSG_OTHER_MAP = "That trip was taken on a different map.";
static const char* const MSG_FROM_BACKUP = "The trip file was damaged; the last good save was opened instead.";
static const char* const MSG_NOT_SAVED = "The trip could not be saved. Your last save is kept.";
static const char* const MSG_LOCKED_OUT =
    "Another copy of the game is open on this save folder, so this one does not save.";
static const char* const MSG_HOME_NOT_SAVED =
    "The trip was saved, but the home file could not be: trophies, the life list and the purse are not.";

// ---- hashes

int save_hash(int seed, const std::string& text) {
    // 64 bits keep the product from overflowing whatever the seed, and unsigned bytes give the
    // same hash whether char is signed or not. Seed 7 with "a" (97) gives 7 x 131 + 97 = 1014.
    int64_t h = seed;
    for (unsigned char c : text) h = (h * 131 + c) % 1000003;
    return (int)h;
}

int save_hash_int(int h, int n) {
    int64_t v = ((int64_t)h * 131 + n) % 1000003;
    // The remainder takes the sign of the dividend, so a negative n can give a negative result: h
    // = 0 and n = -1 give -1, which becomes 1000002.
    if (v < 0) v += 1000003;
    return (int)v;
}

// Chains counts and names into one running hash, so renaming, adding or reordering an entry
// changes the result. Each table's length goes in before its names.
int table_fingerprint() {
    int h = 17;
    h = save_hash_int(h, ITEM_KINDS);
    for (int i = 0; i < ITEM_KINDS; ++i) h = save_hash(h, item_name(i));
    h = save_hash_int(h, GEAR_LINES);
    for (int i = 0; i < GEAR_LINES; ++i) h = save_hash(h, gear_tier_name(i, 1));
    h = save_hash_int(h, SPECIES_COUNT);
    for (int i = 0; i < SPECIES_COUNT; ++i) h = save_hash(h, species_name(i));
    for (int n : {16, 11, 6, 13, 9}) h = save_hash_int(h, n);
    return h;
}

// The seed 7 is repeated in trip_version_check and trip_migrate_2to3; with different seeds a trip
// would no longer match its own map.
static int world_hash() { return save_hash(7, map_current_id); }

// ---- writers

static void put_int(Val& o, const char* key, int v) { json_object_set(o, key, json_int(v)); }
static void put_real(Val& o, const char* key, float v) { json_object_set(o, key, json_from_float(v)); }
static void put_flag(Val& o, const char* key, int v) { json_object_set(o, key, json_int(v ? 1 : 0)); }

// Gives the first vehicle of this kind with owner 0, or null when there is none, so callers must
// test the result before using it.
static Vehicle* own_vehicle(int kind) {
    for (Vehicle* v : vehicle_list)
        if (v && v->kind == kind && v->owner == 0) return v;
    return nullptr;
}

// On loading, trip_version_check decides by "version" and "world" alone; the fingerprint and the
// counts do not make it refuse a file.
void trip_header_write(Val& obj) {
    put_int(obj, "version", SAVE_VERSION);
    json_object_set(obj, "game", json_str(TRIP_GAME));
    put_int(obj, "world", world_hash());
    put_int(obj, "fp", table_fingerprint());
    Val counts = json_object();
    put_int(counts, "items", ITEM_KINDS);
    put_int(counts, "gear", GEAR_LINES);
    put_int(counts, "quests", 16);
    put_int(counts, "side", SIDE_JOB_SLOTS);
    put_int(counts, "species", SPECIES_COUNT);
    put_int(counts, "stations", 6);
    json_object_set(obj, "counts", std::move(counts));
}

// All four writers fill the same flat object, so a new key must differ from those of every other
// writer, as "stat_wood" does from "wood".
void trip_write_world(Val& obj) {
    put_int(obj, "day", clock_day);
    put_real(obj, "hours", clock_hour);
    json_object_set(obj, "party_key", json_str(party_key));
    put_int(obj, "legends_party", wildlife_masks.legends_party);
    put_int(obj, "sp_party_seed", sp_party_seed);
    put_int(obj, "sp_leader", sp_leader);
    campfire_to_json(obj);
    put_real(obj, "moon", moon_phase);
    json_object_set(obj, "picked", picked_to_json());
    json_object_set(obj, "plants", plants_to_json());
    json_object_set(obj, "stations", stations_to_json());
    put_int(obj, "box_fish", bear_box_fish);
    pcrate_to_json(obj);
    put_flag(obj, "bearbox", camp_objects.bearbox && camp_objects.bearbox->active);
    put_int(obj, "party_rep", party_rep);
    quests_save_party(obj);
    contracts_save(obj);
    json_object_set(obj, "ranges", ranges_found_save());
    json_object_set(obj, "legend_homes", legends_save());
    weather_save(obj);
    valley_event_save(obj);
}

// Position, swimming state and the held item are written here but read back by trip_read_place,
// after the other readers have run.
void trip_write_player(Val& obj) {
    put_real(obj, "x", hiker_state.x);
    put_real(obj, "z", hiker_state.z);
    put_real(obj, "yaw", hiker_state.yaw);
    put_real(obj, "warmth", needs.warmth);
    put_real(obj, "energy", needs.energy);
    put_real(obj, "food", needs.food);
    put_real(obj, "water", needs.water);
    pack_save(obj);
    stash_to_json(obj);
    put_flag(obj, "swim", hiker_state.swimming);
    put_flag(obj, "dive", hiker_state.diving);
    put_real(obj, "depth", hiker_state.dive_depth);
    put_real(obj, "breath", hiker_state.breath);
    put_int(obj, "hand", held_item.kind);
    tools_to_json(obj);
    json_object_set(obj, "placed", campobj_to_json());
    // The horse and boat keys are left out when the vehicle does not exist; trip_read_player has
    // defaults for that case.
    if (Vehicle* h = own_vehicle(1)) {
        put_flag(obj, "horse_own", h->owned);
        put_real(obj, "horse_food", h->food);
    }
    if (Vehicle* b = own_vehicle(3)) put_flag(obj, "boat_own", b->owned);
    look_to_json(&obj);
    gear_to_json(obj);
    effects_to_json(obj);
    photos_to_json(obj);
    quests_save_solo(obj);
}

void trip_write_stats(Val& obj) {
    put_int(obj, "wood", trip_wood);
    put_int(obj, "signs", trip_signs);
    put_int(obj, "done", first_day_checklist);
    put_int(obj, "nights", trip_nights);
    put_real(obj, "dist", trip_dist);
    put_int(obj, "stat_wood", stat_wood);
    put_int(obj, "stat_photos", stat_photos);
    put_int(obj, "collapses", trip_collapses);
    put_flag(obj, "finished", trip_finished);
    put_int(obj, "fish_n", trip_fish_n);
    put_int(obj, "fish_big", trip_fish_big);
    put_flag(obj, "fish_legend", trip_fish_legend);
    put_int(obj, "tracks", trip_tracks);
    put_int(obj, "qdone", trip_qdone);
    put_flag(obj, "fed", trip_fed);
    put_int(obj, "shot", wildlife_masks.shot);
    put_int(obj, "legend_shot", wildlife_masks.legend_shot);
    put_int(obj, "seen", wildlife_masks.seen);
    put_int(obj, "fed_mask", wildlife_masks.fed_mask);
    story_save(obj);
    run_pending_save(obj);
    side_jobs_save(obj);
    map_explored_save(obj);
    map_pins_save(obj);
    records_save(obj);
}

// A text that would load as a trip: one whole JSON object holding "day" or "version".
static bool trip_text_is_trip(const std::string& text) {
    if (text.size() < 2 || !json_text_whole(text)) return false;
    Val v = json_parse(text);
    return v.tag == JSON_OBJ && (json_object_has(v, "day") || json_object_has(v, "version"));
}

// The old file becomes the backup only when it would itself load whole: a damaged main file (and the
// one a recovery from the backup left) never replaces the only good copy.
bool trip_write(const std::string& text) {
    if (userdir_locked_out) return false;
    std::string old;
    // The old text must be read and copied before trip.json is replaced below. Files of 32 bytes
    // or fewer are not copied, and the result of the backup write does not stop the save.
    if (file_read_all(trip_path(), &old) && old.size() > 32 && trip_text_is_trip(old))
        file_write_atomic(trip_bak_path(), old);
    return file_write_atomic(trip_path(), text) != 0;
}

// A guest (party_mode 2) writes only through guest_save_write. Otherwise the home goes first, and
// it counts as fine when it is read-only, when home_merge returns false, or when home_save
// succeeds. The result is also false when the trip was written but the home was not, so false
// alone does not mean trip.json is unchanged.
bool trip_save() {
    // Restarted before anything is written, so the count begins again after a failed save too.
    autosave_elapsed = 0.0f;
    if (party_mode == 2) {
        if (guest_save_write()) return true;
        toast(trip_save_failed_text());
        return false;
    }
    // The trip is written even when the home is not: its records carry what the home missed.
    const bool home_ok = home_state.read_only || !home_merge() || home_save();
    Val obj = json_object();
    trip_header_write(obj);
    trip_write_world(obj);
    trip_write_player(obj);
    trip_write_stats(obj);
    if (!trip_write(json_write(obj))) {
        printf("save: the trip could not be written to %s\n", trip_path().c_str());
        toast(trip_save_failed_text());
        return false;
    }
    saved_trip_present = 1;
    if (!home_ok) {
        printf("save: the home could not be written to %s\n", home_path().c_str());
        toast(MSG_HOME_NOT_SAVED);
        return false;
    }
    return true;
}

const char* trip_save_failed_text() {
    return userdir_locked_out ? MSG_LOCKED_OUT : MSG_NOT_SAVED;
}

// ---- checks

bool json_text_balanced(const std::string& text) {
    if (text.size() < 2) return false;
    int depth = 0;
    bool in_str = false, esc = false, seen = false;
    for (unsigned char c : text) {
        // Brackets inside a string do not count: in {"a":"]"} the depth goes to 1 and back to 0.
        // esc makes the character after a backslash pass unexamined, so \" does not end the
        // string.
        if (in_str) {
            if (esc) esc = false;
            else if (c == '\\') esc = true;
            else if (c == '"') in_str = false;
            continue;
        }
        if (c == '"') {
            in_str = true;
        } else if (c == '[' || c == '{') {
            ++depth;
            seen = true;
        } else if (c == ']' || c == '}') {
            if (--depth < 0) return false;
        }
    }
    return seen && depth == 0 && !in_str;
}

static void trip_status_set(int status, const std::string& message) {
    trip_load_status.status = status;
    trip_load_status.message = message;
}

// Writes out only on success, and then leaves the status as it was; trip_version_check has to
// follow to set it. A file that cannot be read gives status 1 with no message, while bad content
// gives status 2.
bool trip_text_check(const std::string& path, Val* out) {
    std::string text;
    if (!file_read_all(path, &text)) {
        trip_status_set(1, "");
        return false;
    }
    if (text.size() < 2 || !json_text_balanced(text)) {
        trip_status_set(2, MSG_INCOMPLETE);
        return false;
    }
    // Balanced but not whole (a damaged byte, a NUL, something after the object): it would read in part.
    Val v = json_text_whole(text) ? json_parse(text) : Val{};
    // "day" is enough because a format 1 file may have no "version"; trip_version_check then takes
    // it as format 1.
    if (v.tag == JSON_OBJ && (json_object_has(v, "day") || json_object_has(v, "version"))) {
        *out = std::move(v);
        return true;
    }
    trip_status_set(2, MSG_UNREADABLE);
    return false;
}

std::string trip_photo_path_confine(const std::string& path) {
    if (path.empty()) return "";
    // The trailing slash belongs to the comparison: without it a sibling folder whose name merely
    // begins with the photos folder's name would match as well.
    const std::string dir = photos_dir() + "/";
    if (path.size() <= dir.size() || path.compare(0, dir.size(), dir) != 0) return "";
    const std::string name = path.substr(dir.size());
    if (name == "." || name == "..") return "";
    // Both kinds of slash are refused so that the name cannot lead into a subfolder, and a NUL
    // because C file functions would end the name there.
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return "";
    return path;
}

// Photo files of another player's trip, or edited ones, never point outside the photos folder.
static void trip_photos_confine(Val& obj) {
    Val& photos = json_object_get(obj, "photos");
    if (photos.tag != JSON_ARR) return;
    for (Val& p : photos.kids) {
        if (p.tag != JSON_OBJ || !json_object_has(p, "file")) continue;
        Val& f = json_object_get(p, "file");
        const std::string kept = f.tag == JSON_STR ? trip_photo_path_confine(f.txt) : std::string();
        // A "file" that is not a string becomes "", and an accepted path is left untouched. kept
        // is a separate copy, so it stays valid while the value behind f is replaced.
        if (f.tag != JSON_STR || kept != f.txt) json_object_set(p, "file", json_str(kept));
    }
}

// Works on obj in place, so after a refusal for another map obj is already converted and its photo
// paths are already confined. Each path through here sets the status.
bool trip_version_check(Val& obj) {
    trip_load_status.migrated = 0;
    const int v = json_get_int(obj, "version", 1);
    trip_load_status.format = v;
    trip_load_status.foreign_map = "";
    if (v <= 0) {
        trip_status_set(2, MSG_UNREADABLE);
        return false;
    }
    if (v >= SAVE_VERSION + 1) {
        trip_status_set(3, "This trip was saved by a newer version of the game (format " + std::to_string(v) +
                               "; this one reads 6). Update the game to open it.");
        return false;
    }
    // Conversion comes before the map comparison because trip_migrate_2to3 supplies a missing
    // "world"; an old trip can therefore still be matched to its map.
    if (v < SAVE_VERSION) {
        trip_migrate(obj, v);
        trip_load_status.migrated = 1;
    }
    trip_photos_confine(obj);
    const int w = json_get_int(obj, "world", 0);
    // A zero or missing "world" is accepted on the current map. Otherwise foreign_map gets the key
    // of a registered map with this hash and stays empty when none matches.
    if (w != 0 && w != world_hash()) {
        for (const MapDef* m : map_list)
            if (m && save_hash(7, m->key) == w) trip_load_status.foreign_map = m->key;
        trip_status_set(4, MSG_OTHER_MAP);
        return false;
    }
    trip_status_set(0, "");
    return true;
}

static bool trip_check_file(const std::string& path, Val* out) {
    return trip_text_check(path, out) && trip_version_check(*out);
}

bool trip_check_saved(Val* out) {
    *out = Val{};
    if (trip_check_file(trip_path(), out)) return true;
    // Only damage (status 2) leads to the backup. A missing file, a newer format or another map is
    // a final answer, and opening an older save would hide it.
    if (trip_load_status.status != 2 || !file_exists(trip_bak_path())) return false;
    Val bak;
    if (trip_check_file(trip_bak_path(), &bak)) {
        *out = std::move(bak);
        // The check of the backup has just set an empty message. Status 0 with a message is how
        // trip_load can tell that the backup was opened.
        trip_status_set(0, MSG_FROM_BACKUP);
        return true;
    }
    *out = Val{};
    // The backup's own check has overwritten the status, so the damage is reported afresh.
    trip_status_set(2, MSG_UNREADABLE);
    return false;
}

// Checks the file up to twice: the first pass finds out whether the trip belongs to another
// registered map and switches to it, and the second, in trip_check_saved, repeats the check
// against the map now current and may fall back to the backup. Nothing of the running trip is
// reset until that has succeeded.
bool trip_load() {
    const std::string start_map = map_current_id;
    bool switched = false;
    Val obj;
    if (!trip_check_file(trip_path(), &obj) && trip_load_status.status == 4 &&
        !trip_load_status.foreign_map.empty()) {
        map_switch(trip_load_status.foreign_map);
        // Compares ids instead of assuming that the switch worked, so the map is put back later
        // only if it really changed.
        switched = map_current_id != start_map;
    }
    if (!trip_check_saved(&obj)) {
        // A refused trip leaves the player on the map they were on.
        if (switched) map_switch(start_map);
        return false;
    }
    if (!trip_load_status.message.empty()) printf("save: %s\n", trip_load_status.message.c_str());
    trip_apply(obj);
    // A trip whose story is finished signs the ledger of a home that is not yet signed.
    if (story_state.chapter >= story_state.chapter_count && !home_state.ledger_signed) home_ledger_sign();
    // Must come after trip_apply, since run_pending_load takes the pending run from the file
    // there.
    if (!run_pending_key().empty()) home_bank_pending();
    return true;
}

// Both resets come first, so a key that a reader skips keeps its reset state and not that of the
// previous trip. The player is read before the stats because trip_read_stats takes trip_wood from
// the pack, and the sky is set once clock_hour is known.
void trip_apply(const Val& obj) {
    trip_state_reset();
    camp_reset();
    trip_read_world(obj);
    trip_read_player(obj);
    trip_read_stats(obj);
    trip_read_place(obj);
    sky_set_hour(clock_hour);
    progress_recheck();
}

// ---- readers

static int get_int(const Val& o, const char* key, int def) { return json_get_int(o, key, def); }
static float get_real(const Val& o, const char* key, float def) { return json_get_float(o, key, def); }
static int get_flag(const Val& o, const char* key, int def) { return json_get_bool(o, key, def); }

// Missing keys fall back to the values given here, so a sparse file starts on day 1 at 8.0 hours.
// A "party_key" that is not a string is read as empty.
void trip_read_world(const Val& obj) {
    clock_day = get_int(obj, "day", 1);
    clock_hour = get_real(obj, "hours", 8.0f);
    const Val& key = json_object_get(obj, "party_key");
    party_key = key.tag == JSON_STR ? key.txt : std::string();
    wildlife_masks.legends_party = get_int(obj, "legends_party", 0);
    sp_party_seed = get_int(obj, "sp_party_seed", 0);
    sp_leader = get_int(obj, "sp_leader", 0);
    moon_phase = get_real(obj, "moon", 0.5f);
    sky_set_moon_phase(moon_phase);
    // Files without "ranges" or "legend_homes" skip these loaders, which leaves the state from the
    // reset in place.
    if (json_object_has(obj, "ranges")) ranges_found_load(json_object_get(obj, "ranges"));
    if (json_object_has(obj, "legend_homes")) legends_load(json_object_get(obj, "legend_homes"));
    picked_from_json(json_object_get(obj, "picked"));
    plants_from_json(json_object_get(obj, "plants"));
    campfire_from_json(obj);
    stations_from_json(json_object_get(obj, "stations"));
    bear_box_fish = get_int(obj, "box_fish", 0);
    pcrate_from_json(obj);
    // Only a set flag acts; a clear or missing one relies on camp_reset having run before.
    if (get_flag(obj, "bearbox", 0)) bearbox_place();
    // "rep" is used only when "party_rep" is missing: a file with just "rep": 12 gives 12, and
    // with both keys "party_rep" wins.
    party_rep = get_int(obj, "party_rep", get_int(obj, "rep", 0));
    quests_load_party(obj);
    contracts_load(obj);
    weather_load(obj);
    valley_event_load(obj);
}

void trip_read_player(const Val& obj) {
    needs.warmth = get_real(obj, "warmth", 100.0f);
    needs.energy = get_real(obj, "energy", 100.0f);
    needs.food = get_real(obj, "food", 70.0f);
    needs.water = get_real(obj, "water", 85.0f);
    // The countdown is not in the file, so it is cleared; otherwise one running before the load
    // would go on in the loaded trip.
    collapse_countdown = {0.0f, 0};
    pack_load(obj);
    quests_load_solo(obj);
    // Riding is not saved, so a loaded trip begins on foot. The rider has to be released through
    // vehicle_current before that pointer is cleared.
    if (vehicle_current) vehicle_current->rider = -1;
    ride_mode = 0;
    vehicle_current = nullptr;
    if (Vehicle* h = own_vehicle(1)) {
        h->owned = get_flag(obj, "horse_own", 0);
        const float hay = get_real(obj, "horse_food", 40.0f);
        // An edited file can hold any number, so the food is held to 0..100: -5 becomes 0 and 250
        // becomes 100.
        h->food = hay < 0.0f ? 0.0f : hay > 100.0f ? 100.0f : hay;
    }
    if (Vehicle* b = own_vehicle(3)) b->owned = get_flag(obj, "boat_own", 0);
    look_from_json(obj);
    gear_from_json(obj);
    effects_from_json(obj);
    tools_from_json(obj);
    stash_from_json(obj);
    campobj_from_json(obj);
}

// A missing counter, mask or flag reads as 0, so a file that lacks one loads as if nothing had
// been counted yet.
void trip_read_stats(const Val& obj) {
    trip_wood = get_int(obj, "wood", 0);
    trip_signs = get_int(obj, "signs", 0);
    first_day_checklist = get_int(obj, "done", 0);
    trip_nights = get_int(obj, "nights", 0);
    stat_wood = get_int(obj, "stat_wood", 0);
    stat_photos = get_int(obj, "stat_photos", 0);
    trip_collapses = get_int(obj, "collapses", 0);
    trip_fish_n = get_int(obj, "fish_n", 0);
    trip_fish_big = get_int(obj, "fish_big", 0);
    trip_tracks = get_int(obj, "tracks", 0);
    trip_qdone = get_int(obj, "qdone", 0);
    wildlife_masks.shot = get_int(obj, "shot", 0);
    wildlife_masks.legend_shot = get_int(obj, "legend_shot", 0);
    wildlife_masks.seen = get_int(obj, "seen", 0);
    wildlife_masks.fed_mask = get_int(obj, "fed_mask", 0);
    trip_dist = get_real(obj, "dist", 0.0f);
    trip_finished = get_flag(obj, "finished", 0);
    trip_fish_legend = get_flag(obj, "fish_legend", 0);
    trip_fed = get_flag(obj, "fed", 0);
    trip_wood = pack_counts[0];
    photos_from_json(obj);
    story_load(obj);
    run_pending_load(obj);
    map_explored_load(obj);
    map_pins_load(obj);
    side_jobs_load(obj);
    records_load(obj);
}

void trip_read_place(const Val& obj) {
    // The hands are emptied first, because "hand" is -1 or missing when nothing was held and the
    // item from before the load would otherwise stay.
    hold_item(-1);
    const int hand = get_int(obj, "hand", -1);
    if (hand >= 0) hold_item(hand);
    // Must run before the swimming branch, which looks up the water level at the new x and z.
    // Without a saved position the hiker stands at the campsite.
    hiker_place(get_real(obj, "x", campsite.x), get_real(obj, "z", campsite.z), get_real(obj, "yaw", campsite.yaw));
    if (get_flag(obj, "swim", 0)) {
        hiker_state.swimming = 1;
        hiker_state.diving = get_flag(obj, "dive", 0);
        hiker_state.dive_depth = get_real(obj, "depth", 0.0f);
        hiker_state.breath = get_real(obj, "breath", 45.0f);
        // The height is worked out from the water and not stored: 0.3 below the surface, less the
        // dive depth. At water level 10 and depth 2 that is 7.7.
        hiker_state.y = water_level_at(hiker_state.x, hiker_state.z) - 0.3f - hiker_state.dive_depth;
    }
}

bool trip_file_exists() { return file_exists(trip_path()) != 0; }
