// The trip file writer.
#pragma once

// Saves the trip now; restarts the autosave count.
void trip_save();

// The trip file exists in the user folder.
bool trip_file_exists();
// Reads the saved trip; false when there is none that can be read.
bool trip_load();
// The profile file: the player's name and look.
void profile_read();
void profile_write();
// The home file: the profile across trips.
void home_load();
