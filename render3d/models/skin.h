// Skeletons and poses of skinned models: the rest pose over every node of the file, one pose of
// rotations and offsets in model axes, the evaluated node matrices and the bone matrices.
#pragma once
#include <string>
#include <vector>

#include "render3d/gpu/vecmath.h"
#include "runtime/json.h"

constexpr int SKIN_MAX_JOINTS = 48;

struct Skin {
    int n_nodes;
    int* par;       // shared by clones
    int* walk;      // shared: roots first, by depth then index
    float* rest_t;  // shared, 3 per node
    float* rest_r;  // shared, quaternion array
    float* rest_s;  // shared, 3 per node
    float* rest_g;  // shared: rest rotation in model space
    std::vector<std::string>* names;  // shared
    float* pose_r;  // own
    float* pose_t;  // own
    Mat4* gmat;     // own, one per node
    int n_joints;
    int* joints;      // shared
    Mat4* inv_bind;   // shared
    Mat4* bones;      // own
    Mat4* tmp_l;
    float *tmp_q, *tmp_a, *tmp_b, *tmp_c;
    Vec3* tmp_v;
};

// From the glTF document being loaded; null after a "gltf: " line when the node tree or the joints are
// damaged (child or joint index outside the nodes, a cycle, too few inverse bind matrices).
Skin* skin_load(int index);
Skin* skin_clone(const Skin* src);
// Frees a clone's own pose; the shared rest data stay with the model's skin.
void skin_clone_free(Skin* s);
void skin_set_joint_euler(Skin* skin, int node, float ax, float ay, float az);
void skin_set_joint_quat(Skin* skin, int node, const float* q);
void skin_set_joint_offset(Skin* skin, int node, float x, float y, float z);
void skin_pose_reset(Skin* skin);
void skin_pose_update(Skin* skin);
int skin_node_index(const Skin* skin, const char* name);
const Mat4* skin_node_matrix(const Skin* skin, int node);
void skin_bones_upload(const Skin* skin, unsigned program);
void gltf_vec3_read(float* out, int index, const Val& object, const char* key, float d0, float d1, float d2);
