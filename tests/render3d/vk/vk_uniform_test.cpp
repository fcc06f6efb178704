// Uniform locations and the shadow blocks of the Vulkan backend, on programs made from hand-written
// variants (no device needed), and the uniform ring's alignment.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render3d/vk/gvk.h"

namespace {

// A variant with a vertex block of 320 bytes and a fragment block of 96 bytes:
// u_mvp (vertex and fragment), u_bones mat4[4] (vertex, from 64), u_weights float[4] stride 16
// (fragment, from 16), u_tint vec4 (fragment, at 80); textures u_tex and u_shadow.
GpuVariant test_variant() {
    GpuVariant v;
    v.id = "t";
    v.vs = "t.vert";
    v.fs = "t.frag";
    v.vblock = 320;
    v.fblock = 96;
    auto member = [&](const char* name, int stage, int off, const char* type, int count, int stride) {
        v.u_name.push_back(name);
        v.u_stage.push_back(stage);
        v.u_off.push_back(off);
        v.u_type.push_back(type);
        v.u_count.push_back(count);
        v.u_stride.push_back(stride);
    };
    member("u_time", 0, 0, "float", 1, 16);
    member("u_bones", 0, 64, "mat4", 4, 64);
    member("u_time", 1, 0, "float", 1, 16);
    member("u_weights", 1, 16, "float", 4, 16);
    member("u_tint", 1, 80, "vec4", 1, 16);
    v.t_name = {"u_tex", "u_shadow"};
    v.t_bind = {2, 3};
    return v;
}

struct VkUniforms : ::testing::Test {
    GpuVariant variant = test_variant();
    std::vector<GvkProgram> saved_programs;
    std::vector<GvkUniformState> saved_state;
    uint32_t prog = 0;
    void SetUp() override {
        saved_programs = gvk_programs;
        saved_state = gvk_uniform_state;
        gvk_programs.assign(3, GvkProgram{});
        gvk_programs[2].variant = &variant;
        gvk_uniform_state.clear();
        prog = 2;
    }
    void TearDown() override {
        gvk_programs = saved_programs;
        gvk_uniform_state = saved_state;
    }
    GvkUniformState& st() { return gvk_uniform_state[prog]; }
    float vfloat(int off) {
        float f;
        memcpy(&f, &st().vblock[(size_t)off], 4);
        return f;
    }
    float ffloat(int off) {
        float f;
        memcpy(&f, &st().fblock[(size_t)off], 4);
        return f;
    }
};

}  // namespace

TEST_F(VkUniforms, LocationsOfMembersAndSamplers) {
    struct Case {
        uint32_t program;
        const char* name;
        int loc;
    } cases[] = {
        {2, "u_time", 2 * 4096 + 0},          // the first entry of the name
        {2, "u_tint", 2 * 4096 + 4},
        {2, "u_tex", 2 * 4096 + 2048 + 0},    // samplers after the members
        {2, "u_shadow", 2 * 4096 + 2048 + 1},
        {2, "u_missing", -1},
        {0, "u_time", -1},                    // id 0
        {1, "u_time", -1},                    // no variant
        {3, "u_time", -1},                    // past the table
    };
    for (const Case& c : cases) EXPECT_EQ(gvk_uniform_location(c.program, c.name), c.loc) << c.program << " " << c.name;
}

TEST_F(VkUniforms, ShadowBlocksTakeRealChangesOnly) {
    gvk_program_state(prog);
    ASSERT_EQ(st().vblock.size(), 320u);
    ASSERT_EQ(st().fblock.size(), 96u);
    EXPECT_EQ(st().dirty, 1);  // a new program uploads its blocks at its first draw
    st().dirty = 0;

    // The same value twice marks the program dirty once.
    const float t = 2.5f;
    gvk_uniform_write(gvk_uniform_location(prog, "u_time"), &t, 4, 1);
    EXPECT_EQ(st().dirty, 1);
    st().dirty = 0;
    gvk_uniform_write(gvk_uniform_location(prog, "u_time"), &t, 4, 1);
    EXPECT_EQ(st().dirty, 0);
    // A uniform of both stages lands in both blocks.
    EXPECT_EQ(vfloat(0), 2.5f);
    EXPECT_EQ(ffloat(0), 2.5f);

    // mat4[4] written with 6 elements: 4 land, nothing beyond the member.
    std::vector<float> bones(16 * 6);
    for (size_t i = 0; i < bones.size(); i++) bones[i] = (float)(i + 1);
    gvk_uniform_write(gvk_uniform_location(prog, "u_bones"), bones.data(), 64, 6);
    EXPECT_EQ(vfloat(64), 1.0f);
    EXPECT_EQ(vfloat(64 + 64 * 4 - 4), 64.0f);
    EXPECT_EQ(memcmp(&st().vblock[64], bones.data(), 256), 0);
    // With 2 elements the last two stay as they were.
    std::vector<float> two(32, -1.0f);
    gvk_uniform_write(gvk_uniform_location(prog, "u_bones"), two.data(), 64, 2);
    EXPECT_EQ(vfloat(64), -1.0f);
    EXPECT_EQ(vfloat(64 + 31 * 4), -1.0f);
    EXPECT_EQ(vfloat(64 + 32 * 4), 33.0f);
    EXPECT_EQ(vfloat(64 + 63 * 4), 64.0f);

    // A float array of stride 16 written with 4-byte elements: element k at 16 + 16k, gaps unchanged.
    memset(st().fblock.data(), 0x7F, 96);
    const float w[4] = {1, 2, 3, 4};
    gvk_uniform_write(gvk_uniform_location(prog, "u_weights"), w, 4, 4);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(ffloat(16 + 16 * k), w[k]);
        for (int b = 4; b < 16; b++) EXPECT_EQ(st().fblock[(size_t)(16 + 16 * k + b)], 0x7F) << k << " " << b;
    }
}

TEST_F(VkUniforms, SamplerUnitsAndBindingsByName) {
    gvk_program_state(prog);
    st().dirty = 0;
    const int32_t unit = 3;
    const int shadow = gvk_uniform_location(prog, "u_shadow");
    gvk_uniform_write(shadow, &unit, 4, 1);
    EXPECT_EQ(st().unit[1], 4);  // stored plus one
    EXPECT_EQ(st().dirty, 1);
    st().dirty = 0;
    gvk_uniform_write(shadow, &unit, 4, 1);
    EXPECT_EQ(st().dirty, 0);
    // A sampler index past the texture list is ignored.
    gvk_uniform_write(prog * 4096 + 2048 + 7, &unit, 4, 1);
    EXPECT_EQ(st().dirty, 0);

    gvk_sampler_bind(prog, "u_tex", 12);
    EXPECT_EQ(st().tex[0], 12);
    EXPECT_EQ(st().dirty, 1);
    st().dirty = 0;
    gvk_sampler_bind(prog, "u_tex", 12);
    gvk_sampler_bind(prog, "u_nothing", 5);
    gvk_sampler_bind(0, "u_tex", 5);
    EXPECT_EQ(st().dirty, 0);
    EXPECT_EQ(st().tex[1], 0);
}

TEST(VkRing, PushesAreAlignedAndBounded) {
    // The ring on a made-up mapping: offsets only, nothing of a device.
    std::vector<uint8_t> mem(4096);
    GvkRing saved = gvk_ring;
    const size_t saved_buffers = gvk_buffers.size();
    if (gvk_buffers.empty()) gvk_buffers.push_back(GvkBufferRow{});  // slot 0 is never a buffer
    gvk_buffers.push_back(GvkBufferRow{nullptr, 0, (int64_t)mem.size(), mem.data(), 0});
    gvk_ring.buffer = (uint32_t)gvk_buffers.size() - 1;
    gvk_ring.offset = 0;
    gvk_ring.align = 256;
    uint8_t block[96];
    memset(block, 5, sizeof block);
    // Blocks of 80 and 96 bytes with an alignment of 256: offsets 0 and 256.
    EXPECT_EQ(gvk_ring_push(block, 80), 0);
    EXPECT_EQ(gvk_ring_push(block, 96), 256);
    EXPECT_EQ(gvk_ring.offset, 352);
    EXPECT_EQ(mem[256 + 95], 5);
    // A push that would end past 64 MiB is refused and changes nothing.
    gvk_ring.offset = 67108864 - 100;
    EXPECT_EQ(gvk_ring_push(block, 96), -1);
    EXPECT_EQ(gvk_ring.offset, 67108864 - 100);
    gvk_buffers.resize(saved_buffers);
    gvk_ring = saved;
}

TEST(VkRing, SampleCountsBothKindsHold) {
    struct Case {
        uint32_t color, depth;
        int samples;
    } cases[] = {{0x1F, 0x1F, 4}, {0x7, 0x3, 2}, {0x5, 0x7, 4}, {0x5, 0x3, 1}, {0x1, 0x1, 1}};
    for (const Case& c : cases) EXPECT_EQ(gvk_samples_of(c.color, c.depth), c.samples) << c.color << " " << c.depth;
}
