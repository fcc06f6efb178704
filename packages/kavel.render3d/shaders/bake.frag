// bake.frag: impostor bake: albedo with coverage into attachment 0, the normal into attachment 1.
in vec3 v_pos;
in vec3 v_nrm;
in vec2 v_uv;

uniform sampler2D u_diff;
uniform sampler2D u_arm;

layout(location = 0) out vec4 out_albedo;
layout(location = 1) out vec4 out_normal;

void main() {
    vec4 base = texture(u_diff, v_uv);
#ifdef FLOWER
    if (base.a < 0.3) discard;
#else
    if (base.a < 0.5) discard;
#endif
    vec3 n = normalize(v_nrm);
    if (!gl_FrontFacing) n = -n;
    out_albedo = vec4(base.rgb, 1.0);
    out_normal = vec4(n * 0.5 + 0.5, texture(u_arm, v_uv).g);
}
