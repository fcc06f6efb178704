// model.frag: lit models: base colour, normal and metallic-roughness maps, tint, key light, the sky's
// diffuse and (on solid models) mirrored light, the fire and the hand light. Foliage forms by define: alpha-tested leaves, equal-depth after the prepass,
// blades coloured base to tip, flowers, crossed cards from an atlas and their shadow form.
in vec3 v_pos;
in vec3 v_nrm;
in vec2 v_uv;
#if defined(FOLIAGE) || defined(CARD)
in float v_h;
in float v_var;
#endif

uniform sampler2D u_diff;
uniform sampler2D u_nrm;
uniform sampler2D u_arm;
uniform vec3 u_tint;
uniform float u_rough_scale;
uniform float u_emissive;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ibl_scale;
uniform vec3 u_cam_pos;
#ifdef FOLIAGE
uniform float u_spec_scale;
#endif
#ifdef BLADE
uniform vec3 u_blade_base;
uniform vec3 u_blade_tip;
#endif

out vec4 frag_color;

void main() {
    vec4 base = texture(u_diff, v_uv);
#if defined(ALPHA_TEST) || defined(CARD) || defined(FLOWER)
    if (base.a < 0.5) discard;
#endif
#if defined(NEAR_FADE) && !defined(EQ_PASS)
    // Leaves right at the eye are thinned by a screen dither instead of filling the view (after the
    // prepass its depth leaves them out).
    float eye = length(u_cam_pos - v_pos);
    float dither = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
    if (eye < 0.6 && dither > eye / 0.6) discard;
#endif
#ifdef SHADOW_PASS
    frag_color = vec4(0.0);
    return;
#else
    vec3 albedo = base.rgb * u_tint;
#ifdef BLADE
    albedo = mix(u_blade_base, u_blade_tip, clamp(v_h, 0.0, 1.0)) * u_tint;
#endif
#if defined(FOLIAGE) || defined(CARD)
    albedo *= 0.85 + 0.3 * v_var;
#endif
    vec3 n = normalize(v_nrm);
#if defined(FOLIAGE) || defined(CARD)
    if (!gl_FrontFacing) n = -n;
#endif
    vec3 mr = texture(u_arm, v_uv).rgb;
    float rough = clamp(mr.g * u_rough_scale, 0.04, 1.0);
    vec3 l = length(u_sun_dir) > 0.0 ? normalize(u_sun_dir) : vec3(0.0, 1.0, 0.0);
    vec3 v = normalize(u_cam_pos - v_pos);
    vec3 h = normalize(l + v);
    float lit = cascade_shadow(v_pos, n, l);
    float ndl = max(dot(n, l), 0.0) * lit;
#if defined(FOLIAGE) || defined(CARD)
    // Leaves pass some light through and wrap it around their edges.
    ndl = max(ndl, 0.35 * max(dot(-n, l), 0.0) * lit) * 0.8 + 0.2;
#endif
    float spec = pow(max(dot(n, h), 0.0), mix(64.0, 4.0, rough)) * (1.0 - rough) * 0.25;
#ifdef FOLIAGE
    spec *= u_spec_scale / 0.25;
#endif
#ifdef CHEAP
    spec = 0.0;
#endif
    // Out of the sun the sky's light remains (radiance times pi, as the terrain takes it).
    vec3 sky = sky_light(n) * u_ibl_scale * 3.14159265;
    vec3 col = albedo * (sky + u_sun_color * ndl) + u_sun_color * spec * ndl;
#if !defined(FOLIAGE) && !defined(CARD)
    // Solid models mirror the sky by their roughness; leaves, blades and cards, like the impostors
    // that stand in for them, keep the key light's sheen only.
    col += sky_specular(n, v, rough, vec3(0.04)) * u_ibl_scale;
#endif
    col += albedo * (fire_light(v_pos, n) + hand_light(v_pos, n));
    col += albedo * u_emissive;
    frag_color = vec4(col, 1.0);
#endif
}
