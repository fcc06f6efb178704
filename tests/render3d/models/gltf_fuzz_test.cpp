// Damaged glTF files: each is refused with a "gltf: " line, and random damage never crashes the loader.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "model_fixture_io.h"
#include "render3d/models/skin.h"
#include "support/tmpdir.h"

using fixture::at;

namespace {

// Gives a reference to write through, adding the member as null first when it is absent. Assigning
// to it therefore works both for replacing a value that is there and for adding one that is not.
Val& member(Val& v, const char* key) {
    if (!json_object_has(v, key)) json_object_set(v, key, json_null());
    return json_object_get(v, key);
}

// Follows mesh, first primitive, then attributes to an accessor index. An attribute the primitive
// lacks reads as 0, so a misspelled key would quietly damage accessor 0 instead.
int prim_attr(Val& j, int mesh, const char* key) {
    return json_get_int(json_object_get(json_at(json_object_get(at(j, "meshes", mesh), "primitives"), 0), "attributes"),
                       key, 0);
}

// One kind of damage. node is the node loaded afterwards, so its mesh or skin has to lead the
// loader to the damaged part; edit may change the JSON, the buffer bytes or both.
struct Damage {
    const char* what;
    const char* node;
    void (*edit)(Val& json, std::string& bin);
};

// The edits get a freshly built kit each time, so entries do not build on each other and their
// order is free. The lambdas capture nothing, which is what lets them convert to plain function
// pointers.
const Damage kDamaged[] = {
    {"buffer uri with ..", "crate", [](Val& j, std::string&) { member(at(j, "buffers", 0), "uri") = json_str("../kit.bin"); }},
    {"absolute buffer uri", "crate", [](Val& j, std::string&) { member(at(j, "buffers", 0), "uri") = json_str("/etc/passwd"); }},
    {"escaped .. in the buffer uri", "crate",
     [](Val& j, std::string&) { member(at(j, "buffers", 0), "uri") = json_str("sub/%2E%2E/../kit.bin"); }},
    {"image uri with ..", "crate",
     [](Val& j, std::string&) {
         // A uri is only reached through a whole chain, so the edit builds one: material 0 names
         // texture 0, which names image 0, which holds the uri.
         Val img = json_object();
         json_object_set(img, "uri", json_str("../../secret.png"));
         Val imgs = json_array();
         json_array_push(imgs, img);
         Val tex = json_object();
         json_object_set(tex, "source", json_int(0));
         Val texs = json_array();
         json_array_push(texs, tex);
         json_object_set(j, "images", imgs);
         json_object_set(j, "textures", texs);
         Val info = json_object();
         json_object_set(info, "index", json_int(0));
         json_object_set(member(at(j, "materials", 0), "pbrMetallicRoughness"), "baseColorTexture", info);
     }},
    {"accessor count past its view", "crate",
     [](Val& j, std::string&) { member(at(j, "accessors", prim_attr(j, 0, "POSITION")), "count") = json_int(5000); }},
    {"accessor offset past its view", "crate",
     [](Val& j, std::string&) { member(at(j, "accessors", prim_attr(j, 0, "NORMAL")), "byteOffset") = json_int(4); }},
    {"huge accessor count", "crate",
     [](Val& j, std::string&) { member(at(j, "accessors", prim_attr(j, 0, "POSITION")), "count") = json_int(0x7fffffff); }},
    {"negative accessor offset", "crate",
     [](Val& j, std::string&) { member(at(j, "accessors", prim_attr(j, 0, "POSITION")), "byteOffset") = json_int(-64); }},
    {"fractional count", "crate",
     [](Val& j, std::string&) { member(at(j, "accessors", prim_attr(j, 0, "POSITION")), "count") = json_num(8 << 16 | 1); }},
    {"unknown component type", "crate",
     [](Val& j, std::string&) { member(at(j, "accessors", prim_attr(j, 0, "POSITION")), "componentType") = json_int(5130); }},
    {"buffer shorter than its views", "figure", [](Val&, std::string& b) { b.resize(b.size() / 2); }},
    {"view past the declared buffer length", "crate",
     [](Val& j, std::string&) { member(at(j, "buffers", 0), "byteLength") = json_int(40); }},
    {"view names a second buffer", "crate", [](Val& j, std::string&) { member(at(j, "bufferViews", 0), "buffer") = json_int(1); }},
    {"view stride below the element", "crate",
     [](Val& j, std::string&) { member(at(j, "bufferViews", 0), "byteStride") = json_int(4); }},
    {"view missing", "crate", [](Val& j, std::string&) { member(at(j, "accessors", 0), "bufferView") = json_int(999); }},
    {"attribute accessor missing", "crate",
     [](Val& j, std::string&) {
         member(json_object_get(json_at(json_object_get(at(j, "meshes", 0), "primitives"), 0), "attributes"), "NORMAL") =
             json_int(999);
     }},
    {"attribute index not a number", "crate",
     [](Val& j, std::string&) {
         // The text "0" would become a usable index if it were converted, so only a check of the
         // JSON type can refuse it.
         member(json_object_get(json_at(json_object_get(at(j, "meshes", 0), "primitives"), 0), "attributes"), "TEXCOORD_0") =
             json_str("0");
     }},
    {"normals fewer than positions", "crate",
     [](Val& j, std::string&) { member(at(j, "accessors", prim_attr(j, 0, "NORMAL")), "count") = json_int(3); }},
    {"vertex index past the vertices", "crate",
     [](Val& j, std::string& b) {
         // Goes from the indices accessor to its view to find where the indices start in the
         // buffer. They are 16-bit, so byte 10 is index number 5. The box has vertices 0 to 7,
         // which makes 8 the smallest value out of range.
         int view = json_get_int(at(j, "accessors", json_get_int(json_at(json_object_get(at(j, "meshes", 0), "primitives"), 0), "indices", 0)), "bufferView", 0);
         int off = json_get_int(at(j, "bufferViews", view), "byteOffset", 0);
         uint16_t big = 8;
         memcpy(&b[off + 10], &big, 2);
     }},
    {"float indices", "crate",
     [](Val& j, std::string&) {
         member(at(j, "accessors", json_get_int(json_at(json_object_get(at(j, "meshes", 0), "primitives"), 0), "indices", 0)), "componentType") = json_int(5126);
     }},
    {"joint index past the skin", "figure",
     [](Val& j, std::string& b) {
         // A vertex has four 16-bit joints, 8 bytes, so byte 8 is the first joint of vertex 1. The
         // skin has joints 0 to 2, and 3 is the first value past them.
         int view = json_get_int(at(j, "accessors", prim_attr(j, 1, "JOINTS_0")), "bufferView", 0);
         int off = json_get_int(at(j, "bufferViews", view), "byteOffset", 0);
         uint16_t big = 3;
         memcpy(&b[off + 8], &big, 2);
     }},
    {"skin joint past the nodes", "figure", [](Val& j, std::string&) { json_at(member(at(j, "skins", 0), "joints"), 1) = json_int(77); }},
    {"negative skin joint", "figure", [](Val& j, std::string&) { json_at(member(at(j, "skins", 0), "joints"), 0) = json_int(-1); }},
    {"child past the nodes", "figure", [](Val& j, std::string&) { json_at(member(at(j, "nodes", 2), "children"), 0) = json_int(50); }},
    {"node cycle", "figure",
     [](Val& j, std::string&) {
         // Hangs node 2 below node 4 and so closes a loop: a walk that only follows children would
         // not end.
         Val kids = json_array();
         json_array_push(kids, json_int(2));
         json_object_set(at(j, "nodes", 4), "children", kids);
     }},
    {"inverse bind matrices fewer than joints", "figure",
     [](Val& j, std::string&) {
         // Two matrices still fit in the view made for three, so bounds checks pass and only a
         // comparison with the joint count catches this.
         member(at(j, "accessors", json_get_int(at(j, "skins", 0), "inverseBindMatrices", 0)), "count") = json_int(2);
     }},
    {"inverse bind matrices not MAT4", "figure",
     [](Val& j, std::string&) {
         // A VEC4 is 16 bytes against 64 for a MAT4, so the accessor still fits its view and the
         // type itself has to be checked.
         member(at(j, "accessors", json_get_int(at(j, "skins", 0), "inverseBindMatrices", 0)), "type") = json_str("VEC4");
     }},
};

}  // namespace

TEST(GltfDamaged, EachIsRefusedWithALine) {
    tvtest::TmpDir dir("gltfbad");
    for (const Damage& d : kDamaged) {
        Val json;
        std::string bin;
        gltf_build(fixture::kit(), "kit.bin", &json, &bin);
        d.edit(json, bin);
        fixture::write_json(dir.path, "kit", json, bin);
        Model* m = nullptr;
        std::string log = fixture::load(dir.path, "kit.gltf", d.node, &m);
        EXPECT_EQ(m, nullptr) << d.what;
        // rfind with position 0 matches only at the start of the log, so output ahead of the
        // refusal line fails too.
        EXPECT_EQ(log.rfind("gltf: ", 0), 0u) << d.what << ": " << log;
        // A refusal has to leave the loader's global buffer file pointer null, however far the
        // load had got.
        EXPECT_EQ(gltf_buf_file, nullptr) << d.what;
    }
}

// Random bytes changed in the JSON text and in the buffer: the loader may accept or refuse, but it
// never reads outside what it was given.
TEST(GltfDamaged, RandomDamageNeverCrashes) {
    tvtest::TmpDir dir("gltffuzz");
    Val json;
    std::string bin;
    gltf_build(fixture::kit(), "kit.bin", &json, &bin);
    const std::string text = json_write(json);
    // A fixed seed makes every run damage the same bytes, so a failure can be repeated. The
    // generator is a xorshift, whose state must not be 0 or it would stay 0.
    uint32_t s = 0x2545F491u;
    auto next = [&] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    // Mostly characters with a meaning in JSON, so that many edits change numbers or structure,
    // plus a control byte and a byte that is not valid UTF-8.
    const char* pool = "0123456789-.,:[]{}\"e \x01\xff";
    int accepted = 0;
    for (int round = 0; round < 200; round++) {
        std::string t = text, b = bin;
        int edits = 1 + (int)(next() % 4);
        for (int e = 0; e < edits; e++) {
            // About two edits in three go to the text and the rest to the buffer.
            if (next() % 3) t[next() % t.size()] = pool[next() % strlen(pool)];
            else b[next() % b.size()] = (char)next();
        }
        // The remainder is below the old size, so the cut shortens the file and may leave it
        // empty. Rounds 0, 77 and 154 cut both files.
        if (round % 7 == 0) t.resize(next() % t.size());
        if (round % 11 == 0) b.resize(next() % b.size());
        ASSERT_TRUE(file_write_atomic(dir / "kit.gltf", t));
        ASSERT_TRUE(file_write_atomic(dir / "kit.bin", b));
        for (const char* node : {"crate", "figure"}) {
            Model* m = nullptr;
            fixture::load(dir.path, "kit.gltf", node, &m);
            if (m) {
                accepted++;
                // Damage that passes the loader may show up only when the skin is used, so an
                // accepted skin is also cloned and posed.
                if (m->skin) {
                    Skin* c = skin_clone(m->skin);
                    // Draws 0 to 5, past the 3 joints of the undamaged skin, so joint numbers out
                    // of range are tried as well.
                    skin_set_joint_euler(c, (int)(next() % 6), 0.3f, 0.2f, 0.1f);
                    skin_pose_update(c);
                }
            }
        }
    }
    // If every round were refused, the cloning and posing above would go untested.
    EXPECT_GT(accepted, 0);
}

// A skin over one parent chain of 50,000 nodes: loaded (or refused) in time linear in the nodes.
TEST(GltfDamaged, DeepSkinChainIsLinear) {
    tvtest::TmpDir dir("gltfchain");
    const int n = 50000;
    // Node 0 carries the mesh and the skin. Nodes 1 to 49998 each name the next node as their
    // child, and the empty node written after the loop is number 49999, which makes n in all. The
    // skin's one joint is node 1, the head of the chain.
    std::string t = "{\"asset\":{\"version\":\"2.0\"},\"nodes\":[{\"name\":\"n\",\"mesh\":0,\"skin\":0}";
    for (int i = 1; i < n - 1; i++) t += ",{\"children\":[" + std::to_string(i + 1) + "]}";
    t += ",{}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],\"skins\":[{\"joints\":[1]}],"
         "\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":3,\"type\":\"VEC3\"}],"
         "\"bufferViews\":[{\"buffer\":0,\"byteLength\":36}],\"buffers\":[{\"uri\":\"b.bin\",\"byteLength\":36}]}";
    const float tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    ASSERT_TRUE(file_write_atomic(dir / "m.gltf", t));
    ASSERT_TRUE(file_write_atomic(dir / "b.bin", std::string((const char*)tri, sizeof tri)));
    auto t0 = std::chrono::steady_clock::now();
    Model* m = nullptr;
    fixture::load(dir.path, "m.gltf", "n", &m);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // At this depth the model has to load, not merely be refused: the checks below read its skin.
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->skin, nullptr);
    EXPECT_EQ(m->skin->n_nodes, n);
    // The walk visits parents before children: along a chain, node order.
    for (int i = 0; i < n; i++) ASSERT_EQ(m->skin->walk[i], i);
    // A walk that searched the chain again for each node would take about 1.25 billion steps
    // (50,000 squared, halved), far more than a linear one.
    EXPECT_LT(s, 2.0);
}
