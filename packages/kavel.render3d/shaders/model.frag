// model.frag: lit models: base colour, normal and metallic-roughness maps, tint, key light, fire and
// an ambient floor.
in vec3 v_pos;
in vec3 v_nrm;
in vec2 v_uv;

uniform sampler2D u_diff;
uniform sampler2D u_nrm;
uniform sampler2D u_arm;
uniform vec3 u_tint;
uniform float u_rough_scale;
uniform float u_emissive;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_cam_pos;
uniform vec3 u_fire_pos;
uniform vec3 u_fire_color;

out vec4 frag_color;

void main() {
    vec4 base = texture(u_diff, v_uv);
#ifdef ALPHA_TEST
    if (base.a < 0.5) discard;
#endif
    vec3 albedo = base.rgb * u_tint;
    vec3 n = normalize(v_nrm);
    vec3 mr = texture(u_arm, v_uv).rgb;
    float rough = clamp(mr.g * u_rough_scale, 0.04, 1.0);
    vec3 l = length(u_sun_dir) > 0.0 ? normalize(u_sun_dir) : vec3(0.0, 1.0, 0.0);
    vec3 v = normalize(u_cam_pos - v_pos);
    vec3 h = normalize(l + v);
    float ndl = max(dot(n, l), 0.0);
    float spec = pow(max(dot(n, h), 0.0), mix(64.0, 4.0, rough)) * (1.0 - rough) * 0.25;
    vec3 col = albedo * (0.2 + u_sun_color * ndl) + u_sun_color * spec * ndl;
    vec3 fd = u_fire_pos - v_pos;
    float fl = dot(fd, fd);
    if (fl > 0.0) col += albedo * u_fire_color * max(dot(n, fd * inversesqrt(fl)), 0.0) / (1.0 + fl);
    col += albedo * u_emissive;
    frag_color = vec4(col, 1.0);
}
