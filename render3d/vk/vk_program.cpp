// Programs: SPIR-V modules of a manifest variant, their descriptor-set and pipeline layouts.
#include <cstdio>
#include <string>
#include <vector>

#include "render3d/gpu/gpu.h"
#include "render3d/vk/gvk.h"
#include "runtime/pack.h"

// The index is the program id. Ids count up from 1, so slot 0 is never a program and 0 can be
// returned as the failure value. Creating a program may resize the vector, so a reference into it
// must not be held across that.
std::vector<GvkProgram> gvk_programs;
static uint32_t program_counter = 0;

// Reads a whole file into 32-bit words, as Vulkan wants SPIR-V. The buffer is zero-filled and at
// least four bytes longer than the file: 10 bytes give (10 + 7) / 4 = 4 words, 16 bytes. *bytes
// gets the count really read, without the padding; an empty file still returns true, with 0.
bool gvk_spv_read(const std::string& path, std::vector<uint32_t>* words, size_t* bytes) {
    FILE* f = pack_fopen(path.c_str(), "rb");
    if (!f) return false;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    if (n < 0) n = 0;
    words->assign(((size_t)n + 4 + 3) / 4, 0);
    size_t got = fread(words->data(), 1, (size_t)n, f);
    fclose(f);
    *bytes = got;
    return true;
}

VkShaderModule gvk_shader_module(const std::string& path) {
    std::vector<uint32_t> code;
    size_t bytes = 0;
    if (!gvk_spv_read(path, &code, &bytes)) {
        printf("r3d: vulkan: no SPIR-V at %s\n", path.c_str());
        return nullptr;
    }
    VkShaderModuleCreateInfo ci = {};
    ci.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // The byte count read, not the vector's size, which includes padding.
    ci.codeSize = bytes;
    ci.pCode = code.data();
    VkShaderModule m = nullptr;
    VkResult r = vkf.vkCreateShaderModule(gvk_device, &ci, nullptr, &m);
    if (r != VK_SUCCESS) {
        gvk_fail(("vkCreateShaderModule " + path).c_str(), r);
        return nullptr;
    }
    return m;
}

// Takes a key of the form "vs|fs|defines" and fills slot id with modules and layouts; returns 1,
// or 0 on failure. The search stops at the second bar, so "a|b|X|Y" gives defines "X|Y".
int gvk_program_layout(uint32_t id, const std::string& key, const std::string& folder) {
    if (gvk_programs.size() <= id) gvk_programs.resize((size_t)id + 1);
    size_t a = key.find('|');
    // Without a first bar, b is npos too; the whole key is then the vertex name, and the other two
    // parts are empty.
    size_t b = a == std::string::npos ? a : key.find('|', a + 1);
    std::string vs = key.substr(0, a);
    std::string fs = a == std::string::npos ? "" : key.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    std::string defs = b == std::string::npos ? "" : key.substr(b + 1);
    const GpuVariant* v = gvk_variant_find_raw(vs, fs, defs);
    if (!v) {
        printf("r3d: vulkan: no SPIR-V variant for %s\n", key.c_str());
        return 0;
    }
    VkShaderModule vm = gvk_shader_module(folder + "/" + v->id + ".vert.spv");
    // A mesh program is known by the ".mesh" ending of its first shader name, though its module is
    // still loaded from the .vert.spv file.
    int mesh = v->vs.size() >= 5 && v->vs.compare(v->vs.size() - 5, 5, ".mesh") == 0;
    VkShaderModule fm = gvk_shader_module(folder + "/" + v->id + ".frag.spv");
    GvkProgram& p = gvk_programs[id];
    p.mesh = mesh;
    if (!vm || !fm) return 0;
    VkFlags first = mesh ? VK_SHADER_STAGE_MESH_BIT_EXT : VK_SHADER_STAGE_VERTEX_BIT;
    std::vector<VkDescriptorSetLayoutBinding> binds;
    // A negative block size means the stage has no block and gets no binding; size 0 still gets
    // one, as in gvk_set_write. The dynamic type lets a kept set stay valid while the block moves
    // through the ring.
    if (v->vblock >= 0) binds.push_back({0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1, first, nullptr});
    if (v->fblock >= 0) binds.push_back({1, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr});
    for (int t : v->t_bind)
        binds.push_back({(uint32_t)t, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, first | VK_SHADER_STAGE_FRAGMENT_BIT, nullptr});
    VkDescriptorSetLayoutCreateInfo li = {};
    li.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    li.bindingCount = (uint32_t)binds.size();
    li.pBindings = binds.data();
    VkDescriptorSetLayout set = nullptr;
    VkResult r = vkf.vkCreateDescriptorSetLayout(gvk_device, &li, nullptr, &set);
    if (r != VK_SUCCESS) return gvk_fail(("vkCreateDescriptorSetLayout for " + key).c_str(), r);
    VkPipelineLayoutCreateInfo pi = {};
    pi.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    pi.setLayoutCount = 1;
    pi.pSetLayouts = &set;
    VkPipelineLayout pl = nullptr;
    r = vkf.vkCreatePipelineLayout(gvk_device, &pi, nullptr, &pl);
    if (r != VK_SUCCESS) return gvk_fail(("vkCreatePipelineLayout for " + key).c_str(), r);
    // Filled in last, so a new id that failed earlier keeps a null variant, which the uniform and
    // draw functions treat as no program.
    p.variant = v;
    p.vmod = vm;
    p.fmod = fm;
    p.set_layout = set;
    p.layout = pl;
    return 1;
}

// The id is used up even when the build fails. Newlines in the defines become semicolons in the
// key: "A\nB" turns into "A;B".
uint32_t gvk_program_new(const char* vs_name, const char* fs_name, const char* defines) {
    uint32_t id = ++program_counter;
    std::string key = std::string(vs_name ? vs_name : "") + "|" + (fs_name ? fs_name : "") + "|";
    for (const char* p = defines ? defines : ""; *p; p++) key += *p == '\n' ? ';' : *p;
    gpu_program_names_add(id, vs_name, fs_name, defines);
    return gvk_program_layout(id, key, gvk_spv_dir) ? id : 0;
}

// Storage buffers take bindings 1 to n_buffers and the block takes 0. The block's type is not
// dynamic here, because gvk_program_dispatch writes a new set with the ring offset inside the
// descriptor.
uint32_t gvk_compute_program_new(const char* vs_name, const char* defines, int n_buffers) {
    if (!gvk_device || !vs_name || n_buffers < 0) return 0;
    uint32_t id = ++program_counter;
    gpu_program_names_add(id, vs_name, "", defines);
    const GpuVariant* v = gvk_variant_find(vs_name, "", defines);
    if (!v) {
        printf("r3d: vulkan: no SPIR-V compute variant for %s\n", gpu_program_name(id));
        return 0;
    }
    VkShaderModule m = gvk_shader_module(gvk_spv_dir + "/" + v->id + ".comp.spv");
    if (!m) return 0;
    std::vector<VkDescriptorSetLayoutBinding> binds;
    if (v->vblock >= 0) binds.push_back({0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_COMPUTE_BIT, nullptr});
    for (int i = 1; i <= n_buffers; i++)
        binds.push_back({(uint32_t)i, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 1, VK_SHADER_STAGE_COMPUTE_BIT, nullptr});
    for (int t : v->t_bind)
        binds.push_back({(uint32_t)t, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_COMPUTE_BIT, nullptr});
    // Built in a local and stored only when the pipeline exists, so a failed compute id never
    // shows a half-filled program.
    GvkProgram p;
    if (!gvk_compute_make(m, binds, gpu_program_name(id), &p.set_layout, &p.layout, &p.compute)) return 0;
    p.variant = v;
    p.vmod = m;
    p.n_buffers = n_buffers;
    if (gvk_programs.size() <= id) gvk_programs.resize((size_t)id + 1);
    gvk_programs[id] = p;
    return id;
}

// Has an effect only on a CPU device and for an id already in the table. The flag makes
// slot_texture pass 0 as the last sampler argument.
void gvk_program_plain_filter(uint32_t id) {
    if (gvk_cpu_device && id >= 1 && id < gvk_programs.size()) gvk_programs[id].plain_filter = 1;
}

// Null covers id 0, an id past the table and a program whose build failed, so callers need just
// this one test.
const GpuVariant* gvk_program_variant(uint32_t id) {
    return id >= 1 && id < gvk_programs.size() ? gvk_programs[id].variant : nullptr;
}
