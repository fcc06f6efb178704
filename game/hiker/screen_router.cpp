#include "game/hiker/screen_router.h"

int screen_id = 0;

// No screens yet.
void screen_router() {}
