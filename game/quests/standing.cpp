#include "game/quests/standing.h"

// A new trip starts with no standing.
int rep = 0;
int party_rep = 0;
