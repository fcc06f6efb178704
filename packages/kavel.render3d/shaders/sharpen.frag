// sharpen.frag: the last pass, post_ldr into the window at the window's size: FXAA (blended in by
// u_fxaa), a cross-shaped unsharp mask of strength u_amount and film grain of strength u_grain.
in vec2 v_uv;
uniform sampler2D u_src;
uniform vec2 u_texel;
uniform float u_amount;
uniform float u_fxaa;
uniform float u_grain;
uniform float u_time;
out vec4 frag;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

vec3 fxaa(vec2 uv, vec3 centre) {
    vec3 nw = texture(u_src, uv + vec2(-1.0, -1.0) * u_texel).rgb;
    vec3 ne = texture(u_src, uv + vec2(1.0, -1.0) * u_texel).rgb;
    vec3 sw = texture(u_src, uv + vec2(-1.0, 1.0) * u_texel).rgb;
    vec3 se = texture(u_src, uv + vec2(1.0, 1.0) * u_texel).rgb;
    float lnw = luma(nw), lne = luma(ne), lsw = luma(sw), lse = luma(se), lm = luma(centre);
    float lmin = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float lmax = max(lm, max(max(lnw, lne), max(lsw, lse)));
    if (lmax - lmin < max(0.0312, lmax * 0.125)) return centre;
    vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
    float reduce = max((lnw + lne + lsw + lse) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * u_texel;
    vec3 a = 0.5 * (texture(u_src, uv - dir / 6.0).rgb + texture(u_src, uv + dir / 6.0).rgb);
    vec3 b = 0.5 * a + 0.25 * (texture(u_src, uv - dir * 0.5).rgb + texture(u_src, uv + dir * 0.5).rgb);
    float lb = luma(b);
    return (lb < lmin || lb > lmax) ? a : b;
}

float hash(vec2 p) {
    p = fract(p * vec2(443.897, 441.423));
    p += dot(p, p.yx + 19.19);
    return fract((p.x + p.y) * p.x);
}

// A pixel that still stands out from all eight around it by more than a tenth takes their mean,
// before the filter and the mask below would sharpen it into a speck.
vec3 speck_clamp(vec3 c) {
    float lo = 1e9, hi = -1e9;
    vec3 sum = vec3(0.0);
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            if (i == 0 && j == 0) continue;
            vec3 t = texture(u_src, v_uv + vec2(float(i), float(j)) * u_texel).rgb;
            float l = luma(t);
            lo = min(lo, l);
            hi = max(hi, l);
            sum += t;
        }
    float l = luma(c);
    return (l < lo - 0.1 || l > hi + 0.1) ? sum / 8.0 : c;
}

void main() {
    vec3 c = speck_clamp(texture(u_src, v_uv).rgb);
    if (u_fxaa > 0.0) c = mix(c, fxaa(v_uv, c), clamp(u_fxaa, 0.0, 1.0));
    if (u_amount > 0.0) {
        vec3 n = texture(u_src, v_uv + vec2(0.0, u_texel.y)).rgb + texture(u_src, v_uv - vec2(0.0, u_texel.y)).rgb +
                 texture(u_src, v_uv + vec2(u_texel.x, 0.0)).rgb + texture(u_src, v_uv - vec2(u_texel.x, 0.0)).rgb;
        vec3 detail = c - n * 0.25;
        c += detail * u_amount * 0.25;
    }
    if (u_grain > 0.0) {
        float g = hash(gl_FragCoord.xy + fract(u_time * 7.31) * 173.0) - 0.5;
        c += g * u_grain * 2.0;
    }
    frag = vec4(clamp(c, 0.0, 1.0), 1.0);
}
