// The GL checker's switch and the error checks that follow GL calls.
#include <cstdio>
#include <string>
#include <vector>

#include "render3d/gpu/gpu.h"
#include "runtime/devswitch.h"

int gpu_fb_cur = 0;
static int glcheck_flag = -1;
static std::vector<std::string> warned;

bool gpu_glcheck_on() {
    if (glcheck_flag < 0) glcheck_flag = r3d_dev() && getenv("R3D_GLCHECK") != nullptr;
    return glcheck_flag == 1;
}

void gpu_warn_once(const std::string& text) {
    for (const std::string& w : warned)
        if (w == text) return;
    if (warned.capacity() == 0) warned.reserve(8);
    warned.push_back(text);
    printf("%s\n", text.c_str());
}

std::string gpu_fb_describe(int fb) {
    if (fb == 0) return "the default framebuffer";
    if (fb < 0) return "framebuffer " + std::to_string(fb);
    // Framebuffers record no attachments yet.
    return "framebuffer " + std::to_string(fb) + " (nothing recorded attached)";
}

void gpu_check(const char* tag) {
    if (gpu_is_vulkan() || !gpu_glcheck_on()) return;
    GLenum code = glGetError();
    if (code == 0) return;
    gpu_warn_once("gpu: error " + std::to_string(code) + " from " + tag + " into " + gpu_fb_describe(gpu_fb_cur));
}

void gpu_check_draw(const char* tag) {
    if (gpu_is_vulkan() || !gpu_glcheck_on()) return;
    std::string desc = gpu_fb_describe(gpu_fb_cur);
    GLenum code = glGetError();
    if (code != 0) gpu_warn_once("gpu: error " + std::to_string(code) + " pending before " + tag + " into " + desc);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        gpu_warn_once("gpu: " + desc + " incomplete (" + std::to_string(status) + ") at " + tag);
}
