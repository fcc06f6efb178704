// bake.frag: impostor bake: albedo with coverage into attachment 0, the normal into attachment 1.
// The FLOWER form bakes the built flower spike, whose texture u runs over three parts: 0..1 the
// stem, 1..2 the florets and 2..3 the basal leaves. Its model carries only the neutral default
// texture, so the part colours come from here and the texture gives the coverage.
in vec3 v_pos;
in vec3 v_nrm;
in vec2 v_uv;

uniform sampler2D u_diff;
uniform sampler2D u_arm;

layout(location = 0) out vec4 out_albedo;
layout(location = 1) out vec4 out_normal;

#ifdef FLOWER
vec3 spike_color(vec2 uv) {
    float part = clamp(floor(uv.x), 0.0, 2.0);
    float v = clamp(uv.y, 0.0, 1.0);
    if (part < 0.5) return mix(vec3(0.05, 0.11, 0.03), vec3(0.09, 0.18, 0.05), v);
    if (part < 1.5) {
        // Florets open deep blue at the foot of the spike and pale towards the unopened tip.
        vec3 c = mix(vec3(0.11, 0.11, 0.50), vec3(0.34, 0.34, 0.68), v * v);
        return c * (0.8 + 0.2 * abs(fract(uv.x) * 2.0 - 1.0));
    }
    return mix(vec3(0.04, 0.09, 0.02), vec3(0.08, 0.17, 0.04), v);
}
#endif

void main() {
#ifdef FLOWER
    vec4 base = texture(u_diff, vec2(fract(v_uv.x), v_uv.y));
    if (base.a < 0.3) discard;
    vec3 albedo = spike_color(v_uv);
    vec2 arm_uv = vec2(fract(v_uv.x), v_uv.y);
#else
    vec4 base = texture(u_diff, v_uv);
    if (base.a < 0.5) discard;
    vec3 albedo = base.rgb;
    vec2 arm_uv = v_uv;
#endif
    vec3 n = normalize(v_nrm);
    if (!gl_FrontFacing) n = -n;
    out_albedo = vec4(albedo, 1.0);
    out_normal = vec4(n * 0.5 + 0.5, texture(u_arm, arm_uv).g);
}
