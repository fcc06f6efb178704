// impostor.frag: a baked view: albedo with coverage and the baked normal, lit by the key light, the sky and the local lights.
in vec2 v_uv;
in vec3 v_pos;
in vec2 v_yaw;
in float v_var;

uniform sampler2D u_atlas_albedo;
uniform sampler2D u_atlas_normal;
uniform vec3 u_tint;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ibl_scale;

out vec4 frag_color;

void main() {
    vec4 a = texture(u_atlas_albedo, v_uv);
    if (a.a < 0.5) discard;
#ifdef SHADOW_PASS
    frag_color = vec4(0.0);
#else
    // The baked normal is in model space; the instance's yaw turns it into the world.
    vec3 nb = texture(u_atlas_normal, v_uv).xyz * 2.0 - 1.0;
    float s = v_yaw.x, c = v_yaw.y;
    vec3 n = normalize(vec3(nb.x * c + nb.z * s, nb.y, -nb.x * s + nb.z * c));
    vec3 l = length(u_sun_dir) > 0.0 ? normalize(u_sun_dir) : vec3(0.0, 1.0, 0.0);
    float ndl = max(dot(n, l), 0.0) * cascade_shadow(v_pos, n, l) * 0.8 + 0.2;
    vec3 albedo = a.rgb * u_tint * (0.85 + 0.3 * v_var);
    // Out of the sun the sky's light remains, as on the meshes.
    vec3 sky = sky_light(n) * u_ibl_scale * 3.14159265;
    frag_color = vec4(albedo * (sky + u_sun_color * ndl + fire_light(v_pos, n) + hand_light(v_pos, n)), 1.0);
#endif
}
