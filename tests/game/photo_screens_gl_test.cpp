// The photography screens drawn with the generated theme on a GL 4.1 context: the album grid, the
// photo view, the pack screen's Items, Craft and Gear pages and the viewfinder's frame over the
// title backdrop. Each frame goes to build/ for looking at, and is checked where its pieces show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/hiker/game_input.h"
#include "game/hiker/screen_router.h"
#include "game/items/recipes.h"
#include "game/items/album.h"
#include "game/items/gear.h"
#include "game/items/items.h"
#include "game/items/pack_screen.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/items/png_write.h"
#include "game/items/viewfinder.h"
#include "platform/input.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/glcheck.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/texture.h"
#include "render3d/scene/font.h"
#include "render3d/scene/overlay.h"
#include "runtime/userdir.h"
#include "support/game_shot.h"
#include "support/gl_window.h"
#include "support/overlay_frames.h"
#include "ui/bindings.h"
#include "ui/theme.h"
#include "ui/ui_frame.h"

namespace {

const int W = 1600, H = 900;

// The backdrop scaled to a photo, tinted per photo so the tiles differ.
void write_photo(const std::string& path, const uint8_t* src, int sw, int sh, int ch, int tint) {
    std::vector<uint8_t> px((size_t)PHOTO_W * PHOTO_H * 3);
    for (int y = 0; y < PHOTO_H; ++y)
        for (int x = 0; x < PHOTO_W; ++x) {
            const uint8_t* s = src + ((size_t)(y * sh / PHOTO_H) * sw + (size_t)(x * sw / PHOTO_W)) * ch;
            uint8_t* d = &px[((size_t)y * PHOTO_W + x) * 3];
            d[0] = (uint8_t)std::min(255, s[0] + tint * 9);
            d[1] = s[1];
            d[2] = (uint8_t)std::max(0, s[2] - tint * 6);
        }
    ASSERT_TRUE(png_write(path, px.data(), PHOTO_W, PHOTO_H, "test"));
}

int backdrop = 0;

// Frames of a screen over the backdrop, the last written as build/<name>.ppm and read back.
tvtest::Shot frames(const char* name, void (*draw)(), int n = 12) {
    return tvtest::overlay_frames(name, backdrop, W, H, draw, n);
}

// Gold pixels (the legend crown, the prices, the wall grade) within a rectangle.
int count_gold(const tvtest::Shot& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(s.h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(s.w, x1); ++x) {
            const uint8_t* p = s.at(x, y);
            n += p[0] > 170 && p[1] > 130 && p[2] < 110 && p[0] > p[2] + 80;
        }
    return n;
}

// White pixels, as the viewfinder's corner marks are drawn.
int count_white(const tvtest::Shot& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(s.h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(s.w, x1); ++x) {
            const uint8_t* p = s.at(x, y);
            n += p[0] > 170 && p[1] > 170 && p[2] > 170;
        }
    return n;
}

TEST(PhotoScreensGl, AlbumPackPagesAndViewfinder) {
    tvtest::TmpDir dir("tv-photo-gl");
    tvtest::EnvGuard appdata("APPDATA", dir.path.c_str());
    ASSERT_NO_FATAL_FAILURE(tvtest::gl_open("Tavrin Vero photos", W, H));
    tex_aniso_level = 1 << 16;
    ASSERT_EQ(overlay_init("assets/kit/font"), 1);
    testing::internal::CaptureStdout();
    ui_theme_load();
    testing::internal::GetCapturedStdout();
    keys_default();
    items_init();
    gear_table_init();
    gear_reset();
    photos_init();
    photos_reset();
    backdrop = tex_from_png("assets/app/backdrop.png", false);
    ASSERT_NE(backdrop, 0);
    uint8_t* src = png_read("assets/app/backdrop.png");
    ASSERT_NE(src, nullptr);
    const int sw = img_w, sh = img_h, ch = img_channels;

    // Nine photos: the album's first page holds eight, one without its file.
    const char* captions[9] = {"mule deer", "elk, Tavrin Lake", "the Ghost Elk", "red fox", "the valley",
                               "marmot", "raven, Summit sign", "black bear", "Steller's jay"};
    const int masks[9] = {1, 2, 2, 8, 0, 16, 128, 4, 64};
    const int grades[9] = {61, 78, 93, 34, 0, 22, 57, 80, 45};
    for (int i = 0; i < 9; ++i) {
        const std::string path = photos_dir() + "/p" + std::to_string(i) + ".png";
        if (i != 3) write_photo(path, src, sw, sh, ch, i);
        photo_eval = PhotoEval{captions[i], masks[i], i == 2 ? 2 : 0, grades[i], i == 3 ? "badly placed in the frame" : "",
                               -1, 0};
        photo_register(path);
    }
    free(src);
    album_state.cover = 2;
    album_state.sort = 0;

    pack_page = 2;
    tvtest::Shot album = frames("photo_album", [] { pack_screen(); });
    ASSERT_EQ(album.w, W);
    EXPECT_GT(count_gold(album, 0, 0, W, H), 200) << "gold legend icon, prices and the wall grade";

    photo_view_open(2);
    tvtest::Shot view = frames("photo_view", [] { pack_screen(); });
    EXPECT_EQ(view.w, W);
    photo_view_open(3);
    frames("photo_view_missing", [] { pack_screen(); });
    photo_view_close();

    for (int k : {0, 1, 4, 5, 10, 11, 13, 14, 16, 18, 19, 38}) pack_counts[k] = k == 0 ? 7 : k == 38 ? 6 : 1;
    held_item.kind = 13;
    static Recipe rope{4, 2, 38, 4, -1, 0, -1, 0, 0, 0, 0, 1}, torch{14, 1, 0, 1, 5, 1, -1, 0, 0, 0, 0, 1},
        rod{11, 1, 0, 2, 4, 2, -1, 0, 5, 0, 0, 1}, tarp{24, 1, 5, 3, 4, 2, -1, 0, 0, 0, 1, 1};
    recipe_list = {&torch, &rod, &tarp, &rope};
    pack_page = 0;
    pack_selected = 13;
    frames("pack_items", [] { pack_screen(); });
    pack_page = 1;
    pack_selected = 3;
    frames("pack_craft", [] { pack_screen(); });
    pack_page = 3;
    frames("pack_gear", [] { pack_screen(); });
    recipe_list.clear();

    // A frame saved as a photo before any interface: the file holds the back buffer upright.
    gpu_clear_color(0, 0, 0, 65536);
    gpu_clear(16384);
    overlay_begin();
    overlay_image(backdrop, 0, 0, W, H, 1.0f);
    overlay_end();
    std::vector<uint8_t> back((size_t)W * H * 3);
    gpu_read_pixels(W, H, back.data());
    photo_eval = PhotoEval{"the valley", 0, 0, 0, "", -1, 0};
    photo_save_request = photo_roll.count + 100;
    photo_save_pending(W, H);
    ASSERT_EQ(photo_roll.count, 10);
    const std::string saved = photo_roll.file[9];
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(std::system(("pngcheck -q '" + saved + "' >/dev/null").c_str()), 0);
    uint8_t* px = png_read(saved.c_str());
    ASSERT_NE(px, nullptr);
    int differ = 0;
    for (int y = 0; y < H; ++y)
        differ += std::memcmp(px + (size_t)y * W * 3, back.data() + (size_t)(H - 1 - y) * W * 3, (size_t)W * 3) != 0;
    free(px);
    EXPECT_EQ(differ, 0) << "rows that differ from the frame";
    std::filesystem::copy_file(saved, std::string(TV_BINARY_DIR) + "/photo_frame.png",
                               std::filesystem::copy_options::overwrite_existing);

    // The viewfinder over the backdrop, with an animal scored in the panel.
    viewfinder_state = ViewfinderState{};
    viewfinder_state.up = 1;
    viewfinder_state.fov = 50.0f * 3.14159265f / 180.0f;
    viewfinder_state.focus = 37.0f;
    photo_parts = PhotoParts{34, 14, 17, 10, 1};
    tvtest::Shot vf = frames("viewfinder_frame", [] {
        viewfinder_screen();
    });
    ASSERT_EQ(vf.w, W);
    const int m = ui_px(90);
    EXPECT_GT(count_white(vf, m, m, m + ui_px(52), m + ui_px(52)), ui_px(52) * 2) << "the top left corner mark";
    tvtest::gl_close();
}

}  // namespace
