// terrain.vert: one patch vertex over its quadtree node, morphed toward the coarser level.
layout(location = 0) in vec2 a_uv;
uniform sampler2D u_height;
uniform float u_half;
uniform vec2 u_origin;
uniform vec3 u_node;   // x0, z0, size
uniform vec2 u_morph;  // start, end
uniform float u_grid;
uniform vec3 u_cam_pos;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform float u_clip_y;  // the reflection drops ground below it through the first clip plane
out vec3 v_pos;
out vec2 v_tuv;
out float v_dist;
// The sun pass and the ground pass must cover the very same pixels: the ground reads the sun's
// visibility at its own fragment.
invariant gl_Position;

vec2 ter_uv(vec2 xz) { return (xz - (u_origin - vec2(u_half))) / (2.0 * u_half); }
float ter_h(vec2 xz) { return textureLod(u_height, ter_uv(xz), 0.0).r; }

void main() {
    vec2 xz = u_node.xy + a_uv * u_node.z;
    float d = distance(u_cam_pos, vec3(xz.x, ter_h(xz), xz.y));
    float k = clamp((d - u_morph.x) / max(u_morph.y - u_morph.x, 1e-3), 0.0, 1.0);
    vec2 g = a_uv * u_grid;
    vec2 odd = fract(g * 0.5) * 2.0;
    g -= odd * k;
    xz = u_node.xy + g / u_grid * u_node.z;
    float h = ter_h(xz);
    v_pos = vec3(xz.x, h, xz.y);
    v_tuv = ter_uv(xz);
    v_dist = distance(u_cam_pos, v_pos);
    gl_ClipDistance[0] = v_pos.y - u_clip_y;
    gl_Position = u_proj * (u_view * vec4(v_pos, 1.0));
}
