#include "game/hiker/screen_router.h"

int screen_id = 0;
int settings_return_screen = 0;
int creator_return_screen = 0;

// No screens yet.
void screen_router() {}
