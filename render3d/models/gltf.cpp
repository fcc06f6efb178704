// The glTF loader: the subset of glTF 2.0 that the asset tree uses, read defensively because packs
// arrive with updates. Every accessor is checked against its buffer view and the buffer before a byte
// is read, every index against the vertex count, every joint index against the skin.
#include "render3d/models/gltf.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render3d/gpu/gpu.h"
#include "render3d/gpu/png.h"
#include "render3d/gpu/texture.h"
#include "render3d/models/skin.h"
#include "runtime/files.h"
#include "runtime/pack.h"

// Loads one named node of a glTF file into a Model: gltf_load parses the document, opens its
// buffer file and hands each primitive to gltf_prim_load, which turns accessors into vertex and
// index buffers and materials into textures. The steps talk through the file-wide state below,
// such as the open buffer, the last accessor's layout and the current vertex count, so their order
// matters and one load must finish before another begins. As primitives load, their data is also
// gathered for a single merged mesh, which is kept when two or more primitives share one layout.
// Textures and materials are cached across loads.
Val gltf_doc;
static std::string gltf_doc_text;  // the text gltf_doc was parsed from
// Open only while gltf_load runs; gltf_accessor_read refuses any accessor with bytes to read once
// this is null again.
FILE* gltf_buf_file = nullptr;
int64_t gltf_buf_size = 0;
std::string gltf_dir;
// Element count, component type and components per element of the accessor read last. The next
// gltf_accessor_read overwrites them, so callers copy what they need before reading another.
int gltf_last_count = 0, gltf_last_ctype = 0, gltf_last_comps = 0;
// 1 when the material being loaded has an alphaMode member; gltf_texture_load passes it on as the
// dilate choice.
int gltf_alpha = 0;
// Number of joints in the skin of the model being loaded; -1 means no skin, and gltf_skin_attribs
// then skips the check against it.
int gltf_joint_limit = -1;
int gltf_tex_grey = 0, gltf_tex_flat = 0;
std::vector<GltfTexEntry> gltf_tex_cache;
std::vector<GltfMatEntry> gltf_mat_cache;

// Applies to each cache by itself. A full cache takes no more entries, and loading goes on without
// remembering the new ones.
static const int GLTF_CACHE_MAX = 256;
// Vertex count of the primitive being loaded: every other attribute must cover it.
static int gltf_prim_verts = 0;

// What gltf_load gathers for a model's merged buffers while its primitives load: each attribute
// slot's elements and layout as the first primitive set it, and the indices, moved past the
// vertices of the primitives before.
struct GltfMergeSlot {
    // size is the number of components; type is the code given to gpu_mesh_attrib: 1 for float, 2
    // for unsigned bytes, 3 for unsigned shorts.
    int on, size, type, normalised;
    std::vector<uint8_t> bytes;
};
static int gltf_merge_on = 0;   // 1 inside gltf_load; 0 once two primitives' layouts differ
static int gltf_merge_prims = 0;
static uint32_t gltf_merge_verts = 0;
static uint32_t gltf_merge_seen = 0;  // the slots the loading primitive has given
static GltfMergeSlot gltf_merge_slots[8];
static std::vector<uint32_t> gltf_merge_index;

// Run before the first primitive and again after the last, or after a refusal. Assigning fresh
// objects lets go of the gathered bytes, so a large model's copy does not linger between loads.
static void gltf_merge_reset(int on) {
    gltf_merge_on = on;
    gltf_merge_prims = 0;
    gltf_merge_verts = 0;
    gltf_merge_seen = 0;
    for (GltfMergeSlot& m : gltf_merge_slots) m = GltfMergeSlot{};
    gltf_merge_index = std::vector<uint32_t>();
}

// One attribute of the loading primitive: its first gltf_prim_verts elements of elem bytes (all of
// them for the positions, which set the vertex count).
static void gltf_merge_attr(int slot, const uint8_t* data, int elem, int size, int type, int normalised) {
    const int64_t count = gltf_prim_verts > 0 ? gltf_prim_verts : gltf_last_count;
    if (!gltf_merge_on || slot < 0 || slot > 7) return;
    GltfMergeSlot& m = gltf_merge_slots[slot];
    // The first primitive decides the layout. A later one that brings a slot the first lacked, or
    // the same slot in another format, ends the merge for the whole model, since one mesh has one
    // layout per slot.
    if (gltf_merge_prims == 0) {
        m.on = 1, m.size = size, m.type = type, m.normalised = normalised;
    } else if (!m.on || m.size != size || m.type != type || m.normalised != normalised) {
        gltf_merge_on = 0;
        return;
    }
    // Elements past the vertex count are cut off, so each slot grows by the same number of
    // vertices and one index offset fits all slots.
    m.bytes.insert(m.bytes.end(), data, data + (size_t)count * elem);
    gltf_merge_seen |= 1u << slot;
}

// The loading primitive's index k (already checked against its vertices).
static void gltf_merge_index_add(uint32_t k) {
    // gltf_merge_verts still holds the total of the earlier primitives here, because it grows only
    // when the primitive is closed. After a first primitive of 100 vertices, index 5 of the second
    // is stored as 105.
    if (gltf_merge_on) gltf_merge_index.push_back(gltf_merge_verts + k);
}

// Closes a loaded primitive: it must have given every slot the first one gave.
static void gltf_merge_prim_done(Prim* p, uint32_t ifirst) {
    if (!gltf_merge_on) return;
    uint32_t want = 0;
    for (int i = 0; i < 8; i++)
        if (gltf_merge_slots[i].on) want |= 1u << i;
    // Extra slots were caught in gltf_merge_attr; this catches missing ones. If the first
    // primitive gave slots 0, 1 and 2 (mask 7) and this one gave 0 and 1 (mask 3), slot 2 would
    // fall behind the others, so the merge ends.
    if (gltf_merge_seen != want) {
        gltf_merge_on = 0;
        return;
    }
    p->vfirst = gltf_merge_verts;
    // Where this primitive's indices begin in the merged index list, taken by gltf_load before the
    // primitive added its own.
    p->ifirst = ifirst;
    gltf_merge_verts += (uint32_t)p->verts;
    gltf_merge_seen = 0;
    gltf_merge_prims++;
}

// 0 while a skinned model that merges loads: its primitives get no buffers of their own.
static int gltf_upload_own = 1;

// This and the two helpers after it are the single gate for a primitive's own buffers. The merge
// copy is made separately, so it is gathered whether or not they upload.
static void gltf_own_vbuf(Mesh* mesh, const void* data, int64_t len, int usage) {
    if (gltf_upload_own) gpu_mesh_add_vbuf(mesh, data, len, usage);
}

static void gltf_own_attrib(Mesh* mesh, int slot, int size, int type, int stride, int offset, int normalised) {
    if (gltf_upload_own) gpu_mesh_attrib(mesh, slot, size, type, stride, offset, normalised);
}

static void gltf_own_ibuf(Mesh* mesh, const void* data, int64_t len, int index_type) {
    // Without an upload the index type is still recorded on the mesh; the index count is set by
    // gltf_indices_upload in both cases.
    if (gltf_upload_own) gpu_mesh_set_ibuf(mesh, data, len, index_type);
    else mesh->itype = index_type == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
}

// The merged buffers of a model of two or more primitives; null otherwise.
static Mesh* gltf_merged_build() {
    if (!gltf_merge_on || gltf_merge_prims < 2 || gltf_merge_verts == 0) return nullptr;
    Mesh* mesh = gpu_mesh_new();
    for (int slot = 0; slot < 8; slot++) {
        GltfMergeSlot& m = gltf_merge_slots[slot];
        if (!m.on) continue;
        // Bytes per component from the type code. The merged arrays are tightly packed, so the
        // stride is components times this: four joint bytes give 4, three floats give 12.
        int bytes = m.type == 2 ? 1 : m.type == 3 ? 2 : 4;
        gpu_mesh_add_vbuf(mesh, m.bytes.data(), (int64_t)m.bytes.size(), 0);
        gpu_mesh_attrib(mesh, slot, m.size, m.type, m.size * bytes, 0, m.normalised);
        // Swapping with an empty vector frees the slot's memory at once, where clear would keep
        // its capacity.
        std::vector<uint8_t>().swap(m.bytes);
    }
    if (!gltf_merge_index.empty())
        gpu_mesh_set_ibuf(mesh, gltf_merge_index.data(), (int64_t)gltf_merge_index.size() * 4, 4);
    gpu_mesh_unbind();
    // gltf_load takes the index list into the model after this returns, so it must be left intact
    // here.
    mesh->count = mesh->ebo ? (uint32_t)gltf_merge_index.size() : 0;
    return mesh;
}

// Numbers per element. SCALAR and any unknown name fall through to 1.
static int gltf_type_comps(const std::string& type) {
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    if (type == "MAT2") return 4;
    if (type == "MAT3") return 9;
    if (type == "MAT4") return 16;
    return 1;
}

static int gltf_ctype_size(int ctype) {
    switch (ctype) {
    case 5120:
    case 5121: return 1;
    case 5122:
    case 5123: return 2;
    default: return 4;
    }
}

static bool gltf_ctype_known(int ctype) {
    switch (ctype) {
    case 5120:
    case 5121:
    case 5122:
    case 5123:
    case 5125:
    case 5126: return true;
    default: return false;
    }
}

// A member that must be a whole number of at least 0; absent gives def.
static bool gltf_count_member(const Val& obj, const char* key, int64_t def, int64_t* out) {
    // Absence is fine, but a member that is present with the wrong type or a negative value fails,
    // so damaged files are not read as if the default had been written. out is left alone on
    // failure.
    if (!json_object_has(obj, key)) {
        *out = def;
        return true;
    }
    const Val& v = json_object_get(obj, key);
    if (v.tag != JSON_INT || v.num < 0) return false;
    *out = v.num;
    return true;
}

static int gltf_hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes percent escapes first and checks the result, so "%2e%2e/x" is refused just as "../x" is.
// out receives the decoded path on success and is untouched otherwise.
bool gltf_uri_safe(const std::string& uri, std::string* out) {
    std::string p;
    for (size_t i = 0; i < uri.size(); i++) {
        char c = uri[i];
        // An escape needs two hex digits after the percent sign; otherwise both tests fail and the
        // sign is kept as an ordinary character.
        int hi = i + 2 < uri.size() ? gltf_hex(uri[i + 1]) : -1;
        int lo = i + 2 < uri.size() ? gltf_hex(uri[i + 2]) : -1;
        if (c == '%' && hi >= 0 && lo >= 0) {
            c = (char)(hi * 16 + lo);
            i += 2;
        }
        p += c;
    }
    // A colon rules out drive letters and "data:" addresses, and a zero byte would cut the path
    // short once it is passed on as a C string.
    if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos || p.find(':') != std::string::npos ||
        p.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        // Whole segments are compared, so "a/../b" is refused while "a..b/c" passes.
        if (p.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    *out = p;
    return true;
}

// Returns the accessor's elements packed without gaps in a new[] array that the caller must
// delete[], or null after logging the reason. On success the gltf_last_ values describe the array.
uint8_t* gltf_accessor_read(int index) {
    const Val& accessors = json_object_get(gltf_doc, "accessors");
    if (index < 0 || index >= json_len(accessors)) {
        printf("gltf: accessor %d is missing\n", index);
        return nullptr;
    }
    const Val& acc = json_at(accessors, index);
    int64_t count = 0, aoff = 0, vi = 0, ctype = 5126;
    if (!gltf_count_member(acc, "count", 0, &count) || !gltf_count_member(acc, "byteOffset", 0, &aoff) ||
        !gltf_count_member(acc, "bufferView", 0, &vi) || !gltf_count_member(acc, "componentType", 5126, &ctype)) {
        printf("gltf: accessor %d has a bad count, offset, view or component type\n", index);
        return nullptr;
    }
    int comps = gltf_type_comps(json_as_text(json_object_get(acc, "type")));
    gltf_last_count = (int)count;
    gltf_last_ctype = (int)ctype;
    gltf_last_comps = comps;
    if (!gltf_ctype_known((int)ctype)) {
        printf("gltf: accessor %d has component type %d\n", index, (int)ctype);
        return nullptr;
    }
    const Val& views = json_object_get(gltf_doc, "bufferViews");
    if (vi >= json_len(views)) {
        printf("gltf: accessor %d names buffer view %d, which is missing\n", index, (int)vi);
        return nullptr;
    }
    const Val& view = json_at(views, (int)vi);
    int64_t buf = 0, voff = 0, vlen = 0, stride = 0;
    if (!gltf_count_member(view, "buffer", 0, &buf) || !gltf_count_member(view, "byteOffset", 0, &voff) ||
        !gltf_count_member(view, "byteStride", 0, &stride) || buf != 0) {
        printf("gltf: buffer view %d is damaged or names another buffer\n", (int)vi);
        return nullptr;
    }
    // A view without a byteLength reaches to the end of the buffer. An offset beyond the buffer
    // makes that default negative, but the next test refuses such a view.
    if (!gltf_count_member(view, "byteLength", gltf_buf_size - voff, &vlen) || voff > gltf_buf_size ||
        vlen > gltf_buf_size - voff) {
        printf("gltf: buffer view %d lies past the end of the buffer\n", (int)vi);
        return nullptr;
    }
    int64_t elem = (int64_t)comps * gltf_ctype_size((int)ctype);
    // A zero or absent byteStride means tightly packed elements.
    if (stride == 0) stride = elem;
    if (stride < elem) {
        printf("gltf: buffer view %d has a stride of %d for elements of %d bytes\n", (int)vi, (int)stride,
               (int)elem);
        return nullptr;
    }
    // The last element needs no padding after it. Three elements of 12 bytes at a stride of 32
    // span 32 * 2 + 12 = 76 bytes, not 96, so an interleaved view that ends right after its last
    // element is accepted.
    int64_t span = count == 0 ? 0 : stride * (count - 1) + elem;
    if (aoff > vlen || span > vlen - aoff) {
        printf("gltf: accessor %d lies past the end of its buffer view\n", index);
        return nullptr;
    }
    int64_t size = elem * count;
    // Eight zeroed spare bytes keep the array non-empty, so an accessor of count 0 returns a valid
    // pointer and is not taken for a failure.
    uint8_t* out = new uint8_t[size + 8]();
    if (size == 0) return out;
    bool ok = gltf_buf_file && fseek(gltf_buf_file, (long)(voff + aoff), SEEK_SET) == 0;
    if (ok && stride == elem) {
        ok = fread(out, 1, (size_t)size, gltf_buf_file) == (size_t)size;
    } else if (ok) {
        // Interleaved data is read in one go, then each element is copied out of its stride; what
        // lies between elements is dropped.
        std::vector<uint8_t> raw((size_t)span);
        ok = fread(raw.data(), 1, (size_t)span, gltf_buf_file) == (size_t)span;
        for (int64_t i = 0; ok && i < count; i++) memcpy(out + i * elem, raw.data() + i * stride, (size_t)elem);
    }
    if (!ok) {
        printf("gltf: accessor %d cannot be read from the buffer\n", index);
        delete[] out;
        return nullptr;
    }
    return out;
}

// One component as a float; normalised integers map to 0..1 or -1..1.
static float gltf_component(const uint8_t* p, int ctype, int normalised) {
    switch (ctype) {
    case 5120: {
        int8_t v;
        memcpy(&v, p, 1);
        // The signed range has one more negative step than positive: -128 / 127 is about -1.008,
        // which the clamp brings back to -1. The 16-bit case does the same.
        return normalised ? fmaxf((float)v / 127.0f, -1.0f) : (float)v;
    }
    case 5121: return normalised ? (float)p[0] / 255.0f : (float)p[0];
    case 5122: {
        int16_t v;
        memcpy(&v, p, 2);
        return normalised ? fmaxf((float)v / 32767.0f, -1.0f) : (float)v;
    }
    case 5123: {
        uint16_t v;
        memcpy(&v, p, 2);
        return normalised ? (float)v / 65535.0f : (float)v;
    }
    case 5125: {
        uint32_t v;
        memcpy(&v, p, 4);
        return (float)v;
    }
    default: {
        float v;
        memcpy(&v, p, 4);
        return v;
    }
    }
}

// One component as an unsigned integer, for joint and vertex indices.
static uint32_t gltf_component_uint(const uint8_t* p, int ctype) {
    switch (ctype) {
    case 5120:
    case 5121: return p[0];
    case 5122:
    case 5123: {
        uint16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    case 5126: {
        float f;
        memcpy(&f, p, 4);
        // A negative, too large or NaN float fails the comparison and becomes the largest index,
        // which the callers' range checks then catch; converting it directly would be undefined.
        return f >= 0.0f && f < 4294967040.0f ? (uint32_t)f : 0xFFFFFFFFu;
    }
    default: {
        uint32_t v;
        memcpy(&v, p, 4);
        return v;
    }
    }
}

// The attribute's accessor index, or -1 when absent, -2 when not a usable number.
static int gltf_attr_index(const Val& attributes, const char* key) {
    if (!json_object_has(attributes, key)) return -1;
    const Val& v = json_object_get(attributes, key);
    return v.tag == JSON_INT && v.num >= 0 ? v.num : -2;
}

// Reads an attribute accessor that must cover the primitive's vertices with 1..4 components.
static uint8_t* gltf_attr_read(const Val& attributes, const char* key) {
    int index = gltf_attr_index(attributes, key);
    uint8_t* data = index >= 0 ? gltf_accessor_read(index) : nullptr;
    if (index == -2) printf("gltf: attribute %s has no accessor index\n", key);
    if (!data) return nullptr;
    // While POSITION is read gltf_prim_verts is 0, so any count passes; later attributes may have
    // more elements than vertices but not fewer.
    if (gltf_last_comps > 4 || gltf_last_count < gltf_prim_verts) {
        printf("gltf: attribute %s has %d elements of %d components for %d vertices\n", key, gltf_last_count,
               gltf_last_comps, gltf_prim_verts);
        delete[] data;
        return nullptr;
    }
    return data;
}

// Returns 1 when uploaded, 0 when the primitive lacks the attribute and -1 when it is present but
// unusable. gltf_prim_load goes on after 0 and refuses the primitive on -1.
int gltf_attrib_upload(Mesh* mesh, const Val& attributes, const char* key, int slot) {
    if (gltf_attr_index(attributes, key) == -1) return 0;
    uint8_t* data = gltf_attr_read(attributes, key);
    if (!data) return -1;
    int count = gltf_last_count, comps = gltf_last_comps, ctype = gltf_last_ctype;
    int normalised = 0;
    int index = gltf_attr_index(attributes, key);
    const Val& acc = json_at(json_object_get(gltf_doc, "accessors"), index);
    normalised = json_get_bool(acc, "normalized", 0);
    if (ctype != 5126) {
        // Integer attributes become floats for the float vertex layout.
        int csize = gltf_ctype_size(ctype);
        float* f = new float[(size_t)count * comps + 2];
        // Because the result is always float, a model whose primitives mix, say, unsigned short
        // and float texture coordinates can still merge.
        for (int64_t i = 0; i < (int64_t)count * comps; i++) f[i] = gltf_component(data + i * csize, ctype, normalised);
        delete[] data;
        data = reinterpret_cast<uint8_t*>(f);
        gltf_own_vbuf(mesh, data, (int64_t)count * comps * 4, 0);
        gltf_merge_attr(slot, data, comps * 4, comps, 1, 0);
        delete[] f;
    } else {
        gltf_own_vbuf(mesh, data, (int64_t)count * comps * 4, 0);
        gltf_merge_attr(slot, data, comps * 4, comps, 1, 0);
        delete[] data;
    }
    gltf_own_attrib(mesh, slot, comps, 1, comps * 4, 0, 0);
    return 1;
}

// Uploads joints to slot 5 and weights to slot 6, with the same return values as
// gltf_attrib_upload. If either attribute is absent the primitive counts as unskinned.
int gltf_skin_attribs(Mesh* mesh, const Val& attributes) {
    if (gltf_attr_index(attributes, "JOINTS_0") == -1 || gltf_attr_index(attributes, "WEIGHTS_0") == -1) return 0;
    uint8_t* jd = gltf_attr_read(attributes, "JOINTS_0");
    if (!jd) return -1;
    // Copied now because reading the weights replaces the gltf_last_ values.
    int jcount = gltf_last_count, jcomps = gltf_last_comps, jtype = gltf_last_ctype;
    uint8_t* wd = gltf_attr_read(attributes, "WEIGHTS_0");
    if (!wd) {
        delete[] jd;
        return -1;
    }
    int wcount = gltf_last_count, wcomps = gltf_last_comps, wtype = gltf_last_ctype;
    int wnorm = json_get_bool(
        json_at(json_object_get(gltf_doc, "accessors"), gltf_attr_index(attributes, "WEIGHTS_0")), "normalized", 0);
    // Joints stay u8 or u16, any other type becomes u16; weights stay u8, u16 or float, any other type
    // becomes float.
    int jsize = jtype == 5121 ? 1 : 2;
    int wsize = wtype == 5121 ? 1 : wtype == 5123 ? 2 : 4;
    std::vector<uint8_t> joints((size_t)jcount * jcomps * jsize + 8);
    std::vector<uint8_t> weights((size_t)wcount * wcomps * wsize + 8);
    int src_jsize = gltf_ctype_size(jtype), src_wsize = gltf_ctype_size(wtype);
    // The weights are filled in before the joints are looked at, because the joint loop clears
    // single weights and a later copy would undo that.
    for (int64_t i = 0; i < (int64_t)wcount * wcomps; i++) {
        if (wsize == 4) {
            float f = gltf_component(wd + i * src_wsize, wtype, wnorm);
            memcpy(&weights[i * 4], &f, 4);
        } else {
            memcpy(&weights[i * wsize], wd + i * src_wsize, wsize);
        }
    }
    int limit = gltf_joint_limit;
    // A joint component beyond the weight components has no weight to clear, so clearing stops at
    // the smaller of the two counts.
    int influences = jcomps < wcomps ? jcomps : wcomps;
    for (int64_t v = 0; v < gltf_prim_verts; v++) {
        for (int c = 0; c < jcomps; c++) {
            int64_t i = v * jcomps + c;
            uint32_t j = gltf_component_uint(jd + i * src_jsize, jtype);
            // A joint outside the skin's own list means a damaged file and refuses the primitive,
            // unlike a joint that is merely past the shader's bones, which loses its influence
            // below.
            if (limit >= 0 && j >= (uint32_t)limit) {
                printf("gltf: vertex %d names joint %u of a skin of %d joints\n", (int)v, j, limit);
                delete[] jd;
                delete[] wd;
                return -1;
            }
            if (j >= (uint32_t)SKIN_MAX_JOINTS) {
                // A joint past the 48 bones the shader holds: the influence is dropped.
                j = 0;
                // Weight c of vertex v sits at element v * wcomps + c. With four byte weights,
                // component 3 of vertex 2 is byte 11.
                if (c < influences) memset(&weights[(v * wcomps + c) * wsize], 0, wsize);
            }
            if (jsize == 1) joints[i] = (uint8_t)j;
            else {
                uint16_t s = (uint16_t)j;
                memcpy(&joints[i * 2], &s, 2);
            }
        }
    }
    delete[] jd;
    delete[] wd;
    gltf_own_vbuf(mesh, joints.data(), (int64_t)jcount * jcomps * jsize, 0);
    gltf_own_attrib(mesh, 5, jcomps, jsize == 2 ? 3 : 2, jcomps * jsize, 0, 0);
    gltf_merge_attr(5, joints.data(), jcomps * jsize, jcomps, jsize == 2 ? 3 : 2, 0);
    int wcode = wsize == 1 ? 2 : wsize == 2 ? 3 : 1;
    gltf_own_vbuf(mesh, weights.data(), (int64_t)wcount * wcomps * wsize, 0);
    // Integer weights are passed as normalised whatever the accessor says, so a byte of 255
    // reaches the shader as 1.0; float weights go through unchanged.
    gltf_own_attrib(mesh, 6, wcomps, wcode, wcomps * wsize, 0, wsize != 4);
    gltf_merge_attr(6, weights.data(), wcomps * wsize, wcomps, wcode, wsize != 4);
    return 1;
}

// The index buffer: u8 indices become u16; every index must name a vertex. Without "indices" the
// vertices are drawn in order.
static int gltf_indices_upload(Mesh* mesh, const Val& primitive) {
    int verts = gltf_prim_verts;
    if (!json_object_has(primitive, "indices")) {
        std::vector<uint32_t> seq((size_t)verts + 2);
        // The merged mesh is drawn through indices, so a primitive without any gets 0, 1, 2 and so
        // on, each moved to its place by gltf_merge_index_add.
        for (int i = 0; i < verts; i++) seq[i] = (uint32_t)i, gltf_merge_index_add((uint32_t)i);
        gltf_own_ibuf(mesh, seq.data(), (int64_t)verts * 4, 4);
        mesh->count = (uint32_t)verts;
        gltf_last_count = verts;
        return 1;
    }
    const Val& iv = json_object_get(primitive, "indices");
    uint8_t* data = iv.tag == JSON_INT ? gltf_accessor_read(iv.num) : nullptr;
    if (!data) {
        if (iv.tag != JSON_INT) printf("gltf: primitive indices name no accessor\n");
        return -1;
    }
    int count = gltf_last_count, ctype = gltf_last_ctype;
    // Only unsigned byte, short and int scalars are accepted; floats and signed types are refused
    // before any index is read.
    if (gltf_last_comps != 1 || (ctype != 5121 && ctype != 5123 && ctype != 5125)) {
        printf("gltf: indices of component type %d with %d components\n", ctype, gltf_last_comps);
        delete[] data;
        return -1;
    }
    int csize = gltf_ctype_size(ctype);
    // Checking and gathering share this loop. A bad index leaves the merge list half filled, which
    // does no harm because gltf_load then refuses the model and resets the merge.
    for (int64_t i = 0; i < count; i++) {
        uint32_t k = gltf_component_uint(data + i * csize, ctype);
        if (k >= (uint32_t)verts) {
            printf("gltf: index %u past the %d vertices\n", k, verts);
            delete[] data;
            return -1;
        }
        gltf_merge_index_add(k);
    }
    if (ctype == 5121) {
        std::vector<uint16_t> wide((size_t)count + 4);
        for (int i = 0; i < count; i++) wide[i] = data[i];
        gltf_own_ibuf(mesh, wide.data(), (int64_t)count * 2, 2);
    } else if (ctype == 5123) {
        gltf_own_ibuf(mesh, data, (int64_t)count * 2, 2);
    } else {
        gltf_own_ibuf(mesh, data, (int64_t)count * 4, 4);
    }
    delete[] data;
    mesh->count = (uint32_t)count;
    return 1;
}

// A PNG file as a mipmapped texture; materials with an alpha mode fill their dark background first.
static int gltf_image_texture(const std::string& path, int srgb, int dilate) {
    uint8_t* px = png_read(path.c_str());
    // 0 stands for a missing or unreadable image, and gltf_texture_load caches it like any other
    // id.
    if (!px) return 0;
    if (dilate) image_mask_dilate(px, 60, 24);
    int id = tex_from_pixels(px, srgb != 0, true);
    free(px);
    return id;
}

// The two pbr slots sit inside the material's pbrMetallicRoughness object, the others directly in
// the material. True means the slot exists; the name may still come back empty when the image has
// no uri.
bool gltf_texture_uri(const Val& material, const char* slot, std::string* uri) {
    bool pbr = strcmp(slot, "baseColorTexture") == 0 || strcmp(slot, "metallicRoughnessTexture") == 0;
    const Val* look = &material;
    if (pbr) {
        if (!json_object_has(material, "pbrMetallicRoughness")) return false;
        look = &json_object_get(material, "pbrMetallicRoughness");
    }
    if (!json_object_has(*look, slot)) return false;
    int index = json_get_int(json_object_get(*look, slot), "index", 0);
    const Val& texture = json_at(json_object_get(gltf_doc, "textures"), index);
    const Val& image = json_at(json_object_get(gltf_doc, "images"), json_get_int(texture, "source", 0));
    *uri = json_as_text(json_object_get(image, "uri"));
    return true;
}

// ".j??" names read as ".png".
static std::string gltf_png_name(const std::string& uri) {
    size_t n = uri.size();
    // "bark.jpg" becomes "bark.png", while "bark.jpeg" stays as it is because its fourth character
    // from the end is no dot.
    if (n > 4 && uri[n - 4] == '.' && uri[n - 3] == 'j') return uri.substr(0, n - 4) + ".png";
    return uri;
}

int gltf_texture_load(const std::string& uri, int srgb) {
    std::string path = gltf_dir + "/" + gltf_png_name(uri);
    for (const GltfTexEntry& e : gltf_tex_cache)
        if (e.path == path) return e.id;
    std::string rel;
    int id = 0;
    if (gltf_uri_safe(uri, &rel)) id = gltf_image_texture(gltf_dir + "/" + gltf_png_name(rel), srgb, gltf_alpha);
    // Failures are stored as well, so a missing image is looked for once and not again for each
    // primitive that names it.
    if ((int)gltf_tex_cache.size() < GLTF_CACHE_MAX) gltf_tex_cache.push_back({path, id});
    return id;
}

int gltf_material_find(const char* name) {
    for (size_t i = 0; i < gltf_mat_cache.size(); i++)
        if (gltf_mat_cache[i].name == name) return (int)i;
    return -1;
}

void gltf_material_remember(const char* name, int diff, int nrm, int arm) {
    // The first textures remembered under a name stay; later materials of the same name do not
    // replace them.
    if (gltf_material_find(name) >= 0 || (int)gltf_mat_cache.size() >= GLTF_CACHE_MAX) return;
    gltf_mat_cache.push_back({name, diff, nrm, arm});
}

// Frees a primitive at any stage of loading: the GPU objects first, then the Mesh that holds their
// handles, then the name, which the primitive owns and which may still be null.
static void gltf_prim_discard(Prim* p) {
    if (!p) return;
    if (p->mesh) {
        gpu_mesh_free(p->mesh);
        delete p->mesh;
    }
    delete[] p->name;
    delete p;
}

static char* gltf_text_dup(const std::string& s) {
    char* t = new char[s.size() + 1];
    memcpy(t, s.c_str(), s.size() + 1);
    return t;
}

Prim* gltf_prim_load(const Val& primitive) {
    Prim* p = new Prim();
    p->mesh = gpu_mesh_new();
    const Val& attributes = json_object_get(primitive, "attributes");
    if (gltf_attr_index(attributes, "POSITION") < 0) {
        printf("gltf: primitive without positions\n");
        gltf_prim_discard(p);
        return nullptr;
    }
    // Cleared so that the count of the previous primitive is not demanded of this one's positions.
    gltf_prim_verts = 0;
    int ok = gltf_attrib_upload(p->mesh, attributes, "POSITION", 0);
    // Must be read right after the positions, before another accessor replaces gltf_last_count. If
    // the upload failed, the value goes unused because every later step is skipped.
    p->verts = gltf_last_count;
    gltf_prim_verts = p->verts;
    if (ok >= 0) ok = gltf_attrib_upload(p->mesh, attributes, "NORMAL", 1);
    if (ok >= 0) ok = gltf_attrib_upload(p->mesh, attributes, "TEXCOORD_0", 2);
    if (ok >= 0) ok = gltf_skin_attribs(p->mesh, attributes);
    if (ok >= 0) ok = gltf_indices_upload(p->mesh, primitive);
    gpu_mesh_unbind();
    if (ok < 0) {
        gltf_prim_discard(p);
        return nullptr;
    }
    // Made on first use and shared by all primitives. The flat colour 128, 128, 255 is a normal
    // map's straight-up direction.
    if (gltf_tex_grey == 0) {
        gltf_tex_grey = tex_solid(200, 200, 200, 255);
        gltf_tex_flat = tex_solid(128, 128, 255, 255);
    }
    p->diff = gltf_tex_grey;
    p->nrm = gltf_tex_flat;
    p->arm = gltf_tex_grey;
    if (!json_object_has(primitive, "material")) return p;
    const Val& material =
        json_at(json_object_get(gltf_doc, "materials"), json_get_int(primitive, "material", 0));
    // Set before the textures load, since gltf_texture_load reads it when it has to decode an
    // image.
    gltf_alpha = json_object_has(material, "alphaMode");
    std::string base, normal, mr, rel;
    bool has_base = gltf_texture_uri(material, "baseColorTexture", &base);
    bool has_normal = gltf_texture_uri(material, "normalTexture", &normal);
    bool has_mr = gltf_texture_uri(material, "metallicRoughnessTexture", &mr);
    // Image names must stay inside the model's folder; an empty name is only a missing image.
    const std::string* uris[3] = {has_base ? &base : nullptr, has_normal ? &normal : nullptr, has_mr ? &mr : nullptr};
    // All names are checked before the first image loads, so a refused primitive adds nothing to
    // the texture cache.
    for (const std::string* u : uris) {
        if (u && !u->empty() && !gltf_uri_safe(*u, &rel)) {
            printf("gltf: image %s lies outside the model folder\n", u->c_str());
            gltf_prim_discard(p);
            return nullptr;
        }
    }
    if (has_base) p->diff = gltf_texture_load(base, 1);
    if (has_normal) p->nrm = gltf_texture_load(normal, 0);
    if (has_mr) p->arm = gltf_texture_load(mr, 0);
    if (!json_object_has(material, "name")) return p;
    const std::string& name = json_as_text(json_object_get(material, "name"));
    p->name = gltf_text_dup(name);
    if (has_base) {
        gltf_material_remember(p->name, p->diff, p->nrm, p->arm);
        return p;
    }
    // A material with a name but no base colour borrows the textures of one with the same name
    // loaded earlier, so the file that carries the textures has to load first. Without a match it
    // keeps what was set above.
    int hit = gltf_material_find(p->name);
    if (hit >= 0) {
        p->diff = gltf_mat_cache[hit].diff;
        p->nrm = gltf_mat_cache[hit].nrm;
        p->arm = gltf_mat_cache[hit].arm;
    } else {
        printf("gltf: material %s has no textures and none were loaded before it\n", p->name);
    }
    return p;
}

void gltf_prim_draw(const Model* m, const Prim* p) {
    // The merged indices already include each primitive's vertex offset, so its first index and
    // count are enough. The count comes from the primitive's own mesh, which has it even when that
    // mesh has no buffers.
    if (m->merged) gpu_draw_range(m->merged, (int)p->ifirst, (int)p->mesh->count);
    else gpu_draw(p->mesh);
}

void gltf_model_discard(Model* m) {
    if (!m) return;
    for (Prim* p : m->prims) gltf_prim_discard(p);
    if (m->merged) {
        gpu_mesh_free(m->merged);
        delete m->merged;
    }
    delete m;
}

static void gltf_buf_close() {
    if (gltf_buf_file) fclose(gltf_buf_file);
    gltf_buf_file = nullptr;
    gltf_buf_size = 0;
}

// Element i of a JSON number array, 0 when it has none.
static float gltf_elem(const Val& arr, int i) { return i < json_len(arr) ? json_as_float(json_at(arr, i)) : 0.0f; }

// Nonzero prints a line for each model loaded; 0 adds it to its folder's tally, which
// gltf_log_summary prints.
int gltf_log_each = 1;
// Set while a skinned model whose merge failed loads again, primitive by primitive.
static int gltf_merge_refused = 0;

// Models loaded per folder while the per-model lines are off, in first-load order.
struct GltfKitTally {
    std::string dir;
    int models, prims, tris;
};
static std::vector<GltfKitTally> gltf_kit_tallies;

static void gltf_kit_count(const std::string& dir, int prims, int tris) {
    for (GltfKitTally& t : gltf_kit_tallies)
        if (t.dir == dir) {
            t.models++;
            t.prims += prims;
            t.tris += tris;
            return;
        }
    gltf_kit_tallies.push_back(GltfKitTally{dir, 1, prims, tris});
}

void gltf_log_summary() {
    for (const GltfKitTally& t : gltf_kit_tallies)
        printf("gltf: %s: %d models, %d prims, %d tris\n", t.dir.c_str(), t.models, t.prims, t.tris);
    // Emptied so that the next summary covers only the models loaded after this one.
    gltf_kit_tallies.clear();
}

Model* gltf_load(const std::string& dir, const std::string& file, const std::string& node) {
    gltf_dir = dir;
    std::string path = dir + "/" + file;
    std::string text;
    if (!file_read_all(path, &text)) {
        printf("gltf: cannot read %s\n", path.c_str());
        return nullptr;
    }
    // A kit file is read once for each of its models: the document parsed last serves while the text
    // read is the same.
    if (text != gltf_doc_text || gltf_doc_text.empty()) {
        JP jp{text.data(), 0, (int32_t)text.size(), 0};
        gltf_doc = json_parse_value(&jp);
        gltf_doc_text = std::move(text);
    }
    std::string uri = json_as_text(json_object_get(json_at(json_object_get(gltf_doc, "buffers"), 0), "uri"));
    std::string rel;
    if (!uri.empty() && !gltf_uri_safe(uri, &rel)) {
        printf("gltf: buffer %s lies outside the model folder\n", uri.c_str());
        return nullptr;
    }
    // A buffer without a uri leaves the handle null and the model is refused; the accessors are
    // read from a separate file.
    gltf_buf_file = uri.empty() ? nullptr : pack_fopen((dir + "/" + rel).c_str(), "rb");
    if (!gltf_buf_file) {
        printf("gltf: cannot open %s\n", uri.c_str());
        return nullptr;
    }
    long end = fseek(gltf_buf_file, 0, SEEK_END) == 0 ? ftell(gltf_buf_file) : -1;
    // If the size cannot be found it counts as 0, and every accessor that holds data then fails
    // its range check.
    gltf_buf_size = end > 0 ? end : 0;
    int64_t declared = 0;
    const Val& buffer0 = json_at(json_object_get(gltf_doc, "buffers"), 0);
    // A declared length can only shrink the readable range. For a file of 1000 bytes, 900 declared
    // gives 900, while 1200 declared leaves 1000.
    if (gltf_count_member(buffer0, "byteLength", gltf_buf_size, &declared) && declared < gltf_buf_size)
        gltf_buf_size = declared;

    int mesh_index = -1, skin_index = -1;
    const Val& nodes = json_object_get(gltf_doc, "nodes");
    // The search does not stop at a match, so if several nodes share the name the last one counts.
    for (int i = 0; i < json_len(nodes); i++) {
        const Val& n = json_at(nodes, i);
        if (json_object_get(n, "name").tag == JSON_STR && json_as_text(json_object_get(n, "name")) == node) {
            mesh_index = json_get_int(n, "mesh", -1);
            skin_index = json_get_int(n, "skin", -1);
        }
    }
    if (mesh_index < 0) {
        printf("gltf: no node %s in %s\n", node.c_str(), file.c_str());
        gltf_buf_close();
        return nullptr;
    }
    gltf_joint_limit = -1;
    if (skin_index >= 0)
        gltf_joint_limit = json_len(json_object_get(json_at(json_object_get(gltf_doc, "skins"), skin_index), "joints"));

    Model* m = new Model();
    m->ymin = 1000.0f;
    // On a second try after a failed merge this starts with merging off, which also makes drop_own
    // false, so the primitives get their own buffers and the load cannot repeat itself again.
    gltf_merge_reset(!gltf_merge_refused);
    float top = -1000.0f, r2 = 0.0f;
    const Val& mesh = json_at(json_object_get(gltf_doc, "meshes"), mesh_index);
    const Val& prims = json_object_get(mesh, "primitives");
    // Only actors draw a skinned model, and only through its merged buffers: its primitives load
    // without buffers of their own (their counts stay).
    const bool drop_own = skin_index >= 0 && json_len(prims) >= 2 && gltf_merge_on;
    gltf_upload_own = !drop_own;
    for (int i = 0; i < json_len(prims); i++) {
        const Val& prim = json_at(prims, i);
        // Taken before the load, which appends this primitive's indices to the list.
        const uint32_t ifirst = (uint32_t)gltf_merge_index.size();
        Prim* p = gltf_prim_load(prim);
        if (!p) {
            printf("gltf: %s: primitive %d refused\n", node.c_str(), i);
            gltf_merge_reset(0);
            gltf_upload_own = 1;
            gltf_model_discard(m);
            gltf_buf_close();
            return nullptr;
        }
        gltf_merge_prim_done(p, ifirst);
        m->prims.push_back(p);
        m->tris += (int)(p->mesh->count / 3);
        const Val& acc = json_at(json_object_get(gltf_doc, "accessors"),
                                 json_get_int(json_object_get(prim, "attributes"), "POSITION", 0));
        const Val& lo = json_object_get(acc, "min");
        const Val& hi = json_object_get(acc, "max");
        // The radius is measured from the vertical axis to the farthest corner of the bounds. With
        // x from -2 to 1 and z from -1 to 3, ax is 2, az is 3, r2 is 13 and the radius about 3.6.
        float ax = fmaxf(fabsf(gltf_elem(lo, 0)), fabsf(gltf_elem(hi, 0)));
        float az = fmaxf(fabsf(gltf_elem(lo, 2)), fabsf(gltf_elem(hi, 2)));
        r2 = fmaxf(r2, ax * ax + az * az);
        m->ymin = fminf(m->ymin, gltf_elem(lo, 1));
        top = fmaxf(top, gltf_elem(hi, 1));
    }
    // Back to its default before anything can return, or the next model would load without
    // buffers.
    gltf_upload_own = 1;
    m->merged = gltf_merged_build();
    // The index list moves to the model without a copy, and must do so before the reset below
    // throws it away.
    if (m->merged) m->merged_index.swap(gltf_merge_index);
    gltf_merge_reset(0);
    if (drop_own && !m->merged) {
        // The primitives' layouts differ: they load again with buffers of their own.
        gltf_model_discard(m);
        gltf_buf_close();
        gltf_merge_refused = 1;
        // The first try returns here before the logging at the end, so the model is logged or
        // tallied once.
        Model* again = gltf_load(dir, file, node);
        gltf_merge_refused = 0;
        return again;
    }
    if (skin_index >= 0) {
        // Loaded while the buffer file is still open, so that the skin's accessors can be read;
        // the file is closed only afterwards.
        m->skin = skin_load(skin_index);
        if (!m->skin) {
            printf("gltf: %s: skin refused\n", node.c_str());
            gltf_model_discard(m);
            gltf_buf_close();
            return nullptr;
        }
    }
    gltf_buf_close();
    m->radius = sqrtf(r2);
    m->height = top - m->ymin;
    if (gltf_log_each) {
        printf("gltf: %s: %d prims, %d tris\n", node.c_str(), (int)m->prims.size(), m->tris);
    } else {
        gltf_kit_count(dir, (int)m->prims.size(), m->tris);
    }
    return m;
}
