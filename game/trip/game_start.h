// The game module start.
#pragma once

// Once per run, as the loading step "Opening the ledger": the game tables, the settings, the
// profile and the home file, a new trip's state, the title screen, then the developer scenarios.
void game_module_init();
