// A guest's own things from a host's valley: guest/<key>.json in the user data folder.
#pragma once
#include <string>

// The key is the party key, else the host's name, keeping ASCII letters and digits; "host" when none.
std::string guest_save_path();
// Writes the own player section with "guest": 1 and the host's name; only on a guest. Whether the
// file was written.
bool guest_save_write();
// 1 while the last guest save failed: a guest that joins again is told once more.
extern int guest_save_failed;
// guest_save_write, with the failure said in a toast.
bool guest_save_or_toast();
// 1 when a guest save for this valley was read and applied (the hiker placed), else 0.
int guest_save_read();
