// A GL 4.1 core context on a test window of its own, the renderer's programs read from the source
// tree's shaders. Each GL test runs in a process of its own.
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

// Call as ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("title", w, h)).
inline void gl_open(const char* title, int w, int h) {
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

// Destroys the context and the window and shuts SDL down; the next gl_open in the same process
// makes a fresh context (the GPU layer would otherwise keep the dead window's one).
inline void gl_close() {
    if (gl_window.context) SDL_GL_DeleteContext((SDL_GLContext)gl_window.context);
    gl_window = GlWindow{};
    gpu_state_reset();
    if (gl_game_window_sdl) SDL_DestroyWindow(gl_game_window_sdl);
    gl_game_window_sdl = nullptr;
    SDL_Quit();
}

}  // namespace tvtest
