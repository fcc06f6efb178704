// The top of the HUD: the top line, the timed banner and the tracker.
#include "game/hud/hud.h"

// Not drawn yet.
void hud_top_line(int) {}
void hud_banner() {}
void hud_tracker(int, bool, float) {}
void hud_wind_indicator() {}
void people_tags_draw() {}
