/*
 * Turns one global position and pair of angles into view and projection matrices, their inverses
 * and four normalised side planes. The setters and the fly control change camera_state, then call
 * camera_update, which rebuilds camera_matrices from it. The jitter enters the projection only
 * after vp is formed, so the frustum planes and the sphere test stay steady while proj and
 * inv_proj carry the jitter.
 */
#include "render3d/gpu/camera.h"

#include <cmath>

#include "render3d/vk/gvk.h"

CameraState camera_state = {};
CameraMatrices camera_matrices = {};

static constexpr float kPi = 3.14159265358979323846f;

void camera_init(float aspect) {
    CameraState& c = camera_state;
    vec3_set(&c.position, 0, 2, 0);
    c.yaw = 0;
    c.pitch = 0;
    c.fov = 42.0f * (kPi / 180.0f);
    c.near_z = (float)19661 / 65536.0f;
    c.far_z = 14000.0f;
    c.aspect = aspect;
    vec3_set(&c.forward, 0, 0, -1);
    vec3_set(&c.right, 1, 0, 0);
    CameraMatrices& m = camera_matrices;
    mat4_identity(&m.view);
    mat4_identity(&m.proj);
    mat4_identity(&m.vp_jittered);
    mat4_identity(&m.inv_vp_jittered);
    mat4_identity(&m.inv_proj);
    mat4_identity(&m.vp);
    mat4_identity(&m.inv_vp);
    camera_update();
}

void camera_set(float x, float y, float z, float yaw_deg, float pitch_deg) {
    vec3_set(&camera_state.position, x, y, z);
    camera_state.yaw = yaw_deg * (kPi / 180.0f);
    camera_state.pitch = pitch_deg * (kPi / 180.0f);
    camera_update();
}

void camera_update() {
    CameraState& c = camera_state;
    CameraMatrices& m = camera_matrices;
    float cy = std::cos(c.yaw), sy = std::sin(c.yaw), cp = std::cos(c.pitch), sp = std::sin(c.pitch);
    vec3_set(&c.forward, -sy * cp, sp, -cy * cp);
    vec3_set(&c.right, cy, 0, -sy);
    Vec3 target, up = {0, 1, 0};
    vec3_add(&target, &c.position, &c.forward);
    mat4_look_at(&m.view, &c.position, &target, &up);
    mat4_perspective(&m.proj, c.fov, c.aspect, c.near_z, c.far_z);
    mat4_mul(&m.vp, &m.proj, &m.view);
    mat4_inverse(&m.inv_vp, &m.vp);
    if (dlss_jitter.jx != 0.0f || dlss_jitter.jy != 0.0f) {
        // Entries 8 and 9 multiply view z. Clip w is proportional to z in a perspective
        // projection, so after the divide the shift is the same at every depth.
        m.proj.m[8] -= dlss_jitter.jx;
        m.proj.m[9] -= dlss_jitter.jy;
    }
    mat4_mul(&m.vp_jittered, &m.proj, &m.view);
    mat4_inverse(&m.inv_vp_jittered, &m.vp_jittered);
    mat4_inverse(&m.inv_proj, &m.proj);
    camera_frustum();
}

void camera_update_jittered() {
    dlss_jitter_update();
    camera_update();
}

void camera_frustum() {
    CameraMatrices& cm = camera_matrices;
    const float* m = cm.vp.m;
    float* p = cm.plane_store;
    for (int i = 0; i < 4; i++) {
        int row = i / 2;                     // left/right use row 0, bottom/top row 1
        float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        // Row 3 plus or minus row 0 or 1 of the column-major matrix: a point is inside where w + x
        // and w - x are both at least 0. i = 1 gives row 0 with sign -1, the right plane.
        for (int k = 0; k < 4; k++) p[i * 4 + k] = m[3 + k * 4] + sign * m[row + k * 4];
        float len = std::sqrt(p[i * 4] * p[i * 4] + p[i * 4 + 1] * p[i * 4 + 1] + p[i * 4 + 2] * p[i * 4 + 2]);
        // Unit normals turn the plane value into a distance that the sphere test can compare with
        // r.
        for (int k = 0; k < 4; k++) p[i * 4 + k] /= len;
    }
    cm.planes = p;
}

bool camera_sphere_visible(float x, float y, float z, float r) {
    const float* p = camera_matrices.planes;
    if (!p) return true;
    for (int i = 0; i < 4; i++) {
        const float* q = p + i * 4;
        if (q[0] * x + q[1] * y + q[2] * z + q[3] < -r) return false;
    }
    return true;
}

void camera_fly(float forward, float right, float up, float dyaw, float dpitch) {
    CameraState& c = camera_state;
    c.yaw += dyaw;
    c.pitch += dpitch;
    // Stops short of the vertical, about 1.571, where forward would be parallel to the up vector
    // given to the look-at.
    if (c.pitch < -1.5f) c.pitch = -1.5f;
    if (c.pitch > 1.5f) c.pitch = 1.5f;
    vec3_madd(&c.position, &c.position, &c.forward, forward);
    vec3_madd(&c.position, &c.position, &c.right, right);
    c.position.y += up;
    camera_update();
}
