// volumetric.frag: light scattered towards the eye along each view ray, at half size. The ray runs
// from the eye to the scene depth (at most u_vol_far) in u_vol_steps steps through a haze that thins
// with height above the fog base, plus a low mist; at every step the key light is seen through the
// shadow cascades and the terrain's own shadow, and the mist also takes the sky's light from above.
in vec2 v_uv;
uniform sampler2D u_depth;
uniform sampler2D u_tershadow;
uniform float u_ts_on;
uniform float u_ts_half;
uniform vec2 u_ts_origin;
uniform vec3 u_ibl_scale;
uniform float u_fog_base;
uniform float u_time;
uniform mat4 u_inv_vp;
uniform vec3 u_cam_pos;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform float u_vol_steps;
uniform float u_vol_density;  // haze extinction per metre at the fog base
uniform float u_vol_falloff;  // per metre of height
uniform float u_vol_far;      // metres
uniform float u_vol_g;        // forward scattering of the haze
uniform float u_vol_mist;     // 0..1: the low mist
uniform float u_vol_mist_h;   // metres: the mist's height scale
out vec4 frag;

const int VOL_MAX_STEPS = 128;

void main() {
    float depth = texture(u_depth, v_uv).r;
    vec3 end = lit_world_pos(u_inv_vp, v_uv, depth);
    vec3 ray = end - u_cam_pos;
    float dist = length(ray);
    if (dist < 1e-4) {
        frag = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec3 dir = ray / dist;
    float len = min(dist, u_vol_far);
    // Never true. A branch or loop exit that reads uniforms alone gets the values compiled in by some
    // drivers (lavapipe), one shader variant per set of values; mixing this in keeps them read.
    bool never = depth < -1.0;
    int steps = never ? 0 : int(clamp(u_vol_steps, 1.0, float(VOL_MAX_STEPS)));
    float dt = len / float(steps);

    // View depth of a point on the ray, for the cascade choice.
    vec3 fwd = normalize(lit_world_pos(u_inv_vp, vec2(0.5), 1.0) - u_cam_pos);
    float along = max(dot(dir, fwd), 0.0);
    vec3 l = mix(vec3(0.0, 1.0, 0.0), normalize(u_sun_dir), bvec3(length(u_sun_dir) > 0.0 || never));
    float phase = lit_hg_phase(dot(dir, l), u_vol_g);
    vec3 sky = textureLod(u_irradiance, lit_equirect_uv(vec3(0.0, 1.0, 0.0)), 0.0).rgb * u_ibl_scale;
    float jitter = noise_ign(gl_FragCoord.xy, mod(floor(u_time * 60.0), 64.0));

    // Along the straight ray the height above the fog base changes by dir.y * dt a step, so the
    // haze and mist falloffs are each one factor a step; exp of max(h, 0) is the smaller of its
    // exp and 1, which lets the factor run below the base too (kept finite far below it).
    float h0 = u_cam_pos.y + dir.y * (jitter * dt) - u_fog_base;
    float haze = exp(min(-u_vol_falloff * h0, 80.0)), haze_step = exp(-u_vol_falloff * dir.y * dt);
    float mist_scale = 1.0 / max(u_vol_mist_h, 1.0);
    float mist_f = exp(min(-h0 * mist_scale, 80.0)), mist_step = exp(-dir.y * dt * mist_scale);
    float mist_amount = max(u_vol_mist, 0.0) * 0.004;

    vec3 sum = vec3(0.0);
    float trans = 1.0;
    // The cascade only moves outwards along the ray, past each split in turn. The eye and the ray's
    // direction in every cascade's clip space are made once; a step picks its cascade's pair.
    int force = never ? -1 : u_force_cascade;
    bool forced = force >= 0 && force < 5;
    int cur = lit_cascade_of(jitter * dt * along, u_cascade_split, force);
    float ts_on = never ? 0.0 : u_ts_on;
    vec4 clip0[5], clip_dir[5];
    for (int c = 0; c < 5; c++) {
        clip0[c] = u_cascade_vp[c] * vec4(u_cam_pos, 1.0);
        clip_dir[c] = u_cascade_vp[c] * vec4(dir, 0.0);
    }
    for (int i = 0; i < VOL_MAX_STEPS; i++) {
        if (i >= steps) break;
        float t = (float(i) + jitter) * dt;
        vec3 x = u_cam_pos + dir * t;
        float mist = mist_amount * min(mist_f, 1.0);
        float sigma = u_vol_density * min(haze, 1.0) + mist;
        haze *= haze_step;
        mist_f *= mist_step;
        if (!forced) {
            float d = t * along;
            int passed = int(d >= u_cascade_split[0]) + int(d >= u_cascade_split[1]) +
                         int(d >= u_cascade_split[2]) + int(d >= u_cascade_split[3]);
            cur = max(cur, passed);
        }
        vec4 c0 = clip0[0], cd = clip_dir[0];
        for (int c = 1; c < 5; c++)
            if (cur >= c) {
                c0 = clip0[c];
                cd = clip_dir[c];
            }
        float vis = lit_cascade_shadow_clip(u_shadow, c0 + cd * t, cur, 0.0005);
        // A point the cascades already shade stays dark whatever the terrain's shadow says.
        if (ts_on > 0.5 && vis > 0.0) vis *= texture(u_tershadow, lit_terrain_uv(x.xz, u_ts_origin, u_ts_half)).r;
        sum += (u_sun_color * (vis * phase * sigma) + sky * (0.25 * mist)) * trans * dt;
        trans *= exp(-sigma * dt);
    }
    frag = vec4(sum, 1.0);
}
