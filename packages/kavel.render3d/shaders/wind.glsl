// wind.glsl: shared by every vertex stage: a position hash and the wind bend of low plants.
// Functions only, so that it never clashes with a stage's own uniforms.

// The terrain normal from the x and z the normal texture holds (its y is never negative).
vec3 ter_normal_of(vec2 xz) { return vec3(xz.x, sqrt(max(1.0 - dot(xz, xz), 0.0)), xz.y); }

// 0..1 from a 2D point; stable for the same point.
float wind_hash(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

// Three 0..1 values from three integers, in integer arithmetic only, so that every compiler and
// backend gives the same bits (a float hash of large coordinates turns rounding into new values).
vec3 wind_rand3(ivec3 p) {
    uvec3 v = uvec3(p) * 1664525u + 1013904223u;
    v.x += v.y * v.z;
    v.y += v.z * v.x;
    v.z += v.x * v.y;
    v ^= v >> 16u;
    v.x += v.y * v.z;
    v.y += v.z * v.x;
    v.z += v.x * v.y;
    return vec3(v >> 8u) / 16777216.0;
}

// a / b for 0 <= a < 2^20 and b > 0, exact. A vector unit has no integer divide, so the
// quotient comes from a float estimate (off by at most one) and one integer correction.
int wind_idiv(int a, int b) {
    int q = int(float(a) / float(b));
    int r = a - q * b;
    return q + (r >= b ? 1 : 0) - (r < 0 ? 1 : 0);
}

// The k-th point of the (0.7548777, 0.5698403) additive sequence, 0..1, exact for every k.
vec2 wind_seq(int k) {
    uint u = uint(k);
    return vec2(uvec2(u * 3242174890u, u * 2447445414u) >> 8u) / 16777216.0;
}

// Horizontal tip offset per metre of plant height at ground point xz: a steady lean downwind,
// gusts that travel across the valley and a quick flutter inside each gust.
vec2 wind_bend(vec2 xz, float t, float strength) {
    float gust = 0.5 + 0.5 * sin(dot(xz, vec2(0.043, 0.027)) - t * 1.7);
    gust *= 0.6 + 0.4 * sin(dot(xz, vec2(-0.011, 0.019)) - t * 0.37);
    float flutter = 0.25 * sin(t * 4.3 + dot(xz, vec2(1.7, 2.3)));
    return vec2(0.8, 0.6) * strength * 0.06 * (0.3 + gust * (1.0 + flutter));
}
