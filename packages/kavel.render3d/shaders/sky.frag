// sky.frag: the HDR sky behind the scene, dimmed and tinted with the hour, with the moon and stars.
in vec2 v_uv;
uniform sampler2D u_sky;
uniform vec2 u_sky_rot;
uniform mat4 u_inv_vp;
uniform float u_sky_gain;
uniform float u_sky_relight;
uniform float u_sky_sat;
uniform float u_time;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ibl_scale;
uniform vec3 u_moon_dir;
uniform float u_moon_phase;
uniform float u_moon_illum;
uniform float u_moon_haze;
uniform float u_daylight;
out vec4 o_sky;

const float SKY_PI = 3.14159265;

vec2 sky_uv_of(vec3 d) {
    vec3 p = vec3(u_sky_rot.y * d.x + u_sky_rot.x * d.z, d.y, -u_sky_rot.x * d.x + u_sky_rot.y * d.z);
    float u = atan(p.x, -p.z) / (2.0 * SKY_PI) + 0.5;
    float v = acos(clamp(p.y, -1.0, 1.0)) / SKY_PI;
    return vec2(u, v);
}

float sky_hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

void main() {
    // The sky stands at the far plane (the triangle's own depth), behind everything the scene has
    // drawn; the depth test rejects covered pixels before they are shaded.
    vec2 ndc = v_uv * 2.0 - 1.0;
    vec4 a = u_inv_vp * vec4(ndc, -1.0, 1.0);
    vec4 b = u_inv_vp * vec4(ndc, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);

    vec2 uv = sky_uv_of(d);
    // The sky is magnified on screen: level 0, which also keeps the longitude seam clean.
    vec3 photo = textureLod(u_sky, uv, 0.0).rgb;
    float l = dot(photo, vec3(0.2126, 0.7152, 0.0722));
    vec3 day = max(mix(vec3(l), photo, u_sky_sat), 0.0) * u_sky_gain;
    float haze = clamp(u_moon_haze, 0.0, 1.0);
    day = mix(day, vec3(min(l, 4.0)) * 0.7, haze * 0.85);

    // Twilight glow towards the key light near the horizon.
    vec3 flat_sun = normalize(vec3(u_sun_dir.x, 0.0, u_sun_dir.z) + vec3(1e-5));
    float toward = max(dot(normalize(vec3(d.x, 0.0, d.z) + vec3(1e-5)), flat_sun), 0.0);
    float dusk = clamp(4.0 * u_daylight * (1.0 - u_daylight), 0.0, 1.0) * (1.0 - haze);
    vec3 glow = vec3(1.0, 0.42, 0.16) * pow(toward, 4.0) * exp(-abs(d.y) * 7.0) * dusk * 1.5;

    // Night: a dark blue sky with stars, lit a little by the moon.
    vec3 night = vec3(0.0022, 0.0032, 0.0068) * (1.0 + 2.5 * u_moon_illum);
    vec3 cell = floor(d * 420.0);
    float star = step(0.9975, sky_hash(cell)) * (0.5 + 0.5 * sin(u_time * 1.7 + sky_hash(cell + 3.1) * 40.0));
    night += vec3(0.05, 0.05, 0.06) * star * (1.0 - haze) * step(0.0, d.y);
    float md = dot(d, normalize(u_moon_dir));
    float disc = smoothstep(0.99993, 0.99996, md) * step(0.0, u_moon_dir.y);
    night += vec3(0.9, 0.9, 0.85) * disc * (0.08 + 0.92 * u_moon_illum) * 1.5;

    vec3 col = mix(night, day * mix(vec3(1.0), u_ibl_scale, 0.5), clamp(u_sky_relight, 0.0, 1.0)) + glow;
    o_sky = vec4(col, 1.0);
}
