// What the frame and the post chain read of the Vulkan backend's HDR10 output and of NVIDIA
// Streamline (DLSS, Reflex). This build has no Vulkan swapchain and no Streamline: HDR10 is never
// active, its values keep their defaults, and Streamline never comes up.
#pragma once
#include <cstdint>

// True when the backend is Vulkan and the swapchain is HDR10.
bool gvk_hdr_active();
extern float gvk_hdr_paper_white;  // nits, 200 when unset
extern float gvk_hdr_peak;         // nits, 1000 when unset
extern float gvk_hdr_black;        // black level setting 0..5
extern int gvk_hdr_wanted;         // the player's wish for HDR output
// The wish for HDR output; without a Vulkan swapchain it is only kept.
void gvk_hdr_request(int on);
// Peak 100..10000 nits and at least the paper white, paper white 80..1000, black 0..5.
void gvk_hdr_set(float peak, float paper, float black);
// The window back buffer's format as a GL name: RGB10_A2 with HDR10 output, else RGBA8.
int gvk_backbuffer_format();

struct StreamlineState {
    int up;             // Streamline initialised
    int dlss_ok;        // DLSS supported
    int dlss_mode;      // 0 off, 1..4
    uint64_t token;     // this frame's frame token, 0 none
    int sleep_done;     // the Reflex sleep was already done at the previous present
    int reset;          // DLSS history reset
    int eval_ok;        // the last DLSS evaluation succeeded
    float jitter_x, jitter_y;  // clip units
};
extern StreamlineState streamline_state;
extern int reflex_mode;  // 0 off .. 2

// The DLSS mode 0..4 wished for; DLSS stays off while Streamline is not up.
void dlss_mode_set(int mode);
void reflex_mode_set(int mode);

void reflex_sleep();
void reflex_marker(int marker);
void dlss_targets_ensure();
// The texture that becomes the post source; sets post_source_w and post_source_h.
uint32_t dlss_evaluate();
