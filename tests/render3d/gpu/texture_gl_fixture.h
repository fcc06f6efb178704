// A GL 4.1 core context on the game window for the texture, framebuffer, target and checker tests.
// Each test runs in a process of its own.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/window.h"
#include "render3d/gpu/gpu.h"
#include "runtime/devswitch.h"

// Opens the window, makes sure a context exists and fills in gl_window by hand, so the layer sees
// an open 320 by 240 window. A failed assertion in SetUp keeps the test body from running.
class TexGl : public ::testing::Test {
protected:
    void SetUp() override {
        window_open(320, 240, 1, "textures");
        ASSERT_NE(window_handle(), nullptr);
        ASSERT_EQ(gpu_backend_choose(), 1);
        // A context that is already there is kept.
        if (!gl_window.context) {
            gl_window.context = wgl_context_create(window_handle(), 8);
            ASSERT_NE(gl_window.context, nullptr);
        }
        gl_window.open = true;
        gl_window.back_fb = 0;
        gl_window.width = 320;
        gl_window.height = 240;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 320, 240);
        // Drains errors left by the setup, so that a test's own glGetError checks start from none.
        while (glGetError() != 0) {
        }
    }

    // Asks about level 0 of the texture bound on the active unit, so the caller must bind it
    // first.
    static GLint tex_level_int(GLenum target, GLenum pname) {
        GLint v = 0;
        glGetTexLevelParameteriv(target, 0, pname, &v);
        return v;
    }
    static GLint tex_int(GLenum target, GLenum pname) {
        GLint v = 0;
        glGetTexParameteriv(target, pname, &v);
        return v;
    }
    // Some queries, such as the viewport, write four values; the array has room for them and the
    // first is returned.
    static GLint gl_int(GLenum pname) {
        GLint v[4] = {0, 0, 0, 0};
        glGetIntegerv(pname, v);
        return v[0];
    }
    // Goes through the loaded function table; a missing entry reads as false.
    static bool glIsTextureFn(uint32_t id) {
        using Fn = GLboolean (*)(GLuint);
        Fn f = reinterpret_cast<Fn>(gl_fn[GLF_glIsTexture]);
        return f && f(id);
    }
    static bool glIsFramebufferFn(uint32_t id) {
        using Fn = GLboolean (*)(GLuint);
        Fn f = reinterpret_cast<Fn>(gl_fn[GLF_glIsFramebuffer]);
        return f && f(id);
    }
    // Points into the shadow table itself, so fetch it again after creating textures, which may
    // move the table.
    static const int32_t* row(int id) { return &gpu_tex_shadow[(size_t)gpu_tex_slot(id)]; }

    // A program drawing one full-screen triangle that samples u_tex.
    static uint32_t sampling_program() {
        // The corners reach out to 3, so one triangle covers the whole clip square from -1 to 1,
        // and gl_VertexID makes vertex data unnecessary.
        const char* vs =
            "#version 410 core\n"
            "void main() {\n"
            "  vec2 p[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));\n"
            "  gl_Position = vec4(p[gl_VertexID], 0.0, 1.0);\n"
            "}\n";
        // Dividing by 64 maps a 64 by 64 viewport onto the texture once: pixel centre 32.5 samples
        // at about 0.508.
        const char* fs =
            "#version 410 core\n"
            "uniform sampler2D u_tex;\n"
            "out vec4 o;\n"
            "void main() { o = texture(u_tex, gl_FragCoord.xy / 64.0); }\n";
        return gpu_program_new(vs, fs, "full.vert", "tex.frag", "");
    }
};
