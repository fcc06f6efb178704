// bake.frag: impostor bake: albedo with coverage into attachment 0, the normal into attachment 1.
// The FLOWER form bakes the built flower spike, whose texture u runs over three parts: 0..1 the
// stem, 1..2 the florets and 2..3 the basal leaves. Its model carries only the neutral default
// texture, so the part colours come from here and the texture gives the coverage.
in vec3 v_pos;
in vec3 v_nrm;
in vec2 v_uv;

uniform sampler2D u_diff;
uniform sampler2D u_arm;

layout(location = 0) out vec4 out_albedo;
layout(location = 1) out vec4 out_normal;

#ifdef FLOWER
vec3 spike_color(vec2 uv) {
    float part = clamp(floor(uv.x), 0.0, 2.0);
    float v = clamp(uv.y, 0.0, 1.0);
    if (part < 0.5) return mix(vec3(0.05, 0.11, 0.03), vec3(0.09, 0.18, 0.05), v);
    if (part < 1.5) {
        // Florets open deep blue at the foot of the spike and pale towards the unopened tip.
        vec3 c = mix(vec3(0.09, 0.08, 0.42), vec3(0.24, 0.22, 0.55), v * v);
        return c * (0.8 + 0.2 * abs(fract(uv.x) * 2.0 - 1.0));
    }
    return mix(vec3(0.04, 0.09, 0.02), vec3(0.08, 0.17, 0.04), v);
}

// The floret card a point of the spike lies on (the spiral of the spike builder: card i of 2..221 at
// angle 2.39990 i, centre radius 0.055 (1.05 - t), half width 0.028 (1.1 - 0.5 t), centre height
// 0.28 + 0.4 t, 0.016 above and below it, its top leaning out by 0.6 of its half width, t = (i - 2) / 220).
// Returns the card's own coordinates, x across and y up, each -1..1, and its number in z; z < 0 when
// no card passes through the point.
vec3 floret_at(vec3 p) {
    float i0 = floor(2.0 + 220.0 * (p.y - 0.28) / 0.4 + 0.5);
    vec3 best = vec3(0.0, 0.0, -1.0);
    float best_d = 1e9;
    for (int k = -10; k <= 10; k++) {
        float i = clamp(i0 + float(k), 2.0, 221.0);
        float t = (i - 2.0) / 220.0;
        float a = 2.3999023 * i;
        vec2 n = vec2(cos(a), sin(a));
        float r = 0.055 * (1.05 - t), w = 0.028 * (1.1 - 0.5 * t), h = 0.28 + 0.4 * t;
        float ly = (p.y - h) / 0.016;
        vec2 q = p.xz - n * r;
        float d = abs(dot(q, n) - 0.6 * w * clamp(ly * 0.5 + 0.5, 0.0, 1.0));
        float lx = dot(q, vec2(-n.y, n.x)) / w;
        if (abs(ly) <= 1.02 && abs(lx) <= 1.02 && d < best_d) {
            best_d = d;
            best = vec3(lx, ly, i);
        }
    }
    return best;
}

float floret_hash(float i) { return fract(sin(i * 12.9898) * 43758.5453); }
#endif

void main() {
#ifdef FLOWER
    vec4 base = texture(u_diff, vec2(fract(v_uv.x), v_uv.y));
    if (base.a < 0.3) discard;
    vec3 albedo = spike_color(v_uv);
    vec2 arm_uv = vec2(fract(v_uv.x), v_uv.y);
    vec3 bulge = vec3(0.0);
    if (floor(v_uv.x) == 1.0) {
        // Each floret a small pea flower: a rounded banner over a narrower keel, not a flat scale of
        // one smooth cone.
        vec3 f = floret_at(v_pos);
        if (f.z < 0.0) discard;
        float x = f.x, y = f.y;
        float hue = floret_hash(f.z);
        // Some florets are missing and those toward the tip are still small buds, so the spike is
        // uneven rather than one smooth cone.
        float t = (f.z - 2.0) / 220.0;
        if (hue < 0.22) discard;
        float size = mix(0.85, 0.55, t * t);
        x /= size;
        y /= size;
        float banner = (x * x) / 0.64 + (y - 0.25) * (y - 0.25) / 0.5;
        float keel = (x * x) / 0.2 + (y + 0.45) * (y + 0.45) / 0.25;
        if (banner > 1.0 && keel > 1.0) discard;
        albedo *= 0.7 + 0.45 * fract(hue * 7.31);
        if (banner <= 1.0) {
            // The banner darkens toward its rim; some carry the lupine's pale patch.
            albedo *= 0.8 + 0.3 * (1.0 - banner);
            if (hue > 0.7 && (x * x) / 0.06 + (y - 0.3) * (y - 0.3) / 0.04 < 1.0) albedo = mix(albedo, vec3(0.6, 0.6, 0.7), 0.4);
        } else {
            albedo *= 0.6;
        }
        bulge = vec3(x, y, 0.0) * 0.6;
    }
#else
    vec4 base = texture(u_diff, v_uv);
    if (base.a < 0.5) discard;
    vec3 albedo = base.rgb;
    vec2 arm_uv = v_uv;
#endif
    vec3 n = normalize(v_nrm);
#ifdef FLOWER
    if (!gl_FrontFacing) n = -n;
#endif
    // A tree's cards carry the crown's normals, leaning up and out whichever way a card is wound: the
    // far card keeps them, or its crowns are shaded as if every branch were seen from below.
#ifdef FLOWER
    // A floret's face curves away from its middle.
    if (bulge != vec3(0.0)) {
        vec3 side = normalize(cross(vec3(0.0, 1.0, 0.0), n) + vec3(1e-4, 0.0, 0.0));
        n = normalize(n + side * bulge.x + vec3(0.0, bulge.y, 0.0));
    }
#endif
    out_albedo = vec4(albedo, 1.0);
    out_normal = vec4(n * 0.5 + 0.5, texture(u_arm, arm_uv).g);
}
