// The game's numbered actions and their key bindings.
#pragma once

// Whether action n is held, or went down this frame.
int action_down(int n);
int action_pressed(int n);
// The key hint shown for action n.
const char* binding_text(int n);
