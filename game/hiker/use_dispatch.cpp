#include "game/hiker/use_dispatch.h"

// Nothing starts a hold yet.
HoldUse hold_use = {};
