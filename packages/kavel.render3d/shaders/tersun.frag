// tersun.frag: how much of the sun reaches each terrain pixel (1 lit, 0 in shadow): the terrain's
// shadow on itself times the shadows that the trees, rocks and figures cast into the cascades.
uniform sampler2D u_normal;
uniform sampler2D u_tershadow;
uniform vec3 u_sun_dir;
in vec3 v_pos;
in vec2 v_tuv;
in float v_dist;
out vec4 frag;

// Ground under the reflection's water line is clipped by the vertex stage's clip distance: no discard
// here, which would hold the depth test back until after the shading of every hidden fragment.
void main() {
    float lit = mix(texture(u_tershadow, v_tuv).r, 1.0, u_shadow_fade);
    if (u_sun_dir.y <= 0.0) lit = 0.0;
    if (lit > 0.0) {
        vec3 n = normalize(ter_normal_of(textureLod(u_normal, v_tuv, 0.0).rg));
        lit *= cascade_shadow(v_pos, n, normalize(u_sun_dir));
    }
    frag = vec4(lit, lit, lit, 1.0);
}
