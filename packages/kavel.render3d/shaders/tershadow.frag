// tershadow.frag: the terrain's shadow on itself for one sun direction, marched over the height
// texture from every texel toward the sun. r: soft visibility 0..1, g: height above the horizon line.
uniform sampler2D u_height;
uniform float u_half;
uniform vec3 u_sun;
out vec4 frag;

void main() {
    vec2 uv = gl_FragCoord.xy / 2048.0;
    float h0 = textureLod(u_height, uv, 0.0).r + 0.5;
    vec3 s = normalize(u_sun);
    if (s.y <= 0.0) {
        frag = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec2 dir = s.xz;
    float hl = length(dir);
    if (hl < 1e-4) {
        frag = vec4(1.0, 0.0, 0.0, 1.0);
        return;
    }
    dir /= hl;
    float slope = s.y / hl;  // metres of rise per metre along the ground
    float world = 2.0 * u_half;
    float vis = 1.0;
    float t = 8.0;
    for (int i = 0; i < 96; ++i) {
        vec2 p = uv + dir * (t / world);
        if (p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) break;
        float above = textureLod(u_height, p, 0.0).r - (h0 + t * slope);
        vis = min(vis, clamp(1.0 - above / max(2.0 + 0.02 * t, 1.0), 0.0, 1.0));
        if (vis <= 0.0) break;
        t *= 1.06;
        t += 4.0;
    }
    frag = vec4(vis, 0.0, 0.0, 1.0);
}
