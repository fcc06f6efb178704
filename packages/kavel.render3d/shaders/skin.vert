// skin.vert: actors, in model space (a skinned actor's vertices come posed from the CPU, skinned once
// a pose); the shadow and outline forms by define. INSTANCED: actors sharing a model and its looks in
// one draw, each instance's model matrix in attributes 3-6.
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_nrm;
layout(location = 2) in vec2 a_uv;
#ifdef INSTANCED
layout(location = 3) in vec4 a_model0;
layout(location = 4) in vec4 a_model1;
layout(location = 5) in vec4 a_model2;
layout(location = 6) in vec4 a_model3;
#endif

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
uniform float u_clip_y;
uniform mat4 u_light_vp;
uniform float u_outline;
uniform float u_model_h;

out vec3 v_pos;
out vec3 v_nrm;
out vec2 v_uv;
out float v_h;

void main() {
#ifdef INSTANCED
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
#else
    mat4 model = u_model;
#endif
    vec4 w = model * vec4(a_pos, 1.0);
    vec3 wn = mat3(model) * a_nrm;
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
