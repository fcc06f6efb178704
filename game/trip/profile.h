// The profile file: the player's name and the hiker's look between runs, apart from any trip.
#pragma once
#include <string>

struct Look;

std::string profile_path();
// Writes profile.json from the current look; whether the write succeeded.
bool profile_write();
// 1 while the last write of profile.json failed: the creator's footer says so.
extern int profile_write_failed;
// Reads profile.json and applies its look; false when there is none or it is not a profile.
bool profile_read();
// Fills a look record with the current look.
void look_current_fill(Look* look);
