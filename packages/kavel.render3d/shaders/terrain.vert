// terrain.vert: one patch vertex over its quadtree node, morphed toward the coarser level.
// Built with TER_COMPUTE it is the compute pass that places every vertex of a pass's patches once a
// frame into a storage buffer; with TER_VERTS (OpenGL) the passes read their vertices from there,
// so that the sun pass and the lit pass share one placement.
#ifdef TER_COMPUTE
layout(local_size_x = 64) in;
// Per patch two vec4s: x0, z0, size, -; morph start, end, -, -.
layout(std430, binding = 4) readonly buffer TerPatches { vec4 ter_patches[]; };
layout(std430, binding = 5) writeonly buffer TerVerts { vec4 ter_verts[]; };
uniform int u_count;  // vertices in the buffer
#elif defined(TER_VERTS)
layout(std430, binding = 5) readonly buffer TerVerts { vec4 ter_verts[]; };
uniform int u_vbase;  // the patch's first vertex
#else
layout(location = 0) in vec2 a_uv;
uniform vec3 u_node;   // x0, z0, size
uniform vec2 u_morph;  // start, end
#endif
uniform sampler2D u_height;
uniform float u_half;
uniform vec2 u_origin;
uniform float u_grid;
uniform vec3 u_cam_pos;
#ifndef TER_COMPUTE
uniform mat4 u_view;
uniform mat4 u_proj;
uniform float u_clip_y;  // the reflection drops ground below it through the first clip plane
out vec3 v_pos;
out vec2 v_tuv;
out float v_dist;
// The sun pass and the ground pass must cover the very same pixels: the ground reads the sun's
// visibility at its own fragment.
invariant gl_Position;
#endif

vec2 ter_uv(vec2 xz) { return (xz - (u_origin - vec2(u_half))) / (2.0 * u_half); }
float ter_h(vec2 xz) { return textureLod(u_height, ter_uv(xz), 0.0).r; }

// The vertex at uv (0..1 over the patch) of the patch over node (x0, z0, size) with those morph
// distances, in world space.
vec3 ter_vertex(vec2 uv, vec3 node, vec2 morph) {
    // The vertex on the grid of this level's spacing laid over the whole square, so that the vertices
    // a patch shares with its neighbours are the same numbers in both.
    vec2 base = u_origin - vec2(u_half);
    float cell = node.z / u_grid;
    vec2 g = floor((node.xy - base) / cell + 0.5) + uv * u_grid;
    // Morphed toward the next coarser level, and once there, on toward the one after it with that
    // level's own distances: a coarser neighbour morphs its side by the same steps, so the two sides keep
    // the same vertices and no crack opens between levels.
    // Each height read serves the next step's distance and, at the last step, the vertex itself; a
    // vertex that does not morph reads its height once.
    float start = morph.x, end = morph.y, step = 1.0;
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
    return vec3(xz.x, h, xz.y);
}

void main() {
#ifdef TER_COMPUTE
    int i = int(gl_GlobalInvocationID.x);
    if (i >= u_count) return;
    int side = int(u_grid) + 1;
    int p = i / (side * side), v = i - p * side * side;
    // The patch mesh's own attribute: column and row over the grid.
    vec2 uv = vec2(float(v % side), float(v / side)) / u_grid;
    ter_verts[i] = vec4(ter_vertex(uv, ter_patches[2 * p].xyz, ter_patches[2 * p + 1].xy), 1.0);
#else
#ifdef TER_VERTS
    v_pos = ter_verts[u_vbase + gl_VertexID].xyz;
#else
    v_pos = ter_vertex(a_uv, u_node, u_morph);
#endif
    v_tuv = ter_uv(v_pos.xz);
    v_dist = distance(u_cam_pos, v_pos);
    gl_ClipDistance[0] = v_pos.y - u_clip_y;
    gl_Position = u_proj * (u_view * vec4(v_pos, 1.0));
#endif
}
