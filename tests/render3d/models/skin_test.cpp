/*
 * Builds small glTF documents in memory, writes them to a temporary directory, loads them back as
 * models and checks the skins they carry. load_doc is the way in for the tests, and
 * expect_identity and expect_at read the matrices that come out. A bone matrix is identity while
 * its joint stands where it was bound, so identity bones prove that the binding and the rest pose
 * agree. The setters change a pose without refreshing the matrices, so skin_pose_update has to run
 * before a new position is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model_fixture_io.h"
#include "render3d/gpu/gl_counting.h"
#include "render3d/models/quat.h"
#include "render3d/models/skin.h"
#include "support/tmpdir.h"

using fixture::at;

namespace {

const float kHalfPi = 1.57079632679f;

// Returns null when the load fails, so callers test the result and print the log before they touch
// the skin. The edit hook gets the finished JSON but not the binary buffer, which is already built
// by then.
Model* load_doc(const tvtest::TmpDir& dir, const GltfDoc& doc, const char* node, std::string* log,
                void (*edit)(Val&) = nullptr) {
    Val json;
    std::string bin;
    gltf_build(doc, "m.bin", &json, &bin);
    if (edit) edit(json);
    fixture::write_json(dir.path, "m", json, bin);
    Model* m = nullptr;
    *log = fixture::load(dir.path, "m.gltf", node, &m);
    return m;
}

// In a 4x4 matrix of 16 floats the diagonal sits at 0, 5, 10 and 15, the indices divisible by 5.
void expect_identity(const Mat4& m, const char* what) {
    for (int i = 0; i < 16; i++) EXPECT_NEAR(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << what << " " << i;
}

// Elements 12 to 14 hold the translation, which is the node's origin in model space. A null matrix
// ends this helper with a failure, but the calling test goes on.
void expect_at(const Skin* s, int node, float x, float y, float z) {
    const Mat4* m = skin_node_matrix(s, node);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m->m[12], x, 1e-5f) << node;
    EXPECT_NEAR(m->m[13], y, 1e-5f) << node;
    EXPECT_NEAR(m->m[14], z, 1e-5f) << node;
}

}  // namespace

TEST(Skin, RestPoseGivesIdentityBones) {
    tvtest::TmpDir dir("skin");
    std::string log;
    Model* m = load_doc(dir, fixture::kit(), "figure", &log);
    ASSERT_NE(m, nullptr) << log;
    Skin* s = m->skin;
    ASSERT_EQ(s->n_nodes, 5);
    for (int i = 0; i < s->n_joints; i++) expect_identity(s->bones[i], "bone");
    // The head's height is the spine's 1 m above the hips plus its own 1 m above the spine.
    expect_at(s, 4, 0, 2, 0);
    EXPECT_EQ(skin_node_index(s, "spine"), 3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(skin_node_index(s, "tail"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "skin: no node tail\n");
}

TEST(Skin, ChildrenListedBeforeParents) {
    // Node order: head (0), spine (1), hips (2), body (3): parents come later in the file.
    GltfDoc d = fixture::kit();
    // Just the nodes are replaced. The kit's meshes and skin stay, so mesh 1 and skin 0 below
    // still refer to them.
    d.nodes.clear();
    gltf_node_add(&d, "head", -1, 0, 1, 0);
    gltf_node_add(&d, "spine", -1, 0, 1, 0);
    gltf_node_add(&d, "hips", -1, 0, 0.5f, 0);
    // Nodes are added with parent -1 because their parents do not exist yet, so the links are made
    // here by index.
    d.nodes[1].children = {0};
    d.nodes[2].children = {1};
    int body = gltf_node_add(&d, "figure", -1, 0, 0, 0);
    d.nodes[body].mesh = 1;
    d.nodes[body].skin = 0;
    d.skins[0].joints = {2, 1, 0};
    // Must follow the node edits: the bind pose is taken from the rest pose as it stands now.
    gltf_bind_from_rest(&d, 0);
    tvtest::TmpDir dir("skin");
    std::string log;
    Model* m = load_doc(dir, d, "figure", &log);
    ASSERT_NE(m, nullptr) << log;
    const Skin* s = m->skin;
    // A child's matrix needs its parent's, so the walk puts parents first: the roots 2 and 3, then
    // 1 under 2, then 0 under 1.
    EXPECT_EQ(std::vector<int>(s->walk, s->walk + 4), (std::vector<int>{2, 3, 1, 0}));
    // The rest offsets add up along the chain: 0.5 + 1 + 1 = 2.5.
    expect_at(s, 0, 0, 2.5f, 0);
    for (int i = 0; i < 3; i++) expect_identity(s->bones[i], "bone");
}

TEST(Skin, ShortVectorsAndMatrixNodes) {
    tvtest::TmpDir dir("skin");
    std::string log;
    Model* m = load_doc(dir, fixture::kit(), "figure", &log, [](Val& j) {
        Val& spine = at(j, "nodes", 3);
        Val t = json_array(), s = json_array(), mat = json_array();
        json_array_push(t, json_int(1));
        json_array_push(t, json_int(2));
        json_array_push(s, json_int(2));
        // An identity matrix, so the message expected below comes from the matrix being there and
        // not from its values.
        for (int i = 0; i < 16; i++) json_array_push(mat, json_int(i % 5 == 0));
        json_object_set(spine, "translation", t);
        json_object_set(spine, "scale", s);
        json_object_set(at(j, "nodes", 4), "matrix", mat);
    });
    ASSERT_NE(m, nullptr) << log;
    EXPECT_NE(log.find("skin: node head uses a matrix transform (unsupported, treated as identity)\n"),
              std::string::npos);
    const Skin* s = m->skin;
    // Three floats a node, so node 3 starts at index 9. The missing third component reads as 0.
    EXPECT_EQ(std::vector<float>(s->rest_t + 9, s->rest_t + 12), (std::vector<float>{1, 2, 0}));
    // Missing scale components also become 0, not 1: a scale of [2] gives 2, 0, 0.
    EXPECT_EQ(std::vector<float>(s->rest_s + 9, s->rest_s + 12), (std::vector<float>{2, 0, 0}));
}

TEST(Skin, PosesInModelAxes) {
    // hips turned 90 degrees about X at rest: an offset in model axes still moves along model +Y.
    GltfDoc d = fixture::kit();
    quat_axis_angle(d.nodes[2].r, 1, 0, 0, kHalfPi);
    gltf_bind_from_rest(&d, 0);
    tvtest::TmpDir dir("skin");
    std::string log;
    Model* m = load_doc(dir, d, "figure", &log);
    ASSERT_NE(m, nullptr) << log;
    Skin* s = m->skin;
    expect_at(s, 3, 0, 0, 1);  // spine: 1 m along the hips' turned Y, which is model +Z
    skin_set_joint_offset(s, 3, 0, 0, 0);
    skin_pose_update(s);
    expect_at(s, 3, 0, 0, 1);
    // Taken in the hips' turned axes, this offset would have moved the spine along Z to 1.1
    // instead.
    skin_set_joint_offset(s, 3, 0, 0.1f, 0);
    skin_pose_update(s);
    expect_at(s, 3, 0, 0.1f, 1);

    // A turn of the root about model Z swings the whole chain about the root's origin.
    skin_pose_reset(s);
    skin_set_joint_euler(s, 2, 0, 0, kHalfPi);
    skin_pose_update(s);
    expect_at(s, 4, 0, 0, 2);  // the chain runs along Z, which a Z turn leaves
    skin_pose_reset(s);
    // A quarter turn about Y carries +Z to +X, so the head goes from (0, 0, 2) to (2, 0, 0).
    skin_set_joint_euler(s, 2, 0, kHalfPi, 0);
    skin_pose_update(s);
    expect_at(s, 4, 2, 0, 0);
    // A child's turn in model axes: the head node turns about Y by the spine's pose, the spine stays.
    skin_pose_reset(s);
    // The spine's own origin stays at (0, 0, 1). The 1 m from there to the head swings from +Z to
    // +X, which puts the head at (1, 0, 1).
    skin_set_joint_euler(s, 3, 0, kHalfPi, 0);
    skin_pose_update(s);
    expect_at(s, 3, 0, 0, 1);
    expect_at(s, 4, 1, 0, 1);

    // Setters ignore negative nodes; a clone starts at rest whatever the source's pose.
    skin_set_joint_euler(s, -1, 1, 1, 1);
    skin_set_joint_offset(s, -1, 1, 1, 1);
    // The walk order is shared with the source, but the matrices must be the clone's own, or
    // posing one would move the other. No update is run on the clone, so its matrices have to be
    // ready on return.
    Skin* c = skin_clone(s);
    EXPECT_EQ(c->walk, s->walk);
    EXPECT_NE(c->gmat, s->gmat);
    expect_at(c, 4, 0, 0, 2);
    for (int i = 0; i < 3; i++) expect_identity(c->bones[i], "clone bone");
    expect_at(s, 4, 1, 0, 1);
}

TEST(Skin, SixtyJointsAreCutToFortyEight) {
    GltfDoc d;
    GwPrim p = fixture::box("cloth", 0, 0, 0, 1, 1, 1);
    for (int v = 0; v < 8; v++) {
        // Vertices 0 to 6 lean on a joint below the limit of 48 and vertex 7 on joint 55, above
        // it. The second influence is joint 1 for all of them.
        p.joints.insert(p.joints.end(), {(uint16_t)(v == 7 ? 55 : v), 1, 0, 0});
        p.weights.insert(p.weights.end(), {0.75f, 0.25f, 0, 0});
    }
    d.meshes.push_back({p});
    int body = gltf_node_add(&d, "body", -1, 0, 0, 0);
    d.nodes[body].mesh = 0;
    d.nodes[body].skin = 0;
    GwSkin sk;
    int parent = -1;
    for (int j = 0; j < 60; j++) {
        // One chain of 60 nodes, each the child of the one before. With the body that makes the 61
        // nodes in the log: cut joints still count as nodes.
        parent = gltf_node_add(&d, "j" + std::to_string(j), parent, 0, 0.125f, 0);
        sk.joints.push_back(parent);
    }
    d.skins.push_back(sk);
    gltf_bind_from_rest(&d, 0);
    tvtest::TmpDir dir("skin");
    // Opened before the load, so that the buffer uploads are on record when they are searched
    // below.
    glcount::Scope scope;
    std::string log;
    Model* m = load_doc(dir, d, "body", &log);
    ASSERT_NE(m, nullptr) << log;
    EXPECT_NE(log.find("skin: 60 joints, only the first 48 are used\n"), std::string::npos) << log;
    EXPECT_NE(log.find("skin: 48 joints over 61 nodes\n"), std::string::npos) << log;
    EXPECT_EQ(m->skin->n_joints, 48);
    for (int i = 0; i < 48; i++) expect_identity(m->skin->bones[i], "bone");
    // Vertex 7's joint 55 has no bone: that influence is dropped, the other stays.
    std::vector<const glcount::Call*> fills;  // position, normal, uv, joints, weights
    for (const glcount::Call& c : glcount::calls)
        if (c.name == "glBufferData" && c.args[0] == GL_ARRAY_BUFFER) fills.push_back(&c);
    ASSERT_EQ(fills.size(), 5u);
    const glcount::Call* joints = fills[3];
    const glcount::Call* weights = fills[4];
    std::vector<uint16_t> jv(joints->data.size() / 2);
    memcpy(jv.data(), joints->data.data(), joints->data.size());
    std::vector<float> wv(weights->data.size() / 4);
    memcpy(wv.data(), weights->data.data(), weights->data.size());
    ASSERT_EQ(wv.size(), 32u);
    // Four influences a vertex, so vertex 7 starts at 28. Its dropped influence becomes joint 0
    // with weight 0, and the other keeps 0.25 without being scaled up to 1. Vertex 6, at 24, shows
    // an influence that is left alone.
    EXPECT_EQ(jv[28], 0);
    EXPECT_EQ(wv[28], 0.0f);
    EXPECT_EQ(wv[29], 0.25f);
    EXPECT_EQ(jv[24], 6);
    EXPECT_EQ(wv[24], 0.75f);
}
