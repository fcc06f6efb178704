// The developer restart test (R3D_RESTART_AT).
#pragma once

void restart_test_tick(int frames_drawn);
