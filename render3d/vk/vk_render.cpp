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

// One entry per program id, made on first use by ustate. Growth can move the entries, so a pointer
// from ustate holds only until another program's state is made.
std::vector<GvkUniformState> gvk_uniform_state;
GvkRing gvk_ring = {0, 0, 16, 0, 0};
GvkBackbuffer gvk_backbuffer = {0, 0, 0, 0};
GvkPass gvk_pass = {};
// Colour attachment count for framebuffer ids below 4096; fb_colors_ensure fills it with 1 before
// use.
std::vector<int> gvk_fb_colors;
int gvk_fb_bound = 0;
int gvk_max_samples = 1;
GvkRect gvk_viewport_rec = {0, 0, 0, 0};
GvkScissorRec gvk_scissor_rec = {0, 0, 0, 0, 0};
float gvk_clear_rgba[4] = {0, 0, 0, 0};
// Clear bits asked for while no rendering was open. The next gvk_rendering_begin turns them into
// load ops and sets this back to 0.
uint32_t gvk_pending_clear = 0;

// The two pools live differently: frame_pool is emptied with the ring in gvk_ring_reset, while
// kept_pool holds its sets over many frames until gvk_kept_flush.
static VkDescriptorPool frame_pool = nullptr, kept_pool = nullptr;
static uint32_t white_tex = 0;
static VkSampler default_sampler = nullptr;
// One flag per program below 4096, so the missing pipeline message is printed once and not on
// every draw.
static std::vector<uint8_t> no_pipeline_told;
// The key is slot, generation and layer, so an image made anew in the same slot does not find the
// view of the old one.
static std::unordered_map<std::string, VkImageView> layer_views;
static void fb_colors_ensure();
int gvk_views_made = 0;
GvkKept gvk_kept;

// 64 MiB, shared by the uniform blocks pushed between two resets.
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
        // Zero in tex means no texture bound by name, and zero in unit means no unit given.
        // slot_texture reads them in that order.
        u.tex.assign(v->t_name.size(), 0);
        u.unit.assign(v->t_name.size(), 0);
        // Starts dirty so that the first draw places the blocks in the ring even if no uniform was
        // ever written.
        u.dirty = 1;
    }
    return &u;
}

// Makes the state ahead of the first uniform write or draw; the result is not needed.
void gvk_program_state(uint32_t program) { ustate(program); }

// Packs program and index into one int: program * 4096 + k for a uniform, with 2048 more for a
// texture slot. Program 3 gives 12293 for uniform 5 and 14337 for texture 1. Programs from 524288
// on are refused, as 524288 * 4096 is 2^31 and would not fit an int.
int gvk_uniform_location(uint32_t program, const char* name) {
    const GpuVariant* v = gvk_program_variant(program);
    if (!v || program >= 524288 || !name) return -1;
    for (size_t k = 0; k < v->u_name.size() && k < 2048; k++)
        if (v->u_name[k] == name) return (int)(program * 4096 + k);
    for (size_t k = 0; k < v->t_name.size() && k < 2048; k++)
        if (v->t_name[k] == name) return (int)(program * 4096 + 2048 + k);
    return -1;
}

// Here bytes is the size of one element and n the number of elements, packed tightly in data. The
// location is split back into program and index; a negative one is ignored, as in GL.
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
        // Units are stored one higher, so that unit 0 becomes 1 and stays distinct from a slot
        // that was never set.
        if (u->unit[t] != val + 1) {
            u->unit[t] = val + 1;
            u->dirty = 1;
        }
        return;
    }
    if ((size_t)idx >= v.u_name.size()) return;
    const std::string& name = v.u_name[(size_t)idx];
    const uint8_t* src = static_cast<const uint8_t*>(data);
    // The location names just the first match, but a uniform may be declared in both stages, each
    // with its own block and offset. Writing every entry of that name keeps the two blocks equal.
    for (size_t k = 0; k < v.u_name.size(); k++) {
        if (v.u_name[k] != name) continue;
        std::vector<uint8_t>& block = v.u_stage[k] == 1 ? u->fblock : u->vblock;
        // Source elements are packed, block elements may be spaced. For 12-byte elements with
        // stride 16, element 2 is read at byte 24 and written 32 bytes after the uniform's offset.
        // Stride 0 means the block is packed too.
        int stride = v.u_stride[k] != 0 ? v.u_stride[k] : bytes;
        // Elements beyond the declared array length are dropped.
        int count = v.u_count[k] < n ? v.u_count[k] : n;
        for (int e = 0; e < count; e++) {
            int64_t off = (int64_t)v.u_off[k] + (int64_t)e * stride;
            // An element that would not fit wholly inside the block is skipped, which also covers
            // a stage whose block is empty.
            if (off < 0 || off + bytes > (int64_t)block.size()) continue;
            const uint8_t* s = src + (size_t)e * (size_t)bytes;
            // Comparing first keeps dirty clear when the value is unchanged, so the next draw in
            // the frame reuses the block already in the ring.
            if (memcmp(block.data() + off, s, (size_t)bytes) != 0) {
                memcpy(block.data() + off, s, (size_t)bytes);
                u->dirty = 1;
            }
        }
    }
}

// Binds a texture straight to the slots of that name. A value of 1 or more takes precedence over
// the slot's unit in slot_texture; 0 gives the choice back to the unit.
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

// Copies data to the next aligned place in the ring and returns its byte offset, or -1 when it
// does not fit or the buffer is not mapped. On -1 the ring is left unchanged.
int64_t gvk_ring_push(const void* data, int bytes) {
    int64_t a = gvk_ring.align > 0 ? gvk_ring.align : 16;
    // Rounds up to the alignment: offset 100 with alignment 64 gives 163 - 163 % 64 = 128. The
    // remainder form also works for an alignment that is not a power of two.
    int64_t off = (gvk_ring.offset + a - 1) - (gvk_ring.offset + a - 1) % a;
    if (bytes < 0 || off + bytes > RING_SIZE) return -1;
    uint8_t* p = static_cast<uint8_t*>(gvk_buffer_mapping(gvk_ring.buffer));
    if (!p) return -1;
    if (bytes > 0) memcpy(p + off, data, (size_t)bytes);
    gvk_ring.offset = off + bytes;
    gvk_ring.pushes++;
    gvk_ring.bytes += (uint64_t)bytes;
    return off;
}

// Starts the ring over and takes back the frame's descriptor sets together. The GPU must be done
// with both, as new pushes overwrite the old bytes and Vulkan forbids resetting a pool whose sets
// are in use.
void gvk_ring_reset() {
    gvk_ring.offset = 0;
    if (frame_pool) vkf.vkResetDescriptorPool(gvk_device, frame_pool, 0);
}

// ---- Descriptor sets -------------------------------------------------------------------------------

static VkDescriptorPool pool_new(uint32_t sets, const std::vector<VkDescriptorPoolSize>& sizes, const char* what) {
    // No flags are set, so a single set cannot be freed; sets go back only when the whole pool is
    // reset.
    VkDescriptorPoolCreateInfo ci = {};
    ci.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    ci.maxSets = sets;
    ci.poolSizeCount = (uint32_t)sizes.size();
    ci.pPoolSizes = sizes.data();
    VkDescriptorPool p = nullptr;
    VkResult r = vkf.vkCreateDescriptorPool(gvk_device, &ci, nullptr, &p);
    if (r != VK_SUCCESS) {
        gvk_fail(what, r);
        return nullptr;
    }
    return p;
}

// The counts are bit masks in which bit value n stands for n samples. Colour 7 and depth 5 share
// 5, which gives 4. Higher counts are ignored, and 1 is the fallback.
int gvk_samples_of(uint32_t color_counts, uint32_t depth_counts) {
    uint32_t c = color_counts & depth_counts;
    return (c & 4) ? 4 : (c & 2) ? 2 : 1;
}

// Entries, key words and chain heads are dropped together, because heads are indexes into entries
// and entries point into keys. A head of -1 is an empty chain.
static void kept_clear() {
    gvk_kept.buffers = 0;
    gvk_kept.images = 0;
    gvk_kept.entries.clear();
    gvk_kept.keys.clear();
    gvk_kept.head.assign(4096, -1);
}

// Sets up the ring, both pools and the white texture. A call after frame_pool exists returns true
// at once, so the ring buffer is not made twice.
bool gvk_descriptors_init() {
    if (frame_pool) return true;
    int64_t a = (int64_t)gvk_limits.minUniformBufferOffsetAlignment;
    // Offsets handed to Vulkan must be multiples of the device's limit; 16 is the lower bound even
    // where the device allows less.
    gvk_ring.align = a > 16 ? a : 16;
    gvk_max_samples = gvk_samples_of(gvk_limits.framebufferColorSampleCounts, gvk_limits.framebufferDepthSampleCounts);
    gvk_ring.buffer = gvk_buffer_new();
    if (!gvk_buffer_alloc(gvk_ring.buffer, RING_SIZE)) return false;
    gvk_buffer_pin(gvk_ring.buffer);
    frame_pool = pool_new(16384,
                          {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 32768},
                           {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 131072},
                           {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 16384}},
                          "vkCreateDescriptorPool");
    if (!frame_pool) return false;
    // Room for two dynamic blocks in each of the 8192 sets, and for 8 textures a set on average.
    // The limits 16384 and 65536 are tested again in kept_alloc and must be changed there too.
    kept_pool = pool_new(KEPT_SETS,
                         {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 16384},
                          {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 65536}},
                         "vkCreateDescriptorPool (kept sets)");
    if (!kept_pool) return false;
    kept_clear();
    // One opaque white texel, sampled by any slot without a usable texture. A descriptor can then
    // always be written, and a shader that multiplies by the texture keeps its colour.
    white_tex = gvk_image_new();
    const uint8_t white[4] = {255, 255, 255, 255};
    if (!gvk_image_create(white_tex, 0, GL_RGBA8, 1, 1, 1, 0)) return false;
    return gvk_image_upload(white_tex, GL_RGBA8, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, white);
}

VkDescriptorPool gvk_frame_pool() { return frame_pool; }
uint32_t gvk_white_tex() { return white_tex; }

// Made on the first call and kept. If that failed and left it null, the next call tries again.
VkSampler gvk_default_sampler() {
    if (!default_sampler)
        default_sampler = gvk_sampler_get(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0, 0);
    return default_sampler;
}

void gvk_kept_flush() {
    // The flush comes first because the open frame may have bound kept sets, and resetting the
    // pool makes them invalid.
    gvk_flush();
    if (kept_pool) vkf.vkResetDescriptorPool(gvk_device, kept_pool, 0);
    kept_clear();
}

// A set from the kept pool. The pool's own limits are kept here too, as some drivers hand out sets
// past them.
static VkResult kept_alloc(VkDescriptorSetLayout layout, int buffers, int images, VkDescriptorSet* out) {
    *out = nullptr;
    if (gvk_kept.entries.size() >= (size_t)KEPT_SETS || gvk_kept.buffers + buffers > 16384 ||
        gvk_kept.images + images > 65536)
        return VK_ERROR_OUT_OF_POOL_MEMORY;
    VkDescriptorSetAllocateInfo ai = {};
    ai.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    ai.descriptorPool = kept_pool;
    ai.descriptorSetCount = 1;
    ai.pSetLayouts = &layout;
    VkResult r = vkf.vkAllocateDescriptorSets(gvk_device, &ai, out);
    // Success with a null set is turned into an out-of-pool error, so the caller takes its flush
    // and retry path.
    if (r == VK_SUCCESS && !*out) r = VK_ERROR_OUT_OF_POOL_MEMORY;
    // Counted only on success, so that the totals match the sets really handed out.
    if (r == VK_SUCCESS) {
        gvk_kept.buffers += buffers;
        gvk_kept.images += images;
    }
    return r;
}

// Writes the block and texture descriptors of a set with dynamic uniform buffers. images must hold
// one entry per texture slot of the variant, in the same order.
void gvk_set_write(VkDescriptorSet set, const GpuVariant& v, VkBuffer blocks, const VkDescriptorImageInfo* images) {
    std::vector<VkWriteDescriptorSet> w;
    // The writes keep pointers into this array, so it has to live until vkUpdateDescriptorSets
    // below.
    VkDescriptorBufferInfo bi[2] = {};
    const int sizes[2] = {v.vblock, v.fblock};
    for (int b = 0; b < 2; b++) {
        if (sizes[b] < 0) continue;
        // The offset is 0 because the real one is added at bind time from GvkSetOut. An empty
        // block gets a range of 16, as Vulkan does not accept a range of 0.
        bi[b] = {blocks, 0, (VkDeviceSize)(sizes[b] > 0 ? sizes[b] : 16)};
        VkWriteDescriptorSet x = {};
        x.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        x.dstSet = set;
        x.dstBinding = (uint32_t)b;
        x.descriptorCount = 1;
        x.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
        x.pBufferInfo = &bi[b];
        w.push_back(x);
    }
    for (size_t t = 0; t < v.t_name.size(); t++) {
        VkWriteDescriptorSet x = {};
        x.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        x.dstSet = set;
        x.dstBinding = (uint32_t)v.t_bind[t];
        x.descriptorCount = 1;
        x.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        x.pImageInfo = &images[t];
        w.push_back(x);
    }
    if (!w.empty()) vkf.vkUpdateDescriptorSets(gvk_device, (uint32_t)w.size(), w.data(), 0, nullptr);
}

// A new kept set for a program, written from its key: three words a texture slot (image slot id,
// generation, sampler). Sets *flushed when the pool ran out and the frame was flushed.
static VkDescriptorSet kept_set_new(uint32_t prog, const std::vector<uint64_t>& key, int* flushed) {
    const GvkProgram& p = gvk_programs[prog];
    const GpuVariant& v = *p.variant;
    const int nb = (v.vblock >= 0) + (v.fblock >= 0), ni = (int)v.t_name.size();
    VkDescriptorSet set = nullptr;
    VkResult r = kept_alloc(p.set_layout, nb, ni, &set);
    // One retry after emptying the pool. If that fails as well, the set cannot be had and null is
    // returned.
    if (r != VK_SUCCESS) {
        gvk_kept_flush();
        *flushed = 1;
        r = kept_alloc(p.set_layout, nb, ni, &set);
        if (r != VK_SUCCESS) {
            gvk_kept_flush();
            gvk_fail("vkAllocateDescriptorSets (kept sets)", r);
            return nullptr;
        }
    }
    size_t nt = v.t_name.size();
    std::vector<VkDescriptorImageInfo> images(nt);
    for (size_t t = 0; t < nt; t++) {
        // The view comes from the slot id itself, never from a packed word.
        uint64_t id = key[t * 3];
        images[t] = {reinterpret_cast<VkSampler>((uintptr_t)key[t * 3 + 2]), gvk_images[(size_t)id].view,
                     VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    }
    gvk_set_write(set, v, gvk_buffers[gvk_ring.buffer].buffer, images.data());
    // The entry stores where its words start in the shared key array. Their number is not stored,
    // since it follows from the program's texture count.
    GvkKeptEntry e = {set, gvk_kept.keys.size(), -1};
    gvk_kept.keys.insert(gvk_kept.keys.end(), key.begin(), key.end());
    // New entries go to the front of the program's chain. Programs from 4096 on have no chain, so
    // their sets are never found again, though they still count towards the pool's limits.
    if (prog < 4096) {
        e.next = gvk_kept.head[prog];
        gvk_kept.head[prog] = (int)gvk_kept.entries.size();
    }
    gvk_kept.entries.push_back(e);
    gvk_prof.kept_sets++;
    return set;
}

// The texture a sampler slot samples and its sampler: bound by name, else the unit's texture, else
// the white texture.
static void slot_texture(const GvkUniformState& u, size_t t, const int32_t* shadow, int fields, int count, int plain,
                         uint64_t* id, VkSampler* smp) {
    int tex = u.tex[t];
    // The stored unit is one-based: unit 4 is kept as 5 and read from index 4. Values outside 1 to
    // 32 leave the slot without a texture.
    if (tex < 1 && u.unit[t] >= 1 && u.unit[t] <= 32) {
        size_t unit = (size_t)(u.unit[t] - 1);
        tex = unit < gpu_tex_units.unit.size() ? gpu_tex_units.unit[unit] : -1;
    }
    // Covers an unset slot, an id out of range and a texture whose image does not exist; all of
    // them sample white.
    if (tex <= 0 || tex >= gvk_image_count() || !gvk_image_exists((uint32_t)tex)) {
        *id = white_tex;
        *smp = gvk_default_sampler();
        return;
    }
    *id = (uint64_t)tex;
    VkSampler s = nullptr;
    // The shadow table has one row of fields ints per texture, so texture 3 starts at 3 * fields.
    // The white texture and ids beyond the table use the default sampler, as does a failed sampler
    // lookup.
    if ((uint32_t)tex != white_tex && tex < count && shadow) {
        const int32_t* r = shadow + (size_t)tex * (size_t)fields;
        s = gvk_sampler_for_texture(tex, r[5], r[6], r[7], r[8], r[9], plain ? 0 : r[11]);
    }
    *smp = s ? s : gvk_default_sampler();
}

// Builds the words that decide whether a kept set can be used again. It returns false without a
// program state or before gvk_descriptors_init has made the white texture.
bool gvk_set_key(uint32_t prog, const int32_t* shadow, int fields, int count, std::vector<uint64_t>* key) {
    GvkUniformState* u = ustate(prog);
    if (!u || !white_tex) return false;
    const GvkProgram& p = gvk_programs[prog];
    const size_t nt = p.variant->t_name.size();
    key->assign(nt * 3, 0);
    for (size_t t = 0; t < nt; t++) {
        VkSampler smp = nullptr;
        // The generation changes the key when an image is made anew in the same slot; without it,
        // a kept set with the old view would match.
        slot_texture(*u, t, shadow, fields, count, p.plain_filter, &(*key)[t * 3], &smp);
        (*key)[t * 3 + 1] = gvk_images[(size_t)(*key)[t * 3]].generation;
        (*key)[t * 3 + 2] = (uint64_t)reinterpret_cast<uintptr_t>(smp);
    }
    return true;
}

// Finds or makes the set for the program's present textures, then places its blocks in the ring.
// True with out->flushed set means there is no set yet: the caller must begin rendering again and
// repeat the call.
bool gvk_descriptor_set(uint32_t prog, const int32_t* shadow, int fields, int count, GvkSetOut* out) {
    out->flushed = 0;
    out->n_offsets = 0;
    std::vector<uint64_t> key;
    if (!gvk_set_key(prog, shadow, fields, count, &key)) return false;
    GvkUniformState* u = ustate(prog);
    const GvkProgram& p = gvk_programs[prog];
    const GpuVariant& v = *p.variant;
    VkDescriptorSet set = nullptr;
    if (prog < 4096 && !gvk_kept.head.empty()) {
        // Walks the program's chain, newest entry first, comparing whole keys. A program without
        // textures has an empty key, so its first entry fits.
        for (int e = gvk_kept.head[prog]; e >= 0; e = gvk_kept.entries[(size_t)e].next) {
            const GvkKeptEntry& k = gvk_kept.entries[(size_t)e];
            if (key.empty() || memcmp(&gvk_kept.keys[k.key_at], key.data(), key.size() * 8) == 0) {
                set = k.set;
                break;
            }
        }
    }
    if (!set) {
        set = kept_set_new(prog, key, &out->flushed);
        if (!set) return false;
        // The flush emptied the ring and ended the command buffer: the caller begins the draw again
        // and asks once more, and the blocks are placed in the new frame.
        if (out->flushed) return true;
    }
    // Ring offsets are good for one frame only, so an unchanged block is pushed again when the
    // frame counter has moved on. Within a frame, an unchanged block keeps its offset and costs no
    // copy.
    if (u->dirty || u->frame != gvk_frame.counter) {
        const int sizes[2] = {v.vblock, v.fblock};
        const std::vector<uint8_t>* blocks[2] = {&u->vblock, &u->fblock};
        uint32_t* offs[2] = {&u->voff, &u->foff};
        for (int b = 0; b < 2; b++) {
            // An empty block has no bytes to push, but its binding still gets an offset below.
            if (sizes[b] <= 0 || blocks[b]->empty()) continue;
            int64_t o = gvk_ring_push(blocks[b]->data(), sizes[b]);
            if (o < 0) {
                printf("r3d: vulkan: the frame's uniform ring is full\n");
                return false;
            }
            *offs[b] = (uint32_t)o;
        }
        // Cleared only after both pushes worked, so a full ring leaves the state dirty and the
        // next draw tries again.
        u->dirty = 0;
        u->frame = gvk_frame.counter;
    }
    out->set = set;
    // Vulkan takes dynamic offsets in binding order, one per dynamic binding: vertex block at 0,
    // then fragment block at 1. The tests match the ones used for the layout, so the count agrees
    // with it.
    if (v.vblock >= 0) out->offsets[out->n_offsets++] = u->voff;
    if (v.fblock >= 0) out->offsets[out->n_offsets++] = u->foff;
    gvk_buffer_used(gvk_ring.buffer);
    return true;
}

// Runs a compute program with a set made for this one call. buffers holds n_buffers ids for
// bindings 1 and up; a bad id, a program without a compute pipeline or a missing state makes the
// call do nothing.
void gvk_program_dispatch(uint32_t prog, const uint32_t* buffers, int x, int y, int z) {
    if (prog < 1 || prog >= gvk_programs.size() || !gvk_programs[prog].compute) return;
    const GvkProgram& p = gvk_programs[prog];
    GvkUniformState* u = ustate(prog);
    if (!u || !white_tex || !gvk_compute_buffers_ok(prog, buffers, p.n_buffers)) return;
    // Vulkan does not allow a dispatch inside rendering. Ending it also moves the attachments back
    // to the shader-read layout in which the textures below are sampled.
    gvk_rendering_end();
    VkCommandBuffer cmd = gvk_frame_cmd();
    if (!cmd) return;
    const GpuVariant& v = *p.variant;
    VkDescriptorSet set = gvk_frame_set(p.set_layout, "compute program");
    if (!set) return;
    // One more than the buffers, so that bi[i] belongs to binding i and bi[0] to the uniform
    // block.
    const size_t nt = v.t_name.size(), nb = (size_t)p.n_buffers + 1;
    std::vector<VkDescriptorBufferInfo> bi(nb);
    std::vector<VkDescriptorImageInfo> images(nt);
    std::vector<VkWriteDescriptorSet> w;
    // The reference points into w and is valid only until the next push, so callers set the info
    // pointer in the same statement.
    auto write = [&](uint32_t binding, int32_t type) -> VkWriteDescriptorSet& {
        VkWriteDescriptorSet x = {};
        x.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        x.dstSet = set;
        x.dstBinding = binding;
        x.descriptorCount = 1;
        x.descriptorType = type;
        w.push_back(x);
        return w.back();
    };
    if (v.vblock >= 0) {
        // Pushed on every dispatch, without a look at the dirty flag, because the offset is
        // written into this call's own set.
        int64_t off = gvk_ring_push(u->vblock.data(), v.vblock > 0 ? v.vblock : 0);
        if (off < 0) {
            printf("r3d: vulkan: the frame's uniform ring is full\n");
            return;
        }
        bi[0] = {gvk_buffers[gvk_ring.buffer].buffer, (VkDeviceSize)off, (VkDeviceSize)(v.vblock > 0 ? v.vblock : 16)};
        gvk_buffer_used(gvk_ring.buffer);
    }
    for (int i = 1; i <= p.n_buffers; i++) {
        const uint32_t id = buffers[i - 1];
        bi[(size_t)i] = {gvk_buffers[id].buffer, 0, (VkDeviceSize)gvk_buffers[id].size};
        gvk_buffer_used(id);
    }
    const int ntex = (int)(gpu_tex_shadow.size() / TEXS_FIELDS);
    for (size_t t = 0; t < nt; t++) {
        uint64_t id = 0;
        VkSampler smp = nullptr;
        slot_texture(*u, t, gpu_tex_shadow.data(), TEXS_FIELDS, ntex, p.plain_filter, &id, &smp);
        images[t] = {smp, gvk_images[(size_t)id].view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    }
    // The writes point into bi and images, which no longer grow.
    if (v.vblock >= 0) write(0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER).pBufferInfo = &bi[0];
    for (int i = 1; i <= p.n_buffers; i++) write((uint32_t)i, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER).pBufferInfo = &bi[(size_t)i];
    for (size_t t = 0; t < nt; t++)
        write((uint32_t)v.t_bind[t], VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER).pImageInfo = &images[t];
    vkf.vkUpdateDescriptorSets(gvk_device, (uint32_t)w.size(), w.data(), 0, nullptr);
    gvk_dispatch_record(cmd, p.compute, p.layout, set, x, y, z);
}

// ---- Back buffer and framebuffers ------------------------------------------------------------------

bool gvk_backbuffer_new(int w, int h) {
    if (!gvk_backbuffer.color) gvk_backbuffer.color = gvk_image_new();
    if (!gvk_backbuffer.depth) gvk_backbuffer.depth = gvk_image_new();
    fb_colors_ensure();
    gvk_flush();  // the old images may still be in the open frame
    gvk_backbuffer.w = w;
    gvk_backbuffer.h = h;
    // The viewport is set to the whole new size, as one left from the old size would no longer
    // fit.
    gvk_viewport_rec = {0, 0, w, h};
    if (!gvk_image_create(gvk_backbuffer.color, 0, (uint32_t)gvk_backbuffer_gl_format(), w, h, 1, 0)) return false;
    return gvk_image_create(gvk_backbuffer.depth, 0, GL_DEPTH_COMPONENT32F, w, h, 1, 0);
}

int gvk_backbuffer_gl_format() { return gvk_backbuffer_format(); }

// One colour attachment is the default until gvk_fb_color_count says otherwise.
static void fb_colors_ensure() {
    if (gvk_fb_colors.empty()) gvk_fb_colors.assign(4096, 1);
}

// Clears asked for and nothing drawn: an empty rendering makes them happen on the attachments as
// they stand now.
static void pending_clears_now() {
    if (gvk_pending_clear && !gvk_pass.active && gvk_device) gvk_rendering_begin();
}

// Ids from 4096 on are not stored; gvk_fb_attachments takes them to have one colour attachment.
void gvk_fb_color_count(uint32_t fb, int n) {
    fb_colors_ensure();
    if (fb >= 4096) return;
    // The bound framebuffer's attachment list changes: clears already asked for keep to the old one.
    if ((int)fb == gvk_fb_bound && gvk_fb_colors[fb] != n) {
        pending_clears_now();
        gvk_rendering_end();
    }
    gvk_fb_colors[fb] = n;
}

void gvk_fb_forget(uint32_t fb) {
    // The open rendering is ended while its attachments are still recorded.
    if ((int)fb == gvk_fb_bound) gvk_rendering_end();
    fb_colors_ensure();
    if (fb < 4096) gvk_fb_colors[fb] = 1;
    // Ids with bit 28 set have no row in the shadow table and must not reach gpu_fb_slot;
    // gvk_fb_attachments and gvk_fb_image use the same test.
    int s = (fb & (1u << 28)) ? -1 : gpu_fb_slot((int)fb);
    // A zeroed row means no attachments, so an id used again does not inherit the old ones.
    if (s >= 0) memset(&gpu_fb_shadow[(size_t)s], 0, sizeof(int32_t) * FBS_FIELDS);
}

// A view fit for an attachment: one mip level and one layer. layer1 counts from 1, so 3 means
// array layer 2, while 0 means the first layer. Returns null if the image does not exist or the
// view cannot be made.
VkImageView gvk_image_view(uint32_t slot, int layer1) {
    if (!gvk_image_exists(slot)) return nullptr;
    const GvkImage& im = gvk_images[slot];
    // An image with one level and one layer already has such a view, so none is made.
    if (layer1 <= 0 && im.mips <= 1 && im.layers <= 1) return im.view;
    std::string key = std::to_string(slot) + ":" + std::to_string(im.generation) + ":" + std::to_string(layer1 > 0 ? layer1 : 0);
    auto it = layer_views.find(key);
    if (it != layer_views.end()) return it->second;
    VkImageViewCreateInfo vi = {};
    vi.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    vi.image = im.image;
    vi.viewType = VK_IMAGE_VIEW_TYPE_2D;
    vi.format = im.vk_format;
    bool depth = gvk_is_depth_format(im.gl_format);
    vi.subresourceRange = {depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT, 0, 1,
                           (uint32_t)(layer1 > 0 ? layer1 - 1 : 0), 1};
    VkImageView v = nullptr;
    if (vkf.vkCreateImageView(gvk_device, &vi, nullptr, &v) != VK_SUCCESS) return nullptr;
    layer_views[key] = v;
    gvk_views_made++;
    return v;
}

// Moves mip level 0 between layouts. With layer1 above 0 just that layer is moved, so 3 touches
// layer 2; with 0 all layers are moved.
void gvk_attachment_barrier(VkCommandBuffer cmd, uint32_t slot, int layer1, int depth, VkImageLayout from,
                            VkImageLayout to) {
    if (!gvk_image_exists(slot)) return;
    GvkImage& im = gvk_images[slot];
    if (to != VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL) im.mips_ready = 0;  // drawn into: the chain is stale
    gvk_range_barrier(cmd, im.image,
                      {depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT, 0, 1,
                       (uint32_t)(layer1 > 0 ? layer1 - 1 : 0), layer1 > 0 ? 1u : (uint32_t)im.layers},
                      from, to);
}

// Fills the attachment part of a pass from the framebuffer's shadow row. Attachments that are not
// set or whose image is gone are left out, which can leave a pass without colour or depth.
void gvk_fb_attachments(int fb, GvkPass* p) {
    p->ncol = 0;
    p->depth = 0;
    p->depth_layer = 0;
    // Framebuffer 0 is the back buffer and has no row in the shadow table.
    if (fb == 0) {
        p->color[0] = gvk_backbuffer.color;
        p->color_layer[0] = 0;
        p->ncol = 1;
        p->depth = gvk_backbuffer.depth;
        return;
    }
    if (fb < 0 || (fb & (1 << 28))) return;
    int s = gpu_fb_slot(fb);
    if (s < 0) return;
    const int32_t* r = &gpu_fb_shadow[(size_t)s];
    fb_colors_ensure();
    // The second colour attachment is used only when the count asks for it, even if the row still
    // names one.
    int want = fb < 4096 ? gvk_fb_colors[(size_t)fb] : 1;
    if (want >= 1 && r[FBS_COLOR0] > 0 && gvk_image_exists((uint32_t)r[FBS_COLOR0])) {
        p->color[p->ncol] = (uint32_t)r[FBS_COLOR0];
        p->color_layer[p->ncol++] = r[FBS_COLOR_LAYER];
    }
    if (want >= 2 && r[FBS_COLOR1] > 0 && gvk_image_exists((uint32_t)r[FBS_COLOR1])) {
        p->color[p->ncol] = (uint32_t)r[FBS_COLOR1];
        p->color_layer[p->ncol++] = 0;
    }
    if (r[FBS_DEPTH] > 0 && gvk_image_exists((uint32_t)r[FBS_DEPTH])) {
        p->depth = (uint32_t)r[FBS_DEPTH];
        p->depth_layer = r[FBS_DEPTH_LAYER];
    }
}

// Opens rendering on the bound framebuffer unless it is open already. Between passes the
// attachments rest in the shader-read layout: this function moves them out of it and
// gvk_rendering_end moves them back. Code that breaks this rule makes the next barrier name a
// wrong old layout.
bool gvk_rendering_begin() {
    if (gvk_pass.active) return true;
    VkCommandBuffer cmd = gvk_frame_cmd();
    if (!cmd) return false;
    GvkPass p = {};
    gvk_fb_attachments(gvk_fb_bound, &p);
    VkRenderingAttachmentInfo ca[2] = {};
    VkRenderingAttachmentInfo da = {};
    int w = 0, h = 0;
    p.samples = 1;
    p.cfmt = VK_FORMAT_UNDEFINED;
    for (int i = 0; i < p.ncol; i++) {
        const GvkImage& im = gvk_images[p.color[i]];
        gvk_attachment_barrier(cmd, p.color[i], p.color_layer[i], 0, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                               VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
        ca[i].sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
        ca[i].imageView = gvk_image_view(p.color[i], p.color_layer[i]);
        ca[i].imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
        // A pending clear becomes the load op; otherwise the old contents are loaded, since a pass
        // may be ended and opened again in the middle of a picture.
        ca[i].loadOp = (gvk_pending_clear & GL_COLOR_BUFFER_BIT) ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
        ca[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        memcpy(ca[i].clearValue.color.float32, gvk_clear_rgba, sizeof gvk_clear_rgba);
        // The first attachment sets the size of the pass; depth does so only when there is no
        // colour.
        if (!w) {
            w = im.width;
            h = im.height;
        }
        p.cfmt = im.vk_format;
        // Vulkan wants the same sample count on all attachments here, so it does not matter which
        // one is read last. The pipeline is later chosen with this count.
        p.samples = im.samples > 1 ? im.samples : 1;
    }
    if (p.depth) {
        const GvkImage& im = gvk_images[p.depth];
        gvk_attachment_barrier(cmd, p.depth, p.depth_layer, 1, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                               VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL);
        da.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
        da.imageView = gvk_image_view(p.depth, p.depth_layer);
        da.imageLayout = VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL;
        da.loadOp = (gvk_pending_clear & GL_DEPTH_BUFFER_BIT) ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
        da.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        da.clearValue.depthStencil.depth = 1.0f;
        if (!w) {
            w = im.width;
            h = im.height;
        }
        p.samples = im.samples > 1 ? im.samples : 1;
    }
    p.dfmt = p.depth ? gvk_images[p.depth].vk_format : VK_FORMAT_UNDEFINED;
    p.w = w;
    p.h = h;
    // Reset only now, after the colour and depth load ops have read it.
    gvk_pending_clear = 0;
    VkRenderingInfo ri = {};
    ri.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
    ri.renderArea = {{0, 0}, {(uint32_t)w, (uint32_t)h}};
    ri.layerCount = 1;
    ri.colorAttachmentCount = (uint32_t)p.ncol;
    ri.pColorAttachments = ca;
    ri.pDepthAttachment = p.depth ? &da : nullptr;
    vkf.vkCmdBeginRendering(cmd, &ri);
    p.active = 1;
    gvk_pass = p;
    return true;
}

// Works from the attachments saved in gvk_pass and not from the framebuffer's row, so the images
// moved back are the ones that were moved out, even if the row has changed since.
void gvk_rendering_end() {
    if (!gvk_pass.active) return;
    VkCommandBuffer cmd = gvk_frame.cmd;
    vkf.vkCmdEndRendering(cmd);
    for (int i = 0; i < gvk_pass.ncol; i++)
        gvk_attachment_barrier(cmd, gvk_pass.color[i], gvk_pass.color_layer[i], 0,
                               VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    if (gvk_pass.depth)
        gvk_attachment_barrier(cmd, gvk_pass.depth, gvk_pass.depth_layer, 1, VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL,
                               VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    gvk_pass.active = 0;
}

// Clears asked for on the old framebuffer are carried out before the switch; otherwise they would
// land on the new one.
void gvk_fb_bind(uint32_t fb) {
    if ((int)fb == gvk_fb_bound) return;
    pending_clears_now();
    gvk_rendering_end();
    gvk_fb_bound = (int)fb;
}

// Outside rendering the bits are only noted, which lets the next pass clear through its load op.
// Inside rendering the clear is recorded at once, to keep its place among the draws.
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
    // The rectangle is the whole pass, one layer deep, just as a load op clear would cover it.
    VkClearRect r = {{{0, 0}, {(uint32_t)gvk_pass.w, (uint32_t)gvk_pass.h}}, 0, 1};
    vkf.vkCmdClearAttachments(gvk_frame.cmd, (uint32_t)ca.size(), ca.data(), 1, &r);
}

void gvk_clear_color(float r, float g, float b, float a) {
    // A colour clear still pending takes the colour it was asked with.
    const float c[4] = {r, g, b, a};
    if ((gvk_pending_clear & GL_COLOR_BUFFER_BIT) && memcmp(c, gvk_clear_rgba, sizeof c) != 0) {
        // The empty rendering uses up the pending clear with the old colour, and it must be ended
        // so that later clears can be deferred again.
        pending_clears_now();
        gvk_rendering_end();
    }
    gvk_clear_rgba[0] = r;
    gvk_clear_rgba[1] = g;
    gvk_clear_rgba[2] = b;
    gvk_clear_rgba[3] = a;
}

// These three only record values; gvk_viewport_apply puts them into the command buffer at each
// draw.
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
        // Vulkan refuses a negative scissor offset; the part left of or below the target is cut.
        int x = gvk_scissor_rec.x > 0 ? gvk_scissor_rec.x : 0, y = gvk_scissor_rec.y > 0 ? gvk_scissor_rec.y : 0;
        // The size shrinks by what was cut from the offset: x = -10 with width 100 becomes x = 0
        // with width 90. With x = -50 and width 30 the result is -20, which is raised to 0 and
        // draws nothing.
        int w = gvk_scissor_rec.w - (x - gvk_scissor_rec.x), h = gvk_scissor_rec.h - (y - gvk_scissor_rec.y);
        sc = {{x, y}, {(uint32_t)(w > 0 ? w : 0), (uint32_t)(h > 0 ? h : 0)}};
    } else {
        // With the scissor off, the whole pass is used, as the pipeline still expects a scissor to
        // be set.
        sc = {{0, 0}, {(uint32_t)gvk_pass.w, (uint32_t)gvk_pass.h}};
    }
    vkf.vkCmdSetScissor(cmd, 0, 1, &sc);
}

// Returns 1 for slot 0 and for a slot past the table, so the result can be compared without
// further tests.
int gvk_image_samples(uint32_t slot) {
    if (slot == 0 || slot >= gvk_images.size()) return 1;
    return gvk_images[slot].samples > 1 ? gvk_images[slot].samples : 1;
}

// Gives the slot of a framebuffer's depth or first colour image, or 0 when there is none. It does
// not test whether the image exists; gvk_copy_image does.
uint32_t gvk_fb_image(int fb, int depth) {
    if (fb == 0) return depth ? gvk_backbuffer.depth : gvk_backbuffer.color;
    if (fb < 0 || (fb & (1 << 28))) return 0;
    int s = gpu_fb_slot(fb);
    if (s < 0) return 0;
    int32_t v = gpu_fb_shadow[(size_t)s + (depth ? FBS_DEPTH : FBS_COLOR0)];
    return v > 0 ? (uint32_t)v : 0;
}

// Resolves through a rendering that draws nothing: the resolve happens when it ends. This way
// serves depth as well, which vkCmdResolveImage does not. No other rendering may be open on the
// command buffer.
void gvk_resolve(VkCommandBuffer cmd, uint32_t src, uint32_t dst, int depth, int w, int h) {
    if (!gvk_image_exists(src) || !gvk_image_exists(dst)) return;
    VkImageLayout l = depth ? VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL : VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    gvk_attachment_barrier(cmd, src, 0, depth, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, l);
    gvk_attachment_barrier(cmd, dst, 0, depth, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, l);
    VkRenderingAttachmentInfo a = {};
    a.sType = VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO;
    a.imageView = gvk_image_view(src, 0);
    a.imageLayout = l;
    // Colour samples are averaged. Depth takes sample 0, the one depth mode that every Vulkan
    // device has to support.
    a.resolveMode = depth ? VK_RESOLVE_MODE_SAMPLE_ZERO_BIT : VK_RESOLVE_MODE_AVERAGE_BIT;
    a.resolveImageView = gvk_image_view(dst, 0);
    a.resolveImageLayout = l;
    // Loading keeps the samples already in src; nothing is drawn that could supply them.
    a.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    a.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    VkRenderingInfo ri = {};
    ri.sType = VK_STRUCTURE_TYPE_RENDERING_INFO;
    ri.renderArea = {{0, 0}, {(uint32_t)w, (uint32_t)h}};
    ri.layerCount = 1;
    if (depth) {
        ri.pDepthAttachment = &a;
    } else {
        ri.colorAttachmentCount = 1;
        ri.pColorAttachments = &a;
    }
    vkf.vkCmdBeginRendering(cmd, &ri);
    vkf.vkCmdEndRendering(cmd);
    gvk_attachment_barrier(cmd, src, 0, depth, l, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    gvk_attachment_barrier(cmd, dst, 0, depth, l, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
}

// Copies level 0, layer 0 from the origin, w by h. Both images must be in the shader-read layout
// with no rendering open, and they are left in that layout. Missing images and a copy onto itself
// do nothing.
void gvk_copy_image(VkCommandBuffer cmd, uint32_t src, uint32_t dst, int depth, int w, int h) {
    if (!gvk_image_exists(src) || !gvk_image_exists(dst) || src == dst) return;
    // A plain copy needs equal sample counts, so several samples into one goes through the
    // resolve.
    if (gvk_image_samples(src) > 1 && gvk_image_samples(dst) == 1) {
        gvk_resolve(cmd, src, dst, depth, w, h);
        return;
    }
    const GvkImage& a = gvk_images[src];
    GvkImage& b = gvk_images[dst];
    // Level 0 is about to change, so smaller mip levels made from it no longer match.
    b.mips_ready = 0;
    gvk_image_barrier(cmd, a.image, depth, 0, 1, (uint32_t)a.layers, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    gvk_image_barrier(cmd, b.image, depth, 0, 1, (uint32_t)b.layers, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    VkFlags aspect = depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
    // vkCmdCopyImage moves raw bits, which is right only if both sides read them alike; unequal
    // colour formats need the converting blit. Depth takes the copy in every case.
    if (a.vk_format == b.vk_format || depth) {
        VkImageCopy c = {};
        c.srcSubresource = {aspect, 0, 0, 1};
        c.dstSubresource = {aspect, 0, 0, 1};
        c.extent = {(uint32_t)w, (uint32_t)h, 1};
        vkf.vkCmdCopyImage(cmd, a.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, b.image,
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &c);
    } else {
        // Colour formats that differ convert as GL's blit does: same region, nearest, no scaling.
        VkImageBlit bl = {};
        bl.srcSubresource = {aspect, 0, 0, 1};
        bl.dstSubresource = {aspect, 0, 0, 1};
        bl.srcOffsets[1] = {w, h, 1};
        bl.dstOffsets[1] = {w, h, 1};
        vkf.vkCmdBlitImage(cmd, a.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, b.image,
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &bl, VK_FILTER_NEAREST);
    }
    gvk_image_barrier(cmd, a.image, depth, 0, 1, (uint32_t)a.layers, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    gvk_image_barrier(cmd, b.image, depth, 0, 1, (uint32_t)b.layers, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
}

void gvk_blit(int w, int h, uint32_t mask) {
    // Copies are not allowed inside rendering, and ending it brings the attachments into the
    // layout gvk_copy_image starts from.
    gvk_rendering_end();
    VkCommandBuffer cmd = gvk_frame_cmd();
    if (!cmd) return;
    if (mask & GL_COLOR_BUFFER_BIT) gvk_copy_image(cmd, gvk_fb_image(gpu_blit_src, 0), gvk_fb_image(gpu_blit_dst, 0), 0, w, h);
    if (mask & GL_DEPTH_BUFFER_BIT) gvk_copy_image(cmd, gvk_fb_image(gpu_blit_src, 1), gvk_fb_image(gpu_blit_dst, 1), 1, w, h);
}

// ---- Draws ---------------------------------------------------------------------------------------

static void draw_record(uint32_t prog, const Mesh* mesh, const GvkState& s, int first, int count, int instances,
                        const GvkIndirectArgs* ind, const int* tasks) {
    const GpuVariant* v = gvk_program_variant(prog);
    if (!v || !gvk_programs[prog].layout) return;
    bool prof = gvk_prof_on();
    uint64_t t0 = prof ? clock_us() : 0;
    // Rendering is opened before the pipeline is looked up, because the pipeline depends on the
    // attachment formats and sample count in gvk_pass. Pending clears therefore happen even if the
    // draw is skipped.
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
    // Read after gvk_rendering_begin, which is what makes sure a command buffer is open.
    VkCommandBuffer cmd = gvk_frame.cmd;
    gvk_pipeline_bind(cmd, pipe, s);
    gvk_viewport_apply(cmd);
    GvkSetOut so = {};
    const int ntex = (int)(gpu_tex_shadow.size() / TEXS_FIELDS);
    if (!gvk_descriptor_set(prog, gpu_tex_shadow.data(), TEXS_FIELDS, ntex, &so)) return;
    if (so.flushed) {
        // The kept pool ran out and the frame was flushed: the draw begins again in the new frame
        // command buffer, and its blocks go into the new frame's ring.
        if (!gvk_rendering_begin()) return;
        cmd = gvk_frame.cmd;
        gvk_pipeline_bind(cmd, pipe, s);
        gvk_viewport_apply(cmd);
        // A second flush in a row gives up on the draw, so this cannot loop.
        if (!gvk_descriptor_set(prog, gpu_tex_shadow.data(), TEXS_FIELDS, ntex, &so) || so.flushed) return;
    }
    uint64_t t2 = prof ? clock_us() : 0;
    if (prof) gvk_prof.us_sets += t2 - t1;
    // The set stays the same between draws with the same textures; the offsets select the blocks
    // of this draw.
    vkf.vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, gvk_programs[prog].layout, 0, 1, &so.set,
                                (uint32_t)so.n_offsets, so.offsets);
    if (gvk_warm_noting) gvk_warm_note(prog, mesh, s);
    GvkVertexInput in = gvk_vertex_input(mesh, *v);
    std::vector<VkBuffer> bufs;
    std::vector<VkDeviceSize> offs;
    // The position in the list is the binding number, so the order from gvk_vertex_input must be
    // kept.
    for (int32_t b : in.buffers) {
        uint32_t id = (uint32_t)b;
        VkBuffer vb = id < gvk_buffers.size() ? gvk_buffers[id].buffer : nullptr;
        if (!vb) return;  // a slot without a buffer draws nothing
        bufs.push_back(vb);
        offs.push_back(0);
        gvk_buffer_used(id);
    }
    // A buffer from gvk_zero_buffer is added last, after the mesh's own buffers, and so takes the
    // next binding number.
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
            // With a count buffer the GPU reads the number of draws and draw_count is its upper
            // limit; without one, or without device support, exactly draw_count commands run. The
            // stride of 20 is the five 32-bit fields of an indexed indirect command.
            if (cb && gvk_indirect_count) {
                gvk_buffer_used(ind->count_buffer);
                vkf.vkCmdDrawIndexedIndirectCount(cmd, args, ind->offset, cb, ind->count_offset,
                                                  (uint32_t)ind->draw_count, 20);
            } else {
                vkf.vkCmdDrawIndexedIndirect(cmd, args, ind->offset, (uint32_t)ind->draw_count, 20);
            }
        } else {
            // A count of 0 or less means the whole mesh.
            vkf.vkCmdDrawIndexed(cmd, count > 0 ? (uint32_t)count : mesh->count, (uint32_t)instances, (uint32_t)first,
                                 0, 0);
        }
    } else {
        // Without a mesh the count has to come from the caller; 0 then draws nothing.
        vkf.vkCmdDraw(cmd, count > 0 ? (uint32_t)count : (mesh ? mesh->count : 0), (uint32_t)instances,
                      (uint32_t)first, 0);
    }
    if (prof) {
        // Measured from t0, so it includes the pipeline and set times added above. Draws that
        // returned early are not counted here, which is how draws_made can fall behind
        // draws_asked.
        gvk_prof.us_inside += clock_us() - t0;
        gvk_prof.draws_made++;
    }
}

// The common way in for the draw calls below: it adds the current program and a snapshot of the
// render state, so one draw is recorded from one consistent state.
static void draw_entry(const Mesh* mesh, int first, int count, int instances, const GvkIndirectArgs* ind,
                       const int* tasks) {
    if (gvk_prof_on()) gvk_prof.draws_asked++;
    if (gvk_fb_bound > 0 && !(gvk_fb_bound & (1 << 28))) gpu_fb_slot(gvk_fb_bound);
    draw_record(gpu_program_cur, mesh, gvk_state_snapshot(), first, count, instances, ind, tasks);
}

void gvk_draw(const Mesh* mesh, int first, int count, int instances) {
    draw_entry(mesh, first, count, instances, nullptr, nullptr);
}

void gvk_draw_indirect(const Mesh* mesh, uint32_t args, uint64_t offset, int draw_count, uint32_t count_buffer,
                       uint64_t count_offset) {
    // Indirect commands are indexed here, so a mesh without an index buffer is refused before
    // anything is recorded.
    if (!mesh || mesh->ebo <= 0 || args == 0 || draw_count <= 0) return;
    GvkIndirectArgs a = {args, offset, draw_count, count_buffer, count_offset};
    // The zeros and the 1 are fillers: first, count and instances come from the argument buffer.
    draw_entry(mesh, 0, 0, 1, &a, nullptr);
}

// Needs both the device feature and the loaded entry point, and at least one group in each
// direction. There is no mesh, as the shader produces its own vertices.
void gvk_draw_mesh_tasks(int x, int y, int z) {
    if (x <= 0 || y <= 0 || z <= 0 || !gvk_mesh_shaders || !vkf.vkCmdDrawMeshTasksEXT) return;
    // A local array is enough, since draw_record reads it before this function returns.
    const int t[3] = {x, y, z};
    draw_entry(nullptr, 0, 0, 1, nullptr, t);
}
