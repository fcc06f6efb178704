// Frames of an interface screen drawn over a backdrop image, the last read back from build/.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/gl.h"
#include "render3d/scene/overlay.h"
#include "support/game_shot.h"
#include "ui/ui_frame.h"

namespace tvtest {

// Draws n frames of `draw` over `backdrop` at w x h, writes the last as build/<name>.ppm and reads it back.
template <class Draw>
Shot overlay_frames(const std::string& name, int backdrop, int w, int h, Draw draw, int n) {
    for (int f = 0; f < n; ++f) {
        gpu_clear_color(0, 0, 0, 65536);
        gpu_clear(16384);
        overlay_begin();
        ui_frame_begin(1.0f / 60.0f);
        overlay_image(backdrop, 0, 0, w, h, 1.0f);
        draw();
        ui_frame_end();
        overlay_end();
    }
    const std::string path = std::string(TV_BINARY_DIR) + "/" + name + ".ppm";
    EXPECT_TRUE(gl_screenshot_ppm(path.c_str()));
    return read_ppm(path);
}

}  // namespace tvtest
