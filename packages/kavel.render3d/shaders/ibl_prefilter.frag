// ibl_prefilter.frag: the sky blurred by a GGX lobe of roughness u_rough around each direction.
in vec2 v_uv;
uniform sampler2D u_sky;
uniform vec2 u_sky_rot;
uniform float u_sun_clip;
uniform float u_rough;
uniform float u_sky_w;
out vec4 o_spec;

const float IBL_PI = 3.14159265;

vec3 ibl_dir_of(vec2 uv) {
    float phi = (uv.x - 0.5) * 2.0 * IBL_PI, theta = uv.y * IBL_PI;
    return vec3(sin(theta) * sin(phi), cos(theta), -sin(theta) * cos(phi));
}

vec3 ibl_sky(vec3 d, float lod) {
    vec3 p = vec3(u_sky_rot.y * d.x + u_sky_rot.x * d.z, d.y, -u_sky_rot.x * d.x + u_sky_rot.y * d.z);
    vec2 uv = vec2(atan(p.x, -p.z) / (2.0 * IBL_PI) + 0.5, acos(clamp(p.y, -1.0, 1.0)) / IBL_PI);
    return min(textureLod(u_sky, uv, lod).rgb, vec3(u_sun_clip));
}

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
    vec3 n = ibl_dir_of(v_uv);
    if (u_rough <= 0.0) {
        o_spec = vec4(ibl_sky(n, 0.0), 1.0);
        return;
    }
    vec3 up = abs(n.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 t = normalize(cross(up, n));
    vec3 bt = cross(n, t);
    float a = u_rough * u_rough;
    const uint N = 32u;
    // Solid angle of one sky texel at the equator, for the sampling level of each sample.
    float texel = 4.0 * IBL_PI / (u_sky_w * u_sky_w * 0.5);
    vec3 sum = vec3(0.0);
    float wsum = 0.0;
    for (uint i = 0u; i < N; ++i) {
        vec2 x = ibl_hammersley(i, N);
        float ph = 2.0 * IBL_PI * x.x;
        float ct = sqrt((1.0 - x.y) / (1.0 + (a * a - 1.0) * x.y));
        float st = sqrt(1.0 - ct * ct);
        vec3 h = t * (st * cos(ph)) + bt * (st * sin(ph)) + n * ct;
        vec3 l = 2.0 * dot(n, h) * h - n;
        float nl = dot(n, l);
        if (nl <= 0.0) continue;
        float d = (a * a - 1.0) * ct * ct + 1.0;
        float D = a * a / (IBL_PI * d * d);
        float pdf = D / 4.0 + 1e-4;
        float sample_sa = 1.0 / (float(N) * pdf);
        float lod = clamp(0.5 * log2(sample_sa / texel) + 1.0, 0.0, 10.0);
        sum += ibl_sky(l, lod) * nl;
        wsum += nl;
    }
    o_spec = vec4(sum / max(wsum, 1e-4), 1.0);
}
