// Operations of the Vulkan backend whose machinery has not landed yet: each records nothing and
// reports Vulkan as not ready, so the backend choice falls back to OpenGL with its reason.
#include "render3d/vk/gvk.h"

#include "render3d/gpu/gpu.h"

DlssJitter dlss_jitter = {0.0f, 0.0f};

GvkState gvk_state_snapshot() {
    const GpuStateCache& c = gpu_state_cache;
    GvkState s;
    s.depth_test = c.depth_test == 1;
    s.depth_write = c.depth_write != 0;
    s.depth_func = c.depth_func <= 0 ? (int)GL_LESS : c.depth_func;
    s.blend = c.blend == 1;
    s.blend_src = c.blend_src < 0 ? (int)GL_ONE : c.blend_src;
    s.blend_dst = c.blend_dst <= 0 ? (int)GL_ZERO : c.blend_dst;
    s.cull = c.cull == 1;
    s.cull_face = c.cull_face <= 0 ? (int)GL_BACK : c.cull_face;
    s.color_write = c.color_write != 0;
    s.a2c = c.a2c == 1;
    s.bias = c.bias == 1;
    s.bias_factor = c.bias_factor;
    s.bias_units = c.bias_units;
    s.wireframe = gpu_wireframe_flag;
    return s;
}





