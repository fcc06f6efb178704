// The launcher window and relaunching the game.
#pragma once

// 1 when the launcher window opens at start.
int launcher_wanted();
// The launcher's own loop: 0 end the program, 1 play chosen but the child did not start,
// 2 rescue chosen but the child did not start.
int launcher_run();
// Starts a new copy of the program with args and sets the quit flag.
void relaunch(const char* args);
