// A GL 4.1 core context on a test window of its own, the renderer's programs read from the source
// tree's shaders. ctest runs each GL test in a process of its own; run whole, a binary's later suites
// get a fresh context of their own.
#pragma once
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"

extern SDL_Window* gl_game_window_sdl;

namespace tvtest {

inline const std::string kShaderRoot = std::string(TV_SOURCE_DIR) + "/packages/kavel.render3d";

inline void gl_close();

// Call as ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("title", w, h)). A window an earlier suite of the
// same process left open is closed first.
inline void gl_open(const char* title, int w, int h) {
    if (gl_game_window_sdl || gl_window.context) gl_close();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    gl_game_window_sdl = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(gl_game_window_sdl, nullptr) << SDL_GetError();
    ASSERT_EQ(gpu_backend_choose(), 1);
    ASSERT_TRUE(gpu_context_create(w, h, "Tavrin Vero"));
    shader_state_reset();
    shader_roots_set(kShaderRoot.c_str(), "assets/polyhaven");
}

// Deletes the context, forgets the GPU layer's window record and state cache and destroys the test
// window, so that a later gl_open in the same process makes a fresh context (the GPU layer would
// otherwise keep the dead window's one). SDL's video stays up: the window layer starts it once for
// the process.
inline void gl_close() {
    if (gl_window.context) SDL_GL_DeleteContext((SDL_GLContext)gl_window.context);
    gl_window = GlWindow{};
    gpu_state_reset();
    if (gl_game_window_sdl) SDL_DestroyWindow(gl_game_window_sdl);
    gl_game_window_sdl = nullptr;
}

}  // namespace tvtest
