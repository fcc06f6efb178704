// adapt.frag: one step of the exposure adaptation into a 1 x 1 target. The scene's mean colour is
// what the last level of its mip chain holds: every texel weighed by its column's and its row's share
// of that level (u_weights). The SUMS variant adds up luminance x row weight down one column over a
// part of the weighted rows; the adaptation totals those sums. The exposure that brings that
// mean to the key is approached at u_rate per frame from the previous value, or taken at once on a
// reset. The ceiling counts in exposures of a bright reference scene (average luminance kRef): a dim
// scene is lifted only so far, so a night stays darker than the day instead of being brought up to
// the day's brightness. The MEASURE variant is a compute shader (OpenGL 4.3) that
// does both in one dispatch: each work group sums a block of columns over a part of the rows, and
// the group that finishes last totals the blocks and writes the exposure.
#ifndef MEASURE
out vec4 frag;
#endif

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);

const float kRef = 3.0;

#if defined(SUMS) || defined(MEASURE)
uniform sampler2D u_scene;
uniform sampler2D u_weights;  // row 0: the columns' weights, row 1: the rows'
uniform vec2 u_rows;          // first and end row of weight
uniform float u_parts;        // parts of the rows

// Luminance x row weight down column x over part `part` of the weighted rows, times the column's weight.
float column_sum(int x, int part) {
    float wx = texelFetch(u_weights, ivec2(x, 0), 0).r;
    float s = 0.0;
    if (wx > 0.0) {
        int lo = int(u_rows.x), hi = int(u_rows.y), parts = max(int(u_parts), 1);
        int per = (hi - lo + parts - 1) / parts;
        int y0 = lo + part * per, y1 = min(y0 + per, hi);
        for (int y = y0; y < y1; ++y)
            s += texelFetch(u_weights, ivec2(y, 1), 0).r * dot(texelFetch(u_scene, ivec2(x, y), 0).rgb, kLuma);
    }
    return s * wx;
}
#endif

#ifndef SUMS
uniform sampler2D u_prev;
uniform float u_key;
uniform float u_max;
uniform float u_rate;
uniform float u_reset;
uniform float u_haze;  // the weather's haze over the sky, 0..1

// Under a clouded sky by day the eye stays adapted to the day's light: a scene dimmer than a clear
// day's (kDay) is lifted only part of the way, keeping up to kKeep of its dimming in log terms (down
// to kDim of that light), in the measure of the cloud's haze, so a storm or rain reads darker than a
// clear noon while a clear day's shade is lifted as before. The day's share follows the ceiling,
// which the hour lowers towards the night's, where the ceiling alone holds the darkness.
const float kDay = 1.0;
const float kDim = 0.25;
const float kKeep = 0.7;

// The next exposure for the measured mean luminance.
float exposure_next(float sum) {
    float lum = max(sum, 1e-5);
    float keep = kKeep * clamp(u_haze, 0.0, 1.0) * smoothstep(8.0, 20.0, u_max);
    float dim = pow(clamp(lum / kDay, kDim, 1.0), keep);
    float target = clamp(u_key / lum * dim, 1.0 / 64.0, max(u_max * u_key / kRef, 1.0 / 64.0));
    float prev = texelFetch(u_prev, ivec2(0), 0).r;
    // A previous value that is not a finite positive exposure starts afresh too.
    bool fresh = u_reset > 0.5 || !(prev > 0.0) || prev > 1e6;
    return fresh ? target : exp(mix(log(prev), log(target), u_rate));
}
#endif

#if defined(SUMS)
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    frag = vec4(column_sum(at.x, at.y), 0.0, 0.0, 1.0);
}
#elif defined(MEASURE)
layout(local_size_x = 64) in;
layout(r32f, binding = 0) uniform writeonly image2D u_out;
// done: groups finished this dispatch, back to 0 after it; block: each group's sum.
layout(std430, binding = 0) coherent buffer Blocks {
    uint done;
    float block[];
};
shared float group_sum[64];

void main() {
    int x = int(gl_GlobalInvocationID.x), me = int(gl_LocalInvocationIndex);
    group_sum[me] = x < textureSize(u_scene, 0).x ? column_sum(x, int(gl_WorkGroupID.y)) : 0.0;
    for (int half_n = 32; half_n > 0; half_n /= 2) {
        barrier();
        if (me < half_n) group_sum[me] += group_sum[me + half_n];
    }
    if (me != 0) return;
    uint groups = gl_NumWorkGroups.x * gl_NumWorkGroups.y;
    block[gl_WorkGroupID.y * gl_NumWorkGroups.x + gl_WorkGroupID.x] = group_sum[0];
    memoryBarrierBuffer();
    if (atomicAdd(done, 1u) != groups - 1u) return;
    memoryBarrierBuffer();
    float sum = 0.0;
    for (uint i = 0u; i < groups; ++i) sum += block[i];
    done = 0u;
    imageStore(u_out, ivec2(0), vec4(exposure_next(sum), 0.0, 0.0, 1.0));
}
#else
uniform sampler2D u_sums;

void main() {
    ivec2 n = textureSize(u_sums, 0);
    float sum = 0.0;
    for (int y = 0; y < n.y; ++y)
        for (int x = 0; x < n.x; ++x) sum += texelFetch(u_sums, ivec2(x, y), 0).r;
    frag = vec4(exposure_next(sum), 0.0, 0.0, 1.0);
}
#endif
