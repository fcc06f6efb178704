// The GL checker: error checks after GL calls, the checks before draws and clears and at sampler
// binds, each message once per run; and reading the screen back.
#include "render3d/gpu/glcheck.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "render3d/gpu/gpu.h"
#include "render3d/vk/gvk.h"
#include "runtime/devswitch.h"

// The error, draw and sampler checks return before making a GL call when Vulkan is active or the
// switch is off. Otherwise they turn what they find into a text for gpu_warn_once, which compares
// whole texts, so the same fault on another framebuffer prints again. The flag is -1 until first
// asked, then holds 0 or 1.
static int glcheck_flag = -1;
static std::vector<std::string> warned;

bool gpu_glcheck_on() {
    // Being set is enough: R3D_GLCHECK=0 also turns checking on, but only when r3d_dev() is true.
    if (glcheck_flag < 0) glcheck_flag = r3d_dev() && getenv("R3D_GLCHECK") != nullptr;
    return glcheck_flag == 1;
}

// The next check reads the environment again, and messages already printed can appear once more.
void gpu_glcheck_reset() {
    glcheck_flag = -1;
    warned.clear();
}

void gpu_warn_once(const std::string& text) {
    for (const std::string& w : warned)
        if (w == text) return;
    if (warned.capacity() == 0) warned.reserve(8);
    warned.push_back(text);
    printf("%s\n", text.c_str());
    fflush(stdout);
}

void gpu_check(const char* tag) {
    if (gpu_is_vulkan() || !gpu_glcheck_on()) return;
    // glGetError clears the error it returns, so a later check won't see it again.
    GLenum code = glGetError();
    if (code == 0) return;
    gpu_warn_once("gpu: error " + std::to_string(code) + " from " + tag + " into " + gpu_fb_describe(gpu_fb_cur));
}

void gpu_check_draw(const char* tag) {
    if (gpu_is_vulkan() || !gpu_glcheck_on()) return;
    // An error found here was raised by an earlier call, not by the draw about to run.
    GLenum code = glGetError();
    if (code != 0)
        gpu_warn_once("gpu: error " + std::to_string(code) + " pending before " + tag + " into " +
                      gpu_fb_describe(gpu_fb_cur));
    if (!gpu_tex_units.unit.empty() && gpu_tex_units.unit[0] == 0)
        gpu_warn_once("gpu: " + std::string(tag) + " into " + gpu_fb_describe(gpu_fb_cur) +
                      " with unit 0's 2D texture deleted");
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        gpu_warn_once("gpu: " + gpu_fb_describe(gpu_fb_cur) + " incomplete (" + std::to_string(status) + ") at " +
                      tag);
}

void gpu_tex_bind_check(uint32_t program, const char* name, int unit, int id) {
    if (gpu_is_vulkan() || !gpu_glcheck_on()) return;
    std::string who = "gpu: " + std::string(name) + " on unit " + std::to_string(unit) + " of program " +
                      std::to_string(program) + " samples texture " + std::to_string(id);
    const int32_t* r = nullptr;
    // The shadow is a flat table with TEXS_FIELDS ints per texture id. Testing id first keeps a
    // negative from wrapping to a huge size_t.
    if (id >= 1 && (size_t)id * TEXS_FIELDS < gpu_tex_shadow.size()) r = &gpu_tex_shadow[(size_t)id * TEXS_FIELDS];
    if (!r || r[TEXS_KIND] == 0) {
        gpu_warn_once(who + ", which has no image");
        return;
    }
    std::string what = who + " (" + std::to_string(r[TEXS_W]) + "x" + std::to_string(r[TEXS_H]) + ", format " +
                       std::to_string(r[TEXS_IFMT]) + ")";
    int min = r[TEXS_MIN];
    // The four mipmap filters have consecutive values, 9984 to 9987, so a range test covers them;
    // GL_LINEAR, 9729, falls outside.
    bool mip_filter = min >= (int)GL_NEAREST_MIPMAP_NEAREST && min <= (int)GL_LINEAR_MIPMAP_LINEAR;
    if ((min == 0 || mip_filter) && !r[TEXS_MIPS])
        gpu_warn_once(what + " with " + (min == 0 ? "no min filter set (GL's default reads mipmaps)" : "a mipmap filter") +
                      " but no mipmaps");
    if (r[TEXS_COMPARE] != 0 && std::string(name).find("shadow") == std::string::npos)
        gpu_warn_once(what + " with depth compare on");
}

int gpu_gl_error(const char* tag) {
    if (gpu_is_vulkan()) return 0;
    return gl_check_error(tag);
}

int gpu_gl_error_checked(const char* tag) {
    // Here 0 can also mean that nothing was checked.
    if (gpu_is_vulkan() || !gpu_glcheck_on()) return 0;
    return gl_check_error(tag);
}

void gpu_read_pixels(int w, int h, void* dst) {
    if (gpu_is_vulkan()) {
        gvk_read_pixels(w, h, dst);
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_default_fb());
    // The default alignment of 4 would pad rows: 101 pixels take 303 bytes but would step 304.
    // With 1, dst needs exactly w * h * 3 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, dst);
    // Testing the switch here avoids building the tag when checking is off.
    if (gpu_glcheck_on())
        gpu_check(("a " + std::to_string(w) + "x" + std::to_string(h) + " read of the screen").c_str());
}
