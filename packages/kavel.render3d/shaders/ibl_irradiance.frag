// ibl_irradiance.frag: the sky's diffuse light for each normal, as radiance (irradiance / pi), with
// the sun above the clip level left to the key light.
in vec2 v_uv;
uniform sampler2D u_sky;
uniform vec2 u_sky_rot;
uniform float u_sun_clip;
uniform float u_rough;
uniform float u_sky_w;
out vec4 o_irr;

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

void main() {
    vec3 n = ibl_dir_of(v_uv);
    vec3 up = abs(n.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 t = normalize(cross(up, n));
    vec3 bt = cross(n, t);
    float lod = max(log2(u_sky_w / 64.0), 0.0);
    vec3 sum = vec3(0.0);
    const int NA = 16, NE = 8;
    for (int i = 0; i < NA; ++i) {
        for (int j = 0; j < NE; ++j) {
            // Cosine-weighted strata: sin^2 of the polar angle is uniform.
            float s = (float(j) + 0.5) / float(NE);
            float st = sqrt(s), ct = sqrt(1.0 - s);
            float ph = (float(i) + 0.5) / float(NA) * 2.0 * IBL_PI;
            vec3 d = t * (st * cos(ph)) + bt * (st * sin(ph)) + n * ct;
            sum += ibl_sky(d, lod);
        }
    }
    o_irr = vec4(sum / float(NA * NE), 1.0);
}
