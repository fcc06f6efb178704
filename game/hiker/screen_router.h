// The screen router: the current screen, or the HUD, over the rendered frame.
#pragma once

void screen_router();
