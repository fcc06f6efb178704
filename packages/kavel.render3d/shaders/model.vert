// model.vert: scatter instances of a model (position, scale and yaw per instance), with wind sway,
// crossed cards sized from their atlas, and the shadow form by define.
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_nrm;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_inst0;  // x, y, z, scale
layout(location = 4) in vec4 a_inst1;  // sin yaw, cos yaw, var a, var b

uniform mat4 u_view;
uniform mat4 u_proj;
uniform float u_clip_y;
uniform mat4 u_light_vp;
uniform float u_time;
uniform float u_wind;
uniform float u_flutter;
uniform float u_model_h;
uniform float u_card_w;
uniform float u_card_h;
uniform float u_card_lean;  // sine of a card's tilt back from upright; 0 outside the carpet bake
uniform float u_px_rad;     // screen pixels per radian of the vertical field of view; 0 keeps every card

out vec3 v_pos;
out vec3 v_nrm;
out vec2 v_uv;
out float v_h;
out float v_var;

void main() {
    vec3 p = a_pos;
#ifdef CARD
    p = vec3(a_pos.x * u_card_w, a_pos.y * u_card_h, a_pos.z * u_card_w);
    float upright = sqrt(max(1.0 - u_card_lean * u_card_lean, 0.0));
    p = vec3(p.x, p.y * upright, p.z) + a_nrm * (p.y * u_card_lean);
#endif
    p *= a_inst0.w;
    float s = a_inst1.x, c = a_inst1.y;
    vec3 w = vec3(p.x * c + p.z * s, p.y, -p.x * s + p.z * c) + a_inst0.xyz;
    vec3 n = vec3(a_nrm.x * c + a_nrm.z * s, a_nrm.y, -a_nrm.x * s + a_nrm.z * c);
#ifdef WIND
    float hgt = u_model_h > 0.0 ? clamp(a_pos.y / u_model_h, 0.0, 1.0) : clamp(a_pos.y, 0.0, 1.0);
    float phase = u_time * 1.3 + a_inst0.x * 0.21 + a_inst0.z * 0.17;
    float sway = u_wind * hgt * hgt * (0.6 * sin(phase) + 0.25 * sin(phase * 2.7));
    w.x += sway * 0.3;
    w.z += sway * 0.2;
    w.xyz += n * u_flutter * 0.02 * sin(u_time * 9.0 + dot(w.xyz, vec3(3.1, 1.7, 2.3))) * hgt;
#endif
    float nl = length(n);
    v_pos = w;
    v_nrm = nl > 0.0 ? n / nl : vec3(0.0, 1.0, 0.0);
    v_uv = a_uv;
    v_h = a_pos.y;
    v_var = a_inst1.z;
#ifdef SHADOW_PASS
    gl_Position = u_light_vp * vec4(w, 1.0);
#else
    gl_Position = u_proj * u_view * vec4(w, 1.0);
    gl_ClipDistance[0] = w.y - u_clip_y;  // the reflection drops what lies below the water
#ifdef CARD
    // A card a few pixels tall shows only as a speck of its brightest texel: the far ones leave one by
    // one, each at its own size, and the carpet under them keeps their colour.
    vec4 root = u_proj * (u_view * vec4(a_inst0.xyz, 1.0));
    float tall_px = u_card_h * a_inst0.w * u_px_rad / max(root.w, 1e-3);
    if (u_px_rad > 0.0 && tall_px < 3.0 + 3.0 * fract(a_inst1.z * 17.0 + a_inst0.x * 0.37)) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        gl_ClipDistance[0] = -1.0;
    }
#endif
#endif
}
