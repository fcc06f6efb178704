// bloom_tail.comp: the small end of the bloom chain in one work group: the steps down from level
// u_first - 1 (u_src) through the last level, then the steps up back to u_first, each level written to
// its image as the pass-by-pass chain leaves it. The levels live in shared memory as half floats, as
// their targets hold them; the filters are those of bloom_down.frag and bloom_up.frag, their bilinear
// taps made by hand with the targets' clamp to the edge.
layout(local_size_x = 256) in;

uniform sampler2D u_src;
uniform int u_first;        // first level made here, 1..4
uniform vec2 u_sizes[7];    // the post source's size, then every level's (index = level + 1)
uniform float u_offsets[7]; // each level's first texel in the shared store
layout(rgba16f, binding = 0) uniform writeonly image2D u_level[5];  // levels u_first.. in turn

shared uvec2 store[BLOOM_SHARED];

ivec2 level_size(int i) { return ivec2(u_sizes[i]); }
int level_offset(int i) { return int(u_offsets[i]); }

vec3 load_texel(int level, ivec2 p) {
    ivec2 s = level_size(level + 1);
    p = clamp(p, ivec2(0), s - 1);
    uvec2 v = store[level_offset(level + 1) + p.y * s.x + p.x];
    return vec3(unpackHalf2x16(v.x), unpackHalf2x16(v.y).x);
}

// A linear-filtered read of a stored level at uv.
vec3 sample_level(int level, vec2 uv) {
    vec2 t = uv * vec2(level_size(level + 1)) - 0.5;
    vec2 f0 = floor(t), f = t - f0;
    ivec2 p = ivec2(f0);
    vec3 a = mix(load_texel(level, p), load_texel(level, p + ivec2(1, 0)), f.x);
    vec3 b = mix(load_texel(level, p + ivec2(0, 1)), load_texel(level, p + ivec2(1, 1)), f.x);
    return mix(a, b, f.y);
}

vec3 tap(int level, vec2 uv, vec2 o, vec2 texel) {
    vec2 at = uv + o * texel;
    vec3 c = level == u_first - 1 ? texture(u_src, at).rgb : sample_level(level, at);
    return clamp(c, vec3(0.0), vec3(60000.0));
}

// bloom_down.frag's 13 taps of the level above, without its threshold.
vec3 down(int src, vec2 uv) {
    vec2 texel = 1.0 / vec2(level_size(src + 1));
    vec3 a = tap(src, uv, vec2(-2.0, -2.0), texel), b = tap(src, uv, vec2(0.0, -2.0), texel);
    vec3 c = tap(src, uv, vec2(2.0, -2.0), texel);
    vec3 d = tap(src, uv, vec2(-1.0, -1.0), texel), e = tap(src, uv, vec2(1.0, -1.0), texel);
    vec3 f = tap(src, uv, vec2(-2.0, 0.0), texel), g = tap(src, uv, vec2(0.0, 0.0), texel);
    vec3 h = tap(src, uv, vec2(2.0, 0.0), texel);
    vec3 i = tap(src, uv, vec2(-1.0, 1.0), texel), j = tap(src, uv, vec2(1.0, 1.0), texel);
    vec3 k = tap(src, uv, vec2(-2.0, 2.0), texel), l = tap(src, uv, vec2(0.0, 2.0), texel);
    vec3 m = tap(src, uv, vec2(2.0, 2.0), texel);
    vec3 col = (d + e + i + j) * 0.125;
    col += (a + b + f + g) * 0.03125 + (b + c + g + h) * 0.03125;
    col += (f + g + k + l) * 0.03125 + (g + h + l + m) * 0.03125;
    return col;
}

// bloom_up.frag's tent of the level below at radius 1.
vec3 up(int src, vec2 uv) {
    vec2 r = (1.0 / vec2(level_size(src + 1))) * 0.70710678;
    vec3 col = sample_level(src, uv + vec2(-r.x, -r.y)) + sample_level(src, uv + vec2(r.x, -r.y)) +
               sample_level(src, uv + vec2(-r.x, r.y)) + sample_level(src, uv + vec2(r.x, r.y));
    return col * 0.25;
}

void put(int level, int i, vec3 c) {
    store[level_offset(level + 1) + i] = uvec2(packHalf2x16(c.rg), packHalf2x16(vec2(c.b, 0.0)));
}

void main() {
    const int n = int(gl_WorkGroupSize.x);
    int me = int(gl_LocalInvocationIndex);
    for (int level = u_first; level <= 5; ++level) {
        ivec2 s = level_size(level + 1);
        for (int i = me; i < s.x * s.y; i += n) {
            ivec2 p = ivec2(i % s.x, i / s.x);
            put(level, i, down(level - 1, (vec2(p) + 0.5) / vec2(s)));
        }
        memoryBarrierShared();
        barrier();
    }
    for (int level = 5; level >= u_first; --level) {
        ivec2 s = level_size(level + 1);
        for (int i = me; i < s.x * s.y; i += n) {
            ivec2 p = ivec2(i % s.x, i / s.x);
            vec3 c = load_texel(level, p);
            if (level < 5) {
                c += up(level + 1, (vec2(p) + 0.5) / vec2(s));
                put(level, i, c);
                c = load_texel(level, p);
            }
            imageStore(u_level[level - u_first], p, vec4(c, 1.0));
        }
        memoryBarrierShared();
        barrier();
    }
}
