// Early warm-up: the pipelines the start-up's warm-up frames drew with are kept in the cache folder
// with what the device compiles their code for (targets, texture kinds, samplers). At the next start
// they are made again as soon as their programs exist, and each is drawn once into small targets of
// its own, with stand-in textures of the same kinds, in a submission nobody waits for: a CPU device
// compiles the code of each draw as it first runs it, on its own thread, while the loading goes on.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/impostor.h"
#include "render3d/vk/gvk.h"
#include "runtime/files.h"
#include "runtime/userdir.h"

int gvk_warm_noting = 0;

namespace {

std::vector<std::string> noted;  // entry lines in the order first drawn
std::set<std::string> noted_set;
// Stand-ins of the early draws, kept until the warm-up frames are done.
std::map<std::string, uint32_t> stand_ins;  // kind text -> image slot
VkDescriptorPool warm_pool = nullptr;

constexpr int kMaxEntries = 512;
constexpr int kMaxTextures = 32;
const char kHead[] = "tavrin vulkan warm-up 2";

bool pot(int n) { return n > 0 && (n & (n - 1)) == 0; }

int32_t float_word(float f) {
    int32_t b;
    memcpy(&b, &f, 4);
    return b;
}

// Decimal integers separated by sep, exactly n of them, each within lo..hi.
bool ints_of(const std::string& text, char sep, int n, long lo, long hi, long* out) {
    size_t at = 0;
    for (int i = 0; i < n; i++) {
        size_t end = text.find(sep, at);
        if ((end == std::string::npos) != (i == n - 1)) return false;
        const std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (part.empty() || part.size() > 11) return false;
        char* rest = nullptr;
        const long v = strtol(part.c_str(), &rest, 10);
        if (*rest || v < lo || v > hi) return false;
        out[i] = v;
        at = end + 1;
    }
    return true;
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (true) {
        size_t end = text.find(sep, at);
        parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return parts;
        at = end + 1;
    }
}

// A folder of its own in the user's cache folder, one file a configuration.
std::string folder() { return cache_dir("Tavrin Vero/vulkan"); }

std::string path_of(const std::string& config) {
    return folder() + "/warm-" + impostor_cache_key_of("vulkan warm-up 2\n" + config) + ".bin";
}

// An image slot standing in for textures (role 0) or targets (roles 1 and 2, the second colour target)
// of one kind: 4 texels a side for a power of two, 12 otherwise, a full chain when mipped, two layers
// for an array.
uint32_t stand_in(int role, int array, uint32_t gl_format, int pot_w, int pot_h, int mipped, int samples) {
    const std::string kind = std::to_string(role) + "," + std::to_string(array) + "," + std::to_string(gl_format) +
                             "," + std::to_string(pot_w) + "," + std::to_string(pot_h) + "," + std::to_string(mipped) +
                             "," + std::to_string(samples);
    auto it = stand_ins.find(kind);
    if (it != stand_ins.end()) return it->second;
    const uint32_t slot = gvk_image_new();
    const int keep = gvk_next_samples;
    gvk_next_samples = samples;
    const int ok = gvk_image_create(slot, array, gl_format, pot_w ? 4 : 12, pot_h ? 4 : 12, array ? 2 : 1, mipped);
    gvk_next_samples = keep;
    if (!ok) {
        gvk_image_free(slot);
        return 0;
    }
    stand_ins[kind] = slot;
    return slot;
}

void stand_ins_free() {
    if (stand_ins.empty() && !warm_pool) return;
    gvk_idle();
    for (auto& k : stand_ins) gvk_image_free(k.second);
    stand_ins.clear();
    if (warm_pool && vkf.vkDestroyDescriptorPool) vkf.vkDestroyDescriptorPool(gvk_device, warm_pool, nullptr);
    warm_pool = nullptr;
}

// The Mesh a layout text describes (its buffer ids stand for the text's buffer numbers); false for a
// text that is not one.
bool mesh_of_layout(const std::string& text, Mesh* m) {
    *m = Mesh{};
    if (text == "none") return true;
    if (text.empty() || text.back() != ';') return false;
    for (const std::string& a : split(text.substr(0, text.size() - 1), ';')) {
        long f[8];
        if (!ints_of(a, ':', 8, 0, 65535, f) || f[0] > 7 || f[1] > 7 || f[2] < 1 || f[2] > 4 || f[6] > 1 || f[7] > 1)
            return false;
        // The stand-in vertex buffer is 64 KB: every read of the three vertices drawn stays inside.
        if (2 * f[4] + f[5] + 16 > 65536) return false;
        MeshAttr& s = m->attrs[f[0]];
        if (s.size != 0) return false;
        s = {(int32_t)f[1] + 1, (int32_t)f[2], (int32_t)f[3], (int32_t)f[4], (int32_t)f[5], (int32_t)f[6], (int32_t)f[7]};
        if (m->n_attrs < f[0] + 1) m->n_attrs = (int32_t)f[0] + 1;
    }
    return m->n_attrs > 0;
}

// The program id of the rank-th program (from 0) made of a variant; 0 for none.
uint32_t program_of(const std::string& variant, uint32_t rank) {
    for (uint32_t i = 1; i < gvk_programs.size(); i++)
        if (gvk_programs[i].variant && gvk_programs[i].variant->id == variant && rank-- == 0) return i;
    return 0;
}

}  // namespace

std::string gvk_warm_line(const GvkWarmEntry& e) {
    std::string t = std::to_string(e.rank) + "\t" + e.variant + "\t" + e.layout + "\t";
    for (int i = 0; i < 14; i++) t += std::to_string(e.state[i]) + (i < 13 ? "," : "\t");
    t += std::to_string(e.ncol) + "," + std::to_string(e.color_gl) + "," + std::to_string(e.depth_gl) + "," +
         std::to_string(e.samples) + "\t";
    for (size_t i = 0; i < e.tex.size(); i++) {
        const GvkWarmTex& x = e.tex[i];
        t += (i ? ";" : "") + std::to_string(x.array) + "," + std::to_string(x.gl_format) + "," + std::to_string(x.pot_w) +
             "," + std::to_string(x.pot_h) + "," + std::to_string(x.mipped) + "," + std::to_string(x.samples) + "," +
             x.sampler;
    }
    return t;
}

bool gvk_warm_parse(const std::string& line, GvkWarmEntry* out) {
    const std::vector<std::string> f = split(line, '\t');
    if (f.size() != 6 || f[1].empty() || f[1].size() > 256) return false;
    GvkWarmEntry e;
    long v[14];
    if (!ints_of(f[0], ',', 1, 0, 4095, v)) return false;
    e.rank = (uint32_t)v[0];
    e.variant = f[1];
    Mesh m;
    if (f[2].size() > 512 || !mesh_of_layout(f[2], &m)) return false;
    e.layout = f[2];
    if (!ints_of(f[3], ',', 14, INT32_MIN, INT32_MAX, v)) return false;
    for (int i = 0; i < 14; i++) e.state[i] = (int32_t)v[i];
    if (!ints_of(f[4], ',', 4, 0, 0x7FFFFFFF, v) || v[0] > 2 || (v[3] != 1 && v[3] != 2 && v[3] != 4)) return false;
    if ((v[0] == 0) != (v[1] == 0)) return false;
    e.ncol = (int)v[0];
    e.color_gl = (uint32_t)v[1];
    e.depth_gl = (uint32_t)v[2];
    e.samples = (int)v[3];
    if (!f[5].empty()) {
        const std::vector<std::string> ts = split(f[5], ';');
        if (ts.size() > (size_t)kMaxTextures) return false;
        for (const std::string& t : ts) {
            // Six numbers, then the sampler's text.
            size_t cut = 0;
            for (int k = 0; k < 6 && cut != std::string::npos; k++) cut = t.find(',', k ? cut + 1 : 0);
            if (cut == std::string::npos || !ints_of(t.substr(0, cut), ',', 6, 0, 0x7FFFFFFF, v)) return false;
            if (v[0] > 1 || v[2] > 1 || v[3] > 1 || v[4] > 1 || (v[5] != 1 && v[5] != 2 && v[5] != 4)) return false;
            GvkWarmTex x = {(int)v[0], (uint32_t)v[1], (int)v[2], (int)v[3], (int)v[4], (int)v[5], t.substr(cut + 1)};
            if (x.sampler.empty() || x.sampler.size() > 96) return false;
            e.tex.push_back(x);
        }
    }
    *out = e;
    return true;
}

void gvk_warm_note(uint32_t prog, const Mesh* mesh, const GvkState& s) {
    if ((int)noted.size() >= kMaxEntries || prog >= gvk_programs.size() || !gvk_programs[prog].variant) return;
    GvkWarmEntry e;
    e.variant = gvk_programs[prog].variant->id;
    for (uint32_t i = 1; i < prog; i++)
        if (gvk_programs[i].variant && gvk_programs[i].variant->id == e.variant) e.rank++;
    e.layout = gvk_vertex_layout_text(mesh);
    const int32_t st[14] = {s.depth_test, s.depth_write, s.depth_func, s.blend, s.blend_src,
                            s.blend_dst, s.cull, s.cull_face, s.color_write, s.a2c,
                            s.bias, float_word(s.bias_factor), float_word(s.bias_units), s.wireframe};
    memcpy(e.state, st, sizeof st);
    e.ncol = gvk_pass.ncol;
    e.color_gl = gvk_pass.ncol > 0 ? gvk_images[gvk_pass.color[0]].gl_format : 0;
    e.depth_gl = gvk_pass.depth ? gvk_images[gvk_pass.depth].gl_format : 0;
    e.samples = gvk_pass.samples;
    std::vector<uint64_t> key;
    const int ntex = (int)(gpu_tex_shadow.size() / TEXS_FIELDS);
    if (!gvk_set_key(prog, gpu_tex_shadow.data(), TEXS_FIELDS, ntex, &key)) return;
    for (size_t t = 0; t * 3 < key.size(); t++) {
        const GvkImage& im = gvk_images[(size_t)key[t * 3]];
        const std::string smp = gvk_sampler_key_of(reinterpret_cast<VkSampler>((uintptr_t)key[t * 3 + 2]));
        if (smp.empty()) return;
        e.tex.push_back({im.array ? 1 : 0, im.gl_format, pot(im.width) ? 1 : 0, pot(im.height) ? 1 : 0,
                         im.mips > 1 ? 1 : 0, im.samples > 1 ? im.samples : 1, smp});
    }
    std::string line = gvk_warm_line(e);
    if (noted_set.insert(line).second) noted.push_back(std::move(line));
}

void gvk_warm_note_begin() {
    noted.clear();
    noted_set.clear();
    gvk_warm_noting = 1;
}

void gvk_warm_stand_ins_end() { stand_ins_free(); }

void gvk_warm_note_end(const std::string& config) {
    gvk_warm_noting = 0;
    stand_ins_free();
    if (noted.empty() || !gvk_device) return;
    std::string text = std::string(kHead) + "\n";
    for (const std::string& l : noted) text += l + "\n";
    const std::string path = path_of(config);
    mkdir_p(path_dirname(path));
    // A file of this process's own, renamed into place: a reader never sees half of one.
    const std::string tmp = path + "." + std::to_string((long)getpid()) + ".tmp";
    if (FILE* f = fopen(tmp.c_str(), "wb")) {
        const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
        if (fclose(f) != 0 || !ok || rename(tmp.c_str(), path.c_str()) != 0) unlink(tmp.c_str());
    }
    impostor_cache_trim("warm-", 8, folder());
    noted.clear();
    noted_set.clear();
}

int gvk_warm_early(const std::string& config) {
    std::string text;
    if (!gvk_device || !file_read_all(path_of(config), &text)) return 0;
    std::vector<std::string> lines = split(text, '\n');
    if (lines.empty() || lines[0] != kHead) return 0;
    const uint64_t t0 = clock_us();
    std::vector<GvkWarmEntry> entries;
    std::vector<uint32_t> progs;
    int skipped = 0;
    for (size_t i = 1; i < lines.size() && entries.size() < (size_t)kMaxEntries; i++) {
        if (lines[i].empty()) continue;
        GvkWarmEntry e;
        const uint32_t prog = gvk_warm_parse(lines[i], &e) ? program_of(e.variant, e.rank) : 0;
        const GvkProgram* p = prog ? &gvk_programs[prog] : nullptr;
        // Only with the program it was noted with, as that program's variant stands now.
        if (p && p->layout && !p->mesh && e.tex.size() == p->variant->t_name.size() && p->variant->vblock <= 65536 &&
            p->variant->fblock <= 65536) {
            entries.push_back(e);
            progs.push_back(prog);
        } else {
            skipped++;
        }
    }
    const uint32_t zero = gvk_zero_buffer();
    if (entries.empty() || !zero) return 0;
    size_t n_images = 0;
    for (const GvkWarmEntry& e : entries) n_images += e.tex.size();
    stand_ins_free();
    VkDescriptorPoolSize sizes[2] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, (uint32_t)(2 * entries.size())},
                                     {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, (uint32_t)(n_images + 1)}};
    VkDescriptorPoolCreateInfo pci = {};
    pci.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    pci.maxSets = (uint32_t)entries.size();
    pci.poolSizeCount = 2;
    pci.pPoolSizes = sizes;
    if (vkf.vkCreateDescriptorPool(gvk_device, &pci, nullptr, &warm_pool) != VK_SUCCESS) {
        warm_pool = nullptr;
        return 0;
    }
    VkBuffer zero_buf = gvk_buffers[zero].buffer;
    // First every pipeline and set (a pipeline is made with nothing in flight), then one submission
    // of all the draws, which the device's queue thread compiles for while this thread goes on.
    struct Ready {
        const GvkWarmEntry* e;
        uint32_t prog;
        VkPipeline pipe;
        VkDescriptorSet set;
        uint32_t color, color2, depth, n_offsets;
        GvkState s;
        Mesh mesh;
    };
    std::vector<Ready> ready;
    for (size_t k = 0; k < entries.size(); k++) {
        const GvkWarmEntry& e = entries[k];
        const GvkProgram& p = gvk_programs[progs[k]];
        const GpuVariant& v = *p.variant;
        Ready r = {&e, progs[k], nullptr, nullptr, 0, 0, 0, 0, {}, {}};
        mesh_of_layout(e.layout, &r.mesh);
        r.color = e.ncol > 0 ? stand_in(1, 0, e.color_gl, 1, 1, 0, e.samples) : 0;
        r.color2 = e.ncol > 1 ? stand_in(2, 0, e.color_gl, 1, 1, 0, e.samples) : 0;
        r.depth = e.depth_gl ? stand_in(1, 0, e.depth_gl, 1, 1, 0, e.samples) : 0;
        bool ok = (e.ncol < 1 || r.color) && (e.ncol < 2 || r.color2) && (!e.depth_gl || r.depth);
        std::vector<VkDescriptorImageInfo> images(e.tex.size());
        for (size_t t = 0; t < e.tex.size() && ok; t++) {
            const GvkWarmTex& x = e.tex[t];
            const uint32_t slot = stand_in(0, x.array, x.gl_format, x.pot_w, x.pot_h, x.mipped, x.samples);
            VkSampler smp = gvk_sampler_from_key(x.sampler);
            ok = slot && smp;
            if (ok) images[t] = {smp, gvk_images[slot].view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        }
        static_assert(sizeof r.s == sizeof e.state, "a state is 14 words");
        memcpy(&r.s, e.state, sizeof r.s);
        const VkFormat cfmt = r.color ? gvk_images[r.color].vk_format : VK_FORMAT_UNDEFINED;
        const VkFormat dfmt = r.depth ? gvk_images[r.depth].vk_format : VK_FORMAT_UNDEFINED;
        if (ok) r.pipe = gvk_pipeline_get(r.prog, &r.mesh, r.s, e.ncol, cfmt, dfmt, e.samples);
        if (r.pipe) {
            VkDescriptorSetAllocateInfo ai = {};
            ai.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
            ai.descriptorPool = warm_pool;
            ai.descriptorSetCount = 1;
            ai.pSetLayouts = &p.set_layout;
            if (vkf.vkAllocateDescriptorSets(gvk_device, &ai, &r.set) != VK_SUCCESS) r.set = nullptr;
        }
        if (!r.set) {
            skipped++;
            continue;
        }
        // Zeros for every uniform block: no loop the code bounds by a uniform runs long.
        gvk_set_write(r.set, v, zero_buf, images.data());
        r.n_offsets = (uint32_t)(v.vblock >= 0) + (uint32_t)(v.fblock >= 0);
        ready.push_back(r);
    }
    VkCommandBuffer cmd = ready.empty() ? nullptr : gvk_cmd_begin();
    int drawn = 0;
    for (const Ready& r : ready) {
        if (!cmd) break;
        const GvkWarmEntry& e = *r.e;
        const GvkProgram& p = gvk_programs[r.prog];
        // One triangle (three vertices alike, or one the program makes of its vertex numbers) into the
        // stand-in targets: the device compiles the code for this pipeline, its targets and its
        // textures' kinds.
        VkRenderingAttachmentInfo cas[2] = {}, da = {};
        const uint32_t colors[2] = {r.color, r.color2};
        for (int i = 0; i < e.ncol; i++) {
            gvk_attachment_barrier(cmd, colors[i], 0, 0, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                                   VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
            cas[i].sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
            cas[i].imageView = gvk_images[colors[i]].view;
            cas[i].imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
            cas[i].loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
            cas[i].storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        }
        if (r.depth) {
            gvk_attachment_barrier(cmd, r.depth, 0, 1, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                                   VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL);
            da.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
            da.imageView = gvk_images[r.depth].view;
            da.imageLayout = VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL;
            da.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
            da.storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        }
        VkRenderingInfo ri = {};
        ri.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
        ri.renderArea = {{0, 0}, {4, 4}};
        ri.layerCount = 1;
        ri.colorAttachmentCount = (uint32_t)e.ncol;
        ri.pColorAttachments = e.ncol > 0 ? cas : nullptr;
        ri.pDepthAttachment = r.depth ? &da : nullptr;
        vkf.vkCmdBeginRendering(cmd, &ri);
        gvk_pipeline_bind(cmd, r.pipe, r.s);
        const VkViewport vp = {0, 0, 4, 4, 0, 1};
        const VkRect2D sc = {{0, 0}, {4, 4}};
        vkf.vkCmdSetViewport(cmd, 0, 1, &vp);
        vkf.vkCmdSetScissor(cmd, 0, 1, &sc);
        const uint32_t offsets[2] = {0, 0};
        vkf.vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, p.layout, 0, 1, &r.set, r.n_offsets, offsets);
        const GvkVertexInput in = gvk_vertex_input(&r.mesh, *p.variant);
        if (!in.bindings.empty()) {
            const std::vector<VkBuffer> bufs(in.bindings.size(), zero_buf);
            const std::vector<VkDeviceSize> offs(in.bindings.size(), 0);
            vkf.vkCmdBindVertexBuffers(cmd, 0, (uint32_t)bufs.size(), bufs.data(), offs.data());
        }
        vkf.vkCmdDraw(cmd, 3, 1, 0, 0);
        vkf.vkCmdEndRendering(cmd);
        for (int i = 0; i < e.ncol; i++)
            gvk_attachment_barrier(cmd, colors[i], 0, 0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                                   VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        if (r.depth)
            gvk_attachment_barrier(cmd, r.depth, 0, 1, VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL,
                                   VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        drawn++;
    }
    if (cmd) gvk_cmd_submit(cmd, 0, 0);
    printf("r3d: vulkan: %d pipelines drawn ahead from the last start (%d left out) in %d ms\n", drawn, skipped,
           (int)((clock_us() - t0) / 1000));
    return drawn;
}
