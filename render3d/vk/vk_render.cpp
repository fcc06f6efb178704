// Uniform shadow blocks and the uniform ring, descriptor sets, the back buffer, framebuffers with
// dynamic rendering, and the recording of one draw.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/texture.h"
#include "render3d/vk/gvk.h"
#include "render3d/vk/gvk_output.h"

std::vector<GvkUniformState> gvk_uniform_state;
GvkRing gvk_ring = {0, 0, 16, 0};
GvkBackbuffer gvk_backbuffer = {0, 0, 0, 0};
GvkPass gvk_pass = {};
std::vector<int> gvk_fb_colors;
int gvk_fb_bound = 0;
int gvk_max_samples = 1;
GvkRect gvk_viewport_rec = {0, 0, 0, 0};
GvkScissorRec gvk_scissor_rec = {0, 0, 0, 0, 0};
float gvk_clear_rgba[4] = {0, 0, 0, 0};
uint32_t gvk_pending_clear = 0;

static VkDescriptorPool frame_pool = nullptr, kept_pool = nullptr;
static uint32_t white_tex = 0;
static VkSampler default_sampler = nullptr;
static std::vector<uint8_t> no_pipeline_told;
static std::unordered_map<std::string, VkImageView> layer_views;

constexpr int RING_SIZE = 67108864;
constexpr int KEPT_SETS = 8192;

// ---- Uniforms --------------------------------------------------------------------------------------

static GvkUniformState* ustate(uint32_t prog) {
    const GpuVariant* v = gvk_program_variant(prog);
    if (!v) return nullptr;
    if (gvk_uniform_state.size() <= prog) gvk_uniform_state.resize((size_t)prog + 1);
    GvkUniformState& u = gvk_uniform_state[prog];
    if (!u.made) {
        u.made = 1;
        if (v->vblock > 0) u.vblock.assign((size_t)v->vblock, 0);
        if (v->fblock > 0) u.fblock.assign((size_t)v->fblock, 0);
        u.tex.assign(v->t_name.size(), 0);
        u.unit.assign(v->t_name.size(), 0);
        u.dirty = 1;
    }
    return &u;
}

int gvk_uniform_location(uint32_t program, const char* name) {
    const GpuVariant* v = gvk_program_variant(program);
    if (!v || program >= 524288 || !name) return -1;
    for (size_t k = 0; k < v->u_name.size() && k < 2048; k++)
        if (v->u_name[k] == name) return (int)(program * 4096 + k);
    for (size_t k = 0; k < v->t_name.size() && k < 2048; k++)
        if (v->t_name[k] == name) return (int)(program * 4096 + 2048 + k);
    return -1;
}

void gvk_uniform_write(int loc, const void* data, int bytes, int n) {
    if (loc < 0 || !data) return;
    uint32_t prog = (uint32_t)loc / 4096;
    int idx = loc % 4096;
    GvkUniformState* u = ustate(prog);
    if (!u) return;
    const GpuVariant& v = *gvk_program_variant(prog);
    if (idx >= 2048) {
        size_t t = (size_t)(idx - 2048);
        if (t >= u->unit.size()) return;
        int32_t val;
        memcpy(&val, data, 4);
        if (u->unit[t] != val + 1) {
            u->unit[t] = val + 1;
            u->dirty = 1;
        }
        return;
    }
    if ((size_t)idx >= v.u_name.size()) return;
    const std::string& name = v.u_name[(size_t)idx];
    const uint8_t* src = static_cast<const uint8_t*>(data);
    for (size_t k = 0; k < v.u_name.size(); k++) {
        if (v.u_name[k] != name) continue;
        std::vector<uint8_t>& block = v.u_stage[k] == 0 ? u->vblock : u->fblock;
        int stride = v.u_count[k] > 1 ? v.u_stride[k] : bytes;
        int count = v.u_count[k] < n ? v.u_count[k] : n;
        for (int e = 0; e < count; e++) {
            int64_t off = (int64_t)v.u_off[k] + (int64_t)e * stride;
            if (off < 0 || off + bytes > (int64_t)block.size()) continue;
            const uint8_t* s = src + (size_t)e * (size_t)bytes;
            if (memcmp(block.data() + off, s, (size_t)bytes) != 0) {
                memcpy(block.data() + off, s, (size_t)bytes);
                u->dirty = 1;
            }
        }
    }
}

void gvk_sampler_bind(uint32_t program, const char* name, int texture) {
    GvkUniformState* u = ustate(program);
    if (!u || !name) return;
    const GpuVariant& v = *gvk_program_variant(program);
    for (size_t t = 0; t < v.t_name.size(); t++) {
        if (v.t_name[t] != name) continue;
        if (u->tex[t] != texture) {
            u->tex[t] = texture;
            u->dirty = 1;
        }
    }
}

int64_t gvk_ring_push(const void* data, int bytes) {
    int64_t off = (gvk_ring.offset + gvk_ring.align - 1) / gvk_ring.align * gvk_ring.align;
    if (off + bytes > RING_SIZE) {
        printf("r3d: vulkan: the frame's uniform ring is full\n");
        return -1;
    }
    uint8_t* p = static_cast<uint8_t*>(gvk_buffer_mapping(gvk_ring.buffer));
    if (!p) return -1;
    memcpy(p + off, data, (size_t)bytes);
    gvk_ring.offset = off + bytes;
    gvk_ring.pushes++;
    return off;
}

// ---- Descriptor sets -------------------------------------------------------------------------------

static VkDescriptorPool pool_new(uint32_t sets, const std::vector<VkDescriptorPoolSize>& sizes) {
    VkDescriptorPoolCreateInfo ci = {};
    ci.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    ci.maxSets = sets;
    ci.poolSizeCount = (uint32_t)sizes.size();
    ci.pPoolSizes = sizes.data();
    VkDescriptorPool p = nullptr;
    VkResult r = vkf.vkCreateDescriptorPool(gvk_device, &ci, nullptr, &p);
    if (r != VK_SUCCESS) {
        gvk_fail("vkCreateDescriptorPool", r);
        return nullptr;
    }
    return p;
}

bool gvk_descriptors_init() {
    if (frame_pool) return true;
    gvk_ring.buffer = gvk_buffer_new();
    if (!gvk_buffer_alloc(gvk_ring.buffer, RING_SIZE)) return false;
    gvk_buffer_pin(gvk_ring.buffer);
    int64_t a = (int64_t)gvk_limits.minUniformBufferOffsetAlignment;
    gvk_ring.align = a > 16 ? a : 16;
    frame_pool = pool_new(16384, {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 32768},
                                  {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 131072},
                                  {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 16384}});
    kept_pool = pool_new(KEPT_SETS, {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 16384},
                                     {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 65536}});
    if (!frame_pool || !kept_pool) return false;
    white_tex = gvk_image_new();
    const uint8_t white[4] = {255, 255, 255, 255};
    if (!gvk_image_create(white_tex, 0, GL_RGBA8, 1, 1, 1, 0) ||
        !gvk_image_upload(white_tex, GL_RGBA8, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white))
        return false;
    default_sampler = gvk_sampler_get(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0, 0);
    VkSampleCountFlags c = gvk_limits.framebufferColorSampleCounts & gvk_limits.framebufferDepthSampleCounts;
    gvk_max_samples = (c & 4) ? 4 : (c & 2) ? 2 : 1;
    return default_sampler != nullptr;
}

VkDescriptorPool gvk_frame_pool() { return frame_pool; }

void gvk_kept_flush() {
    gvk_flush();
    if (kept_pool) vkf.vkResetDescriptorPool(gvk_device, kept_pool, 0);
    for (GvkUniformState& u : gvk_uniform_state) u.kept.clear();
}

static VkDescriptorSet kept_alloc(VkDescriptorSetLayout layout) {
    VkDescriptorSetAllocateInfo ai = {};
    ai.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    ai.descriptorPool = kept_pool;
    ai.descriptorSetCount = 1;
    ai.pSetLayouts = &layout;
    VkDescriptorSet s = nullptr;
    if (vkf.vkAllocateDescriptorSets(gvk_device, &ai, &s) != VK_SUCCESS) return nullptr;
    return s;
}

bool gvk_descriptor_set(uint32_t prog, const int32_t* shadow, int fields, int count, GvkSetOut* out) {
    GvkUniformState* u = ustate(prog);
    if (!u) return false;
    const GvkProgram& p = gvk_programs[prog];
    const GpuVariant& v = *p.variant;
    size_t nt = v.t_name.size();
    std::vector<uint32_t> key;
    std::vector<VkDescriptorImageInfo> images(nt);
    key.reserve(nt * 3);
    for (size_t t = 0; t < nt; t++) {
        int tex = u->tex[t];
        if (tex <= 0 && u->unit[t] >= 1 && u->unit[t] <= 32) {
            size_t unit = (size_t)(u->unit[t] - 1);
            if (unit < gpu_tex_units.unit.size()) tex = gpu_tex_units.unit[unit];
        }
        VkImageView view = nullptr;
        VkSampler smp = nullptr;
        uint32_t gen = 0;
        if (tex > 0 && tex < count && gvk_image_exists((uint32_t)tex)) {
            const GvkImage& im = gvk_images[(size_t)tex];
            const int32_t* r = shadow + (size_t)tex * (size_t)fields;
            smp = gvk_sampler_for_texture(tex, r[5], r[6], r[7], r[8], r[9], r[11]);
            view = im.view;
            gen = im.generation;
        }
        if (!view || !smp) {
            tex = (int)white_tex;
            view = gvk_images[white_tex].view;
            smp = default_sampler;
            gen = gvk_images[white_tex].generation;
        }
        images[t] = {smp, view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        // The texture id and its generation as two full words, so a set never binds another image.
        key.push_back((uint32_t)tex);
        key.push_back(gen);
        key.push_back((uint32_t)(reinterpret_cast<uintptr_t>(smp) & 0xFFFFFFFFu));
    }
    VkDescriptorSet set = nullptr;
    for (size_t i = u->kept.size(); i-- > 0;) {
        if (u->kept[i].key == key) {
            set = u->kept[i].set;
            break;
        }
    }
    if (!set) {
        set = kept_alloc(p.set_layout);
        if (!set) {
            gvk_kept_flush();
            out->flushed = 1;
            set = kept_alloc(p.set_layout);
            if (!set) {
                gvk_kept_flush();
                gvk_fail("vkAllocateDescriptorSets (kept sets)", VK_ERROR_OUT_OF_HOST_MEMORY);
                return false;
            }
        }
        std::vector<VkWriteDescriptorSet> w;
        VkDescriptorBufferInfo bi[2] = {};
        VkBuffer ring = gvk_buffers[gvk_ring.buffer].buffer;
        if (v.vblock >= 0) {
            bi[0] = {ring, 0, (VkDeviceSize)(v.vblock > 0 ? v.vblock : 16)};
            VkWriteDescriptorSet x = {};
            x.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            x.dstSet = set;
            x.dstBinding = 0;
            x.descriptorCount = 1;
            x.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
            x.pBufferInfo = &bi[0];
            w.push_back(x);
        }
        if (v.fblock >= 0) {
            bi[1] = {ring, 0, (VkDeviceSize)(v.fblock > 0 ? v.fblock : 16)};
            VkWriteDescriptorSet x = {};
            x.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            x.dstSet = set;
            x.dstBinding = 1;
            x.descriptorCount = 1;
            x.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
            x.pBufferInfo = &bi[1];
            w.push_back(x);
        }
        for (size_t t = 0; t < nt; t++) {
            VkWriteDescriptorSet x = {};
            x.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
            x.dstSet = set;
            x.dstBinding = (uint32_t)v.t_bind[t];
            x.descriptorCount = 1;
            x.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
            x.pImageInfo = &images[t];
            w.push_back(x);
        }
        vkf.vkUpdateDescriptorSets(gvk_device, (uint32_t)w.size(), w.data(), 0, nullptr);
        u->kept.push_back({key, set});
        gvk_prof.kept_sets++;
    }
    if (u->dirty || u->frame != gvk_frame.counter) {
        if (v.vblock >= 0) {
            const uint8_t zero[16] = {};
            int64_t o = v.vblock > 0 ? gvk_ring_push(u->vblock.data(), v.vblock) : gvk_ring_push(zero, 16);
            if (o < 0) return false;
            u->voff = (uint32_t)o;
        }
        if (v.fblock >= 0) {
            const uint8_t zero[16] = {};
            int64_t o = v.fblock > 0 ? gvk_ring_push(u->fblock.data(), v.fblock) : gvk_ring_push(zero, 16);
            if (o < 0) return false;
            u->foff = (uint32_t)o;
        }
        u->dirty = 0;
        u->frame = gvk_frame.counter;
    }
    gvk_buffer_used(gvk_ring.buffer);
    out->set = set;
    out->n_offsets = 0;
    if (v.vblock >= 0) out->offsets[out->n_offsets++] = u->voff;
    if (v.fblock >= 0) out->offsets[out->n_offsets++] = u->foff;
    return true;
}

// ---- Back buffer and framebuffers ------------------------------------------------------------------

bool gvk_backbuffer_new(int w, int h) {
    if (!gvk_backbuffer.color) gvk_backbuffer.color = gvk_image_new();
    if (!gvk_backbuffer.depth) gvk_backbuffer.depth = gvk_image_new();
    gvk_flush();
    if (!gvk_image_create(gvk_backbuffer.color, 0, (uint32_t)gvk_backbuffer_gl_format(), w, h, 1, 0)) return false;
    if (!gvk_image_create(gvk_backbuffer.depth, 0, GL_DEPTH_COMPONENT32F, w, h, 1, 0)) return false;
    gvk_backbuffer.w = w;
    gvk_backbuffer.h = h;
    gvk_viewport_rec = {0, 0, w, h};
    return true;
}

int gvk_backbuffer_gl_format() { return gvk_backbuffer_format(); }

static void fb_colors_ensure() {
    if (gvk_fb_colors.empty()) gvk_fb_colors.assign(4096, 1);
}

void gvk_fb_color_count(uint32_t fb, int n) {
    fb_colors_ensure();
    if (fb < 4096) gvk_fb_colors[fb] = n;
}

void gvk_fb_forget(uint32_t fb) {
    if ((int)fb == gvk_fb_bound) gvk_rendering_end();
    fb_colors_ensure();
    if (fb < 4096) gvk_fb_colors[fb] = 1;
    int s = gpu_fb_slot((int)fb);
    if (s >= 0 && !((int)fb & (1 << 28))) memset(&gpu_fb_shadow[(size_t)s], 0, sizeof(int32_t) * FBS_FIELDS);
}

// The view of one layer of an image, cached by slot, generation and layer.
static VkImageView layer_view(uint32_t slot, int layer) {
    const GvkImage& im = gvk_images[slot];
    if (layer < 0 || (im.layers == 1 && im.mips == 1)) return im.view;
    std::string key = std::to_string(slot) + ":" + std::to_string(im.generation) + ":" + std::to_string(layer + 1);
    auto it = layer_views.find(key);
    if (it != layer_views.end()) return it->second;
    VkImageViewCreateInfo vi = {};
    vi.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    vi.image = im.image;
    vi.viewType = VK_IMAGE_VIEW_TYPE_2D;
    vi.format = im.vk_format;
    bool depth = gvk_is_depth_format(im.gl_format);
    vi.subresourceRange = {depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, (uint32_t)layer, 1};
    VkImageView v = nullptr;
    if (vkf.vkCreateImageView(gvk_device, &vi, nullptr, &v) != VK_SUCCESS) return nullptr;
    layer_views[key] = v;
    return v;
}

// The attachments of a framebuffer: colour slots with their layers (-1 all), then depth.
static void attachments_of(int fb, GvkPass* p) {
    p->ncol = 0;
    p->depth = 0;
    p->depth_layer = -1;
    if (fb <= 0) {
        p->color[0] = gvk_backbuffer.color;
        p->color_layer[0] = -1;
        p->ncol = 1;
        p->depth = gvk_backbuffer.depth;
        return;
    }
    int s = gpu_fb_slot(fb);
    if (s < 0) return;
    const int32_t* r = &gpu_fb_shadow[(size_t)s];
    fb_colors_ensure();
    int want = fb < 4096 ? gvk_fb_colors[(size_t)fb] : 1;
    if (want > 2) want = 2;
    if (want >= 1 && gvk_image_exists((uint32_t)r[FBS_COLOR0])) {
        p->color[p->ncol] = (uint32_t)r[FBS_COLOR0];
        p->color_layer[p->ncol++] = r[FBS_COLOR_LAYER] - 1;
    }
    if (want >= 2 && gvk_image_exists((uint32_t)r[FBS_COLOR1])) {
        p->color[p->ncol] = (uint32_t)r[FBS_COLOR1];
        p->color_layer[p->ncol++] = -1;
    }
    if (gvk_image_exists((uint32_t)r[FBS_DEPTH])) {
        p->depth = (uint32_t)r[FBS_DEPTH];
        p->depth_layer = r[FBS_DEPTH_LAYER] - 1;
    }
}

static void pass_barriers(const GvkPass& p, bool into) {
    VkCommandBuffer cmd = gvk_frame_cmd();
    for (int i = 0; i < p.ncol; i++) {
        const GvkImage& im = gvk_images[p.color[i]];
        gvk_image_barrier(cmd, im.image, 0, 0, (uint32_t)im.mips, (uint32_t)im.layers,
                          into ? VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL,
                          into ? VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    }
    if (p.depth) {
        const GvkImage& im = gvk_images[p.depth];
        gvk_image_barrier(cmd, im.image, 1, 0, (uint32_t)im.mips, (uint32_t)im.layers,
                          into ? VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL : VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL,
                          into ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL : VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    }
}

bool gvk_rendering_begin() {
    if (gvk_pass.active) return true;
    VkCommandBuffer cmd = gvk_frame_cmd();
    if (!cmd) return false;
    GvkPass p = {};
    attachments_of(gvk_fb_bound, &p);
    pass_barriers(p, true);
    VkRenderingAttachmentInfo ca[2] = {};
    VkRenderingAttachmentInfo da = {};
    int w = 0, h = 0;
    p.samples = 1;
    p.cfmt = VK_FORMAT_UNDEFINED;
    for (int i = 0; i < p.ncol; i++) {
        const GvkImage& im = gvk_images[p.color[i]];
        ca[i].sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
        ca[i].imageView = layer_view(p.color[i], p.color_layer[i]);
        ca[i].imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        ca[i].loadOp = (gvk_pending_clear & GL_COLOR_BUFFER_BIT) ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
        ca[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        memcpy(ca[i].clearValue.color.float32, gvk_clear_rgba, sizeof gvk_clear_rgba);
        if (!w) {
            w = im.width;
            h = im.height;
        }
        p.cfmt = im.vk_format;
        p.samples = im.samples;
    }
    if (p.depth) {
        const GvkImage& im = gvk_images[p.depth];
        da.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
        da.imageView = layer_view(p.depth, p.depth_layer);
        da.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
        da.loadOp = (gvk_pending_clear & GL_DEPTH_BUFFER_BIT) ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
        da.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        da.clearValue.depthStencil.depth = 1.0f;
        if (!w) {
            w = im.width;
            h = im.height;
        }
        p.samples = im.samples;
    }
    p.dfmt = p.depth ? VK_FORMAT_D32_SFLOAT : VK_FORMAT_UNDEFINED;
    p.w = w;
    p.h = h;
    VkRenderingInfo ri = {};
    ri.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
    ri.renderArea = {{0, 0}, {(uint32_t)w, (uint32_t)h}};
    ri.layerCount = 1;
    ri.colorAttachmentCount = (uint32_t)p.ncol;
    ri.pColorAttachments = ca;
    ri.pDepthAttachment = p.depth ? &da : nullptr;
    vkf.vkCmdBeginRendering(cmd, &ri);
    gvk_pending_clear = 0;
    p.active = 1;
    gvk_pass = p;
    return true;
}

void gvk_rendering_end() {
    if (!gvk_pass.active) return;
    vkf.vkCmdEndRendering(gvk_frame.cmd);
    pass_barriers(gvk_pass, false);
    gvk_pass.active = 0;
}

void gvk_fb_bind(uint32_t fb) {
    if (gvk_pass.active && (int)fb == gvk_fb_bound) return;
    if (gvk_pending_clear && !gvk_pass.active && gvk_device) {
        // Clears asked for and nothing drawn: an empty rendering makes them happen.
        gvk_rendering_begin();
    }
    gvk_rendering_end();
    gvk_fb_bound = (int)fb;
}

void gvk_clear(uint32_t mask) {
    mask &= GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    if (!mask) return;
    if (!gvk_pass.active) {
        gvk_pending_clear |= mask;
        return;
    }
    std::vector<VkClearAttachment> ca;
    if (mask & GL_COLOR_BUFFER_BIT)
        for (int i = 0; i < gvk_pass.ncol; i++) {
            VkClearAttachment a = {};
            a.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
            a.colorAttachment = (uint32_t)i;
            memcpy(a.clearValue.color.float32, gvk_clear_rgba, sizeof gvk_clear_rgba);
            ca.push_back(a);
        }
    if ((mask & GL_DEPTH_BUFFER_BIT) && gvk_pass.depth) {
        VkClearAttachment a = {};
        a.aspectMask = VK_IMAGE_ASPECT_DEPTH_BIT;
        a.clearValue.depthStencil.depth = 1.0f;
        ca.push_back(a);
    }
    if (ca.empty()) return;
    VkClearRect r = {{{0, 0}, {(uint32_t)gvk_pass.w, (uint32_t)gvk_pass.h}}, 0, 1};
    vkf.vkCmdClearAttachments(gvk_frame.cmd, (uint32_t)ca.size(), ca.data(), 1, &r);
}

void gvk_clear_color(float r, float g, float b, float a) {
    gvk_clear_rgba[0] = r;
    gvk_clear_rgba[1] = g;
    gvk_clear_rgba[2] = b;
    gvk_clear_rgba[3] = a;
}

void gvk_viewport(int x, int y, int w, int h) { gvk_viewport_rec = {x, y, w, h}; }
void gvk_scissor(int x, int y, int w, int h) { gvk_scissor_rec = {1, x, y, w, h}; }
void gvk_scissor_off() { gvk_scissor_rec.on = 0; }

void gvk_viewport_apply(VkCommandBuffer cmd) {
    // Bottom-left origin, positive height: images hold their picture bottom row first, as GL does.
    VkViewport vp = {(float)gvk_viewport_rec.x, (float)gvk_viewport_rec.y, (float)gvk_viewport_rec.w,
                     (float)gvk_viewport_rec.h, 0.0f, 1.0f};
    vkf.vkCmdSetViewport(cmd, 0, 1, &vp);
    VkRect2D sc;
    if (gvk_scissor_rec.on) {
        int x = gvk_scissor_rec.x > 0 ? gvk_scissor_rec.x : 0, y = gvk_scissor_rec.y > 0 ? gvk_scissor_rec.y : 0;
        int w = gvk_scissor_rec.w - (x - gvk_scissor_rec.x), h = gvk_scissor_rec.h - (y - gvk_scissor_rec.y);
        sc = {{x, y}, {(uint32_t)(w > 0 ? w : 0), (uint32_t)(h > 0 ? h : 0)}};
    } else {
        sc = {{0, 0}, {(uint32_t)gvk_pass.w, (uint32_t)gvk_pass.h}};
    }
    vkf.vkCmdSetScissor(cmd, 0, 1, &sc);
}

void gvk_blit(int w, int h, uint32_t mask) {
    gvk_rendering_end();
    VkCommandBuffer cmd = gvk_frame_cmd();
    if (!cmd) return;
    GvkPass src = {}, dst = {};
    attachments_of(gpu_blit_src, &src);
    attachments_of(gpu_blit_dst, &dst);
    auto one = [&](uint32_t s, uint32_t d, int depth) {
        if (!s || !d) return;
        const GvkImage& a = gvk_images[s];
        const GvkImage& b = gvk_images[d];
        gvk_image_barrier(cmd, a.image, depth, 0, 1, 1, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                          VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        gvk_image_barrier(cmd, b.image, depth, 0, 1, 1, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                          VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        VkImageCopy c = {};
        VkFlags aspect = depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
        c.srcSubresource = {aspect, 0, 0, 1};
        c.dstSubresource = {aspect, 0, 0, 1};
        c.extent = {(uint32_t)w, (uint32_t)h, 1};
        if (a.samples == b.samples && a.vk_format == b.vk_format)
            vkf.vkCmdCopyImage(cmd, a.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, b.image,
                               VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &c);
        gvk_image_barrier(cmd, a.image, depth, 0, 1, 1, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                          VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        gvk_image_barrier(cmd, b.image, depth, 0, 1, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                          VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    };
    if ((mask & GL_COLOR_BUFFER_BIT) && src.ncol && dst.ncol) one(src.color[0], dst.color[0], 0);
    if (mask & GL_DEPTH_BUFFER_BIT) one(src.depth, dst.depth, 1);
}

// ---- Draws ---------------------------------------------------------------------------------------

static void draw_record(uint32_t prog, const Mesh* mesh, const GvkState& s, int first, int count, int instances,
                        const GvkIndirectArgs* ind, const int* tasks) {
    const GpuVariant* v = gvk_program_variant(prog);
    if (!v || !gvk_programs[prog].layout) return;
    bool prof = gvk_prof_on();
    uint64_t t0 = prof ? clock_us() : 0;
    if (!gvk_rendering_begin()) return;
    VkPipeline pipe = gvk_pipeline_get(prog, mesh, s, gvk_pass.ncol, gvk_pass.cfmt, gvk_pass.dfmt, gvk_pass.samples);
    if (!pipe) {
        if (no_pipeline_told.empty()) no_pipeline_told.assign(4096, 0);
        if (prog < 4096 && !no_pipeline_told[prog]) {
            no_pipeline_told[prog] = 1;
            printf("r3d: vulkan: no pipeline for %s; its draws are skipped\n", gpu_program_name(prog));
        }
        return;
    }
    uint64_t t1 = prof ? clock_us() : 0;
    if (prof) gvk_prof.us_pipeline += t1 - t0;
    VkCommandBuffer cmd = gvk_frame.cmd;
    vkf.vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipe);
    gvk_viewport_apply(cmd);
    GvkSetOut so = {};
    if (!gvk_descriptor_set(prog, gpu_tex_shadow.data(), TEXS_FIELDS, (int)(gpu_tex_shadow.size() / TEXS_FIELDS), &so))
        return;
    if (so.flushed) {
        // The kept pool was reset by a flush: the draw starts again in the new frame command buffer.
        if (!gvk_rendering_begin()) return;
        cmd = gvk_frame.cmd;
        vkf.vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipe);
        gvk_viewport_apply(cmd);
        so = {};
        if (!gvk_descriptor_set(prog, gpu_tex_shadow.data(), TEXS_FIELDS, (int)(gpu_tex_shadow.size() / TEXS_FIELDS),
                                &so))
            return;
    }
    uint64_t t2 = prof ? clock_us() : 0;
    if (prof) gvk_prof.us_sets += t2 - t1;
    vkf.vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, gvk_programs[prog].layout, 0, 1, &so.set,
                                (uint32_t)so.n_offsets, so.offsets);
    GvkVertexInput in = gvk_vertex_input(mesh, *v);
    std::vector<VkBuffer> bufs;
    std::vector<VkDeviceSize> offs;
    for (int32_t b : in.buffers) {
        uint32_t id = (uint32_t)b;
        VkBuffer vb = id < gvk_buffers.size() ? gvk_buffers[id].buffer : nullptr;
        if (!vb) return;  // a slot without a buffer draws nothing
        bufs.push_back(vb);
        offs.push_back(0);
        gvk_buffer_used(id);
    }
    if (in.zero_binding >= 0) {
        uint32_t z = gvk_zero_buffer();
        if (!z) return;
        bufs.push_back(gvk_buffers[z].buffer);
        offs.push_back(0);
        gvk_buffer_used(z);
    }
    if (!bufs.empty()) vkf.vkCmdBindVertexBuffers(cmd, 0, (uint32_t)bufs.size(), bufs.data(), offs.data());
    if (tasks) {
        vkf.vkCmdDrawMeshTasksEXT(cmd, (uint32_t)tasks[0], (uint32_t)tasks[1], (uint32_t)tasks[2]);
    } else if (mesh && mesh->ebo > 0 && (uint32_t)mesh->ebo < gvk_buffers.size() && gvk_buffers[(size_t)mesh->ebo].buffer) {
        vkf.vkCmdBindIndexBuffer(cmd, gvk_buffers[(size_t)mesh->ebo].buffer, 0,
                                 mesh->itype == GL_UNSIGNED_SHORT ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32);
        gvk_buffer_used((uint32_t)mesh->ebo);
        if (ind) {
            VkBuffer args = ind->args < gvk_buffers.size() ? gvk_buffers[ind->args].buffer : nullptr;
            if (!args) return;
            gvk_buffer_used(ind->args);
            VkBuffer cb = ind->count_buffer && ind->count_buffer < gvk_buffers.size() ? gvk_buffers[ind->count_buffer].buffer
                                                                                      : nullptr;
            if (cb && gvk_indirect_count) {
                gvk_buffer_used(ind->count_buffer);
                vkf.vkCmdDrawIndexedIndirectCount(cmd, args, ind->offset, cb, ind->count_offset,
                                                  (uint32_t)ind->draw_count, 20);
            } else {
                vkf.vkCmdDrawIndexedIndirect(cmd, args, ind->offset, (uint32_t)ind->draw_count, 20);
            }
        } else {
            vkf.vkCmdDrawIndexed(cmd, count > 0 ? (uint32_t)count : mesh->count, (uint32_t)instances, (uint32_t)first,
                                 0, 0);
        }
    } else {
        vkf.vkCmdDraw(cmd, count > 0 ? (uint32_t)count : (mesh ? mesh->count : 0), (uint32_t)instances,
                      (uint32_t)first, 0);
    }
    if (prof) gvk_prof.us_inside += clock_us() - t2;
    gvk_prof.draws_made++;
}

static void draw_entry(const Mesh* mesh, int first, int count, int instances, const GvkIndirectArgs* ind,
                       const int* tasks) {
    if (gvk_prof_on()) gvk_prof.draws_asked++;
    if (gvk_fb_bound > 0) gpu_fb_slot(gvk_fb_bound);
    draw_record(gpu_program_cur, mesh, gvk_state_snapshot(), first, count, instances, ind, tasks);
}

void gvk_draw(const Mesh* mesh, int first, int count, int instances) {
    draw_entry(mesh, first, count, instances, nullptr, nullptr);
}

void gvk_draw_indirect(const Mesh* mesh, uint32_t args, uint64_t offset, int draw_count, uint32_t count_buffer,
                       uint64_t count_offset) {
    if (!mesh || mesh->ebo <= 0 || args == 0 || draw_count <= 0) return;
    GvkIndirectArgs a = {args, offset, draw_count, count_buffer, count_offset};
    draw_entry(mesh, 0, 0, 1, &a, nullptr);
}

void gvk_draw_mesh_tasks(int x, int y, int z) {
    if (x <= 0 || y <= 0 || z <= 0 || !gvk_mesh_shaders || !vkf.vkCmdDrawMeshTasksEXT) return;
    const int t[3] = {x, y, z};
    draw_entry(nullptr, 0, 0, 1, nullptr, t);
}
