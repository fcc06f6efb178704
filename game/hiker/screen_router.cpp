#include "game/hiker/screen_router.h"

#include "game/trip/world_step.h"
#include "render3d/scene/overlay.h"
#include "ui/frame_pacing.h"
#include "ui/settings_screen.h"
#include "ui/ui_frame.h"

int screen_id = 0;
int settings_return_screen = 0;
int creator_return_screen = 0;

// Only the settings screen draws so far, over the frame; leaving it is the game input's.
void screen_router() {
    overlay_begin();
    if (screen_id == 3) {
        ui_frame_begin(frame_dt());
        settings_screen_draw();
        ui_frame_end();
    }
    fps_overlay();
    overlay_end();
}
