// The glint on gatherable plants near the hiker and in plain sight of the camera.
#include <cmath>

#include "game/camp/camp.h"
#include "game/camp/world_things.h"
#include "game/hiker/hiker.h"
#include "game/hud/hud.h"
#include "game/hud/particles.h"
#include "render3d/gpu/camera.h"
#include "render3d/scene/overlay.h"
#include "render3d/scene/terrain_height.h"
#include "runtime/app.h"
#include "ui/settings.h"

// Draws a pulsing glow over nearby things of kind 23, once per HUD frame. The marker pass walks
// the thing list, drops what is too far, behind terrain or off screen, then centres two quads on
// the point that world_to_screen left in hud_projected. The sight test samples the line from
// camera to point at sevenths, skipping both ends, and only terrain height can block it.
bool camera_sees_point(float x, float y, float z) {
    const Vec3 c = camera_state.position;
    for (int i = 1; i <= 6; ++i) {
        const float t = (float)i / 7.0f;
        const float px = c.x + (x - c.x) * t, py = c.y + (y - c.y) * t, pz = c.z + (z - c.z) * t;
        if (py + 0.1f < terrain_height(px, pz)) return false;
    }
    return true;
}

int glint_half_size(float d) {
    const int K = (int)(420.0f / (d > 1.5f ? d : 1.5f));
    return K > 54 ? 54 : K;
}

void advice_target_marker() {
    if (!settings_glint || senses_state.fade > 0.5f) return;
    const int tex = glow_texture_get();
    if (tex <= 0) return;
    overlay_texture(tex);
    int drawn = 0;
    const float t = app_scene_time();
    for (const Thing* th : thing_list) {
        if (drawn >= 40) break;
        if (!th || !th->active || th->kind != 23) continue;
        const float dx = th->x - hiker_state.x, dz = th->z - hiker_state.z;
        const float d2 = dx * dx + dz * dz;
        if (d2 > 625.0f) continue;
        if (!camera_sees_point(th->x, th->y + 0.2f, th->z) || !world_to_screen(th->x, th->y + 0.2f, th->z)) continue;
        const float d = std::fmax(std::sqrt(d2), 1.5f);
        // Full strength up to 10 m, gone at 25 m; at 17.5 m f is 0.5.
        float f = (25.0f - d) / 15.0f;
        f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
        // Swings between 0.24 and 1; the id shifts the phase so that neighbours do not pulse in
        // step.
        const float p = 0.62f + 0.38f * std::sin(2.4f * t + 0.9f * (float)(th->id % 17));
        const int K = glint_half_size(d);
        const float A = f * p * 0.8f;
        const float sx = hud_projected.x, sy = hud_projected.y;
        overlay_quad(sx - (float)K, sy - (float)K, sx + (float)K, sy + (float)K, 0, 0, 1, 1, 1.0f, 0.86f, 0.48f, A);
        // The paler core is about a third of the halo: 54 gives 18.
        const int k = K * 86 / 256;
        overlay_quad(sx - (float)k, sy - (float)k, sx + (float)k, sy + (float)k, 0, 0, 1, 1, 1.0f, 1.0f, 0.9f, A);
        ++drawn;
    }
}
