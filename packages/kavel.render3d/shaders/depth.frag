// depth.frag: depth of alpha-tested foliage for the prepass. Every fragment it drops is dropped from
// the lit pass too, which draws with an equal depth test and discards nothing.
in vec3 v_pos;
in vec2 v_uv;

uniform sampler2D u_diff;
uniform float u_clip_y;
uniform vec3 u_cam_pos;

void main() {
    if (v_pos.y < u_clip_y) discard;
#ifdef ALPHA_TEST
    if (texture(u_diff, v_uv).a < 0.5) discard;
#endif
#ifdef NEAR_FADE
    // Leaves right at the eye are thinned by a screen dither instead of filling the view; the hash
    // only where it is needed, since this stage runs for every layer of leaves.
    float eye = length(u_cam_pos - v_pos);
    if (eye < 0.6) {
        float dither = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);
        if (dither > eye / 0.6) discard;
    }
#endif
}
