// ternormal.frag: the terrain normal of the height texture, as its x and z (ter_normal_of gives it back).
uniform sampler2D u_src;
uniform float u_half;
out vec4 frag;

float tn_h(ivec2 p) { return texelFetch(u_src, clamp(p, ivec2(0), ivec2(4095)), 0).r; }

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    float texel = 2.0 * u_half / 4096.0;
    float dx = tn_h(p + ivec2(1, 0)) - tn_h(p - ivec2(1, 0));
    float dz = tn_h(p + ivec2(0, 1)) - tn_h(p - ivec2(0, 1));
    vec3 n = normalize(vec3(-dx, 2.0 * texel, -dz));
    frag = vec4(n.x, n.z, 0.0, 1.0);
}
