// Images: every texture and renderbuffer of the GPU layer, in device-local memory, resting in the
// shader-read-only layout between operations; GL formats mapped, pixel data converted, mips blitted.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/threads.h"
#include "render3d/gpu/bc3.h"
#include "render3d/gpu/gl.h"
#include "render3d/vk/gvk.h"

// Keeps the GPU layer's images in a table of slots and moves texels in and out of them.
// gvk_image_create fills a slot and records the image's first transition in setup.cmd, which
// gvk_image_setup_take hands over. Uploads and read-backs pass through the one shared staging
// buffer: the image goes to a transfer layout, is copied, and returns to shader-read-only. Mip
// levels come from the CPU during an upload or from blits later, and mips_ready tells the mipmap
// calls when the first has happened. Freed images go to gvk_dead_image instead of being destroyed
// on the spot.
std::vector<GvkImage> gvk_images;
// A value of 2 or more makes gvk_image_create build multisampled images, which then have a single
// mip level. It applies to each image created while it is set, including those made by
// gvk_image_add_mips.
int gvk_next_samples = 1;
// When nonzero, gvk_pixels_convert swaps the two bytes of 16-bit samples that it copies to 16-bit
// channels.
int gvk_swap_bytes = 0;

// The one staging buffer at hand. gvk_staging_new fills it, and it must be freed or taken before
// the next one is made, since the new handles overwrite the old.
static GvkStaging staging = {nullptr, nullptr, nullptr, 0};

// New images' first layout transitions, recorded as the images are made and submitted ahead of the
// next submission's own commands (an upload, the frame): one submission and one wait less per image.
static struct {
    // Null while no transition is pending. gvk_image_create begins it for the first new image and
    // later images add to it.
    VkCommandBuffer cmd;
    std::vector<VkImage> images;  // the images whose transitions it holds
} setup = {nullptr, {}};

constexpr uint32_t GL_SRGB8_V = 0x8C41, GL_SRGB8_ALPHA8_V = 0x8C43, GL_R16_V = 0x822A, GL_RG8_V = 0x822B;
constexpr uint32_t GL_RG16_V = 0x822C, GL_R32F_V = 0x822E, GL_RG16F_V = 0x822F;

// Links a GL internal format to the Vulkan format that holds it. channels and bytes (per channel)
// describe the texels uploads write, so GL_SRGB8_V has 4 channels although its GL data may bring
// 3, and gvk_pixels_convert adds the fourth.
struct FormatRow {
    uint32_t gl;
    VkFormat vk;
    int channels, bytes;
};
static const FormatRow formats[] = {
    {0x8051, VK_FORMAT_R8G8B8A8_UNORM, 4, 1},            {0x8058, VK_FORMAT_R8G8B8A8_UNORM, 4, 1},
    {0x8059, VK_FORMAT_A2B10G10R10_UNORM_PACK32, 4, 2},  {GL_SRGB8_V, VK_FORMAT_R8G8B8A8_SRGB, 4, 1},
    {GL_SRGB8_ALPHA8_V, VK_FORMAT_R8G8B8A8_SRGB, 4, 1},  {0x8054, VK_FORMAT_R16G16B16A16_UNORM, 4, 2},
    {0x805B, VK_FORMAT_R16G16B16A16_UNORM, 4, 2},        {0x8229, VK_FORMAT_R8_UNORM, 1, 1},
    {GL_R16_V, VK_FORMAT_R16_UNORM, 1, 2},               {GL_RG8_V, VK_FORMAT_R8G8_UNORM, 2, 1},
    {GL_RG16_V, VK_FORMAT_R16G16_UNORM, 2, 2},           {GL_R32F_V, VK_FORMAT_R32_SFLOAT, 1, 4},
    {GL_RG16F_V, VK_FORMAT_R16G16_SFLOAT, 2, 2},         {0x8814, VK_FORMAT_R32G32B32A32_SFLOAT, 4, 4},
    {0x881A, VK_FORMAT_R16G16B16A16_SFLOAT, 4, 2},       {0x881B, VK_FORMAT_R16G16B16A16_SFLOAT, 4, 2},
    {0x81A6, VK_FORMAT_D32_SFLOAT, 1, 4},                {0x8CAC, VK_FORMAT_D32_SFLOAT, 1, 4},
    {0x81A5, VK_FORMAT_D16_UNORM, 1, 2},
    // Blocks and packed texels: no pixel upload or read-back converts into or out of them.
    {0x83F3, VK_FORMAT_BC3_UNORM_BLOCK, 0, 0},           {0x8C3D, VK_FORMAT_E5B9G9R9_UFLOAT_PACK32, 0, 0},
};

// Null for a format not in the table. The lookups built on it turn that into VK_FORMAT_UNDEFINED
// or 0, which image creation and uploads test for.
static const FormatRow* format_row(uint32_t gl) {
    for (const FormatRow& r : formats)
        if (r.gl == gl) return &r;
    return nullptr;
}

VkFormat gvk_format_of_gl(uint32_t gl) {
    const FormatRow* r = format_row(gl);
    return r ? r->vk : VK_FORMAT_UNDEFINED;
}
// Lists the same GL values that the table maps to D32 and D16, and has to be kept in step with it:
// the choice of image aspect, usage and mip count depends on the answer.
bool gvk_is_depth_format(uint32_t gl) { return gl == 0x81A5 || gl == 0x81A6 || gl == 0x8CAC; }
int gvk_format_channels(uint32_t gl) {
    const FormatRow* r = format_row(gl);
    return r ? r->channels : 0;
}
int gvk_format_component_bytes(uint32_t gl) {
    const FormatRow* r = format_row(gl);
    return r ? r->bytes : 0;
}
// Channels per texel in the caller's data, as opposed to the image's. A format not named here
// counts as four channels.
int gvk_gl_channels(uint32_t format) {
    switch (format) {
        case GL_DEPTH_COMPONENT:
        case GL_RED: return 1;
        case GL_RG: return 2;
        case GL_RGB: return 3;
        default: return 4;
    }
}
// Bytes per channel in the caller's data. A type not named here counts as one byte.
int gvk_gl_type_bytes(uint32_t type) {
    switch (type) {
        case GL_UNSIGNED_SHORT:
        case GL_HALF_FLOAT: return 2;
        case GL_UNSIGNED_INT:
        case GL_FLOAT: return 4;
        default: return 1;
    }
}
// Derives the access mask from the layout alone, so callers of the barriers name just two layouts.
// Layouts not listed, such as undefined, give no access: there is nothing to make visible from
// them.
VkFlags64 gvk_layout_access(VkImageLayout layout) {
    switch (layout) {
        case VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL: return VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT;
        case VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL: return VK_ACCESS_2_SHADER_READ_BIT;
        case VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL: return VK_ACCESS_2_TRANSFER_READ_BIT;
        case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL: return VK_ACCESS_2_TRANSFER_WRITE_BIT;
        case VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL:
        case VK_IMAGE_LAYOUT_DEPTH_ATTACHMENT_OPTIMAL: return VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
        default: return VK_ACCESS_2_NONE;
    }
}
// Counts levels by halving the longer side down to 1, level 0 included. For 256x64 the longer side
// takes 8 halvings, giving 9 levels.
int gvk_mip_count(int w, int h) {
    int m = w > h ? w : h;
    int n = 1;
    while (m > 1) {
        m >>= 1;
        n++;
    }
    return n;
}

// Rebiases the exponent from 127 to 15, hence the 112, and cuts the mantissa to 10 bits without
// rounding. 1.0f has exponent 127, so 15 << 10 gives 0x3C00.
uint16_t gvk_half_from_float(uint32_t bits) {
    uint16_t s = (uint16_t)((bits >> 16) & 0x8000);
    int e = (int)((bits >> 23) & 0xFF);
    // Too small for a normal half: the result is a zero with the sign kept, so half denormals are
    // not produced.
    if (e <= 112) return s;
    // From here the rebiased exponent would be 31 or more, so the result is infinity with the sign
    // kept. A float NaN also ends up as infinity.
    if (e >= 143) return (uint16_t)(s | 0x7C00);
    return (uint16_t)(s | ((e - 112) << 10) | ((bits >> 13) & 0x3FF));
}

uint32_t gvk_image_new() {
    // Slot 0 is filled with an empty entry and never handed out, so 0 can stand for no image.
    // Growing the vector may move its entries, so a GvkImage reference must not be held across
    // this call.
    if (gvk_images.empty()) gvk_images.push_back({});
    gvk_images.push_back({});
    return (uint32_t)gvk_images.size() - 1;
}
int gvk_image_count() { return (int)gvk_images.size(); }
bool gvk_image_exists(uint32_t slot) { return slot > 0 && slot < gvk_images.size() && gvk_images[slot].image; }

void gvk_image_barrier(VkCommandBuffer cmd, VkImage image, int depth, uint32_t base_mip, uint32_t mips,
                       uint32_t layers, VkImageLayout from, VkImageLayout to) {
    gvk_range_barrier(cmd, image,
                      {depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT, base_mip, mips, 0, layers}, from, to);
}

// Records one layout change for the given mips and layers. Both stage masks cover all commands, so
// the caller need not know which stage used the image last or will use it next. The from layout
// has to be the one the range is really in, unless it is undefined, which discards the contents.
void gvk_range_barrier(VkCommandBuffer cmd, VkImage image, const VkImageSubresourceRange& range, VkImageLayout from,
                       VkImageLayout to) {
    if (!image) return;
    VkImageMemoryBarrier2 b = {};
    b.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2;
    b.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    b.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    b.srcAccessMask = gvk_layout_access(from);
    b.dstAccessMask = gvk_layout_access(to);
    b.oldLayout = from;
    b.newLayout = to;
    b.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    b.image = image;
    b.subresourceRange = range;
    VkDependencyInfo d = {};
    d.sType = VK_STRUCTURE_TYPE_DEPENDENCY_INFO;
    d.imageMemoryBarrierCount = 1;
    d.pImageMemoryBarriers = &b;
    vkf.vkCmdPipelineBarrier2(cmd, &d);
}

// Makes and maps a host-visible buffer and returns its address, or null on failure with nothing
// left allocated. The memory is coherent, so writes through the pointer need no flush before a
// submission.
void* gvk_staging_new(int64_t size, uint32_t usage) {
    VkBufferCreateInfo ci = {};
    ci.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    // Vulkan does not allow a buffer of size 0, so an empty request becomes 4 bytes.
    ci.size = (VkDeviceSize)(size > 0 ? size : 4);
    ci.usage = usage;
    ci.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (vkf.vkCreateBuffer(gvk_device, &ci, nullptr, &staging.buffer) != VK_SUCCESS) {
        staging.buffer = nullptr;
        return nullptr;
    }
    VkMemoryRequirements req = {};
    vkf.vkGetBufferMemoryRequirements(gvk_device, staging.buffer, &req);
    // The driver's size for the allocation, which may be larger than the size asked for.
    staging.size = (int64_t)req.size;
    staging.memory = gvk_mem_alloc(req, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (!staging.memory || vkf.vkBindBufferMemory(gvk_device, staging.buffer, staging.memory, 0) != VK_SUCCESS ||
        vkf.vkMapMemory(gvk_device, staging.memory, 0, VK_WHOLE_SIZE, 0, &staging.host) != VK_SUCCESS) {
        // A null host tells gvk_staging_drop that the memory was not mapped, so it skips the unmap
        // while still releasing the buffer and any memory.
        staging.host = nullptr;
        gvk_staging_free();
        return nullptr;
    }
    return staging.host;
}

// Releases whatever parts exist, so it also serves a half-made or empty staging buffer. The
// structure is cleared at the end, which makes a second drop harmless. The device must be finished
// with the buffer.
void gvk_staging_drop(GvkStaging* s) {
    if (s->host) vkf.vkUnmapMemory(gvk_device, s->memory);
    if (s->buffer) vkf.vkDestroyBuffer(gvk_device, s->buffer, nullptr);
    if (s->memory) {
        vkf.vkFreeMemory(gvk_device, s->memory, nullptr);
        gvk_live_allocs--;
    }
    *s = {nullptr, nullptr, nullptr, 0};
}

void gvk_staging_free() { gvk_staging_drop(&staging); }

// Passes ownership to the caller and empties the module's own record. A new staging buffer can
// then be made while a submission still reads the old one; the taker releases it with
// gvk_staging_drop.
GvkStaging gvk_staging_take() {
    GvkStaging s = staging;
    staging = {nullptr, nullptr, nullptr, 0};
    return s;
}

void gvk_image_replace_flush(uint32_t slot) {
    // The old image goes once the commands recorded so far, submitted now, are complete; nothing waits.
    if (gvk_image_exists(slot)) gvk_frame_chunk();
}

// Passes the pending transitions to the caller, who has to submit them ahead of any command that
// uses those images. The list is emptied as well, so gvk_image_free no longer sees these images as
// waiting.
VkCommandBuffer gvk_image_setup_take() {
    VkCommandBuffer cmd = setup.cmd;
    setup.cmd = nullptr;
    setup.images.clear();
    return cmd;
}

// Drops the recorded transitions without submitting them, for when the device is being shut down
// or replaced.
void gvk_image_setup_forget() {
    setup.cmd = nullptr;
    setup.images.clear();
}

// Empties the slot but keeps its number valid, so the same slot can be filled again. Slot 0, an
// empty slot and a number past the end are ignored.
void gvk_image_free(uint32_t slot) {
    if (slot >= gvk_images.size()) return;
    GvkImage& im = gvk_images[slot];
    if (!im.image) return;
    // An image is not destroyed under a transition still waiting to be submitted.
    for (VkImage pending : setup.images)
        if (pending == im.image) {
            // The command buffer is empty on purpose: submitting anything sends the waiting
            // transitions ahead of it. One such submission covers the whole setup buffer, so the
            // loop can stop.
            gvk_cmd_submit(gvk_cmd_begin(), 0, 0);
            break;
        }
    // Handed over rather than destroyed, since commands recorded earlier may still use the image.
    // gvk_dead_image_destroy does the actual release.
    gvk_dead_image({im.image, im.view, im.alloc});
    im.image = nullptr;
    im.view = nullptr;
    im.alloc = 0;
    im.mips = 0;
    im.layers = 0;
    im.mips_ready = 0;
    im.vk_format = VK_FORMAT_UNDEFINED;
    // Counts up on every free and every create, so a number noted earlier no longer matches once
    // the slot's image has changed.
    im.generation++;
}

// The view goes before the image it refers to, and the memory last, after the image bound to it is
// gone.
void gvk_dead_image_destroy(const GvkDeadImage& d) {
    vkf.vkDestroyImageView(gvk_device, d.view, nullptr);
    vkf.vkDestroyImage(gvk_device, d.image, nullptr);
    gvk_free(d.alloc);
}

// Replaces whatever the slot holds with a new image, its memory and a view of all its levels and
// layers. Returns 1 on success and 0 on failure. The slot's fields are written only after all
// Vulkan objects exist, and each earlier failure destroys what was made so far in reverse order.
// The contents stay undefined until an upload or a draw.
int gvk_image_create(uint32_t slot, int array, uint32_t ifmt, int w, int h, int layers, int mips) {
    if (slot < 1 || slot >= gvk_images.size() || !gvk_device) return 0;
    VkFormat fmt = gvk_format_of_gl(ifmt);
    if (fmt == VK_FORMAT_UNDEFINED) {
        printf("r3d: vulkan: no image format for GL format %u\n", ifmt);
        return 0;
    }
    // Done after the format check, so an unknown format leaves the old image in place, while a
    // failure further down leaves the slot empty.
    gvk_image_free(slot);
    bool depth = gvk_is_depth_format(ifmt);
    // Depth images get one level even when mips are asked for, which matches the mipmap calls
    // returning early for them.
    uint32_t levels = mips && !depth ? (uint32_t)gvk_mip_count(w, h) : 1u;
    uint32_t samples = 1;
    if (gvk_next_samples >= 2) {
        samples = (uint32_t)gvk_next_samples;
        // Vulkan allows a multisampled image just one mip level.
        levels = 1;
    }
    // Transfer use in both directions is given to every image, because uploads, read-backs, blits
    // between levels and the copy in gvk_image_add_mips all need it.
    VkFlags usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    // Block-compressed and shared-exponent images are sampled only, never drawn into.
    if (fmt != VK_FORMAT_BC3_UNORM_BLOCK && fmt != VK_FORMAT_E5B9G9R9_UFLOAT_PACK32)
        usage |= depth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    VkImageCreateInfo ci = {};
    ci.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    ci.imageType = VK_IMAGE_TYPE_2D;
    ci.format = fmt;
    ci.extent = {(uint32_t)w, (uint32_t)h, 1};
    ci.mipLevels = levels;
    ci.arrayLayers = (uint32_t)layers;
    ci.samples = samples;
    ci.tiling = VK_IMAGE_TILING_OPTIMAL;
    ci.usage = usage;
    ci.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    ci.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    std::string dims = std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(layers);
    VkImage image = nullptr;
    VkResult r = vkf.vkCreateImage(gvk_device, &ci, nullptr, &image);
    if (r != VK_SUCCESS) return gvk_fail(("vkCreateImage " + dims + " format " + std::to_string(fmt)).c_str(), r);
    VkMemoryRequirements req = {};
    vkf.vkGetImageMemoryRequirements(gvk_device, image, &req);
    // The result is a handle in which 0 means failure; the memory and the offset to bind at are
    // looked up from it.
    int32_t a = gvk_alloc(req, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, 1);
    if (!a) {
        vkf.vkDestroyImage(gvk_device, image, nullptr);
        return gvk_fail(("no device memory for a " + dims + " image (" + std::to_string(gvk_live_allocs) +
                         " allocations live)")
                            .c_str(),
                        VK_ERROR_OUT_OF_DEVICE_MEMORY);
    }
    r = vkf.vkBindImageMemory(gvk_device, image, gvk_alloc_memory(a), (VkDeviceSize)gvk_alloc_offset(a));
    if (r != VK_SUCCESS) {
        vkf.vkDestroyImage(gvk_device, image, nullptr);
        gvk_free(a);
        return gvk_fail("vkBindImageMemory", r);
    }
    VkImageViewCreateInfo vi = {};
    vi.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
    vi.image = image;
    vi.viewType = array ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
    vi.format = fmt;
    vi.subresourceRange = {depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT, 0, levels, 0,
                           (uint32_t)layers};
    VkImageView view = nullptr;
    r = vkf.vkCreateImageView(gvk_device, &vi, nullptr, &view);
    if (r != VK_SUCCESS) {
        vkf.vkDestroyImage(gvk_device, image, nullptr);
        gvk_free(a);
        return gvk_fail("vkCreateImageView", r);
    }
    GvkImage& im = gvk_images[slot];
    im.image = image;
    im.view = view;
    im.alloc = a;
    im.mips = (int)levels;
    im.layers = layers;
    im.vk_format = fmt;
    im.width = w;
    im.height = h;
    im.gl_format = ifmt;
    im.generation++;
    im.samples = (int)samples;
    im.array = array ? 1 : 0;
    if (!setup.cmd) setup.cmd = gvk_cmd_begin();
    if (!setup.cmd) return 0;
    gvk_image_barrier(setup.cmd, image, depth, 0, levels, (uint32_t)layers, VK_IMAGE_LAYOUT_UNDEFINED,
                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    setup.images.push_back(image);
    return 1;
}

// Texels of sb bytes as texels of db >= sb bytes (8-bit channels gained are opaque): a plain copy when
// the sizes agree; a large image in bands on a few threads (an RGB photograph of the ground is 16 M
// texels, a height field 64 MB, and the staging pages they land in are new).
static void copy_or_widen(const uint8_t* s, uint8_t* d, int64_t pixels, int sb, int db) {
    // Handles texels a up to but not including b, all measured from the start of both buffers, so
    // separate bands write separate bytes and can run at the same time.
    auto band = [s, d, sb, db](int64_t a, int64_t b) {
        if (sb == db) {
            memcpy(d + a * db, s + a * sb, (size_t)((b - a) * db));
        } else if (sb == 3 && db == 4) {
            for (int64_t p = a; p < b; p++) {
                const uint8_t* in = s + p * 3;
                uint8_t* out = d + p * 4;
                out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
            }
        } else {
            // The general widening: the channels present are copied and the added bytes set to
            // 255. One channel becoming four turns 40 into 40, 255, 255, 255.
            for (int64_t p = a; p < b; p++) {
                memcpy(d + p * db, s + p * sb, (size_t)sb);
                memset(d + p * db + sb, 255, (size_t)(db - sb));
            }
        }
    };
    // Splits the work from 8 MiB of output on. A 2048x1024 image of 4-byte texels is exactly
    // 8388608 bytes and gets 8 bands; smaller ones run as one.
    threads_bands(pixels, pixels * db >= (8 << 20) ? 8 : 1, band);
}

// Turns pixels of sc channels of sb bytes into dc channels of db bytes. Surplus source channels
// are dropped and lacking ones are filled with one, in the form the destination type uses.
// Supported are equal channel sizes and 4-byte floats to halves. The sizes are the same for every
// sample, so an unsupported pair returns 0 at the first one, before anything is written.
int gvk_pixels_convert(const void* src, void* dst, int64_t pixels, int sc, int sb, int dc, int db, uint32_t type) {
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint8_t* d = static_cast<uint8_t*>(dst);
    // The quick path takes identical layouts and 8-bit data that gains channels. 16-bit data that
    // needs its bytes swapped must go through the loop below.
    if ((sc == dc && sb == db && !(sb == 2 && gvk_swap_bytes)) || (sb == 1 && db == 1 && sc < dc)) {
        copy_or_widen(s, d, pixels, sc * sb, dc * db);
        return 1;
    }
    bool half_type = type == GL_HALF_FLOAT || type == GL_FLOAT;
    for (int64_t p = 0; p < pixels; p++) {
        for (int j = 0; j < dc; j++) {
            uint8_t* out = d + (p * dc + j) * db;
            if (j < sc) {
                const uint8_t* in = s + (p * sc + j) * sb;
                if (sb == db) {
                    if (sb == 2 && gvk_swap_bytes) {
                        out[0] = in[1];
                        out[1] = in[0];
                    } else {
                        memcpy(out, in, (size_t)sb);
                    }
                } else if (sb == 4 && db == 2) {
                    uint32_t bits;
                    // Copied byte by byte because the source pointer carries no promise of
                    // alignment.
                    memcpy(&bits, in, 4);
                    uint16_t hbits = gvk_half_from_float(bits);
                    memcpy(out, &hbits, 2);
                } else {
                    printf("r3d: vulkan: no conversion from %d-byte to %d-byte samples\n", sb, db);
                    return 0;
                }
            } else if (db == 4) {
                float one = 1.0f;
                memcpy(out, &one, 4);
            } else if (db == 1) {
                out[0] = 255;
            } else {
                // One as a half float is 0x3C00, while in a normalized 16-bit channel it is
                // 0xFFFF; the source type decides which is meant.
                uint16_t v = half_type ? 0x3C00 : 0xFFFF;
                memcpy(out, &v, 2);
            }
        }
    }
    return 1;
}

// Size of the levels below level 0, packed without gaps. For 4x2 with 4 channels that is 2x1 and
// 1x1, so 8 + 4 = 12 bytes; a 1x1 image gives 0.
int64_t gvk_mip_chain_bytes(int w, int h, int channels) {
    int64_t total = 0;
    while (w > 1 || h > 1) {
        w = w / 2 > 0 ? w / 2 : 1;
        h = h / 2 > 0 ? h / 2 : 1;
        total += (int64_t)w * h * channels;
    }
    return total;
}

// Filters each level from the one before it, so src moves along out behind dst after the first
// step. out needs the room gvk_mip_chain_bytes reports, and the return value is the same number of
// bytes.
int64_t gvk_mip_chain_cpu(const uint8_t* level0, int w, int h, int channels, bool srgb, uint8_t* out) {
    const uint8_t* src = level0;
    uint8_t* dst = out;
    while (w > 1 || h > 1) {
        const int w2 = w / 2 > 0 ? w / 2 : 1, h2 = h / 2 > 0 ? h / 2 : 1;
        // Threads are used while the level being written has 256 rows or more, so a 1024-row image
        // has its first two levels threaded and the rest not.
        const int threads = h2 >= 256 ? 8 : 1;
        if (srgb) texels_half_filtered_srgb(src, w, h, channels, dst, threads);
        else texels_half_filtered(src, w, h, channels, dst, threads);
        src = dst;
        dst += (size_t)w2 * (size_t)h2 * (size_t)channels;
        w = w2;
        h = h2;
    }
    return dst - out;
}

// Fills level 0 of the image from the caller's pixels, or all levels when the chain can be made on
// the CPU. Width and height are taken as the image's own size. Returns 0 when the slot is empty,
// the format has no texel conversion or a step fails.
int gvk_image_upload(uint32_t slot, uint32_t ifmt, int w, int h, int layers, uint32_t format, uint32_t type,
                     const void* data) {
    if (!gvk_image_exists(slot)) return 0;
    int dc = gvk_format_channels(ifmt), db = gvk_format_component_bytes(ifmt);
    int sc = gvk_gl_channels(format), sb = gvk_gl_type_bytes(type);
    if (dc == 0) {
        printf("r3d: vulkan: no pixel upload into GL format %u\n", ifmt);
        return 0;
    }
    GvkImage& im = gvk_images[slot];
    // An 8-bit single image with a mip chain gets its levels here, from the texels in hand: a software
    // device blits a chain level by level far more slowly. sRGB levels are the ones OpenGL's textures
    // are given.
    const bool srgb = im.vk_format == VK_FORMAT_R8G8B8A8_SRGB;
    // Needs 8-bit channels, one layer and a real chain to fill. Other images receive level 0 alone
    // and leave the rest to the mipmap calls.
    const bool cpu_mips = db == 1 && layers == 1 && !im.array && im.mips > 1 && (w > 1 || h > 1) &&
                          (im.vk_format == VK_FORMAT_R8G8B8A8_UNORM || im.vk_format == VK_FORMAT_R8_UNORM ||
                           im.vk_format == VK_FORMAT_R8G8_UNORM || srgb);
    int64_t pixels = (int64_t)w * h * layers;
    const int64_t base = pixels * dc * db;
    // Level 0 comes first and the smaller levels follow at offset base. A 4x4 RGBA8 image needs 64
    // + 16 + 4 = 84 bytes.
    void* host = gvk_staging_new(base + (cpu_mips ? gvk_mip_chain_bytes(w, h, dc) : 0), VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
    if (!host) {
        printf("r3d: vulkan: no staging buffer for an upload\n");
        return 0;
    }
    if (!gvk_pixels_convert(data, host, pixels, sc, sb, dc, db, type)) {
        gvk_staging_free();
        return 0;
    }
    if (cpu_mips) gvk_mip_chain_cpu(static_cast<uint8_t*>(host), w, h, dc, srgb, static_cast<uint8_t*>(host) + base);
    int depth = gvk_is_depth_format(im.gl_format);
    VkCommandBuffer cmd = gvk_cmd_begin();
    if (!cmd) {
        gvk_staging_free();
        return 0;
    }
    // All levels change layout together even if one is copied, so the whole image is back in
    // shader-read-only after the second barrier.
    gvk_image_barrier(cmd, im.image, depth, 0, (uint32_t)im.mips, (uint32_t)im.layers,
                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    std::vector<VkBufferImageCopy> regions(cpu_mips ? (size_t)im.mips : 1u);
    int64_t at = 0;
    int lw = w, lh = h;
    for (size_t i = 0; i < regions.size(); i++) {
        VkBufferImageCopy& c = regions[i];
        c = {};
        // Runs in step with the packing of gvk_mip_chain_cpu, using the same halving. For a 4x4
        // RGBA8 image the three levels start at 0, 64 and 80.
        c.bufferOffset = (VkDeviceSize)at;
        c.imageSubresource = {depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT, (uint32_t)i, 0,
                              (uint32_t)layers};
        c.imageExtent = {(uint32_t)lw, (uint32_t)lh, 1};
        at += (int64_t)lw * lh * layers * dc * db;
        lw = lw / 2 > 0 ? lw / 2 : 1;
        lh = lh / 2 > 0 ? lh / 2 : 1;
    }
    vkf.vkCmdCopyBufferToImage(cmd, staging.buffer, im.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                               (uint32_t)regions.size(), regions.data());
    gvk_image_barrier(cmd, im.image, depth, 0, (uint32_t)im.mips, (uint32_t)im.layers,
                      VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    bool ok = gvk_cmd_submit(cmd, 0, 1);
    // Set only when the whole chain went out. The next mipmap call for the slot sees it, clears it
    // and skips its work; an upload of level 0 alone clears it, since the smaller levels are then
    // out of date.
    im.mips_ready = ok && cpu_mips && (int)regions.size() == im.mips;
    return ok;
}

// The first levels mip levels of a sampled-only image from chain, one level after another: 4 x 4 blocks
// of 16 bytes for BC3, texels of 4 bytes for the shared-exponent format.
static int upload_chain(uint32_t slot, VkFormat fmt, int w, int h, int levels, const uint8_t* chain) {
    if (!gvk_image_exists(slot)) return 0;
    GvkImage& im = gvk_images[slot];
    const bool blocks = fmt == VK_FORMAT_BC3_UNORM_BLOCK;
    // The format has to match because the bytes are copied unchanged, and a copy region may not
    // name a level the image does not have.
    if (im.vk_format != fmt || levels < 1 || levels > im.mips) {
        printf("r3d: vulkan: a %s upload of %d levels into an image of %d\n", blocks ? "BC3" : "RGB9E5", levels,
               im.mips);
        return 0;
    }
    std::vector<VkBufferImageCopy> regions((size_t)levels);
    int64_t total = 0;
    int lw = w, lh = h;
    // Lays the levels out back to back in both staging buffer and chain. A 10x6 BC3 level takes
    // 3x2 blocks, so 96 bytes, while the copy extent stays 10x6 in texels.
    for (int i = 0; i < levels; i++) {
        VkBufferImageCopy& c = regions[(size_t)i];
        c = {};
        c.bufferOffset = (VkDeviceSize)total;
        c.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, (uint32_t)i, 0, 1};
        c.imageExtent = {(uint32_t)lw, (uint32_t)lh, 1};
        // A level's blocks, as many as its size rounds up to, or its texels.
        total += blocks ? (int64_t)((lw + 3) / 4) * ((lh + 3) / 4) * 16 : (int64_t)lw * lh * 4;
        lw = lw / 2 > 0 ? lw / 2 : 1;
        lh = lh / 2 > 0 ? lh / 2 : 1;
    }
    void* host = gvk_staging_new(total, VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
    if (!host) {
        printf("r3d: vulkan: no staging buffer for an upload\n");
        return 0;
    }
    // Reads total bytes, so chain must hold every requested level in full, with BC3 sizes rounded
    // up to whole blocks.
    memcpy(host, chain, (size_t)total);
    // Cleared before the copy, so a chain noted by an earlier upload is not taken for this one.
    im.mips_ready = 0;
    VkCommandBuffer cmd = gvk_cmd_begin();
    if (!cmd) {
        gvk_staging_free();
        return 0;
    }
    gvk_image_barrier(cmd, im.image, 0, 0, (uint32_t)im.mips, 1, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                      VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    vkf.vkCmdCopyBufferToImage(cmd, staging.buffer, im.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                               (uint32_t)regions.size(), regions.data());
    gvk_image_barrier(cmd, im.image, 0, 0, (uint32_t)im.mips, 1, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                      VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    return gvk_cmd_submit(cmd, 0, 1);
}

int gvk_image_upload_bc3(uint32_t slot, int w, int h, int levels, const uint8_t* chain) {
    return upload_chain(slot, VK_FORMAT_BC3_UNORM_BLOCK, w, h, levels, chain);
}

int gvk_image_upload_rgb9e5(uint32_t slot, int w, int h, int levels, const uint32_t* chain) {
    return upload_chain(slot, VK_FORMAT_E5B9G9R9_UFLOAT_PACK32, w, h, levels, (const uint8_t*)chain);
}

// Copies the top left w by h texels of one layer's level 0 into out, tightly packed and in stored
// row order, and waits for the device. Returns 0 and leaves out untouched on any failure.
int gvk_image_read(uint32_t slot, int layer, uint32_t ifmt, int w, int h, uint32_t format, uint32_t type, void* out) {
    if (!gvk_image_exists(slot)) return 0;
    GvkImage& im = gvk_images[slot];
    if (layer < 0 || layer >= im.layers || w < 1 || h < 1 || w > im.width || h > im.height) {
        printf("r3d: vulkan: no read-back of layer %d, %dx%d, of a %dx%dx%d image\n", layer, w, h, im.width, im.height,
               im.layers);
        return 0;
    }
    int ic = gvk_format_channels(ifmt), ib = gvk_format_component_bytes(ifmt);
    int rc = gvk_gl_channels(format), rb = gvk_gl_type_bytes(type);
    // Channels can be left out but not added, and the channel size must agree, since no value is
    // converted here. An RGBA8 image can be read as RGB bytes but not as floats.
    if (rc > ic || rb != ib) {
        printf("r3d: vulkan: no read-back conversion for GL format %u as %u/%u\n", ifmt, format, type);
        return 0;
    }
    int64_t pixels = (int64_t)w * h;
    uint8_t* host = static_cast<uint8_t*>(gvk_staging_new(pixels * ic * ib, VK_BUFFER_USAGE_TRANSFER_DST_BIT));
    if (!host) return 0;
    int depth = gvk_is_depth_format(im.gl_format);
    VkCommandBuffer cmd = gvk_cmd_begin();
    if (!cmd) {
        gvk_staging_free();
        return 0;
    }
    const uint32_t aspect = depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
    // Just the level and layer being read change layout; the others stay readable by shaders
    // throughout.
    const VkImageSubresourceRange range = {aspect, 0, 1, (uint32_t)layer, 1};
    gvk_range_barrier(cmd, im.image, range, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
    VkBufferImageCopy c = {};
    c.imageSubresource = {aspect, 0, (uint32_t)layer, 1};
    c.imageExtent = {(uint32_t)w, (uint32_t)h, 1};
    vkf.vkCmdCopyImageToBuffer(cmd, im.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, staging.buffer, 1, &c);
    gvk_range_barrier(cmd, im.image, range, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    // The wait is needed before host is read or the staging buffer freed, because the device
    // writes into it until then.
    bool ok = gvk_cmd_submit_wait(cmd);
    if (ok) {
        uint8_t* d = static_cast<uint8_t*>(out);
        if (rc == ic) {
            memcpy(d, host, (size_t)(pixels * ic * ib));
        } else {
            // Keeps the leading channels of each texel: from RGBA8 to RGB, 3 of every 4 bytes are
            // copied.
            for (int64_t p = 0; p < pixels; p++) memcpy(d + p * rc * rb, host + p * ic * ib, (size_t)(rc * rb));
        }
    }
    gvk_staging_free();
    return ok;
}

// Records the blits that fill levels 1 and up, each from the level above it. w and h are the size
// of level 0. The image must be in shader-read-only, have colour data and a valid slot, and cmd
// must be outside rendering, where blits are not allowed.
void gvk_cmd_mip_chain(VkCommandBuffer cmd, uint32_t slot, int w, int h) {
    GvkImage& im = gvk_images[slot];
    if (im.mips < 2) return;
    for (int i = 1; i < im.mips; i++) {
        int w2 = w / 2 > 0 ? w / 2 : 1, h2 = h / 2 > 0 ? h / 2 : 1;
        // The source level was returned to shader-read-only at the end of the previous round, so
        // each round starts from the same layout. This barrier also makes the previous blit finish
        // before its result is read.
        gvk_image_barrier(cmd, im.image, 0, (uint32_t)i - 1, 1, (uint32_t)im.layers,
                          VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        gvk_image_barrier(cmd, im.image, 0, (uint32_t)i, 1, (uint32_t)im.layers,
                          VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        VkImageBlit b = {};
        b.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, (uint32_t)i - 1, 0, (uint32_t)im.layers};
        // Only the far corners are set; the near ones are zero from the initializer. A 5x3 level
        // is scaled to 2x1.
        b.srcOffsets[1] = {w, h, 1};
        b.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, (uint32_t)i, 0, (uint32_t)im.layers};
        b.dstOffsets[1] = {w2, h2, 1};
        vkf.vkCmdBlitImage(cmd, im.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, im.image,
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &b, VK_FILTER_LINEAR);
        gvk_image_barrier(cmd, im.image, 0, (uint32_t)i - 1, 1, (uint32_t)im.layers,
                          VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        gvk_image_barrier(cmd, im.image, 0, (uint32_t)i, 1, (uint32_t)im.layers,
                          VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        w = w2;
        h = h2;
    }
}

// A Vulkan image cannot gain levels after creation, so this makes a new one with a full chain in
// the same slot and copies level 0 of all layers over. The smaller levels are left for the caller
// to fill.
bool gvk_image_add_mips(uint32_t slot, int w, int h) {
    GvkImage& im = gvk_images[slot];
    VkImage old_image = im.image;
    VkImageView old_view = im.view;
    int32_t old_alloc = im.alloc;
    int layers = im.layers;
    // Hides the old image from gvk_image_free, which gvk_image_create calls on the slot. Otherwise
    // it would be given up for destruction before the copy from it is recorded.
    im.image = nullptr;
    if (!gvk_image_create(slot, im.array, im.gl_format, w, h, layers, 1)) {
        gvk_dead_image({old_image, old_view, old_alloc});
        return false;
    }
    GvkImage& nw = gvk_images[slot];
    VkCommandBuffer cmd = gvk_cmd_begin();
    bool ok = false;
    if (cmd) {
        // The old image is not returned to shader-read-only afterwards, because nothing uses it
        // after this copy.
        gvk_image_barrier(cmd, old_image, 0, 0, 1, (uint32_t)layers, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                          VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        gvk_image_barrier(cmd, nw.image, 0, 0, 1, (uint32_t)layers, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                          VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        VkImageCopy c = {};
        c.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, (uint32_t)layers};
        c.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, (uint32_t)layers};
        c.extent = {(uint32_t)w, (uint32_t)h, 1};
        vkf.vkCmdCopyImage(cmd, old_image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, nw.image,
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &c);
        gvk_image_barrier(cmd, nw.image, 0, 0, 1, (uint32_t)layers, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                          VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        ok = gvk_cmd_submit(cmd, 0, 0);
    }
    // Read by the copy just submitted: destroyed once it is complete.
    gvk_dead_image({old_image, old_view, old_alloc});
    return ok;
}

// Fills the chain in a submission of its own and adds the levels first if the image has one.
// Returns true as well when there is nothing to do: the upload made the levels, the image holds
// depth, or it is a single texel.
bool gvk_image_mipmaps(uint32_t slot, int w, int h) {
    if (!gvk_image_exists(slot)) return false;
    GvkImage& im = gvk_images[slot];
    if (im.mips_ready) {
        im.mips_ready = 0;
        return true;
    }
    if (gvk_is_depth_format(im.gl_format) || (w <= 1 && h <= 1)) return true;
    if (im.mips == 1 && !gvk_image_add_mips(slot, w, h)) return false;
    // The slot is read again because its image may just have been replaced. With gvk_next_samples
    // at 2 or more the new one still has a single level, and there is nothing to blit.
    if (gvk_images[slot].mips < 2) return true;
    VkCommandBuffer cmd = gvk_cmd_begin();
    if (!cmd) return false;
    gvk_cmd_mip_chain(cmd, slot, w, h);
    return gvk_cmd_submit(cmd, 0, 0);
}

// The version for use during a frame. An image that already has its levels gets the blits recorded
// into the frame's command buffer, in order with the draws around them; one without goes through
// gvk_image_mipmaps.
void gvk_mipmaps(uint32_t slot, int w, int h) {
    if (!gvk_image_exists(slot)) return;
    GvkImage& im = gvk_images[slot];
    if (im.mips_ready) {
        // The upload just filled the chain from the same texels.
        im.mips_ready = 0;
        return;
    }
    if (gvk_is_depth_format(im.gl_format) || (w <= 1 && h <= 1)) return;
    if (im.mips >= 2) {
        // Blits may not be recorded inside a rendering scope, so an open one is closed first.
        gvk_rendering_end();
        VkCommandBuffer cmd = gvk_frame_cmd();
        if (cmd) gvk_cmd_mip_chain(cmd, slot, w, h);
        return;
    }
    // The chain is made in a submission of its own: what the frame recorded so far (which may draw the
    // image's level 0) goes to the device first, and nothing waits for it.
    gvk_frame_chunk();
    gvk_image_mipmaps(slot, w, h);
}

// Null when no staging buffer is held, for instance after gvk_staging_take has passed it on.
VkBuffer gvk_staging_buffer() { return staging.buffer; }
