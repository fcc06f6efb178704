// A sun for the shadow-list tests: its direction and the orthographic light matrix it casts with.
#pragma once
#include "render3d/gpu/camera.h"
#include "render3d/scene/sun.h"

namespace fixture {

// The sun at (0, y, z); the light looks at (0, 1, 10) from 60 m back along it over a 40 m square,
// 200 m deep.
inline void sun_light_set(float y, float z, Mat4* vp) {
    sun_state.dir[0] = 0, sun_state.dir[1] = y, sun_state.dir[2] = z;
    Mat4 view, proj;
    const Vec3 at = {0, 1, 10}, up = {0, 1, 0};
    const Vec3 eye = {0, 1 + y * 60, 10 + z * 60};
    mat4_look_at(&view, &eye, &at, &up);
    mat4_ortho(&proj, -20, 20, -20, 20, 1, 200);
    mat4_mul(vp, &proj, &view);
}

// Two suns about a caster 10 m behind an eye at (0, y, 0) looking along -z, with whether its shadow
// falls into the view: ahead of the eye it falls further behind; low behind the eye it falls forward,
// more gently than the view's lower side.
struct SunCase {
    const char* name;
    float y, z;
    int casts;
};
inline constexpr SunCase kSunsAboutACasterBehind[] = {{"sun ahead", 0.5f, -1.0f, 0}, {"sun behind", 0.2f, 1.0f, 1}};

}  // namespace fixture
