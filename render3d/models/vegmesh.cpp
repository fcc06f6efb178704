/*
 * Builds small plant and line meshes on the CPU and wraps them as one-primitive models. The quad
 * models push four corners per quad, bottom left, bottom right, top right, top left, and
 * quad_indices joins them; the grass blade is a strip with its own indices. Each model builder
 * ends in veg_model_make, which uploads the buffers. The tuft's geometry is kept apart from its
 * upload, so that the card key can hash the same vertices without making a mesh.
 */
#include "render3d/models/vegmesh.h"

#include <cmath>
#include <vector>

#include "render3d/gpu/gpu.h"
#include "render3d/models/gltf.h"
#include "render3d/models/impostor.h"
#include "render3d/models/scatter.h"
#include "runtime/hash.h"
#include "runtime/rnd.h"

// A decimal constant as the nearest multiple of 1/65536.
static constexpr float fx(double d) { return (float)((double)(int64_t)(d * 65536.0 + 0.5) / 65536.0); }

static const float VEG_PI = 3.14159265f;

struct VegQuad {
    float a, cx, cz, w, bottom, top, lean, o;
    float v_off, v_div;  // v = (y - v_off) / v_div
};

// Only describes the vertex layout; veg_model_make sends the data just before. Offsets 0, 12 and
// 24 in a 32-byte stride mirror the order in which push_vert writes its floats, so the two change
// together.
void veg_mesh_upload(Mesh* mesh) {
    const int stride = VEG_VERT_FLOATS * 4;
    gpu_mesh_attrib(mesh, 0, 3, 1, stride, 0, 0);
    gpu_mesh_attrib(mesh, 1, 3, 1, stride, 12, 0);
    gpu_mesh_attrib(mesh, 2, 2, 1, stride, 24, 0);
}

// The loader's default textures, made here when no model has made them yet.
static void veg_default_textures() {
    if (gltf_tex_grey != 0) return;
    gltf_tex_grey = tex_solid(200, 200, 200, 255);
    gltf_tex_flat = tex_solid(128, 128, 255, 255);
}

// radius, height and tris are stored as given, not measured from verts, so a builder that changes
// its shape has to update them too; the index count comes from idx.
static Model* veg_model_make(const std::vector<float>& verts, const std::vector<uint32_t>& idx, float radius,
                             float height, int tris) {
    // Has to run before the Prim copies the texture handles below, which could otherwise still be
    // 0.
    veg_default_textures();
    Mesh* mesh = gpu_mesh_new();
    gpu_mesh_add_vbuf(mesh, verts.data(), (int64_t)(verts.size() * 4), 0);
    veg_mesh_upload(mesh);
    gpu_mesh_set_ibuf(mesh, idx.data(), (int64_t)(idx.size() * 4), 1);
    mesh->count = (uint32_t)idx.size();
    gpu_mesh_unbind();
    Prim* p = new Prim();
    p->mesh = mesh;
    p->diff = gltf_tex_grey;
    p->nrm = gltf_tex_flat;
    p->arm = gltf_tex_grey;
    p->verts = 0;
    p->name = nullptr;
    Model* m = new Model();
    m->prims.push_back(p);
    m->radius = radius;
    m->height = height;
    m->ymin = 0;
    m->tris = tris;
    m->skin = nullptr;
    return m;
}

// Quad 1 owns vertices 4 to 7 and gives 4, 5, 6 and 4, 6, 7.
static void quad_indices(std::vector<uint32_t>* idx, int quads) {
    for (int q = 0; q < quads; q++) {
        const uint32_t b = (uint32_t)(4 * q);
        idx->insert(idx->end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
}

static void push_vert(std::vector<float>* v, float x, float y, float z, float nx, float ny, float nz, float u,
                      float t) {
    v->insert(v->end(), {x, y, z, nx, ny, nz, u, t});
}

// Side s and u part of quad vertex k: 0 bottom left, 1 bottom right, 2 top right, 3 top left.
static float quad_side(int k) { return (k == 1 || k == 2) ? 1.0f : -1.0f; }
static float quad_u(int k) { return (k == 1 || k == 2) ? 1.0f : 0.0f; }
static bool quad_top(int k) { return k >= 2; }

Model* veg_line_model() {
    // Two crossed ribbons of half width 1 from y 0 to 1, lit from above whichever way they are seen:
    // a line's matrix stretches y from one end to the other and scales the width.
    std::vector<float> v;
    for (int q = 0; q < 2; q++)
        for (int k = 0; k < 4; k++) {
            const float s = quad_side(k), y = quad_top(k) ? 1.0f : 0.0f;
            push_vert(&v, q == 0 ? s : 0.0f, y, q == 0 ? 0.0f : s, 0, 1, 0, quad_u(k), y);
        }
    std::vector<uint32_t> idx;
    quad_indices(&idx, 2);
    return veg_model_make(v, idx, 1, 1, 4);
}

Model* veg_card_model() {
    std::vector<float> v;
    for (int q = 0; q < 2; q++)
        for (int k = 0; k < 4; k++) {
            const float s = quad_side(k), u = quad_u(k), y = quad_top(k) ? 1.0f : 0.0f;
            if (q == 0) push_vert(&v, fx(0.5) * s, y, 0, 0, 0, -1, u, y);
            else push_vert(&v, 0, y, fx(0.5) * s, -1, 0, 0, u, y);
        }
    std::vector<uint32_t> idx;
    quad_indices(&idx, 2);
    return veg_model_make(v, idx, fx(0.5), 1, 4);
}

// The flower tuft's vertices and indices; the same every call.
static void tuft_geometry(std::vector<float>* v, std::vector<uint32_t>* idx) {
    std::vector<VegQuad> quads;
    for (int i = 0; i < 2; i++) quads.push_back({i == 0 ? 0.0f : VEG_PI / 2, 0, 0, fx(0.008), 0, fx(0.66), 0, 0, 0, 1});
    const float golden = 157280.0f / 65536.0f;
    for (int i = 2; i <= 221; i++) {
        // t runs from 0 at the lowest quad to 219/220 at the highest: the distance from the stem
        // shrinks from about 0.058 to 0.003 and the half width from 0.031 to 0.017, while the
        // height rises from 0.28 to 0.68.
        const float t = (float)(i - 2) / 220.0f;
        const float a = golden * (float)i;
        const float r = fx(0.055) * (fx(1.05) - t);
        const float w = fx(0.028) * (fx(1.1) - fx(0.5) * t);
        const float h = fx(0.28) + fx(0.4) * t;
        quads.push_back({a, r * cosf(a), r * sinf(a), w, h - fx(0.016), h + fx(0.016), fx(0.6) * w, 1, fx(0.27),
                         fx(0.42)});
    }
    for (int i = 222; i <= 226; i++) {
        const float a = 2 * VEG_PI * (float)(i - 222) / 5.0f;
        quads.push_back({a, fx(0.05) * cosf(a), fx(0.05) * sinf(a), fx(0.05), fx(0.03), fx(0.16), 0, 2, fx(0.03),
                         fx(0.19)});
    }
    v->clear();
    v->reserve(quads.size() * 4 * VEG_VERT_FLOATS);
    for (const VegQuad& q : quads) {
        // The width runs along the tangent (-sa, ca) and the lean along (ca, sa), so a quad set
        // off the axis faces away from the stem and tips outwards.
        const float sa = sinf(q.a), ca = cosf(q.a);
        for (int k = 0; k < 4; k++) {
            const float s = quad_side(k);
            const float y = quad_top(k) ? q.top : q.bottom;
            const float l = quad_top(k) ? q.lean : 0.0f;
            // A small quad's corner at height 0.48 gets v (0.48 - 0.27) / 0.42 = 0.5.
            push_vert(v, q.cx - sa * s * q.w + ca * l, y, q.cz + ca * s * q.w + sa * l, ca, fx(0.35), sa,
                      q.o + quad_u(k), q.v_div == 1 ? y : (y - q.v_off) / q.v_div);
        }
    }
    idx->clear();
    quad_indices(idx, (int)quads.size());
}

Model* veg_tuft_model() {
    rnd_seed(5);
    std::vector<float> v;
    std::vector<uint32_t> idx;
    tuft_geometry(&v, &idx);
    return veg_model_make(v, idx, fx(0.11), fx(0.68), 454);
}

// Hashes the raw bytes of vertices and indices, so the smallest change in tuft_geometry's output
// gives another key. The 1 and the two sizes are the values veg_card_layer passes to the bake.
std::string veg_tuft_card_key() {
    std::vector<float> v;
    std::vector<uint32_t> idx;
    tuft_geometry(&v, &idx);
    std::string bytes(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float));
    bytes.append(reinterpret_cast<const char*>(idx.data()), idx.size() * sizeof(uint32_t));
    // The name changes with the look of the flower bake, so that older bakes are not taken.
    return impostor_cache_key_of("tuft card, pea florets\n1 " + std::to_string((int)VEG_CARD_TEXELS) + " " +
                                 std::to_string((int)VEG_CARD_TEXELS) + " " + std::to_string(impostor_bake_flower) +
                                 "\n" + sha256_hex(bytes));
}

Model* veg_stalk_model() {
    std::vector<VegQuad> quads;
    for (int i = 0; i < 2; i++) quads.push_back({i == 0 ? 0.0f : VEG_PI / 2, 0, 0, fx(0.012), 0, fx(0.62), 0, 0, 0, 1});
    // Twelve levels of two crossed quads: i 4 and 5 share g 1, so both turn by 2.1 / 12 = 0.175
    // radians and start at height 0.30, the odd one a quarter turn further.
    for (int i = 2; i <= 25; i++) {
        const int g = (i - 2) / 2;
        const float t = (float)g / 12.0f;
        const float a = fx(2.1) * t + ((i & 1) ? VEG_PI / 2 : 0.0f);
        const float b = fx(0.27) + fx(0.36) * t;
        quads.push_back({a, 0, 0, fx(0.05) * (fx(1.1) - t), b, b + fx(0.045), 0, 1, fx(0.27), fx(0.4)});
    }
    for (int i = 26; i <= 28; i++) {
        const float a = 2 * VEG_PI * (float)(i - 26) / 3.0f;
        quads.push_back({a, 0, 0, fx(0.09), fx(0.02), fx(0.2), 0, 2, fx(0.02), fx(0.18)});
    }
    std::vector<float> v;
    for (const VegQuad& q : quads) {
        const float sa = sinf(q.a), ca = cosf(q.a);
        for (int k = 0; k < 4; k++) {
            const float s = quad_side(k);
            const float y = quad_top(k) ? q.top : q.bottom;
            // The width runs through the axis along (ca, sa); cx, cz and lean are not read here.
            // The normal's sideways part is scaled by w, at most 0.09 against 0.2 upwards, so it
            // points mostly up.
            push_vert(&v, ca * q.w * s, y, sa * q.w * s, -sa * q.w, fx(0.2), ca * q.w, q.o + quad_u(k),
                      q.v_div == 1 ? y : (y - q.v_off) / q.v_div);
        }
    }
    std::vector<uint32_t> idx;
    quad_indices(&idx, (int)quads.size());
    return veg_model_make(v, idx, fx(0.08), fx(0.65), 58);
}

Model* veg_blade_model() {
    std::vector<float> v;
    for (int r = 0; r < 5; r++) {
        const float t = (float)r / 4.0f;
        // The half width falls as 1 - t^2.5 but not below 0.12 of the base: 0.05 at the root,
        // about 0.041 halfway, 0.006 at the tip.
        const float w = fx(0.05) * fmaxf(1.0f - t * t * sqrtf(t), fx(0.12));
        const float z = fx(0.28) * t * t;
        push_vert(&v, -w, t, z, 0, fx(0.3), 1, 0, t);
        push_vert(&v, w, t, z, 0, fx(0.3), 1, 1, t);
    }
    std::vector<uint32_t> idx;
    // Row r holds vertices 2r and 2r + 1, shared by the steps below and above it.
    for (uint32_t r = 0; r < 4; r++) idx.insert(idx.end(), {2 * r, 2 * r + 1, 2 * r + 2, 2 * r + 1, 2 * r + 3, 2 * r + 2});
    return veg_model_make(v, idx, fx(0.05), 1, 8);
}

Layer* veg_card_layer(Model* model, int capacity, float wind, float cull, const std::string& key) {
    Layer* layer = layer_new(veg_card_model(), capacity, true, wind, 0, cull);
    layer->card = true;
    layer->card_model = layer->model;
    layer->atlas = impostor_bake_cached(model, 1, VEG_CARD_TEXELS, VEG_CARD_TEXELS, key, true);
    return layer;
}

void layer_set_flutter(Layer* layer, float value) { layer->flutter = value; }
