// grass.frag: lit grass blades, coloured from root to tip: the key light through the cascaded
// shadow with light passing through the blade, the sky's diffuse light, a faint sheen, the fire
// and the hand light. A blade's normal and tone are the same over the whole blade.
in vec3 v_pos;
flat in vec3 v_nrm;
in float v_h;
flat in float v_var;

uniform vec3 u_tint;
uniform float u_rough_scale;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ibl_scale;
uniform vec3 u_cam_pos;
uniform float u_spec_scale;
uniform vec3 u_blade_base;
uniform vec3 u_blade_tip;

out vec4 frag_color;

// Blades are rough and not metallic: the green channel of their material, 217 of 255.
const float BLADE_ROUGH = 217.0 / 255.0;

void main() {
    vec3 albedo = mix(u_blade_base, u_blade_tip, clamp(v_h, 0.0, 1.0)) * u_tint;
    albedo *= 0.85 + 0.3 * v_var;
    // The vertex stage hands over a unit normal, flat over the blade.
    vec3 n = gl_FrontFacing ? v_nrm : -v_nrm;
    float rough = clamp(BLADE_ROUGH * u_rough_scale, 0.04, 1.0);
    vec3 l = length(u_sun_dir) > 0.0 ? normalize(u_sun_dir) : vec3(0.0, 1.0, 0.0);
    vec3 v = normalize(u_cam_pos - v_pos);
    vec3 h = normalize(l + v);
    float lit = cascade_shadow_seen(v_pos, n, l);
    // Blades pass some light through and wrap it around their edges.
    float nl = dot(n, l);
    float ndl = max(nl, -0.35 * nl) * lit * 0.8 + 0.2;
    float spec = pow(max(dot(n, h), 0.0), mix(64.0, 4.0, rough)) * (1.0 - rough) * u_spec_scale;
    // Out of the sun the sky's light remains (radiance times pi, as the terrain takes it).
    vec3 sky = sky_light(n) * u_ibl_scale * 3.14159265;
    vec3 col = albedo * (sky + u_sun_color * ndl) + u_sun_color * spec * ndl;
    col += albedo * (fire_light(v_pos, n) + hand_light(v_pos, n));
    frag_color = vec4(col, 1.0);
}
