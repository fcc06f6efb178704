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

// FXAA from the four diagonal neighbours.
vec3 fxaa(vec2 uv, vec3 centre, vec3 nw, vec3 ne, vec3 sw, vec3 se) {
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

vec3 tap(float i, float j) { return texture(u_src, v_uv + vec2(i, j) * u_texel).rgb; }

// The eight neighbours are read once and serve the speck test, FXAA and the mask. A pixel that still
// stands out from all eight around it by more than a tenth takes their mean, before the filter and the
// mask would sharpen it into a speck.
void main() {
    vec3 nw = tap(-1.0, -1.0), n = tap(0.0, -1.0), ne = tap(1.0, -1.0);
    vec3 w = tap(-1.0, 0.0), e = tap(1.0, 0.0);
    vec3 sw = tap(-1.0, 1.0), s = tap(0.0, 1.0), se = tap(1.0, 1.0);
    vec3 c = texture(u_src, v_uv).rgb;
    float lo = min(min(min(luma(nw), luma(n)), min(luma(ne), luma(w))), min(min(luma(e), luma(sw)), min(luma(s), luma(se))));
    float hi = max(max(max(luma(nw), luma(n)), max(luma(ne), luma(w))), max(max(luma(e), luma(sw)), max(luma(s), luma(se))));
    float lc = luma(c);
    if (lc < lo - 0.1 || lc > hi + 0.1) c = (nw + n + ne + w + e + sw + s + se) / 8.0;
    if (u_fxaa > 0.0) c = mix(c, fxaa(v_uv, c, nw, ne, sw, se), clamp(u_fxaa, 0.0, 1.0));
    if (u_amount > 0.0) {
        vec3 detail = c - (s + n + e + w) * 0.25;
        c += detail * u_amount * 0.25;
    }
    if (u_grain > 0.0) {
        float g = hash(gl_FragCoord.xy + fract(u_time * 7.31) * 173.0) - 0.5;
        c += g * u_grain * 2.0;
    }
    frag = vec4(clamp(c, 0.0, 1.0), 1.0);
}
