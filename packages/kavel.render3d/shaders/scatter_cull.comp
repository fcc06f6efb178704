// scatter_cull.comp: splits a tree layer's instances into one list per level and one of impostors,
// culled by the view's side planes and the layer's distance, and writes the instance counts of the
// layer's indirect draw commands. One work group walks every instance.
#version 450
layout(local_size_x = 256) in;
layout(set = 0, binding = 0, std140) uniform Params {
    vec4 planes[4];  // left, right, bottom, top
    vec4 cam_cull;   // camera x, y, z; the layer's cull distance (0 = none)
    vec4 lod_dist;   // distance of each level; 0 past the last level
    ivec4 prims;     // prims of each level's model
    ivec4 sizes;     // instances, region stride, levels, has an impostor
    vec4 reach;      // sphere radius of an instance: x per unit of scale + y
} params;
layout(std430, set = 0, binding = 1) readonly buffer Src {
    vec4 src[];
};
layout(std430, set = 0, binding = 2) writeonly buffer Dst {
    vec4 dst[];
};
layout(std430, set = 0, binding = 3) buffer Cmds {
    uint cmds[];
};
layout(std430, set = 0, binding = 4) buffer Counts {
    uint counts[];
};

shared uint level_count[5];
// The values that branches and loops test, read once into shared memory: a CPU device that inlines
// the uniforms its branches test would build the program again for every layer it culls.
shared ivec4 s_sizes, s_prims;
shared vec4 s_lod;
shared float s_cull;

// The level of an instance: 0 .. L-1 a mesh level, L the impostor, L + 1 dropped.
uint level_of(vec4 a, int L) {
    precise float dx = a.x - params.cam_cull.x;
    precise float dz = a.z - params.cam_cull.z;
    precise float d2 = dx * dx + dz * dz;
    float cull = s_cull;
    precise float cull2 = cull * cull;
    if (cull != 0.0 && d2 > cull2) return uint(L + 1);
    float r = params.reach.x * max(abs(a.w), 1.0) + params.reach.y;
    for (int i = 0; i < 4; i++) {
        vec4 q = params.planes[i];
        if (q.x * a.x + q.y * a.y + q.z * a.z + q.w < -r) return uint(L + 1);
    }
    float d = sqrt(d2);
    int level = L;
    for (int l = 0; l < L; l++) {
        float ld = s_lod[l];
        if (ld != 0.0 && d < ld) {
            level = l;
            break;
        }
    }
    if (level == L && s_lod[L - 1] == 0.0) level = L - 1;
    if (level == L && s_sizes.w == 0) level = L + 1;
    return uint(level);
}

void main() {
    uint t = gl_LocalInvocationID.x;
    if (t < 5u) level_count[t] = 0u;
    if (t == 0u) {
        s_sizes = params.sizes;
        s_prims = params.prims;
        s_lod = params.lod_dist;
        s_cull = params.cam_cull.w;
    }
    barrier();
    int n = s_sizes.x, stride = s_sizes.y, L = clamp(s_sizes.z, 1, 4);
    for (int i = int(t); i < n; i += 256) {
        vec4 a = src[2 * i], b = src[2 * i + 1];
        uint level = level_of(a, L);
        if (level > uint(L)) continue;
        uint at = atomicAdd(level_count[level], 1u);
        int o = 2 * (int(level) * stride + int(at));
        dst[o] = a;
        dst[o + 1] = b;
    }
    barrier();
    // Commands: 4 i + k for prim i and level k, 16 for the impostors, 17 + 3 i + s the shadow casters
    // of prim i drawn for the instances of level s.
    int P = clamp(s_prims.x, 0, 4);
    int c = int(t);
    if (c < 16) {
        int i = c / 4, k = c % 4;
        if (i < P && k < L) cmds[c * 5 + 1] = level_count[k];
    } else if (c == 16) {
        cmds[c * 5 + 1] = level_count[L];
    } else if (c < 29 && L > 2) {
        int i = (c - 17) / 3, s = (c - 17) % 3;
        if (i < P) cmds[c * 5 + 1] = level_count[s];
    }
    if (t < 5u) counts[t] = t <= uint(L) ? level_count[t] : 0u;
}
