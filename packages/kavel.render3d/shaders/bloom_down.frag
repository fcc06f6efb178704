// bloom_down.frag: one step down the bloom chain: a 13-tap filter of the source at half its size.
// A threshold of 0 or more keeps only the light above it (the first step); a negative one keeps all.
in vec2 v_uv;
uniform sampler2D u_src;
uniform vec2 u_texel;  // of the source
uniform float u_threshold;
out vec4 frag;

vec3 tap(vec2 o) {
    // Half floats overflow to infinity; keep what spreads finite.
    return clamp(texture(u_src, v_uv + o * u_texel).rgb, vec3(0.0), vec3(60000.0));
}

void main() {
    vec3 a = tap(vec2(-2.0, -2.0)), b = tap(vec2(0.0, -2.0)), c = tap(vec2(2.0, -2.0));
    vec3 d = tap(vec2(-1.0, -1.0)), e = tap(vec2(1.0, -1.0));
    vec3 f = tap(vec2(-2.0, 0.0)), g = tap(vec2(0.0, 0.0)), h = tap(vec2(2.0, 0.0));
    vec3 i = tap(vec2(-1.0, 1.0)), j = tap(vec2(1.0, 1.0));
    vec3 k = tap(vec2(-2.0, 2.0)), l = tap(vec2(0.0, 2.0)), m = tap(vec2(2.0, 2.0));
    vec3 col = (d + e + i + j) * 0.125;
    col += (a + b + f + g) * 0.03125 + (b + c + g + h) * 0.03125;
    col += (f + g + k + l) * 0.03125 + (g + h + l + m) * 0.03125;
    if (u_threshold >= 0.0) {
        float bright = max(col.r, max(col.g, col.b));
        col *= max(bright - u_threshold, 0.0) / max(bright, 1e-4);
    }
    frag = vec4(col, 1.0);
}
