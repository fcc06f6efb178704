// depth.frag: depth of alpha-tested foliage for the prepass.
in vec3 v_pos;
in vec2 v_uv;

uniform sampler2D u_diff;
uniform float u_clip_y;

void main() {
    if (v_pos.y < u_clip_y) discard;
#ifdef ALPHA_TEST
    if (texture(u_diff, v_uv).a < 0.5) discard;
#endif
}
