// heightgen.frag: the terrain height field, one texel per fragment of a 4096 x 4096 target.
// A 16-bit elevation sample s (0..1) stands for dem_min + s (dem_max - dem_min) metres of real
// elevation; the world height is that minus dem_base. The lake is cut into the ground when asked,
// and the coast (or an island's shore) falls away under the sea.
uniform float u_half;
#ifdef DEM
uniform sampler2D u_dem;
uniform float u_dem_min;
uniform float u_dem_max;
uniform float u_dem_base;
uniform vec2 u_origin;
uniform vec4 u_zoza;        // centre x, centre z, extent x, extent z
uniform float u_zoza_level;
uniform float u_zoza_carve;
uniform float u_sea_level;
uniform vec4 u_isle;        // centre x, centre z, coast margin, coast fall
uniform float u_isle_mode;  // 0 off, 1 island, 2 coast
uniform float u_dem_blur;   // cross blur radius in elevation texels, 0 for none
#endif
out vec4 frag;

float hg_smooth(float e0, float e1, float v) {
    float t = clamp((v - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

#ifdef DEM
// Bilinear over the image's samples at texel centres, clamped to its edge, read sample by sample so
// that no filtering or anisotropy setting of the texture changes the heights.
float hg_dem(vec2 uv) {
    ivec2 size = textureSize(u_dem, 0);
    vec2 t = uv * vec2(size) - 0.5;
    vec2 f0 = floor(t);
    vec2 f = t - f0;
    ivec2 a = clamp(ivec2(f0), ivec2(0), size - 1);
    ivec2 b = clamp(ivec2(f0) + 1, ivec2(0), size - 1);
    float s00 = texelFetch(u_dem, ivec2(a.x, a.y), 0).r, s10 = texelFetch(u_dem, ivec2(b.x, a.y), 0).r;
    float s01 = texelFetch(u_dem, ivec2(a.x, b.y), 0).r, s11 = texelFetch(u_dem, ivec2(b.x, b.y), 0).r;
    float top = s00 + (s10 - s00) * f.x, bot = s01 + (s11 - s01) * f.x;
    return top + (bot - top) * f.y;
}
#endif

void main() {
    float h = 0.0;
#ifdef DEM
    vec2 uv = gl_FragCoord.xy / 4096.0;
    float s = hg_dem(uv);
    if (u_dem_blur > 0.0) {
        vec2 d = u_dem_blur / vec2(textureSize(u_dem, 0));
        s = (s + hg_dem(uv + vec2(d.x, 0.0)) + hg_dem(uv - vec2(d.x, 0.0)) + hg_dem(uv + vec2(0.0, d.y)) +
             hg_dem(uv - vec2(0.0, d.y))) / 5.0;
    }
    h = u_dem_min + s * (u_dem_max - u_dem_min) - u_dem_base;
    float texel = 2.0 * u_half / 4096.0;
    vec2 p = u_origin - vec2(u_half) + gl_FragCoord.xy * texel;

    // The lake bowl: 1 m above the level at 0.97 of the ellipse, 7 m under it from 0.55 inward,
    // blended back to the image's ground between 1.0 and 1.3.
    if (u_zoza_carve > 0.5 && u_zoza.z > 0.0 && u_zoza.w > 0.0) {
        vec2 q = (p - u_zoza.xy) / u_zoza.zw;
        float r = sqrt(q.x * q.x + q.y * q.y);
        if (r < 1.3) {
            float bed = u_zoza_level + 1.0 - 8.0 * hg_smooth(0.97, 0.55, r);
            float w = hg_smooth(1.3, 1.0, r);
            h = h + (min(h, bed) - h) * w;
        }
    }
    // Within the coast margin of the border (or of an island's circle) the ground lies 25 m under
    // the sea, blended back over the coast fall.
    if (u_isle_mode > 0.5) {
        float e;
        if (u_isle_mode < 1.5) {
            vec2 q = p - u_isle.xy;
            e = u_half - sqrt(q.x * q.x + q.y * q.y);
        } else {
            vec2 a = abs(p - u_origin);
            e = u_half - max(a.x, a.y);
        }
        float w = hg_smooth(u_isle.z + u_isle.w, u_isle.z, e);
        h = h + (min(h, u_sea_level - 25.0) - h) * w;
    }
#endif
    frag = vec4(h, 0.0, 0.0, 1.0);
}
