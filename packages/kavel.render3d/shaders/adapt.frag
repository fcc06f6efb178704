// adapt.frag: one step of the exposure adaptation into a 1 x 1 target. The scene's mean colour is
// what the last level of its mip chain holds: every texel weighed by its column's and its row's share
// of that level (u_weights). The SUMS variant adds up luminance x row weight down one column over a
// part of the weighted rows; the adaptation totals those sums. The exposure that brings that
// mean to the key is approached at u_rate per frame from the previous value, or taken at once on a
// reset. The ceiling counts in exposures of a bright reference scene (average luminance kRef): a dim
// scene is lifted only so far, so a night or a storm stays darker than the day instead of being
// brought up to the day's brightness.
out vec4 frag;

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);

#ifdef SUMS
uniform sampler2D u_scene;
uniform sampler2D u_weights;  // row 0: the columns' weights, row 1: the rows'
uniform vec2 u_rows;          // first and end row of weight
uniform float u_parts;        // the target's height: parts of the rows, one a fragment row

void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    float wx = texelFetch(u_weights, ivec2(at.x, 0), 0).r;
    float s = 0.0;
    if (wx > 0.0) {
        int lo = int(u_rows.x), hi = int(u_rows.y), parts = max(int(u_parts), 1);
        int per = (hi - lo + parts - 1) / parts;
        int y0 = lo + at.y * per, y1 = min(y0 + per, hi);
        for (int y = y0; y < y1; ++y)
            s += texelFetch(u_weights, ivec2(y, 1), 0).r * dot(texelFetch(u_scene, ivec2(at.x, y), 0).rgb, kLuma);
    }
    frag = vec4(s * wx, 0.0, 0.0, 1.0);
}
#else
uniform sampler2D u_sums;
uniform sampler2D u_prev;
uniform float u_key;
uniform float u_max;
uniform float u_rate;
uniform float u_reset;

const float kRef = 3.0;

void main() {
    ivec2 n = textureSize(u_sums, 0);
    float sum = 0.0;
    for (int y = 0; y < n.y; ++y)
        for (int x = 0; x < n.x; ++x) sum += texelFetch(u_sums, ivec2(x, y), 0).r;
    float lum = max(sum, 1e-5);
    float target = clamp(u_key / lum, 1.0 / 64.0, max(u_max * u_key / kRef, 1.0 / 64.0));
    float prev = texelFetch(u_prev, ivec2(0), 0).r;
    // A previous value that is not a finite positive exposure starts afresh too.
    bool fresh = u_reset > 0.5 || !(prev > 0.0) || prev > 1e6;
    float e = fresh ? target : exp(mix(log(prev), log(target), u_rate));
    frag = vec4(e, 0.0, 0.0, 1.0);
}
#endif
