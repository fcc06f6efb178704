// water.vert: one water body as a quad stretched over its ellipse's box at the body's level.
layout(location = 0) in vec2 a_pos;

uniform mat4 u_view;
uniform mat4 u_proj;
uniform float u_level;
uniform vec2 u_center;
uniform vec2 u_extent;

out vec3 v_pos;

void main() {
    vec2 xz = u_center + a_pos * 2.0 * u_extent;
    v_pos = vec3(xz.x, u_level, xz.y);
    gl_Position = u_proj * u_view * vec4(v_pos, 1.0);
}
