/*
 * Loads small glTF files written to a temporary folder and checks the models that come back, the
 * log lines and the bytes sent to OpenGL. Most tests start from the JSON and buffer of a generated
 * kit, change them in memory, write them out and load one node by name. Uploads are observed
 * through a recorded list of GL calls, so a test that looks at them opens a counting scope before
 * it loads. Others use hand-written JSON, a kit from the asset tree or documents built node by
 * node.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model_fixture_io.h"
#include "render3d/gpu/gl_counting.h"
#include "render3d/gpu/gpu.h"
#include "render3d/models/gltf.h"
#include "render3d/models/skin.h"
#include "support/tmpdir.h"

using fixture::at;

namespace {

// Each test gets its own folder and a freshly built kit, so edits to json and bin stay within that
// test.
struct Kit : ::testing::Test {
    tvtest::TmpDir dir{"gltf"};
    Val json;
    std::string bin;
    void SetUp() override { gltf_build(fixture::kit(), "kit.bin", &json, &bin); }
    // Writes json and bin out again on every call, so edits made between two loads take effect and
    // a deleted kit.bin comes back. Returns null when the load is refused; log may be left out,
    // and otherwise its old text is replaced.
    Model* load(const std::string& node, std::string* log = nullptr) {
        fixture::write_json(dir.path, "kit", json, bin);
        Model* m = nullptr;
        std::string out = fixture::load(dir.path, "kit.gltf", node, &m);
        if (log) *log = out;
        return m;
    }
};

// The data of the glBufferData calls for one target, in call order.
std::vector<std::vector<unsigned char>> fills(GLenum target) {
    std::vector<std::vector<unsigned char>> out;
    // The recorded calls are shared by everything in the open scope, so uploads of all models
    // loaded in it are mixed here in order.
    for (const glcount::Call& c : glcount::calls)
        if (c.name == "glBufferData" && c.args[0] == target) out.push_back(c.data);
    return out;
}

// Reads uploaded bytes back as values of T; bytes left over at the end that do not fill a T are
// dropped. Copying avoids alignment trouble, and the empty case is skipped because data() may then
// be null, which memcpy does not allow.
template <class T>
std::vector<T> as(const std::vector<unsigned char>& b) {
    std::vector<T> v(b.size() / sizeof(T));
    if (!v.empty()) memcpy(v.data(), b.data(), v.size() * sizeof(T));
    return v;
}

}  // namespace

TEST_F(Kit, RigidModelExtentsNamesAndLog) {
    std::string log;
    Model* m = load("crate", &log);
    ASSERT_NE(m, nullptr) << log;
    EXPECT_NE(log.find("gltf: crate: 2 prims, 24 tris\n"), std::string::npos) << log;
    ASSERT_EQ(m->prims.size(), 2u);
    EXPECT_STREQ(m->prims[0]->name, "wood");
    EXPECT_STREQ(m->prims[1]->name, "iron");
    EXPECT_EQ(m->prims[0]->verts, 8);
    // A box is 12 triangles of 3 indices, so 36; the two boxes give the 24 triangles in the log.
    EXPECT_EQ(m->prims[0]->mesh->count, 36u);
    // Bounds in mesh space: the node's translation (5, 0, 0) is not applied.
    EXPECT_NEAR(m->radius, sqrtf(0.04f + 4.0f), 1e-4f);  // the widest primitive, not their union
    EXPECT_FLOAT_EQ(m->ymin, 0.0f);
    // Height is the top minus ymin.
    EXPECT_FLOAT_EQ(m->height, 1.5f);
    EXPECT_EQ(m->tris, 24);
    EXPECT_EQ(m->skin, nullptr);
}

TEST_F(Kit, SkinnedUploadsSlotsAndSkin) {
    glcount::Scope scope;
    std::string log;
    Model* m = load("figure", &log);
    ASSERT_NE(m, nullptr) << log;
    EXPECT_NE(log.find("skin: 3 joints over 5 nodes\n"), std::string::npos) << log;
    EXPECT_NE(log.find("gltf: figure: 1 prims, 12 tris\n"), std::string::npos) << log;
    ASSERT_NE(m->skin, nullptr);
    EXPECT_EQ(m->skin->n_joints, 3);

    std::vector<std::vector<unsigned char>> vb = fills(GL_ARRAY_BUFFER);
    ASSERT_EQ(vb.size(), 5u);  // position, normal, uv, joints, weights
    // 8 vertices of three floats are 96 bytes; below, 8 vertices of two floats are 64.
    EXPECT_EQ(vb[0].size(), 96u);
    EXPECT_EQ(vb[2].size(), 64u);
    std::vector<uint16_t> joints = as<uint16_t>(vb[3]);
    ASSERT_EQ(joints.size(), 32u);
    // Four joints are stored per vertex, so entries 4 and 8 are the first joints of vertices 1 and
    // 2.
    EXPECT_EQ(joints[4], 1);
    EXPECT_EQ(joints[8], 2);
    std::vector<std::vector<unsigned char>> ib = fills(GL_ELEMENT_ARRAY_BUFFER);
    ASSERT_EQ(ib.size(), 1u);
    EXPECT_EQ(ib[0].size(), 72u);  // 36 16-bit indices

    // The recorded arguments are those of glVertexAttribPointer in order: attribute, size, type,
    // normalized. Joints must not be normalized, or joint 2 would arrive as 2/65535.
    int seen = 0;
    for (const glcount::Call& c : glcount::calls) {
        if (c.name != "glVertexAttribPointer") continue;
        if (c.args[0] == 5) {
            EXPECT_EQ(c.args[2], GL_UNSIGNED_SHORT);
            EXPECT_EQ(c.args[3], 0);
            seen++;
        }
        if (c.args[0] == 6) {
            EXPECT_EQ(c.args[2], GL_FLOAT);
            EXPECT_EQ(c.args[1], 4);
            seen++;
        }
    }
    // Guards against the loop passing without having met either attribute, and against one being
    // set up twice.
    EXPECT_EQ(seen, 2);
}

TEST_F(Kit, NodeLookupAndFailures) {
    // The last node of a name wins; a mesh past the end gives an empty model.
    int n = json_len(json_object_get(json, "nodes"));
    // The twin shares the name crate but points at mesh 1, which has one primitive instead of two,
    // so the result shows which node was picked.
    Val twin = json_object();
    json_object_set(twin, "name", json_str("crate"));
    json_object_set(twin, "mesh", json_int(1));
    json_array_push(json_object_get(json, "nodes"), twin);
    Val ghost = json_object();
    json_object_set(ghost, "name", json_str("ghost"));
    json_object_set(ghost, "mesh", json_int(9));
    json_array_push(json_object_get(json, "nodes"), ghost);
    // Confirms that the pushes reached the document itself and not a copy of its node list.
    ASSERT_EQ(json_len(json_object_get(json, "nodes")), n + 2);

    Model* m = load("crate");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->prims.size(), 1u);
    EXPECT_STREQ(m->prims[0]->name, "cloth");

    std::string log;
    m = load("ghost", &log);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->prims.size(), 0u);
    EXPECT_EQ(m->radius, 0.0f);
    // With no primitives the bounds keep their starting values: the lowest point at 1000 and the
    // highest at -1000, so the height comes out as -1000 - 1000 = -2000. Code that uses an empty
    // model's size has to expect this.
    EXPECT_EQ(m->ymin, 1000.0f);
    EXPECT_EQ(m->height, -2000.0f);
    EXPECT_NE(log.find("gltf: ghost: 0 prims, 0 tris\n"), std::string::npos);

    EXPECT_EQ(load("nobody", &log), nullptr);
    EXPECT_EQ(log, "gltf: no node nobody in kit.gltf\n");
    Model* none = nullptr;
    // Goes past the fixture's load, which would ask for kit.gltf; other.gltf is not written by
    // this test.
    log = fixture::load(dir.path, "other.gltf", "crate", &none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(log, "gltf: cannot read " + dir.path + "/other.gltf\n");
    file_delete(dir / "kit.bin");
    // Calls the loader helper directly, since the fixture's load would write kit.bin again.
    log = fixture::load(dir.path, "kit.gltf", "crate", &none);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(log, "gltf: cannot open kit.bin\n");
}

TEST_F(Kit, MaterialsWithoutNamesOrTextures) {
    Val& prims = json_object_get(at(json, "meshes", 0), "primitives");
    Val& p0 = json_at(prims, 0);
    // Keys and values sit in two parallel lists, so the same position has to be erased from both
    // or later members would take the wrong names.
    p0.kids.erase(p0.kids.begin() + 3);  // "material" is the last member
    p0.keys.erase(p0.keys.begin() + 3);
    Val& iron = at(json, "materials", 1);
    iron.kids.erase(iron.kids.begin());  // "name"
    iron.keys.erase(iron.keys.begin());
    std::string log;
    Model* m = load("crate", &log);
    ASSERT_NE(m, nullptr) << log;
    // No material and a material without a name both end as a null name, so readers of name have
    // to allow for null.
    EXPECT_EQ(m->prims[0]->name, nullptr);
    EXPECT_EQ(m->prims[1]->name, nullptr);
    // The missing texture message is for named materials only, as the load of figure below shows.
    EXPECT_EQ(log.find("gltf: material"), std::string::npos) << log;

    // A named material with no textures, never seen before, is reported.
    m = load("figure", &log);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(log.find("gltf: material cloth has no textures and none were loaded before it\n"), std::string::npos);
}

TEST_F(Kit, PositionsWithoutBounds) {
    Val& acc = at(json, "accessors", json_get_int(json_object_get(json_at(json_object_get(at(json, "meshes", 0), "primitives"), 0), "attributes"), "POSITION", 0));
    acc.keys.resize(4);  // drops "min" and "max"
    acc.kids.resize(4);
    Model* m = load("crate");
    ASSERT_NE(m, nullptr);
    // These are the same numbers as for the intact crate: losing one box's bounds neither refuses
    // the model nor changes its size.
    EXPECT_NEAR(m->radius, sqrtf(0.04f + 4.0f), 1e-3f);  // from the second box only
    EXPECT_FLOAT_EQ(m->ymin, 0.0f);
    EXPECT_FLOAT_EQ(m->height, 1.5f);
}

// A hand-made file of the forms other exporters write: interleaved positions and normals, normalised
// u16 texture coordinates, 8-bit indices whose count is not a multiple of 3, a second primitive without
// indices, node matrices and extra members.
TEST(GltfLoad, ForeignLayoutsAreConverted) {
    tvtest::TmpDir dir("gltf");
    std::string bin;
    // Appends raw bytes, so the order of the calls fixes the offsets that the buffer views in the
    // JSON rely on.
    auto put = [&](const void* p, size_t n) { bin.append((const char*)p, n); };
    float inter[4][6];
    for (int v = 0; v < 4; v++) {
        // Vertex v is at (v, 2v, -v) with its normal straight up, so a value read at the wrong
        // stride shows at once. A vertex takes 24 bytes, the view's byteStride.
        float pv[6] = {(float)v, (float)(v * 2), (float)(-v), 0, 1, 0};
        memcpy(inter[v], pv, sizeof pv);
    }
    put(inter, sizeof inter);  // 0..95
    uint16_t uv[8] = {0, 65535, 32768, 0, 65535, 65535, 0, 0};
    put(uv, sizeof uv);  // 96..111
    // Eight bytes are stored but the accessor counts seven, so the last 0 must not turn up in the
    // upload.
    uint8_t idx[8] = {0, 1, 2, 2, 3, 0, 1, 0};
    put(idx, sizeof idx);  // 112..119
    std::string text = R"({"asset":{"version":"2.0","extras":{"x":1}},"extensionsUsed":[],
      "buffers":[{"uri":"f%20x.bin","byteLength":120}],
      "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":96,"byteStride":24,"target":34962},
                     {"buffer":0,"byteOffset":96,"byteLength":16},{"buffer":0,"byteOffset":112,"byteLength":8}],
      "accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3","min":[0,0,-3],"max":[3,6,0]},
                   {"bufferView":0,"byteOffset":12,"componentType":5126,"count":4,"type":"VEC3"},
                   {"bufferView":1,"componentType":5123,"normalized":true,"count":4,"type":"VEC2"},
                   {"bufferView":2,"componentType":5121,"count":7,"type":"SCALAR"},
                   {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,1]}],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2,"COLOR_0":2},"indices":3,"mode":4},
                               {"attributes":{"POSITION":4}}]}],
      "nodes":[{"name":"thing","mesh":0,"matrix":[1,0,0,0,0,1,0,0,0,0,1,0,9,9,9,1],"extras":{}}]})";
    // The file name has a real space while the uri has %20, so the load works only if the uri is
    // decoded.
    ASSERT_TRUE(file_write_atomic(dir / "f x.bin", bin));
    ASSERT_TRUE(file_write_atomic(dir / "f.gltf", text));
    glcount::Scope scope;
    Model* m = nullptr;
    std::string log = fixture::load(dir.path, "f.gltf", "thing", &m);
    ASSERT_NE(m, nullptr) << log;
    // Seven indices make two whole triangles, the odd one adding none; the three vertices without
    // indices make one more.
    EXPECT_EQ(m->tris, 2 + 1);
    // Radius is measured in x and z alone: both reach 3 in size, while the y of 6 does not count.
    // The node's move by 9 is left out as well.
    EXPECT_NEAR(m->radius, sqrtf(9.0f + 9.0f), 1e-5f);
    std::vector<std::vector<unsigned char>> vb = fills(GL_ARRAY_BUFFER);
    // Position, normal and texture coordinates of the first primitive, then the position of the
    // second. COLOR_0 is not uploaded.
    ASSERT_EQ(vb.size(), 4u);
    std::vector<float> pos = as<float>(vb[0]);
    // 4 vertices of 3 floats: the interleaved normals are gone and the positions are packed.
    // Entries 9 to 11 are vertex 3, at (3, 6, -3).
    ASSERT_EQ(pos.size(), 12u);
    EXPECT_EQ(pos[9], 3.0f);
    EXPECT_EQ(pos[10], 6.0f);
    EXPECT_EQ(pos[11], -3.0f);
    std::vector<float> nrm = as<float>(vb[1]);
    ASSERT_EQ(nrm.size(), 12u);
    EXPECT_EQ(nrm[4], 1.0f);
    std::vector<float> tex = as<float>(vb[2]);
    ASSERT_EQ(tex.size(), 8u);
    EXPECT_FLOAT_EQ(tex[1], 1.0f);
    // 32768 / 65535 is about 0.500008, hence the tolerance.
    EXPECT_NEAR(tex[2], 0.5f, 1e-4f);
    std::vector<std::vector<unsigned char>> ib = fills(GL_ELEMENT_ARRAY_BUFFER);
    ASSERT_EQ(ib.size(), 2u);
    // The 8-bit indices are widened to 16 bits, and the seventh is kept although it completes no
    // triangle.
    EXPECT_EQ(as<uint16_t>(ib[0]), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 1}));
    // A primitive without indices is given a running list, here in 32 bits, so both kinds can be
    // drawn by index.
    EXPECT_EQ(as<uint32_t>(ib[1]), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(m->prims[1]->mesh->count, 3u);
}

TEST(GltfUri, StaysInsideTheModelFolder) {
    // The check works on the decoded uri, so %2e%2e counts as "..". A ".." is refused as a whole
    // path segment even where it would stay inside, as in x/.., while ..a is an ordinary name.
    struct Case {
        const char* uri;
        const char* path;  // null: refused
    } cases[] = {
        {"body.bin", "body.bin"},       {"tex/bark.png", "tex/bark.png"}, {"a%20b.png", "a b.png"},
        {"./x.bin", "./x.bin"},          {"../x.bin", nullptr},            {"a/../../x.bin", nullptr},
        {"%2e%2e/x.bin", nullptr},       {"/etc/passwd", nullptr},         {"C:/x.bin", nullptr},
        {"data:application/octet-stream;base64,AAAA", nullptr},           {"a\\..\\x", nullptr},
        {"", nullptr},                   {"x/..", nullptr},                {"..a/b", "..a/b"},
    };
    for (const Case& c : cases) {
        std::string out;
        bool ok = gltf_uri_safe(c.uri, &out);
        EXPECT_EQ(ok, c.path != nullptr) << c.uri;
        // A null path cannot be compared with a string, so the text is checked only when
        // acceptance was both expected and given.
        if (c.path && ok) {
            EXPECT_EQ(out, c.path) << c.uri;
        }
    }
}

// The asset generator's test kit, read from the run folder's asset tree.
TEST(GltfGenerated, KitFromTheAssetTree) {
    std::string dir = std::string(TV_RUN_DIR) + "/assets/kit/fixture";
    Model* m = nullptr;
    std::string log = fixture::load(dir, "kit.gltf", "figure", &m);
    ASSERT_NE(m, nullptr) << log;
    EXPECT_EQ(log, "skin: 3 joints over 5 nodes\ngltf: figure: 1 prims, 12 tris\n");
    // In the rest pose each joint's transform cancels its inverse bind matrix, leaving the
    // identity; entries 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 16; k++) EXPECT_NEAR(m->skin->bones[i].m[k], k % 5 == 0 ? 1.0f : 0.0f, 1e-5f);
    log = fixture::load(dir, "kit.gltf", "crate", &m);
    ASSERT_NE(m, nullptr) << log;
    EXPECT_EQ(log, "gltf: crate: 1 prims, 12 tris\n");
    EXPECT_STREQ(m->prims[0]->name, "planks");
    // The newest cache entry has to be the texture of the crate just loaded.
    EXPECT_NE(gltf_tex_cache.back().path.find("/planks.png"), std::string::npos);
}

// Primitives of one vertex layout share a model's merged buffers: their vertices one after another
// and their indices moved past the vertices before. A skinned model, drawn only through them, keeps
// no buffers per primitive; primitives whose layouts differ keep their own and no merged ones.
TEST(GltfMerge, OneLayoutSharesMergedBuffers) {
    struct Case {
        const char* name;
        bool skinned, second_has_uv;
        bool merged, own_buffers;
    };
    const Case cases[] = {
        {"rigid", false, true, true, true},
        {"skinned", true, true, true, false},
        {"rigid, layouts differ", false, false, false, true},
        {"skinned, layouts differ", true, false, false, true},
    };
    for (const Case& c : cases) {
        // A scope per case, so the uploads looked at below are those of this model alone.
        glcount::Scope gl;
        tvtest::TmpDir dir("gltfmerge");
        GltfDoc d;
        GwPrim a = fixture::box("a", 0, 0, 0, 1, 1, 1), b = fixture::box("b", 0, 1, 0, 1, 3, 1);
        // Taking the texture coordinates from one box is what makes the two layouts differ.
        if (!c.second_has_uv) b.uv.clear();
        for (GwPrim* p : {&a, &b})
            for (int v = 0; c.skinned && v < 8; v++) {
                // Vertices alternate between joints 0 and 1, each with its full weight on the
                // first of the four slots.
                p->joints.insert(p->joints.end(), {(uint16_t)(v % 2), 0, 0, 0});
                p->weights.insert(p->weights.end(), {1, 0, 0, 0});
            }
        // The mesh takes copies, so the boxes must be complete by now; a and b remain as the
        // expected data for the checks below.
        d.meshes.push_back({a, b});
        int body = gltf_node_add(&d, "body", -1, 0, 0, 0);
        d.nodes[body].mesh = 0;
        if (c.skinned) {
            int hips = gltf_node_add(&d, "hips", -1, 0, 0, 0);
            gltf_node_add(&d, "spine", hips, 0, 1, 0);
            d.nodes[body].skin = 0;
            // Counts on the spine, added right after the hips, having the next node number.
            d.skins.push_back({{hips, hips + 1}, {}});
            // Comes last because it works from the nodes and the skin already in the document.
            gltf_bind_from_rest(&d, 0);
        }
        ASSERT_TRUE(gltf_write(d, dir.path, "body")) << c.name;
        Model* m = nullptr;
        const std::string log = fixture::load(dir.path, "body.gltf", "body", &m);
        ASSERT_NE(m, nullptr) << c.name << log;
        EXPECT_EQ(m->merged != nullptr, c.merged) << c.name;
        for (const Prim* p : m->prims) {
            // The index count stays with the primitive even when it has no buffers of its own.
            EXPECT_EQ(p->mesh->count, 36u) << c.name;
            EXPECT_EQ(p->mesh->ebo != 0, c.own_buffers) << c.name;
        }
        if (m->merged) {
            EXPECT_EQ(m->merged->count, 72u) << c.name;
            // The second box starts after the first one's 8 vertices and 36 indices.
            EXPECT_EQ(m->prims[1]->vfirst, 8u) << c.name;
            EXPECT_EQ(m->prims[1]->ifirst, 36u) << c.name;
            // One upload holds both boxes' corners in order.
            std::vector<float> want = a.pos;
            want.insert(want.end(), b.pos.begin(), b.pos.end());
            bool found = false;
            for (const std::vector<unsigned char>& f : fills(GL_ARRAY_BUFFER)) found = found || as<float>(f) == want;
            EXPECT_TRUE(found) << c.name;
            // The merged indices are the last index upload, so per-primitive buffers have to be
            // filled before them. They are 32-bit: 72 of them.
            std::vector<uint32_t> idx = as<uint32_t>(fills(GL_ELEMENT_ARRAY_BUFFER).back());
            ASSERT_EQ(idx.size(), 72u) << c.name;
            // The second box's indices count from 0 in its own data, so its index 3 must be 11
            // here.
            for (size_t k = 0; k < 36; k++) EXPECT_EQ(idx[36 + k], b.idx[k] + 8) << c.name;
        }
        gltf_model_discard(m);
    }
}
