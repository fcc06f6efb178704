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
    // The vertex on the grid of this level's spacing laid over the whole square, so that the vertices
    // a patch shares with its neighbours are the same numbers in both.
    vec2 base = u_origin - vec2(u_half);
    float cell = u_node.z / u_grid;
    vec2 g = floor((u_node.xy - base) / cell + 0.5) + a_uv * u_grid;
    // Morphed toward the next coarser level, and once there, on toward the one after it with that
    // level's own distances: a coarser neighbour morphs its side by the same steps, so the two sides keep
    // the same vertices and no crack opens between levels.
    // Each height read serves the next step's distance and, at the last step, the vertex itself; a
    // vertex that does not morph reads its height once.
    float start = u_morph.x, end = u_morph.y, step = 1.0;
    vec2 xz = base + g * cell;
    float h = ter_h(xz);
    for (int m = 0; m < 3; ++m) {
        float d = distance(u_cam_pos, vec3(xz.x, h, xz.y));
        float k = clamp((d - start) / max(end - start, 1e-3), 0.0, 1.0);
        if (k <= 0.0) break;
        g -= mod(g / step, 2.0) * step * k;
        xz = base + g * cell;
        h = ter_h(xz);
        if (k < 1.0) break;
        step *= 2.0;
        start = end + end * 0.69999695;
        end *= 2.0;
    }
    v_pos = vec3(xz.x, h, xz.y);
    v_tuv = ter_uv(xz);
    v_dist = distance(u_cam_pos, v_pos);
    gl_ClipDistance[0] = v_pos.y - u_clip_y;
    gl_Position = u_proj * (u_view * vec4(v_pos, 1.0));
}
