// noise.glsl: screen and lattice hashes shared by the fragment stages.

// White noise 0..1 of a 2D lattice point.
float noise_hash21(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}

// Interleaved gradient noise 0..1 of a pixel: neighbouring pixels take well-spread values, so a
// small blur removes it. frame shifts the pattern from one frame to the next.
float noise_ign(vec2 pixel, float frame) {
    pixel += 5.588238 * frame;
    return fract(52.9829189 * fract(dot(pixel, vec2(0.06711056, 0.00583715))));
}
