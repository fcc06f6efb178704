// fullscreen.vert: one triangle over the whole target; v_uv runs 0..1 across it. It lies on the far
// plane, so a pass drawn with the depth test on (the sky, less-or-equal) shades only the pixels that
// nothing nearer covers.
out vec2 v_uv;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    v_uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
