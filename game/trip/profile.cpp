/*
 * Saves the current look as one JSON object in the user data folder and applies it again on
 * reading, leaving the look alone when the file is missing, damaged or lacks the "profile" key.
 */
#include "game/trip/profile.h"

#include "game/hiker/looks.h"

#include <cstdio>
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"

std::string profile_path() { return user_data_dir() + "/profile.json"; }

int profile_write_failed = 0;

bool profile_write() {
    Val obj = json_object();
    json_object_set(obj, "profile", json_int(1));
    look_to_json(&obj);
    // A locked-out user folder skips the write through the short circuit, yet is reported as a
    // failure like any other.
    const bool ok = !userdir_locked_out && file_write_atomic(profile_path(), json_write(obj)) != 0;
    profile_write_failed = ok ? 0 : 1;
    if (!ok) printf("profile: profile.json could not be written\n");
    return ok;
}

bool profile_read() {
    std::string text;
    if (!file_read_all(profile_path(), &text)) return false;
    // A damaged profile would give a look read in part: the defaults stay.
    if (!json_text_whole(text)) {
        printf("profile: profile.json is damaged; the default look is kept\n");
        return false;
    }
    Val obj = json_parse(text);
    if (obj.tag != JSON_OBJ || !json_object_has(obj, "profile")) return false;
    look_from_json(obj);
    return true;
}

void look_current_fill(Look* look) {
    if (look) *look = current_look.look;
}
