// water.frag: the water surface. What lies behind comes from the scene copy, thinned by the water's
// depth; the planar reflection (without it: the scene copy along the mirrored ray where the ray meets
// what the frame drew, else the prefiltered sky) is mixed in by a Fresnel term; the key
// light's glint is shadowed by the cascades; the camp fire and the hand light glint on the ripples
// and light the murk below; the hiker's wading sets rings around him, and rain its drops' rings.
in vec3 v_pos;

uniform mat4 u_view;
uniform mat4 u_proj;
uniform mat4 u_inv_vp;
uniform vec2 u_screen;
uniform vec3 u_wade;
uniform float u_level;
uniform vec2 u_center;
uniform vec2 u_extent;
uniform float u_refl_on;
uniform float u_clip_ellipse;
uniform float u_time;
uniform float u_rain;
uniform sampler2D u_depth;
uniform sampler2D u_scene;
uniform sampler2D u_refl;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ibl_scale;

out vec4 frag_color;

// The glint of a light arriving along l with irradiance e (on a surface facing it) off the ripples
// facing n, seen along v: a tight normalised lobe weighted by the water's Fresnel term.
// A light under the surface (the parked fire among them) gives none.
vec3 water_glint(vec3 e, vec3 l, vec3 n, vec3 v, float power) {
    float nl = dot(n, l);
    if (nl <= 0.0 || max(e.r, max(e.g, e.b)) <= 0.0) return vec3(0.0);
    vec3 h = normalize(l + v);
    // pow is undefined below 0, and rounding can take the dot a hair past 1.
    float f = 0.02 + 0.98 * pow(clamp(1.0 - dot(v, h), 0.0, 1.0), 5.0);
    return e * (nl * pow(max(dot(n, h), 0.0), power) * (power + 8.0) / 25.13 * f);
}

// A ripple of wave number k fades out where a pixel spans more than a fraction of its wavelength,
// before it aliases into bands and rings.
float ripple_keep(float k, float foot) { return 1.0 - smoothstep(0.25, 0.9, k * foot); }

// The slope of the rings that rain drops set on the surface: three grids of cells offset against
// each other, each cell holding at most one drop a period, its ring spreading from a point far enough inside
// the cell that it never crosses the cell's edge. Rings finer than a few pixels are left out.
const float RAIN_CELL = 1.0;   // metres
const float RAIN_REACH = 0.38; // the ring's last radius, metres
const float RAIN_K = 28.0;     // wave number of the ring's crest, per metre
vec2 rain_rings(vec2 xz, float t, float foot) {
    float keep = (1.0 - smoothstep(1.2, 3.0, RAIN_K * foot)) * u_rain;
    if (keep <= 0.0) return vec2(0.0);
    vec2 d = vec2(0.0);
    for (int i = 0; i < 3; ++i) {
        vec2 p = xz / RAIN_CELL + float(i) * vec2(0.5, 0.37);
        vec2 c = floor(p);
        float tp = t * (1.1 + 0.2 * float(i)) + noise_hash12(c + 7.1 * float(i));
        float drop = floor(tp);
        float age = tp - drop;
        vec3 seed = vec3(c, drop + 31.0 * float(i));
        // Heavier rain fills more of the cells each period.
        if (noise_hash13(seed) > 0.35 + 0.6 * u_rain) continue;
        float lo = RAIN_REACH / RAIN_CELL;
        vec2 at = c + lo + (1.0 - 2.0 * lo) * vec2(noise_hash13(seed + 1.7), noise_hash13(seed + 4.3));
        vec2 w = (p - at) * RAIN_CELL;
        float r = length(w);
        float x = r - age * RAIN_REACH;
        if (r < 1e-4 || abs(x) > 0.13) continue;
        float fade = (1.0 - age) * (1.0 - age);
        d += (w / r) * cos(x * RAIN_K) * exp(-x * x * 200.0) * fade;
    }
    return d * 0.5 * keep;
}

// Where the rings are finer than a few pixels the drops still roughen the surface: a slope of its own
// in each third of a metre, drawn afresh four times a second, that breaks up the mirror far off.
vec2 rain_roughness(vec2 xz, float t, float foot) {
    float far = smoothstep(1.2, 3.0, RAIN_K * foot) * u_rain;
    if (far <= 0.0) return vec2(0.0);
    vec2 c = floor(xz * 3.0);
    float tp = floor(t * 4.0 + 4.0 * noise_hash12(c));
    vec2 j = vec2(noise_hash13(vec3(c, tp)), noise_hash13(vec3(c, tp + 7.0))) - 0.5;
    return j * 0.3 * far;
}

vec3 water_normal(vec2 xz) {
    float t = u_time;
    float foot = max(length(fwidth(xz)), 1e-4);
    vec2 d = vec2(0.0);
    d += vec2(0.8, 0.6) * cos(dot(xz, vec2(0.8, 0.6)) * 0.9 + t * 1.3) * 0.05 * ripple_keep(0.9, foot);
    d += vec2(-0.4, 0.9) * cos(dot(xz, vec2(-0.4, 0.9)) * 1.7 + t * 1.9) * 0.03 * ripple_keep(1.7, foot);
    d += vec2(0.95, -0.3) * cos(dot(xz, vec2(0.95, -0.3)) * 3.1 + t * 2.7) * 0.015 * ripple_keep(3.1, foot);
    vec2 w = xz - u_wade.xy;
    float r = length(w);
    if (u_wade.z > 0.0 && r > 0.01 && r < 6.0) {
        float ring = cos(r * 9.0 - t * 6.0) * exp(-r * 0.6) * 0.12 * u_wade.z;
        d += (w / r) * ring;
    }
    d += rain_rings(xz, t, foot) + rain_roughness(xz, t, foot);
    return normalize(vec3(-d.x, 1.0, -d.y));
}

// The slope of a slow swell a few metres long that stays on the far water, where the ripples have
// faded: without a mirror it keeps the shore's and the sky's image moving. Where a pixel spans a good
// part of its wavelength (far off, at a grazing angle) it fades too, as the ripples do, before it
// aliases into single bright and dark rows.
vec2 water_swell(vec2 xz) {
    float t = u_time;
    float foot = max(length(fwidth(xz)), 1e-4);
    vec2 d = vec2(0.6, 0.8) * cos(dot(xz, vec2(0.6, 0.8)) * 0.45 + t * 0.8) * 0.035 * ripple_keep(0.45, foot);
    d += vec2(-0.9, 0.45) * cos(dot(xz, vec2(-0.9, 0.45)) * 0.7 + t * 1.1) * 0.025 * ripple_keep(0.7, foot);
    return d;
}

// Without the mirror pass: what the frame drew along the mirrored ray r from p, read from the scene
// copy where the ray passes behind the depth copy's surface (a few steps out to a kilometre); the sky
// where it meets nothing on the screen. The step that first passes behind is halved four times towards
// the crossing before the depth behind it is judged: judged at the coarse step, a ray that overshot
// the far shore by more than the slack read as passing behind something thin and went on to the sky,
// pixel by pixel, and tore the image into streaks. Behind by more than the slack at the crossing, the
// ray passed behind something nearer (a trunk, the hiker) and goes on. The image fades into the sky
// at the screen's edges. The clip position is linear along the ray.
float water_scene_depth(vec2 s, float a, float b) {
    float d = texture(u_depth, s).r;
    return d >= 1.0 ? 1e9 : b / (d * 2.0 - 1.0 + a);
}

vec3 water_unmirrored(vec3 p, vec3 r) {
    vec3 sky = sky_radiance(r, 0.0) * u_ibl_scale;
    mat4 vp = u_proj * u_view;
    vec4 c0 = vp * vec4(p, 1.0), cr = vp * vec4(r, 0.0);
    float a = u_proj[2][2], b = u_proj[3][2];
    float t0 = 0.0, t = 4.0;
    for (int i = 0; i < 10; ++i) {
        vec4 c = c0 + cr * t;
        if (c.w <= 0.0) break;
        vec2 s = c.xy / c.w * 0.5 + 0.5;
        if (s.x < 0.0 || s.x > 1.0 || s.y < 0.0 || s.y > 1.0) break;
        float scene = water_scene_depth(s, a, b);
        if (c.w > scene) {
            float lo = t0, hi = t, gap = c.w - scene;
            vec2 sh = s;
            for (int k = 0; k < 4; ++k) {
                float tm = 0.5 * (lo + hi);
                vec4 cm = c0 + cr * tm;
                vec2 sm = cm.xy / cm.w * 0.5 + 0.5;
                float sc = water_scene_depth(sm, a, b);
                if (cm.w > sc) hi = tm, sh = sm, gap = cm.w - sc;
                else lo = tm;
            }
            if (gap < 0.4 * hi + 3.0) {
                vec2 e = min(sh, 1.0 - sh);
                float keep = smoothstep(0.0, 0.06, min(e.x, e.y));
                return mix(sky, texture(u_scene, sh).rgb, keep);
            }
        }
        t0 = t;
        t *= 1.85;
    }
    return sky;
}

void main() {
    vec2 q = (v_pos.xz - u_center) / max(u_extent, vec2(0.001));
    if (u_clip_ellipse > 0.5 && dot(q, q) > 1.0) discard;
    vec2 uv = gl_FragCoord.xy / u_screen;
    vec3 cam = (inverse(u_view) * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
    vec3 v = normalize(cam - v_pos);
    vec3 n = water_normal(v_pos.xz);

    // Thickness of water between the surface and the ground behind it.
    float d = texture(u_depth, uv).r;
    vec4 b = u_inv_vp * vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
    vec3 behind = b.xyz / b.w;
    float thick = d >= 1.0 ? 200.0 : max(distance(behind, v_pos), 0.0);
    vec2 bend = n.xz * 0.02 * clamp(thick * 0.2, 0.0, 1.0);
    vec3 under = texture(u_scene, clamp(uv + bend, 0.0, 1.0)).rgb;
    vec3 tint = vec3(0.35, 0.5, 0.7) * (0.2 + u_sun_color * 0.8);
    // Deep water keeps a little of the daylight scattered back out of it, and of the local lights.
    vec3 lf, lh;
    vec3 ef = fire_light_at(v_pos, lf), eh = hand_light_at(v_pos, lh);
    vec3 local = ef * max(lf.y, 0.0) + eh * max(lh.y, 0.0);
    // Silt in the water scatters the local lights back nearly grey, so a torch keeps its warmth.
    vec3 deep = vec3(0.015, 0.05, 0.06) * (0.3 + u_sun_color * 0.7) + tint * 0.05 + local * vec3(0.05, 0.055, 0.05);
    vec3 body = mix(under * vec3(0.8, 0.92, 0.95), deep, 1.0 - exp(-thick * 0.12));

    // The reflection target is smaller than the screen: at the waterline its texels straddle the edge
    // of the mirrored shore, beyond which it holds only sky. It is read one of its texels nearer the
    // eye, into the mirrored shore, wherever the water lies on the screen.
    vec2 ruv = uv + n.xz * 0.03;
    if (u_refl_on > 0.5) {
        float far = length(v_pos.xz - cam.xz);
        vec2 up = vec2(dFdx(far), dFdy(far));
        float upl = length(up);
        if (upl > 1e-6) ruv -= up / upl / vec2(textureSize(u_refl, 0));
    }
    // Rain roughens the whole surface beyond its resolved rings: the mirror blurs.
    vec3 refl;
    if (u_refl_on > 0.5) {
        refl = texture(u_refl, clamp(ruv, 0.0, 1.0), u_rain * 1.5).rgb;
    } else {
        // The ripples tilt the mirrored ray less with distance, where at a grazing angle they would
        // scatter it into streaks; the swell stays.
        vec2 sw = water_swell(v_pos.xz);
        float calm = clamp(10.0 / max(length(v_pos.xz - cam.xz), 1.0), 0.2, 1.0);
        vec3 ns = normalize(vec3(n.x * calm - sw.x, 1.0, n.z * calm - sw.y));
        vec3 r = reflect(-v, ns);
        r.y = max(r.y, 0.002);
        refl = water_unmirrored(v_pos, normalize(r));
    }
    float fres = 0.02 + 0.98 * pow(1.0 - max(dot(n, v), 0.0), 5.0);
    vec3 col = mix(body, refl, fres);

    vec3 l = length(u_sun_dir) > 0.0 ? normalize(u_sun_dir) : vec3(0.0, 1.0, 0.0);
    float glint = pow(max(dot(reflect(-l, n), v), 0.0), 180.0) * 4.0;
    col += u_sun_color * glint * cascade_shadow(v_pos, vec3(0.0, 1.0, 0.0), l);
    col += water_glint(ef, lf, n, v, 90.0) + water_glint(eh, lh, n, v, 90.0);
    // Shallow edges fade into the ground behind them.
    float edge = clamp(thick * 2.0, 0.0, 1.0);
    frag_color = vec4(mix(under, col, edge), 1.0);
}
