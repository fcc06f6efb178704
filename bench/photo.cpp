// Photography costs: the evaluation of a frame with ten animals in view, the scaling of a grabbed
// frame to the photo size, and writing a photo against libpng (stored and default compression).
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_timing.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/items/png_write.h"
#include "game/life/valley.h"
#include "render3d/gpu/camera.h"
#include "render3d/gpu/gl.h"
#include "render3d/scene/terrain_height.h"

namespace {

bool libpng_write(const char* path, const std::vector<uint8_t>& rgb, int w, int h, int level) {
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // libpng reports errors by jumping back here, so a failure in any call below frees both
    // structs, closes the file and returns false.
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        fclose(f);
        return false;
    }
    png_init_io(p, f);
    png_set_compression_level(p, level);
    // With no row filter the rows reach the compressor as they are, so the level alone decides how
    // much work is done on them.
    png_set_filter(p, 0, PNG_FILTER_NONE);
    png_set_IHDR(p, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The text has to be set before png_write_info, which writes it ahead of the image rows. It is
    // the same text that png_write gets in main.
    png_text t{};
    t.compression = PNG_TEXT_COMPRESSION_NONE;
    t.key = (char*)"Description";
    t.text = (char*)"mule deer - good (61/100)";
    png_set_text(p, info, &t, 1);
    png_write_info(p, info);
    for (int y = 0; y < h; ++y) png_write_row(p, rgb.data() + (size_t)y * w * 3);
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    // Buffered bytes may first reach the disk at the close, so a full disk can show up here and
    // has to count as a failure.
    return fclose(f) == 0;
}

}  // namespace

int main() {
    gl_window.width = 960;
    gl_window.height = 540;
    height_field = nullptr;
    camera_init(16.0f / 9.0f);
    camera_state.position = Vec3{0.0f, 1.5f, 0.0f};
    camera_update();
    // The animals stand in a slanting row ahead of the camera, from (-15, -20) for i = 0 to (12,
    // -56) for i = 9. The first argument runs from 0 to 8 and is 0 again for the tenth.
    for (int i = 0; i < 10; ++i) animal_spawn(i % 9, (float)(i - 5) * 3.0f, -20.0f - (float)i * 4.0f, 0);
    const int n = 2000;
    double s = best_seconds(5, [&] {
        for (int i = 0; i < n; ++i) photo_evaluate(-1);
    });
    // The number of bits set in the mask is printed to show that the animals were really in view.
    // The time covers n calls, so it is divided by n.
    printf("photo_evaluate, 10 animals in view (%d found): %.1f us\n", __builtin_popcount(photo_eval.mask),
           s / n * 1e6);

    photos_init();
    for (int wh : {1080, 2160}) {
        // 1080 gives a width of 1920 and 2160 gives 3840. The buffer must hold w * wh * 3 bytes
        // before photo_downscale reads it.
        const int w = wh * 16 / 9;
        photo_grab_buffer.assign((size_t)w * wh * 3, 0);
        for (size_t i = 0; i < photo_grab_buffer.size(); ++i) photo_grab_buffer[i] = (uint8_t)(i * 13);
        double d = best_seconds(5, [&] { photo_downscale(w, wh); });
        printf("photo_downscale %d x %d: %.2f ms\n", w, wh, d * 1e3);
    }

    std::vector<uint8_t> rgb((size_t)PHOTO_W * PHOTO_H * 3);
    // The shifted term changes every 512 bytes, so the pattern does not simply repeat: byte 0 is
    // 0, while byte 512 is 1.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = (uint8_t)((i * 7) ^ (i >> 9));
    // The process id in the name keeps two runs at once from writing over each other's files.
    const std::string dir = "/tmp/tv-bench-photo-" + std::to_string(getpid());
    std::system(("mkdir -p " + dir).c_str());
    const std::string a = dir + "/ours.png", b = dir + "/libpng.png";
    double ours = best_seconds(5, [&] { png_write(a, rgb.data(), PHOTO_W, PHOTO_H, "mule deer - good (61/100)"); });
    double lib0 = best_seconds(5, [&] { libpng_write(b.c_str(), rgb, PHOTO_W, PHOTO_H, 0); });
    double lib6 = best_seconds(3, [&] { libpng_write(b.c_str(), rgb, PHOTO_W, PHOTO_H, 6); });
    // The ratios divide libpng's time by ours, so a value above 1 means png_write was faster.
    printf("png_write 1600 x 900: ours %.1f ms, libpng stored %.1f ms (ratio %.2f), libpng level 6 %.1f ms (ratio %.2f)\n",
           ours * 1e3, lib0 * 1e3, lib0 / ours, lib6 * 1e3, lib6 / ours);
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
