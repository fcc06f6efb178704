// Descriptor sets, dynamic rendering, clears, blits and draw recording of the Vulkan backend on
// lavapipe, offscreen. A few entry points are watched on their way to the driver: what the backend
// records is checked, and pictures are read back.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "render3d/gpu/framebuffer.h"
#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/gpu/shader.h"
#include "render3d/gpu/target.h"
#include "render3d/gpu/texture.h"
#include "render3d/vk/gvk.h"
#include "vk_lavapipe.h"

namespace {

// ---- What the backend records ----------------------------------------------------------------------

struct Begin {
    int ncol;
    // Room for the first two colour attachments. An entry past ncol stays 0, which is also the
    // value of VK_ATTACHMENT_LOAD_OP_LOAD, so ncol has to be checked before a load op is read from
    // here.
    int load[2];
    // depth_load is -1 when the rendering has no depth attachment, a value that no load op has.
    int depth, depth_load;
    uint32_t w, h;
    VkImageView view0;
};
// What the watched entry points saw, in call order, plus two inputs that make them fail. The lists
// grow until a test clears one of them or assigns Spy{}, which also switches the failures off.
struct Spy {
    std::vector<Begin> begins;
    std::vector<std::pair<uint32_t, VkRect2D>> clears;  // attachments cleared, the rectangle
    std::vector<std::pair<uint32_t, VkImageView>> image_writes;
    std::vector<std::pair<uint32_t, VkSampler>> sampler_writes;
    std::vector<std::vector<VkBuffer>> vertex_binds;
    std::vector<uint32_t> indexed;          // index counts
    std::vector<uint32_t> indirect;         // draw counts of plain indirect draws
    std::vector<uint32_t> indirect_count;   // maximum draw counts of counted indirect draws
    // A switch: while it is nonzero, every pipeline creation fails. The test has to set it back
    // itself.
    int fail_pipelines = 0;
    // A countdown, unlike the switch above: each failed allocation takes one off, and at 0 the
    // calls reach the driver again.
    int fail_kept_allocs = 0;
};
// Global because Vulkan entry points are plain function pointers with no user argument, so the
// wrappers have no other way to reach their record.
Spy spy;
// The function table as it was before the wrappers went in. The wrappers forward through this
// copy; going through vkf would call the wrapper again without end.
GvkFns real;

void VKAPI_PTR begin_rendering(VkCommandBuffer cb, const VkRenderingInfo* ri) {
    Begin b = {};
    b.ncol = (int)ri->colorAttachmentCount;
    // The bound of 2 protects the load array. ncol above still holds the full count, so a
    // rendering with more attachments is counted correctly.
    for (uint32_t i = 0; i < ri->colorAttachmentCount && i < 2; i++) b.load[i] = ri->pColorAttachments[i].loadOp;
    if (ri->colorAttachmentCount) b.view0 = ri->pColorAttachments[0].imageView;
    b.depth = ri->pDepthAttachment != nullptr;
    b.depth_load = b.depth ? ri->pDepthAttachment->loadOp : -1;
    b.w = ri->renderArea.extent.width;
    b.h = ri->renderArea.extent.height;
    spy.begins.push_back(b);
    real.vkCmdBeginRendering(cb, ri);
}
void VKAPI_PTR clear_attachments(VkCommandBuffer cb, uint32_t n, const VkClearAttachment* a, uint32_t nr,
                                 const VkClearRect* r) {
    // n is the number of attachments cleared by this one call, not the number of calls. Of the
    // rectangles just the first is kept, which assumes that at least one is passed.
    spy.clears.push_back({n, r[0].rect});
    real.vkCmdClearAttachments(cb, n, a, nr, r);
}
void VKAPI_PTR update_sets(VkDevice d, uint32_t n, const VkWriteDescriptorSet* w, uint32_t nc, const void* c) {
    // Buffer writes are passed over. The comma joins both pushes into one statement under the if,
    // so image_writes and sampler_writes stay in step: entry i of both comes from the same write.
    // Of an array write just the first element is noted.
    for (uint32_t i = 0; i < n; i++)
        if (w[i].descriptorType == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER)
            spy.image_writes.push_back({w[i].dstBinding, w[i].pImageInfo->imageView}),
                spy.sampler_writes.push_back({w[i].dstBinding, w[i].pImageInfo->sampler});
    real.vkUpdateDescriptorSets(d, n, w, nc, c);
}
void VKAPI_PTR bind_vertex_buffers(VkCommandBuffer cb, uint32_t first, uint32_t n, const VkBuffer* b,
                                   const VkDeviceSize* o) {
    // The handles are copied because the array belongs to the caller and need not outlive the
    // call.
    spy.vertex_binds.push_back(std::vector<VkBuffer>(b, b + n));
    real.vkCmdBindVertexBuffers(cb, first, n, b, o);
}
void VKAPI_PTR draw_indexed(VkCommandBuffer cb, uint32_t n, uint32_t inst, uint32_t first, int32_t vo, uint32_t fi) {
    spy.indexed.push_back(n);
    real.vkCmdDrawIndexed(cb, n, inst, first, vo, fi);
}
void VKAPI_PTR draw_indirect(VkCommandBuffer cb, VkBuffer b, VkDeviceSize o, uint32_t n, uint32_t stride) {
    spy.indirect.push_back(n);
    real.vkCmdDrawIndexedIndirect(cb, b, o, n, stride);
}
void VKAPI_PTR draw_indirect_count(VkCommandBuffer cb, VkBuffer b, VkDeviceSize o, VkBuffer c, VkDeviceSize co,
                                   uint32_t n, uint32_t stride) {
    // n is the upper limit given by the caller. The real draw count lies in buffer c and is read
    // by the device, so it cannot be noted here.
    spy.indirect_count.push_back(n);
    real.vkCmdDrawIndexedIndirectCount(cb, b, o, c, co, n, stride);
}
VkResult VKAPI_PTR create_pipelines(VkDevice d, VkPipelineCache c, uint32_t n, const VkGraphicsPipelineCreateInfo* ci,
                                    const void* a, VkPipeline* out) {
    // Fails before the driver is reached and leaves out unwritten, so the caller has the result
    // code alone to go by.
    if (spy.fail_pipelines) return VK_ERROR_OUT_OF_HOST_MEMORY;
    return real.vkCreateGraphicsPipelines(d, c, n, ci, a, out);
}
VkResult VKAPI_PTR allocate_sets(VkDevice d, const VkDescriptorSetAllocateInfo* ai, VkDescriptorSet* out) {
    // The frame pool is let through, so the countdown is spent on kept sets alone and a test can
    // say exactly how many of those attempts fail.
    if (spy.fail_kept_allocs > 0 && ai->descriptorPool != gvk_frame_pool()) {
        spy.fail_kept_allocs--;
        return VK_ERROR_OUT_OF_POOL_MEMORY;
    }
    return real.vkAllocateDescriptorSets(d, ai, out);
}

// ---- Scenes --------------------------------------------------------------------------------------

struct Vert {
    // 20 bytes without padding: position at 0, texture coordinates at 8, colour at 16. The
    // attribute offsets in quads repeat these numbers, so a change here needs one there.
    float x, y, u, v;
    uint8_t r, g, b, a;
};

// Quads in pixels from the top-left corner, each as 6 vertices; uv_y 6 draws the plain colour.
Mesh* quads(const std::vector<std::array<float, 4>>& rects, float uv_y, const uint8_t rgba[4]) {
    std::vector<Vert> v;
    for (const auto& q : rects) {
        const Vert c[4] = {{q[0], q[1], 0, uv_y, rgba[0], rgba[1], rgba[2], rgba[3]},
                           {q[2], q[1], 1, uv_y, rgba[0], rgba[1], rgba[2], rgba[3]},
                           {q[2], q[3], 1, uv_y + 1, rgba[0], rgba[1], rgba[2], rgba[3]},
                           {q[0], q[3], 0, uv_y + 1, rgba[0], rgba[1], rgba[2], rgba[3]}};
        // Two triangles sharing the diagonal from corner 0 to corner 2. For {0, 0, 64, 48} they
        // are (0,0) (64,0) (64,48) and (0,0) (64,48) (0,48). Both wind the same way, so culling a
        // face removes the whole quad or none of it.
        for (int i : {0, 1, 2, 0, 2, 3}) v.push_back(c[i]);
    }
    Mesh* m = gpu_mesh_new();
    gpu_mesh_add_vbuf(m, v.data(), (int64_t)(v.size() * sizeof(Vert)), 0);
    gpu_mesh_attrib(m, 0, 2, 1, sizeof(Vert), 0, 0);
    gpu_mesh_attrib(m, 1, 2, 1, sizeof(Vert), 8, 0);
    gpu_mesh_attrib(m, 2, 4, 2, sizeof(Vert), 16, 1);
    // overlay_draw takes its vertex count from here: 6 for each rectangle.
    m->count = (uint32_t)v.size();
    return m;
}

uint32_t solid_image(uint8_t r, uint8_t g, uint8_t b) {
    uint32_t t = gvk_image_new();
    const uint8_t px[4] = {r, g, b, 255};
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can return from void functions
    // only. After a failure the slot is still handed back and the test goes on, already marked as
    // failed.
    EXPECT_TRUE(gvk_image_create(t, 0, GL_RGBA8, 1, 1, 1, 0));
    EXPECT_TRUE(gvk_image_upload(t, GL_RGBA8, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px));
    return t;
}

struct VkRender : vklava::Clean {
    uint32_t prog = 0;
    void SetUp() override {
        testing::internal::CaptureStdout();
        bool ok = vklava::device();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << gvk_fail_reason;
        gpu_backend = 2;
        shader_state_reset();
        shader_roots_set(TV_SOURCE_DIR "/packages/kavel.render3d", "");
        gvk_spv_dir = std::string(TV_BINARY_DIR) + "/spv";
        ASSERT_GT(gvk_manifest_read(gvk_spv_dir + "/manifest.txt"), 0);
        ASSERT_TRUE(gvk_descriptors_init());
        ASSERT_TRUE(gvk_backbuffer_new(64, 48));
        prog = program_build("overlay.vert", "overlay.frag", "");
        ASSERT_GT(prog, 0u);
        // Tests write to units by index, so the table must be long enough. assign replaces the
        // whole table, leaving 32 entries of -1.
        if (gpu_tex_units.unit.size() < 32) gpu_tex_units.unit.assign(32, -1);
        // The copy must be taken before the first wrapper is installed, or real would hold
        // wrappers that call themselves. Coming after the device, program and back buffer are
        // made, it also keeps that work out of the record.
        real = vkf;
        vkf.vkCmdBeginRendering = begin_rendering;
        vkf.vkCmdClearAttachments = clear_attachments;
        vkf.vkUpdateDescriptorSets = update_sets;
        vkf.vkCmdBindVertexBuffers = bind_vertex_buffers;
        vkf.vkCmdDrawIndexed = draw_indexed;
        vkf.vkCmdDrawIndexedIndirect = draw_indirect;
        vkf.vkCmdDrawIndexedIndirectCount = draw_indirect_count;
        vkf.vkCreateGraphicsPipelines = create_pipelines;
        vkf.vkAllocateDescriptorSets = allocate_sets;
        spy = Spy{};
        gpu_state_reset();
        // With depth test, culling and blending off, a quad's pixels land whatever its winding or
        // depth. Tests that want one of these states turn it on themselves.
        gpu_depth_test(0);
        gpu_cull(0);
        gpu_blend(0);
    }
    void TearDown() override {
        // The test's recorded work is flushed before the table is put back and the base fixture
        // tears down.
        gvk_flush();
        vkf = real;
        vklava::Clean::TearDown();
        gpu_backend = 1;
    }
    // The binding of one of the program's textures, as its variant lays them out.
    uint32_t bind_of(const char* name) {
        const GpuVariant* v = gvk_program_variant(prog);
        // Without a variant the result is ~0u, a binding that no recorded write carries, so
        // written() then gives null and the comparison fails instead of reading through a null
        // variant.
        return v ? (uint32_t)gvk_variant_texture(*v, name) : ~0u;
    }
    // The view written for a texture binding by the last set made.
    VkImageView written(uint32_t binding) {
        // Walks from the newest write to the oldest, so the first match is the latest one. Testing
        // i before the decrement ends the loop at 0 without the unsigned index wrapping into an
        // access, and an empty list gives null.
        for (size_t i = spy.image_writes.size(); i-- > 0;)
            if (spy.image_writes[i].first == binding) return spy.image_writes[i].second;
        return nullptr;
    }
    // w and h must be the size of the target being drawn to: they go into u_screen, against which
    // the mesh's pixel coordinates are measured. The mesh is drawn whole, from vertex 0.
    void overlay_draw(Mesh* m, int w, int h) {
        gpu_use_program(prog);
        gpu_uniform2f(gpu_uniform_location(prog, "u_screen"), (float)w, (float)h);
        gpu_draw_overlay(m, 0, (int)m->count);
    }
};

const uint8_t kGreen[4] = {20, 200, 60, 255};

}  // namespace

TEST_F(VkRender, SetsTakeTheBoundTextureTheUnitsOrWhite) {
    uint32_t a = solid_image(200, 10, 10), b = solid_image(10, 10, 200), gone = solid_image(1, 2, 3);
    // The id is kept after the free, so the last case can bind a slot whose image no longer
    // exists.
    gvk_image_free(gone);
    gpu_tex_units.unit[3] = (int)b;
    const VkImageView white = gvk_images[gvk_white_tex()].view;
    const int unit_loc = gvk_uniform_location(prog, "u_font");
    struct Case {
        const char* what;
        int tex_by_name;  // u_tex
        int font_unit;    // value of the u_font sampler uniform, -1 none
        VkImageView tex_view, font_view;
    } cases[] = {
        {"nothing bound: white", 0, -1, white, white},
        {"by name", (int)a, -1, gvk_images[a].view, white},
        {"unit 3: the texture last bound to unit 3", 0, 3, white, gvk_images[b].view},
        {"a deleted texture: white", (int)gone, -1, white, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets are reused when their key matches, and a reused set writes no descriptors. The
        // first and last cases both come down to white for both textures, so without this flush
        // the last could find an earlier set and written() would have nothing to return.
        gvk_kept_flush();
        gvk_sampler_bind(prog, "u_tex", c.tex_by_name);
        gvk_uniform_write(unit_loc, &c.font_unit, 4, 1);
        spy.image_writes.clear();
        GvkSetOut so = {};
        ASSERT_TRUE(gvk_descriptor_set(prog, nullptr, TEXS_FIELDS, 0, &so));
        EXPECT_NE(so.set, nullptr);
        EXPECT_EQ(written(bind_of("u_tex")), c.tex_view);
        EXPECT_EQ(written(bind_of("u_font")), c.font_view);
        EXPECT_EQ(so.n_offsets, 1);  // the vertex block only
    }
}

TEST_F(VkRender, KeptSetsArePerProgramAndFollowGenerations) {
    uint32_t a = solid_image(200, 10, 10);
    uint32_t other = program_build("overlay.vert", "overlay.frag", "");
    ASSERT_NE(other, prog);
    gvk_kept_flush();
    // Both programs come from the same sources and bind the same texture, so the program itself is
    // the one thing left to tell their sets apart.
    for (uint32_t p : {prog, other}) gvk_sampler_bind(p, "u_tex", (int)a);
    GvkSetOut s1 = {}, s2 = {}, again = {}, renewed = {};
    ASSERT_TRUE(gvk_descriptor_set(prog, nullptr, TEXS_FIELDS, 0, &s1));
    ASSERT_TRUE(gvk_descriptor_set(other, nullptr, TEXS_FIELDS, 0, &s2));
    EXPECT_NE(s1.set, s2.set);
    ASSERT_TRUE(gvk_descriptor_set(prog, nullptr, TEXS_FIELDS, 0, &again));
    EXPECT_EQ(again.set, s1.set);
    // The image made anew: a new generation, a new set.
    ASSERT_TRUE(gvk_image_create(a, 0, GL_RGBA8, 2, 2, 1, 0));
    spy.image_writes.clear();
    ASSERT_TRUE(gvk_descriptor_set(prog, nullptr, TEXS_FIELDS, 0, &renewed));
    EXPECT_NE(renewed.set, s1.set);
    EXPECT_EQ(written(bind_of("u_tex")), gvk_images[a].view);
}

TEST_F(VkRender, PlainFilterProgramsSampleWithoutAnisotropyOnACpuDevice) {
    uint32_t a = solid_image(200, 10, 10);
    uint32_t plain = program_build("overlay.vert", "overlay.frag", "");
    ASSERT_EQ(gvk_cpu_device, 1);  // lavapipe
    gvk_program_plain_filter(plain);
    EXPECT_EQ(gvk_programs[plain].plain_filter, 1);
    EXPECT_EQ(gvk_programs[prog].plain_filter, 0);
    // A mipmapped, tiled texture asking for 16x.
    std::vector<int32_t> shadow((size_t)(a + 1) * TEXS_FIELDS, 0);
    int32_t* r = &shadow[(size_t)a * TEXS_FIELDS];
    const float sixteen = 16.0f;
    int32_t aniso = 0;
    // The anisotropy field is an integer that carries the bits of a float, so 16.0f is copied byte
    // for byte. A plain cast would store the integer 16, which is a different bit pattern.
    memcpy(&aniso, &sixteen, 4);
    r[TEXS_MIN] = (int)GL_LINEAR_MIPMAP_LINEAR, r[TEXS_MAG] = (int)GL_LINEAR;
    r[TEXS_WRAP_S] = r[TEXS_WRAP_T] = (int)GL_REPEAT;
    r[TEXS_ANISO] = aniso;
    const VkSampler filtered = gvk_sampler_get((int)GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 0, aniso);
    const VkSampler flat = gvk_sampler_get((int)GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 0, 0);
    // The samplers are told apart by handle, so the loop below proves something only if the two
    // states give two handles.
    ASSERT_NE(filtered, flat);
    // The filtered program is tried again after the plain one, to show that the plain choice
    // belongs to the program and does not stick to the shared texture.
    for (uint32_t p : {prog, plain, prog}) {
        SCOPED_TRACE(p == plain ? "plain" : "filtered");
        gvk_kept_flush();
        gvk_sampler_bind(p, "u_tex", (int)a);
        spy.sampler_writes.clear();
        GvkSetOut so = {};
        ASSERT_TRUE(gvk_descriptor_set(p, shadow.data(), TEXS_FIELDS, (int)a + 1, &so));
        VkSampler got = nullptr;
        for (const auto& w : spy.sampler_writes)
            if (w.first == bind_of("u_tex")) got = w.second;
        EXPECT_EQ(got, p == plain ? flat : filtered);
    }
    // A GPU keeps its filter.
    uint32_t other = program_build("overlay.vert", "overlay.frag", "");
    // The device type is changed just for the one call. It is a global that other code reads, so
    // it goes back to 1 before anything else runs.
    gvk_cpu_device = 0;
    gvk_program_plain_filter(other);
    gvk_cpu_device = 1;
    EXPECT_EQ(gvk_programs[other].plain_filter, 0);
}

TEST_F(VkRender, ImageSlotsAndGenerationsPast16BitsBindTheirOwnView) {
    while (gvk_image_count() <= 40000) gvk_image_new();
    const uint32_t slot = 40000;
    ASSERT_TRUE(gvk_image_create(slot, 0, GL_RGBA8, 1, 1, 1, 0));
    // Set by hand after the image is created, to avoid making it anew 70000 times. Cut to 16 bits,
    // 70000 would become 4464 (70000 - 65536), so a packed key would show here. Slot 40000 in turn
    // is past the signed 16-bit limit of 32767.
    gvk_images[slot].generation = 70000;
    uint32_t near = solid_image(9, 9, 9);  // a slot whose view a packed key could point at
    (void)near;
    gvk_kept_flush();
    gvk_sampler_bind(prog, "u_tex", (int)slot);
    spy.image_writes.clear();
    GvkSetOut so = {};
    ASSERT_TRUE(gvk_descriptor_set(prog, nullptr, TEXS_FIELDS, 0, &so));
    EXPECT_EQ(written(bind_of("u_tex")), gvk_images[slot].view);
    // The key holds the id and the generation whole.
    ASSERT_FALSE(gvk_kept.entries.empty());
    // The kept sets were flushed and one set made since, so the last entry is the one under test.
    // key_at is where its key starts in the keys array shared by the entries.
    const GvkKeptEntry& e = gvk_kept.entries.back();
    const GpuVariant* v = gvk_program_variant(prog);
    const size_t at = e.key_at;
    bool found = false;
    for (size_t t = 0; t < v->t_name.size(); t++)
        if (v->t_name[t] == "u_tex") {
            // Three values per texture, in the order of the variant's t_name: the image id first,
            // the generation second. For texture 1 they start at key_at + 3.
            EXPECT_EQ(gvk_kept.keys[at + 3 * t], slot);
            EXPECT_EQ(gvk_kept.keys[at + 3 * t + 1], 70000u);
            found = true;
        }
    // Without this the test would pass with nothing compared if the variant had no texture called
    // u_tex.
    EXPECT_TRUE(found);
}

TEST_F(VkRender, AnExhaustedKeptPoolFlushesOnceAndTheDrawStillLands) {
    // 8192 sets fill the kept pool; the next new one flushes the frame first.
    std::vector<uint32_t> images;
    // Pairs of images on two bindings give distinct keys cheaply: 91 x 91 = 8281 covers the 8192
    // needed, while 90 x 90 = 8100 would fall short. The loop ends in the last row, as 8192 = 90 x
    // 91 + 2.
    for (int i = 0; i < 91; i++) images.push_back(solid_image((uint8_t)i, 0, 0));
    gvk_kept_flush();
    int made = 0;
    for (size_t i = 0; i < images.size() && made < 8192; i++)
        for (size_t j = 0; j < images.size() && made < 8192; j++) {
            gvk_sampler_bind(prog, "u_tex", (int)images[i]);
            gvk_sampler_bind(prog, "u_font", (int)images[j]);
            GvkSetOut so = {};
            ASSERT_TRUE(gvk_descriptor_set(prog, nullptr, TEXS_FIELDS, 0, &so));
            // A flush in here would empty the kept sets early, and the count of 8192 below would
            // no longer mean a full pool.
            ASSERT_EQ(so.flushed, 0) << made;
            made++;
        }
    ASSERT_EQ(gvk_kept.entries.size(), 8192u);
    // The 8193rd: a green texture drawn over the whole back buffer.
    uint32_t green = solid_image(kGreen[0], kGreen[1], kGreen[2]);
    gvk_sampler_bind(prog, "u_tex", (int)green);
    gvk_sampler_bind(prog, "u_font", (int)green);
    gpu_fb_bind(gpu_default_fb());
    gpu_viewport(0, 0, 64, 48);
    const uint8_t white[4] = {255, 255, 255, 255};
    Mesh* m = quads({{0, 0, 64, 48}}, 0, white);
    const uint32_t flushes = gvk_prof.flushes;
    testing::internal::CaptureStdout();
    overlay_draw(m, 64, 48);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gvk_prof.flushes - flushes, 1u);
    // The flush dropped all 8192 old entries, and what remains is the set made for this draw.
    EXPECT_EQ(gvk_kept.entries.size(), 1u);
    std::vector<uint8_t> px(64 * 48 * 3);
    ASSERT_EQ(gvk_read_pixels(64, 48, px.data()), 64);
    // The centre of the picture, row 24 and column 32, at three bytes a pixel: byte (24 x 64 + 32)
    // x 3 = 4704.
    EXPECT_EQ(px[(24 * 64 + 32) * 3 + 0], kGreen[0]);
    EXPECT_EQ(px[(24 * 64 + 32) * 3 + 1], kGreen[1]);
    gpu_mesh_free(m);

    // A pool that cannot give a set even after the flush: the failure line and the draw skipped.
    gvk_sampler_bind(prog, "u_tex", (int)images[0]);
    // Two failures, because the backend tries again after its flush: the first covers the attempt,
    // the second the retry. With 1 the retry would succeed and no line would be printed.
    spy.fail_kept_allocs = 2;
    testing::internal::CaptureStdout();
    GvkSetOut so = {};
    EXPECT_FALSE(gvk_descriptor_set(prog, nullptr, TEXS_FIELDS, 0, &so));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "r3d: vulkan: vkAllocateDescriptorSets (kept sets) failed (VkResult -1000069000)\n");
}

TEST_F(VkRender, ClearsAsLoadOpsEmptyRenderingsOrInPassClears) {
    Target* t = target_new(32, 16, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1, GL_NEAREST);
    const int fb = (int)t->fbo;
    const uint8_t white[4] = {255, 255, 255, 255};
    Mesh* m = quads({{0, 0, 4, 4}}, 6, white);

    // Outside rendering, then a switch: an empty rendering clears the target.
    target_bind(t);
    // Colour parts are 16.16 fixed point, so 0x10000 is 1.0 and this is opaque red.
    gpu_clear_color(0x10000, 0, 0, 0x10000);
    gpu_clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // gpu_clear by itself begins nothing. It is held in gvk_pending_clear until a rendering can
    // carry it or the target is switched.
    EXPECT_TRUE(spy.begins.empty());
    gpu_fb_bind(gpu_default_fb());
    ASSERT_EQ(spy.begins.size(), 1u);
    EXPECT_EQ(spy.begins[0].load[0], VK_ATTACHMENT_LOAD_OP_CLEAR);
    EXPECT_EQ(spy.begins[0].depth_load, VK_ATTACHMENT_LOAD_OP_CLEAR);
    EXPECT_EQ(spy.begins[0].w, 32u);
    EXPECT_EQ(gvk_pending_clear, 0u);

    // A clear and then a draw: the load op once, no clear recorded inside.
    spy = Spy{};
    target_bind(t);
    gpu_clear(GL_COLOR_BUFFER_BIT);
    overlay_draw(m, 32, 16);
    overlay_draw(m, 32, 16);
    ASSERT_EQ(spy.begins.size(), 1u);
    EXPECT_EQ(spy.begins[0].load[0], VK_ATTACHMENT_LOAD_OP_CLEAR);
    // Colour alone was cleared, so depth has to keep its contents. The second draw goes on in the
    // same rendering, which is why there is one begin for two draws.
    EXPECT_EQ(spy.begins[0].depth_load, VK_ATTACHMENT_LOAD_OP_LOAD);
    EXPECT_TRUE(spy.clears.empty());

    // Inside rendering with two colour attachments: one clear of both over the whole area, scissor or not.
    int second = gpu_tex_new();
    gpu_bind_texture(1, (uint32_t)second);
    gpu_tex_upload(GL_RGBA8, 32, 16, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gpu_fb_bind(fb);
    gpu_fb_attach(1, second);
    gpu_fb_draw_buffers(2);
    spy = Spy{};
    // This draw opens the rendering, so the clear after it cannot become a load op and has to be
    // recorded as a command inside the pass.
    overlay_draw(m, 32, 16);
    // The 4 x 4 scissor is there to be ignored: the recorded rectangle must still be 32 x 16. This
    // differs from OpenGL, where glClear keeps to the scissor box.
    gpu_scissor(2, 2, 4, 4);
    gpu_clear(GL_COLOR_BUFFER_BIT);
    gpu_scissor_off();
    ASSERT_EQ(spy.begins.size(), 1u);
    EXPECT_EQ(spy.begins[0].ncol, 2);
    ASSERT_EQ(spy.clears.size(), 1u);
    EXPECT_EQ(spy.clears[0].first, 2u);
    EXPECT_EQ(spy.clears[0].second.offset.x, 0);
    EXPECT_EQ(spy.clears[0].second.extent.width, 32u);
    EXPECT_EQ(spy.clears[0].second.extent.height, 16u);
    gpu_fb_draw_buffers(1);

    // A pending clear survives a blit, a dispatch, a flush and a frame end, and is done by the next rendering.
    gpu_fb_bind(gpu_default_fb());
    target_bind(t);
    gpu_clear(GL_COLOR_BUFFER_BIT);
    // Reset after the clear has been asked for, so begins stays empty only if none of the
    // following steps starts a rendering to carry it out.
    spy = Spy{};
    gpu_fb_bind_read(fb);
    gpu_fb_bind_draw(gpu_default_fb());
    gpu_blit(32, 16, GL_COLOR_BUFFER_BIT);
    uint32_t probe = gvk_compute_pipeline("probe", 1);
    ASSERT_GT(probe, 0u);
    uint32_t buf = gvk_buffer_new();
    std::vector<float> data(64, 1.0f);
    ASSERT_TRUE(gvk_buffer_fill(buf, 256, data.data()));
    const uint32_t params[2] = {64, 0x40400000};
    gvk_compute_run(probe, params, 8, &buf, 1, 1, 1);
    gvk_flush();
    gvk_frame_end();
    EXPECT_TRUE(spy.begins.empty());
    EXPECT_EQ(gvk_pending_clear, (uint32_t)GL_COLOR_BUFFER_BIT);
    overlay_draw(m, 32, 16);
    ASSERT_EQ(spy.begins.size(), 1u);
    EXPECT_EQ(spy.begins[0].load[0], VK_ATTACHMENT_LOAD_OP_CLEAR);
    gvk_buffer_free(buf);

    gpu_fb_bind(gpu_default_fb());
    gpu_mesh_free(m);
    gpu_tex_free(second);
    target_free(t);
    delete t;
}

TEST_F(VkRender, AttachmentsLayersAndColourCounts) {
    const uint8_t white[4] = {255, 255, 255, 255};
    Mesh* m = quads({{0, 0, 4, 4}}, 6, white);
    struct Case {
        const char* what;
        int color_layers;  // 0: a 2D colour texture; else an array of this many layers, layer 3 attached
        int depth;         // a 24 x 12 depth texture
        int colour_count;  // draw buffers, -1 none set, 0 no colour
        int big_id;        // the framebuffer id above 4095
        int ncol;
        uint32_t w, h;
    } cases[] = {
        {"depth only: the depth image's area", 0, 1, 0, 0, 0, 24, 12},
        {"array layer 3 through a view of its own", 6, 0, -1, 0, 1, 16, 8},
        {"framebuffer 5000 draws one attachment", 0, 0, 2, 1, 1, 16, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spy = Spy{};
        int fb = c.big_id ? 5000 : gpu_fb_new();
        gpu_fb_bind(fb);
        int col = gpu_tex_new();
        if (c.color_layers) {
            gpu_bind_texture(2, (uint32_t)col);
            gpu_tex_upload_array(GL_RGBA8, 16, 8, c.color_layers, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            gpu_fb_attach_layer(0, col, 3);
        } else {
            gpu_bind_texture(1, (uint32_t)col);
            gpu_tex_upload(GL_RGBA8, 16, 8, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            gpu_fb_attach(0, col);
        }
        int col1 = 0, depth = 0;
        // A second colour texture is really attached and two draw buffers are asked for below, so
        // the single attachment expected for framebuffer 5000 is not down to a missing one.
        if (c.big_id) {
            col1 = gpu_tex_new();
            gpu_bind_texture(1, (uint32_t)col1);
            gpu_tex_upload(GL_RGBA8, 16, 8, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            gpu_fb_attach(1, col1);
        }
        if (c.depth) {
            depth = gpu_tex_new();
            gpu_bind_texture(1, (uint32_t)depth);
            gpu_tex_upload(GL_DEPTH_COMPONENT32F, 24, 12, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
            gpu_fb_attach_depth(depth);
        }
        // -1 matches neither branch and leaves the new framebuffer's own setting. In the depth
        // case a 16 x 8 colour texture stays attached but unused, so the 24 x 12 area can come
        // from the depth image alone.
        if (c.colour_count == 0) gpu_fb_no_color();
        else if (c.colour_count > 0) gpu_fb_draw_buffers(c.colour_count);
        gpu_fb_bind(fb);
        const int views = gvk_views_made;
        // Switching to the back buffer and back ends the rendering, so each round begins one of
        // its own. The second shows whether the layer's view is found again or made anew.
        for (int pass = 0; pass < 2; pass++) {
            overlay_draw(m, 16, 8);
            gpu_fb_bind(gpu_default_fb());
            gpu_fb_bind(fb);
        }
        ASSERT_EQ(spy.begins.size(), 2u);
        EXPECT_EQ(spy.begins[0].ncol, c.ncol);
        EXPECT_EQ(spy.begins[0].w, c.w);
        EXPECT_EQ(spy.begins[0].h, c.h);
        if (c.color_layers) {
            EXPECT_EQ(gvk_views_made - views, 1);  // made once, then found
            EXPECT_EQ(spy.begins[1].view0, spy.begins[0].view0);
            EXPECT_NE(spy.begins[0].view0, gvk_images[(size_t)col].view);
        }
        gpu_fb_bind(gpu_default_fb());
        gpu_fb_free(fb);
        gpu_tex_free(col);
        if (col1) gpu_tex_free(col1);
        if (depth) gpu_tex_free(depth);
    }
    gpu_mesh_free(m);
}

TEST_F(VkRender, BlitsCopyOrResolveAndTheBackBufferRebuilds) {
    // A 4-sample target cleared to a colour, blitted into a single-sample texture: resolved.
    gvk_next_samples = 4;
    uint32_t ms = gvk_image_new();
    ASSERT_TRUE(gvk_image_create(ms, 0, GL_RGBA8, 8, 8, 1, 0));
    gvk_next_samples = 1;
    ASSERT_EQ(gvk_image_samples(ms), 4);
    uint32_t dst = solid_image(0, 0, 0);
    ASSERT_TRUE(gvk_image_create(dst, 0, GL_RGBA8, 8, 8, 1, 0));
    int fb = gpu_fb_new();
    gpu_fb_bind(fb);
    gpu_fb_attach(0, (int)ms);
    // In 16.16 fixed point 0, 0.5, 1 and 1. Half of 255 is 127.5, which may round either way, so
    // green is compared below with a tolerance of 1.
    gpu_clear_color(0, 0x8000, 0x10000, 0x10000);
    gpu_clear(GL_COLOR_BUFFER_BIT);
    gpu_fb_bind(gpu_default_fb());  // the clear happens
    int fb2 = gpu_fb_new();
    gpu_fb_bind(fb2);
    gpu_fb_attach(0, (int)dst);
    gpu_fb_bind_read(fb);
    gpu_fb_bind_draw(fb2);
    gpu_blit(8, 8, GL_COLOR_BUFFER_BIT);
    gvk_flush();
    std::vector<uint8_t> px(8 * 8 * 4);
    ASSERT_TRUE(gvk_image_read(dst, 0, GL_RGBA8, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, px.data()));
    EXPECT_EQ(px[0], 0);
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_EQ(px[2], 255);
    gpu_fb_bind(gpu_default_fb());
    gpu_fb_free(fb);
    gpu_fb_free(fb2);
    gvk_image_free(ms);
    gvk_image_free(dst);

    // A rebuilt back buffer resets the viewport to its full size.
    gvk_viewport(3, 4, 5, 6);
    ASSERT_TRUE(gvk_backbuffer_new(40, 30));
    EXPECT_EQ(gvk_viewport_rec.x, 0);
    EXPECT_EQ(gvk_viewport_rec.w, 40);
    EXPECT_EQ(gvk_viewport_rec.h, 30);
}

TEST_F(VkRender, DrawRecording) {
    const uint8_t white[4] = {255, 255, 255, 255};
    gpu_fb_bind(gpu_default_fb());

    // A pipeline that cannot be made: one line for the program, then silence.
    uint32_t broken = program_build("overlay.vert", "overlay.frag", "");
    Mesh* m = quads({{0, 0, 8, 8}}, 6, white);
    spy.fail_pipelines = 1;
    testing::internal::CaptureStdout();
    gpu_use_program(broken);
    gpu_draw_overlay(m, 0, 6);
    gpu_draw_overlay(m, 0, 6);
    std::string out = testing::internal::GetCapturedStdout();
    spy.fail_pipelines = 0;
    size_t first = out.find("r3d: vulkan: no pipeline for ");
    EXPECT_NE(first, std::string::npos) << out;
    // The text searched for first is 29 characters long, so starting 30 further on skips that
    // line's own match and finds just a second report.
    EXPECT_EQ(out.find("no pipeline for", first + 30), std::string::npos) << out;

    // An attribute slot the program does not read binds nothing, even as its buffer's only slot.
    uint32_t extra = gpu_mesh_add_vbuf(m, white, 4, 0);
    gpu_mesh_attrib(m, 5, 4, 2, 4, 0, 1);
    spy.vertex_binds.clear();
    overlay_draw(m, 64, 48);
    ASSERT_EQ(spy.vertex_binds.size(), 1u);
    // The mesh now has two vertex buffers, and the one holding slot 5 alone must drop out, leaving
    // the quad's buffer.
    ASSERT_EQ(spy.vertex_binds[0].size(), 1u);
    EXPECT_NE(spy.vertex_binds[0][0], gvk_buffers[extra].buffer);

    // An indexed mesh drawn with count 0 draws all its indices once.
    const uint16_t idx[6] = {0, 1, 2, 3, 4, 5};
    gpu_mesh_set_ibuf(m, idx, sizeof idx, 2);
    spy.indexed.clear();
    gvk_draw(m, 0, 0, 1);
    ASSERT_EQ(spy.indexed.size(), 1u);
    EXPECT_EQ(spy.indexed[0], m->count);

    // With a count buffer on a device without counted indirect draws: a plain indirect draw.
    const uint32_t args_data[10] = {6, 1, 0, 0, 0, 6, 1, 0, 0, 0};
    uint32_t args = gvk_buffer_new(), count = gvk_buffer_new();
    ASSERT_TRUE(gvk_buffer_fill(args, sizeof args_data, args_data));
    const uint32_t two = 2;
    ASSERT_TRUE(gvk_buffer_fill(count, 4, &two));
    const int had = gvk_indirect_count;
    gvk_indirect_count = 0;
    gvk_draw_indirect(m, args, 0, 2, count, 0);
    gvk_indirect_count = had;
    // The fallback cannot read the count buffer, so the maximum of 2 passed in becomes the draw
    // count.
    EXPECT_EQ(spy.indirect, std::vector<uint32_t>{2});
    EXPECT_TRUE(spy.indirect_count.empty());
    // The recorded draw still refers to both buffers, so the frame is flushed before they are
    // freed.
    gvk_flush();
    gvk_buffer_free(args);
    gvk_buffer_free(count);
    gpu_mesh_free(m);

    // Offscreen, a frame end with nothing open leaves the counter; a frame with work moves it once.
    if (gvk_swapchain.handle) return;  // a window's swapchain presents every frame end
    const uint32_t counter = gvk_frame.counter;
    gvk_frame_end();
    EXPECT_EQ(gvk_frame.counter, counter);
    // Opens a command buffer, which is enough for the frame to count as having work even though
    // nothing is drawn.
    gvk_frame_cmd();
    gvk_frame_end();
    EXPECT_EQ(gvk_frame.counter, counter + 1);
}

TEST_F(VkRender, ReadPixelsStaysInsideTheBackBuffer) {
    // The back buffer (64 x 48) holds a known picture: red in the bottom-left 10 x 5 pixels, blue elsewhere.
    std::vector<uint8_t> pic(64 * 48 * 4);
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) {
            uint8_t* p = &pic[((size_t)y * 64 + (size_t)x) * 4];
            bool red = x < 10 && y < 5;
            p[0] = red ? 255 : 0;
            // Green holds the row number, so a picture that is flipped or shifted by a row fails
            // the comparison. The 48 rows fit in a byte.
            p[1] = (uint8_t)y;
            p[2] = red ? 0 : 255;
            p[3] = 255;
        }
    ASSERT_TRUE(gvk_image_upload(gvk_backbuffer.color, GL_RGBA8, 64, 48, 1, GL_RGBA, GL_UNSIGNED_BYTE, pic.data()));
    struct Case {
        const char* what;
        int w, h;
    } cases[] = {{"narrower: the left part", 10, 48}, {"height 0: nothing", 20, 0}, {"wider and taller", 80, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled with 0xAB, with 16 spare bytes at the end as a guard against writes past the
        // request. For 10 x 48 the guard starts at byte 1440. A height of 0 still gets one row, so
        // there is a byte to inspect.
        std::vector<uint8_t> out((size_t)(c.w * (c.h > 0 ? c.h : 1) * 3) + 16, 0xAB);
        int r = gvk_read_pixels(c.w, c.h, out.data());
        if (c.h <= 0) {
            EXPECT_EQ(out[0], 0xAB);
            continue;
        }
        EXPECT_EQ(r, c.w);
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                const uint8_t* o = &out[((size_t)y * (size_t)c.w + (size_t)x) * 3];
                // Pixels asked for outside the 64 x 48 back buffer come back as zero. Rows are
                // spaced by the width asked for: with 80 x 60, row 1 starts at pixel 80, not 64.
                if (x >= 64 || y >= 48) {
                    ASSERT_EQ(o[0] | o[1] | o[2], 0) << x << "," << y;
                    continue;
                }
                const uint8_t* p = &pic[((size_t)y * 64 + (size_t)x) * 4];
                ASSERT_EQ(o[0], p[0]) << x << "," << y;
                ASSERT_EQ(o[1], p[1]) << x << "," << y;
                ASSERT_EQ(o[2], p[2]) << x << "," << y;
            }
        EXPECT_EQ(out[(size_t)(c.w * c.h * 3)], 0xAB);  // nothing past the asked size
    }
}

TEST_F(VkRender, OnePipelineCullsEitherFaceAtDrawTime) {
    // lavapipe is a Vulkan 1.3 device: the cull mode is set per draw.
    ASSERT_EQ(gvk_dynamic_cull, 1);
    uint32_t green = solid_image(kGreen[0], kGreen[1], kGreen[2]);
    gvk_sampler_bind(prog, "u_tex", (int)green);
    gvk_sampler_bind(prog, "u_font", (int)green);
    const uint8_t white[4] = {255, 255, 255, 255};
    Mesh* m = quads({{0, 0, 64, 48}}, 0, white);
    struct Case {
        int cull, face;
    };
    const Case cases[] = {{0, (int)GL_BACK}, {1, (int)GL_BACK}, {1, (int)GL_FRONT}, {0, (int)GL_FRONT}};
    bool drawn[4] = {};
    uint32_t made_first = 0;
    for (int i = 0; i < 4; i++) {
        gpu_fb_bind(gpu_default_fb());
        gpu_viewport(0, 0, 64, 48);
        // Black again before every case, or a culled quad would still show the green left by the
        // case before.
        gpu_clear_color(0, 0, 0, 0x10000);
        gpu_clear(GL_COLOR_BUFFER_BIT);
        gpu_cull(cases[i].cull);
        gpu_cull_face(cases[i].face);
        const uint32_t made = gvk_prof.pipelines_made;
        overlay_draw(m, 64, 48);
        if (i == 0) made_first = gvk_prof.pipelines_made - made;
        else EXPECT_EQ(gvk_prof.pipelines_made, made) << "case " << i;  // the first draw's pipeline serves all
        std::vector<uint8_t> px(64 * 48 * 3);
        ASSERT_EQ(gvk_read_pixels(64, 48, px.data()), 64);
        drawn[i] = px[(24 * 64 + 32) * 3 + 1] == kGreen[1];
    }
    // May be 0 as well as 1, since a matching pipeline can already exist before this test.
    EXPECT_LE(made_first, 1u);
    // Unculled the quad lands; culled, exactly one of its faces' modes removes it, and the mode of
    // one draw does not stay with the next.
    EXPECT_TRUE(drawn[0]);
    // Which of the two faces is removed depends on the winding, so the test asks just that the
    // modes differ.
    EXPECT_NE(drawn[1], drawn[2]);
    EXPECT_TRUE(drawn[3]);
    gpu_cull(0);
    gpu_mesh_free(m);
}

TEST_F(VkRender, AnUploadIntoANewSlotLeavesTheFrameOpen) {
    uint32_t green = solid_image(kGreen[0], kGreen[1], kGreen[2]);
    gvk_sampler_bind(prog, "u_tex", (int)green);
    gvk_sampler_bind(prog, "u_font", (int)green);
    const uint8_t white[4] = {255, 255, 255, 255};
    Mesh* m = quads({{0, 0, 64, 48}}, 0, white);
    gpu_fb_bind(gpu_default_fb());
    gpu_viewport(0, 0, 64, 48);
    overlay_draw(m, 64, 48);
    ASSERT_NE(gvk_frame.cmd, nullptr);
    const uint32_t flushes = gvk_prof.flushes, frame = gvk_frame.counter;
    // A new slot: the frame recorded so far stays open; the same slot again: what the frame recorded
    // goes to the device first, and the same frame goes on in a new command buffer, nothing waited for.
    const int t = gpu_tex_new();
    gpu_bind_texture(0, (uint32_t)t);
    const uint8_t px[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Keeping the handle tells two outcomes apart: the same open command buffer after the first
    // upload, another one after the second, both within one frame counter.
    VkCommandBuffer open = gvk_frame.cmd;
    gpu_tex_upload((int)GL_RGBA8, 2, 2, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(gvk_prof.flushes, flushes);
    EXPECT_EQ(gvk_frame.cmd, open);
    gpu_tex_upload((int)GL_RGBA8, 2, 2, (int)GL_RGBA, (int)GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(gvk_prof.flushes, flushes);
    EXPECT_EQ(gvk_frame.counter, frame);
    EXPECT_NE(gvk_frame.cmd, nullptr);
    EXPECT_NE(gvk_frame.cmd, open);
    // The draw recorded before the uploads landed, and the texture holds its texels.
    std::vector<uint8_t> out(64 * 48 * 3);
    ASSERT_EQ(gvk_read_pixels(64, 48, out.data()), 64);
    EXPECT_EQ(out[(24 * 64 + 32) * 3 + 1], kGreen[1]);
    std::vector<uint8_t> back(16);
    ASSERT_TRUE(gvk_image_read((uint32_t)t, 0, GL_RGBA8, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, back.data()));
    EXPECT_EQ(back, std::vector<uint8_t>(px, px + 16));
    gpu_tex_free(t);
    gpu_mesh_free(m);
}
