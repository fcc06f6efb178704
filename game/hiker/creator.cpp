#include "game/hiker/creator.h"

#include "ui/ui_frame.h"

int creator_screen() { return 1; }
int creator_panel_width() { return ui_px(620); }
