#include "game/camp/camp_layout.h"

// No camp yet.
void camp_layout_choose(float, float, int) {}
