// impostor.vert: far instances as billboards cut from a ring of baked views; the view is the one
// nearest the eye's azimuth about the instance in the model's own space.
layout(location = 0) in vec2 a_pos;  // x -0.5..0.5, y 0..1
layout(location = 1) in vec2 a_uv;
layout(location = 3) in vec4 a_inst0;  // x, y, z, scale
layout(location = 4) in vec4 a_inst1;  // sin yaw, cos yaw, var a, var b

uniform mat4 u_view;
uniform mat4 u_proj;
uniform float u_clip_y;
uniform mat4 u_light_vp;
uniform vec3 u_cam_pos;
uniform vec3 u_face_dir;
uniform float u_radius;
uniform float u_height;
uniform float u_tiles;

out vec2 v_uv;
out vec3 v_pos;
out vec2 v_yaw;
out float v_var;

const float TAU = 6.28318531;

void main() {
    vec3 base = a_inst0.xyz;
#ifdef SHADOW_PASS
    vec3 f = -u_face_dir;
#else
    vec3 f = base - u_cam_pos;
#endif
    f.y = 0.0;
    float fl = length(f);
    f = fl > 1e-4 ? f / fl : vec3(0.0, 0.0, 1.0);
    // The eye's direction from the instance, in model space (the yaw undone).
    vec3 e = -f;
    float s = a_inst1.x, c = a_inst1.y;
    vec2 em = vec2(e.x * c - e.z * s, e.x * s + e.z * c);
    float az = atan(em.x, -em.y);
    float tile = mod(floor(az / TAU * u_tiles + 0.5), u_tiles);
    // The azimuth the chosen tile was baked from, back in world space, so the card faces that view.
    float a = tile / u_tiles * TAU;
    vec2 vm = vec2(sin(a), -cos(a));
    vec3 vw = vec3(vm.x * c + vm.y * s, 0.0, -vm.x * s + vm.y * c);
    vec3 right = vec3(vw.z, 0.0, -vw.x);
    float sc = a_inst0.w;
    vec3 w = base + right * (a_pos.x * 2.0 * u_radius * sc) + vec3(0.0, a_pos.y * u_height * sc, 0.0);
    v_uv = vec2((tile + a_uv.x) / u_tiles, a_uv.y);
    v_pos = w;
    v_yaw = a_inst1.xy;
    v_var = a_inst1.z;
#ifdef SHADOW_PASS
    gl_Position = u_light_vp * vec4(w, 1.0);
#else
    gl_Position = u_proj * u_view * vec4(w, 1.0);
    gl_ClipDistance[0] = w.y - u_clip_y;  // the reflection drops what lies below the water
#endif
}
