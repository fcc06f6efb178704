// ssao_blur.frag: a 5x5 blur of the occlusion and indirect light that keeps to one depth, so the
// noise of the rays goes and edges stay. The target, the occlusion and the depth share one size, so
// every tap is a whole texel: fetched, not filtered (the edge texel stands in past the border).
in vec2 v_uv;
uniform sampler2D u_ao;
uniform sampler2D u_depth;
uniform vec2 u_texel;
out vec4 frag;

void main() {
    ivec2 size = textureSize(u_ao, 0);
    ivec2 at = ivec2(v_uv * vec2(size));
    float d0 = texelFetch(u_depth, at, 0).r;
    if (d0 >= 1.0) {
        frag = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec4 sum = vec4(0.0);
    float wsum = 0.0;
    // Relative difference of view distance; the depth value goes as 1 - near / distance, so the
    // tap's nearness over this pixel's is a product with one reciprocal made here.
    float inv0 = 1.0 / (1.0 - d0);
    for (int y = -2; y <= 2; y++) {
        for (int x = -2; x <= 2; x++) {
            ivec2 q = clamp(at + ivec2(x, y), ivec2(0), size - 1);
            float d = texelFetch(u_depth, q, 0).r;
            float rel = abs((1.0 - d) * inv0 - 1.0);
            float w = clamp(1.0 - rel * 25.0, 0.0, 1.0);
            sum += texelFetch(u_ao, q, 0) * w;
            wsum += w;
        }
    }
    frag = wsum > 0.0 ? sum / wsum : texelFetch(u_ao, at, 0);
}
