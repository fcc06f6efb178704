#include "ui/bindings.h"

// No bindings yet: no action is ever down.
int action_down(int) { return 0; }
int action_pressed(int) { return 0; }
const char* binding_text(int) { return ""; }
