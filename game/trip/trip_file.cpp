#include "game/trip/trip_file.h"

#include <cstdio>

#include "game/trip/world_step.h"

// The trip file's format and writer are not built yet: the count restarts and nothing is written.
void trip_save() {
    autosave_elapsed = 0.0f;
    static int told = 0;
    if (!told) printf("save: the trip file is not written yet\n");
    told = 1;
}

// Until the trip reader, the profile and the home file are built: nothing saved, nothing read.
bool trip_file_exists() { return false; }
bool trip_load() { return false; }
void profile_read() {}
void profile_write() {}
void home_load() {}
