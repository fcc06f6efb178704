// probe.comp: the start-up check of compute dispatches: each of the first count values times factor.
#version 450
layout(local_size_x = 64) in;
layout(set = 0, binding = 0) uniform Params {
    uint count;
    float factor;
} params;
layout(std430, set = 0, binding = 1) buffer Values {
    float v[];
} values;
void main() {
    uint i = gl_GlobalInvocationID.x;
    if (i < params.count) values.v[i] = values.v[i] * params.factor;
}
