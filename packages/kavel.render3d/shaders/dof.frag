// dof.frag: depth of field. The circle of confusion grows with the aperture and with the distance
// from the focus plane, up to u_max_coc pixels; pixels inside it gather a disc of the source, and a
// neighbour counts only when its own circle reaches this pixel, so sharp edges do not spread.
in vec2 v_uv;
uniform sampler2D u_src;
uniform sampler2D u_depth;
uniform mat4 u_inv_proj;
uniform vec2 u_texel;
uniform float u_focus;
uniform float u_aperture;
uniform float u_max_coc;
out vec4 frag;

const int DOF_TAPS = 32;
const float DOF_GOLDEN = 2.39996323;

// Blur radius in pixels at a screen point.
float dof_coc(vec2 uv) {
    float z = max(-lit_view_pos(u_inv_proj, uv, texture(u_depth, uv).r).z, 1e-3);
    return clamp(u_aperture * 6.0 * abs(z - u_focus) / z, 0.0, u_max_coc);
}

void main() {
    vec3 centre = texture(u_src, v_uv).rgb;
    float c0 = dof_coc(v_uv);
    if (c0 < 0.5) {
        frag = vec4(centre, 1.0);
        return;
    }
    vec3 sum = centre;
    float wsum = 1.0;
    for (int k = 1; k <= DOF_TAPS; k++) {
        // Points of a golden-angle spiral fill the disc evenly.
        float d = c0 * sqrt(float(k) / float(DOF_TAPS));
        float a = float(k) * DOF_GOLDEN;
        vec2 uv = v_uv + vec2(cos(a), sin(a)) * d * u_texel;
        float w = smoothstep(d - 1.0, d, dof_coc(uv));
        sum += texture(u_src, uv).rgb * w;
        wsum += w;
    }
    frag = vec4(sum / wsum, 1.0);
}
