// noise.glsl: shared by every fragment stage: hashes, value noise and a few octaves of it.
// Functions only, so that it never clashes with a stage's own uniforms.

float noise_hash12(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

float noise_hash13(vec3 p) {
    p = fract(p * 0.1031);
    p += dot(p, p.zyx + 31.32);
    return fract((p.x + p.y) * p.z);
}

// Smooth value noise in 0..1 with a period of one unit per lattice cell.
float noise_value2(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = noise_hash12(i), b = noise_hash12(i + vec2(1.0, 0.0));
    float c = noise_hash12(i + vec2(0.0, 1.0)), d = noise_hash12(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// Four octaves of value noise, 0..1.
float noise_fbm2(vec2 p) {
    float s = 0.0, w = 0.5;
    for (int i = 0; i < 4; ++i) {
        s += w * noise_value2(p);
        p = p * 2.03 + vec2(17.1, 9.7);
        w *= 0.5;
    }
    return s / 0.9375;
}
