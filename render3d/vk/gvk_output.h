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

void reflex_sleep();
void reflex_marker(int marker);
void dlss_targets_ensure();
// The texture that becomes the post source; sets post_source_w and post_source_h.
uint32_t dlss_evaluate();
