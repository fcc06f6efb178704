// A recording stand-in for the GL entries that the texture and framebuffer code calls, for tests
// without a context: names are handed out from 1, glGetError returns the queued codes, and every
// call is kept with its arguments.
#pragma once
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "render3d/gpu/gpu.h"
#include "runtime/devswitch.h"

namespace fakegl {

// One recorded GL call: the GL name without the f_ prefix, and the arguments widened to long long
// so that enums, sizes and ids can share one list. Pixel pointers are not kept.
struct Call {
    std::string name;
    std::vector<long long> args;
};

// These are inline variables, so every source file of a test program that includes this header
// shares one log, one error queue and one name counter.
inline std::vector<Call> calls;
inline std::deque<GLenum> errors;
// The answer glCheckFramebufferStatus gives; a test can overwrite it after install, which puts the
// starting value back.
inline GLenum status = 0x8CD5;
inline GLuint next_name = 1;
inline const char* renderer = "llvmpipe (fake)";  // what glGetString(GL_RENDERER) answers
inline void* saved[GLF_COUNT];

inline void rec(const char* name, std::vector<long long> args) { calls.push_back({name, std::move(args)}); }

inline int count(const std::string& name) {
    // The comparison yields 0 or 1, so the sum is the number of calls whose name matches exactly.
    int n = 0;
    for (const Call& c : calls) n += c.name == name;
    return n;
}

// Finds the newest call of that name, or null when there was none. The pointer refers into calls,
// so it may dangle once another call is recorded or the log is cleared.
inline const Call* last(const std::string& name) {
    // Tests before it decrements, so the unsigned index walks down to 0 and an empty log skips the
    // body.
    for (size_t i = calls.size(); i-- > 0;)
        if (calls[i].name == name) return &calls[i];
    return nullptr;
}

// Textures, framebuffers and renderbuffers draw from one counter, unlike in real GL: after a
// texture got 1, the first framebuffer gets 2. An id found in the wrong kind of call therefore
// stands out.
inline void gen(GLsizei n, GLuint* out) {
    for (GLsizei i = 0; i < n; i++) out[i] = next_name++;
}
inline void f_glGenTextures(GLsizei n, GLuint* out) { rec("glGenTextures", {n}), gen(n, out); }
inline void f_glGenFramebuffers(GLsizei n, GLuint* out) { rec("glGenFramebuffers", {n}), gen(n, out); }
inline void f_glGenRenderbuffers(GLsizei n, GLuint* out) { rec("glGenRenderbuffers", {n}), gen(n, out); }
// Not recorded. Names other than the renderer get an empty string, not null, so callers can read
// the result as text.
inline const GLubyte* f_glGetString(GLenum name) {
    return reinterpret_cast<const GLubyte*>(name == 0x1F01 ? renderer : "");
}

// Hands out the queued codes oldest first, one per call, then 0. With two codes queued the third
// call returns 0, so a loop that drains errors comes to an end.
inline GLenum f_glGetError() {
    rec("glGetError", {});
    if (errors.empty()) return 0;
    GLenum e = errors.front();
    errors.pop_front();
    return e;
}
inline GLenum f_glCheckFramebufferStatus(GLenum t) { return rec("glCheckFramebufferStatus", {t}), status; }
inline void f_glBindTexture(GLenum t, GLuint id) { rec("glBindTexture", {t, id}); }
inline void f_glActiveTexture(GLenum u) { rec("glActiveTexture", {u}); }
// Keeps the count and the first id only. It reads ids[0] whatever n is, so the array must hold at
// least one element.
inline void f_glDeleteTextures(GLsizei n, const GLuint* ids) { rec("glDeleteTextures", {n, ids[0]}); }
// The border and the pixel pointer are left out, so the recorded width is argument 3, the height
// 4, the format 5 and the type 6.
inline void f_glTexImage2D(GLenum t, GLint l, GLint ifmt, GLsizei w, GLsizei h, GLint, GLenum f, GLenum ty,
                           const void*) {
    rec("glTexImage2D", {t, l, ifmt, w, h, f, ty});
}
// The depth takes position 5 here, which moves the format to 6 and the type to 7.
inline void f_glTexImage3D(GLenum t, GLint l, GLint ifmt, GLsizei w, GLsizei h, GLsizei d, GLint, GLenum f,
                           GLenum ty, const void*) {
    rec("glTexImage3D", {t, l, ifmt, w, h, d, f, ty});
}
inline void f_glTexParameteri(GLenum t, GLenum p, GLint v) { rec("glTexParameteri", {t, p, v}); }
// The value loses its fraction in the log: 2.5 is recorded as 2.
inline void f_glTexParameterf(GLenum t, GLenum p, GLfloat v) { rec("glTexParameterf", {t, p, (long long)v}); }
inline void f_glPixelStorei(GLenum p, GLint v) { rec("glPixelStorei", {p, v}); }
inline void f_glGenerateMipmap(GLenum t) { rec("glGenerateMipmap", {t}); }
inline void f_glBindFramebuffer(GLenum t, GLuint id) { rec("glBindFramebuffer", {t, id}); }
inline void f_glFramebufferTexture2D(GLenum t, GLenum a, GLenum tt, GLuint tex, GLint l) {
    rec("glFramebufferTexture2D", {t, a, tt, tex, l});
}
inline void f_glFramebufferTextureLayer(GLenum t, GLenum a, GLuint tex, GLint l, GLint layer) {
    rec("glFramebufferTextureLayer", {t, a, tex, l, layer});
}
inline void f_glBindRenderbuffer(GLenum t, GLuint rb) { rec("glBindRenderbuffer", {t, rb}); }
inline void f_glRenderbufferStorage(GLenum t, GLenum f, GLsizei w, GLsizei h) {
    rec("glRenderbufferStorage", {t, f, w, h});
}
inline void f_glRenderbufferStorageMultisample(GLenum t, GLsizei s, GLenum f, GLsizei w, GLsizei h) {
    rec("glRenderbufferStorageMultisample", {t, s, f, w, h});
}
inline void f_glFramebufferRenderbuffer(GLenum t, GLenum a, GLenum rt, GLuint rb) {
    rec("glFramebufferRenderbuffer", {t, a, rt, rb});
}
inline void f_glDeleteFramebuffers(GLsizei n, const GLuint* ids) { rec("glDeleteFramebuffers", {n, ids[0]}); }
// The count comes first and the buffers follow, so a call with two buffers leaves three arguments.
inline void f_glDrawBuffers(GLsizei n, const GLenum* b) {
    std::vector<long long> a = {n};
    for (GLsizei i = 0; i < n; i++) a.push_back(b[i]);
    rec("glDrawBuffers", a);
}
inline void f_glPolygonMode(GLenum f, GLenum m) { rec("glPolygonMode", {f, m}); }
inline void f_glBlitFramebuffer(GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h,
                                GLbitfield m, GLenum fl) {
    rec("glBlitFramebuffer", {a, b, c, d, e, f, g, h, m, fl});
}
inline void f_glClear(GLbitfield m) { rec("glClear", {m}); }
inline void f_glUniform1i(GLint l, GLint v) { rec("glUniform1i", {l, v}); }
// Any uniform name is found at location 7, and the lookup itself is not recorded.
inline GLint f_glGetUniformLocation(GLuint, const GLchar*) { return 7; }

// Installs the stand-ins over an empty table and resets the GPU layer's state that tests look at.
inline void install() {
    memcpy(saved, gl_fn, sizeof saved);
    memset(gl_fn, 0, sizeof gl_fn);
    calls.clear();
    errors.clear();
    status = 0x8CD5;
    next_name = 1;
    renderer = "llvmpipe (fake)";
#define FK(fn) gl_fn[GLF_##fn] = reinterpret_cast<void*>(&f_##fn);
    FK(glGenTextures) FK(glGenFramebuffers) FK(glGenRenderbuffers) FK(glGetError) FK(glCheckFramebufferStatus)
    FK(glBindTexture) FK(glActiveTexture) FK(glDeleteTextures) FK(glTexImage2D) FK(glTexImage3D)
    FK(glTexParameteri) FK(glTexParameterf) FK(glPixelStorei) FK(glGenerateMipmap) FK(glBindFramebuffer)
    FK(glFramebufferTexture2D) FK(glFramebufferTextureLayer) FK(glBindRenderbuffer) FK(glRenderbufferStorage)
    FK(glRenderbufferStorageMultisample) FK(glFramebufferRenderbuffer) FK(glDeleteFramebuffers) FK(glDrawBuffers)
    FK(glPolygonMode) FK(glBlitFramebuffer) FK(glClear) FK(glUniform1i) FK(glGetUniformLocation) FK(glGetString)
#undef FK
    gpu_backend = 1;
    // Names start from 1 again, so rows left by an earlier install would otherwise be taken for
    // the new textures.
    gpu_tex_shadow.clear();
    gpu_tex_units = {0, 0, 0, {}};
    gpu_fb_shadow.clear();
    gpu_fb_cur = 0;
    tex_aniso_level = 16 << 16;
}

// Puts the saved table back and sets the backend to 0, whatever it was before install. The call
// log stays readable afterwards.
inline void uninstall() {
    memcpy(gl_fn, saved, sizeof saved);
    gpu_backend = 0;
}

// Installs for the scope, with the checker off unless asked for.
struct Scope {
    explicit Scope(bool checker = false) {
        install();
        if (checker) {
            setenv("R3D_DEV", "1", 1);
            setenv("R3D_GLCHECK", "1", 1);
        } else {
            unsetenv("R3D_GLCHECK");
        }
        // Must follow the changes to the environment: the cached switches are dropped here so that
        // the new values count.
        r3d_dev_state = -1;
        gpu_glcheck_reset();
    }
    // The variables are removed before the caches are reset, so the next question about either
    // switch finds it unset. R3D_DEV is removed even when the scope did not set it.
    ~Scope() {
        uninstall();
        unsetenv("R3D_GLCHECK");
        unsetenv("R3D_DEV");
        r3d_dev_state = -1;
        gpu_glcheck_reset();
    }
};

}  // namespace fakegl
