#include "render3d/vk/gvk_output.h"

#include <cstdio>

#include "render3d/gpu/gpu.h"
#include "render3d/scene/post.h"
#include "render3d/vk/gvk.h"

float gvk_hdr_paper_white = 200.0f;
float gvk_hdr_peak = 1000.0f;
float gvk_hdr_black = 0.0f;
int gvk_hdr_wanted = 0;

static float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

void gvk_hdr_request(int on) {
    int w = on ? 1 : 0;
    if (w != gvk_hdr_wanted && gvk_swapchain.handle) gvk_swapchain.stale = 1;
    gvk_hdr_wanted = w;
}

void gvk_hdr_set(float peak, float paper, float black) {
    gvk_hdr_paper_white = clampf(paper, 80.0f, 1000.0f);
    gvk_hdr_peak = clampf(peak, 100.0f, 10000.0f);
    if (gvk_hdr_peak < gvk_hdr_paper_white) gvk_hdr_peak = gvk_hdr_paper_white;
    gvk_hdr_black = clampf(black, 0.0f, 5.0f);
}


int gvk_backbuffer_format() { return gvk_hdr_active() ? (int)GL_RGB10_A2 : (int)GL_RGBA8; }

