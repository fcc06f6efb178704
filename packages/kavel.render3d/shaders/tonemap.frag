// tonemap.frag: the post source with bloom, ambient occlusion and indirect light, the adapted
// exposure and the colour grade into post_ldr. post_ao holds the indirect light in rgb and the
// ambient occlusion in a (1 = open). The plain variant writes sRGB-encoded SDR; with HDR10 the
// output is PQ-encoded Rec. 2020 for the given peak, paper white and black level. The occlusion
// is read texel for texel; the AO_SCALED variants filter it where the source has another size
// (an upscaler's output), and the NO_AO one reads none.
in vec2 v_uv;
uniform sampler2D u_hdr;
uniform sampler2D u_bloom;
uniform sampler2D u_ao;
uniform sampler2D u_adapt;
uniform float u_ao_strength;
uniform float u_gi_strength;
uniform float u_exposure;
uniform float u_auto;
uniform float u_bloom_strength;
uniform float u_vignette;
uniform float u_saturation;
uniform float u_contrast;
uniform vec3 u_wb;
uniform vec3 u_lift;
uniform vec3 u_gain;
uniform float u_hdr_peak;
uniform float u_hdr_paper;
uniform float u_hdr_black;
out vec4 frag;

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);

// Filmic curve (ACES fit), 0..1 out for 0..inf in.
vec3 filmic(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

// Contrast about mid-grey: a straight line of slope k through 0.5. Alone it clips every channel darker
// than cut = 0.5 - 0.5 / k to black, so dark colours keep a floor of their own hue, scaled by a parabola
// in their luminance that meets the line at twice the cut and fades out above it.
vec3 contrast_curve(vec3 t, float k) {
    vec3 line = clamp((t - 0.5) * k + 0.5, 0.0, 1.0);
    float cut = 0.5 - 0.5 / max(k, 1.0);
    if (cut <= 0.0) return line;
    vec3 s = max(t, 0.0);
    float l = dot(s, kLuma);
    float floor_scale = k * l / (4.0 * cut) * (1.0 - smoothstep(cut, 2.0 * cut, l));
    return max(line, s * floor_scale);
}

vec3 srgb_encode(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}

#ifdef HDR10
vec3 pq_encode(vec3 nits) {
    vec3 y = pow(clamp(nits / 10000.0, 0.0, 1.0), vec3(0.1593017578125));
    return pow((0.8359375 + 18.8515625 * y) / (1.0 + 18.6875 * y), vec3(78.84375));
}
vec3 rec709_to_2020(vec3 c) {
    return mat3(0.6274, 0.0691, 0.0164, 0.3293, 0.9195, 0.0880, 0.0433, 0.0114, 0.8956) * c;
}
#endif

// The SDR picture of an exposed colour: the curve, the contrast, the saturation and the grade.
vec3 sdr_grade(vec3 c) {
    vec3 t = filmic(c);
    t = contrast_curve(t, u_contrast);
    float l = dot(t, kLuma);
    t = clamp(mix(vec3(l), t, u_saturation), 0.0, 1.0);
    t = t * u_gain + u_lift * (1.0 - t);
    return srgb_encode(t);
}

// The occlusion and indirect light at texel q, whose centre is uv: none in the NO_AO variant, drawn
// while both have strength 0.
vec4 ao_at(ivec2 q, vec2 uv) {
#if defined(NO_AO)
    return vec4(0.0, 0.0, 0.0, 1.0);
#elif defined(AO_SCALED)
    return texture(u_ao, uv);
#else
    return texelFetch(u_ao, q, 0);
#endif
}

// A pixel brighter or darker on the screen than all eight around it by a tenth of the range is a
// sub-pixel blade tip, flower or stone caught by one sample: it takes the mean of its neighbours.
// Edges and lines keep a neighbour of their own value and are left alone. Brightness is compared
// as it will show, graded, where a saturated colour loses its lead. One neighbour within a tenth
// settles that a pixel is none, so most pixels grade one or two of them, not all eight.
float shown(vec3 t, float exposure) { return dot(sdr_grade(max(t, 0.0) * exposure * u_wb), kLuma); }

vec3 speck_clamp(vec3 c, float exposure) {
    ivec2 size = textureSize(u_hdr, 0);
    ivec2 at = ivec2(v_uv * vec2(size));
    float l = shown(c, exposure);
    bool not_darkest = false, not_brightest = false;
    vec3 sum = vec3(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            if (x == 0 && y == 0) continue;
            ivec2 q = clamp(at + ivec2(x, y), ivec2(0), size - 1);
            vec4 o = ao_at(q, (vec2(q) + 0.5) / vec2(size));
            vec3 t = texelFetch(u_hdr, q, 0).rgb * mix(1.0, clamp(o.a, 0.0, 1.0), u_ao_strength) + o.rgb * u_gi_strength;
            t = max(t, 0.0);
            float n = shown(t, exposure);
            not_darkest = not_darkest || !(l < n - 0.1);
            not_brightest = not_brightest || !(l > n + 0.1);
            if (not_darkest && not_brightest) return c;
            sum += t;
        }
    return sum / 8.0;
}

void main() {
    float adapted = texelFetch(u_adapt, ivec2(0), 0).r;
    // u_exposure is relative to its start value 0.36.
    float exposure = mix(1.0, adapted, u_auto) * u_exposure / 0.36;
    ivec2 at = ivec2(v_uv * vec2(textureSize(u_hdr, 0)));
    vec3 hdr = texelFetch(u_hdr, at, 0).rgb;
    vec4 ao = ao_at(at, v_uv);
    hdr = speck_clamp(hdr * mix(1.0, clamp(ao.a, 0.0, 1.0), u_ao_strength) + ao.rgb * u_gi_strength, exposure);
    hdr += texture(u_bloom, v_uv).rgb * u_bloom_strength;

    vec3 c = max(hdr * exposure * u_wb, 0.0);

    vec2 d = v_uv - 0.5;
    c *= 1.0 - u_vignette * smoothstep(0.2, 0.9, dot(d, d) * 2.0);

#ifdef HDR10
    // Paper white is the SDR white; highlights roll off towards the peak.
    float peak = max(u_hdr_peak / max(u_hdr_paper, 1.0), 1.0);
    vec3 m = c / (1.0 + c / peak) * (1.0 + 1.0 / peak);
    float l = dot(m, kLuma);
    m = max(mix(vec3(l), m, u_saturation), 0.0);
    m = m * u_gain + u_lift * (1.0 - clamp(m, 0.0, 1.0));
    vec3 nits = rec709_to_2020(m) * u_hdr_paper + u_hdr_black * 0.01;
    frag = vec4(pq_encode(nits), 1.0);
#else
    frag = vec4(sdr_grade(c), 1.0);
#endif
}
