// The glTF writer.
#include "render3d/models/gltf_write.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "render3d/models/quat.h"
#include "runtime/files.h"

// Numbers go out as 16.16 fixed point, the precision the loader reads them with.
static Val gw_num(float f) { return json_num((int32_t)lroundf(f * 65536.0f)); }

// Each value passes through gw_num, so JSON numbers are rounded to 1/65536 (0.5 becomes 32768) and
// must stay below 32768 in magnitude to fit 32 bits. Vertex data and bind matrices avoid this:
// they go into the binary buffer as raw floats.
static Val gw_floats(const float* f, int n) {
    Val a = json_array();
    for (int i = 0; i < n; i++) json_array_push(a, gw_num(f[i]));
    return a;
}

static Val gw_ints(const std::vector<int>& v) {
    Val a = json_array();
    for (int i : v) json_array_push(a, json_int(i));
    return a;
}

// Shared by the gw_accessor calls of one build. Views and accessors grow in step, one of each per
// call, so accessor k reads view k. The byte string belongs to the caller of gltf_build.
struct GwOut {
    Val views = json_array();
    Val accessors = json_array();
    std::string* bin;
};

// Appends bytes as a buffer view and one accessor over it; returns the accessor index.
static int gw_accessor(GwOut* o, const void* data, size_t bytes, int ctype, int count, const char* type,
                       int normalised) {
    while (o->bin->size() % 4) o->bin->push_back('\0');
    Val view = json_object();
    json_object_set(view, "buffer", json_int(0));
    // The offset is read after the padding and before the append. Three 16-bit indices at offset
    // 96 end at 102; the next view then starts at 104, and the two padding bytes belong to neither
    // view.
    json_object_set(view, "byteOffset", json_int((int32_t)o->bin->size()));
    json_object_set(view, "byteLength", json_int((int32_t)bytes));
    // glTF buffers are little-endian and the bytes are copied as they lie in memory, so this
    // relies on a little-endian host.
    o->bin->append((const char*)data, bytes);
    json_array_push(o->views, view);
    Val acc = json_object();
    json_object_set(acc, "bufferView", json_int(json_len(o->views) - 1));
    json_object_set(acc, "componentType", json_int(ctype));
    json_object_set(acc, "count", json_int(count));
    json_object_set(acc, "type", json_str(type));
    if (normalised) json_object_set(acc, "normalized", json_bool(1));
    json_array_push(o->accessors, acc);
    return json_len(o->accessors) - 1;
}

// Returns a texture index, not just an image index. Both arrays gain one entry together, so the
// two numbers agree and a URI found again at image i can be answered with i. Materials naming the
// same file thus share one texture.
static int gw_image(Val* images, Val* textures, const std::string& uri) {
    for (int i = 0; i < json_len(*images); i++)
        if (json_as_text(json_object_get(json_at(*images, i), "uri")) == uri) return i;
    Val img = json_object();
    json_object_set(img, "uri", json_str(uri));
    json_array_push(*images, img);
    Val tex = json_object();
    json_object_set(tex, "source", json_int(json_len(*images) - 1));
    json_array_push(*textures, tex);
    return json_len(*textures) - 1;
}

static Val gw_texinfo(int index) {
    Val t = json_object();
    json_object_set(t, "index", json_int(index));
    return t;
}

// Meshes, nodes and skins keep their positions in doc, which is why the indices held by nodes and
// skins can be written unchanged. Everything that appends to the binary buffer has to run before
// the buffer entry near the end records its length.
void gltf_build(const GltfDoc& doc, const std::string& bin_name, Val* json, std::string* bin) {
    bin->clear();
    GwOut o;
    o.bin = bin;
    Val meshes = json_array(), materials = json_array(), images = json_array(), textures = json_array();
    // Entry i names materials[i]; the two are pushed together so that a position found here serves
    // as the glTF material index.
    std::vector<std::string> mat_names;
    for (const std::vector<GwPrim>& mesh : doc.meshes) {
        Val prims = json_array();
        for (const GwPrim& p : mesh) {
            // The positions alone set the vertex count given to every attribute accessor. Normals,
            // texture coordinates, joints and weights must hold data for exactly that many
            // vertices when present; nothing here checks it.
            int nv = (int)(p.pos.size() / 3);
            Val attrs = json_object();
            int pa = gw_accessor(&o, p.pos.data(), p.pos.size() * 4, 5126, nv, "VEC3", 0);
            // Starting from opposite extremes lets the first vertex set both bounds.
            float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
            for (int v = 0; v < nv; v++)
                for (int c = 0; c < 3; c++) {
                    lo[c] = std::min(lo[c], p.pos[3 * v + c]);
                    hi[c] = std::max(hi[c], p.pos[3 * v + c]);
                }
            // With no vertices the bounds would still be FLT_MAX, far outside what gw_num can
            // convert, so they are left out.
            if (nv > 0) {
                json_object_set(json_at(o.accessors, pa), "min", gw_floats(lo, 3));
                json_object_set(json_at(o.accessors, pa), "max", gw_floats(hi, 3));
            }
            json_object_set(attrs, "POSITION", json_int(pa));
            if (!p.nrm.empty())
                json_object_set(attrs, "NORMAL", json_int(gw_accessor(&o, p.nrm.data(), p.nrm.size() * 4, 5126, nv, "VEC3", 0)));
            if (!p.uv.empty())
                json_object_set(attrs, "TEXCOORD_0",
                                json_int(gw_accessor(&o, p.uv.data(), p.uv.size() * 4, 5126, nv, "VEC2", 0)));
            // Joints and weights go out as a pair, decided by the joints alone. Each vertex takes
            // four 16-bit joint numbers (8 bytes) and four float weights (16 bytes).
            if (!p.joints.empty()) {
                json_object_set(attrs, "JOINTS_0",
                                json_int(gw_accessor(&o, p.joints.data(), p.joints.size() * 2, 5123, nv, "VEC4", 0)));
                json_object_set(attrs, "WEIGHTS_0", json_int(gw_accessor(&o, p.weights.data(), p.weights.size() * 4,
                                                                         5126, nv, "VEC4", 0)));
            }
            Val prim = json_object();
            json_object_set(prim, "attributes", attrs);
            // The largest index picks the index width: a primitive reaching 40000 gets two bytes
            // an index, one reaching 70000 gets four. An empty list leaves 0 and takes the narrow
            // form.
            uint32_t top = 0;
            for (uint32_t i : p.idx) top = std::max(top, i);
            if (top < 65536) {
                // No index loses bits here, since the largest is below 65536.
                std::vector<uint16_t> narrow(p.idx.begin(), p.idx.end());
                json_object_set(prim, "indices",
                                json_int(gw_accessor(&o, narrow.data(), narrow.size() * 2, 5123, (int)narrow.size(), "SCALAR", 0)));
            } else {
                json_object_set(prim, "indices",
                                json_int(gw_accessor(&o, p.idx.data(), p.idx.size() * 4, 5125, (int)p.idx.size(), "SCALAR", 0)));
            }
            if (!p.material.empty()) {
                int mi = -1;
                for (size_t i = 0; i < mat_names.size(); i++)
                    if (mat_names[i] == p.material) mi = (int)i;
                // A material is known by its name alone, across all meshes. The first primitive to
                // use a name fixes its textures and alpha mode; a later one with that name only
                // refers to it, and its own texture names and alpha flag are ignored.
                if (mi < 0) {
                    Val mat = json_object();
                    json_object_set(mat, "name", json_str(p.material));
                    Val pbr = json_object();
                    if (!p.base_tex.empty())
                        json_object_set(pbr, "baseColorTexture", gw_texinfo(gw_image(&images, &textures, p.base_tex)));
                    if (!p.mr_tex.empty())
                        json_object_set(pbr, "metallicRoughnessTexture", gw_texinfo(gw_image(&images, &textures, p.mr_tex)));
                    json_object_set(mat, "pbrMetallicRoughness", pbr);
                    if (!p.normal_tex.empty())
                        json_object_set(mat, "normalTexture", gw_texinfo(gw_image(&images, &textures, p.normal_tex)));
                    // Without this key glTF takes the material as opaque.
                    if (p.alpha) json_object_set(mat, "alphaMode", json_str("MASK"));
                    json_array_push(materials, mat);
                    mat_names.push_back(p.material);
                    mi = (int)mat_names.size() - 1;
                }
                json_object_set(prim, "material", json_int(mi));
            }
            json_array_push(prims, prim);
        }
        Val m = json_object();
        json_object_set(m, "primitives", prims);
        json_array_push(meshes, m);
    }
    Val nodes = json_array();
    for (const GwNode& n : doc.nodes) {
        Val v = json_object();
        json_object_set(v, "name", json_str(n.name));
        // Negative means none, and glTF expresses that by the missing key.
        if (n.mesh >= 0) json_object_set(v, "mesh", json_int(n.mesh));
        if (n.skin >= 0) json_object_set(v, "skin", json_int(n.skin));
        if (!n.children.empty()) json_object_set(v, "children", gw_ints(n.children));
        // Translation, rotation and scale are written only when they differ from the glTF
        // defaults, which are the same identity values GwNode starts with. The rotation is x, y,
        // z, w, so its identity ends in 1.
        if (n.t[0] != 0 || n.t[1] != 0 || n.t[2] != 0) json_object_set(v, "translation", gw_floats(n.t, 3));
        if (n.r[0] != 0 || n.r[1] != 0 || n.r[2] != 0 || n.r[3] != 1) json_object_set(v, "rotation", gw_floats(n.r, 4));
        if (n.s[0] != 1 || n.s[1] != 1 || n.s[2] != 1) json_object_set(v, "scale", gw_floats(n.s, 3));
        json_array_push(nodes, v);
    }
    Val skins = json_array();
    for (const GwSkin& s : doc.skins) {
        Val v = json_object();
        json_object_set(v, "joints", gw_ints(s.joints));
        // Sixteen floats make one matrix: two joints give 32 floats, 128 bytes and a count of 2.
        if (!s.inv_bind.empty())
            json_object_set(v, "inverseBindMatrices", json_int(gw_accessor(&o, s.inv_bind.data(), s.inv_bind.size() * 4, 5126,
                                                                          (int)(s.inv_bind.size() / 16), "MAT4", 0)));
        json_array_push(skins, v);
    }
    Val root = json_object();
    Val asset = json_object();
    json_object_set(asset, "version", json_str("2.0"));
    json_object_set(asset, "generator", json_str("Tavrin Vero assetgen"));
    json_object_set(root, "asset", asset);
    Val scene = json_object();
    Val roots = json_array();
    // The scene may list only root nodes, so a node goes in when no child list names it. If node 0
    // has children 1 and 2, the list is just 0.
    for (size_t i = 0; i < doc.nodes.size(); i++) {
        bool child = false;
        for (const GwNode& n : doc.nodes)
            for (int c : n.children) child |= c == (int)i;
        if (!child) json_array_push(roots, json_int((int32_t)i));
    }
    json_object_set(scene, "nodes", roots);
    Val scenes = json_array();
    json_array_push(scenes, scene);
    json_object_set(root, "scene", json_int(0));
    json_object_set(root, "scenes", scenes);
    json_object_set(root, "nodes", nodes);
    json_object_set(root, "meshes", meshes);
    if (json_len(materials)) json_object_set(root, "materials", materials);
    if (json_len(textures)) json_object_set(root, "textures", textures);
    if (json_len(images)) json_object_set(root, "images", images);
    if (json_len(skins)) json_object_set(root, "skins", skins);
    json_object_set(root, "accessors", o.accessors);
    json_object_set(root, "bufferViews", o.views);
    // Comes after the last gw_accessor call, because byteLength must cover the skins' matrices as
    // well as the mesh data.
    Val buffers = json_array();
    Val b = json_object();
    json_object_set(b, "uri", json_str(bin_name));
    json_object_set(b, "byteLength", json_int((int32_t)bin->size()));
    json_array_push(buffers, b);
    json_object_set(root, "buffers", buffers);
    *json = root;
}

int gltf_write(const GltfDoc& doc, const std::string& dir, const std::string& name) {
    Val json;
    std::string bin;
    gltf_build(doc, name + ".bin", &json, &bin);
    // The buffer goes first, so a failure here leaves no new .gltf pointing at data that were not
    // written. The JSON names the buffer without a folder, so the two files must stay side by
    // side.
    if (!file_write_atomic(dir + "/" + name + ".bin", bin)) return 0;
    return file_write_atomic(dir + "/" + name + ".gltf", json_write(json));
}

// The parent must already be in the document. Mesh, skin, rotation and scale keep their defaults
// until the caller sets them through the returned index.
int gltf_node_add(GltfDoc* doc, const std::string& name, int parent, float tx, float ty, float tz) {
    GwNode n;
    n.name = name;
    n.t[0] = tx;
    n.t[1] = ty;
    n.t[2] = tz;
    doc->nodes.push_back(n);
    int i = (int)doc->nodes.size() - 1;
    // The parent is reached by index after the push, which may have moved the nodes. For the same
    // reason, callers must not keep a GwNode pointer or reference across calls.
    if (parent >= 0) doc->nodes[parent].children.push_back(i);
    return i;
}

// World rest matrix of node i: parents first.
static void gw_world(const GltfDoc& doc, int i, Mat4* out) {
    const GwNode& n = doc.nodes[i];
    Mat4 local;
    mat_from_trs(&local, n.t[0], n.t[1], n.t[2], n.r, n.s[0], n.s[1], n.s[2]);
    // Nodes store no parent, so every child list is searched and the first one naming i wins. The
    // recursion ends at a root, so the child lists must not form a cycle.
    for (size_t p = 0; p < doc.nodes.size(); p++)
        for (int c : doc.nodes[p].children)
            if (c == i) {
                Mat4 parent;
                gw_world(doc, (int)p, &parent);
                // Parent on the left: with pure translations, a parent at (1, 0, 0) and a child at
                // (0, 2, 0) give (1, 2, 0).
                mat4_mul(out, &parent, &local);
                return;
            }
    *out = local;
}

// Call it once the skin's joint list and the nodes' transforms are final; it replaces any earlier
// matrices, and moving a joint or one of its ancestors afterwards calls for another run.
void gltf_bind_from_rest(GltfDoc* doc, int skin) {
    GwSkin& s = doc->skins[skin];
    s.inv_bind.assign(s.joints.size() * 16, 0.0f);
    for (size_t j = 0; j < s.joints.size(); j++) {
        Mat4 world, inv;
        gw_world(*doc, s.joints[j], &world);
        mat4_identity(&inv);
        mat4_inverse(&inv, &world);
        // 64 bytes are the 16 floats of one matrix; joint 2 starts at float 32, matching the order
        // of the joint list.
        memcpy(&s.inv_bind[j * 16], inv.m, 64);
    }
}
