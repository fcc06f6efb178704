// shadow.frag: depth only; alpha-tested casters cut their holes.
in vec2 v_uv;

uniform sampler2D u_diff;

void main() {
#ifdef ALPHA_TEST
    if (texture(u_diff, v_uv).a < 0.5) discard;
#endif
}
