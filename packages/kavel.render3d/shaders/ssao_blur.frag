// ssao_blur.frag: a 5x5 blur of the occlusion and indirect light that keeps to one depth, so the
// noise of the rays goes and edges stay.
in vec2 v_uv;
uniform sampler2D u_ao;
uniform sampler2D u_depth;
uniform vec2 u_texel;
out vec4 frag;

void main() {
    float d0 = textureLod(u_depth, v_uv, 0.0).r;
    if (d0 >= 1.0) {
        frag = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec4 sum = vec4(0.0);
    float wsum = 0.0;
    for (int y = -2; y <= 2; y++) {
        for (int x = -2; x <= 2; x++) {
            vec2 uv = v_uv + vec2(float(x), float(y)) * u_texel;
            float d = textureLod(u_depth, uv, 0.0).r;
            // Relative difference of view distance; the depth value goes as 1 - near / distance.
            float rel = abs((1.0 - d0) / max(1.0 - d, 1e-7) - 1.0);
            float w = clamp(1.0 - rel * 25.0, 0.0, 1.0);
            sum += textureLod(u_ao, uv, 0.0) * w;
            wsum += w;
        }
    }
    frag = wsum > 0.0 ? sum / wsum : textureLod(u_ao, v_uv, 0.0);
}
