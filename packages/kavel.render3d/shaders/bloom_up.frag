// bloom_up.frag: a tent filter of the source, drawn at the next larger size; the caller adds it onto
// what the target holds. Four filtered taps at 0.71 texel on the diagonals spread the light as far as
// a 3x3 tent of nine. Alpha stays 0 so the target's own alpha is kept.
in vec2 v_uv;
uniform sampler2D u_src;
uniform vec2 u_texel;  // of the source
uniform float u_radius;
out vec4 frag;

void main() {
    vec2 r = u_texel * (u_radius * 0.70710678);
    vec3 col = texture(u_src, v_uv + vec2(-r.x, -r.y)).rgb + texture(u_src, v_uv + vec2(r.x, -r.y)).rgb +
               texture(u_src, v_uv + vec2(-r.x, r.y)).rgb + texture(u_src, v_uv + vec2(r.x, r.y)).rgb;
    frag = vec4(col * 0.25, 0.0);
}
