// overlay.frag: the texture kind rides on v: below 2 an image (u_tex), 2..6 the font atlas (u_font,
// v - 4), from 6 up white. With HDR10 the colour becomes PQ-coded Rec.2020 at paper white x scale nits.
// NO_GLYPHS and NO_IMAGES leave a kind's sample out for a run without that kind: a software
// renderer takes the samples of every branch at every pixel.
uniform sampler2D u_tex;
uniform sampler2D u_font;
uniform float u_hdr_paper;
uniform float u_hdr_scale;
in vec2 v_uv;
in vec4 v_col;
out vec4 o_color;

#ifdef HDR10
vec3 srgb_to_linear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 pq_encode(vec3 nits) {
    vec3 y = pow(clamp(nits / 10000.0, 0.0, 1.0), vec3(0.1593017578125));
    return pow((0.8359375 + 18.8515625 * y) / (1.0 + 18.6875 * y), vec3(78.84375));
}
#endif

void main() {
    vec4 texel;
    if (v_uv.y >= 6.0) {
        texel = vec4(1.0);
    } else if (v_uv.y >= 2.0) {
#ifdef NO_GLYPHS
        texel = vec4(1.0);
#else
        texel = texture(u_font, vec2(v_uv.x, v_uv.y - 4.0));
#endif
    } else {
#ifdef NO_IMAGES
        texel = vec4(1.0);
#else
        texel = texture(u_tex, v_uv);
#endif
    }
    vec4 c = v_col * texel;
#ifdef HDR10
    vec3 lin = srgb_to_linear(clamp(c.rgb, 0.0, 1.0));
    const mat3 to2020 = mat3(0.6274, 0.0691, 0.0164, 0.3293, 0.9195, 0.0880, 0.0433, 0.0114, 0.8956);
    c.rgb = pq_encode(to2020 * lin * u_hdr_paper * max(u_hdr_scale, 0.0));
#endif
    o_color = c;
}
