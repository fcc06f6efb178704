// ibl_brdf.frag: the split-sum table: scale and bias of F0 by n.v (x) and roughness (y), GGX with
// Smith visibility.
in vec2 v_uv;
out vec4 o_brdf;

const float IBL_PI = 3.14159265;

vec2 ibl_hammersley(uint i, uint n) {
    uint b = i;
    b = (b << 16u) | (b >> 16u);
    b = ((b & 0x55555555u) << 1u) | ((b & 0xAAAAAAAAu) >> 1u);
    b = ((b & 0x33333333u) << 2u) | ((b & 0xCCCCCCCCu) >> 2u);
    b = ((b & 0x0F0F0F0Fu) << 4u) | ((b & 0xF0F0F0F0u) >> 4u);
    b = ((b & 0x00FF00FFu) << 8u) | ((b & 0xFF00FF00u) >> 8u);
    return vec2(float(i) / float(n), float(b) * 2.3283064365386963e-10);
}

void main() {
    float nv = max(v_uv.x, 1e-3);
    float rough = v_uv.y;
    float a = rough * rough;
    vec3 v = vec3(sqrt(1.0 - nv * nv), 0.0, nv);
    float k = a / 2.0;
    float sa = 0.0, sb = 0.0;
    const uint N = 64u;
    for (uint i = 0u; i < N; ++i) {
        vec2 x = ibl_hammersley(i, N);
        float ph = 2.0 * IBL_PI * x.x;
        float ct = sqrt((1.0 - x.y) / (1.0 + (a * a - 1.0) * x.y));
        float st = sqrt(1.0 - ct * ct);
        vec3 h = vec3(st * cos(ph), st * sin(ph), ct);
        vec3 l = 2.0 * dot(v, h) * h - v;
        float nl = max(l.z, 0.0), nh = max(h.z, 0.0), vh = max(dot(v, h), 0.0);
        if (nl <= 0.0) continue;
        float g = (nv / (nv * (1.0 - k) + k)) * (nl / (nl * (1.0 - k) + k));
        float gv = g * vh / max(nh * nv, 1e-4);
        float fc = pow(1.0 - vh, 5.0);
        sa += (1.0 - fc) * gv;
        sb += fc * gv;
    }
    o_brdf = vec4(sa / float(N), sb / float(N), 0.0, 1.0);
}
