// The renderer's entry: the context on the game window, the developer switches, the eight start-up
// steps and the frame with its pass list.
#pragma once
#include <cstdint>
#include <string>

extern int r3d_ready;       // 1 once step 7 has run
extern int r3d_no_shadow;   // R3D_NOSHADOW
extern int r3d_no_refl;     // R3D_NOREFL; the settings rewrite it
extern int r3d_debug;       // R3D_DEBUG
extern int r3d_dbg_shadow;  // R3D_DBGSHADOW
extern uint32_t r3d_sky_program;  // fullscreen.vert + sky.frag, made by step 7

// Makes the GPU context on the existing game window at that client size; 1, or 0 after
// printing "r3d: no OpenGL context".
int r3d_context_create(int width, int height, const char* title);
// Start-up step 0..7; 1 done, 0 failed. Other numbers do nothing and return 1.
int r3d_init_step(int step);
// Starts decoding the images the steps read (the map's elevation and aerial images, the ground
// materials) on threads, ahead of the steps; r3d_images_prefetch_end frees what they did not take.
void r3d_images_prefetch();
void r3d_images_prefetch_end();
int r3d_init_step_count();
// Sets the allocator up for the start-up's peak, before any thread runs: one arena for every thread,
// where each would otherwise keep an arena of its own with the pages it once held (the image
// decoders' and the driver's threads, tens of megabytes). Called once, first thing; the context and
// the image prefetch call it too for callers without a start-up.
void r3d_memory_setup();
// Hands the allocator's free pages back to the system: set-up and the first frames free large
// scratch buffers whose pages would otherwise stay resident.
void r3d_memory_trim();
// Stops the allocator handing the top of its heap back at every free: in play the software
// renderer frees and takes back its binning memory every frame, and each time the pages are
// unmapped and faulted in again. Called once the first frames have trimmed the start-up's scratch.
void r3d_memory_hold();
// The context, then steps 0..7; 0 at the first that fails, else the result of step 7.
int r3d_init(int width, int height, const char* title);
void r3d_switches_read();
// 1 when R3D_NOPREPASS is given in developer mode; read once.
int r3d_prepass_off();
int r3d_screenshot(const char* path);
void r3d_present();
// The texture anisotropy R3D_ANISO asks for: 1, 2, 4, 8 or 16.
int r3d_aniso_level(int n);

// ---- The frame ----

extern int r3d_frame_number;  // frames rendered since the renderer became ready
extern float scene_time;      // the current frame's time, seconds
extern int prepass_done;      // 1 between the foliage prepass and the end of the vegetation pass

// One frame at scene time t seconds into the back buffer, not presented.
void r3d_frame(float t);
// A frame that is not drawn: the screen targets still follow a resized window, and the camera the frame.
void r3d_frame_undrawn();
// The frame counters and the exposure's first-frame reset, which frames drawn before the first shown
// one (the Vulkan warm-up) save and put back, so that the shown frames run as on every backend.
struct R3dFrameCounters {
    int frame_number;
    int post_frame;
    bool exposure_reset;
};
R3dFrameCounters r3d_frame_counters();
void r3d_frame_counters_set(const R3dFrameCounters& c);
// The camera and the screen targets follow gpu_window_w x gpu_window_h.
void r3d_resize();
// The drawable size the developer resize cycle gives frame f (a multiple of 4).
void r3d_resize_cycle_size(int f, int* w, int* h);
// The drawable size of the game window (the back buffer).
int r3d_window_w();
int r3d_window_h();
