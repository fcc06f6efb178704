/*
 * Runs the built SPIR-V through program, vertex layout, pipeline and compute creation on a real
 * Vulkan device, lavapipe. The fixture brings the device up and reads the manifest, which the
 * program lookups depend on; its inherited teardown then fails a test on any validation message.
 * Programs, layout ids and pipelines live in globals that outlast a single test, so the checks
 * compare ids and counters with values taken earlier in the same test. The key and format test
 * works on plain values and needs no device.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "render3d/gpu/gl.h"
#include "render3d/gpu/gpu.h"
#include "render3d/vk/gvk.h"
#include "vk_lavapipe.h"

namespace {

struct VkPrograms : vklava::Clean {
    void SetUp() override {
        testing::internal::CaptureStdout();
        bool ok = vklava::device();
        testing::internal::GetCapturedStdout();
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // device or a manifest.
        ASSERT_TRUE(ok) << gvk_fail_reason;
        gvk_spv_dir = std::string(TV_BINARY_DIR) + "/spv";
        ASSERT_GT(gvk_manifest_read(gvk_spv_dir + "/manifest.txt"), 0);
    }
};

// One interleaved vertex of 20 bytes: two float pairs at offsets 0 and 8, then four bytes at 16
// that are normalised to 0..1. The buffer id is the only part that varies.
Mesh overlay_mesh(int32_t buf) {
    Mesh m = {};
    m.attrs[0] = {buf, 2, 1, 20, 0, 0, 0};
    m.attrs[1] = {buf, 2, 1, 20, 8, 0, 0};
    m.attrs[2] = {buf, 4, 2, 20, 16, 1, 0};
    m.n_attrs = 3;
    return m;
}

}  // namespace

TEST_F(VkPrograms, EveryListedVariantWasCompiled) {
    std::ifstream list(std::string(TV_SOURCE_DIR) + "/packages/kavel.render3d/shaders/spv_variants.txt");
    std::string line;
    int n = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#' || line[0] == '|') continue;
        // A line is vertex|fragment|defines. The first two bars split it, and everything after the
        // second is the defines text, which the raw lookup takes in its semicolon form as listed.
        size_t a = line.find('|'), b = line.find('|', a + 1);
        const GpuVariant* v = gvk_variant_find_raw(line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1));
        ASSERT_NE(v, nullptr) << line;
        if (v->fs.empty()) {  // a vertex source built as a compute shader
            EXPECT_TRUE(std::ifstream(gvk_spv_dir + "/" + v->id + ".comp.spv").good()) << line;
            n++;
            continue;
        }
        EXPECT_TRUE(std::ifstream(gvk_spv_dir + "/" + v->id + ".vert.spv").good()) << line;
        EXPECT_TRUE(std::ifstream(gvk_spv_dir + "/" + v->id + ".frag.spv").good()) << line;
        n++;
    }
    // The loop proves that each listed line has a variant; the count catches the reverse, a
    // manifest holding more than the list.
    EXPECT_EQ(n, (int)gvk_variants.size());
    // The probe is stored under its own name instead of a variant id, so the loop does not cover
    // it.
    EXPECT_TRUE(std::ifstream(gvk_spv_dir + "/probe.comp.spv").good());
}

TEST_F(VkPrograms, ProgramsLayoutsAndPipelines) {
    testing::internal::CaptureStdout();
    uint32_t a = gvk_program_new("overlay.vert", "overlay.frag", "");
    // Placed between two good requests to show that a failed program still uses up an id and keeps
    // its name there, which lets later messages name it.
    uint32_t missing = gvk_program_new("overlay.vert", "nope.frag", "#define X\n");
    uint32_t b = gvk_program_new("overlay.vert", "overlay.frag", "");
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_GT(a, 0u);
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(b, a + 2);  // the failure took an id
    EXPECT_EQ(out, "r3d: vulkan: no SPIR-V variant for overlay.vert|nope.frag|#define X;\n");
    EXPECT_STREQ(gpu_program_name(a + 1), "overlay.vert|nope.frag|#define X;");
    EXPECT_NE(gvk_programs[a].vmod, gvk_programs[b].vmod);  // two programs, their own modules
    const GpuVariant& v = *gvk_program_variant(a);
    EXPECT_EQ(v.vblock, 8);
    EXPECT_GE(gvk_variant_texture(v, "u_tex"), 2);
    EXPECT_NE(gvk_variant_texture(v, "u_tex"), gvk_variant_texture(v, "u_font"));

    uint32_t buf = gvk_buffer_new();
    ASSERT_TRUE(gvk_buffer_alloc(buf, 1024));
    // Buffer 77 is never allocated here. The layout text records a binding index in place of the
    // buffer id, so meshes over different buffers can share a pipeline.
    Mesh m1 = overlay_mesh((int32_t)buf), m2 = overlay_mesh(77);
    EXPECT_EQ(gvk_vertex_layout_text(&m1), "0:0:2:1:20:0:0:0;1:0:2:1:20:8:0:0;2:0:4:2:20:16:1:0;");
    EXPECT_EQ(gvk_layout_id(&m1), gvk_layout_id(&m2));  // equal layouts over other buffers
    GvkVertexInput in = gvk_vertex_input(&m1, v);
    // All three attributes read the same buffer with the same stride, so they fold into one
    // binding.
    ASSERT_EQ(in.bindings.size(), 1u);
    EXPECT_EQ(in.attrs.size(), 3u);
    EXPECT_EQ(in.attrs[2].format, VK_FORMAT_R8G8B8A8_UNORM);

    gpu_state_reset();
    GvkState s = gvk_state_snapshot();
    // Pipelines may already exist from earlier work, so only the growth of the counter is checked.
    uint32_t made = gvk_prof.pipelines_made;
    VkPipeline p1 = gvk_pipeline_get(a, &m1, s, 1, VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_D32_SFLOAT, 1);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(gvk_pipeline_get(a, &m2, s, 1, VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_D32_SFLOAT, 1), p1);
    s.blend = 1;
    s.blend_src = (int)GL_SRC_ALPHA;
    s.blend_dst = (int)GL_ONE_MINUS_SRC_ALPHA;
    VkPipeline p2 = gvk_pipeline_get(a, &m1, s, 1, VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_D32_SFLOAT, 1);
    ASSERT_NE(p2, nullptr);
    EXPECT_NE(p2, p1);
    // The factors are part of the state word even with blending off, so all three fields must go
    // back before p1 is found again.
    s.blend = 0;
    s.blend_src = (int)GL_ONE;
    s.blend_dst = (int)GL_ZERO;
    EXPECT_EQ(gvk_pipeline_get(a, &m1, s, 1, VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_D32_SFLOAT, 1), p1);
    VkPipeline p4 = gvk_pipeline_get(a, &m1, s, 1, VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_D32_SFLOAT, 4);
    EXPECT_NE(p4, p1);
    // Three were built: p1, p2 and p4. The request through m2 and the one with the restored state
    // were answered from those already made.
    EXPECT_EQ(gvk_prof.pipelines_made, made + 3);

    // A Mesh lacking an input the program reads: the zero binding feeds it.
    Mesh m3 = overlay_mesh((int32_t)buf);
    // Size 0 marks the attribute as absent while n_attrs stays 3.
    m3.attrs[2].size = 0;
    GvkVertexInput z = gvk_vertex_input(&m3, v);
    ASSERT_EQ(z.bindings.size(), 2u);
    EXPECT_EQ(z.zero_binding, 1);
    // A stride of 0 makes each vertex read the same bytes, so the zero data need not grow with the
    // vertex count.
    EXPECT_EQ(z.bindings[1].stride, 0u);
    EXPECT_EQ(z.attrs.back().location, 2u);
    EXPECT_EQ(z.attrs.back().format, VK_FORMAT_R32G32B32A32_SFLOAT);
    // Depth format 0 is VK_FORMAT_UNDEFINED: a pipeline without a depth attachment has to work as
    // well.
    EXPECT_NE(gvk_pipeline_get(a, &m3, s, 1, VK_FORMAT_R8G8B8A8_UNORM, 0, 1), nullptr);
    gvk_buffer_free(buf);
}

TEST(VkPipelineKeys, StateWordsAndFactors) {
    EXPECT_EQ(gvk_blend_code(0x0306), 8);  // GL_DST_COLOR has no code of its own
    EXPECT_EQ(gvk_blend_factor(0x0306), VK_BLEND_FACTOR_ZERO);
    EXPECT_EQ(gvk_depth_compare(GL_LEQUAL), VK_COMPARE_OP_LESS_OR_EQUAL);
    // An unknown compare function falls back to LESS, which is also GL's default.
    EXPECT_EQ(gvk_depth_compare(0), VK_COMPARE_OP_LESS);
    GvkState s = {};
    s.depth_test = 1;
    s.depth_func = (int)GL_LEQUAL;
    s.cull_face = (int)GL_BACK;
    s.blend_src = (int)GL_SRC_ALPHA;
    s.blend_dst = (int)GL_ONE_MINUS_SRC_ALPHA;
    // Depth test is bit 0. The last hex digit of GL_LEQUAL (0x0203) sits at bit 8 and that of
    // GL_BACK (0x0405) at bit 12; the blend factors go in as small codes, 2 at bit 16 and 3 at bit
    // 20.
    EXPECT_EQ(gvk_state_word(s), 0x1u | 0x300u | 0x5000u | (2u << 16) | (3u << 20));
    EXPECT_EQ(gvk_attr_format(5, 1, 0), VK_FORMAT_R32_SFLOAT);
    EXPECT_EQ(gvk_attr_format(4, 3, 0), VK_FORMAT_R16G16B16A16_USCALED);
    EXPECT_EQ(gvk_attr_format(2, 2, 2), VK_FORMAT_R8G8_USCALED);  // normalised only for exactly 1
    EXPECT_EQ(gvk_glsl_type_format("vec2"), VK_FORMAT_R32G32_SFLOAT);
    // Integer inputs get a float format too, the same as a vec4 would.
    EXPECT_EQ(gvk_glsl_type_format("ivec4"), VK_FORMAT_R32G32B32A32_SFLOAT);
    EXPECT_EQ(gvk_vertex_layout_text(nullptr), "none");
    Mesh empty = {};
    EXPECT_EQ(gvk_layout_id(&empty), 1);
    Mesh unused = {};
    // Two attributes of size 0 add nothing to the text, so it equals that of a mesh with none.
    unused.n_attrs = 2;
    EXPECT_EQ(gvk_vertex_layout_text(&unused), "");
}

TEST_F(VkPrograms, ComputeProbeMultipliesEveryValue) {
    // The fixture does not set up the descriptors, and the compute path needs them.
    ASSERT_TRUE(gvk_descriptors_init());
    testing::internal::CaptureStdout();
    EXPECT_EQ(gvk_compute_probe(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "r3d: vulkan compute probe OK (1000 values)\n");
    // A storage buffer id that names no buffer is reported, and nothing is pushed or recorded.
    const uint32_t probe = gvk_compute_pipeline("probe", 1);
    ASSERT_GT(probe, 0u);
    const uint32_t params[2] = {4, 0x40400000};
    // Three kinds of bad id: zero, one far past the table, and a buffer that was created but never
    // given storage.
    for (uint32_t bad : {0u, 999999u, gvk_buffer_new()}) {
        const int64_t ring_at = gvk_ring.offset;
        testing::internal::CaptureStdout();
        gvk_compute_run(probe, params, 8, &bad, 1, 1, 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "r3d: vulkan: compute program " + std::to_string(probe) + ": storage buffer 1 (id " +
                      std::to_string(bad) + ") is not a buffer; nothing dispatched\n");
        // An unmoved ring offset shows that the check comes before the parameters are written.
        EXPECT_EQ(gvk_ring.offset, ring_at) << bad;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(gvk_compute_pipeline("nope", 1), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "r3d: vulkan: no SPIR-V at " + gvk_spv_dir + "/nope.comp.spv\n");
}
