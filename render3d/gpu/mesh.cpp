// Meshes, buffers and draws.
#include <cstring>
#include <vector>

#include "render3d/gpu/drawstats.h"
#include "render3d/gpu/gpu.h"
#include "render3d/vk/gvk.h"

// Code 1, which the mesh builders below pass, has no case of its own and falls to the default,
// float. The cases must agree with attr_type_bytes, or the strides worked out there would not fit
// the type given to GL.
static GLenum gl_attr_type(int code) {
    switch (code) {
    case 2: return GL_UNSIGNED_BYTE;
    case 3: return GL_UNSIGNED_SHORT;
    default: return GL_FLOAT;
    }
}

// Bytes of one component, used to turn a stride of 0 into the packed one: three floats give 3 * 4
// = 12.
static int attr_type_bytes(int code) {
    switch (code) {
    case 2: return 1;
    case 3: return 2;
    default: return 4;
    }
}

static GLenum gl_usage(int code) {
    switch (code) {
    case 1: return GL_DYNAMIC_DRAW;
    case 2: return GL_STREAM_DRAW;
    default: return GL_STATIC_DRAW;
    }
}

// GL takes byte offsets into a bound buffer through pointer parameters; the result is never
// dereferenced here.
static const void* byte_offset(intptr_t n) { return reinterpret_cast<const void*>(n); }

// Binds a vertex array unless the context has it bound already.
static void vao_bind(uint32_t vao) {
    // When the bound state is not known the cached name proves nothing, so the bind is always
    // made.
    if (gpu_bind_known() && gpu_bind_cache.vao == vao) return;
    glBindVertexArray(vao);
    gpu_bind_cache.vao = vao;
}

// Whether slot's attribute already reads as asked from the buffer in use: the vertex array keeps it.
static bool attr_kept(const Mesh* mesh, int slot, int size, int type, int stride, int offset, int norm, int div) {
    // A slot the record cannot hold, or one past those set so far, never counts as kept, so the
    // caller makes its GL calls.
    if (slot < 0 || slot > 7 || slot >= mesh->n_attrs || !gpu_bind_known()) return false;
    // The record stores the expanded stride, so a 0 has to be expanded the same way before the two
    // are compared.
    if (stride == 0) stride = size * attr_type_bytes(type);
    const MeshAttr& a = mesh->attrs[slot];
    return a.buffer == (int32_t)mesh->cur_buf && a.size == size && a.type == type && a.stride == stride &&
           a.offset == offset && a.normalised == (norm != 0) && a.divisor == (div != 0);
}

// The mesh's vertex array and the buffer in use, for an attribute to be set.
static void attr_target(const Mesh* mesh) {
    vao_bind(mesh->vao);
    // glVertexAttribPointer takes its source from the buffer bound here, so this must come before
    // it.
    glBindBuffer(GL_ARRAY_BUFFER, mesh->cur_buf);
}

static void vk_copy(uint32_t id, const void* data, int64_t len) { gvk_buffer_fill(id, len, data); }

// Starts an empty mesh of triangles with 32-bit indices. Under GL it also gets a vertex array,
// which is left bound; Vulkan meshes have none.
Mesh* gpu_mesh_new() {
    Mesh* m = new Mesh();
    m->mode = GL_TRIANGLES;
    m->itype = GL_UNSIGNED_INT;
    if (gpu_is_gl()) {
        GLuint* s = reinterpret_cast<GLuint*>(gl_scratch());
        s[0] = 0;
        glGenVertexArrays(1, s);
        m->vao = s[0];
        // A generated name becomes a vertex array only at its first bind, so this one is made
        // outright, and the cache is set to match.
        glBindVertexArray(m->vao);
        gpu_bind_cache.vao = m->vao;
    }
    return m;
}

// Uploads a new vertex buffer and makes it the one that later attribute calls read. With two
// buffers, set the attributes of the first before adding the second, or go back with
// gpu_mesh_use_buffer.
uint32_t gpu_mesh_add_vbuf(Mesh* mesh, const void* data, int64_t len, int usage) {
    uint32_t id;
    if (gpu_is_vulkan()) {
        id = gvk_buffer_new();
        vk_copy(id, data, len);
    } else {
        id = gl_buffer_gen();
        glBindBuffer(GL_ARRAY_BUFFER, id);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)len, data, gl_usage(usage));
    }
    // vbo stays the first buffer added, while cur_buf follows the newest.
    if (mesh->vbo == 0) mesh->vbo = id;
    if (mesh->n_vbufs < 8) mesh->vbufs[mesh->n_vbufs++] = id;
    mesh->cur_buf = id;
    return id;
}

// Keeps the mesh's own copy of an attribute's format. attr_kept compares against it to skip GL
// calls, and a change that alters the layout clears vk_layout.
void gpu_mesh_attr_record(Mesh* mesh, int slot, int size, int type, int stride, int offset, int normalised,
                          int divisor) {
    if (slot < 0 || slot > 7) return;
    if (stride == 0) stride = size * attr_type_bytes(type);
    MeshAttr& a = mesh->attrs[slot];
    int norm = normalised != 0, div = divisor != 0;
    // What matters is whether the slot shares slot 0's buffer, not which buffer it is. With slot 0
    // in buffer 5, moving slot 1 from 7 to 8 keeps the layout, but moving it from 5 to 7 clears
    // it.
    bool shared_before = a.buffer == mesh->attrs[0].buffer;
    bool shared_now = (int32_t)mesh->cur_buf == mesh->attrs[0].buffer;
    if (a.size != size || a.type != type || a.stride != stride || a.offset != offset || a.normalised != norm ||
        a.divisor != div || shared_before != shared_now)
        mesh->vk_layout = 0;
    a = {(int32_t)mesh->cur_buf, size, type, stride, offset, norm, div};
    // This is the highest slot set plus one, not a count of slots set: setting slot 3 first gives
    // 4.
    if (mesh->n_attrs < slot + 1) mesh->n_attrs = slot + 1;
}

void gpu_mesh_attrib(Mesh* mesh, int slot, int size, int type, int stride, int offset, int normalised) {
    // The test has to run before the record below is overwritten, or every attribute would look
    // unchanged.
    if (gpu_is_gl() && !attr_kept(mesh, slot, size, type, stride, offset, normalised, 0)) {
        attr_target(mesh);
        glEnableVertexAttribArray((GLuint)slot);
        glVertexAttribPointer((GLuint)slot, size, gl_attr_type(type), (GLboolean)(normalised != 0), stride,
                              byte_offset(offset));
    }
    // Done on both backends; under Vulkan the record is the call's whole effect.
    gpu_mesh_attr_record(mesh, slot, size, type, stride, offset, normalised, 0);
}

void gpu_mesh_attrib_instanced(Mesh* mesh, int slot, int size, int type, int stride, int offset) {
    if (gpu_is_gl() && !attr_kept(mesh, slot, size, type, stride, offset, 0, 1)) {
        attr_target(mesh);
        glEnableVertexAttribArray((GLuint)slot);
        glVertexAttribPointer((GLuint)slot, size, gl_attr_type(type), GL_FALSE, stride, byte_offset(offset));
        // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
        glVertexAttribDivisor((GLuint)slot, 1);
    }
    gpu_mesh_attr_record(mesh, slot, size, type, stride, offset, 0, 1);
}

// The attributes set next read buffer; they bind the vertex array and the buffer when they change.
void gpu_mesh_use_buffer(Mesh* mesh, uint32_t buffer) {
    // Without known bindings both are bound at once. Otherwise only cur_buf changes, and
    // attr_target binds when an attribute really differs.
    if (gpu_is_gl() && !gpu_bind_known()) {
        glBindVertexArray(mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }
    mesh->cur_buf = buffer;
    mesh->ibuf = buffer;
}

static void gl_delete_buffer(uint32_t name) {
    GLuint* s = reinterpret_cast<GLuint*>(gpu_scratch());
    s[0] = name;
    glDeleteBuffers(1, s);
}

// Replaces the mesh's index list. An index_type of 2 means 16-bit indices and anything else
// 32-bit; the caller sets mesh->count itself.
void gpu_mesh_set_ibuf(Mesh* mesh, const void* data, int64_t len, int index_type) {
    mesh->itype = index_type == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    // A new index list replaces the old one, whose buffer goes.
    if (mesh->ebo > 0) {
        if (gpu_is_vulkan()) gvk_buffer_free((uint32_t)mesh->ebo);
        else gl_delete_buffer((uint32_t)mesh->ebo);
        mesh->ebo = 0;
    }
    if (gpu_is_vulkan()) {
        mesh->ebo = (int32_t)gvk_buffer_new();
        vk_copy((uint32_t)mesh->ebo, data, len);
        return;
    }
    mesh->ebo = (int32_t)gl_buffer_gen();
    // The index buffer belongs to the vertex array bound.
    vao_bind(mesh->vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, (GLuint)mesh->ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)len, data, GL_STATIC_DRAW);
}

void gpu_mesh_bind(const Mesh* mesh) {
    if (gpu_is_gl()) vao_bind(mesh->vao);
}

// Every change of a vertex array's state here binds that array first, so with the bound one known
// it may stay bound.
void gpu_mesh_unbind() {
    if (gpu_is_gl() && !gpu_bind_known()) glBindVertexArray(0);
}

// Releases the GPU objects. On the GL path the Mesh record is not deleted, and its names are
// zeroed, so a second call finds nothing to delete.
void gpu_mesh_free(Mesh* mesh) {
    if (!mesh) return;
    if (gpu_is_vulkan()) {
        gvk_mesh_free(mesh);
        return;
    }
    // The record always carries its vbufs array, so every listed buffer goes.
    for (int i = 0; i < mesh->n_vbufs; i++)
        if (mesh->vbufs[i]) gl_delete_buffer(mesh->vbufs[i]);
    mesh->n_vbufs = 0;
    mesh->vbo = 0;
    if (mesh->ebo) gl_delete_buffer((uint32_t)mesh->ebo);
    mesh->ebo = 0;
    if (mesh->vao) {
        GLuint* s = reinterpret_cast<GLuint*>(gpu_scratch());
        s[0] = mesh->vao;
        glDeleteVertexArrays(1, s);
        // Deleting the bound vertex array puts GL back to array 0. GL may also hand the name out
        // again, and a stale cache entry would then make vao_bind skip a bind that is needed.
        if (gpu_bind_cache.vao == mesh->vao) gpu_bind_cache.vao = 0;
    }
    mesh->vao = 0;
}

uint32_t gpu_buffer_new() {
    if (gpu_is_vulkan()) return gvk_buffer_new();
    return gl_buffer_gen();
}

// Replaces the whole contents. GL buffers are not tied to a target, so going through
// GL_ARRAY_BUFFER suits any buffer, and that binding is not part of the vertex array. Vulkan
// ignores usage.
void gpu_buffer_data(uint32_t buffer, int64_t len, const void* data, int usage) {
    if (gpu_is_vulkan()) {
        vk_copy(buffer, data, len);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)len, data, gl_usage(usage));
}

// Copies len bytes out of a buffer, or returns false when the range does not fit or the backend
// offers no way to read it.
bool gpu_buffer_read(uint32_t buffer, int64_t offset, int64_t len, void* out) {
    if (buffer == 0 || offset < 0 || len < 0) return false;
    if (gpu_is_vulkan()) {
        const uint8_t* p = static_cast<const uint8_t*>(gvk_buffer_mapping(buffer));
        // The length is compared with what remains after offset, since offset + len could
        // overflow. With size 100 and offset 60, a len of 50 exceeds the 40 left and is refused.
        if (!p || buffer >= gvk_buffers.size() || offset > gvk_buffers[buffer].size ||
            len > gvk_buffers[buffer].size - offset)
            return false;
        memcpy(out, p + offset, (size_t)len);
        return true;
    }
    if (!gl_fn[GLF_glGetBufferSubData] || !gl_fn[GLF_glGetBufferParameteriv]) return false;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // If the query writes nothing this stays 0, and any read of one byte or more is refused below.
    GLint size = 0;
    reinterpret_cast<void (*)(GLenum, GLenum, GLint*)>(gl_fn[GLF_glGetBufferParameteriv])(GL_ARRAY_BUFFER,
                                                                                         GL_BUFFER_SIZE, &size);
    if (offset > size || len > size - offset) return false;
    reinterpret_cast<void (*)(GLenum, GLintptr, GLsizeiptr, void*)>(gl_fn[GLF_glGetBufferSubData])(
        GL_ARRAY_BUFFER, (GLintptr)offset, (GLsizeiptr)len, out);
    return true;
}

void gpu_buffer_free(uint32_t buffer) {
    if (gpu_is_vulkan()) {
        if (buffer > 0) gvk_buffer_free(buffer);
        return;
    }
    if (buffer) gl_delete_buffer(buffer);
}

void gpu_buffer_pin(uint32_t buffer) {
    if (gpu_is_vulkan()) gvk_buffer_pin(buffer);
}

// GL gives no pointer here, so callers must be ready for null and use gpu_buffer_read or
// gpu_buffer_data instead.
void* gpu_buffer_ptr(uint32_t buffer) {
    if (!gpu_is_vulkan()) return nullptr;
    return gvk_buffer_mapping(buffer);
}

void gpu_draw(const Mesh* mesh) {
    // Counted before the backends part, so both report the same figures.
    drawstats_count(0, 1, mesh->count);
    if (gpu_is_vulkan()) {
        gvk_draw(mesh, 0, 0, 1);
        return;
    }
    gpu_check_draw("a draw");
    vao_bind(mesh->vao);
    if (mesh->ebo) glDrawElements(mesh->mode, (GLsizei)mesh->count, mesh->itype, nullptr);
    else glDrawArrays(mesh->mode, 0, (GLsizei)mesh->count);
    gpu_check("a draw");
}

void gpu_draw_instanced(const Mesh* mesh, int n) {
    // Widened before multiplying: 100000 instances of 50000 indices make 5000000000, past 32 bits.
    drawstats_count(1, n, (int64_t)n * mesh->count);
    if (gpu_is_vulkan()) {
        gvk_draw(mesh, 0, 0, n);
        return;
    }
    gpu_check_draw("an instanced draw");
    vao_bind(mesh->vao);
    if (mesh->ebo) glDrawElementsInstanced(mesh->mode, (GLsizei)mesh->count, mesh->itype, nullptr, n);
    else glDrawArraysInstanced(mesh->mode, 0, (GLsizei)mesh->count, n);
    gpu_check("an instanced draw");
}

// count indices of mesh from first, n instances, counted in the draw statistics as kind; what names
// the draw in error reports. bind: the mesh's own vertex array (a terrain patch draws with the one bound).
static void index_range_draw(const Mesh* mesh, int first, int count, int n, int kind, const char* what, bool bind) {
    drawstats_count(kind, n, (int64_t)n * count);
    if (gpu_is_vulkan()) {
        gvk_draw(mesh, first, count, n);
        return;
    }
    gpu_check_draw(what);
    if (bind) vao_bind(mesh->vao);
    // first counts indices but GL wants bytes: first 300 with 16-bit indices starts at byte 600.
    const size_t isize = mesh->itype == GL_UNSIGNED_SHORT ? 2 : mesh->itype == GL_UNSIGNED_BYTE ? 1 : 4;
    const void* at = byte_offset((intptr_t)((size_t)first * isize));
    if (n == 1) glDrawElements(mesh->mode, (GLsizei)count, mesh->itype, at);
    else glDrawElementsInstanced(mesh->mode, (GLsizei)count, mesh->itype, at, n);
    gpu_check(what);
}

void gpu_draw_patch(const Mesh* mesh, int first, int count) {
    // A range that does not fit draws the whole mesh rather than nothing. With 600 indices, first
    // 500 and count 200 reach 700, so 0 to 600 is drawn. The sum is 64-bit so that it cannot
    // overflow.
    if (first < 0 || count <= 0 || (int64_t)first + count > (int64_t)mesh->count) first = 0, count = (int)mesh->count;
    index_range_draw(mesh, first, count, 1, 2, "a terrain patch", false);
}

// Draws plain vertices as triangles from the vertex array already bound: under GL neither the
// mesh's index buffer nor its mode is used, and first counts vertices.
void gpu_draw_overlay(const Mesh* mesh, int first, int count) {
    drawstats_count(3, 1, count);
    if (gpu_is_vulkan()) {
        gvk_draw(mesh, first, count, 1);
        return;
    }
    gpu_check_draw("an overlay draw");
    glDrawArrays(GL_TRIANGLES, first, count);
    gpu_check("an overlay draw");
}

void gpu_draw_range(const Mesh* mesh, int first, int count) {
    // Unlike gpu_draw_patch, a range that does not fit draws nothing, and so does a mesh without
    // indices. Two non-negative ints cannot wrap an unsigned sum.
    if (!mesh->ebo || first < 0 || count <= 0 || (uint32_t)first + (uint32_t)count > mesh->count) return;
    index_range_draw(mesh, first, count, 1, 0, "a range draw", true);
}

void gpu_draw_range_instanced(const Mesh* mesh, int first, int count, int n) {
    if (!mesh->ebo || first < 0 || count <= 0 || n <= 0 || (uint32_t)first + (uint32_t)count > mesh->count) return;
    index_range_draw(mesh, first, count, n, 1, "an instanced range draw", true);
}

void gpu_draw_indirect(const Mesh* mesh, uint32_t args_buffer, uint64_t args_offset, int draw_count,
                       uint32_t count_buffer, uint64_t count_offset) {
    if (!mesh) return;
    drawstats_count(4, draw_count, mesh->count);
    if (!gpu_is_vulkan()) return;
    gvk_draw_indirect(mesh, args_buffer, args_offset, draw_count, count_buffer, count_offset);
}

void gpu_draw_mesh_tasks(int x, int y, int z) {
    if (!gpu_is_vulkan()) return;
    gvk_draw_mesh_tasks(x, y, z);
}

// The Vulkan flags are consulted only when that backend runs, so GL always answers false.
bool gpu_has_multidraw() { return gpu_is_vulkan() && gvk_multi_draw; }
bool gpu_has_mesh_shaders() { return gpu_is_vulkan() && gvk_mesh_shaders; }

// Returns 0 under GL, which gpu_compute_run ignores, so callers need not test the backend
// themselves.
uint32_t gpu_compute_program(const char* name, int n_buffers) {
    if (!gpu_is_vulkan()) return 0;
    return gvk_compute_pipeline(name, n_buffers);
}

void gpu_compute_run(uint32_t program, const void* data, int len, const uint32_t* buffers, int groups) {
    if (!gpu_is_vulkan() || program == 0) return;
    gvk_compute_run(program, data, len, buffers, groups, 1, 1);
}

// Builds a flat square of n by n vertices from -half to half, row by row, with two triangles per
// cell. An n below 2 leaves no cells and a count of 0.
Mesh* mesh_grid_new(int n, float half) {
    Mesh* m = gpu_mesh_new();
    if (n < 0) n = 0;
    std::vector<float> v((size_t)n * n * 2);
    float span = n > 1 ? (float)(n - 1) : 1.0f;  // a one-vertex grid sits at -half, not at NaN
    for (int j = 0; j < n; j++) {
        for (int k = 0; k < n; k++) {
            float* p = &v[((size_t)j * n + k) * 2];
            // With n 3 and half 10, span is 2 and columns 0, 1 and 2 land at -10, 0 and 10.
            p[0] = (float)k / span * 2.0f * half - half;
            p[1] = (float)j / span * 2.0f * half - half;
        }
    }
    gpu_mesh_add_vbuf(m, v.data(), (int64_t)(v.size() * sizeof(float)), 0);
    gpu_mesh_attrib(m, 0, 2, 1, 8, 0, 0);
    std::vector<uint32_t> idx;
    if (n > 1) idx.reserve((size_t)(n - 1) * (n - 1) * 6);
    for (int r = 0; r + 1 < n; r++) {
        for (int c = 0; c + 1 < n; c++) {
            uint32_t a = (uint32_t)(r * n + c), un = (uint32_t)n;
            // The two triangles share the edge from a + 1 to a + un. For n 3 the first cell gives
            // 0, 3, 1 and 1, 3, 4.
            uint32_t tri[6] = {a, a + un, a + 1, a + 1, a + un, a + un + 1};
            idx.insert(idx.end(), tri, tri + 6);
        }
    }
    // Indices are 32-bit because a grid of 257 a side already has 66049 vertices, more than 16
    // bits can number.
    gpu_mesh_set_ibuf(m, idx.data(), (int64_t)(idx.size() * sizeof(uint32_t)), 1);
    // Must equal the number of indices built above: n 3 has 4 cells and 24 indices.
    m->count = n > 1 ? (uint32_t)((n - 1) * (n - 1) * 6) : 0;
    gpu_mesh_unbind();
    return m;
}

// Three vertices with no buffer behind them: the vertex shader has to make the corners from the
// vertex number. The vertex array is still needed, as core GL will not draw without one.
Mesh* mesh_fullscreen_new() {
    Mesh* m = gpu_mesh_new();
    gpu_mesh_unbind();
    m->count = 3;
    return m;
}

Mesh* mesh_card_new() {
    // Each vertex is x, y and then a second pair running 0 to 1 across the card. The card is one
    // unit wide, centred on x 0, and stands on y 0.
    static const float verts[16] = {-0.5f, 0, 0, 0, 0.5f, 0, 1, 0, 0.5f, 1, 1, 1, -0.5f, 1, 0, 1};
    static const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    Mesh* m = gpu_mesh_new();
    gpu_mesh_add_vbuf(m, verts, sizeof verts, 0);
    gpu_mesh_attrib(m, 0, 2, 1, 16, 0, 0);
    // The second pair starts 8 bytes into the 16-byte vertex, after two floats.
    gpu_mesh_attrib(m, 1, 2, 1, 16, 8, 0);
    gpu_mesh_set_ibuf(m, idx, sizeof idx, 1);
    m->count = 6;
    gpu_mesh_unbind();
    return m;
}

void mesh_draw(const Mesh* mesh) { gpu_draw(mesh); }
void mesh_draw_instanced(const Mesh* mesh, int n) { gpu_draw_instanced(mesh, n); }
void mesh_free(Mesh* mesh) { gpu_mesh_free(mesh); }
