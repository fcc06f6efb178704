#include "game/hiker/game_input.h"

// Nothing to drive yet.
void game_input(float) {}
int camera_ready = 0;
