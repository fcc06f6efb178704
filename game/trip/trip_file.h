// The trip file: one flat JSON object (header, world, player and stats keys in a fixed order), its
// writer with the last good copy, the checks and loading, and the conversion of older formats.
#pragma once
#include <string>

#include "runtime/json.h"

constexpr int SAVE_VERSION = 6;
// The fingerprint of the item, gear and species tables as they stand.
constexpr int SAVE_FP = 290700;

// 1 once a trip file was written in this run, or at start when one exists; cleared by banking.
extern int saved_trip_present;

// The result of the last check.
struct TripLoadStatus {
    int status;           // 0 usable, 1 no file, 2 damaged, 3 newer build, 4 another map
    std::string message;  // English source text, "" for 0 and 1
    std::string foreign_map;  // status 4: the registered map whose hash matches, "" when none
    int format;           // the file's "version" (1 when missing)
    int migrated;         // converted from an older format
};
extern TripLoadStatus trip_load_status;

// h = (h x 131 + byte) mod 1000003 from the seed; an empty text gives the seed.
int save_hash(int seed, const std::string& text);
int save_hash_int(int h, int n);
int table_fingerprint();

// Saves the trip (a guest's own save in a party); false, with a toast that says so, when nothing was
// written and the old files stand.
bool trip_save();
// What a failed save tells the player.
const char* trip_save_failed_text();
// The trip file exists in the user folder.
bool trip_file_exists();
void trip_header_write(Val& obj);
void trip_write_world(Val& obj);
void trip_write_player(Val& obj);
void trip_write_stats(Val& obj);
// Writes the trip text, keeping the previous trip as the backup; whether trip.json was written.
bool trip_write(const std::string& text);

// Balanced brackets outside strings, at least one bracket, not inside a string at the end.
bool json_text_balanced(const std::string& text);
// Reads and parses a trip file into out; false with the status set when it is not a trip.
bool trip_text_check(const std::string& path, Val* out);
// Checks and converts a parsed trip in place; true when it can be loaded on the current map.
bool trip_version_check(Val& obj);
// Checks trip.json and, when it is damaged, trip.bak.json (status 0 with the backup's notice); out holds
// the object that passed, or trip.json's object when only its version check failed.
bool trip_check_saved(Val* out);
// Loads trip.json, or its backup when it is damaged; true on success.
bool trip_load();
// Resets the trip and applies an object that passed both checks.
void trip_apply(const Val& obj);
void trip_read_world(const Val& obj);
void trip_read_player(const Val& obj);
void trip_read_stats(const Val& obj);
void trip_read_place(const Val& obj);
// A photo's file as read from a trip: kept only when it names a file directly inside the photos
// folder, else "".
std::string trip_photo_path_confine(const std::string& path);

// Converts a trip object of version 1..5 to the current format.
void trip_migrate(Val& obj, int v);
void trip_migrate_2to3(Val& obj);
void trip_migrate_3to4(Val& obj);
void trip_migrate_4to5(Val& obj);
void trip_migrate_5to6(Val& obj);
void trip_quest_pairs_drop(Val& obj, const char* key);
Val trip_obj_without_key(const Val& obj, const char* key);
Val trip_array_set_copy(const Val& arr, int index, int value);
void trip_inv_old_layout(Val& obj);
// Rewrites trip.json as a file of format n; false when there is no file or the write failed.
bool trip_rewrite_as_format(int n);
