// The developer restart test (R3D_RESTART_AT): the game relaunches itself once at a chosen frame.
#pragma once
#include <string>

// The temporary folder: TEMP, else TMPDIR, else ".", with "\" turned into "/".
std::string restart_test_dir();
std::string restart_test_marker_path();
std::string restart_test_ok_path();
void restart_test_tick(int frame);
