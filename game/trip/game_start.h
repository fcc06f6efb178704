// The game module start.
#pragma once

// Allocates every game table and applies the developer scenarios.
void game_module_init();
