// What the frame and the post chain read of the Vulkan backend's HDR10 output and of NVIDIA
// Streamline (DLSS, Reflex, in vk_streamline.h).
#pragma once
#include <cstdint>

// True when the backend is Vulkan and the swapchain is HDR10.
bool gvk_hdr_active();
extern float gvk_hdr_paper_white;  // nits, 200 when unset
extern float gvk_hdr_peak;         // nits, 1000 when unset
extern float gvk_hdr_black;        // black level setting 0..5
extern int gvk_hdr_wanted;         // the player's wish for HDR output
// The wish for HDR output (R3D_HDR in developer mode decides it); a change marks the swapchain
// for a rebuild, and without a swapchain it is only kept.
void gvk_hdr_request(int on);
// Peak 100..10000 nits and at least the paper white, paper white 80..1000, black 0..5.
void gvk_hdr_set(float peak, float paper, float black);
// The window back buffer's format as a GL name: RGB10_A2 with HDR10 output, else RGBA8.
int gvk_backbuffer_format();
extern int gvk_hdr_metadata_sends;  // metadata sent to a swapchain so far

#include "render3d/vk/vk_streamline.h"
