/*
 * Keeps a guest's own player section in a file of its own, named after the host's valley, and
 * reads it back when the guest comes again. The writer acts only for a guest and leaves its
 * outcome in guest_save_failed for a later join to report.
 */
#include "party/guest_save.h"

#include <cstdio>

#include "game/trip/toast.h"
#include "game/trip/trip_file.h"
#include "party/handshake.h"
#include "party/net_role.h"
#include "runtime/files.h"
#include "runtime/json.h"
#include "runtime/userdir.h"

std::string guest_save_path() {
    const std::string& from = party_key.empty() ? host_name : party_key;
    std::string key;
    // A key in join-code form loses its hyphen, so ABCDE-FGHJK gives ABCDEFGHJK.json, and no slash
    // or dot gets into the file name.
    for (char c : from)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) key += c;
    if (key.empty()) key = "host";
    return user_data_dir() + "/guest/" + key + ".json";
}

int guest_save_failed = 0;

bool guest_save_write() {
    // Refusing here leaves guest_save_failed alone; a locked-out folder goes on and sets it to 1.
    if (party_mode != 2 && net_role != 3) return false;
    bool ok = false;
    if (!userdir_locked_out) {
        mkdir_p(user_data_dir() + "/guest");
        Val obj = json_object();
        json_object_set(obj, "guest", json_int(1));
        json_object_set(obj, "host", json_str(host_name));
        trip_write_player(obj);
        ok = file_write_atomic(guest_save_path(), json_write(obj)) != 0;
    }
    guest_save_failed = ok ? 0 : 1;
    if (!ok) printf("party: your own things could not be written to %s\n", guest_save_path().c_str());
    return ok;
}

bool guest_save_or_toast() {
    if (guest_save_write()) return true;
    toast(trip_save_failed_text());
    return false;
}

int guest_save_read() {
    std::string text;
    // A damaged file would parse in part: it counts as absent.
    if (!file_read_all(guest_save_path(), &text) || !json_text_whole(text)) return 0;
    const Val obj = json_parse(text);
    if (obj.tag != JSON_OBJ || !json_object_has(obj, "guest")) return 0;
    trip_read_player(obj);
    trip_read_place(obj);
    return 1;
}
