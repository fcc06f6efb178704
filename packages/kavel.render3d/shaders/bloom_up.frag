// bloom_up.frag: a 3x3 tent filter of the source, drawn at the next larger size; the caller adds it
// onto what the target holds. Alpha stays 0 so the target's own alpha is kept.
in vec2 v_uv;
uniform sampler2D u_src;
uniform vec2 u_texel;  // of the source
uniform float u_radius;
out vec4 frag;

void main() {
    vec2 r = u_texel * u_radius;
    vec3 col = texture(u_src, v_uv).rgb * 4.0;
    col += (texture(u_src, v_uv + vec2(-r.x, 0.0)).rgb + texture(u_src, v_uv + vec2(r.x, 0.0)).rgb +
            texture(u_src, v_uv + vec2(0.0, -r.y)).rgb + texture(u_src, v_uv + vec2(0.0, r.y)).rgb) * 2.0;
    col += texture(u_src, v_uv - r).rgb + texture(u_src, v_uv + r).rgb +
           texture(u_src, v_uv + vec2(-r.x, r.y)).rgb + texture(u_src, v_uv + vec2(r.x, -r.y)).rgb;
    frag = vec4(col / 16.0, 0.0);
}
