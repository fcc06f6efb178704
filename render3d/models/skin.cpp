// Skins: the skeleton read from the glTF document, its rest pose, clones and pose evaluation.
#include "render3d/models/skin.h"

#include <cstdio>
#include <cstring>

#include "render3d/gpu/gpu.h"
#include "render3d/models/gltf.h"
#include "render3d/models/quat.h"

// The index is an offset in floats, so callers pass 3 * node. The defaults apply only when the key
// is absent. A key with a short array gets zeros for the missing components, so a scale of [2]
// reads as 2, 0, 0 and not 2, 1, 1.
void gltf_vec3_read(float* out, int index, const Val& object, const char* key, float d0, float d1, float d2) {
    if (!json_object_has(object, key)) {
        out[index] = d0;
        out[index + 1] = d1;
        out[index + 2] = d2;
        return;
    }
    const Val& arr = json_object_get(object, key);
    for (int i = 0; i < 3; i++) out[index + i] = i < json_len(arr) ? json_as_float(json_at(arr, i)) : 0.0f;
}

// The pose and matrices that each Skin owns, clones included.
static void skin_own_alloc(Skin* s) {
    // Overwrites the own pointers without freeing what they held, which is what lets skin_clone
    // run it on a plain copy of another skin. The spare element in the arrays keeps them non-empty
    // when there are no nodes or joints.
    int n = s->n_nodes;
    s->pose_r = new float[4 * n + 4];
    s->pose_t = new float[3 * n + 3];
    s->gmat = new Mat4[n + 1];
    s->bones = new Mat4[s->n_joints + 1];
    for (int i = 0; i < n; i++) mat4_identity(&s->gmat[i]);
    for (int i = 0; i < s->n_joints; i++) mat4_identity(&s->bones[i]);
    s->tmp_l = new Mat4;
    mat4_identity(s->tmp_l);
    s->tmp_q = quat_new();
    s->tmp_a = quat_new();
    s->tmp_b = quat_new();
    s->tmp_c = quat_new();
    s->tmp_v = vec3_new(0.0f, 0.0f, 0.0f);
    // The float arrays come uninitialised from new, so the pose has to be reset before any
    // skin_pose_update reads it.
    skin_pose_reset(s);
}

// The pose buffers every skin owns, clones included, and the record itself.
static void skin_free_pose(Skin* s) {
    delete[] s->pose_r;
    delete[] s->pose_t;
    delete[] s->gmat;
    delete[] s->bones;
    delete s->tmp_l;
    delete[] s->tmp_q;
    delete[] s->tmp_a;
    delete[] s->tmp_b;
    delete[] s->tmp_c;
    delete s->tmp_v;
    delete s;
}

// For a failed load. The pose pointers are still null then, because the record was
// value-initialised, and deleting null does nothing. A skin with living clones must not go through
// here, since they point at the same rest arrays.
static void skin_free_all(Skin* s) {
    delete[] s->par;
    delete[] s->walk;
    delete[] s->rest_t;
    delete[] s->rest_r;
    delete[] s->rest_s;
    delete[] s->rest_g;
    delete s->names;
    delete[] s->joints;
    delete[] s->inv_bind;
    skin_free_pose(s);
}

// Reads the rest pose and parents, orders the nodes parents first, accumulates the rest rotations,
// then reads the joints and inverse bind matrices. Damage is only flagged along the way, so that
// further faults are still printed, and everything is freed at one exit near the end.
Skin* skin_load(int index) {
    const Val& nodes = json_object_get(gltf_doc, "nodes");
    int n = json_len(nodes);
    Skin* s = new Skin();
    s->n_nodes = n;
    s->par = new int[n + 1];
    s->walk = new int[n + 1];
    s->rest_t = new float[3 * n + 3];
    s->rest_r = new float[4 * n + 4];
    s->rest_s = new float[3 * n + 3];
    s->rest_g = new float[4 * n + 4];
    s->names = new std::vector<std::string>(n);
    // -1 marks a root. Nodes that no children list names keep it.
    for (int j = 0; j < n; j++) s->par[j] = -1;
    bool damaged = false;
    for (int j = 0; j < n; j++) {
        const Val& node = json_at(nodes, j);
        (*s->names)[j] = json_as_text(json_object_get(node, "name"));
        gltf_vec3_read(s->rest_t, 3 * j, node, "translation", 0.0f, 0.0f, 0.0f);
        gltf_vec3_read(s->rest_s, 3 * j, node, "scale", 1.0f, 1.0f, 1.0f);
        if (json_object_has(node, "rotation")) {
            const Val& r = json_object_get(node, "rotation");
            for (int i = 0; i < 4; i++) s->rest_r[4 * j + i] = i < json_len(r) ? json_as_float(json_at(r, i)) : 0.0f;
        } else {
            quat_identity(s->rest_r + 4 * j);
        }
        if (json_object_has(node, "matrix"))
            printf("skin: node %s uses a matrix transform (unsupported, treated as identity)\n",
                   (*s->names)[j].c_str());
        const Val& kids = json_object_get(node, "children");
        for (int k = 0; k < json_len(kids); k++) {
            const Val& c = json_at(kids, k);
            // Checked before the write below, since c.num indexes par. A node listed under two
            // parents keeps the one read last.
            if (c.tag != JSON_INT || c.num < 0 || c.num >= n) {
                printf("gltf: node %d has child %d outside the %d nodes\n", j, c.num, n);
                damaged = true;
                continue;
            }
            s->par[c.num] = j;
        }
    }
    // Depth by the parent chain, each node resolved once: a chain that comes back to a node still being
    // resolved is a cycle. The walk lists the nodes by depth, in node order within a depth.
    std::vector<int> depth(n, -1), chain;
    for (int j = 0; j < n && !damaged; j++) {
        int p = j;
        // Climbs until it passes a root or meets a node already visited. -1 means untouched and -2
        // means on the current chain, so stopping at a -2 shows that the chain has closed on
        // itself.
        while (p >= 0 && depth[p] == -1) {
            depth[p] = -2;
            chain.push_back(p);
            p = s->par[p];
        }
        if (p >= 0 && depth[p] == -2) {
            printf("gltf: node %d lies on a cycle of the node tree\n", p);
            damaged = true;
            break;
        }
        // The chain runs from child to ancestor, so it is numbered from its end. With parents 2 ->
        // 1 -> 0 and a start at node 2, the chain is 2, 1, 0, d begins at -1, and nodes 0, 1, 2
        // get depths 0, 1, 2.
        int d = p < 0 ? -1 : depth[p];
        for (size_t k = chain.size(); k-- > 0;) depth[chain[k]] = ++d;
        chain.clear();
    }
    int w = 0;
    if (!damaged) {
        // Counting sort by depth. For depths 1, 0, 1 the prefix sums give start = 0, 1, 3, 3, and
        // the walk becomes 1, 0, 2. Depth is at most n - 1, so depth + 1 stays inside the n + 1
        // entries.
        std::vector<int> start(n + 1, 0);
        for (int j = 0; j < n; j++) start[depth[j] + 1]++;
        for (int d = 0; d < n; d++) start[d + 1] += start[d];
        for (int j = 0; j < n; j++) s->walk[start[depth[j]]++] = j;
        w = n;
    }
    // Relies on the walk order: a parent's rest_g is complete before its children multiply by it.
    // With a damaged tree w is 0 and nothing is read from the unfilled walk.
    for (int i = 0; i < w; i++) {
        int m = s->walk[i];
        if (s->par[m] < 0) quat_load(s->rest_g + 4 * m, s->rest_r, m);
        else quat_mul(s->rest_g + 4 * m, s->rest_g + 4 * s->par[m], s->rest_r + 4 * m);
    }

    const Val& skin = json_at(json_object_get(gltf_doc, "skins"), index);
    const Val& joints = json_object_get(skin, "joints");
    int nj = json_len(joints);
    if (nj > SKIN_MAX_JOINTS) {
        printf("skin: %d joints, only the first %d are used\n", nj, SKIN_MAX_JOINTS);
        nj = SKIN_MAX_JOINTS;
    }
    s->n_joints = nj;
    s->joints = new int[nj + 1];
    s->inv_bind = new Mat4[nj + 1];
    for (int i = 0; i < nj; i++) {
        const Val& jv = json_at(joints, i);
        s->joints[i] = jv.num;
        if (jv.tag != JSON_INT || jv.num < 0 || jv.num >= n) {
            printf("gltf: joint %d names node %d outside the %d nodes\n", i, jv.num, n);
            // A placeholder within the array; the damaged flag still makes the load fail, after
            // the remaining joints have been checked.
            s->joints[i] = 0;
            damaged = true;
        }
        mat4_identity(&s->inv_bind[i]);
    }
    if (!damaged && nj > 0 && json_object_has(skin, "inverseBindMatrices")) {
        const Val& ib = json_object_get(skin, "inverseBindMatrices");
        uint8_t* data = ib.tag == JSON_INT ? gltf_accessor_read(ib.num) : nullptr;
        // Each matrix must be 16 four-byte floats, which is the 64 bytes copied below. More
        // matrices than joints are accepted, as happens when the joint list was cut to the
        // maximum.
        if (!data || gltf_last_comps != 16 || gltf_last_ctype != 5126 || gltf_last_count < nj) {
            printf("gltf: the inverse bind matrices do not cover the %d joints\n", nj);
            damaged = true;
        } else {
            for (int i = 0; i < nj; i++) memcpy(s->inv_bind[i].m, data + 64 * i, 64);
        }
        delete[] data;
    }
    if (damaged) {
        skin_free_all(s);
        return nullptr;
    }
    skin_own_alloc(s);
    // Evaluates the rest pose at once, so node and bone matrices are usable before any pose is
    // set.
    skin_pose_update(s);
    if (gltf_log_each) printf("skin: %d joints over %d nodes\n", nj, n);
    return s;
}

void skin_clone_free(Skin* s) {
    if (!s) return;
    skin_free_pose(s);
}

// The record copy shares the rest arrays, names, joints and inverse bind matrices, so the source
// must outlive the clone. The clone starts in the rest pose, not in the source's current pose.
Skin* skin_clone(const Skin* src) {
    Skin* s = new Skin(*src);
    skin_own_alloc(s);
    skin_pose_update(s);
    return s;
}

// The rotation is applied on top of the rest pose and in model axes. It replaces the node's
// earlier one, and the matrices change only at the next skin_pose_update. An index out of range is
// ignored, including the -1 of skin_node_index.
void skin_set_joint_euler(Skin* skin, int node, float ax, float ay, float az) {
    if (node < 0 || node >= skin->n_nodes) return;
    quat_from_euler(skin->tmp_q, ax, ay, az);
    quat_store(skin->pose_r, node, skin->tmp_q);
}

void skin_set_joint_quat(Skin* skin, int node, const float* q) {
    if (node < 0 || node >= skin->n_nodes) return;
    quat_store(skin->pose_r, node, q);
}

void skin_set_joint_offset(Skin* skin, int node, float x, float y, float z) {
    if (node < 0 || node >= skin->n_nodes) return;
    skin->pose_t[3 * node] = x;
    skin->pose_t[3 * node + 1] = y;
    skin->pose_t[3 * node + 2] = z;
}

void skin_pose_reset(Skin* skin) {
    for (int i = 0; i < skin->n_nodes; i++) {
        quat_identity(skin->pose_r + 4 * i);
        skin->pose_t[3 * i] = skin->pose_t[3 * i + 1] = skin->pose_t[3 * i + 2] = 0.0f;
    }
}

// Goes through the walk so that gmat of the parent is already new when a child uses it. The tmp
// fields are scratch belonging to the skin, so one skin must not be evaluated on two threads at
// once.
void skin_pose_update(Skin* skin) {
    for (int i = 0; i < skin->n_nodes; i++) {
        int m = skin->walk[i];
        int p = skin->par[m];
        const float* P = skin->pose_r + 4 * m;
        const float* O = skin->pose_t + 3 * m;
        float tx = skin->rest_t[3 * m], ty = skin->rest_t[3 * m + 1], tz = skin->rest_t[3 * m + 2];
        float* a = skin->tmp_a;
        if (p < 0) {
            quat_copy(a, P);
            tx += O[0];
            ty += O[1];
            tz += O[2];
        } else {
            // The model-space pose rotation re-expressed in the parent's rest frame: a = (C P) G.
            const float* G = skin->rest_g + 4 * p;
            // G is the parent's rest rotation, and its conjugate C undoes it. With the parent
            // unposed, G * (C P G) * rest equals P * G * rest, so P turns the node about the model
            // axes however the parent is oriented.
            float* C = skin->tmp_c;
            quat_conjugate(C, G);
            quat_mul(skin->tmp_b, C, P);
            quat_mul(a, skin->tmp_b, G);
            // The offset is given in model axes too, so C turns it into the parent's rest frame
            // before it joins the local translation. A zero offset skips the rotation.
            if (O[0] != 0.0f || O[1] != 0.0f || O[2] != 0.0f) {
                vec3_set(skin->tmp_v, O[0], O[1], O[2]);
                quat_rotate(skin->tmp_v, C, skin->tmp_v);
                tx += skin->tmp_v->x;
                ty += skin->tmp_v->y;
                tz += skin->tmp_v->z;
            }
        }
        float* r = skin->tmp_q;
        quat_mul(r, a, skin->rest_r + 4 * m);
        const float* sc = skin->rest_s + 3 * m;
        if (p < 0) {
            mat_from_trs(&skin->gmat[m], tx, ty, tz, r, sc[0], sc[1], sc[2]);
        } else {
            mat_from_trs(skin->tmp_l, tx, ty, tz, r, sc[0], sc[1], sc[2]);
            mat4_mul(&skin->gmat[m], &skin->gmat[p], skin->tmp_l);
        }
    }
    // The inverse bind matrix takes a vertex from the bind pose into the joint's space, and the
    // node matrix takes it to its posed place.
    for (int i = 0; i < skin->n_joints; i++) mat4_mul(&skin->bones[i], &skin->gmat[skin->joints[i]], &skin->inv_bind[i]);
}

// With duplicate names the lowest node index wins. The search is linear and compares strings, so
// an index is worth keeping.
int skin_node_index(const Skin* skin, const char* name) {
    for (int i = 0; i < skin->n_nodes; i++)
        if ((*skin->names)[i] == name) return i;
    printf("skin: no node %s\n", name);
    return -1;
}

// Points into the skin's own array: the contents follow each skin_pose_update, and the pointer
// ends with the skin.
const Mat4* skin_node_matrix(const Skin* skin, int node) {
    if (node < 0 || node >= skin->n_nodes) return nullptr;
    return &skin->gmat[node];
}

void skin_bones_upload(const Skin* skin, unsigned program) {
    int loc = gpu_uniform_location(program, "u_bones[0]");
    if (loc < 0) loc = gpu_uniform_location(program, "u_bones");
    // Passes all the matrices through a pointer to the first one's floats, so Mat4 has to stay
    // tightly packed.
    gpu_uniform_mat4v(loc, skin->n_joints, skin->bones[0].m);
}
