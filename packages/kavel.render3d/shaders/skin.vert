// skin.vert: actors, rigid or skinned by up to 48 bones; the shadow and outline forms by define.
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_nrm;
layout(location = 2) in vec2 a_uv;
layout(location = 5) in vec4 a_joints;
layout(location = 6) in vec4 a_weights;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform float u_clip_y;
uniform mat4 u_light_vp;
uniform mat4 u_bones[48];
uniform float u_skinned;
uniform float u_outline;
uniform float u_model_h;

out vec3 v_pos;
out vec3 v_nrm;
out vec2 v_uv;
out float v_h;

mat4 skin_bone(float j) { return u_bones[clamp(int(j + 0.5), 0, 47)]; }

void main() {
    vec4 p = vec4(a_pos, 1.0);
    vec3 n = a_nrm;
    float wsum = a_weights.x + a_weights.y + a_weights.z + a_weights.w;
    // Vertices without weights stay in the rest shape.
    if (u_skinned > 0.5 && wsum > 0.0001) {
        mat4 s = a_weights.x * skin_bone(a_joints.x) + a_weights.y * skin_bone(a_joints.y) +
                 a_weights.z * skin_bone(a_joints.z) + a_weights.w * skin_bone(a_joints.w);
        p = s * p;
        n = mat3(s) * n;
    }
    vec4 w = u_model * p;
    vec3 wn = mat3(u_model) * n;
    float nl = length(wn);
    wn = nl > 0.0 ? wn / nl : vec3(0.0, 1.0, 0.0);
#ifdef OUTLINE
    w.xyz += wn * u_outline;
#endif
    v_pos = w.xyz;
    v_nrm = wn;
    v_uv = a_uv;
    v_h = a_pos.y - u_model_h;
#ifdef SHADOW_PASS
    gl_Position = u_light_vp * w;
#else
    gl_Position = u_proj * u_view * w;
    gl_ClipDistance[0] = w.y - u_clip_y;  // the reflection drops what lies below the water
#endif
}
