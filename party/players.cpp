#include "party/players.h"

// No player table yet: the local hiker is alone.
int ply_count() { return 1; }
