// One texel of a render target read back for tests.
#pragma once
#include "render3d/gpu/gl.h"
#include "render3d/gpu/target.h"

namespace tvtest {

// The texel (x, y) of the target's framebuffer as floats: 4 for GL_RGBA, 1 for GL_DEPTH_COMPONENT.
inline void target_texel(const Target* t, int x, int y, GLenum format, float* out) {
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glReadPixels(x, y, 1, 1, format, GL_FLOAT, out);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace tvtest
