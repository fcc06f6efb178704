#include "render3d/vk/gvk_output.h"

#include <cstdio>

#include "render3d/gpu/gpu.h"
#include "render3d/scene/post.h"

float gvk_hdr_paper_white = 200.0f;
float gvk_hdr_peak = 1000.0f;
float gvk_hdr_black = 0.0f;
StreamlineState streamline_state = {0, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f};

// No HDR10 swapchain can exist without the Vulkan backend.
bool gvk_hdr_active() { return false; }

int gvk_backbuffer_format() { return gvk_hdr_active() ? (int)GL_RGB10_A2 : (int)GL_RGBA8; }

// Without Streamline there is no frame token and no marker to set.
void reflex_sleep() {}
void reflex_marker(int) {}
void dlss_targets_ensure() {}

uint32_t dlss_evaluate() {
    printf("r3d: streamline: DLSS evaluate failed (Streamline is not available)\n");
    post_source_w = post_w;
    post_source_h = post_h;
    return post_scene ? post_scene->color : 0;
}
