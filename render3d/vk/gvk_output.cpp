/*
 * Keeps the HDR wish and the brightness levels, and turns them into swapchain metadata. A changed
 * wish only marks an existing swapchain stale, while changed levels take effect at once and are
 * sent to the current swapchain if HDR is active.
 */
#include "render3d/vk/gvk_output.h"

#include <cstdio>

#include "render3d/gpu/gpu.h"
#include "render3d/scene/post.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"

// What the post chain reads: the stored values, or the defaults while they were never set.
float gvk_hdr_paper_white = 200.0f;
float gvk_hdr_peak = 1000.0f;
float gvk_hdr_black = 0.0f;
int gvk_hdr_wanted = 0;
int gvk_hdr_metadata_sends = 0;

// As set; 0 never set.
static float set_peak = 0.0f, set_paper = 0.0f, set_black = 0.0f;

static float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

void gvk_hdr_request(int on) {
    // When the R3D_HDR switch is present, it overrides the caller's value on every call.
    if (r3d_dev_has("R3D_HDR")) on = decimal_int(r3d_dev_getenv("R3D_HDR")) != 0;
    int w = on ? 1 : 0;
    if (w == gvk_hdr_wanted) return;
    gvk_hdr_wanted = w;
    // The next frame's resize check builds a swapchain that decides HDR anew.
    if (gvk_swapchain.handle) gvk_swapchain.stale = 1;
}

void gvk_hdr_set(float peak, float paper, float black) {
    paper = clampf(paper, 80.0f, 1000.0f);
    peak = clampf(peak, 100.0f, 10000.0f);
    // Peak never ends below paper white: peak 300 with paper 500 gives 500 for both.
    if (peak < paper) peak = paper;
    black = clampf(black, 0.0f, 5.0f);
    // Compared after clamping, so repeating an out-of-range request sends nothing again. The first
    // call passes, since clamped paper is at least 80 and the stored one is 0.
    if (peak == set_peak && paper == set_paper && black == set_black) return;
    set_peak = peak;
    set_paper = paper;
    set_black = black;
    gvk_hdr_peak = peak;
    gvk_hdr_paper_white = paper;
    gvk_hdr_black = black;
    if (gvk_hdr_active() && gvk_hdr_metadata_on && gvk_swapchain.handle) gvk_hdr_metadata();
}

VkHdrMetadataEXT gvk_hdr_metadata_values() {
    // Chromaticities are written in 65536ths: 41943 becomes about 0.64.
    const float u = 1.0f / 65536.0f;
    VkHdrMetadataEXT m = {};
    m.sType = VK_STRUCTURE_TYPE_HDR_METADATA_EXT;
    m.displayPrimaryRed = {41943 * u, 21627 * u};
    m.displayPrimaryGreen = {19661 * u, 39322 * u};
    m.displayPrimaryBlue = {9830 * u, 3932 * u};
    m.whitePoint = {20493 * u, 21561 * u};
    m.maxLuminance = set_peak > 0.0f ? set_peak : 1000.0f;
    // Fixed at about 0.001; the black level from gvk_hdr_set does not reach the metadata.
    m.minLuminance = 66 * u;
    m.maxContentLightLevel = m.maxLuminance;
    m.maxFrameAverageLightLevel = set_paper > 0.0f ? set_paper : 200.0f;
    return m;
}

void gvk_hdr_metadata() {
    if (!gvk_swapchain.handle || !vkf.vkSetHdrMetadataEXT) return;
    VkHdrMetadataEXT m = gvk_hdr_metadata_values();
    vkf.vkSetHdrMetadataEXT(gvk_device, 1, &gvk_swapchain.handle, &m);
    gvk_hdr_metadata_sends++;
}

int gvk_backbuffer_format() { return gvk_hdr_active() ? (int)GL_RGB10_A2 : (int)GL_RGBA8; }
