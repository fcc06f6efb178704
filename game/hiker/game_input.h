// The game's per-frame input and simulation.
#pragma once

void game_input(float dt);
