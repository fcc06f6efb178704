// Test 9: the camera from hand to saved roll: the viewfinder raised and lowered by what the hand
// holds, the lens's focal lengths, a photo's file name, a PNG written and read back into a texture,
// and the roll through the viewer, a deletion that moves the cover, and a reload.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/hiker/hiker.h"
#include "game/hiker/screen_router.h"
#include "game/items/album.h"
#include "game/items/items.h"
#include "game/items/photo_roll.h"
#include "game/items/photo_score.h"
#include "game/items/png_write.h"
#include "game/items/viewfinder.h"
#include "game/trip/trip_file.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/actor.h"
#include "runtime/files.h"
#include "runtime/userdir.h"
#include "selftest/report.h"
#include "selftest/selftest.h"

namespace {

constexpr int K_CAMERA = 18, GEAR_CAMERA = 1;
constexpr float DEGREE = 3.14159265358979f / 180.0f;

int hiker_drawn() { return hiker_state.actor ? hiker_state.actor->visible : 0; }

// The viewfinder's focal length for a field of view, as the viewfinder shows it.
int focal_at(float fov) {
    viewfinder_state.fov = fov;
    return viewfinder_focal_mm();
}

// Stage 8: a 64 x 48 test frame written as a PNG, then decoded back into a texture; the file goes.
int selftest_png_round_trip() {
    const int w = 64, h = 48;
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            uint8_t* p = &rgb[((size_t)r * w + c) * 3];
            p[0] = (uint8_t)(4 * c);
            p[1] = (uint8_t)(5 * r);
            p[2] = 128;
        }
    const std::string path = photos_dir() + "/selftest.png";
    const bool written = png_write(path, rgb.data(), w, h, "a test frame");
    const long long size = (long long)file_size(path);
    int tex = 0;
    if (uint8_t* pixels = png_read(path.c_str())) {
        tex = tex_from_pixels(pixels, true, true);
        free(pixels);
    }
    selftest_say("selftest9: png written " + selftest_str(written ? 1 : 0) + ", " + selftest_str(size) + " bytes, decoded back " +
                 selftest_str(tex > 0 ? 1 : 0));
    file_delete(path);
    return written && size >= 9216 && tex > 0;
}

}  // namespace

int selftest9() {
    selftest_fresh_trip("tavrin");
    screen_id = 1;

    // 1-2. The camera in hand raises the viewfinder.
    hold_item(K_CAMERA);
    selftest_say("selftest9: camera up -> mode " + selftest_str(viewfinder_state.up) + " state " + selftest_str(screen_id) +
                 " hiker drawn " + selftest_str(hiker_drawn()));
    const bool raised = viewfinder_state.up && screen_id == 11 && !hiker_drawn();

    // 3-4. The long lens at the first and the best camera tier; the tier stays at 3.
    gear_tiers[GEAR_CAMERA] = 1;
    const float f1 = viewfinder_fov_min();
    const int base = focal_at(f1);
    gear_tiers[GEAR_CAMERA] = 3;
    const float f3 = viewfinder_fov_min();
    const int tele = focal_at(f3);
    const int wide = focal_at(72.0f * DEGREE);
    selftest_say("selftest9: " + selftest_str(wide) + " mm wide, " + selftest_str(tele) + " mm with the long lens (base tele " +
                 selftest_str(base) + " mm)");
    const bool lens = f3 < f1 && tele >= 150;

    // 5. Empty hands lower it.
    hold_item(-1);
    selftest_say("selftest9: camera away -> mode " + selftest_str(viewfinder_state.up) + " hiker drawn " + selftest_str(hiker_drawn()));
    const bool lowered = !viewfinder_state.up && hiker_drawn();
    int camera_ok = raised && lens && lowered;

    // 6-7. Lowered with the camera still in hand; a frame's file name.
    hold_item(K_CAMERA);
    camera_lower();
    photo_evaluate(-1);
    const std::string name = photo_file_name();
    selftest_say("selftest9: the file would be " + name);
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0) camera_ok = 0;

    // 8-9. The PNG writer and reader.
    const int png_ok = selftest_png_round_trip();

    // 10. Two photos on the roll, named under the temporary folder (no files are made).
    const std::string temp = selftest_temp_path();
    photo_register(temp + "/selftest_a.png");
    photo_evaluate(-1);
    photo_register(temp + "/selftest_b.png");

    // 11. The viewer opened on the first and stepped on.
    photo_view_open(0);
    photo_view_step(1);
    selftest_say("selftest9: roll " + selftest_str(photo_roll.count) + ", viewer on " + selftest_str(album_state.open >= 0 ? 1 : 0) +
                 " at " + selftest_str(album_state.open));
    const int roll_before = photo_roll.count, viewer_at = album_state.open;

    // 12. The first deleted while the second is the cover.
    album_state.cover = 1;
    photo_delete(0);
    selftest_say("selftest9: deleted one -> roll " + selftest_str(photo_roll.count) + ", cover moved to " +
                 selftest_str(album_state.cover));
    const int roll_after = photo_roll.count, cover_after = album_state.cover;

    // 13. Kept across a save, an emptied roll and a load.
    photo_view_close();
    trip_save();
    photos_reset();
    const bool loaded = trip_load();
    selftest_say("selftest9: reload -> roll " + selftest_str(photo_roll.count) + " cover " + selftest_str(album_state.cover));

    return camera_ok && png_ok && roll_before == 2 && viewer_at == 1 && roll_after == 1 && cover_after == 0 &&
           loaded && photo_roll.count == 1 && album_state.cover == 0;
}
