// Program entry, the start-up sequence and the main loop with its frame hooks.
#pragma once
#include <cstdint>

// Ends the main loop after the current frame; never cleared.
extern uint8_t quit_flag;
// Loop passes run; +1 at the very end of every pass.
extern int32_t frame_count;
// Frame ends run; +1 right after the screens are drawn.
extern int32_t frames_drawn;
// Set by the main loop at the top of every pass; until then loops that need input poll it themselves.
extern int32_t input_polled;

// The current map's start position in metres.
struct StartPoint {
    float x, z;
};
extern StartPoint start_point;

typedef void (*FrameHookFn)();
struct FrameHook {
    FrameHookFn fn;
    int32_t phase;
};
// Phases: 5 once before the first frame; 0, 1, 2, 3 after each frame input; 4 then 7 after each
// frame end; 6 once after the loop. Any other phase never runs.
extern FrameHook frame_hooks[64];
extern int32_t frame_hook_count;

int program_main(int argc, char** argv);
// The language, font, hiker name and asset roots the program starts with.
void app_text_defaults();
// May end the process (exit code 0) before returning.
void app_startup();
void frame_input();
void frame_end();
// One pass of the main loop: the poll, the frame input, hooks 0 to 3, the frame end, hooks 4 and 7.
void app_frame();
// 1 while R3D_NODRAW keeps the 3D scene undrawn: the screens still lay out, take clicks and draw
// their 2D layer, nothing is presented and no frame cap waits (read at the start-up).
extern int app_no_draw;
// R3D_DRAW_EVERY: the scene is drawn on one frame in this many (and on those a photograph or a
// screenshot reads), the others run as under R3D_NODRAW; 1 draws every frame.
extern int app_draw_every;
// The slot 0..63, or -1 when the table is full.
int frame_hook_add(FrameHookFn fn, int32_t phase);
// Runs the hooks of one phase in slot order, including hooks added while it runs.
void frame_hooks_run(int32_t phase);
int frame_input_hooks();
int frame_end_hooks();

// Argument rules of the start-up.
int app_installer_hook(int argc, const char* const* argv);
int app_safe_mode_arg(int argc, const char* const* argv);
// The window size: 960x540 unless R3D_RES gives "<w>x<h>".
void app_window_size(int* w, int* h);
// Loading steps of the start-up for the backend (1 OpenGL, 2 Vulkan) and the developer paths.
int app_loading_steps(int backend);
// The renderer's scene time for the frame count: frame_count x 1092/65536 s, or x 1088/65536 with
// the fixed frame time.
float app_scene_time();
