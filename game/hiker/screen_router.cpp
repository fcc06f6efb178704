#include "game/hiker/screen_router.h"

// No screens yet.
void screen_router() {}
