/*
 * Builds meshes and draws them with the counting GL table in place, then checks both the Mesh
 * fields and the recorded calls. Buffer contents are read back from the bytes kept for
 * glBufferData, so vertices and indices can be tested without a GL. The later tests cover the
 * attribute record, the ownership of buffers and the choice of draw call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gl_counting.h"
#include "render3d/gpu/gpu.h"

// The size must be a multiple of 4, because the copy takes all the bytes while the vector has room
// for whole floats only. An empty record is skipped, as its data pointer may be null.
static std::vector<float> floats_of(const glcount::Call& c) {
    std::vector<float> f(c.data.size() / 4);
    if (!f.empty()) memcpy(f.data(), c.data.data(), c.data.size());
    return f;
}

static std::vector<uint32_t> uints_of(const glcount::Call& c) {
    std::vector<uint32_t> u(c.data.size() / 4);
    if (!u.empty()) memcpy(u.data(), c.data.data(), c.data.size());
    return u;
}

// Three points a side make 9 vertices of two floats, hence 18 values, and 2 x 2 cells of two
// triangles make 24 indices. With an extent of 1 the points lie at -1, 0 and 1.
TEST(GpuMesh, GridVerticesAndIndices) {
    glcount::Scope scope;
    Mesh* m = mesh_grid_new(3, 1.0f);
    // Pointers into the record are fine here because no GL call is made while they are in use.
    std::vector<const glcount::Call*> fills;
    for (const glcount::Call& c : glcount::calls)
        if (c.name == "glBufferData") fills.push_back(&c);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0]->args[0], GL_ARRAY_BUFFER);
    EXPECT_EQ(fills[0]->args[2], GL_STATIC_DRAW);
    std::vector<float> v = floats_of(*fills[0]);
    ASSERT_EQ(v.size(), 18u);
    EXPECT_EQ(v[0], -1.0f);
    EXPECT_EQ(v[1], -1.0f);
    EXPECT_EQ(v[2], 0.0f);  // column 1 of row 0
    EXPECT_EQ(v[16], 1.0f);
    EXPECT_EQ(v[17], 1.0f);
    std::vector<uint32_t> idx = uints_of(*fills[1]);
    EXPECT_EQ(fills[1]->args[0], GL_ELEMENT_ARRAY_BUFFER);
    ASSERT_EQ(idx.size(), 24u);
    // The first cell has corners 0 and 1 in row 0 and 3 and 4 in row 1, split along the edge from
    // 1 to 3.
    EXPECT_EQ(std::vector<uint32_t>(idx.begin(), idx.begin() + 6), (std::vector<uint32_t>{0, 3, 1, 1, 3, 4}));
    EXPECT_EQ(m->count, 24u);
    EXPECT_EQ(m->itype, GL_UNSIGNED_INT);
    EXPECT_EQ(m->n_attrs, 1);
    EXPECT_EQ(m->attrs[0].stride, 8);
    EXPECT_EQ(glcount::last("glBindVertexArray")->args[0], 0);  // left unbound
    delete m;
}

// One point a side leaves a single vertex at the corner (-2, -2) and no cell. Zero and negative
// sizes leave no vertices, but the buffer fill is still issued.
TEST(GpuMesh, DegenerateGridsHaveNoTriangles) {
    for (int n : {1, 0, -3}) {
        glcount::Scope scope;
        Mesh* m = mesh_grid_new(n, 2.0f);
        EXPECT_EQ(m->count, 0u) << n;
        const glcount::Call* verts = nullptr;
        for (const glcount::Call& c : glcount::calls)
            if (c.name == "glBufferData" && c.args[0] == GL_ARRAY_BUFFER) verts = &c;
        ASSERT_NE(verts, nullptr);
        std::vector<float> v = floats_of(*verts);
        EXPECT_EQ(v.size(), n == 1 ? 2u : 0u);
        for (float f : v) EXPECT_EQ(f, -2.0f);
        delete m;
    }
}

TEST(GpuMesh, CardAndFullscreen) {
    glcount::Scope scope;
    Mesh* card = mesh_card_new();
    EXPECT_EQ(card->count, 6u);
    EXPECT_EQ(card->n_attrs, 2);
    EXPECT_EQ(card->attrs[1].offset, 8);
    EXPECT_EQ(card->attrs[1].stride, 16);
    Mesh* fs = mesh_fullscreen_new();
    EXPECT_EQ(fs->count, 3u);
    // The fullscreen mesh has three vertices to draw but no vertex or index buffer.
    EXPECT_EQ(fs->vbo, 0u);
    EXPECT_EQ(fs->ebo, 0);
    delete card;
    delete fs;
}

// vk_layout has to survive an attribute call that changes nothing and fall to 0 when the record
// changes. The 5 is just a nonzero mark set by hand before each step.
TEST(GpuMesh, AttributeRecordKeepsTheVulkanLayoutUntilItChanges) {
    glcount::Scope scope;
    Mesh* m = gpu_mesh_new();
    uint32_t a = gpu_mesh_add_vbuf(m, nullptr, 64, 1);
    // A stride of 0 is recorded as the packed size, here 3 floats of 4 bytes.
    gpu_mesh_attrib(m, 1, 3, 1, 0, 12, 0);
    EXPECT_EQ(m->attrs[1].stride, 12);  // tightly packed
    EXPECT_EQ(glcount::last("glVertexAttribPointer")->args[4], 0);  // the GL gets the stride as given
    EXPECT_EQ(glcount::last("glBufferData")->args[2], GL_DYNAMIC_DRAW);
    gpu_mesh_attrib(m, 0, 3, 1, 0, 0, 0);

    m->vk_layout = 5;
    // The stride is now given as 12, which equals the recorded value, so this is no change.
    gpu_mesh_attrib(m, 1, 3, 1, 12, 12, 0);  // the same values again
    EXPECT_EQ(m->vk_layout, 5);
    // The 3 is stored as 1. That differs from the recorded 0 and drops the layout, while the 1
    // passed next matches and keeps it.
    gpu_mesh_attrib(m, 1, 3, 1, 12, 12, 3);  // normalised counts as 0 or 1
    EXPECT_EQ(m->vk_layout, 0);
    m->vk_layout = 5;
    gpu_mesh_attrib(m, 1, 3, 1, 12, 12, 1);
    EXPECT_EQ(m->vk_layout, 5);

    // The new buffer becomes the one that later attributes read from, but vbo stays with the
    // first.
    uint32_t b = gpu_mesh_add_vbuf(m, nullptr, 64, 2);
    EXPECT_NE(a, b);
    EXPECT_EQ(m->vbo, a);
    EXPECT_EQ(glcount::last("glBufferData")->args[2], GL_STREAM_DRAW);
    m->vk_layout = 5;
    gpu_mesh_attrib(m, 1, 3, 1, 12, 12, 1);  // only the buffer moved off the first buffer
    EXPECT_EQ(m->vk_layout, 0);

    m->vk_layout = 5;
    gpu_mesh_attr_record(m, 8, 4, 1, 0, 0, 0, 0);  // beyond the table: ignored
    EXPECT_EQ(m->vk_layout, 5);
    EXPECT_EQ(m->n_attrs, 2);

    // Four unsigned bytes pack into a stride of 4, and the divisor of 1 advances the attribute
    // once per instance.
    gpu_mesh_attrib_instanced(m, 2, 4, 2, 0, 0);
    EXPECT_EQ(m->attrs[2].stride, 4);
    EXPECT_EQ(m->attrs[2].divisor, 1);
    EXPECT_EQ(glcount::last("glVertexAttribDivisor")->args, (std::vector<double>{2, 1}));
    EXPECT_EQ(glcount::last("glVertexAttribPointer")->args[2], GL_UNSIGNED_BYTE);
    delete m;
}

// A mesh lists at most eight vertex buffers. The ninth is created and made current but not listed,
// so gpu_mesh_free leaves it alone, as it does a buffer handed in through gpu_mesh_use_buffer;
// whoever holds those names must delete them.
TEST(GpuMesh, NinthBufferIsNotOwned) {
    glcount::Scope scope;
    Mesh* m = gpu_mesh_new();
    uint32_t ids[9];
    for (int i = 0; i < 9; i++) ids[i] = gpu_mesh_add_vbuf(m, nullptr, 16, 0);
    EXPECT_EQ(m->n_vbufs, 8);
    EXPECT_EQ(m->cur_buf, ids[8]);
    uint32_t shared = 999;
    gpu_mesh_use_buffer(m, shared);
    EXPECT_EQ(m->ibuf, shared);
    gpu_mesh_set_ibuf(m, nullptr, 12, 2);
    EXPECT_EQ(m->itype, GL_UNSIGNED_SHORT);
    // From here on the record holds only what the free does.
    glcount::calls.clear();
    gpu_mesh_free(m);
    EXPECT_EQ(glcount::count("glDeleteBuffers"), 9);  // eight listed and the index buffer
    for (const glcount::Call& c : glcount::calls) {
        // In both delete wrappers args[1] is the deleted name, so the loop relies on the free
        // recording nothing but deletes.
        EXPECT_NE(c.args[1], ids[8]);
        EXPECT_NE(c.args[1], shared);
    }
    EXPECT_EQ(glcount::count("glDeleteVertexArrays"), 1);
    EXPECT_EQ(m->vao, 0u);
    EXPECT_EQ(m->ebo, 0);
    EXPECT_EQ(m->n_vbufs, 0);
    gpu_mesh_free(nullptr);
    delete m;
}

// Whether ebo is zero decides between the array and the element draws, so the test switches kinds
// by setting the field by hand.
TEST(GpuMesh, DrawKinds) {
    glcount::Scope scope;
    Mesh* m = gpu_mesh_new();
    m->count = 30;
    gpu_draw(m);
    ASSERT_NE(glcount::last("glDrawArrays"), nullptr);
    EXPECT_EQ(glcount::last("glDrawArrays")->args, (std::vector<double>{GL_TRIANGLES, 0, 30}));
    gpu_draw_instanced(m, 0);  // still issued, with no instances
    EXPECT_EQ(glcount::last("glDrawArraysInstanced")->args, (std::vector<double>{GL_TRIANGLES, 0, 30, 0}));

    m->ebo = 7;
    m->mode = GL_TRIANGLE_STRIP;
    gpu_draw(m);
    EXPECT_EQ(glcount::last("glDrawElements")->args, (std::vector<double>{GL_TRIANGLE_STRIP, 30, GL_UNSIGNED_INT}));
    gpu_draw_instanced(m, 4);
    EXPECT_EQ(glcount::last("glDrawElementsInstanced")->args[3], 4);

    glcount::calls.clear();
    // A start of 12 and a count of 6 lie within the 30 indices, so just 6 are drawn. The caller
    // must have bound the vertex array already.
    gpu_draw_patch(m, 12, 6);  // no bind of its own
    EXPECT_EQ(glcount::count("glBindVertexArray"), 0);
    EXPECT_EQ(glcount::count("glDrawElements"), 1);
    EXPECT_EQ(glcount::last("glDrawElements")->args[1], 6);
    // A range outside the mesh's indices draws them all.
    const int bad[3][2] = {{-1, 6}, {0, 0}, {25, 6}};
    // The rows are a negative start, an empty range, and one that ends at 31, past the 30 indices.
    for (const auto& r : bad) {
        gpu_draw_patch(m, r[0], r[1]);
        EXPECT_EQ(glcount::last("glDrawElements")->args[1], 30) << r[0] << " " << r[1];
    }
    // The mesh still has an index buffer and strip mode here, and the overlay draw uses neither.
    gpu_draw_overlay(m, 6, 12);  // always triangles
    EXPECT_EQ(glcount::last("glDrawArrays")->args, (std::vector<double>{GL_TRIANGLES, 6, 12}));

    glcount::calls.clear();
    gpu_draw_indirect(m, 3, 0, 2, 0, 0);  // nothing under OpenGL
    gpu_draw_mesh_tasks(1, 1, 1);
    gpu_draw_indirect(nullptr, 3, 0, 2, 0, 0);
    // An empty record shows that the indirect and mesh-task draws made no counted call, with a
    // null mesh as well.
    EXPECT_TRUE(glcount::calls.empty());
    EXPECT_EQ(gpu_buffer_ptr(3), nullptr);
    EXPECT_EQ(gpu_compute_program("cull", 2), 0u);
    EXPECT_FALSE(gpu_has_multidraw());
    EXPECT_FALSE(gpu_has_mesh_shaders());
    m->ebo = 0;
    delete m;
}
