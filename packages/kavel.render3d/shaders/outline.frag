// outline.frag: the back faces of a model pushed out along their normals, in one colour.
in vec2 v_uv;

uniform sampler2D u_diff;
uniform vec3 u_outline_col;

out vec4 frag_color;

void main() {
#ifdef ALPHA_TEST
    if (texture(u_diff, v_uv).a < 0.5) discard;
#endif
    frag_color = vec4(u_outline_col, 1.0);
}
