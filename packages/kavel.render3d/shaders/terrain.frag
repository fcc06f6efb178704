// terrain.frag: layered ground materials (grass with rock, rock, snow), the orthophoto far away,
// the carpet, wetness, the lake and sea shores, lit by the sun through its visibility texture, the
// sky's diffuse and mirrored light and the local lights.
uniform sampler2D u_height;
uniform sampler2D u_normal;
uniform sampler2D u_grass_d;
uniform sampler2D u_grass_n;
uniform sampler2D u_grass_a;
uniform sampler2D u_ortho;
uniform sampler2D u_rock_d;
uniform sampler2D u_rock_n;
uniform sampler2D u_rock_a;
uniform sampler2D u_snow_d;
uniform sampler2D u_carpet;
uniform sampler2D u_tershadow;
// How far the ground lies below the mean of its neighbours 6 (r) and 24 (g) texels away: positive in
// gullies and hollows, negative on crests.
uniform sampler2D u_cavity;
uniform float u_ortho_on;
uniform float u_carpet_on;
uniform float u_half;
uniform float u_snow_line;
uniform float u_wet;
uniform float u_zoza_level;
uniform float u_sea_level;
uniform vec4 u_zoza;
uniform float u_far_split;
uniform float u_far_band;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ibl_scale;
uniform vec3 u_cam_pos;
#ifndef SUN_INLINE
uniform sampler2D u_sunshadow;
#endif
in vec3 v_pos;
in vec2 v_tuv;
in float v_dist;
out vec4 frag;

vec3 unpack_n(vec3 t) { return normalize(t * 2.0 - 1.0); }

// Detail normal from a tangent-space map on the ground plane, bent onto the terrain normal.
vec3 detail(vec3 n, vec3 tn, float w) {
    vec3 t = normalize(cross(n, vec3(0.0, 0.0, 1.0)));
    vec3 b = cross(t, n);
    return normalize(mix(n, tn.x * t + tn.y * b + tn.z * n, w));
}

void main() {
    vec4 ht = textureLod(u_height, v_tuv, 0.0);
    vec3 n = normalize(ter_normal_of(textureLod(u_normal, v_tuv, 0.0).rg));
    float slope = 1.0 - n.y;
    vec2 wuv = v_pos.xz;
    // Hollows hold shade and snow; crests catch the light.
    // The codes are 128 + 127 x the hollow per metre of its reach over a range of 1.
    vec2 hollow = (textureLod(u_cavity, v_tuv, 0.0).rg * 255.0 - 128.0) / 127.0;
    float cav = hollow.r;
    float cav_far = hollow.g;

    // Near materials.
    vec2 guv = wuv / 4.0, ruv = wuv / 6.0;
    vec3 grass = texture(u_grass_d, guv).rgb;
    vec3 garm = texture(u_grass_a, guv).rgb;
#ifdef NO_ROCK
    // A patch with no face steep enough for rock: the rock's weight is nil, and so are its samples.
    vec3 rock = vec3(0.0), rarm = vec3(0.0), rock_tn = vec3(0.0, 0.0, 1.0), rock_far = vec3(0.0);
    float rock_w = 0.0;
#else
    vec3 rock = texture(u_rock_d, ruv).rgb;
    vec3 rarm = texture(u_rock_a, ruv).rgb;
    vec3 rock_tn = unpack_n(texture(u_rock_n, ruv).rgb);
    vec3 rock_far = texture(u_rock_d, wuv / 48.0).rgb;
    float rock_w = smoothstep(0.18, 0.35, slope);
#endif
#ifdef NO_SNOW
    // A patch that lies below the lowest the snow line reaches, under no bright photograph: the snow's
    // weight is nil, and so are its samples.
    vec3 snow = vec3(0.0);
    float snow_w = 0.0, holds = 0.0;
#else
    vec3 snow = texture(u_snow_d, wuv / 5.0).rgb;
    // Snow lies above a ragged line, lower in hollows, and slides off the steep faces.
    float ragged = (noise_fbm2(wuv / 140.0) - 0.5) * 70.0 + (noise_value2(wuv / 23.0) - 0.5) * 16.0;
    float line = u_snow_line - ragged - 260.0 * clamp(cav_far, -0.1, 0.25);
    float holds = 1.0 - smoothstep(0.32, 0.5, slope + 0.15 * (noise_value2(wuv / 9.0) - 0.5));
    // The ground's own height at this fragment, not the patch's interpolated one, so that the line does
    // not follow the triangles of a coarse patch.
    float snow_w = smoothstep(line - 12.0, line + 12.0, ht.r) * holds;
#endif
    vec3 tn = mix(unpack_n(texture(u_grass_n, guv).rgb), rock_tn, rock_w);
    vec3 near_alb = mix(grass, rock, rock_w);
    float ao = mix(garm.r, rarm.r, rock_w);
    float rough = mix(garm.g, rarm.g, rock_w);
    if (u_carpet_on > 0.5) near_alb = mix(near_alb, texture(u_carpet, v_tuv).rgb, 0.5 * (1.0 - rock_w));
    // Detail normals fade out with distance, before their mip levels flatten into rings.
    vec3 near_n = detail(n, tn, 0.6 * (1.0 - smoothstep(40.0, 160.0, v_dist)));

    // Far material: the photograph, or the grass colour at a coarse tiling. Without a photograph
    // u_ortho holds the grass colour, so one filtered read serves both.
    vec3 far_alb = texture(u_ortho, u_ortho_on > 0.5 ? v_tuv : wuv / 64.0).rgb;
    // The photograph's darkest ground is the floor between the crowns, seen from above. Across the
    // valley the crowns around it hide it: it takes their green instead of reading as a dark hole,
    // blue-black once the air lies over it.
    float under = u_ortho_on > 0.5 ? 1.0 - smoothstep(0.04, 0.05, max(far_alb.r, max(far_alb.g, far_alb.b))) : 0.0;
    far_alb = mix(far_alb, vec3(0.035, 0.1, 0.04) * (0.7 + 8.0 * far_alb.g), under);
#ifdef NO_SNOW
    float photo_snow = 0.0;
#else
    float photo_snow = u_ortho_on > 0.5 ? smoothstep(0.55, 0.75, min(far_alb.r, min(far_alb.g, far_alb.b))) : 0.0;
#endif
    far_alb = mix(far_alb, rock_far, rock_w * 0.3 * (1.0 - photo_snow));
    snow_w = max(snow_w, photo_snow * holds);

#if defined(FAR_ONLY)
    float fw = 1.0;
#elif defined(NEAR_ONLY)
    float fw = 0.0;
#else
    float fw = smoothstep(u_far_split - u_far_band, u_far_split + u_far_band, v_dist);
#endif
    vec3 alb = mix(near_alb, far_alb, fw);
    vec3 nn = normalize(mix(near_n, n, fw));
    ao = mix(ao, 1.0, fw);
    // Old snow is not paper white: wind crust and shade in the hollows.
    vec3 snow_alb = snow * vec3(0.86, 0.88, 0.92) * (1.0 - 0.25 * clamp(cav * 4.0, 0.0, 1.0));
    alb = mix(alb, snow_alb, snow_w);
    ao *= clamp(1.0 - 3.0 * cav_far - 1.5 * cav, 0.55, 1.1);

    // Wet ground darkens; the shore of the lake and the sea is darker and smoother still.
    bool lake = u_zoza.z != 0.0 && u_zoza.w != 0.0;
    float lake_d = lake ? length((v_pos.xz - u_zoza.xy) / u_zoza.zw) : 10.0;
    float shore = 1.0 - smoothstep(0.0, 2.0, ht.r - (lake_d < 1.3 ? u_zoza_level : u_sea_level));
    float wet = clamp(max(u_wet, shore), 0.0, 1.0);
    alb *= mix(1.0, 0.55, wet);
    rough = mix(rough, 0.2, wet);

    vec3 l = normalize(u_sun_dir);
#ifdef SUN_INLINE
    float vis = mix(texture(u_tershadow, v_tuv).r, 1.0, u_shadow_fade) * cascade_shadow_seen(v_pos, n, l);
#else
    float vis = texelFetch(u_sunshadow, ivec2(gl_FragCoord.xy), 0).r;
#endif
    float ndl = max(dot(nn, l), 0.0) * vis * step(0.0, l.y);
    vec3 v = normalize(u_cam_pos - v_pos);
    vec3 h = normalize(l + v);
    float spec = pow(max(dot(nn, h), 0.0), mix(8.0, 64.0, 1.0 - rough)) * (1.0 - rough) * 0.25;
    // Specular of the ground's fine relief fades with distance, where it only sparkles.
    spec *= 1.0 - 0.8 * smoothstep(30.0, 120.0, v_dist);
    vec3 sun = u_sun_color;
    // The key light's colour is an irradiance; the sky's light is radiance, times pi for the whole
    // sky dome. Ground out of the sun keeps the sky's light. The sky's map knows no ground round the
    // valley: a face sees the sky over it as far as it opens to the zenith, half of it when steep,
    // the ranges hiding the low sky that it faces.
    vec3 sky = sky_light(nn) * u_ibl_scale * 3.14159265 * (0.5 + 0.5 * nn.y);
    // Light thrown back by the sunlit valley reaches faces turned from the sun and the sky.
    vec3 bounce = sun * max(l.y, 0.0) * 0.12 * (0.35 + 0.65 * clamp(1.0 - nn.y, 0.0, 1.0));
    vec3 c = alb * (sun * ndl + (sky + bounce) * ao + hand_light(v_pos, nn) + fire_light(v_pos, nn)) + sun * spec * ndl;
    // The sky mirrored by the ground: a sheen on dry grass and rock, clear on the wet shore. A mirror
    // direction less than about 30 degrees over the horizon meets the ranges round the valley, not the
    // sky: the shore seen across the lake mirrors them instead of lighting up as a pale line.
    c += sky_specular(nn, v, rough, vec3(0.04)) * u_ibl_scale * ao * smoothstep(0.05, 0.5, reflect(-v, nn).y);
#if defined(DEBUG_ALB)
    c = alb;
#elif defined(DEBUG_NRM)
    c = nn * 0.5 + 0.5;
#elif defined(DEBUG_MAT)
    c = vec3(1.0 - rock_w - snow_w, rock_w, snow_w);
#elif defined(DEBUG_SHADOW)
    c = vec3(vis);
#endif
    frag = vec4(c, 1.0);
}
