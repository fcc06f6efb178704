// impostor.frag: a baked view: albedo with coverage and the baked normal, lit by the key light, the sky and the local lights.
in vec2 v_uv;
in vec3 v_pos;
in vec2 v_yaw;
in float v_var;
in float v_u;
in float v_below;
in float v_len;

uniform sampler2D u_atlas_albedo;
uniform sampler2D u_atlas_normal;
uniform vec3 u_tint;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ibl_scale;
uniform float u_tiles;
uniform float u_foliage;  // 1 for trees: a thin crown and trunk; 0 for solid things such as boulders

out vec4 frag_color;

void main() {
    // A far card's mip levels average the thin crown's coverage with the clear tile around it; the
    // test threshold falls with the level so the tree keeps its true outline instead of shrinking
    // to its core.
    vec2 uv = vec2(v_uv.x, max(v_uv.y, 0.0));
    vec4 a = texture(u_atlas_albedo, uv);
    // The filtered coverage, before the trunk's own look-up below replaces it.
    float held = a.a;
    float lod = textureQueryLod(u_atlas_albedo, uv).x;
    float cover = a.a * (1.0 + 0.45 * u_foliage * clamp(lod - 1.0, 0.0, 6.0));
#ifdef SHADOW_PASS
    // A depth map takes the crown's coverage only: the trunk's one-pixel line below is kept for the
    // eye's view, where a far trunk would otherwise vanish; in the light's view it is a texel that
    // the shadow filter blurs away, and its look-ups cost more than the rest of this program.
    if (cover < 0.5) discard;
    frag_color = vec4(0.0);
    return;
#else
    // The trunk stays at least a pixel wide down to the ground: the full-size atlas on the card's
    // centre line decides, within half a pixel of it.
    float px_u = max(fwidth(v_u), 1e-6);
    float centre = abs(v_u - 0.5) / px_u;
    bool trunk = false;
    if (centre < 0.6 && u_foliage > 0.5) {
        vec2 cuv = vec2((floor(v_uv.x * u_tiles) + 0.5) / u_tiles, uv.y);
        vec4 c0 = textureLod(u_atlas_albedo, cuv, 0.0);
        if (v_uv.y < 0.0) c0 = textureLod(u_atlas_albedo, vec2(cuv.x, 0.5 / float(textureSize(u_atlas_albedo, 0).y)), 0.0);
        if (c0.a > 0.5) {
            a = vec4(c0.rgb, 1.0);
            cover = 1.0;
            trunk = true;
        }
    }
    if (v_uv.y < 0.0 && !trunk) discard;
    if (cover < 0.5) discard;
    // The atlas was cleared to black: its filtered colour carries the coverage in it.
    a.rgb /= max(a.a, 0.05);
    // The baked normal is in model space; the instance's yaw turns it into the world. The normal
    // atlas was cleared to black too: its filtered value is the normal's code times the coverage, and
    // left so it leans far crowns' normals down and away from the sky and the sun.
    vec3 nb = held > 0.05 ? texture(u_atlas_normal, uv).xyz / held * 2.0 - 1.0 : vec3(0.0, 1.0, 0.0);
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
