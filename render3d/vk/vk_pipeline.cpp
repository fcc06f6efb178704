// Vertex layouts, vertex input and graphics pipelines keyed by program, layout, state and target.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/prof.h"
#include "render3d/vk/gvk.h"

// Finds or builds the Vulkan graphics pipeline for a mesh, program, draw state and render target.
// gvk_pipeline_get packs the request into integers and tries the program's last entry, then
// gvk_pipelines, then pipeline_create, which compares a full text description before it builds
// anything. Vertex input comes from matching the mesh's attributes with the inputs the program
// reads; inputs the mesh lacks read zeros. Where culling is dynamic it is left out of the key, so
// gvk_pipeline_bind sets it after binding. The caches are shared vectors used here without a lock.
std::vector<std::string> gvk_layouts;
// pipeline_map holds indexes into this list, so entries can be appended, but removing or
// reordering them means resetting the map as well.
std::vector<GvkPipelineEntry> gvk_pipelines;
static std::vector<int> pipeline_map;  // 4096 program ids -> last entry
// Runs parallel to desc_pipelines: the same index names the same pipeline. Both are appended
// together, after creation has succeeded.
static std::vector<std::string> desc_texts;
static std::vector<VkPipeline> desc_pipelines;
static uint32_t zero_buffer = 0;

// Copies the bits instead of converting the value, so 1.0f gives 0x3F800000 and floats that differ
// in a single bit stay different in the keys.
static int32_t fbits(float f) {
    int32_t b;
    memcpy(&b, &f, 4);
    return b;
}

// A null mesh, a slot outside the mesh's attributes and an attribute of size 0 all count as
// unused; gvk_vertex_input then feeds that input from the zero binding.
bool gvk_attr_unused(const Mesh* m, int slot) {
    return !m || m->n_attrs <= 0 || slot < 0 || slot >= m->n_attrs || m->attrs[slot].size == 0;
}

// Buffers are numbered by first appearance, not by id, so meshes with the same arrangement in
// different buffers share one text. With slots 0 and 2 in buffer 57 and slot 3 in buffer 60, the
// second fields read 0, 0 and 1.
std::string gvk_vertex_layout_text(const Mesh* m) {
    if (!m || m->n_attrs <= 0) return "none";
    std::string t;
    int32_t bufs[8];
    int nb = 0;
    for (int i = 0; i < m->n_attrs && i < 8; i++) {
        const MeshAttr& a = m->attrs[i];
        if (a.size == 0) continue;
        int b = -1;
        for (int k = 0; k < nb; k++)
            if (bufs[k] == a.buffer) b = k;
        if (b < 0 && nb < 8) {
            bufs[nb] = a.buffer;
            b = nb++;
        }
        t += std::to_string(i) + ":" + std::to_string(b) + ":" + std::to_string(a.size) + ":" + std::to_string(a.type) +
             ":" + std::to_string(a.stride) + ":" + std::to_string(a.offset) + ":" + std::to_string(a.normalised) + ":" +
             std::to_string(a.divisor) + ";";
    }
    return t;
}

// Id 1 means no attributes; real layouts start at 2. The id is cached in the mesh, which is why
// the const is cast away.
int gvk_layout_id(const Mesh* cm) {
    Mesh* m = const_cast<Mesh*>(cm);
    if (!m || m->n_attrs <= 0) return 1;
    // A cached id is returned without looking at the attributes again, so code that changes them
    // has to set vk_layout back to 0.
    if (m->vk_layout > 0) return m->vk_layout;
    std::string t = gvk_vertex_layout_text(m);
    int id = 0;
    // Position p has id p + 2. The first text gets id 2 when added (size 1 + 1) and the same id
    // when found again at position 0.
    for (size_t p = 0; p < gvk_layouts.size(); p++)
        if (gvk_layouts[p] == t) id = (int)p + 2;
    if (!id) {
        gvk_layouts.push_back(t);
        id = (int)gvk_layouts.size() + 1;
    }
    m->vk_layout = id;
    return id;
}

// A three-component unnormalised integer slot reads all three components when the device can
// fetch that format from vertex buffers; otherwise it reads one, and says so once.
static VkFormat three_scaled(VkFormat three, VkFormat one) {
    // One flag serves both the 8-bit and the 16-bit format, so a device that lacks both names just
    // the one met first.
    static int told = 0;
    if (gvk_phys && vkf.vkGetPhysicalDeviceFormatProperties) {
        VkFormatProperties fp = {};
        vkf.vkGetPhysicalDeviceFormatProperties(gvk_phys, three, &fp);
        if (fp.bufferFeatures & VK_FORMAT_FEATURE_VERTEX_BUFFER_BIT) return three;
    }
    if (!told) {
        told = 1;
        printf("r3d: vulkan: vertex format %d cannot be read from vertex buffers; reading one component\n", (int)three);
    }
    return one;
}

// Type 2 gives 8-bit formats, type 3 gives 16-bit ones, and other types are read as 32-bit floats.
// A size outside 1 to 4 is taken as 1, which also keeps the table index size - 1 in range.
VkFormat gvk_attr_format(int size, int type, int normalised) {
    if (size < 1 || size > 4) size = 1;
    bool norm = normalised == 1;
    // Has to come before the tables, which would return the three-component format without asking
    // the device.
    if (size == 3 && !norm && type == 2) return three_scaled(VK_FORMAT_R8G8B8_USCALED, VK_FORMAT_R8_USCALED);
    if (size == 3 && !norm && type == 3) return three_scaled(VK_FORMAT_R16G16B16_USCALED, VK_FORMAT_R16_USCALED);
    if (type == 2) {
        static const VkFormat n[4] = {VK_FORMAT_R8_UNORM, VK_FORMAT_R8G8_UNORM, VK_FORMAT_R8G8B8_UNORM,
                                      VK_FORMAT_R8G8B8A8_UNORM};
        static const VkFormat s[4] = {VK_FORMAT_R8_USCALED, VK_FORMAT_R8G8_USCALED, VK_FORMAT_R8G8B8_USCALED,
                                      VK_FORMAT_R8G8B8A8_USCALED};
        return norm ? n[size - 1] : s[size - 1];
    }
    if (type == 3) {
        static const VkFormat n[4] = {VK_FORMAT_R16_UNORM, VK_FORMAT_R16G16_UNORM, VK_FORMAT_R16G16B16_UNORM,
                                      VK_FORMAT_R16G16B16A16_UNORM};
        static const VkFormat s[4] = {VK_FORMAT_R16_USCALED, VK_FORMAT_R16G16_USCALED, VK_FORMAT_R16G16B16_USCALED,
                                      VK_FORMAT_R16G16B16A16_USCALED};
        return norm ? n[size - 1] : s[size - 1];
    }
    static const VkFormat f[4] = {VK_FORMAT_R32_SFLOAT, VK_FORMAT_R32G32_SFLOAT, VK_FORMAT_R32G32B32_SFLOAT,
                                  VK_FORMAT_R32G32B32A32_SFLOAT};
    return f[size - 1];
}

VkFormat gvk_glsl_type_format(const std::string& t) {
    if (t == "float") return VK_FORMAT_R32_SFLOAT;
    if (t == "vec2") return VK_FORMAT_R32G32_SFLOAT;
    if (t == "vec3") return VK_FORMAT_R32G32B32_SFLOAT;
    return VK_FORMAT_R32G32B32A32_SFLOAT;
}

// Made on first use and then shared. zero_buffer is set last, so a failed allocation returns 0 and
// the next call tries again.
uint32_t gvk_zero_buffer() {
    if (zero_buffer) return zero_buffer;
    uint32_t id = gvk_buffer_new();
    if (!gvk_buffer_alloc(id, 65536)) return 0;
    if (void* p = gvk_buffer_mapping(id)) memset(p, 0, 65536);
    gvk_buffer_pin(id);
    zero_buffer = id;
    return id;
}

static bool reads_location(const GpuVariant& v, int loc) {
    for (int l : v.i_loc)
        if (l == loc) return true;
    return false;
}

// Works in two passes: first the mesh attributes that the program reads, then the program inputs
// left without data. Binding numbers follow in.buffers, so buffers[k] is the buffer to bind at
// binding k; the zero binding comes after them and has no entry there.
GvkVertexInput gvk_vertex_input(const Mesh* m, const GpuVariant& v) {
    GvkVertexInput in;
    if (m) {
        for (int i = 0; i < m->n_attrs && i < 8; i++) {
            const MeshAttr& a = m->attrs[i];
            if (a.size == 0 || !reads_location(v, i)) continue;
            int b = -1;
            for (size_t k = 0; k < in.buffers.size(); k++)
                if (in.buffers[k] == a.buffer) b = (int)k;
            if (b < 0) {
                if (in.bindings.size() >= 8) continue;
                b = (int)in.bindings.size();
                // The first attribute met for a buffer fixes the stride and step rate of its
                // binding; later attributes in that buffer add their own offset and format. A
                // divisor of 1 steps per instance, other values per vertex.
                in.bindings.push_back({(uint32_t)b, (uint32_t)a.stride,
                                       a.divisor == 1 ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX});
                in.buffers.push_back(a.buffer);
            }
            in.attrs.push_back({(uint32_t)i, (uint32_t)b, gvk_attr_format(a.size, a.type, a.normalised),
                                (uint32_t)a.offset});
        }
    }
    // i_loc and i_type run in parallel. With a null mesh each location counts as unused, so the
    // program's inputs all read zeros, up to the limit of eight attributes.
    for (size_t k = 0; k < v.i_loc.size() && in.attrs.size() < 8; k++) {
        if (!gvk_attr_unused(m, v.i_loc[k])) continue;
        if (in.zero_binding < 0) {
            in.zero_binding = (int)in.bindings.size();
            // Stride 0: every vertex and instance reads the same zeros, never past the buffer.
            in.bindings.push_back({(uint32_t)in.zero_binding, 0, VK_VERTEX_INPUT_RATE_INSTANCE});
        }
        in.attrs.push_back({(uint32_t)v.i_loc[k], (uint32_t)in.zero_binding, gvk_glsl_type_format(v.i_type[k]), 0});
    }
    return in;
}

// Takes GL's blend numbers. A factor not listed acts as zero.
int gvk_blend_factor(int f) {
    switch (f) {
        case 0: return VK_BLEND_FACTOR_ZERO;
        case 1: return VK_BLEND_FACTOR_ONE;
        case 0x0300: return VK_BLEND_FACTOR_SRC_COLOR;
        case 0x0301: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
        case 0x0302: return VK_BLEND_FACTOR_SRC_ALPHA;
        case 0x0303: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
        case 0x0304: return VK_BLEND_FACTOR_DST_ALPHA;
        case 0x0305: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
        default: return VK_BLEND_FACTOR_ZERO;
    }
}

// Squeezes a blend factor into four bits for gvk_state_word. The codes are private to the key and
// are not Vulkan's values; new ones must be distinct and stay below 16.
int gvk_blend_code(int f) {
    switch (f) {
        case 0: return 0;
        case 1: return 1;
        case 0x0300: return 6;
        case 0x0301: return 7;
        case 0x0302: return 2;
        case 0x0303: return 3;
        case 0x0304: return 4;
        case 0x0305: return 5;
        default: return 8;
    }
}

// GL's comparison functions run from 0x0200 in the same order as Vulkan's, so subtracting is
// enough: 0x0203 becomes 3, less or equal. Numbers outside the range fall back to less.
int gvk_depth_compare(int fn) { return fn >= 0x0200 && fn <= 0x0207 ? fn - 0x0200 : VK_COMPARE_OP_LESS; }

// With dynamic culling this runs on two states: the cleared one while the pipeline is made, giving
// none, and the drawn one in gvk_pipeline_bind. Once culling is on, a face other than 0x0404 culls
// the back.
uint32_t gvk_cull_mode(const GvkState& s) {
    if (s.cull != 1) return VK_CULL_MODE_NONE;
    return s.cull_face == 0x0404 ? VK_CULL_MODE_FRONT_BIT : VK_CULL_MODE_BACK_BIT;
}

// The state a pipeline is made with: with a dynamic cull mode the culling is no part of it.
static GvkState pipeline_state(const GvkState& s) {
    GvkState p = s;
    if (gvk_dynamic_cull) {
        p.cull = 0;
        p.cull_face = 0;
    }
    return p;
}

// Flags take bits 0 to 7, the depth function 8 to 11, the cull face 12 to 15 and the blend codes
// 16 to 23. Depth test, depth write, blend and colour write on, function 0x0201, factors 0x0302
// and 0x0303 and no cull face give 0x320117. A new state field needs bits here and a place in
// pipeline_create's text.
uint32_t gvk_state_word(const GvkState& s) {
    uint32_t w = (uint32_t)(s.depth_test & 1) | (uint32_t)(s.depth_write & 1) << 1 | (uint32_t)(s.blend & 1) << 2 |
                 (uint32_t)(s.cull & 1) << 3 | (uint32_t)(s.color_write & 1) << 4 | (uint32_t)(s.a2c & 1) << 5 |
                 (uint32_t)(s.bias & 1) << 6 | (uint32_t)(s.wireframe & 1) << 7;
    w |= ((uint32_t)s.depth_func & 0xF) << 8;
    w |= ((uint32_t)s.cull_face & 0xF) << 12;
    w |= (uint32_t)gvk_blend_code(s.blend_src) << 16;
    w |= (uint32_t)gvk_blend_code(s.blend_dst) << 20;
    return w;
}

static VkPipeline pipeline_create(uint32_t prog, const Mesh* mesh, const GvkState& s, int ncol, VkFormat cfmt,
                                  VkFormat dfmt, int samples) {
    // s is pipeline_state's: with a dynamic cull mode its culling is off.
    const GpuVariant* v = gvk_program_variant(prog);
    // Leaves before gvk_programs is indexed with this id.
    if (!v) return nullptr;
    const GvkProgram& p = gvk_programs[prog];
    std::string desc = std::to_string(prog) + "|" + gvk_vertex_layout_text(mesh) + "|";
    // The order is free, but each value that shapes the pipeline has to be in this text, or two
    // different states would share one pipeline. The bias floats go in as bits, so rounding in
    // print cannot merge them.
    const int32_t f[14] = {s.depth_test, s.depth_write, s.depth_func, s.blend,       s.blend_src,
                           s.blend_dst,  s.cull,        s.cull_face,  s.color_write, s.a2c,
                           s.bias,       fbits(s.bias_factor), fbits(s.bias_units), s.wireframe};
    for (int i = 0; i < 14; i++) desc += std::to_string(f[i]) + (i < 13 ? "," : "|");
    desc += std::to_string(ncol) + "," + std::to_string(cfmt) + "," + std::to_string(dfmt) + "," + std::to_string(samples);
    for (size_t i = 0; i < desc_texts.size(); i++)
        if (desc_texts[i] == desc) return desc_pipelines[i];

    VkPipelineShaderStageCreateInfo st[2] = {};
    st[0].sType = st[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    st[0].stage = p.mesh ? VK_SHADER_STAGE_MESH_BIT_EXT : VK_SHADER_STAGE_VERTEX_BIT;
    st[0].module = p.vmod;
    st[0].pName = "main";
    st[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    st[1].module = p.fmod;
    st[1].pName = "main";
    GvkVertexInput in = gvk_vertex_input(mesh, *v);
    VkPipelineVertexInputStateCreateInfo vi = {};
    vi.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    vi.vertexBindingDescriptionCount = (uint32_t)in.bindings.size();
    vi.pVertexBindingDescriptions = in.bindings.data();
    vi.vertexAttributeDescriptionCount = (uint32_t)in.attrs.size();
    vi.pVertexAttributeDescriptions = in.attrs.data();
    VkPipelineInputAssemblyStateCreateInfo ia = {};
    ia.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    ia.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkPipelineViewportStateCreateInfo vp = {};
    vp.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    vp.viewportCount = 1;
    vp.scissorCount = 1;
    // With GL's clip depth kept by the device, the vertex stage leaves its depth as GL's (constant 0).
    VkPipelineViewportDepthClipControlCreateInfoEXT clip = {};
    // These stay outside the if because the create call further down reads them through pointers;
    // inside it they would be gone by then.
    const VkSpecializationMapEntry half_z_entry = {0, 0, sizeof(VkBool32)};
    const VkBool32 half_z = VK_FALSE;
    const VkSpecializationInfo half_z_off = {1, &half_z_entry, sizeof half_z, &half_z};
    if (gvk_depth_clip_control) {
        clip.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_DEPTH_CLIP_CONTROL_CREATE_INFO_EXT;
        clip.negativeOneToOne = VK_TRUE;
        vp.pNext = &clip;
        if (!p.mesh) st[0].pSpecializationInfo = &half_z_off;
    }
    VkPipelineRasterizationStateCreateInfo rs = {};
    rs.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    rs.polygonMode = s.wireframe == 1 ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
    rs.cullMode = gvk_cull_mode(s);
    // Vulkan judges winding with y pointing down, so a triangle that is counter-clockwise with y
    // up counts as clockwise.
    rs.frontFace = VK_FRONT_FACE_CLOCKWISE;
    rs.lineWidth = 1.0f;
    if (s.bias == 1) {
        rs.depthBiasEnable = VK_TRUE;
        rs.depthBiasConstantFactor = s.bias_units;
        rs.depthBiasSlopeFactor = s.bias_factor;
    }
    VkPipelineMultisampleStateCreateInfo ms = {};
    ms.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    ms.rasterizationSamples = (uint32_t)samples;
    // Alpha to coverage needs several samples to spread over, so a single-sampled target leaves it
    // off even when the state asks for it.
    ms.alphaToCoverageEnable = samples >= 2 && s.a2c == 1 ? VK_TRUE : VK_FALSE;
    VkPipelineDepthStencilStateCreateInfo ds = {};
    ds.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    // Format 0 is Vulkan's undefined format, meaning no depth target; the zeroed struct then
    // leaves test and write off.
    if (dfmt != 0) {
        ds.depthTestEnable = (VkBool32)(s.depth_test == 1);
        ds.depthWriteEnable = (VkBool32)(s.depth_test == 1 && s.depth_write == 1);
        ds.depthCompareOp = gvk_depth_compare(s.depth_func);
    }
    // One identical entry per colour target. A count of 0 gives a depth-only pipeline with empty
    // lists here and in cfmts.
    std::vector<VkPipelineColorBlendAttachmentState> att((size_t)(ncol > 0 ? ncol : 0));
    for (auto& a : att) {
        a = {};
        a.colorWriteMask = s.color_write == 1 ? VK_COLOR_COMPONENT_RGBA : 0;
        if (s.blend == 1) {
            a.blendEnable = VK_TRUE;
            a.srcColorBlendFactor = a.srcAlphaBlendFactor = gvk_blend_factor(s.blend_src);
            a.dstColorBlendFactor = a.dstAlphaBlendFactor = gvk_blend_factor(s.blend_dst);
            a.colorBlendOp = a.alphaBlendOp = VK_BLEND_OP_ADD;
        }
    }
    VkPipelineColorBlendStateCreateInfo cb = {};
    cb.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    cb.attachmentCount = (uint32_t)att.size();
    cb.pAttachments = att.data();
    // Cull mode must stay last, since a count of 2 drops it when the device lacks dynamic culling.
    const int32_t dyn[3] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR, VK_DYNAMIC_STATE_CULL_MODE};
    VkPipelineDynamicStateCreateInfo dy = {};
    dy.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dy.dynamicStateCount = gvk_dynamic_cull ? 3 : 2;
    dy.pDynamicStates = dyn;
    std::vector<VkFormat> cfmts((size_t)(ncol > 0 ? ncol : 0), cfmt);
    VkPipelineRenderingCreateInfo ri = {};
    ri.sType = VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO;
    ri.colorAttachmentCount = (uint32_t)cfmts.size();
    ri.pColorAttachmentFormats = cfmts.data();
    ri.depthAttachmentFormat = dfmt;
    VkGraphicsPipelineCreateInfo ci = {};
    ci.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    // The target formats chained here replace a render pass object, so the pipeline fits only
    // rendering begun with the same formats.
    ci.pNext = &ri;
    ci.stageCount = 2;
    ci.pStages = st;
    // Mesh shader stages fetch their own data, so Vulkan takes no vertex input or assembly state
    // for them.
    ci.pVertexInputState = p.mesh ? nullptr : &vi;
    ci.pInputAssemblyState = p.mesh ? nullptr : &ia;
    ci.pViewportState = &vp;
    ci.pRasterizationState = &rs;
    ci.pMultisampleState = &ms;
    ci.pDepthStencilState = &ds;
    ci.pColorBlendState = &cb;
    ci.pDynamicState = &dy;
    ci.layout = p.layout;
    ci.basePipelineIndex = -1;
    VkPipeline pipe = nullptr;
    // A CPU device's pipeline creation and the code its queue thread compiles for draws in flight do not
    // go safely side by side (its shared compiler state has been seen corrupted): what is in flight
    // finishes first.
    if (gvk_cpu_device) gvk_idle();
    VkResult r = vkf.vkCreateGraphicsPipelines(gvk_device, nullptr, 1, &ci, nullptr, &pipe);
    // A failure is stored in neither cache, so the next draw with this key tries again.
    if (r != VK_SUCCESS) {
        gvk_fail(("vkCreateGraphicsPipelines for " + v->vs + " + " + v->fs).c_str(), r);
        return nullptr;
    }
    gvk_prof.pipelines_made++;
    prof_program_made();
    desc_texts.push_back(desc);
    desc_pipelines.push_back(pipe);
    if (gvk_prof_on())
        printf("r3d: vulkan pipeline %zu: %s + %s, %d colour format %d, depth %d, %dx\n", desc_pipelines.size(),
               v->vs.c_str(), v->fs.c_str(), ncol, (int)cfmt, (int)dfmt, samples);
    return pipe;
}

// Returns null when the pipeline cannot be made. Keys are built from the reduced state, so draws
// that differ only in culling share a pipeline where culling is dynamic.
VkPipeline gvk_pipeline_get(uint32_t prog, const Mesh* mesh, const GvkState& drawn, int ncol, VkFormat cfmt,
                            VkFormat dfmt, int samples) {
    const GvkState s = pipeline_state(drawn);
    if (pipeline_map.empty()) pipeline_map.assign(4096, -1);
    int layout = gvk_layout_id(mesh);
    uint32_t word = gvk_state_word(s);
    // Folds both bias floats into one word. They count even while the bias flag is off.
    uint32_t bias = (uint32_t)fbits(s.bias_units) + 31u * (uint32_t)fbits(s.bias_factor);
    // Packs four numbers into one, which keeps them apart while formats stay below 1000 and
    // samples below 64. One colour target of format 37, depth format 126 and one sample give
    // 1037126 * 64 + 1 = 66376065.
    uint32_t target = (((uint32_t)ncol * 1000u + (uint32_t)cfmt) * 1000u + (uint32_t)dfmt) * 64u + (uint32_t)samples;
    // Successive draws with one program often repeat the last key, which this answers without a
    // search. Programs from 4096 up skip the map and take the search below.
    if (prog < 4096) {
        int e = pipeline_map[prog];
        if (e >= 0) {
            const GvkPipelineEntry& p = gvk_pipelines[(size_t)e];
            if (p.layout == layout && p.word == word && p.target == target && p.bias == bias) return p.pipeline;
        }
    }
    for (size_t i = 0; i < gvk_pipelines.size(); i++) {
        const GvkPipelineEntry& p = gvk_pipelines[i];
        if (p.program == prog && p.layout == layout && p.word == word && p.bias == bias && p.target == target) {
            if (prog < 4096) pipeline_map[prog] = (int)i;
            return p.pipeline;
        }
    }
    VkPipeline pipe = pipeline_create(prog, mesh, s, ncol, cfmt, dfmt, samples);
    if (!pipe) return nullptr;
    gvk_pipelines.push_back({prog, layout, word, bias, target, pipe});
    if (prog < 4096) pipeline_map[prog] = (int)gvk_pipelines.size() - 1;
    return pipe;
}

void gvk_pipeline_bind(VkCommandBuffer cmd, VkPipeline pipe, const GvkState& s) {
    vkf.vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipe);
    // Uses the state as drawn, not the reduced one: the pipeline carries no culling of its own
    // here, so without this call the cull mode would be left unset or stale.
    if (gvk_dynamic_cull) vkf.vkCmdSetCullMode(cmd, gvk_cull_mode(s));
}
